/*
 * Builds three dialogs for the Script method. The script editor shows optional description labels
 * above the code and optional begin and end labels around it, and has a find row that Ctrl+F or
 * the editor's context menu toggles. The console passes its filter choice, match text and number
 * to ScriptConsoleView and shows the result. A single-shot timer delays that refresh while the
 * user is typing. The load question turns three radio buttons and a checkbox into a stored answer.
 * Each dialog restores its geometry in its constructor and saves it in done(), which runs on every
 * way out.
 */
#include "gui/dialogs/ScriptWindows.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ScriptConsoleFilter.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/main/AppGuiHelper.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <climits>
#include <exception>

namespace qorv {

namespace {

// Fixed height of the description panel, in pixels at 96 dpi; the constructor scales it to the
// screen.
constexpr int kTopPanelHeight = 40; // at 96 dpi
// Pause after the last edit of the match text or number before the console refreshes.
constexpr int kFilterDelayMs = 500;

// A bare child widget with `name` as its object name; the caller gives it its layout.
QWidget* Panel(const char* name, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

// Any of Shift, Ctrl or Alt stops F1 from counting; other modifiers such as Meta do not.
bool IsHelpKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_F1 &&
           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// ---- TfrmJSScript

TfrmJSScript::TfrmJSScript(QWidget* owner) : QDialog(owner) {
    setObjectName("frmJSScript");
    setWindowTitle(Tr("lang.frmjsscript", "Script"));
    setProperty(TAppGuiHelper::kHelpKeywordProperty, QStringLiteral("scriptwindow"));
    // Default size; RestoreFormGeometry at the end of the constructor runs later, so a stored
    // geometry replaces it.
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);

    pnlTop_ = Panel("pnlTop", this);
    auto* top = new QVBoxLayout(pnlTop_);
    top->setContentsMargins(0, 0, 0, 0);
    // Both description labels start hidden; ShowDescription shows one of them.
    lblDescriptionScript_ = new QLabel(
        Tr("lang.lbldescriptionscript", "This script will be executed one time for every item in the list."), pnlTop_);
    lblDescriptionScript_->setObjectName("lblDescriptionScript");
    lblDescriptionPreScript_ = new QLabel(
        Tr("lang.lbldescriptionprescript",
           "This script will be executed only once and prior to iterating and processing all the items in the list. "
           "Use it to set up any initial values."),
        pnlTop_);
    lblDescriptionPreScript_->setObjectName("lblDescriptionPreScript");
    for (QLabel* label : {lblDescriptionScript_, lblDescriptionPreScript_}) {
        label->setWordWrap(true);
        label->hide();
        top->addWidget(label);
    }
    // The stretch keeps the visible label at the top of the fixed-height panel.
    top->addStretch();
    // With a fixed height, the panel takes the same room whichever description shows, so the
    // editor below never moves.
    pnlTop_->setFixedHeight(TAppGuiHelper::ScaleForDpi(kTopPanelHeight, 96));
    layout->addWidget(pnlTop_);

    QWidget* pnlClient = Panel("pnlClient", this);
    auto* client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(2);
    lblScriptBegin_ = new QLabel(pnlClient);
    lblScriptBegin_->setObjectName("lblScriptBegin");
    editor_ = new QsciScintilla(pnlClient);
    editor_->setObjectName("Editor");
    editor_->setAutoIndent(true);
    editor_->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // Margin 0 shows line numbers and is 31 pixels wide; folding is off.
    editor_->setMarginType(0, QsciScintilla::NumberMargin);
    editor_->setMarginWidth(0, 31);
    editor_->setFolding(QsciScintilla::NoFoldStyle);
    // The shared setup runs after the settings above, so it overrides any of them that it also
    // sets.
    TAppGuiHelper::SetupScriptEditor(editor_);
    // A custom menu lets ShowEditorMenu add Find to the editor's standard menu.
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    lblScriptEnd_ = new QLabel(pnlClient);
    lblScriptEnd_->setObjectName("lblScriptEnd");
    // Both labels use the editor's font so the function head and closing brace match the code.
    // They stay hidden until SetScriptLabels gives them text.
    for (QLabel* label : {lblScriptBegin_, lblScriptEnd_}) {
        label->setFont(TAppGuiHelper::ScriptEditorFont());
        label->hide();
    }
    client->addWidget(lblScriptBegin_);
    // Stretch factor 1: the editor takes all spare height.
    client->addWidget(editor_, 1);
    client->addWidget(lblScriptEnd_);
    layout->addWidget(pnlClient, 1);

    mniFind_ = new QAction(Tr("lang.mnifind", "Find"), this);
    mniFind_->setObjectName("mniFind");
    mniFind_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mniFind_->setShortcutContext(Qt::WindowShortcut);
    // Added to the dialog so the Ctrl+F shortcut works even when no menu holds the action.
    addAction(mniFind_);
    connect(mniFind_, &QAction::triggered, this, &TfrmJSScript::ToggleFind);
    connect(editor_, &QWidget::customContextMenuRequested, this, &TfrmJSScript::ShowEditorMenu);

    pnlFind_ = Panel("pnlFind", this);
    auto* find = new QHBoxLayout(pnlFind_);
    find->setContentsMargins(0, 0, 0, 0);
    edtFind_ = new QLineEdit(pnlFind_);
    edtFind_->setObjectName("edtFind");
    // The filter lets eventFilter tie Enter and Escape to the find box.
    edtFind_->installEventFilter(this);
    btnFindNext_ = new QPushButton(Tr("lang.btnfindnext", "Find"), pnlFind_);
    btnFindNext_->setObjectName("btnFindNext");
    // Not auto-default, so it turns default only while the find box has focus; see eventFilter.
    btnFindNext_->setAutoDefault(false);
    connect(btnFindNext_, &QPushButton::clicked, this, &TfrmJSScript::FindNext);
    find->addWidget(edtFind_, 1);
    find->addWidget(btnFindNext_);
    // The find row starts hidden; ToggleFind shows it.
    pnlFind_->hide();
    layout->addWidget(pnlFind_);

    QWidget* pnlBottom = Panel("pnlBottom", this);
    auto* bottom = new QHBoxLayout(pnlBottom);
    // Right margin of 8 scaled pixels less the outer layout's right margin. With an outer margin
    // of 6, the inner margin is 2, so the button ends 8 pixels from the window edge.
    bottom->setContentsMargins(0, 0, TAppGuiHelper::ScaleForDpi(8, 96) - layout->contentsMargins().right(), 0);
    auto* btnClose = new QPushButton(Tr("lang.btncloseandapplyscript", "Close and apply script"), pnlBottom);
    btnClose->setObjectName("btnClose");
    // Not auto-default: Enter in the editor inserts a line and never closes the window. Only this
    // button gives Accepted.
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    layout->addWidget(pnlBottom);

    // Called after every widget exists, so the stored size replaces the resize above.
    TAppGuiHelper::RestoreFormGeometry(this, "frmJSScript");
}

// The enum has two values, so exactly one label shows after each call.
void TfrmJSScript::ShowDescription(TDescription description) {
    lblDescriptionScript_->setVisible(description == TDescription::Script);
    lblDescriptionPreScript_->setVisible(description == TDescription::PreScript);
}

void TfrmJSScript::SetScriptLabels(const QString& begin, const QString& end) {
    lblScriptBegin_->setText(begin);
    lblScriptBegin_->setVisible(!begin.isEmpty());
    lblScriptEnd_->setText(end);
    lblScriptEnd_->setVisible(!end.isEmpty());
}

void TfrmJSScript::SetScript(const QString& text) {
    editor_->setText(text);
}

QString TfrmJSScript::Script() const {
    return editor_->text();
}

void TfrmJSScript::ToggleFind() {
    pnlFind_->setVisible(!pnlFind_->isVisible());
    // Hiding the row leaves focus where it was; only Escape in the find box moves focus back to
    // the editor.
    if (pnlFind_->isVisible()) edtFind_->setFocus();
}

void TfrmJSScript::FindNext() {
    if (edtFind_->text().isEmpty()) return;
    // Plain text, case-insensitive, not whole words, no wrap, forward. Each press searches again
    // from the caret, which a match leaves at its end, so repeated presses step through the
    // matches and stop at the end of the text.
    editor_->findFirst(edtFind_->text(), false, false, false, false, true);
}

// popup() does not wait, so WA_DeleteOnClose frees the menu once it closes. mniFind_ belongs to
// the dialog and survives the menu.
void TfrmJSScript::ShowEditorMenu(const QPoint& at) {
    QMenu* menu = editor_->createStandardContextMenu();
    menu->setObjectName("EditorPopup");
    menu->addSeparator();
    menu->addAction(mniFind_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(editor_->mapToGlobal(at));
}

// The find box's focus decides whether the Find button is the dialog's default.
bool TfrmJSScript::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFind_) {
        // Enter searches while the find box has the focus and does nothing elsewhere: the window closes only
        // through its button.
        if (event->type() == QEvent::FocusIn) btnFindNext_->setDefault(true);
        if (event->type() == QEvent::FocusOut) btnFindNext_->setDefault(false);
        // Escape closes only the find row. Returning true keeps it from reaching QDialog, which
        // would close the whole window.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            pnlFind_->hide();
            editor_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmJSScript::keyPressEvent(QKeyEvent* event) {
    // F1 opens help for the widget that has focus and goes no further.
    if (IsHelpKey(event)) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmJSScript::changeEvent(QEvent* event) {
    // A theme change repaints the editor with matching colors before the base class handles the
    // event.
    if (event->type() == QEvent::PaletteChange) TAppGuiHelper::ApplyEditorColors(editor_);
    QDialog::changeEvent(event);
}

// done() runs for accept, reject and Escape alike, so the geometry is saved whichever way the
// window closes.
void TfrmJSScript::done(int result) {
    TAppGuiHelper::SaveFormGeometry(this, "frmJSScript");
    QDialog::done(result);
}

// ---- TfrmJSConsole

TfrmJSConsole::TfrmJSConsole(TBatchList* items, QWidget* owner) : QDialog(owner), items_(items) {
    setObjectName("frmJSConsole");
    setWindowTitle(Tr("lang.frmjsconsole", "JS Console"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);

    QWidget* panel1 = Panel("Panel1", this);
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
    // All four start hidden; FilterChanged shows those the chosen filter needs.
    for (QWidget* hidden : {static_cast<QWidget*>(lblMatch_), static_cast<QWidget*>(edtMatch_),
                            static_cast<QWidget*>(udMatchNumber_), static_cast<QWidget*>(lblDesc_)})
        hidden->hide();
    layout->addWidget(panel1);

    editor_ = new QsciScintilla(this);
    editor_->setObjectName("Editor");
    editor_->setFrameShape(QFrame::NoFrame);
    // Read-only: the console only shows what the scripts logged.
    editor_->setReadOnly(true);
    TAppGuiHelper::SetupScriptEditor(editor_);
    layout->addWidget(editor_, 1);

    // Single-shot: MatchEdited restarts it, so only the last edit in a burst triggers
    // FilterChanged.
    timerChange_.setSingleShot(true);
    timerChange_.setInterval(kFilterDelayMs);
    connect(&timerChange_, &QTimer::timeout, this, &TfrmJSConsole::FilterChanged);

    TAppGuiHelper::RestoreFormGeometry(this, "frmJSConsole");
    cbFilter_->addItem(Tr("lang.jsconsolefiltereverything", "Everything"));
    cbFilter_->addItem(Tr("lang.jsconsolefilteritemnumber", "Item number"));
    cbFilter_->addItem(Tr("lang.jsconsolefilterfilenamematch", "Filename match"));
    cbFilter_->addItem(Tr("lang.jsconsolefilterfilenameregexmatch", "Filename match (regex)"));
    const int stored = Config().JsConsoleFilterIndex;
    // A stored index outside the list falls back to "Everything". With four entries, -1 and 7 both
    // give 0.
    cbFilter_->setCurrentIndex(stored >= 0 && stored < cbFilter_->count() ? stored : 0);
    edtMatch_->setText(Q(Config().JsConsoleFilterMatch));
    // These texts are set before the signals are connected below, so they refresh nothing. The
    // first view comes from showEvent.
    udMatchNumber_->setText(QString::number(Config().JsConsoleFilterMatchIndex));

    // A new filter choice refreshes at once; edits to the text and number go through the timer.
    connect(cbFilter_, &QComboBox::currentIndexChanged, this, &TfrmJSConsole::FilterChanged);
    connect(edtMatch_, &QLineEdit::textChanged, this, &TfrmJSConsole::MatchEdited);
    connect(udMatchNumber_, &TStepEdit::textChanged, this, &TfrmJSConsole::MatchEdited);
}

void TfrmJSConsole::MatchEdited() {
    // Typing three characters 200 ms apart refreshes once, 500 ms after the third.
    timerChange_.start();
}

void TfrmJSConsole::FilterChanged() {
    // Stops a pending timer so the same filter is not applied twice.
    timerChange_.stop();
    const int filter = cbFilter_->currentIndex();
    // Index 0 shows no match row. Index 1 shows the label and the number box. Indices 2 and 3 show
    // the label and the text box. The description shows for any index above 0.
    lblMatch_->setVisible(filter > 0);
    edtMatch_->setVisible(filter > 1);
    udMatchNumber_->setVisible(filter == 1);
    lblDesc_->setVisible(filter > 0);
    // The combo's index is cast to TScriptConsoleFilter, so the entries' order must match it.
    // std::max turns -1 (no entry) into 0.
    const TScriptConsoleView view = ScriptConsoleView(items_, static_cast<TScriptConsoleFilter>(std::max(0, filter)),
                                                      edtMatch_->text(), udMatchNumber_->text());
    editor_->setText(view.Text);
    lblDesc_->setText(view.Description);
}

void TfrmJSConsole::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base class shows the window, so each showing reads the current state of
    // items_.
    FilterChanged();
}

void TfrmJSConsole::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) TAppGuiHelper::ApplyEditorColors(editor_);
    QDialog::changeEvent(event);
}

void TfrmJSConsole::done(int result) {
    TAppGuiHelper::SaveFormGeometry(this, "frmJSConsole");
    Config().JsConsoleFilterIndex = cbFilter_->currentIndex();
    Config().JsConsoleFilterMatch = S(edtMatch_->text());
    bool isNumber = false;
    // The text is trimmed before parsing: " 12 " stores 12. Empty or non-numeric text stores 1.
    const int number = udMatchNumber_->text().trimmed().toInt(&isNumber);
    Config().JsConsoleFilterMatchIndex = isNumber ? number : 1;
    // A failed save is reported, but the dialog still closes, and the values stay in the in-memory
    // Config.
    try {
        Config().Save();
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
    QDialog::done(result);
}

// ---- TfrmLoadScript

TfrmLoadScript::TfrmLoadScript(QWidget* owner) : QDialog(owner) {
    setObjectName("frmLoadScript");
    setWindowTitle(Tr("lang.frmloadscript", "Load script"));
    auto* layout = new QVBoxLayout(this);
    // The dialog takes its layout's size and cannot be resized. The fixed label width sets that
    // size.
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
        // toggled fires for the button that turns off and for the one that turns on, so a switch
        // runs ControlChanged twice with the same final state.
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
    ControlChanged();
}

TScriptLoadAnswer TfrmLoadScript::Answer() const {
    // The radio buttons share a parent and exclude each other. If none is checked, the answer is
    // Inactive.
    if (rbActive_->isChecked()) return TScriptLoadAnswer::Active;
    if (rbSkip_->isChecked()) return TScriptLoadAnswer::Skip;
    return TScriptLoadAnswer::Inactive;
}

void TfrmLoadScript::ControlChanged() {
    // Skipping silently on every later load would drop scripts without the user ever seeing why.
    const bool skip = rbSkip_->isChecked();
    // Skip clears and disables the checkbox; other choices enable it again without checking it.
    if (skip) chkDontAskAgain_->setChecked(false);
    chkDontAskAgain_->setEnabled(!skip);
}

void TfrmLoadScript::done(int result) {
    // The answer and the ask flag go to Config on every close, without OK too; the file is not
    // saved here.
    TAppGuiHelper::SaveFormGeometry(this, "frmLoadScript");
    const TScriptLoadAnswer answer = Answer();
    Config().ScriptLoadState = answer == TScriptLoadAnswer::Active ? "active"
                               : answer == TScriptLoadAnswer::Skip ? "skip"
                                                                   : "inactive";
    // A checked "Don't ask again" turns asking off.
    Config().ScriptLoadAsk = !chkDontAskAgain_->isChecked();
    QDialog::done(result);
}

TScriptLoadAnswer TfrmLoadScript::AskScriptState(QWidget* owner) {
    // The dialog is built even when it is not shown, so that Answer() reads the stored state
    // through the constructor's radio setup. Without exec() its done() never runs and Config stays
    // as it was.
    TfrmLoadScript dialog(owner);
    if (!Config().ScriptLoadAsk) return dialog.Answer();
    // Escape or the title bar's close button gives Rejected, so the script is loaded inactive.
    return dialog.exec() == QDialog::Accepted ? dialog.Answer() : TScriptLoadAnswer::Inactive;
}

} // namespace qorv
