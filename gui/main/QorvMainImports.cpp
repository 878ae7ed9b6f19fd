// The Import button's two commands: files and their new names from a CSV file, and CSV cells stored on the
// items for the <Csv:X> tag.
#include "gui/main/QorvMain.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/CsvImportDataDialog.h"
#include "gui/dialogs/CsvImportNamesDialog.h"
#include "gui/main/ItemGridView.h"
#include "methods/List.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace qorv {

void TQorvMain::ConnectImportCommands() {
    auto* menu = new QMenu(this);
    menu->setObjectName("PopupImport");
    menu->addAction(Action("import_files_csv"));
    menu->addAction(Action("import_data_csv"));
    // The small menu and the palette show the imports as a submenu of the Import entry.
    Action("import")->setMenu(menu);
    if (auto* button = findChild<QToolButton*>("import_button")) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    connect(Action("import_files_csv"), &QAction::triggered, this, &TQorvMain::ImportFilesCsvCommand);
    connect(Action("import_data_csv"), &QAction::triggered, this, &TQorvMain::ImportCsvDataCommand);
}

void TQorvMain::ImportFilesCsvCommand() {
    TCsvNamePairs pairs;
    {
        TfrmCSVImport dialog(this, !fileMode_);
        if (dialog.exec() != QDialog::Accepted) return;
        pairs = dialog.CheckedNames();
    }
    DropMissingCsvNames(pairs, !fileMode_);
    if (pairs.OriginalPaths.isEmpty()) return;
    AddFiles(pairs.OriginalPaths);
    auto method = std::make_unique<TBatchMethodList>();
    for (const QString& name : pairs.NewNames)
        method->NewNames.push_back(S(name));
    method->ApplyTo = TApplyTo::NameAndExtension;
    InsertMethod(std::move(method), true, methodList_->Count());
    MarkChanged();
}

void TQorvMain::ImportCsvDataCommand() {
    TfrmCSVImportData dialog(this, currentList_->Items());
    if (dialog.exec() == QDialog::Accepted) Action("list_refresh")->trigger();
}

} // namespace qorv
