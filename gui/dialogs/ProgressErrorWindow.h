// The list of erroneous items asked about before a real run touches any file.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qorv {

// The modal list of the items that validation found in error, before a real run touches any file.
class TProgressError final : public QDialog {
    Q_OBJECT

public:
    explicit TProgressError(QWidget* owner);
    void AddRow(const QString& path, const QString& error);
    // Appended to the status texts "Total files: " and "Errors:".
    void SetCounts(int total, int errors);
    // True after "Skip erroneous files", false after "Stop batch" or closing.
    bool Skip() const { return skip_; }
    QPushButton* StopButton() const { return stop_; }
    QPushButton* SkipButton() const { return skipButton_; }
    int RowCount() const;
    QStringList CountTexts() const;

    void setVisible(bool visible) override;

signals:
    void stopped();

private:
    // Widens the window, before it first shows, to the texts of its rows, up to two thirds of the screen.
    void FitToRows();

    QTreeWidget* list_;
    QLabel* total_;
    QLabel* errors_;
    QPushButton* stop_;
    QPushButton* skipButton_;
    bool skip_ = false;
};

} // namespace qorv
