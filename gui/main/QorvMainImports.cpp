// The Import button's two commands: files and their new names from a CSV file, and CSV cells stored on the
// items for the <Csv:X> tag.
#include "gui/main/QorvMain.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/CsvImportDataDialog.h"
#include "gui/dialogs/CsvImportNamesDialog.h"
#include "gui/main/ItemGridView.h"
#include "methods/List.h"

#include "core/BatchList.h"
#include "core/RenInfo.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QToolButton>

#include <unordered_map>
#include <vector>

namespace qorv {

void TQorvMain::ConnectImportCommands() {
    auto* menu = new QMenu(this);
    menu->setObjectName("PopupImport");
    menu->addAction(Action("import_files_csv"));
    menu->addAction(Action("import_data_csv"));
    // The Tools drop-downs (the small menu's, a folded Tools group's) and the palette reach the imports as this
    // submenu of the Import entry; the small menu also has an Import button of its own (TToolStrip).
    Action("import")->setMenu(menu);
    // The button opens the two commands themselves. Its default action carries the submenu, which the button
    // would show as a menu holding that one entry, so it gets a menu of its own without the action.
    if (auto* button = findChild<QToolButton*>("import_button")) {
        auto* own = new QMenu(button);
        own->setObjectName("PopupImportButton");
        own->addActions(menu->actions());
        button->setDefaultAction(nullptr);
        for (QAction* action : button->actions())
            button->removeAction(action);
        button->setText(Action("import")->text());
        button->setIcon(Action("import")->icon());
        button->setToolTip(QString(Action("import")->text()).remove('&'));
        button->setMenu(own);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setEnabled(Action("import")->isEnabled());
        connect(Action("import"), &QAction::changed, button,
                [this, button] { button->setEnabled(Action("import")->isEnabled()); });
    }
    connect(Action("import_files_csv"), &QAction::triggered, this, &TQorvMain::ImportFilesCsvCommand);
    connect(Action("import_data_csv"), &QAction::triggered, this, &TQorvMain::ImportCsvDataCommand);
}

void TQorvMain::ImportFilesCsvCommand() {
    if (!ListGuard().Admit([this] { ImportFilesCsvCommand(); })) return;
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
    for (const QString& name : itemList_->MoveCsvItemsToFront(pairs))
        method->NewNames.push_back(S(name));
    method->ApplyTo = TApplyTo::NameAndExtension;
    methodPanel_->InsertMethod(std::move(method), true, methodPanel_->Count());
    MarkChanged();
}

void TQorvMain::ImportCsvDataCommand() {
    if (!ListGuard().Admit([this] { ImportCsvDataCommand(); })) return;
    TfrmCSVImportData dialog(this, currentList_->Items());
    if (dialog.exec() == QDialog::Accepted) Action("list_refresh")->trigger();
}

} // namespace qorv
