// The window's side of the settings dialog.
#include "gui/main/QorvMain.h"
#include "gui/main/ToolStrip.h"

#include "gui/dialogs/SettingsDialog.h"
#include "gui/main/AppGuiHelper.h"

#include <QAction>

namespace qorv {

void TQorvMain::OpenSettings() {
    TSettingsDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The switches for metadata analysis and the Inc Nr rules act on every item, so all are analysed again.
    TAppGuiHelper::FillBatchModeCombo(toolStrip_->BatchModeCombo());
    ApplySettings();
    Action("list_refresh")->trigger();
}

} // namespace qorv
