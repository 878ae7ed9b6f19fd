/*
 * Hosts a Script method's editor: a QScintilla editor between two fixed labels that show the
 * function's header and its closing brace, with buttons for the pre-batch script, applying, the
 * log, and a larger window. Typing only enables Apply. ApplyScript writes the editor text into the
 * settings and then calls ControlChanged, which adds the apply-to choice and announces the change.
 * ApplyScript runs from the button, from Ctrl+Enter caught in eventFilter, or after either script
 * dialog is accepted. Completion lists come from TScriptRun::GetCompletionItems on Ctrl+Space, or
 * after a typed dot when the config allows it. The chosen entry replaces the word at the caret.
 */
#include "gui/dialogs/MethodFrameScript.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/ScriptCompletion.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/JSConsoleWindow.h"
#include "gui/dialogs/JSScriptWindow.h"
#include "gui/main/AppGuiHelper.h"

#include <nlohmann/json.hpp>

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace qorv {

namespace {

// Marks the frame's own user list, so CompletionChosen can ignore lists shown for any other id.
constexpr int kCompletionListId = 1;
// The completion list shows at most 12 rows before it scrolls.
constexpr int kCompletionLines = 12;
constexpr int kWindowGlyph = 66;
constexpr int kEditorHeight = 160; // at 96 dpi

void SetBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// The keypad flag is masked out, so Ctrl with either Enter key applies, while Ctrl+Shift+Enter or
// a plain Enter does not.
bool IsApplyKey(const QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool IsCompletionKey(const QKeyEvent* event) {
    // Only Ctrl alone counts; Ctrl+Shift+Space goes to the editor.
    return event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier;
}

} // namespace

TMethodFrameScript::TMethodFrameScript(TBatchMethodScript& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodScript");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* pnlButtons = new QHBoxLayout;
    btnPreScript_ = new QPushButton(Tr("lang.btnprescript", "Pre batch script..."), this);
    btnPreScript_->setObjectName("btnPreScript");
    btnApply_ = new QPushButton(Tr("lang.btnapplyscript", "Apply script"), this);
    btnApply_->setObjectName("btnApply");
    btnApply_->setToolTip(QStringLiteral("Ctrl + \u23CE"));
    btnLog_ = new QPushButton(Tr("lang.btnlog", "Log..."), this);
    btnLog_->setObjectName("btnLog");
    pnlButtons->addWidget(btnPreScript_);
    pnlButtons->addWidget(btnApply_);
    pnlButtons->addWidget(btnLog_);
    pnlButtons->addStretch();
    layout->addLayout(pnlButtons);

    auto* top = new QHBoxLayout;
    lblScriptTop_ = new QLabel(QStringLiteral("function(index, item) {"), this);
    lblScriptTop_->setObjectName("lblScriptTop");
    btnWindow_ = new QToolButton(this);
    btnWindow_->setObjectName("btnWindow");
    btnWindow_->setAutoRaise(true);
    btnWindow_->setToolTip(Tr("lang.btnwindowhint", "Show in window"));
    TAppGuiHelper::SetButtonGlyph(btnWindow_, kWindowGlyph);
    top->addWidget(lblScriptTop_, 1);
    top->addWidget(btnWindow_);
    layout->addLayout(top);

    editor_ = new QsciScintilla(this);
    editor_->setObjectName("Editor");
    editor_->setAutoIndent(true);
    editor_->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor_->setWhitespaceVisibility(QsciScintilla::WsVisible);
    editor_->setMarginWidth(0, 0);
    // The 160-pixel minimum height is scaled from 96 dpi to the screen's resolution.
    editor_->setMinimumHeight(TAppGuiHelper::ScaleForDpi(kEditorHeight, 96));
    // Lets eventFilter see the editor's key presses before the editor does.
    editor_->installEventFilter(this);
    layout->addWidget(editor_, 1);

    lblScriptBottom_ = new QLabel(QStringLiteral("}"), this);
    lblScriptBottom_->setObjectName("lblScriptBottom");
    layout->addWidget(lblScriptBottom_);
    // Has to follow the creation of both labels, because it sets their font as well.
    ApplyEditorSettings();

    // This method gets no condition button.
    cbApplyTo_ = AddApplyToRow(layout, this, nullptr);

    connect(btnPreScript_, &QPushButton::clicked, this, &TMethodFrameScript::EditPreScript);
    connect(btnApply_, &QPushButton::clicked, this, &TMethodFrameScript::ApplyScript);
    connect(btnLog_, &QPushButton::clicked, this, &TMethodFrameScript::ShowLog);
    connect(btnWindow_, &QToolButton::clicked, this, &TMethodFrameScript::EditInWindow);
    connect(editor_, &QsciScintilla::textChanged, this, &TMethodFrameScript::EditorChanged);
    connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, &TMethodFrameScript::CharAdded);
    connect(editor_, &QsciScintilla::userListActivated, this, &TMethodFrameScript::CompletionChosen);
    connect(cbApplyTo_, &QComboBox::currentIndexChanged, this, &TMethodFrameScript::ControlChanged);

    LoadMethod();
}

QString TMethodFrameScript::GetSummary() const {
    return {};
}

void TMethodFrameScript::LoadMethod() {
    TLoadingScope loading(*this);
    const TBatchMethodScript& method = ScriptMethod();
    editor_->setText(Q(method.Script));
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    MarkPreScriptButton();
    // Starts disabled: after a load, nothing in the editor is waiting to be applied.
    btnApply_->setEnabled(false);
}

void TMethodFrameScript::MarkPreScriptButton() {
    // Bold only when the pre-script holds more than whitespace.
    SetBold(btnPreScript_, !Q(ScriptMethod().PreScript).trimmed().isEmpty());
}

void TMethodFrameScript::ControlChanged() {
    if (Loading) return;
    nlohmann::ordered_json settings = Settings();
    // std::max turns a list with no choice (index -1) into the first apply-to value.
    settings["applyto"] = TBatchMethod::ApplyToName(static_cast<TApplyTo>(std::max(0, cbApplyTo_->currentIndex())));
    WriteSettings(settings);
    NotifyChanged();
}

void TMethodFrameScript::EditorChanged() {
    // Only enables Apply; the text reaches the method only when ApplyScript runs.
    if (!Loading) btnApply_->setEnabled(true);
}

// The script is written first, so the Settings() that ControlChanged reads already holds it when
// the apply-to value is added and the change is announced.
void TMethodFrameScript::ApplyScript() {
    nlohmann::ordered_json settings = Settings();
    settings["script"] = S(editor_->text());
    WriteSettings(settings);
    btnApply_->setEnabled(false);
    ControlChanged();
}

bool TMethodFrameScript::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With Apply disabled, the key is left to the base filter and reaches the editor.
        if (IsApplyKey(key) && btnApply_->isEnabled()) {
            ApplyScript();
            return true;
        }
        if (IsCompletionKey(key)) {
            // Example: in "item.Na" with the caret at 7, the word starts at 5 and position 4 holds
            // a dot, so the members of "item" are offered; without a dot, an empty word is passed.
            // Returning true keeps the space out of the text.
            const int caret = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
            const int tokenStart =
                static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, caret, true));
            const bool afterDot = tokenStart > 0 && editor_->text(tokenStart - 1, tokenStart) == ".";
            ShowCompletion(afterDot ? WordBefore(tokenStart - 1) : QString());
            return true;
        }
    }
    return TMethodFrame::eventFilter(watched, event);
}

QString TMethodFrameScript::WordBefore(int position) const {
    // With the last argument true, only word characters count, so a dot or a space stops the
    // search.
    const int start =
        static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, true));
    return editor_->text(start, position);
}

void TMethodFrameScript::CharAdded(int character) {
    // Only a typed dot opens a list by itself, and only when ScriptEditorSuggestions is on in the
    // config.
    if (character != '.' || !Config().ScriptEditorSuggestions) return;
    const int caret = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    // caret - 1 is the dot just typed, so for "item." with the caret at 5 this is WordBefore(4),
    // which gives "item".
    const QString word = WordBefore(caret - 1);
    if (!word.isEmpty()) ShowCompletion(word);
}

void TMethodFrameScript::ShowCompletion(const QString& word) {
    QStringList entries;
    for (const std::string& entry : TScriptRun::GetCompletionItems(S(word)))
        entries << Q(entry);
    // No entries means no list is shown.
    if (entries.isEmpty()) return;
    // Set for each list: giving the editor a highlighter resets the letter-case rule to the language's.
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, true);
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, kCompletionLines);
    // The engine lists the entries in its own order; Scintilla sorts only its search index.
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, QsciScintillaBase::SC_ORDER_CUSTOM);
    editor_->showUserList(kCompletionListId, entries);
    // What is typed already after the dot picks the first entry that begins with it.
    const int caret = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const QString typed = WordBefore(caret);
    if (!typed.isEmpty()) editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSELECT, typed.toUtf8().constData());
}

void TMethodFrameScript::CompletionChosen(int id, const QString& entry) {
    // Lists with any other id are left alone.
    if (id != kCompletionListId) return;
    const int caret = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const int tokenStart =
        static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, caret, true));
    // Selects from the start of the word to the caret, so a part already typed is replaced by the
    // inserted text instead of being kept in front of it.
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, tokenStart, caret);
    editor_->replaceSelectedText(CompletionInsertText(entry));
}

void TMethodFrameScript::EditPreScript() {
    // A modal dialog on the stack; nothing is kept after it closes.
    TfrmJSScript window(this);
    window.ShowDescription(TfrmJSScript::TDescription::PreScript);
    window.SetScript(Q(ScriptMethod().PreScript));
    // Cancelling leaves both the pre-script and the method untouched.
    if (window.exec() != QDialog::Accepted) return;
    nlohmann::ordered_json settings = Settings();
    settings["prescript"] = S(window.Script());
    WriteSettings(settings);
    MarkPreScriptButton();
    // Also applies the body in the editor, so edits there that were waiting for Apply go into the
    // method along with the pre-script.
    ApplyScript();
}

void TMethodFrameScript::EditInWindow() {
    TfrmJSScript window(this);
    window.ShowDescription(TfrmJSScript::TDescription::Script);
    window.SetScriptLabels(lblScriptTop_->text(), lblScriptBottom_->text());
    window.SetScript(editor_->text());
    if (window.exec() != QDialog::Accepted) return;
    // setText raises textChanged and so enables Apply, and ApplyScript then disables it again.
    editor_->setText(window.Script());
    ApplyScript();
}

void TMethodFrameScript::ShowLog() {
    TfrmJSConsole console(CurrentItems(), this);
    console.exec();
}

void TMethodFrameScript::UpdateHints() {
    TMethodFrame::UpdateHints();
    // Before any run the Log button keeps its caption.
    if (!ScriptHasRun()) return;
    // The plain caption is kept once, so later counts replace the number instead of adding another
    // "(n)".
    if (logCaption_.isEmpty()) logCaption_ = btnLog_->text();
    // Example: two log lines and an error show "Log... (3)" in bold; no lines and no error show
    // "(0)" in normal weight.
    const int count = static_cast<int>(ScriptLogLines().size()) + (ScriptError().empty() ? 0 : 1);
    btnLog_->setText(QStringLiteral("%1 (%2)").arg(logCaption_).arg(count));
    SetBold(btnLog_, count > 0);
}

void TMethodFrameScript::ApplyEditorSettings() {
    TAppGuiHelper::SetupScriptEditor(editor_);
    // The lines around the body read as part of the script.
    for (QLabel* label : {lblScriptTop_, lblScriptBottom_})
        label->setFont(TAppGuiHelper::ScriptEditorFont());
}

void TMethodFrameScript::RefreshColors() {
    TAppGuiHelper::ApplyEditorColors(editor_);
}

void TMethodFrameScript::changeEvent(QEvent* event) {
    // A palette change gets the editor's colours again before the base class handles the event.
    if (event->type() == QEvent::PaletteChange) RefreshColors();
    TMethodFrame::changeEvent(event);
}

} // namespace qorv
