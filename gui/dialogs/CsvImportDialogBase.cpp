/*
 * Builds the shared frame of the two CSV import dialogs: the file, separator, encoding and header
 * controls, restored from Config in the constructor and written back in the destructor. Two
 * single-shot timers debounce edits. A new file name or encoding restarts loadTimer_, which
 * rereads lines_ through ReadCsvLines and then parses. A new separator or header state restarts
 * parseTimer_, which only runs the subclass's Parse on lines_ already read. Each subclass
 * constructor must call FinishLayout once, after adding its own rows, because it adds the
 * remaining rows, the buttons, the size and the change connections.
 */
#include "gui/dialogs/CsvImportDialogBase.h"

#include "core/Config.h"
#include "gui/core/CsvReading.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qorv {

namespace {

// Each edit restarts its timer, so a burst of typing leads to one reload or parse, 250 ms after
// the last key.
constexpr int kDebounceMs = 250;

} // namespace

QStringList TCsvImportDialogBase::EncodingNames() {
    // The order matters: the current index is stored in the settings and passed to ReadCsvLines,
    // so reordering changes what a saved index means.
    return {"UTF-8", "UTF-16", "ANSI", "ASCII"};
}

TCsvImportDialogBase::TCsvImportDialogBase(QWidget* owner, const QString& name, const QString& helpKeyword,
                                           const QString& separatorCaption)
    : QDialog(owner), name_(name), layout_(new QVBoxLayout(this)), form_(new QFormLayout),
      fileName_(new QLineEdit(this)), separator_(new QLineEdit(this)), encoding_(new QComboBox(this)),
      header_(new QCheckBox(Tr("lang.chkfirstlineheader", "First line is header"), this)),
      import_(new QPushButton(Tr("lang.btnimport", "&Import"), this)) {
    setObjectName(name);
    setProperty(TAppGuiHelper::kHelpKeywordProperty, helpKeyword);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // F1 is handled in keyPressEvent instead of the title-bar help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileName_, 1);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("btnFilename");
    fileRow->addWidget(browse);
    form_->addRow(Tr("lang.lblfilename", "Filename:"), fileRow);
    // The separator is a single character; Separator() converts the text through CsvSeparatorOf.
    separator_->setMaxLength(1);
    separator_->setMaximumWidth(fontMetrics().horizontalAdvance("MMMM"));
    form_->addRow(separatorCaption, separator_);
    layout_->addLayout(form_);

    for (QTimer* timer : {&loadTimer_, &parseTimer_}) {
        timer->setSingleShot(true);
        timer->setInterval(kDebounceMs);
    }
    connect(&loadTimer_, &QTimer::timeout, this, &TCsvImportDialogBase::LoadFile);
    connect(&parseTimer_, &QTimer::timeout, this, &TCsvImportDialogBase::ParseFile);
    connect(browse, &QPushButton::clicked, this, &TCsvImportDialogBase::ChooseFile);

    const TConfig& config = Config();
    encoding_->addItems(EncodingNames());
    const int encoding = config.CsvImportEncoding;
    // A stored index outside the list, such as 7 with four entries, falls back to the first entry.
    encoding_->setCurrentIndex(encoding >= 0 && encoding < encoding_->count() ? encoding : 0);
    separator_->setText(Q(config.CsvImportSeparator));
    header_->setChecked(config.CsvImportHeader);
    // Import stays disabled until a Parse enables it.
    SetImportEnabled(false);
}

TCsvImportDialogBase::~TCsvImportDialogBase() {
    TConfig& config = Config();
    config.CsvImportSeparator = S(separator_->text());
    config.CsvImportHeader = header_->isChecked();
    config.CsvImportEncoding = encoding_->currentIndex();
    // A destructor must not let an exception escape, since that would end the program, so a failed
    // save is only reported.
    try {
        config.Save();
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
}

// The encoding and header rows land after any rows the subclass added to Form().
void TCsvImportDialogBase::FinishLayout(QWidget* list, QWidget* note) {
    form_->addRow(Tr("lang.lblencoding", "File encoding:"), encoding_);
    form_->addRow(header_);
    if (note) layout_->addWidget(note);
    layout_->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(this);
    import_->setObjectName("btnOK");
    buttons->addButton(import_, QDialogButtonBox::AcceptRole);
    buttons->addButton(Tr("lang.btncancel", "Cancel"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    layout_->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Wide enough for the columns the list starts with; a list's own size hint knows nothing of them. A stored
    // size, restored next, wins.
    if (const auto* view = qobject_cast<QTreeView*>(list)) {
        // Worked example: a header length of 660, frames of 1 and a 16-pixel scroll bar give 678;
        // with margins of 11 on each side, the width is 700 unless the size hint is wider.
        const int margins = layout_->contentsMargins().left() + layout_->contentsMargins().right();
        const int columns = view->header()->length() + 2 * view->frameWidth() +
                            view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        int wanted = std::max(sizeHint().width(), columns + margins);
        // The width is capped at the screen's available width, so wide column sets still fit on
        // screen.
        if (const QScreen* screen = this->screen()) wanted = std::min(wanted, screen->availableGeometry().width());
        resize(wanted, sizeHint().height());
    }
    // Comes after the resize, so a stored geometry replaces the computed one.
    TAppGuiHelper::RestoreFormGeometry(this, name_);

    // Connected only now, so that the settings taken above start no debounce.
    const auto restartLoad = [this] { loadTimer_.start(); };
    connect(fileName_, &QLineEdit::textChanged, this, restartLoad);
    connect(encoding_, &QComboBox::currentIndexChanged, this, restartLoad);
    connect(separator_, &QLineEdit::textChanged, this, &TCsvImportDialogBase::RestartParse);
    connect(header_, &QCheckBox::toggled, this, &TCsvImportDialogBase::RestartParse);
}

void TCsvImportDialogBase::RestartParse() {
    parseTimer_.start();
}

bool TCsvImportDialogBase::ImportEnabled() const {
    return import_->isEnabled();
}

void TCsvImportDialogBase::SetImportEnabled(bool enabled) {
    import_->setEnabled(enabled);
}

QChar TCsvImportDialogBase::Separator() const {
    return CsvSeparatorOf(separator_->text());
}

void TCsvImportDialogBase::LoadFile() {
    // Stopping the timer keeps a direct call from being repeated by a pending debounce.
    loadTimer_.stop();
    lines_ = ReadCsvLines(fileName_->text(), encoding_->currentIndex());
    // ParseFile also stops any pending parse, since the new lines are parsed right away.
    ParseFile();
}

void TCsvImportDialogBase::ParseFile() {
    parseTimer_.stop();
    Parse();
}

void TCsvImportDialogBase::ChooseFile() {
    const QString current = fileName_->text();
    // The dialog opens in the folder of the current file, or with no folder when the field is
    // empty.
    const QStringList chosen = Prompter().OpenFiles(windowTitle(), "*.csv (*.csv);;*.* (*)", false,
                                                    current.isEmpty() ? QString() : QFileInfo(current).absolutePath());
    // Only the first chosen file is used; setting the text starts the load debounce.
    if (!chosen.isEmpty()) fileName_->setText(chosen.front());
}

void TCsvImportDialogBase::done(int result) {
    // Accept and reject both pass through done, so the geometry is kept however the dialog closes.
    TAppGuiHelper::SaveFormGeometry(this, name_);
    QDialog::done(result);
}

void TCsvImportDialogBase::keyPressEvent(QKeyEvent* event) {
    // Only plain F1 opens help for the focused control; other keys, such as Esc and Enter, go to
    // QDialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorv
