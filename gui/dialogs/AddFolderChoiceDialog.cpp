/*
 * Builds a dialog that chooses between adding the files found in folders, with subfolder, mask and
 * expression options, and adding the folders themselves. The constructor loads every choice from
 * the configuration and the destructor writes every choice back and saves it. The two radio
 * buttons decide which group of options is enabled through UpdateEnabled, which also runs whenever
 * the expression text changes. accept keeps the dialog open while the folders option has neither
 * of its boxes checked. Choice reads the controls at the moment it is called, so a caller reads it
 * after exec and before the dialog is destroyed.
 */
#include "gui/dialogs/AddFolderChoiceDialog.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qorv {

TfrmAddFolderChoice::TfrmAddFolderChoice(QWidget* owner)
    : QDialog(owner), addFiles_(new QRadioButton(Tr("lang.rbaddfiles", "Add the &files in the folders"), this)),
      addFolders_(new QRadioButton(Tr("lang.rbaddfolders", "Add the f&olders"), this)),
      includeSubfolders_(new QCheckBox(Tr("lang.chkincludesubfolders", "&Include subfolders"), this)),
      mask_(new QLineEdit(this)), regex_(new QLineEdit(this)),
      notMatching_(new QCheckBox(Tr("lang.chknotmatching", "Not matching"), this)),
      addRootFolders_(new QCheckBox(Tr("lang.chkaddrootfolders", "Add &root folders"), this)),
      addSubfolders_(new QCheckBox(Tr("lang.chkaddsubfolders", "Add &subfolders"), this)) {
    setObjectName("frmAddFolderChoice");
    setWindowTitle(Tr("lang.frmaddfolderchoice", "Add folder"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(addFiles_);
    auto* files = new QFormLayout;
    files->setContentsMargins(24, 0, 0, 0);
    files->addRow(includeSubfolders_);
    files->addRow(Tr("lang.lblmask", "Filename &mask:"), mask_);
    files->addRow(Tr("lang.lblregex", "Regular expression match:"), regex_);
    files->addRow(notMatching_);
    layout->addLayout(files);
    layout->addWidget(addFolders_);
    auto* folders = new QVBoxLayout;
    folders->setContentsMargins(24, 0, 0, 0);
    folders->addWidget(addRootFolders_);
    folders->addWidget(addSubfolders_);
    layout->addLayout(folders);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmAddFolderChoice::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmAddFolderChoice::reject);

    const TConfig& config = Config();
    (config.AddFolderChoiceFiles == "folders" ? addFolders_ : addFiles_)->setChecked(true);
    includeSubfolders_->setChecked(config.AddFolderChoiceSubfolders);
    mask_->setText(Q(config.AddFolderChoiceMask));
    regex_->setText(Q(config.AddFolderChoiceRegex));
    notMatching_->setChecked(config.AddFolderChoiceNotMatching);
    addRootFolders_->setChecked(config.AddFolderChoiceAddRootFolders);
    addSubfolders_->setChecked(config.AddFolderChoiceAddSubfolders);
    // With both boxes off, accept would refuse the folders option, so root folders is checked as
    // the fallback.
    if (!addRootFolders_->isChecked() && !addSubfolders_->isChecked()) addRootFolders_->setChecked(true);
    // Only addFiles_ is connected: both radio buttons share this parent and are auto-exclusive, so
    // any switch toggles addFiles_ too.
    connect(addFiles_, &QRadioButton::toggled, this, &TfrmAddFolderChoice::UpdateEnabled);
    connect(regex_, &QLineEdit::textChanged, this, &TfrmAddFolderChoice::UpdateEnabled);
    UpdateEnabled();
    // The size is fixed to the layout's size hint, so the dialog cannot be resized.
    setFixedSize(sizeHint());
    TAppGuiHelper::RestoreFormGeometry(this, "frmAddFolderChoice");
}

TfrmAddFolderChoice::~TfrmAddFolderChoice() {
    // The destructor runs after Cancel as well as OK, so the choices are remembered either way;
    // nothing is written in accept.
    TAppGuiHelper::SaveFormGeometry(this, "frmAddFolderChoice");
    TConfig& config = Config();
    config.AddFolderChoiceFiles = addFolders_->isChecked() ? "folders" : "files";
    config.AddFolderChoiceSubfolders = includeSubfolders_->isChecked();
    config.AddFolderChoiceMask = S(mask_->text());
    config.AddFolderChoiceRegex = S(regex_->text());
    config.AddFolderChoiceNotMatching = notMatching_->isChecked();
    config.AddFolderChoiceAddRootFolders = addRootFolders_->isChecked();
    config.AddFolderChoiceAddSubfolders = addSubfolders_->isChecked();
    // The exception is swallowed here because one escaping a destructor would end the program.
    try {
        config.Save();
    } catch (const std::exception&) {
        // The choice still applies to this add; only its memory for the next one is lost.
    }
}

void TfrmAddFolderChoice::UpdateEnabled() {
    const bool files = addFiles_->isChecked();
    for (QWidget* widget :
         {static_cast<QWidget*>(includeSubfolders_), static_cast<QWidget*>(mask_), static_cast<QWidget*>(regex_)})
        widget->setEnabled(files);
    addRootFolders_->setEnabled(!files);
    addSubfolders_->setEnabled(!files);
    // "Not matching" needs files mode and some expression text: files mode with an empty
    // expression box leaves it disabled.
    notMatching_->setEnabled(files && !regex_->text().isEmpty());
}

void TfrmAddFolderChoice::accept() {
    // This is the only check on closing with OK; returning without QDialog::accept keeps the
    // dialog open for the user to correct.
    if (addFolders_->isChecked() && !addRootFolders_->isChecked() && !addSubfolders_->isChecked()) {
        // The two "%s" take the captions in turn: the first the root folders', the second the subfolders'.
        ShowError(FillMarkers(Tr("lang.msg_error_enableeither", "You must enable either \"%s\" or \"%s\""),
                              {WithoutAmpersands(addRootFolders_->text()), WithoutAmpersands(addSubfolders_->text())}));
        return;
    }
    QDialog::accept();
}

TFolderAddChoice TfrmAddFolderChoice::Choice() const {
    // Aggregate initialization fills TFolderAddChoice in member order, so these values must stay
    // in the order the struct declares its fields.
    return {addFiles_->isChecked(),
            includeSubfolders_->isChecked(),
            mask_->text(),
            regex_->text(),
            notMatching_->isChecked(),
            addRootFolders_->isChecked(),
            addSubfolders_->isChecked()};
}

} // namespace qorv
