/*
 * Builds a tabbed settings dialog from the tables SettingsPages and SettingsControls. Each control
 * is built by its kind, placed on its page's form and registered in controls_ under its table
 * name. LoadValues fills the controls from a TConfig: the live one at construction, a fresh
 * default one for Default. Value and SetValue convert between each kind of widget and a QVariant.
 * accept collects every registered control, checks two fields, stores the values and saves them,
 * then moves the data folder and updates the two shell settings. Actions outside the dialog
 * (starting a program, quitting, opening a folder, the shell settings) go through the static
 * Hooks.
 */
#include "gui/dialogs/SettingsDialog.h"

#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ThemeIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace qorv {

namespace {

// Controls whose neighbours follow them: the group names need a sizing with room for them, and the
// replacement character means nothing while replacing is off.
constexpr const char* kMenuSizing = "cbMenuSizing";
constexpr const char* kMenuGroupNames = "chkMenuGroupNames";
constexpr const char* kReplaceWith = "edtReplaceWith";
constexpr const char* kDisableReplaceWith = "chkDisableReplaceWith";
constexpr const char* kWordSeparators = "edtWordSeparator";
// The page the dialog opens on.
constexpr int kProgramPage = 1;
// Short numbers need no full-width edit.
constexpr int kNumberEditWidth = 90;

// Return in any control means OK, so no other button takes it.
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    // autoDefault is off, so only the button made default with setDefault reacts to Return.
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Static and shared by every dialog; replacing a hook changes it for all instances.
TSettingsDialog::THooks TSettingsDialog::Hooks = {
    [](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); },
    [] { QCoreApplication::quit(); },
    [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
    [](bool registerEntry) { Config().SetContextMenu(registerEntry); },
    [](bool associate) { Config().SetFileAssociation(associate); },
};

TSettingsDialog::TSettingsDialog(QWidget* owner) : QDialog(owner), pages_(new QTabWidget(this)) {
    setObjectName("Settings");
    setWindowTitle(Tr("lang.settings", "Settings"));
    setProperty(TAppGuiHelper::kHelpKeywordProperty, "settings");
    pages_->setObjectName("PageControl1");
    // Tabs follow the table order. Each BuildPage registers its controls, so every lookup below
    // needs all pages built first.
    for (const TSettingsPageInfo& page : SettingsPages())
        pages_->addTab(BuildPage(page), Tr(page.CaptionKey, page.Caption));

    auto* defaults = Button(Tr("lang.btnsetdefault", "Default"), "btnSetDefault", this);
    auto* ok = Button(Tr("lang.btnok", "OK"), "btnOK", this);
    ok->setDefault(true);
    auto* cancel = Button(Tr("lang.btncancel", "Cancel"), "btnCancel", this);
    connect(defaults, &QPushButton::clicked, this, &TSettingsDialog::RestoreDefaults);
    connect(ok, &QPushButton::clicked, this, &TSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &TSettingsDialog::reject);
    auto* help = new QToolButton(this);
    help->setObjectName("imgHelp");
    help->setIcon(TThemeIcons::ThemeIcon("help-contents"));
    help->setText("?");
    help->setToolTip(Tr("lang.txthelp", "Help"));
    help->setAutoRaise(true);
    // Help follows the widget that has focus when the button is clicked.
    connect(help, &QToolButton::clicked, this, [this] { TAppGuiHelper::ShowHelpForControl(this, focusWidget()); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    // Connected after all pages exist, because controls_.at needs their entries.
    connect(qobject_cast<QComboBox*>(controls_.at(kMenuSizing)), &QComboBox::currentIndexChanged, this,
            &TSettingsDialog::UpdateEnabled);
    connect(qobject_cast<QCheckBox*>(controls_.at(kDisableReplaceWith)), &QCheckBox::toggled, this,
            &TSettingsDialog::UpdateEnabled);

    // The lists' entries as a new dialog shows them, before the settings choose.
    for (const TSettingsControl& control : SettingsControls())
        if (control.Kind == TSettingsControlKind::Choice)
            qobject_cast<QComboBox*>(controls_.at(control.Name))->setCurrentIndex(control.InitialEntry);
    LoadValues(Config());
    pages_->setCurrentIndex(kProgramPage);
    // Sized for the fullest page, whichever is shown, and wide enough for every page's tab.
    QSize size = sizeHint();
    // QTabWidget's hint covers its largest page. The width also fits the whole tab bar plus the
    // left margin taken twice: a 520-pixel tab bar with 11-pixel margins gives 542. The size is
    // then fixed.
    size.setWidth(std::max(size.width(), pages_->tabBar()->sizeHint().width() + 2 * layout->contentsMargins().left()));
    setFixedSize(size);
    TAppGuiHelper::RestoreFormGeometry(this, "Settings");
}

QWidget* TSettingsDialog::BuildPage(const TSettingsPageInfo& info) {
    auto* page = new QWidget(pages_);
    page->setObjectName(info.Name);
    // An empty keyword sets no help property on the page.
    if (info.HelpKeyword[0] != '\0') page->setProperty(TAppGuiHelper::kHelpKeywordProperty, info.HelpKeyword);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form);
    QHBoxLayout* replaceRow = nullptr;
    for (const TSettingsControl& control : SettingsControls()) {
        // Controls are placed in table order, skipping those of other pages.
        if (control.Page != info.Page) continue;
        QWidget* widget = BuildControl(control, page);
        controls_[control.Name] = widget;
        // The don't-replace checkbox joins the replace row only if the replace edit came before it
        // on the same page; otherwise it takes a row of its own like any checkbox.
        if (control.Name == kDisableReplaceWith && replaceRow) {
            replaceRow->addWidget(widget);
            replaceRow->addStretch();
        } else if (control.Kind == TSettingsControlKind::CheckBox) {
            // A checkbox carries its caption on itself, so it fills the whole row with no label.
            form->addRow(widget);
        } else if (control.Name == kReplaceWith) {
            replaceRow = new QHBoxLayout;
            replaceRow->addWidget(widget);
            form->addRow(Tr(control.CaptionKey, control.Caption), replaceRow);
            // The label is made the edit's buddy, so its mnemonic focuses the edit.
            qobject_cast<QLabel*>(form->labelForField(replaceRow))->setBuddy(widget);
        } else {
            form->addRow(Tr(control.CaptionKey, control.Caption), widget);
        }
    }
    // The environment extras go after the form and before the stretch added next.
    if (info.Page == TSettingsPage::Environment) BuildEnvironmentExtras(page);
    // The stretch keeps the rows at the top of the page.
    layout->addStretch();
    return page;
}

QWidget* TSettingsDialog::BuildControl(const TSettingsControl& control, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (control.Kind) {
    case TSettingsControlKind::CheckBox:
        widget = new QCheckBox(Tr(control.CaptionKey, control.Caption), parent);
        break;
    case TSettingsControlKind::Choice: {
        auto* combo = new QComboBox(parent);
        // Entries follow the table order, and Value returns the chosen entry's position.
        for (const TSettingsEntry& entry : control.Entries)
            combo->addItem(Tr(entry.CaptionKey, entry.Caption));
        widget = combo;
        break;
    }
    case TSettingsControlKind::Language: {
        auto* combo = new QComboBox(parent);
        // Left empty here; LoadValues fills the language list on each call.
        combo->setMaxVisibleItems(16);
        widget = combo;
        break;
    }
    case TSettingsControlKind::Text: {
        auto* edit = new QLineEdit(parent);
        if (control.MaxLength > 0) edit->setMaxLength(control.MaxLength);
        // A one-character edit is three 'W's wide. Digits-only edits and any edit longer than one
        // character are capped at 90 pixels. A MaxLength of 0 sets no limit and no cap unless the
        // edit is digits-only.
        if (control.MaxLength == 1) edit->setFixedWidth(edit->fontMetrics().horizontalAdvance('W') * 3);
        // Accepts digits only, and also the empty text.
        if (control.DigitsOnly) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        if (control.DigitsOnly || control.MaxLength > 1) edit->setMaximumWidth(kNumberEditWidth);
        widget = edit;
        break;
    }
    case TSettingsControlKind::Number: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(control.Minimum, control.Maximum);
        spin->setMaximumWidth(kNumberEditWidth);
        widget = spin;
        break;
    }
    }
    widget->setObjectName(QString::fromStdString(control.Name));
    return widget;
}

void TSettingsDialog::BuildEnvironmentExtras(QWidget* page) {
    auto* group = new QGroupBox(Tr("lang.pnlsettingsfolder", "Settings folder"), page);
    group->setObjectName("pnlSettingsFolder");
    personalFolder_ = new QRadioButton(Tr("lang.rbpersonalfolder", "Personal folder"), group);
    personalFolder_->setObjectName("rbPersonalFolder");
    programFolder_ = new QRadioButton(Tr("lang.rbprogramfolder", "Same folder as executable"), group);
    programFolder_->setObjectName("rbProgramFolder");
    auto* openFolder = Button(Tr("lang.btnopensettingsfolder", "Open folder.."), "btnOpenSettingsFolder", group);
    auto* clear = Button(Tr("lang.btnclearsettings", "Clear settings.."), "btnClearSettings", group);
    connect(openFolder, &QPushButton::clicked, this, &TSettingsDialog::OpenSettingsFolder);
    connect(clear, &QPushButton::clicked, this, &TSettingsDialog::ClearSettings);
    // Hidden radio buttons take no room, so the buttons move up to where they stood.
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(personalFolder_);
    groupLayout->addWidget(programFolder_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openFolder);
    buttons->addWidget(clear);
    buttons->addStretch();
    groupLayout->addLayout(buttons);

    // These two checkboxes stay out of controls_; LoadValues and accept handle them on their own.
    contextMenu_ = new QCheckBox(Tr("lang.chkexplorercontextmenu", "&Explorer Context Menu"), page);
    contextMenu_->setObjectName("chkExplorerContextMenu");
    fileAssociation_ = new QCheckBox(Tr("lang.chkqorvfileassociation", "Associate .qorv files with Quorvane"), page);
    fileAssociation_->setObjectName("chkQorvFileAssociation");
    // The page's layout is the vertical layout that BuildPage created.
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(group);
    layout->addWidget(contextMenu_);
    layout->addWidget(fileAssociation_);
}

void TSettingsDialog::LoadValues(TConfig& config) {
    canUsePortable_ = config.CanUsePortable();
    auto* language = qobject_cast<QComboBox*>(controls_.at("cbLanguage"));
    // Cleared before refilling, so Default does not add the languages a second time. The list is
    // filled before SetValue runs, so findData can find the stored code.
    language->clear();
    for (const TLanguageName& entry : SelectableLanguages())
        language->addItem(Q(entry.Name), Q(entry.Code));
    for (const auto& [name, value] : LoadSettingsValues(config))
        SetValue(name, value);

    // Portable only when the config allows it and its location is the program folder. Otherwise
    // Personal is checked, and both radio buttons hide when portable use is not possible.
    const bool portable = canUsePortable_ && config.GetLocation() == kProgramLocation;
    programFolder_->setChecked(portable);
    personalFolder_->setChecked(!portable);
    personalFolder_->setVisible(canUsePortable_);
    programFolder_->setVisible(canUsePortable_);

    // The opening states are kept so that accept calls a hook only when the user changed a
    // checkbox.
    contextMenuRegistered_ = config.IsContextMenuRegistered();
    fileAssociated_ = config.IsFileAssociated();
    contextMenu_->setChecked(contextMenuRegistered_);
    fileAssociation_->setChecked(fileAssociated_);
    // Called directly as well, since the loaded values may leave both controls unchanged and fire
    // no signal.
    UpdateEnabled();
}

QVariant TSettingsDialog::Value(const std::string& name) const {
    QWidget* widget = controls_.at(name);
    switch (SettingsControl(name).Kind) {
    case TSettingsControlKind::CheckBox:
        return qobject_cast<QCheckBox*>(widget)->isChecked();
    case TSettingsControlKind::Choice:
        return qobject_cast<QComboBox*>(widget)->currentIndex();
    case TSettingsControlKind::Language:
        return qobject_cast<QComboBox*>(widget)->currentData().toString();
    case TSettingsControlKind::Text:
        return qobject_cast<QLineEdit*>(widget)->text();
    case TSettingsControlKind::Number:
        // The spin box's text, not its value; SetValue turns such text back into a number.
        return qobject_cast<QSpinBox*>(widget)->text();
    }
    return {};
}

void TSettingsDialog::SetValue(const std::string& name, const QVariant& value) {
    QWidget* widget = controls_.at(name);
    switch (SettingsControl(name).Kind) {
    case TSettingsControlKind::CheckBox:
        qobject_cast<QCheckBox*>(widget)->setChecked(value.toBool());
        break;
    case TSettingsControlKind::Choice:
        qobject_cast<QComboBox*>(widget)->setCurrentIndex(value.toInt());
        break;
    case TSettingsControlKind::Language: {
        auto* combo = qobject_cast<QComboBox*>(widget);
        // An empty code, or one missing from the list (findData gives -1), leaves no language
        // selected.
        combo->setCurrentIndex(value.toString().isEmpty() ? -1 : combo->findData(value.toString()));
        break;
    }
    case TSettingsControlKind::Text: {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        edit->setText(value.toString());
        // A long list shows its beginning, not its end.
        edit->setCursorPosition(0);
        break;
    }
    case TSettingsControlKind::Number:
        // Non-numeric text reads as 0, and the spin box moves it into its range.
        qobject_cast<QSpinBox*>(widget)->setValue(value.toString().toInt());
        break;
    }
}

void TSettingsDialog::UpdateEnabled() {
    // Group names need a sizing other than entry 0. The replacement edit is enabled only while
    // "Don't replace" is off.
    controls_.at(kMenuGroupNames)->setEnabled(qobject_cast<QComboBox*>(controls_.at(kMenuSizing))->currentIndex() != 0);
    controls_.at(kReplaceWith)->setEnabled(!qobject_cast<QCheckBox*>(controls_.at(kDisableReplaceWith))->isChecked());
}

void TSettingsDialog::accept() {
    TSettingsValues values;
    // Every registered control is read, hidden or disabled ones too.
    for (const auto& [name, widget] : controls_)
        values[name] = Value(name);
    if (!ValidWordSeparators(values.at(kWordSeparators).toString())) {
        ShowError(Tr("lang.txtinvalidwordseparators", "Word separator list has invalid characters"));
        // A failed check returns before QDialog::accept, so the dialog stays open with the user's
        // input.
        return;
    }
    // Checked even while "Don't replace" is on: the text is stored all the same, and read back it would be "_".
    if (!IsAcceptableReplaceChar(S(values.at(kReplaceWith).toString()))) {
        ShowError(Tr("lang.txtinvalidreplacechar",
                     "Unsupported characters cannot be replaced with <>:\"/\\|*? or a control character"));
        return;
    }
    TConfig& config = Config();
    const TSettingsNotices notices = StoreSettingsValues(values, config);
    if (notices.LanguageChanged)
        ShowInformation(
            Tr("lang.txtlanguagechangerestart", "Language change is applied when the program has been restarted."));
    if (notices.ColorModeChanged)
        ShowInformation(
            Tr("lang.txtcolormoderestart", "Color mode will be changed the next time the program is restarted."));
    // If Save throws, the folder move is skipped. The error is shown, and the dialog still closes
    // and runs the hooks.
    try {
        config.Save();
        // The folder move happens only if the config was saved first.
        if (canUsePortable_ && (personalFolder_->isChecked() || programFolder_->isChecked()))
            ChangeDataFolderLocation(config, programFolder_->isChecked() ? kProgramLocation : kPersonalLocation);
    } catch (const std::exception& error) {
        ShowError(Tr("lang.txterror", "Error") + "\n\n" + Q(error.what()));
    }
    // The verbs run in a program of their own and report nothing back; the next opening shows the outcome.
    if (contextMenu_->isChecked() != contextMenuRegistered_) Hooks.SetContextMenu(contextMenu_->isChecked());
    if (fileAssociation_->isChecked() != fileAssociated_) Hooks.SetFileAssociation(fileAssociation_->isChecked());
    QDialog::accept();
}

void TSettingsDialog::done(int result) {
    // done() runs for OK, Cancel and Escape alike, so the geometry is saved whichever way the
    // dialog closes.
    TAppGuiHelper::SaveFormGeometry(this, "Settings");
    QDialog::done(result);
}

void TSettingsDialog::RestoreDefaults() {
    if (!Confirm(Tr("lang.txtrevertdefaults",
                    "This will revert all your changes to default settings.\n\nDo you want to continue?")))
        return;
    // A default-built TConfig refills every control, the folder choice and both shell checkboxes.
    // Nothing is stored until OK.
    TConfig defaults;
    LoadValues(defaults);
}

void TSettingsDialog::ClearSettings() {
    if (!Confirm(Tr("lang.txtclearsettings", "Clear all your personal program settings?"))) return;
    // The new instance waits for this one to end before it deletes the files.
    TSavingOwner* owner = dynamic_cast<TSavingOwner*>(parentWidget());
    if (owner) owner->SetNoSaveOnClose(true);
    if (!Hooks.StartProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("clearsettings")})) {
        if (owner) owner->SetNoSaveOnClose(false);
        ShowError(Tr("lang.txtcouldnotrestart", "Could not start the program again to clear the settings."));
        return;
    }
    // The dialog closes without storing, then the application quits.
    reject();
    Hooks.Quit();
}

void TSettingsDialog::OpenSettingsFolder() {
    // Opens the folder of the checked location. When portable use is off, Personal is checked
    // though hidden, so the personal folder opens.
    if (personalFolder_->isChecked())
        Hooks.OpenFolder(Q(DataFolderForLocation(kPersonalLocation)));
    else if (programFolder_->isChecked())
        Hooks.OpenFolder(Q(DataFolderForLocation(kProgramLocation)));
}

void TSettingsDialog::keyPressEvent(QKeyEvent* event) {
    // Only plain F1 counts: any modifier, Meta included, passes the key on.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorv
