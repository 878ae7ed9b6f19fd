/*
 * Builds the console dialog: a filter row (filter kind, match text or item number, and a
 * description) above a read-only script editor that shows the view ScriptConsoleView computes from
 * the item list. Edits of the match text or number restart a single-shot timer, so the view is
 * rebuilt only once typing pauses, while a change of the filter kind rebuilds it at once. The
 * filter kind, match text and number are restored from Config on construction and written back and
 * saved when the dialog closes, and each show rebuilds the view from the list as it is then.
 */
#include "gui/dialogs/JSConsoleWindow.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ScriptConsoleFilter.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/main/AppGuiHelper.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <climits>
#include <exception>

namespace qorv {

namespace {

// Wait after the last edit of the match text or number before FilterChanged rebuilds the view.
constexpr int kFilterDelayMs = 500;

} // namespace

TfrmJSConsole::TfrmJSConsole(TBatchList* items, QWidget* owner) : QDialog(owner), items_(items) {
    setObjectName("frmJSConsole");
    setWindowTitle(Tr("lang.frmjsconsole", "JS Console"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);

    auto* panel1 = new QWidget(this);
    panel1->setObjectName("Panel1");
    auto* row = new QHBoxLayout(panel1);
    row->setContentsMargins(0, 0, 0, 0);
    auto* lblFilter = new QLabel(Tr("lang.lblfilter", "Filter:"), panel1);
    lblFilter->setObjectName("lblFilter");
    cbFilter_ = new QComboBox(panel1);
    cbFilter_->setObjectName("cbFilter");
    lblFilter->setBuddy(cbFilter_);
    lblMatch_ = new QLabel(Tr("lang.lblmatch", "Match:"), panel1);
    lblMatch_->setObjectName("lblMatch");
    edtMatch_ = new QLineEdit(panel1);
    edtMatch_->setObjectName("edtMatch");
    // The number box takes the place of the match box: only one of them shows at a time.
    udMatchNumber_ = new TStepEdit(0, INT_MAX, panel1);
    udMatchNumber_->setObjectName("udMatchNumber");
    udMatchNumber_->Edit()->setObjectName("edtMatchNumber");
    udMatchNumber_->setText("1");
    lblDesc_ = new QLabel(panel1);
    lblDesc_->setObjectName("lblDesc");
    edtMatch_->setMinimumWidth(TAppGuiHelper::ScaleForDpi(200, 96));
    udMatchNumber_->setMaximumWidth(TAppGuiHelper::ScaleForDpi(90, 96));
    row->addWidget(lblFilter);
    row->addWidget(cbFilter_);
    row->addSpacing(12);
    row->addWidget(lblMatch_);
    row->addWidget(edtMatch_);
    row->addWidget(udMatchNumber_);
    row->addSpacing(12);
    row->addWidget(lblDesc_);
    row->addStretch(1);
    // All four start hidden; FilterChanged sets their visibility from the filter index, and
    // showEvent calls it before the user sees the row.
    for (QWidget* hidden : {static_cast<QWidget*>(lblMatch_), static_cast<QWidget*>(edtMatch_),
                            static_cast<QWidget*>(udMatchNumber_), static_cast<QWidget*>(lblDesc_)})
        hidden->hide();
    layout->addWidget(panel1);

    editor_ = new QsciScintilla(this);
    editor_->setObjectName("Editor");
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setReadOnly(true);
    TAppGuiHelper::SetupScriptEditor(editor_);
    layout->addWidget(editor_, 1);

    // Single-shot, so a burst of edits gives one rebuild: each MatchEdited restart pushes the
    // timeout another 500 ms away.
    timerChange_.setSingleShot(true);
    timerChange_.setInterval(kFilterDelayMs);
    connect(&timerChange_, &QTimer::timeout, this, &TfrmJSConsole::FilterChanged);

    TAppGuiHelper::RestoreFormGeometry(this, "frmJSConsole");
    cbFilter_->addItem(Tr("lang.jsconsolefiltereverything", "Everything"));
    cbFilter_->addItem(Tr("lang.jsconsolefilteritemnumber", "Item number"));
    cbFilter_->addItem(Tr("lang.jsconsolefilterfilenamematch", "Filename match"));
    cbFilter_->addItem(Tr("lang.jsconsolefilterfilenameregexmatch", "Filename match (regex)"));
    // A stored index outside 0..3, such as -1 or 7, falls back to 0, "Everything".
    const int stored = Config().JsConsoleFilterIndex;
    cbFilter_->setCurrentIndex(stored >= 0 && stored < cbFilter_->count() ? stored : 0);
    edtMatch_->setText(Q(Config().JsConsoleFilterMatch));
    udMatchNumber_->setText(QString::number(Config().JsConsoleFilterMatchIndex));

    // Connected only after the stored values are set, so filling the controls above neither
    // rebuilds the view nor starts the timer.
    connect(cbFilter_, &QComboBox::currentIndexChanged, this, &TfrmJSConsole::FilterChanged);
    connect(edtMatch_, &QLineEdit::textChanged, this, &TfrmJSConsole::MatchEdited);
    connect(udMatchNumber_, &TStepEdit::textChanged, this, &TfrmJSConsole::MatchEdited);
}

// Restarts the timer even when it is already running, so only the last edit in a burst leads to a
// rebuild.
void TfrmJSConsole::MatchEdited() {
    timerChange_.start();
}

void TfrmJSConsole::FilterChanged() {
    // Stops a pending timeout so a combo change followed by a queued timer does not rebuild twice.
    timerChange_.stop();
    const int filter = cbFilter_->currentIndex();
    // Index 0 shows only the combo; 1 shows the label, number box and description; 2 and 3 show
    // the label, text box and description. For index 3: 3 > 0, 3 > 1 and 3 != 1, so the text box
    // shows and the number box hides.
    lblMatch_->setVisible(filter > 0);
    edtMatch_->setVisible(filter > 1);
    udMatchNumber_->setVisible(filter == 1);
    lblDesc_->setVisible(filter > 0);
    // The combo index is cast straight to TScriptConsoleFilter, so the order of the four items
    // must match the enum's values; std::max turns -1 (no current item) into 0.
    const TScriptConsoleView view = ScriptConsoleView(items_, static_cast<TScriptConsoleFilter>(std::max(0, filter)),
                                                      edtMatch_->text(), udMatchNumber_->text());
    editor_->setText(view.Text);
    lblDesc_->setText(view.Description);
}

// Rebuilt after the base show so the view reflects the items as they are when the dialog opens,
// not when it was built.
void TfrmJSConsole::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FilterChanged();
}

// The editor's colours come from the helper rather than the palette, so a palette change, such as
// a theme switch, needs them applied again.
void TfrmJSConsole::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) TAppGuiHelper::ApplyEditorColors(editor_);
    QDialog::changeEvent(event);
}

// Runs on every close, OK or not, so the filter state is kept either way.
void TfrmJSConsole::done(int result) {
    TAppGuiHelper::SaveFormGeometry(this, "frmJSConsole");
    Config().JsConsoleFilterIndex = cbFilter_->currentIndex();
    Config().JsConsoleFilterMatch = S(edtMatch_->text());
    bool isNumber = false;
    const int number = udMatchNumber_->text().trimmed().toInt(&isNumber);
    // A number box text that does not parse, such as "" or "abc", is stored as 1.
    Config().JsConsoleFilterMatchIndex = isNumber ? number : 1;
    try {
        Config().Save();
    } catch (const std::exception& error) {
        // A failed save is only reported; the dialog still closes.
        ShowError(Q(error.what()));
    }
    QDialog::done(result);
}

} // namespace qorv
