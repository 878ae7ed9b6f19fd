// The small progress window of long adds and analyses on the GUI thread: a caption, a bar and Cancel. The
// loop that shows it lets events run now and then, so that Cancel can be pressed.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace qorv {

class TProgressAdd final : public QDialog {
    Q_OBJECT

public:
    explicit TProgressAdd(QWidget* owner);
    void SetCaption(const QString& text);
    void SetMaximum(int maximum);
    void SetPosition(int position);
    // Closes the window at the end of the loop, which is no Cancel.
    void Finish();

signals:
    void cancelled();

private:
    QLabel* caption_;
    QProgressBar* bar_;
};

} // namespace qorv
