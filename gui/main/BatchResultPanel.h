// The two panels under the item grid after a run: the last real run's result (its counts and links that put
// groups of its items back into the list), and the bar that offers actions on existing target files after a
// test run found some.
#pragma once

#include <QFrame>
#include <QStringList>

#include <memory>

class QLabel;
class QToolButton;

namespace qorv {

class TBatchList;

class TBatchResultFrame final : public QFrame {
    Q_OBJECT

public:
    // The lists in the order the progress window hands them over.
    TBatchResultFrame(QWidget* owner, QStringList successful, QStringList failed, QStringList allItems,
                      QStringList unchanged);

    const QStringList& Successful() const { return successful_; }
    const QStringList& Failed() const { return failed_; }
    const QStringList& AllItems() const { return allItems_; }
    const QStringList& Unchanged() const { return unchanged_; }
    // The two numbers shown: all items and errors.
    QStringList CountTexts() const;
    bool ErrorsLinkShown() const;
    // The note of a stopped run ("Stopped after 1 of 40 items"); empty while the run was not stopped.
    void SetStoppedText(const QString& text);
    QString StoppedText() const;
    // Names: "add_all", "add_successful", "add_errors", "add_unchanged", "undo", "show_errors".
    QLabel* Link(const QString& name) const;

signals:
    // A link asks for these paths to be added to the list.
    void addItemsRequested(const QStringList& paths);
    void undoRequested();
    void showErrorsRequested();
    void closeRequested();

private:
    QStringList successful_, failed_, allItems_, unchanged_;
    QLabel* totalNumber_;
    QLabel* errorsNumber_;
    QLabel* stopped_;
};

class TErrorsFrame final : public QFrame {
    Q_OBJECT

public:
    // Action numbers of the target-file actions.
    enum TTargetAction { MoveToFolder = 1, MoveToRecycleBin = 2, RenameFiles = 3 };

    explicit TErrorsFrame(QWidget* owner);
    // Names: "move_to_folder", "move_to_recycle_bin", "rename_files", "collision_rule", "refresh"; the label
    // before the first three is "apply_action".
    QLabel* Link(const QString& name) const;

    // The existing files that block the renaming: a new item for the new full path of every checked item of
    // `list` with status 105, in list order, with the same file-or-folder flag.
    static std::unique_ptr<TBatchList> CollectExistingTargets(const TBatchList& list);

signals:
    void targetActionRequested(int action);
    void collisionRuleRequested();
    void refreshRequested();
};

} // namespace qorv
