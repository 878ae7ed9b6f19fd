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
    // The small menu and the palette show the imports as a submenu of the Import entry.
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
    for (const QString& name : MoveCsvItemsToFront(pairs))
        method->NewNames.push_back(S(name));
    method->ApplyTo = TApplyTo::NameAndExtension;
    methodPanel_->InsertMethod(std::move(method), true, methodPanel_->Count());
    MarkChanged();
}

// The List method gives its n-th line to the n-th item of the list, so the CSV's items go to the front, in the
// CSV's order, items that were listed already among them: each name then reaches the file its row names,
// whatever the list held before. The names of rows whose file is not in the list (an add cut short, a row
// repeated) are left out, so that the rest keep their places.
QStringList TQorvMain::MoveCsvItemsToFront(const TCsvNamePairs& pairs) {
    TRenInfoList& items = currentList_->Items();
    std::unordered_map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < items.size(); ++i)
        positions.emplace(items[i]->FullPath, i);
    std::vector<char> moved(items.size(), 0);
    TRenInfoList reordered;
    reordered.reserve(items.size());
    QStringList names;
    const QDir current = QDir::current();
    for (qsizetype row = 0; row < pairs.OriginalPaths.size(); ++row) {
        const auto found = positions.find(S(QDir::cleanPath(current.absoluteFilePath(pairs.OriginalPaths[row]))));
        if (found == positions.end() || moved[found->second]) continue;
        moved[found->second] = 1;
        reordered.push_back(std::move(items[found->second]));
        names << pairs.NewNames.value(row);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!moved[i]) reordered.push_back(std::move(items[i]));
    items = std::move(reordered);
    grid_->ItemsModel().RepaintAll();
    return names;
}

void TQorvMain::ImportCsvDataCommand() {
    TfrmCSVImportData dialog(this, currentList_->Items());
    if (dialog.exec() == QDialog::Accepted) Action("list_refresh")->trigger();
}

} // namespace qorv
