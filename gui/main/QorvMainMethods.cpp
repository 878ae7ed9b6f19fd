// The method panel and the method-list files in the main window: the window hosts both and gives the files
// the run settings they hold beside the methods.
#include "gui/main/QorvMain.h"
#include "gui/main/ToolStrip.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/LoadScriptWindow.h"
#include "gui/main/MethodListFiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace qorv {

QWidget* TQorvMain::BuildMethodPanel(QWidget* parent) {
    methodPanel_ = new TMethodPanel(parent);
    connect(methodPanel_, &TMethodPanel::changed, this, &TQorvMain::MarkChanged);
    connect(methodPanel_, &TMethodPanel::fileDetached, this, [this] { methodFiles_->SetCurrentMethodListFile({}); });
    // The list title's save button, made before the panel, has nothing to save while the panel is empty.
    connect(methodPanel_, &TMethodPanel::laidOut, this, [this](int count) {
        if (methodFiles_) methodFiles_->SaveButton()->setEnabled(count > 0);
    });
    methodPanel_->LayoutMethodPanel();
    return methodPanel_;
}

void TQorvMain::LoadMethodListFile(const QString& fileName, bool fromUser) {
    methodFiles_->LoadMethodListFile(fileName, fromUser);
}

const std::string& TQorvMain::FileOutputFolder() const {
    return outputFolder_->OutputFolder;
}

const TNameCollisionRule* TQorvMain::FileCollisionRule() const {
    return collisionRule_.get();
}

void TQorvMain::TakeFileSettings(const std::string& outputFolder, TBatchMode mode, bool pairRename,
                                 const TNameCollisionRule* rule) {
    outputFolder_->OutputFolder = outputFolder;
    toolStrip_->OutputFolderEdit()->setText(Q(outputFolder));
    for (int i = 0; i < toolStrip_->BatchModeCombo()->count(); ++i)
        if (toolStrip_->BatchModeCombo()->itemData(i).toInt() == mode) toolStrip_->BatchModeCombo()->setCurrentIndex(i);
    batchMode_ = mode;
    UpdateBatchModeControls();
    Config().PairRename = pairRename;
    itemList_->ShowPairRenaming();
    if (rule)
        SetCollisionControls(ruleManager_->IndexOfRule(*rule), Q(rule->Separator), Q(rule->Pattern),
                             Q(rule->StartValue));
}

void TQorvMain::SelectCollisionRow(int row) {
    if (toolStrip_->CollisionCombo()->currentIndex() == row)
        CollisionRuleSelected(row);
    else
        toolStrip_->CollisionCombo()->setCurrentIndex(row);
}

int TQorvMain::AskScriptLoadState() {
    if (dialogs_.AskScriptState) return dialogs_.AskScriptState(this);
    return static_cast<int>(TfrmLoadScript::AskScriptState(this));
}

} // namespace qorv
