// The bar under the item grid that offers actions on existing target files after a test run found some.
#pragma once

#include <QFrame>

#include <memory>

class QLabel;

namespace qorv {

class TBatchList;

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
