/*
 * Builds the New Name method's editor: a row with the name field and its insert-tag button, the
 * tag picker bound to that field below it, and the apply-to row. LoadMethod copies the mask, the
 * apply-to choice and the stored tag page into the controls. Edits to the name or the apply-to
 * choice run ControlChanged, which writes them back together with the picker's active page and
 * announces the change. RefreshColors passes a colour refresh on to the picker and resizes the
 * button.
 */
#include "gui/dialogs/MethodFrameNewName.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/InsertTag.h"
#include "methods/NewName.h"

#include <nlohmann/json.hpp>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

TMethodFrameNewName::TMethodFrameNewName(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodNewName");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* pnlNewName = new QWidget(this);
    pnlNewName->setObjectName("pnlNewName");
    auto* nameRow = new QHBoxLayout(pnlNewName);
    nameRow->setContentsMargins(0, 0, 0, 0);
    auto* lblNewName = new QLabel(Tr("frmmethodnewname.lblnewname", "New name:"), pnlNewName);
    lblNewName->setObjectName("lblNewName");
    edtNewName_ = new QLineEdit(pnlNewName);
    edtNewName_->setObjectName("edtNewName");
    // The buddy lets the label's shortcut move focus to the field.
    lblNewName->setBuddy(edtNewName_);
    // No expression box is passed for this field.
    btnPatterns_ = MakeInsertTagButton(edtNewName_, false, nullptr, pnlNewName);
    btnPatterns_->setObjectName("btnPatterns");
    nameRow->addWidget(lblNewName);
    // Stretch 1 gives the field all spare width in the row.
    nameRow->addWidget(edtNewName_, 1);
    nameRow->addWidget(btnPatterns_);
    layout->addWidget(pnlNewName);

    auto* pnlTags = new QWidget(this);
    pnlTags->setObjectName("pnlTags");
    auto* tagsLayout = new QVBoxLayout(pnlTags);
    tagsLayout->setContentsMargins(0, 0, 0, 0);
    picker_ = new TInsertTag(pnlTags);
    picker_->SetTargetEdit(edtNewName_);
    tagsLayout->addWidget(picker_);
    pnlTags->setMinimumHeight(220);
    // The tag pages do not scroll sideways: the editor is never narrower than their widest tag.
    pnlTags->setMinimumWidth(picker_->EntriesWidth());
    // Stretch 1 gives the picker the frame's spare height.
    layout->addWidget(pnlTags, 1);

    auto* pnlApplyTo = new QWidget(this);
    pnlApplyTo->setObjectName("pnlApplyTo");
    auto* applyToLayout = new QVBoxLayout(pnlApplyTo);
    applyToLayout->setContentsMargins(0, 0, 0, 0);
    cbApplyTo_ = AddApplyToRow(applyToLayout, pnlApplyTo, MakeConditionButton());
    layout->addWidget(pnlApplyTo);

    // Loaded before the two connections exist, so the first load never reaches ControlChanged;
    // later reloads rely on the loading scope instead.
    LoadMethod();
    connect(edtNewName_, &QLineEdit::textChanged, this, &TMethodFrameNewName::ControlChanged);
    connect(cbApplyTo_, &QComboBox::currentIndexChanged, this, &TMethodFrameNewName::ControlChanged);
}

void TMethodFrameNewName::LoadMethod() {
    TLoadingScope loading(*this);
    const auto& method = static_cast<const TBatchMethodNewName&>(Method());
    edtNewName_->setText(Q(method.Mask));
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    // A page the picker does not have (a method from another version) leaves the picker where it is; the stored
    // value is kept until the next edit writes the active page.
    if (method.TagPage >= 0 && method.TagPage < picker_->Pages()->count() &&
        method.TagPage != picker_->ActivePageIndex())
        picker_->SetActivePageIndex(method.TagPage);
    MarkConditionButton();
}

void TMethodFrameNewName::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["mask"] = S(edtNewName_->text());
    // currentIndex() is -1 when nothing is chosen; max clamps it to 0, the first apply-to value.
    settings["applyto"] = TBatchMethod::ApplyToName(static_cast<TApplyTo>(std::max(0, cbApplyTo_->currentIndex())));
    settings["tagpage"] = picker_->ActivePageIndex();
    WriteSettings(settings);
    NotifyChanged();
}

QString TMethodFrameNewName::GetSummary() const {
    return edtNewName_->text();
}

void TMethodFrameNewName::RefreshColors() {
    // The base refresh runs first, then the picker applies its own colours.
    TMethodFrame::RefreshColors();
    picker_->ApplyColors();
    // Matches the button's height to the field's size hint so the two line up in the name row.
    btnPatterns_->setFixedHeight(edtNewName_->sizeHint().height());
}

} // namespace qorv
