/*
 * Builds the large script editor: a fixed-height top panel with two description labels of which
 * ShowDescription shows one, the editor between optional begin and end labels, a hidden find row,
 * and a bottom button that accepts. Ctrl+F is a window-wide action, also appended to the editor's
 * context menu, that toggles the find row; while the find box has the focus its button is the
 * default so Enter searches, and Escape hides the row. F1 without Shift, Ctrl or Alt opens help
 * for the focused control. The window geometry is restored on construction and saved in done.
 */
#include "gui/dialogs/JSScriptWindow.h"

#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace qorv {

namespace {

// Scaled with ScaleForDpi before it is applied as the top panel's fixed height.
constexpr int kTopPanelHeight = 40; // at 96 dpi

// Creates a bare child widget carrying `name` as its object name.
QWidget* Panel(const char* name, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

// Only Shift, Ctrl and Alt block the help key: Shift+F1 gives false, while F1 with only another
// modifier still gives true.
bool IsHelpKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_F1 &&
           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

TfrmJSScript::TfrmJSScript(QWidget* owner) : QDialog(owner) {
    setObjectName("frmJSScript");
    setWindowTitle(Tr("lang.frmjsscript", "Script"));
    setProperty(TAppGuiHelper::kHelpKeywordProperty, QStringLiteral("scriptwindow"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);

    pnlTop_ = Panel("pnlTop", this);
    auto* top = new QVBoxLayout(pnlTop_);
    top->setContentsMargins(0, 0, 0, 0);
    lblDescriptionScript_ = new QLabel(
        Tr("lang.lbldescriptionscript", "This script will be executed one time for every item in the list."), pnlTop_);
    lblDescriptionScript_->setObjectName("lblDescriptionScript");
    lblDescriptionPreScript_ = new QLabel(
        Tr("lang.lbldescriptionprescript",
           "This script will be executed only once and prior to iterating and processing all the items in the list. "
           "Use it to set up any initial values."),
        pnlTop_);
    lblDescriptionPreScript_->setObjectName("lblDescriptionPreScript");
    // Both start hidden; ShowDescription shows at most one of them.
    for (QLabel* label : {lblDescriptionScript_, lblDescriptionPreScript_}) {
        label->setWordWrap(true);
        label->hide();
        top->addWidget(label);
    }
    top->addStretch();
    // A fixed height keeps the editor in the same place whichever description shows, or when
    // neither does.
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
    // Margin 0 shows line numbers, 31 px wide.
    editor_->setMarginType(0, QsciScintilla::NumberMargin);
    editor_->setMarginWidth(0, 31);
    editor_->setFolding(QsciScintilla::NoFoldStyle);
    TAppGuiHelper::SetupScriptEditor(editor_);
    // A custom menu policy lets ShowEditorMenu add the Find action to the editor's standard menu.
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    lblScriptEnd_ = new QLabel(pnlClient);
    lblScriptEnd_->setObjectName("lblScriptEnd");
    // The begin and end labels use the editor's font so the function head and closing brace line
    // up with the code; they stay hidden until SetScriptLabels gives them text.
    for (QLabel* label : {lblScriptBegin_, lblScriptEnd_}) {
        label->setFont(TAppGuiHelper::ScriptEditorFont());
        label->hide();
    }
    client->addWidget(lblScriptBegin_);
    client->addWidget(editor_, 1);
    client->addWidget(lblScriptEnd_);
    layout->addWidget(pnlClient, 1);

    mniFind_ = new QAction(Tr("lang.mnifind", "Find"), this);
    mniFind_->setObjectName("mniFind");
    mniFind_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // With a window shortcut added to the dialog, Ctrl+F works from any control in the window, not
    // only the editor, and without a menu being open.
    mniFind_->setShortcutContext(Qt::WindowShortcut);
    addAction(mniFind_);
    connect(mniFind_, &QAction::triggered, this, &TfrmJSScript::ToggleFind);
    connect(editor_, &QWidget::customContextMenuRequested, this, &TfrmJSScript::ShowEditorMenu);

    pnlFind_ = Panel("pnlFind", this);
    auto* find = new QHBoxLayout(pnlFind_);
    find->setContentsMargins(0, 0, 0, 0);
    edtFind_ = new QLineEdit(pnlFind_);
    edtFind_->setObjectName("edtFind");
    // Lets eventFilter see the find box's focus changes and its Escape key.
    edtFind_->installEventFilter(this);
    btnFindNext_ = new QPushButton(Tr("lang.btnfindnext", "Find"), pnlFind_);
    btnFindNext_->setObjectName("btnFindNext");
    // With auto-default off, focusing the button does not make it the default; eventFilter sets
    // the default only while the find box has the focus.
    btnFindNext_->setAutoDefault(false);
    connect(btnFindNext_, &QPushButton::clicked, this, &TfrmJSScript::FindNext);
    find->addWidget(edtFind_, 1);
    find->addWidget(btnFindNext_);
    pnlFind_->hide();
    layout->addWidget(pnlFind_);

    QWidget* pnlBottom = Panel("pnlBottom", this);
    auto* bottom = new QHBoxLayout(pnlBottom);
    // The right margin plus the outer layout's own margin makes 8 px at 96 dpi, scaled, so the
    // button keeps that distance from the window edge.
    bottom->setContentsMargins(0, 0, TAppGuiHelper::ScaleForDpi(8, 96) - layout->contentsMargins().right(), 0);
    auto* btnClose = new QPushButton(Tr("lang.btncloseandapplyscript", "Close and apply script"), pnlBottom);
    btnClose->setObjectName("btnClose");
    // Neither auto-default nor default, so Enter pressed in the editor or elsewhere does not
    // trigger it.
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    layout->addWidget(pnlBottom);

    TAppGuiHelper::RestoreFormGeometry(this, "frmJSScript");
}

void TfrmJSScript::ShowDescription(TDescription description) {
    lblDescriptionScript_->setVisible(description == TDescription::Script);
    lblDescriptionPreScript_->setVisible(description == TDescription::PreScript);
}

// Each label shows only when its text is non-empty, so passing two empty strings hides both.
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

// The focus moves into the find box only on opening; closing leaves the focus where it was.
void TfrmJSScript::ToggleFind() {
    pnlFind_->setVisible(!pnlFind_->isVisible());
    if (pnlFind_->isVisible()) edtFind_->setFocus();
}

// The arguments ask for plain text, case-insensitive, not whole words, no wrap, forward from the
// caret. A match is selected with the caret after it, so each later call finds the next one, and
// past the last match nothing more is found.
void TfrmJSScript::FindNext() {
    if (edtFind_->text().isEmpty()) return;
    editor_->findFirst(edtFind_->text(), false, false, false, false, true);
}

// The menu is popped up without blocking, so WA_DeleteOnClose frees it once it closes; the point
// comes in editor coordinates and is mapped to screen coordinates.
void TfrmJSScript::ShowEditorMenu(const QPoint& at) {
    QMenu* menu = editor_->createStandardContextMenu();
    menu->setObjectName("EditorPopup");
    menu->addSeparator();
    menu->addAction(mniFind_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(editor_->mapToGlobal(at));
}

bool TfrmJSScript::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFind_) {
        // Enter searches while the find box has the focus and does nothing elsewhere: the window closes only
        // through its button.
        if (event->type() == QEvent::FocusIn) btnFindNext_->setDefault(true);
        if (event->type() == QEvent::FocusOut) btnFindNext_->setDefault(false);
        // Returning true swallows the Escape, so it does not reach the dialog, where it would
        // reject and close the window.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            pnlFind_->hide();
            editor_->setFocus();
            return true;
        }
    }
    // Every other event takes the normal path.
    return QDialog::eventFilter(watched, event);
}

void TfrmJSScript::keyPressEvent(QKeyEvent* event) {
    if (IsHelpKey(event)) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmJSScript::changeEvent(QEvent* event) {
    // The editor's colours come from the helper rather than the palette, so a palette change needs
    // them applied again.
    if (event->type() == QEvent::PaletteChange) TAppGuiHelper::ApplyEditorColors(editor_);
    QDialog::changeEvent(event);
}

// Runs for accept and reject alike, so the geometry is saved on every close.
void TfrmJSScript::done(int result) {
    TAppGuiHelper::SaveFormGeometry(this, "frmJSScript");
    QDialog::done(result);
}

} // namespace qorv
