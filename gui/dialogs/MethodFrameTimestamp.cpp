/*
 * Edits a Timestamp method: check boxes for the file stamps to change, a Set-to list, six date and
 * time edits in two rows of three, a pattern edit, and an editable list of metadata fields. Every
 * control sends its changes to ControlChanged, which writes all of them into the settings and then
 * calls ApplyVisibility. That shows only the panel that the method's stored change kind uses. The
 * metadata list is filled again, with the date and time key names, each time it drops down.
 */
#include "gui/dialogs/MethodFrameTimestamp.h"

#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"
#include "gui/dialogs/FramePanels.h"
#include "metadata/MetaData.h"
#include "methods/Timestamp.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace qorv {

namespace {

// An editable list that runs `beforePopup` each time it drops down.
class TDropDownCombo final : public QComboBox {
public:
    TDropDownCombo(QWidget* parent, std::function<void()> beforePopup)
        : QComboBox(parent), beforePopup_(std::move(beforePopup)) {}

    // Runs before each drop-down, so the items can be rebuilt just before the list opens.
    void showPopup() override {
        beforePopup_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> beforePopup_;
};

struct TDatePart {
    // The object names of a part's panel, label and edit, its translation key and default caption,
    // and its key in the settings.
    const char* Panel;
    const char* Label;
    const char* Edit;
    const char* TextKey;
    const char* Caption;
    const char* JsonKey;
};

// In the order of the frame's row.
constexpr std::array<TDatePart, 6> kDateParts = {{
    {"pnlDay", "lblDay", "edtDay", "frame.timestamp.lblday", "Day:", "day"},
    {"pnlMonth", "lblMonth", "edtMonth", "frame.timestamp.lblmonth", "Month:", "month"},
    {"pnlYear", "lblYear", "edtYear", "frame.timestamp.lblyear", "Year:", "year"},
    {"pnlHour", "lblHour", "edtHour", "frame.timestamp.lblhour", "Hour:", "hour"},
    {"pnlMin", "lblMin", "edtMin", "frame.timestamp.lblmin", "Min:", "minute"},
    {"pnlSec", "lblSec", "edtSec", "frame.timestamp.lblsec", "Sec:", "second"},
}};

// The method's date numbers in the order of kDateParts.
std::array<std::int32_t, 6> DateNumbers(const TBatchMethodTimestamp& method) {
    // The order has to match kDateParts, because both are read with the same index.
    return {method.Day, method.Month, method.Year, method.Hour, method.Minute, method.Second};
}

bool IsDateOrTimeKey(const QString& name) {
    // A substring test that ignores letter case, so "DateTimeOriginal" and "ModifyDate" match, and
    // "Make" does not.
    return name.contains("time", Qt::CaseInsensitive) || name.contains("date", Qt::CaseInsensitive);
}

} // namespace

TMethodFrameTimestamp::TMethodFrameTimestamp(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodTimestamp");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* pnlApplyTo = new QWidget(this);
    pnlApplyTo->setObjectName("pnlApplyTo");
    auto* applyToRows = new QVBoxLayout(pnlApplyTo);
    applyToRows->setContentsMargins(0, 0, 0, 0);
    auto* lblApplyTo = new QLabel(Tr("lang.lblapplyto", "Apply to:"), pnlApplyTo);
    lblApplyTo->setObjectName("lblApplyTo");
    applyToRows->addWidget(lblApplyTo);
    const auto makeStampBox = [&](const char* name, const char* key, const char* caption) {
        auto* box = new QCheckBox(Tr(key, caption), pnlApplyTo);
        box->setObjectName(name);
        applyToRows->addWidget(box);
        // Connected before LoadMethod runs, so the loading fill relies on the Loading check in
        // ControlChanged.
        connect(box, &QCheckBox::toggled, this, &TMethodFrameTimestamp::ControlChanged);
        return box;
    };
    chkApplyToCreated_ = makeStampBox("chkApplyToCreated", "frame.timestamp.applycreated", "Created date and time");
    chkApplyToModified_ = makeStampBox("chkApplyToModified", "frame.timestamp.applymodified", "Modified date and time");
    chkApplyToAccessed_ = makeStampBox("chkApplyToAccessed", "frame.timestamp.applyaccessed", "Accessed date and time");
    layout->addWidget(pnlApplyTo);

    QWidget* pnlSetTo = AddPanel(layout, this, "pnlSetTo");
    cbSetTo_ = MakeCombo(pnlSetTo, "cbSetTo");
    // Shows up to 12 entries before the list scrolls.
    cbSetTo_->setMaxVisibleItems(12);
    AddLabelled(pnlSetTo, "lblSet", Tr("frame.timestamp.lblset", "Set to:"), cbSetTo_);

    // The date in one row and the time in another: the six parts side by side are wider than the method panel.
    pnlDateTimeParts_ = new QWidget(this);
    pnlDateTimeParts_->setObjectName("pnlDateTimeParts");
    auto* partRows = new QGridLayout(pnlDateTimeParts_);
    partRows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlDateTimeParts_);
    constexpr int kPartsPerRow = 3;
    for (std::size_t i = 0; i < kDateParts.size(); ++i) {
        const TDatePart& part = kDateParts[i];
        auto* panel = new QWidget(pnlDateTimeParts_);
        panel->setObjectName(part.Panel);
        (new QHBoxLayout(panel))->setContentsMargins(0, 0, 0, 0);
        const int at = static_cast<int>(i);
        // Example: part 4 (minutes) goes to row 1, column 1, and part 2 (year) goes to row 0,
        // column 2.
        partRows->addWidget(panel, at / kPartsPerRow, at % kPartsPerRow);
        dateParts_[i] = MakeEdit(panel, part.Edit);
        dateParts_[i]->setMaximumWidth(60);
        AddLabelled(panel, part.Label, Tr(part.TextKey, part.Caption), dateParts_[i]);
        connect(dateParts_[i], &QLineEdit::textChanged, this, &TMethodFrameTimestamp::ControlChanged);
    }

    pnlPattern_ = AddPanel(layout, this, "pnlPattern");
    edtPattern_ = MakeEdit(pnlPattern_, "edtPattern");
    AddLabelled(pnlPattern_, "Label1", Tr("frame.timestamp.lblpattern", "Pattern:"), edtPattern_);

    pnlMetadata_ = AddPanel(layout, this, "pnlMetadata");
    cbMetadataField_ = new TDropDownCombo(pnlMetadata_, [this] { FillMetadataFields(); });
    cbMetadataField_->setObjectName("cbMetadataField");
    // Editable, so a field that is not in the list can be typed; NoInsert keeps typed text from
    // being added as a new entry.
    cbMetadataField_->setEditable(true);
    cbMetadataField_->setInsertPolicy(QComboBox::NoInsert);
    AddLabelled(pnlMetadata_, "lblMetadataField", Tr("frame.timestamp.lblmetadatafield", "Field:"), cbMetadataField_);

    connect(cbSetTo_, &QComboBox::currentIndexChanged, this, &TMethodFrameTimestamp::ControlChanged);
    connect(edtPattern_, &QLineEdit::textChanged, this, &TMethodFrameTimestamp::ControlChanged);
    // Follows the text, so typing in the field writes the settings as well as picking an entry
    // does.
    connect(cbMetadataField_, &QComboBox::currentTextChanged, this, &TMethodFrameTimestamp::ControlChanged);
    LoadMethod();
}

const TBatchMethodTimestamp& TMethodFrameTimestamp::Timestamp() const {
    return dynamic_cast<const TBatchMethodTimestamp&>(Method());
}

void TMethodFrameTimestamp::LoadMethod() {
    TLoadingScope loading(*this);
    // Filled once; each entry carries its change value as data, so entries are found by that value
    // rather than by position.
    if (cbSetTo_->count() == 0)
        for (const TTimestampSetToItem& item : TimestampSetToItems())
            cbSetTo_->addItem(item.Caption, static_cast<int>(item.Change));
    const TBatchMethodTimestamp& method = Timestamp();
    chkApplyToCreated_->setChecked(method.HasStamp(TTimestampApplyTo::Created));
    chkApplyToModified_->setChecked(method.HasStamp(TTimestampApplyTo::Modified));
    chkApplyToAccessed_->setChecked(method.HasStamp(TTimestampApplyTo::Accessed));
    // findData gives -1 for a change that no entry holds, and std::max turns that into the first
    // entry.
    cbSetTo_->setCurrentIndex(std::max(0, cbSetTo_->findData(static_cast<int>(method.Change))));
    const auto numbers = DateNumbers(method);
    for (std::size_t i = 0; i < dateParts_.size(); ++i)
        dateParts_[i]->setText(QString::number(numbers[i]));
    edtPattern_->setText(Q(method.Pattern));
    cbMetadataField_->setEditText(Q(method.MetadataField));
    ApplyVisibility();
}

void TMethodFrameTimestamp::ControlChanged() {
    if (Loading) return;
    const TBatchMethodTimestamp& method = Timestamp();
    auto settings = Settings();
    // All three boxes unchecked give an empty set (0).
    TTimestampApplyToSet stamps = 0;
    if (chkApplyToCreated_->isChecked()) stamps |= TimestampBit(TTimestampApplyTo::Created);
    if (chkApplyToModified_->isChecked()) stamps |= TimestampBit(TTimestampApplyTo::Modified);
    if (chkApplyToAccessed_->isChecked()) stamps |= TimestampBit(TTimestampApplyTo::Accessed);
    settings["applyto"] = TBatchMethodTimestamp::StampsToStr(stamps);
    // With nothing chosen, "change" keeps whatever value the settings already held.
    if (cbSetTo_->currentIndex() >= 0)
        settings["change"] =
            TBatchMethodTimestamp::ChangeToStr(static_cast<TTimestampChange>(cbSetTo_->currentData().toInt()));
    const auto numbers = DateNumbers(method);
    for (std::size_t i = 0; i < dateParts_.size(); ++i)
        settings[kDateParts[i].JsonKey] = IntegerOr(dateParts_[i]->text(), numbers[i]);
    settings["pattern"] = S(edtPattern_->text());
    settings["metadatafield"] = S(cbMetadataField_->currentText());
    WriteSettings(settings);
    // Follows the write, because ApplyVisibility reads the change kind back from the method.
    ApplyVisibility();
    NotifyChanged();
}

void TMethodFrameTimestamp::ApplyVisibility() {
    const TTimestampChange change = Timestamp().Change;
    // Absolute and Relative show the date parts, the two name-pattern kinds show the pattern,
    // Metadata shows the field, and any other kind shows none of the three panels.
    pnlDateTimeParts_->setVisible(change == TTimestampChange::Absolute || change == TTimestampChange::Relative);
    pnlPattern_->setVisible(change == TTimestampChange::FileNamePattern || change == TTimestampChange::DirNamePattern);
    pnlMetadata_->setVisible(change == TTimestampChange::Metadata);
}

void TMethodFrameTimestamp::FillMetadataFields() {
    // Blocks signals, so that clearing and refilling the list does not send currentTextChanged on
    // to ControlChanged.
    const QSignalBlocker blocker(cbMetadataField_);
    // Kept because clearing an editable list also empties its text, which is put back after the
    // refill.
    const QString typed = cbMetadataField_->currentText();
    cbMetadataField_->clear();
    for (const std::string& name : TMetaDataDictionary::GetKeyNames())
        if (IsDateOrTimeKey(Q(name))) cbMetadataField_->addItem(Q(name));
    cbMetadataField_->setEditText(typed);
}

QString TMethodFrameTimestamp::GetSummary() const {
    // Takes the caption of the Set-to entry shown, even when nothing has been written yet.
    return cbSetTo_->currentText();
}

} // namespace qorv
