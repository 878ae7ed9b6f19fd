// The main window's commands that open a dialog of their own: the column chooser and the command-line builder.
#include "gui/main/QorvMain.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/ColumnChooserDialog.h"
#include "gui/dialogs/CommandLineDialog.h"
#include "gui/main/ItemGridView.h"

#include <exception>

namespace qorv {

void TQorvMain::MoreColumnsCommand() {
    TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    if (TColumnChooserDialog::Execute(this, *columns, fileMode_)) grid_->Helper().UpdateColumns();
    // The dialog's size and place are kept in the settings whichever way it closed.
    try {
        Config().Save();
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
}

void TQorvMain::CommandLineCommand() {
    TCommandLineDialog dialog(this);
    dialog.exec();
}

} // namespace qorv
