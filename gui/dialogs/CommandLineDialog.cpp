/*
 * Builds a form that composes a command line for the console program: a method list file, an item
 * source (a path with mask and expression, a typed list, or a file of items), the item order, the
 * batch mode, a destination folder and a log file. Every edit, combo change and toggle is
 * connected to BuildCommand, which enables the controls of the chosen source and batch mode,
 * gathers the form into TCommandLineOptions through Options and shows the text built from them in
 * the read-only command box. Each browse button fills its line edit through a file or folder
 * picker, and that change triggers a rebuild in turn. Copy puts the shown command on the
 * clipboard; Save writes a shell script built from the same options and makes it executable for
 * those who can read it.
 */
#include "gui/dialogs/CommandLineDialog.h"

#include "core/Columns.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/main/AppGuiHelper.h"
#include "metadata/MetaData.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

// An order name as the console program takes it: lower case, no blanks ("Modified Date" -> "modifieddate").
QString OrderName(const std::string& caption) {
    // Only the space character is removed; tabs and punctuation stay as they are.
    return Q(caption).toLower().remove(' ');
}

} // namespace

// program_ is the console program that the built command names; it is taken by value and moved in.
TCommandLineDialog::TCommandLineDialog(QWidget* owner, QString program)
    : QDialog(owner), program_(std::move(program)), methodListFile_(new QLineEdit(this)),
      itemTypes_(new QComboBox(this)), fromPath_(new QRadioButton(Tr("lang.rbitemsfrompath", "Items from path"), this)),
      path_(new QLineEdit(this)),
      subfolders_(new QCheckBox(Tr("lang.chkalsoaddsubs", "Also add items from subfolders"), this)),
      mask_(new QLineEdit(this)), regex_(new QLineEdit(this)),
      fromList_(new QRadioButton(Tr("lang.rblistofitems", "List of items"), this)), items_(new QPlainTextEdit(this)),
      fromFile_(new QRadioButton(Tr("lang.rbfilecontainingitems", "File containing items"), this)),
      itemsFile_(new QLineEdit(this)), itemOrder_(new QComboBox(this)),
      reverse_(new QCheckBox(Tr("lang.chkitemorderreverse", "Reverse"), this)), batchMode_(new QComboBox(this)),
      destination_(new QLineEdit(this)), logFile_(new QLineEdit(this)), command_(new QPlainTextEdit(this)) {
    setObjectName("frmCommandLine");
    setWindowTitle(Tr("lang.frmcommandline", "Command line configuration"));
    setProperty(TAppGuiHelper::kHelpKeywordProperty, QStringLiteral("commandline"));
    methodListFile_->setObjectName("edtMethodListFile");
    itemTypes_->setObjectName("cbItemTypes");
    fromPath_->setObjectName("rbItemsFromPath");
    path_->setObjectName("edtPath");
    subfolders_->setObjectName("chkAlsoAddSubs");
    mask_->setObjectName("edtItemMask");
    regex_->setObjectName("edtRegexItemMask");
    fromList_->setObjectName("rbListOfItems");
    items_->setObjectName("edtItems");
    fromFile_->setObjectName("rbFileContainingItems");
    itemsFile_->setObjectName("edtFileContainingItems");
    itemOrder_->setObjectName("cbItemOrder");
    reverse_->setObjectName("chkItemOrderReverse");
    batchMode_->setObjectName("cbBatchMode");
    destination_->setObjectName("edtDestinationFolder");
    logFile_->setObjectName("edtOutputToLog");
    command_->setObjectName("edtCommand");

    // The entry order matters: Options reads index 1 as folders and any other index as files.
    itemTypes_->addItems({Tr("lang.txtfiles", "Files"), Tr("lang.txtfolders", "Folders")});
    TAppGuiHelper::FillBatchModeCombo(batchMode_);
    // Editable, so that an order can be cleared again or be a metadata field not met yet.
    itemOrder_->setEditable(true);
    FillItemOrders();
    items_->setTabChangesFocus(true);
    items_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The item list is capped at six text lines high and the command box below at four.
    items_->setMaximumHeight(items_->fontMetrics().lineSpacing() * 6);
    command_->setReadOnly(true);
    command_->setMaximumHeight(command_->fontMetrics().lineSpacing() * 4);
    // The group keeps exactly one source checked; the path source starts checked, which matches
    // Options falling back to Path.
    auto* sources = new QButtonGroup(this);
    for (QRadioButton* source : {fromPath_, fromList_, fromFile_})
        sources->addButton(source);
    fromPath_->setChecked(true);

    auto* form = new QGridLayout;
    int row = 0;
    const auto label = [this](const char* name, const QString& text) {
        auto* widget = new QLabel(text, this);
        widget->setObjectName(name);
        return widget;
    };
    // addRow captures `row` by reference and advances it, so rows follow the order of the calls;
    // the full-width widgets placed with row++ advance it themselves.
    const auto addRow = [&](QLabel* caption, QWidget* field, QWidget* button = nullptr) {
        form->addWidget(caption, row, 0);
        caption->setBuddy(field);
        form->addWidget(field, row, 1);
        if (button) form->addWidget(button, row, 2);
        ++row;
    };
    QToolButton* methodListButton =
        BrowseButton("btnMethodListFile", methodListFile_, &TCommandLineDialog::BrowseMethodList);
    addRow(label("lblMethodListFile", Tr("lang.lblmethodlistfile", "Method list file:")), methodListFile_,
           methodListButton);
    addRow(label("lblItemTypes", Tr("lang.lblitemtypes", "Item types:")), itemTypes_);

    form->addWidget(fromPath_, row++, 0, 1, 3);
    QLabel* pathLabel = label("lblPath", Tr("lang.lblpath", "Path:"));
    QToolButton* pathButton = BrowseButton("btnPath", path_, &TCommandLineDialog::BrowseFolder);
    addRow(pathLabel, path_, pathButton);
    form->addWidget(subfolders_, row++, 1, 1, 2);
    QLabel* maskLabel = label("lblItemMask", Tr("lang.lblitemmask", "Item mask:"));
    addRow(maskLabel, mask_);
    QLabel* regexLabel = label("lblRegexItemMask", Tr("lang.lblregexitemmask", "Regex item mask:"));
    addRow(regexLabel, regex_);
    // These lists let UpdateControls switch a whole source section with one call; a control added
    // to a section must be added to its list to follow the source choice.
    pathControls_ = {pathLabel, path_, pathButton, subfolders_, maskLabel, mask_, regexLabel, regex_};

    form->addWidget(fromList_, row++, 0, 1, 3);
    QLabel* itemsLabel = label("lblItems", Tr("lang.lblitems", "Item paths (one per line):"));
    addRow(itemsLabel, items_);
    form->setAlignment(itemsLabel, Qt::AlignTop);
    listControls_ = {itemsLabel, items_};

    form->addWidget(fromFile_, row++, 0, 1, 3);
    QLabel* itemsFileLabel =
        label("lblFileContainingItems", Tr("lang.lblfilecontainingitems", "File containing items:"));
    QToolButton* itemsFileButton =
        BrowseButton("btnFileContainingItems", itemsFile_, &TCommandLineDialog::BrowseItemsFile);
    addRow(itemsFileLabel, itemsFile_, itemsFileButton);
    fileControls_ = {itemsFileLabel, itemsFile_, itemsFileButton};

    auto* order = new QWidget(this);
    auto* orderRow = new QHBoxLayout(order);
    orderRow->setContentsMargins(0, 0, 0, 0);
    orderRow->addWidget(itemOrder_, 1);
    orderRow->addWidget(reverse_);
    QLabel* orderLabel = label("lblItemOrder", Tr("lang.lblitemorder", "Item order:"));
    addRow(orderLabel, order);
    // addRow made the container the label's buddy; the buddy is set again to the combo itself
    // rather than the widget that holds it together with Reverse.
    orderLabel->setBuddy(itemOrder_);
    addRow(label("lblBatchMode", Tr("lang.lblbatchmode", "Batch mode:")), batchMode_);
    QLabel* destinationLabel = label("lblDestinationFolder", Tr("lang.lbldestinationfolder", "Destination folder:"));
    QToolButton* destinationButton =
        BrowseButton("btnDestinationFolder", destination_, &TCommandLineDialog::BrowseFolder);
    addRow(destinationLabel, destination_, destinationButton);
    destinationControls_ = {destinationLabel, destination_, destinationButton};
    addRow(label("lblOutputToLog", Tr("lang.lbloutputtolog", "Output to log file:")), logFile_,
           BrowseButton("btnOutputToLog", logFile_, &TCommandLineDialog::BrowseLogFile));
    QLabel* commandLabel = label("lblCommand", Tr("lang.lblcommand", "Command:"));
    addRow(commandLabel, command_);
    form->setAlignment(commandLabel, Qt::AlignTop);
    form->setColumnStretch(1, 1);

    auto* copy = new QPushButton(Tr("lang.btncopycommand", "Copy command"), this);
    copy->setObjectName("btnCopyCommand");
    auto* save = new QPushButton(Tr("lang.btnsavetoshfile", "Save to .sh file..."), this);
    save->setObjectName("btnSaveToShFile");
    auto* close = new QPushButton(Tr("lang.btnclose", "Close"), this);
    close->setObjectName("btnClose");
    for (QPushButton* button : {copy, save, close})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The width is 560 at 96 DPI, scaled for the screen; the height is what the layout asks for.
    resize(TAppGuiHelper::ScaleForDpi(560, 96), sizeHint().height());

    for (QLineEdit* edit : {methodListFile_, path_, mask_, regex_, itemsFile_, destination_, logFile_})
        connect(edit, &QLineEdit::textChanged, this, &TCommandLineDialog::BuildCommand);
    connect(items_, &QPlainTextEdit::textChanged, this, &TCommandLineDialog::BuildCommand);
    for (QComboBox* combo : {itemTypes_, batchMode_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TCommandLineDialog::BuildCommand);
    // The order combo is editable, so currentTextChanged is used: it also fires for typed text,
    // which currentIndexChanged does not.
    connect(itemOrder_, &QComboBox::currentTextChanged, this, &TCommandLineDialog::BuildCommand);
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{subfolders_, reverse_, fromPath_, fromList_, fromFile_})
        connect(button, &QAbstractButton::toggled, this, &TCommandLineDialog::BuildCommand);
    connect(copy, &QPushButton::clicked, this, &TCommandLineDialog::CopyCommand);
    connect(save, &QPushButton::clicked, this, &TCommandLineDialog::SaveScript);
    connect(close, &QPushButton::clicked, this, &TCommandLineDialog::reject);

    // Built once now so the command box is filled before any edit.
    BuildCommand();
    TAppGuiHelper::AdjustFormButtons(this);
    TAppGuiHelper::PlaceWhenShown(this);
}

TCommandLineDialog::~TCommandLineDialog() = default;

QString TCommandLineDialog::DefaultProgram() {
    return FindConsoleProgram(QCoreApplication::applicationDirPath());
}

void TCommandLineDialog::FillItemOrders() {
    // The built-in columns the console program sorts by, then every metadata field met so far.
    for (const auto& column : TColumnList::CreateAvailable(false))
        if (column->Sortable()) itemOrder_->addItem(OrderName(column->Caption()));
    for (const std::string& key : TMetaDataDictionary::GetKeyNames())
        itemOrder_->addItem(OrderName(key));
    // No entry is current and the edit text is emptied, so the order starts blank and Options
    // reports an empty order.
    itemOrder_->setCurrentIndex(-1);
    itemOrder_->setEditText({});
}

QToolButton* TCommandLineDialog::BrowseButton(const char* name, QLineEdit* edit,
                                              void (TCommandLineDialog::*browse)(QLineEdit*)) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText("...");
    connect(button, &QToolButton::clicked, this, [this, edit, browse] { (this->*browse)(edit); });
    return button;
}

void TCommandLineDialog::BrowseMethodList(QLineEdit* edit) {
    const QStringList chosen =
        Prompter().OpenFiles(Tr("lang.txtopenbatchmethod", "Open batch method"),
                             Tr("lang.txtqorvfilter", "Quorvane files (*.qorv);;All files (*)"), false, edit->text());
    // Cancel leaves the field unchanged; of the chosen files only the first is used.
    if (!chosen.isEmpty()) edit->setText(chosen.front());
}

void TCommandLineDialog::BrowseItemsFile(QLineEdit* edit) {
    const QStringList chosen = Prompter().OpenFiles(Tr("lang.txtopenfile", "Open file"),
                                                    Tr("lang.txtallfilesfilter", "All files (*)"), false, edit->text());
    if (!chosen.isEmpty()) edit->setText(chosen.front());
}

void TCommandLineDialog::BrowseLogFile(QLineEdit* edit) {
    QString chosen = Prompter().SaveFile(Tr("lang.txtsavefile", "Save file"),
                                         Tr("lang.txtlogfilter", "Log files (*.log);;All files (*)"), edit->text());
    if (chosen.isEmpty()) return;
    // A name with no suffix gets ".log": "run" becomes "run.log", while "run.txt" is kept as it
    // is.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".log";
    edit->setText(chosen);
}

void TCommandLineDialog::BrowseFolder(QLineEdit* edit) {
    // The field's current text is the folder the picker opens at; the empty answer after Cancel
    // leaves the field unchanged.
    const QString folder = TAddDir::SelectFolder(edit->text(), this);
    if (!folder.isEmpty()) edit->setText(folder);
}

TCommandLineOptions TCommandLineDialog::Options() const {
    TCommandLineOptions options;
    options.Program = program_;
    options.MethodListFile = methodListFile_->text();
    options.Folders = itemTypes_->currentIndex() == 1;
    options.Source = fromList_->isChecked()   ? TItemSource::List
                     : fromFile_->isChecked() ? TItemSource::File
                                              : TItemSource::Path;
    options.Path = path_->text();
    options.Subfolders = subfolders_->isChecked();
    options.Mask = mask_->text();
    options.Regex = regex_->text();
    // Splitting on newlines keeps empty parts: a text ending in a newline gives an empty last
    // entry, and an empty box gives one empty entry.
    options.Items = items_->toPlainText().split('\n');
    options.ItemsFile = itemsFile_->text();
    options.Order = itemOrder_->currentText();
    options.Reverse = reverse_->isChecked();
    // An item without data reads as 0, and any negative value is raised to 0.
    options.BatchMode = std::max(0, batchMode_->currentData().toInt());
    options.Destination = destination_->text();
    options.LogFile = logFile_->text();
    return options;
}

QString TCommandLineDialog::Command() const {
    return command_->toPlainText();
}

void TCommandLineDialog::UpdateControls() {
    const auto enable = [](const QList<QWidget*>& controls, bool on) {
        for (QWidget* control : controls)
            control->setEnabled(on);
    };
    enable(pathControls_, fromPath_->isChecked());
    enable(listControls_, fromList_->isChecked());
    enable(fileControls_, fromFile_->isChecked());
    // Only the batch mode data values 1 and 2 enable the destination controls; any other value, 0
    // included, disables them.
    const int mode = batchMode_->currentData().toInt();
    enable(destinationControls_, mode == 1 || mode == 2);
}

void TCommandLineDialog::BuildCommand() {
    UpdateControls();
    // The free function is named with qorv:: because the unqualified name would call this member
    // again.
    command_->setPlainText(qorv::BuildCommand(Options()));
}

void TCommandLineDialog::CopyCommand() {
    // The text is selected so the user sees what was copied; the clipboard gets the same text
    // through Command.
    command_->selectAll();
    QGuiApplication::clipboard()->setText(Command());
}

bool TCommandLineDialog::SaveScript() {
    // The dialog adds the suffix itself, so that its question before replacing a file names the file written.
    TSaveFileOptions options;
    options.DefaultSuffix = "sh";
    const QString name =
        Prompter().SaveFile(Tr("lang.txtsavescript", "Save shell script"),
                            Tr("lang.txtshfilter", "Shell scripts (*.sh);;All files (*)"), QString(), options);
    if (name.isEmpty()) return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile file(name);
    const QByteArray script = BuildScript(Options()).toUtf8();
    // A short write counts as a failure; commit is reached only after the open and the full write
    // both succeed.
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size() || !file.commit()) {
        ShowError(Tr("lang.msg_error_couldnotwritefile", "Could not write the file") + ": " + name);
        return false;
    }
    // Runnable by whoever may read it, as a script is meant to be.
    QFile::Permissions permissions = QFile::permissions(name);
    // Execute bits follow read bits class by class: rw-r----- becomes rwxr-x---.
    if (permissions & QFile::ReadOwner) permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (permissions & QFile::ReadGroup) permissions |= QFile::ExeGroup;
    if (permissions & QFile::ReadOther) permissions |= QFile::ExeOther;
    // The result of setting the permissions is not checked; true is returned once the file is
    // committed.
    QFile::setPermissions(name, permissions);
    return true;
}

void TCommandLineDialog::keyPressEvent(QKeyEvent* event) {
    // Only F1 with no modifier opens help for the focused control; every other key goes on to
    // QDialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorv
