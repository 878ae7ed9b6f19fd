// "Start Renaming": the summary of the coming real run, shown before it starts.
#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace qorv {

// "Start Renaming": what the coming real run will do, with Start and Cancel. Start checks the list first.
class TPreRenaming final : public QDialog {
    Q_OBJECT

public:
    // What Start checks before it lets the run go ahead.
    struct TFacts {
        int ItemCount = 0;
        bool RenameWithoutMethods = false;
        int CheckedErrors = 0;
    };
    using TRows = std::vector<std::pair<QString, QString>>;

    // Start is the default button, but only a key pressed after the summary appeared accepts it (or a click):
    // a key held since the command that opened it, however its repeats arrive, does nothing.
    TPreRenaming(QWidget* owner, TRows rows, TFacts facts);
    ~TPreRenaming() override;
    TRows Rows() const;
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void StartClicked();

    QTreeWidget* list_;
    QPushButton* start_;
    QPushButton* cancel_;
    TFacts facts_;
};

} // namespace qorv
