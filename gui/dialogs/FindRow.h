// The find row of the list-like method editor frames, which they show only in the larger method window, and
// the frame's Find command that toggles it.
#pragma once

#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;

namespace qorv {

// The frame's "Find" command: hidden, and working for Ctrl+F inside `frame` once the window's copy shows it.
QAction* MakeFindAction(QWidget* frame);

// The find row of a frame: a search field and "Find". Return in the field runs the search and Escape closes the
// row, so neither reaches the window's own buttons.
class TFindRow final : public QWidget {
    Q_OBJECT

public:
    explicit TFindRow(QWidget* parent);

    QLineEdit* Edit() const { return edit_; }
    // Shows the row and focuses the field when it is hidden, hides it otherwise.
    void Toggle();

signals:
    void findNext(const QString& text);
    // Escape hid the row; the frame puts the focus back on its editor.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_ = nullptr;
    QPushButton* findButton_ = nullptr;
};

} // namespace qorv
