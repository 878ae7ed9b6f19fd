/*
 * Builds the Remove method's editor as one frame for every remove type, laid out as a column of
 * panels. The panels hold the type, the position fields with Backwards, the pattern, the character
 * list, the expression and case options, the exceptions, the location, the apply-to row and a
 * hint. All controls feed ControlChanged, which copies every control into the settings, writes
 * them into the method and then calls ApplyVisibility. ApplyVisibility shows only the panels the
 * stored remove type uses. LoadMethod fills the caption lists once, copies the method into the
 * controls and applies the same visibility. Because ApplyVisibility reads the method rather than
 * the combo, the panels follow what the method holds.
 */
#include "gui/dialogs/MethodFrameRemove.h"

#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FramePanels.h"
#include "methods/Remove.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

// These are the four types that remove a class of characters. Only they use the Except field, and
// they share the Location row with Pattern.
bool IsCharacterClass(TRemoveType type) {
    return type == TRemoveType::WordChars || type == TRemoveType::NonWordChars || type == TRemoveType::Numbers ||
           type == TRemoveType::NotNumbers;
}

} // namespace

TMethodFrameRemove::TMethodFrameRemove(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodRemove");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Makes a box, adds it to the panel's layout and connects it to ControlChanged, so boxes made
    // this way need no connection of their own. The expression box is made by hand and connected
    // separately.
    const auto makeCheckBox = [this](QWidget* panel, const char* name, const QString& text) {
        auto* box = new QCheckBox(text, panel);
        box->setObjectName(name);
        panel->layout()->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TMethodFrameRemove::ControlChanged);
        return box;
    };

    QWidget* pnlRemove = AddPanel(layout, this, "pnlRemove");
    cbRemoveType_ = MakeCombo(pnlRemove, "cbRemoveType");
    cbRemoveType_->setMaxVisibleItems(12);
    AddLabelled(pnlRemove, "lblRemoveType", Tr("frame.remove.lblremovetype", "Remove type:"), cbRemoveType_);

    // Created before the rows that pass it to their insert-tag buttons, placed in its own row further down.
    pnlPatternOptions_ = new QWidget(this);
    chkRegularExpressions_ =
        new QCheckBox(Tr("frame.remove.regularexpressions", "Use regular expressions"), pnlPatternOptions_);

    // The two number fields share a row; Backwards goes below them, so the narrow panel fits them all.
    pnlPosition_ = AddPanel(layout, this, "pnlPosition");
    // AddPanel already gave the panel a layout, and Qt keeps one layout per widget, so the old one
    // is deleted before the vertical one is set.
    delete pnlPosition_->layout();
    auto* positionRows = new QVBoxLayout(pnlPosition_);
    positionRows->setContentsMargins(0, 0, 0, 0);
    auto* positionFields = new QWidget(pnlPosition_);
    auto* fieldsRow = new QHBoxLayout(positionFields);
    fieldsRow->setContentsMargins(0, 0, 0, 0);
    positionRows->addWidget(positionFields);
    edtStartingAt_ = new TStepEdit(0, 100, positionFields);
    edtStartingAt_->setObjectName("edtStartingAt");
    AddLabelled(positionFields, "lblStartingAt", Tr("frame.remove.lblstartingat", "Starting at:"), edtStartingAt_, 1);
    auto* insertStart = MakeInsertTagButton(edtStartingAt_->Edit(), true, chkRegularExpressions_, positionFields);
    insertStart->setObjectName("btnInsertTagStartingAt");
    fieldsRow->addWidget(insertStart);
    edtRemoveCount_ = new TStepEdit(0, 100, positionFields);
    edtRemoveCount_->setObjectName("edtRemoveCount");
    AddLabelled(positionFields, "lblRemoveCount", Tr("frame.remove.lblremovecount", "Count:"), edtRemoveCount_, 1);
    auto* insertCount = MakeInsertTagButton(edtRemoveCount_->Edit(), true, chkRegularExpressions_, positionFields);
    insertCount->setObjectName("btnInsertTagRemoveCount");
    fieldsRow->addWidget(insertCount);
    chkBackwards_ = makeCheckBox(pnlPosition_, "chkBackwards", Tr("frame.remove.backwards", "Backwards"));

    pnlPattern_ = AddPanel(layout, this, "pnlPattern");
    edtPattern_ = MakeEdit(pnlPattern_, "edtPattern");
    AddLabelled(pnlPattern_, "lblPattern", Tr("frame.remove.lblpattern", "Pattern:"), edtPattern_);
    auto* insertPattern = MakeInsertTagButton(edtPattern_, true, chkRegularExpressions_, pnlPattern_);
    insertPattern->setObjectName("btnInsertTagPattern");
    pnlPattern_->layout()->addWidget(insertPattern);

    pnlCharList_ = AddPanel(layout, this, "pnlCharList");
    edtCharList_ = MakeEdit(pnlCharList_, "edtCharList");
    AddLabelled(pnlCharList_, "lblCharList", Tr("frame.remove.lblcharlist", "Character list:"), edtCharList_);

    // The widget is named and given its layout only here. Adding it to the frame's layout at this
    // point places the options row after the character list.
    pnlPatternOptions_->setObjectName("pnlPatternOptions");
    auto* optionsRow = new QHBoxLayout(pnlPatternOptions_);
    optionsRow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlPatternOptions_);
    chkRegularExpressions_->setObjectName("chkRegularExpressions");
    optionsRow->addWidget(chkRegularExpressions_);
    connect(chkRegularExpressions_, &QCheckBox::toggled, this, &TMethodFrameRemove::ControlChanged);
    chkCaseSensitive_ =
        makeCheckBox(pnlPatternOptions_, "chkCaseSensitive", Tr("frame.remove.casesensitive", "Case sensitive"));
    // The stretch keeps both boxes at the left edge.
    optionsRow->addStretch();

    pnlCharExceptions_ = AddPanel(layout, this, "pnlCharExceptions");
    edtCharExceptions_ = MakeEdit(pnlCharExceptions_, "edtCharExceptions");
    AddLabelled(pnlCharExceptions_, "lblCharExceptions", Tr("frame.remove.lblcharexceptions", "Except:"),
                edtCharExceptions_);

    pnlLocation_ = AddPanel(layout, this, "pnlLocation");
    cbLocation_ = MakeCombo(pnlLocation_, "cbLocation");
    AddLabelled(pnlLocation_, "lblLocation", Tr("frame.remove.lbllocation", "Location:"), cbLocation_);

    cbApplyTo_ = AddApplyToPanel(layout, this, MakeConditionButton());

    // Shown only for the Pattern type; ApplyVisibility switches it with the pattern row.
    pnlMsg_ = new QLabel(
        Tr("frame.remove.msg", "To remove more than one pattern use \\ or / to separate the different patterns."),
        this);
    pnlMsg_->setObjectName("pnlMsg");
    pnlMsg_->setWordWrap(true);
    layout->addWidget(pnlMsg_);

    for (TStepEdit* edit : {edtStartingAt_, edtRemoveCount_})
        connect(edit, &TStepEdit::textChanged, this, &TMethodFrameRemove::ControlChanged);
    for (QLineEdit* edit : {edtPattern_, edtCharList_, edtCharExceptions_})
        connect(edit, &QLineEdit::textChanged, this, &TMethodFrameRemove::ControlChanged);
    for (QComboBox* combo : {cbRemoveType_, cbLocation_, cbApplyTo_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TMethodFrameRemove::ControlChanged);
    // The connections above are already in place, so the signals LoadMethod raises reach
    // ControlChanged and are stopped by its Loading check.
    LoadMethod();
}

const TBatchMethodRemove& TMethodFrameRemove::Remove() const {
    return dynamic_cast<const TBatchMethodRemove&>(Method());
}

void TMethodFrameRemove::LoadMethod() {
    TLoadingScope loading(*this);
    // Filled only while empty, so a reload does not duplicate the captions.
    if (cbRemoveType_->count() == 0) cbRemoveType_->addItems(RemoveTypeCaptions());
    if (cbLocation_->count() == 0) cbLocation_->addItems(RemoveLocationCaptions());
    const TBatchMethodRemove& method = Remove();
    // Enum values double as combo rows, so each caption list must follow its enum's order.
    cbRemoveType_->setCurrentIndex(static_cast<int>(method.RemoveType));
    edtStartingAt_->setText(Q(method.Start));
    edtRemoveCount_->setText(Q(method.Count));
    edtPattern_->setText(Q(method.Pattern));
    chkBackwards_->setChecked(method.Backwards);
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    chkRegularExpressions_->setChecked(method.RegularExpressions);
    chkCaseSensitive_->setChecked(method.CaseSensitive);
    edtCharList_->setText(Q(method.CharList));
    edtCharExceptions_->setText(Q(method.CharExceptions));
    cbLocation_->setCurrentIndex(static_cast<int>(method.Location));
    MarkConditionButton();
    ApplyVisibility();
}

void TMethodFrameRemove::ControlChanged() {
    if (Loading) return;
    // Every key is rewritten, including those of hidden panels. Hidden controls keep their text,
    // so switching the type keeps the other types' values.
    auto settings = Settings();
    settings["removetype"] = TBatchMethodRemove::RemoveTypeToStr(ChosenValue<TRemoveType>(cbRemoveType_));
    settings["start"] = S(edtStartingAt_->text());
    settings["count"] = S(edtRemoveCount_->text());
    settings["pattern"] = S(edtPattern_->text());
    settings["backwards"] = chkBackwards_->isChecked();
    settings["applyto"] = TBatchMethod::ApplyToName(ChosenValue<TApplyTo>(cbApplyTo_));
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["casesensitive"] = chkCaseSensitive_->isChecked();
    settings["charlist"] = S(edtCharList_->text());
    settings["charexceptions"] = S(edtCharExceptions_->text());
    settings["location"] = TBatchMethodRemove::LocationToStr(ChosenValue<TRemoveLocation>(cbLocation_));
    WriteSettings(settings);
    // ApplyVisibility reads the type now stored, so it must come after the write.
    ApplyVisibility();
    NotifyChanged();
}

void TMethodFrameRemove::ApplyVisibility() {
    // Besides the type and apply-to rows: Pattern shows the pattern, hint, options with the
    // expression box enabled, and the location. CharList shows the list and the options with the
    // expression box disabled. Position shows its fields and the options. A character-class type
    // shows only Except and Location. Any other type adds nothing.
    const TRemoveType type = Remove().RemoveType;
    const bool position = type == TRemoveType::Position;
    const bool pattern = type == TRemoveType::Pattern;
    const bool charList = type == TRemoveType::CharList;
    pnlPosition_->setVisible(position);
    pnlPattern_->setVisible(pattern);
    pnlMsg_->setVisible(pattern);
    pnlCharList_->setVisible(charList);
    pnlPatternOptions_->setVisible(position || pattern || charList);
    chkRegularExpressions_->setEnabled(position || pattern);
    pnlCharExceptions_->setVisible(IsCharacterClass(type));
    pnlLocation_->setVisible(pattern || IsCharacterClass(type));
    // Only character positions are counted from the end; expressions find the start and count by matching.
    chkBackwards_->setEnabled(!chkRegularExpressions_->isChecked());
}

QString TMethodFrameRemove::GetSummary() const {
    switch (Remove().RemoveType) {
    case TRemoveType::Pattern:
        return edtPattern_->text();
    case TRemoveType::CharList:
        return edtCharList_->text();
    // Start and count joined: start 2 and count 3 give "2, 3".
    case TRemoveType::Position:
        return QStringLiteral("%1, %2").arg(edtStartingAt_->text(), edtRemoveCount_->text());
    // Types without a field of their own are summarised by the type's caption.
    default:
        return cbRemoveType_->currentText();
    }
}

} // namespace qorv
