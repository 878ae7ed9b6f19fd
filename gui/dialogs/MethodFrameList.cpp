/*
 * Edits the List method's new names in a Scintilla editor, one name per line, beside an apply-to
 * choice. Every typed edit, file load and population ends in ControlChanged, which rebuilds the
 * settings from the controls and writes them back. LoadMethod copies the other way, inside a
 * loading scope, so its own setText calls write nothing. Lists can be read from or saved to UTF-8
 * text files, or filled from the current items. The frame can also open in a larger window that
 * edits a copy and reports back once.
 */
#include "gui/dialogs/MethodFrameList.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/FindRow.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/MethodPanelWindow.h"
#include "gui/main/AppGuiHelper.h"

#include <nlohmann/json.hpp>

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qorv {

namespace {

// Lower bound on the digits the line-number margin is sized for, so every list under 100 lines
// gets the same margin width.
constexpr int kMinLineNumberDigits = 2;

// Qt file-dialog filter syntax: entries separated by ";;", each a label followed by its patterns
// in brackets.
QString ListFileFilter() {
    return Tr("lang.txttextlist", "Text list") + " (*.txt);;" + Tr("lang.txtall", "All") + " (*)";
}

// A name list is plain text, so the script editor's look without its highlighter.
void SetupListEditor(QsciScintilla* editor) {
    // The script editor's setup is applied first and its lexer then removed. The font is read
    // before the removal and set back after it, so the editor keeps the font the setup gave it.
    TAppGuiHelper::SetupScriptEditor(editor);
    const QFont font = editor->font();
    if (QsciLexer* highlighter = editor->lexer()) {
        editor->setLexer(nullptr);
        delete highlighter;
    }
    editor->setFont(font);
    // Unix line ends make a typed break a single '\n', the same separator the frame joins lines
    // with.
    editor->setEolMode(QsciScintilla::EolUnix);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(0, true);
    // Names are short: a horizontal scroll bar only once a line is wider than the editor.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    TAppGuiHelper::ApplyEditorColors(editor);
}

// Text after the last '/', so a line holding a path keeps only its file name: "a/b/c.txt" gives
// "c.txt", and a line without '/' comes back whole. Only '/' is treated as a separator.
QString FileNamePart(const QString& line) {
    const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? line : line.mid(slash + 1);
}

// Converts each std::string with Q, reserving space first; an empty vector gives an empty list.
QStringList ToQStrings(const std::vector<std::string>& lines) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        result << Q(line);
    return result;
}

} // namespace

// The signals are connected before LoadMethod runs. Loading therefore relies on its loading scope,
// not on missing connections, to keep its own changes from writing the method back.
TMethodFrameList::TMethodFrameList(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* top = new QWidget(this);
    top->setObjectName("pnlTop");
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    btnLoad_ = new QPushButton(Tr("lang.txtloadlist", "Load list"), top);
    btnLoad_->setObjectName("btnLoad");
    btnSave_ = new QPushButton(Tr("frame.list.save", "Save list"), top);
    btnSave_->setObjectName("btnSave");
    btnPopulate_ = new QPushButton(Tr("frame.list.populate", "Populate list"), top);
    btnPopulate_->setObjectName("btnPopulate");
    btnWindow_ = MakeShowInWindowButton(top);
    for (QPushButton* button : {btnLoad_, btnSave_, btnPopulate_})
        topLayout->addWidget(button);
    topLayout->addStretch();
    topLayout->addWidget(btnWindow_);
    layout->addWidget(top);

    pnlFind_ = new TFindRow(this);
    layout->addWidget(pnlFind_);

    newNames_ = new QsciScintilla(this);
    newNames_->setObjectName("NewNames");
    newNames_->setMinimumHeight(120);
    newNames_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(newNames_, 1);

    mniFind_ = MakeFindAction(this);

    pnlMsg_ = new QLabel(this);
    pnlMsg_->setObjectName("pnlMsg");
    pnlMsg_->setWordWrap(true);
    pnlMsg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pnlMsg_->hide();
    layout->addWidget(pnlMsg_);
    // No condition button is passed, so this frame offers none, matching the generic frame's
    // omission of it for list.
    cbApplyTo_ = AddApplyToRow(layout, this, nullptr);

    connect(btnLoad_, &QPushButton::clicked, this, &TMethodFrameList::LoadList);
    connect(btnSave_, &QPushButton::clicked, this, &TMethodFrameList::SaveList);
    connect(btnPopulate_, &QPushButton::clicked, this, &TMethodFrameList::PopulateList);
    connect(btnWindow_, &QToolButton::clicked, this, &TMethodFrameList::ShowInWindow);
    // Ctrl+F opens the find row only in the larger window; in the panel the action is hidden and
    // this handler does nothing.
    connect(mniFind_, &QAction::triggered, this, [this] {
        if (shownInWindow_) pnlFind_->Toggle();
    });
    connect(pnlFind_, &TFindRow::findNext, this, &TMethodFrameList::FindNext);
    // Closing the find row returns focus to the editor; qOverload selects the setFocus overload
    // that takes no arguments.
    connect(pnlFind_, &TFindRow::closed, newNames_, qOverload<>(&QWidget::setFocus));
    connect(newNames_, &QsciScintilla::customContextMenuRequested, this, &TMethodFrameList::ShowEditorMenu);
    // The margin is resized whenever the line count changes. Going from 99 to 100 lines widens it
    // from "999" to "9999".
    connect(newNames_, &QsciScintilla::linesChanged, this, &TMethodFrameList::FitLineNumbers);
    // Each keystroke writes the settings back at once; this frame has no delay timer.
    connect(newNames_, &QsciScintilla::textChanged, this, &TMethodFrameList::ControlChanged);
    connect(cbApplyTo_, &QComboBox::currentIndexChanged, this, &TMethodFrameList::ControlChanged);

    LoadMethod();
    UpdateHints();
}

// The cast is on a reference, so a method of another type throws std::bad_cast.
TBatchMethodList& TMethodFrameList::ListMethod() const {
    return dynamic_cast<TBatchMethodList&>(Method());
}

// The editor setup, window-button glyph and find shortcut are reapplied on every load, not just
// once in the constructor.
void TMethodFrameList::LoadMethod() {
    TLoadingScope loading(*this);
    SetupListEditor(newNames_);
    const TBatchMethodList& method = ListMethod();
    // The TApplyTo value is used directly as the combo index, so the combo's entries must stay in
    // the enum's order.
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    newNames_->setText(ToQStrings(method.NewNames).join(QLatin1Char('\n')));
    FitLineNumbers();
    TAppGuiHelper::SetButtonGlyph(btnWindow_, 66);
    mniFind_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
}

void TMethodFrameList::ControlChanged() {
    // Loading is set while a TLoadingScope is alive, as in LoadMethod; returning here keeps a load
    // from writing the method back.
    if (Loading) return;
    // Only applyto and newnames are overwritten; any other key that Settings() returns is written
    // back unchanged.
    nlohmann::ordered_json settings = Settings();
    // currentIndex() is -1 when the combo has no selection; std::max clamps that to 0, the first
    // TApplyTo value.
    settings["applyto"] = TBatchMethod::ApplyToName(static_cast<TApplyTo>(std::max(0, cbApplyTo_->currentIndex())));
    std::vector<std::string> lines;
    for (const QString& line : Lines())
        lines.push_back(S(line));
    // The names are stored as one text built by StringListText. Lines reads the editor back
    // through SplitStringListText.
    settings["newnames"] = StringListText(lines);
    WriteSettings(settings);
    NotifyChanged();
}

// Split as the method splits its stored text, so that a break typed after the last name adds no empty name.
QStringList TMethodFrameList::Lines() const {
    return ToQStrings(SplitStringListText(S(newNames_->text())));
}

void TMethodFrameList::UpdateHints() {
    TMethodFrame::UpdateHints();
    // The configuration is read each time hints are updated, so the advice follows the current
    // pair-renaming setting. An empty text hides the label.
    pnlMsg_->setText(Config().PairRename ? Tr("lang.msg_info_pairrenamingnotrecommened",
                                              "It is recommended to turn off pair renaming when using this method.")
                                         : QString());
    pnlMsg_->setVisible(!pnlMsg_->text().isEmpty());
}

// In the larger window the window button is hidden and the find action is shown; in the panel it
// is the reverse.
void TMethodFrameList::SetShownInWindow(bool value) {
    shownInWindow_ = value;
    btnWindow_->setVisible(!value);
    mniFind_->setVisible(value);
}

// One write-back for the whole list rather than one per line.
void TMethodFrameList::SetLinesQuietly(const QStringList& lines) {
    {
        // The blocker lives only inside this block, so the textChanged from setText is swallowed
        // and ControlChanged runs exactly once, below.
        const QSignalBlocker blocker(newNames_);
        newNames_->setText(lines.join(QLatin1Char('\n')));
    }
    // Called by hand because the blocker also silenced linesChanged.
    FitLineNumbers();
    ControlChanged();
}

void TMethodFrameList::LoadList() {
    // Only the first chosen file is read; an empty result means the dialog was cancelled and
    // nothing changes.
    const QStringList files = Prompter().OpenFiles(Tr("lang.txtloadlist", "Load list"), ListFileFilter(), false);
    if (files.isEmpty()) return;
    QFile file(files.first());
    // A failed open throws with the path and Qt's error text before the editor is touched.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            S(QStringLiteral("Cannot open file \"%1\". %2").arg(files.first(), file.errorString())));
    // The file is decoded as UTF-8 whatever its encoding. A leading U+FEFF byte-order mark is
    // removed so that it does not become part of the first name.
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // The text is split the way the method splits its own text, then each line is cut to its file
    // name, so "docs/a.txt" becomes "a.txt".
    QStringList lines = ToQStrings(SplitStringListText(S(text)));
    for (QString& line : lines)
        line = FileNamePart(line);
    SetLinesQuietly(lines);
}

void TMethodFrameList::SaveList() {
    // The question below is the only one: the file dialog does not ask as well.
    TSaveFileOptions options;
    options.ConfirmOverwrite = false;
    // An empty name means the dialog was cancelled.
    const QString name = Prompter().SaveFile(Tr("frame.list.save", "Save list"), ListFileFilter(), QString(), options);
    if (name.isEmpty()) return;
    if (QFileInfo::exists(name)) {
        // The translated text carries a %s placeholder, so it is filled with replace rather than
        // arg.
        const QString question = Tr("lang.msg_confirm_overwritefile", "Overwrite file?\n\nYou are about to overwrite "
                                                                      "the file \"%s\". Do you want to continue?")
                                     .replace(QLatin1String("%s"), name);
        // Any answer but Yes leaves the file untouched.
        if (Prompter().Message(TMessageKind::Confirmation, question, TMessageButtons::YesNo) != TAnswer::Yes) return;
    }
    QString text;
    // Every line, the last included, is followed by '\n', so n names give n terminated lines.
    for (const QString& line : Lines())
        text += line + QLatin1Char('\n');
    QFile file(name);
    // Truncate discards the old contents, and the text is written as UTF-8 without a byte-order
    // mark. A failed open or write throws with the path and Qt's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error(S(QStringLiteral("Cannot create file \"%1\". %2").arg(name, file.errorString())));
}

void TMethodFrameList::PopulateList() {
    // The question is asked only when the editor holds more than whitespace, so an empty list is
    // filled without asking.
    if (!newNames_->text().trimmed().isEmpty() &&
        !Confirm(Tr("frame.list.populateconfirm", "Populate the text box with the original names of the items in "
                                                  "the list?")))
        return;
    QStringList lines;
    // With no current item list, lines stays empty and the editor is cleared.
    if (const TBatchList* items = CurrentItems()) {
        // Items that are not files always give their name. Files follow the apply-to choice: a
        // Name of "report" and an Extension of ".txt" give "report.txt" under NameAndExtension,
        // "report" under Name, and ".txt" under any other choice.
        const auto applyTo = static_cast<TApplyTo>(std::max(0, cbApplyTo_->currentIndex()));
        for (int i = 0; i < items->Count(); ++i) {
            const TRenInfo& item = items->GetItem(i);
            if (!item.IsFile)
                lines << Q(item.Name);
            else if (applyTo == TApplyTo::NameAndExtension)
                lines << Q(item.Name + item.Extension);
            else
                lines << Q(applyTo == TApplyTo::Name ? item.Name : item.Extension);
        }
    }
    SetLinesQuietly(lines);
}

void TMethodFrameList::ShowInWindow() {
    // The window edits a copy; the edits made there reach the main window only through this one notice.
    if (ShowInMethodPanelWindow(*this)) NotifyChanged();
}

void TMethodFrameList::FindNext(const QString& text) {
    if (text.isEmpty()) return;
    // Plain text, case-insensitive, not whole-word, searching forward from the caret without
    // wrapping. Once the last match has been passed, further searches find nothing.
    newNames_->findFirst(text, false, false, false, false, true);
}

// The margin width is given as a sample string of digits+1 nines. 7 lines give 2 digits and "999";
// 1234 lines give 4 digits and "99999".
void TMethodFrameList::FitLineNumbers() {
    const int digits = std::max(kMinLineNumberDigits, static_cast<int>(QString::number(newNames_->lines()).size()));
    newNames_->setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

void TMethodFrameList::ShowEditorMenu(const QPoint& position) {
    // The unique_ptr deletes the menu when this function returns. The find entry is added only
    // while its action is visible, which is in the larger window.
    const std::unique_ptr<QMenu> menu(newNames_->createStandardContextMenu());
    menu->setObjectName("EditorPopup");
    if (mniFind_->isVisible()) {
        menu->addSeparator();
        menu->addAction(mniFind_);
    }
    menu->exec(newNames_->mapToGlobal(position));
}

} // namespace qorv
