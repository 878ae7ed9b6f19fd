/*
 * The "GPS Values" dialog runs in a fixed order on its first show. It fills the table from the
 * list's place names, then starts the place look-up. While the look-up runs, the table and OK are
 * disabled and accept does nothing. When it ends, the table is filled again. OK turns each row
 * into an original-to-replacement pair for ReplacePlaceNames. done saves the geometry however the
 * dialog closes.
 */
#include "gui/dialogs/GpsValuesDialog.h"

#include "core/BatchList.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/GridRightClick.h"
#include "gui/main/AppGuiHelper.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorv {

namespace {

constexpr const char* kGpsValuesDialogFormName = "GPSValuesForm";
enum TValueColumn { OriginalColumn, ValueColumn };

} // namespace

TGPSValuesForm::TGPSValuesForm(QWidget* owner, TBatchList& items, TGeoRequest request)
    : QDialog(owner), items_(items), request_(request ? std::move(request) : WebServiceGeoRequest()),
      lookupLabel_(new QLabel(Tr("lang.txtlookingupplaces", "Looking up place names..."), this)),
      table_(new QTableWidget(0, 2, this)), ok_(new QPushButton(Tr("lang.btnok", "OK"), this)),
      cancel_(new QPushButton(Tr("lang.btncancel", "Cancel"), this)) {
    // The object name also serves as the key under which the geometry is restored and saved.
    setObjectName(kGpsValuesDialogFormName);
    setWindowTitle(Tr("lang.frmgpsvalues", "GPS Values"));
    setMinimumSize(313, 250);
    resize(760, 360);

    auto* message = new QLabel(Tr("lang.lblgpsvaluesmessage", "Use the list below to override GPS values."), this);
    lookupLabel_->hide();
    table_->setHorizontalHeaderLabels({Tr("lang.txtoriginalvalue", "Original value"), Tr("lang.txtvalue", "Value")});
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(21);
    table_->horizontalHeader()->resizeSection(OriginalColumn, 275);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click opens a cell's editor at once. The next line keeps a right-click from doing the
    // same.
    table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    KeepRightClickFromEditing(*table_);

    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(lookupLabel_);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &TGPSValuesForm::accept);
    connect(cancel_, &QPushButton::clicked, this, &TGPSValuesForm::reject);
    // The geometry is restored after the fixed resize, so a saved size wins over 760 by 360.
    TAppGuiHelper::RestoreFormGeometry(this, kGpsValuesDialogFormName);
}

bool TGPSValuesForm::Show(QWidget* owner, TBatchList& items) {
    // The dialog lives on the stack, so it is freed when Show returns.
    TGPSValuesForm dialog(owner, items);
    return dialog.exec() == QDialog::Accepted;
}

void TGPSValuesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes again after a hide, so the table is filled and the look-up started only
    // once.
    if (shown_) return;
    shown_ = true;
    TAppGuiHelper::AdjustFormButtons(this);
    FillList();
    StartLookup();
}

void TGPSValuesForm::StartLookup() {
    // When no look-up is started, the table and OK are usable at once. Otherwise LookupDone
    // re-enables them.
    lookupRunning_ = StartPlaceLookup(items_.Items(), request_, this, [this] { LookupDone(); });
    lookupLabel_->setVisible(lookupRunning_);
    // Names typed while the look-up runs would be lost when the table is filled again.
    table_->setEnabled(!lookupRunning_);
    ok_->setEnabled(!lookupRunning_);
}

void TGPSValuesForm::LookupDone() {
    lookupRunning_ = false;
    lookupLabel_->hide();
    table_->setEnabled(true);
    ok_->setEnabled(true);
    // The table is filled again so that names found by the look-up show up. Edits cannot be lost
    // here because the table was disabled.
    FillList();
}

void TGPSValuesForm::FillList() {
    const std::vector<std::string> names = PlaceNames(items_.Items());
    // Each row's items are replaced, so every value starts again at its name.
    table_->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QString name = Q(names[static_cast<std::size_t>(row)]);
        auto* original = new QTableWidgetItem(name);
        // Only the replacement is edited; the original names the items to change.
        original->setFlags(Qt::ItemIsEnabled);
        table_->setItem(row, OriginalColumn, original);
        // The value starts as the name itself. A row left alone then pairs the name with itself.
        table_->setItem(row, ValueColumn, new QTableWidgetItem(name));
    }
}

void TGPSValuesForm::ApplyChanges() {
    std::vector<TPlaceNameChange> changes;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QTableWidgetItem* original = table_->item(row, OriginalColumn);
        const QTableWidgetItem* value = table_->item(row, ValueColumn);
        // A missing cell gives an empty string.
        changes.push_back({original ? S(original->text()) : std::string(), value ? S(value->text()) : std::string()});
    }
    ReplacePlaceNames(items_.Items(), changes);
}

void TGPSValuesForm::accept() {
    // A key press or any other route to accept is ignored until the look-up has ended.
    if (lookupRunning_) return;
    ApplyChanges();
    QDialog::accept();
}

void TGPSValuesForm::done(int result) {
    // done runs for OK, Cancel, Escape and the close button alike, so the geometry is saved on
    // every close.
    TAppGuiHelper::SaveFormGeometry(this, kGpsValuesDialogFormName);
    QDialog::done(result);
}

} // namespace qorv
