/*
 * Builds the question of how to load a Script method: three radio choices and a "Don't ask again"
 * box, with the choice stored in Config preselected. Every close writes the chosen answer and the
 * ask flag back to Config. AskScriptState builds the dialog even when it will not show it, because
 * the constructor's preselection from Config is then the answer it returns.
 */
#include "gui/dialogs/LoadScriptWindow.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qorv {

TfrmLoadScript::TfrmLoadScript(QWidget* owner) : QDialog(owner) {
    setObjectName("frmLoadScript");
    setWindowTitle(Tr("lang.frmloadscript", "Load script"));
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* lblDescription = new QLabel(Tr("lang.lbldescriptionloadscript",
                                         "This method list contains an active Script method. Only load scripts "
                                         "from trusted sources.\n\nHow do you want to load the Script method?"),
                                      this);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setWordWrap(true);
    lblDescription->setFixedWidth(TAppGuiHelper::ScaleForDpi(340, 96));
    layout->addWidget(lblDescription);

    rbActive_ = new QRadioButton(Tr("lang.rbactive", "Active"), this);
    rbActive_->setObjectName("rbActive");
    rbInactive_ = new QRadioButton(Tr("lang.rbinactive", "Inactive"), this);
    rbInactive_->setObjectName("rbInactive");
    rbSkip_ = new QRadioButton(Tr("lang.rbskip", "Skip"), this);
    rbSkip_->setObjectName("rbSkip");
    for (QRadioButton* button : {rbActive_, rbInactive_, rbSkip_}) {
        layout->addWidget(button);
        connect(button, &QRadioButton::toggled, this, &TfrmLoadScript::ControlChanged);
    }
    chkDontAskAgain_ = new QCheckBox(Tr("lang.chkdontaskagain", "Don't ask again"), this);
    chkDontAskAgain_->setObjectName("chkDontAskAgain");
    layout->addSpacing(6);
    layout->addWidget(chkDontAskAgain_);

    auto* buttons = new QHBoxLayout;
    btnOK_ = new QPushButton(Tr("lang.btnok", "OK"), this);
    btnOK_->setObjectName("btnOK");
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    layout->addLayout(buttons);

    TAppGuiHelper::RestoreFormGeometry(this, "frmLoadScript");
    const std::string& state = Config().ScriptLoadState;
    (state == "active" ? rbActive_ : state == "skip" ? rbSkip_ : rbInactive_)->setChecked(true);
    // Brings the checkbox into line with the preselected choice.
    ControlChanged();
}

// With no button checked, Inactive is the answer.
TScriptLoadAnswer TfrmLoadScript::Answer() const {
    if (rbActive_->isChecked()) return TScriptLoadAnswer::Active;
    if (rbSkip_->isChecked()) return TScriptLoadAnswer::Skip;
    return TScriptLoadAnswer::Inactive;
}

void TfrmLoadScript::ControlChanged() {
    // Skipping silently on every later load would drop scripts without the user ever seeing why.
    const bool skip = rbSkip_->isChecked();
    if (skip) chkDontAskAgain_->setChecked(false);
    // Choosing another option after Skip enables the box again, but it stays unchecked.
    chkDontAskAgain_->setEnabled(!skip);
}

// Runs on OK and on any other close, such as Escape, so the choice is stored even when
// AskScriptState then returns Inactive for that load.
void TfrmLoadScript::done(int result) {
    TAppGuiHelper::SaveFormGeometry(this, "frmLoadScript");
    const TScriptLoadAnswer answer = Answer();
    Config().ScriptLoadState = answer == TScriptLoadAnswer::Active ? "active"
                               : answer == TScriptLoadAnswer::Skip ? "skip"
                                                                   : "inactive";
    // Checking the box turns asking off for later loads; since Skip forces it unchecked, Skip is
    // never stored through this dialog together with asking off.
    Config().ScriptLoadAsk = !chkDontAskAgain_->isChecked();
    QDialog::done(result);
}

TScriptLoadAnswer TfrmLoadScript::AskScriptState(QWidget* owner) {
    TfrmLoadScript dialog(owner);
    // With asking off, the dialog is never shown and the answer is the one preselected from
    // "script.load.state".
    if (!Config().ScriptLoadAsk) return dialog.Answer();
    return dialog.exec() == QDialog::Accepted ? dialog.Answer() : TScriptLoadAnswer::Inactive;
}

} // namespace qorv
