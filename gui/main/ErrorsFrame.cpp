#include "gui/main/ErrorsFrame.h"

#include "core/BatchList.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qorv {

TErrorsFrame::TErrorsFrame(QWidget* owner) : QFrame(owner) {
    setObjectName("ErrorsFrame");
    setFixedHeight(82);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    auto* description = new QLabel(
        Tr("lang.lblexistingfilesdescription", "Some of the target files already exist. Choose an action below."),
        this);
    QFont bold = description->font();
    bold.setBold(true);
    description->setFont(bold);
    layout->addWidget(description);
    auto* first = new QHBoxLayout;
    first->setSpacing(30);
    auto* apply =
        new QLabel(Tr("lang.lblapplyactiontoexistingtargets", "Apply action to existing target files:"), this);
    apply->setObjectName("apply_action");
    first->addWidget(apply);
    first->addWidget(
        TAppGuiHelper::LinkLabel("move_to_folder", Tr("lang.linkmovetofolder", "Move to a folder..."), this));
    first->addWidget(TAppGuiHelper::LinkLabel("move_to_recycle_bin",
                                              Tr("lang.linkmovetorecyclebin", "Move to recycle bin..."), this));
    first->addWidget(TAppGuiHelper::LinkLabel("rename_files", Tr("lang.linkrenamefiles", "Rename files..."), this));
    first->addStretch();
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(30);
    second->addWidget(
        TAppGuiHelper::LinkLabel("collision_rule", Tr("lang.linknamecollisionrule", "Name collision rule..."), this));
    second->addWidget(TAppGuiHelper::LinkLabel("refresh", Tr("lang.linkrefresh", "Refresh"), this));
    second->addStretch();
    layout->addLayout(second);

    const std::pair<const char*, int> actions[] = {
        {"move_to_folder", MoveToFolder}, {"move_to_recycle_bin", MoveToRecycleBin}, {"rename_files", RenameFiles}};
    for (const auto& [name, action] : actions)
        connect(Link(name), &QLabel::linkActivated, this, [this, action] { emit targetActionRequested(action); });
    connect(Link("collision_rule"), &QLabel::linkActivated, this, &TErrorsFrame::collisionRuleRequested);
    connect(Link("refresh"), &QLabel::linkActivated, this, &TErrorsFrame::refreshRequested);
}

QLabel* TErrorsFrame::Link(const QString& name) const {
    return findChild<QLabel*>(name);
}

std::unique_ptr<TBatchList> TErrorsFrame::CollectExistingTargets(const TBatchList& list) {
    auto targets = std::make_unique<TBatchList>();
    for (int i = 0; i < list.Count(); ++i) {
        const TRenInfo& item = list.GetItem(i);
        if (item.Status != kStatusAlreadyExists || !item.Checked) continue;
        // Two items blocked by the same file stand for one target.
        try {
            targets->Add(std::make_unique<TRenInfo>(item.GetNewFullPath(), item.IsFile));
        } catch (const EAlreadyInListException&) {
            // Already collected for an earlier item: the list holds each target once.
        }
    }
    return targets;
}

} // namespace qorv
