#include "gui/main/AppGuiHelper.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/ColorModeSetting.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/core/UserGuide.h"
#include "gui/core/WebLinks.h"
#include "gui/core/WindowGeometry.h"
#include "gui/main/ColorScheme.h"
#include "gui/main/ThemeIcons.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace qorv {

namespace {

constexpr int kDesignDpi = 96;
constexpr int kButtonGap = 10;
constexpr int kMinTabWidth = 1;
constexpr int kMaxTabWidth = 256;
const QString kFusion = QStringLiteral("Fusion");

// Written at start only, so the settings dialog never changes the look of a running program.
TColorMode startColorMode = TColorMode::FollowSystem;

QScreen* MainWindowScreen() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QorvMain") && widget->screen()) return widget->screen();
    return QGuiApplication::primaryScreen();
}

int DpiOf(const QWidget* widget) {
    return widget->logicalDpiX();
}

QString GeometryKey(const QWidget* form, const QString& name) {
    return name.isEmpty() ? form->objectName() : name;
}

// Qt fills in a window's decoration hints only when it creates the native window; until then a plain window
// (not a dialog) without customised hints gets a maximize box.
bool Maximizable(const QWidget* form) {
    const Qt::WindowFlags flags = form->windowFlags();
    if (flags.testFlag(Qt::WindowMaximizeButtonHint)) return true;
    return !flags.testFlag(Qt::CustomizeWindowHint) && form->windowType() == Qt::Window;
}

TGeometryFacts FactsOf(const QWidget* form) {
    TGeometryFacts facts;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (screen) facts.Desktop = screen->virtualGeometry();
    facts.Monitors = static_cast<int>(QGuiApplication::screens().size());
    facts.Dpi = DpiOf(form);
    facts.Sizeable = form->minimumSize() != form->maximumSize();
    facts.Maximizable = Maximizable(form);
    return facts;
}

// Wayland compositors place windows themselves and ignore (or refuse) positions asked for by clients.
bool PositionsAreOurs() {
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

const QWidget* OwnerOf(const QWidget* form) {
    return form->parentWidget() ? form->parentWidget()->window() : nullptr;
}

// The window decoration's size on each side, as the owner (already shown) has it: a window being shown for the
// first time has no frame yet.
QMargins MarginsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QMargins DecorationOf(const QWidget* form) {
    const QMargins own = MarginsOf(form);
    if (!own.isNull() || !OwnerOf(form)) return own;
    return MarginsOf(OwnerOf(form));
}

QScreen* ScreenOf(const QWidget* form) {
    if (const QWidget* owner = OwnerOf(form); owner && owner->screen()) return owner->screen();
    return form->screen() ? form->screen() : MainWindowScreen();
}

// Every placement sets the window's inside (QWidget::geometry), the measure the settings keep too. Qt's
// position of the frame (QWidget::move, pos) counts on a frame it may not know yet: after the language question
// had made the main window's native window, or when a dialog's layout resized it while it was being shown, the
// inside went where the frame was asked for, and the frame 20 pixels (a title bar) above it at every opening.
void PlaceInside(QWidget* form, const QRect& inside) {
    if (inside != form->geometry()) form->setGeometry(inside);
}

void CentreOnOwner(QWidget* form) {
    const QWidget* owner = OwnerOf(form);
    // An owner not shown yet (the main window while it asks its start-up questions) has no place of its own.
    const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : ScreenOf(form)->availableGeometry();
    const QMargins decoration = DecorationOf(form);
    const QSize frame = form->size().grownBy(decoration);
    const QPoint frameTopLeft = around.center() - QPoint(frame.width() / 2, frame.height() / 2);
    PlaceInside(form, QRect(frameTopLeft + QPoint(decoration.left(), decoration.top()), form->size()));
}

// Shrinks the window to the available area of the screen that holds its owner and moves it inside, frame and
// all: a geometry saved on a larger screen, or a dialog larger than the room beside its owner, stays reachable.
void KeepOnScreen(QWidget* form) {
    const QScreen* screen = ScreenOf(form);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins decoration = DecorationOf(form);
    // Where the inside may lie so that the frame round it stays in the area.
    const QRect room = area.marginsRemoved(decoration);
    const QSize size = form->size().boundedTo(room.size()).expandedTo(form->minimumSize());
    const QRect inside = form->geometry();
    const int x = std::clamp(inside.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = std::clamp(inside.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    PlaceInside(form, QRect(QPoint(x, y), size));
}

bool IsDialog(const QWidget* form) {
    return OwnerOf(form) || form->windowType() == Qt::Dialog;
}

bool FrameOnScreen(const QWidget* form) {
    const QScreen* screen = ScreenOf(form);
    if (!screen) return true;
    const QMargins decoration = DecorationOf(form);
    return screen->availableGeometry().contains(form->geometry().marginsAdded(decoration));
}

// Places a window when it is first shown: by then its layout has given it its size, which a window placed
// when it is made does not have yet. A saved position is given then too, to the inside at its final size. A
// layout may still grow the window after that (a wrapped label learns its height only at its final width, a
// page fills in): whenever the window grows so that its frame leaves the screen, a dialog is moved (and if need
// be shrunk) back inside. Moves are left alone, so the user may still push a window partly off the screen; the
// main window's size is the user's and the program's to choose.
class TPlaceOnShow final : public QObject {
public:
    TPlaceOnShow(QWidget* form, bool centre, std::optional<QPoint> position)
        : QObject(form), centre_(centre), position_(position) {
        form->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) return false;
        auto* form = static_cast<QWidget*>(watched);
        if (form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return false;
        if (event->type() == QEvent::Show && !placed_) {
            placed_ = true;
            if (position_)
                PlaceInside(form, QRect(*position_, form->size()));
            else if (centre_)
                CentreOnOwner(form);
            KeepOnScreen(form);
            // Again once the window has its frame, whose size is known only then.
            QTimer::singleShot(0, form, [form] { KeepOnScreen(form); });
        } else if (event->type() == QEvent::Resize && placed_ && form->isVisible() && IsDialog(form)) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            const bool grew = resize->size().width() > resize->oldSize().width() ||
                              resize->size().height() > resize->oldSize().height();
            if (grew && !FrameOnScreen(form)) QTimer::singleShot(0, form, [form] { KeepOnScreen(form); });
        }
        // A window manager may frame the window only after the turn above: once the frame's size is known, the
        // window is fitted with it, or its bottom rows would end below the screen.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && placed_ && !framed_ &&
            form->isVisible() && !MarginsOf(form).isNull()) {
            framed_ = true;
            QTimer::singleShot(0, form, [form] { KeepOnScreen(form); });
        }
        return false;
    }

private:
    bool centre_;
    std::optional<QPoint> position_;
    bool placed_ = false;
    bool framed_ = false;
};

// Bindings that clash with what scripts are typed with or that delete more than the user expects: column
// selection and the word and line deletions under Ctrl, and anything on a bare digit key.
bool IsUnwantedBinding(QsciCommand::Command command, int key) {
    if (key == 0) return false;
    const int bareKey = key & ~static_cast<int>(Qt::KeyboardModifierMask);
    if (bareKey >= Qt::Key_0 && bareKey <= Qt::Key_9) return true;
    if (!(key & Qt::CTRL)) return false;
    switch (command) {
    case QsciCommand::LineDownRectExtend:
    case QsciCommand::LineUpRectExtend:
    case QsciCommand::CharLeftRectExtend:
    case QsciCommand::CharRightRectExtend:
    case QsciCommand::HomeRectExtend:
    case QsciCommand::VCHomeRectExtend:
    case QsciCommand::LineEndRectExtend:
    case QsciCommand::PageUpRectExtend:
    case QsciCommand::PageDownRectExtend:
    case QsciCommand::DeleteWordLeft:
    case QsciCommand::DeleteWordRight:
    case QsciCommand::DeleteWordRightEnd:
    case QsciCommand::DeleteLineRight:
    case QsciCommand::LineDelete:
        return true;
    default:
        return false;
    }
}

void RemoveUnwantedBindings(QsciScintilla* editor) {
    QList<QsciCommand*>& commands = editor->standardCommands()->commands();
    for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
        QsciCommand* command = *it;
        if (IsUnwantedBinding(command->command(), command->key())) command->setKey(0);
        if (IsUnwantedBinding(command->command(), command->alternateKey())) command->setAlternateKey(0);
    }
}

struct TGlyph {
    int Index;
    const char* ThemeName;
    QStyle::StandardPixmap Fallback;
};

// The images of the small image set that windows put on buttons by number.
constexpr TGlyph kGlyphs[] = {
    {26, "folder-open", QStyle::SP_DirOpenIcon},
    {42, "text-x-generic", QStyle::SP_FileIcon},
    {43, "list-add", QStyle::SP_FileDialogNewFolder},
    {44, "view-refresh", QStyle::SP_BrowserReload},
    {54, "insert-text", QStyle::SP_FileDialogDetailedView},
    {59, "edit-undo", QStyle::SP_ArrowBack},
    {66, "window-new", QStyle::SP_TitleBarMaxButton},
    {72, "emblem-favorite", QStyle::SP_DialogYesButton},
};

} // namespace

QColor TAppGuiHelper::Color(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

QString TAppGuiHelper::TextColorStyle(std::uint32_t rgb) {
    return QStringLiteral("color: %1;").arg(Color(rgb).name());
}

int TAppGuiHelper::ScaleForDpi(int value, int fromDpi) {
    const QScreen* screen = MainWindowScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : kDesignDpi;
    return qorv::ScaleForDpi(value, dpi, fromDpi);
}

QPalette TAppGuiHelper::LightPalette() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(kFusion));
    return fusion ? fusion->standardPalette() : QPalette();
}

QPalette TAppGuiHelper::DarkPalette() {
    const QColor window(0x2D, 0x2D, 0x2D), base(0x1E, 0x1E, 0x1E), button(0x3A, 0x3A, 0x3A);
    const QColor text(0xE6, 0xE6, 0xE6), disabledText(0x80, 0x80, 0x80), highlight(0x2F, 0x65, 0xCA);
    QPalette palette(button, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x60, 0xA8, 0xFF));
    palette.setColor(QPalette::LinkVisited, QColor(0xB0, 0x90, 0xFF));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, button);
    return palette;
}

void TAppGuiHelper::SetColorModeAtStart(std::string_view setting) {
    startColorMode = ColorModeFromSetting(setting);
}

void TAppGuiHelper::InitThemeColors() {
    const bool dark = UseDarkColors(startColorMode, SystemPrefersDark);
    SetThemeColors(dark);
    if (QApplication::style()->name().compare(kFusion, Qt::CaseInsensitive) != 0) QApplication::setStyle(kFusion);
    QApplication::setPalette(dark ? DarkPalette() : LightPalette());
}

void TAppGuiHelper::ApplyEditorColors(QsciScintilla* editor) {
    const QPalette editBox = QApplication::palette("QLineEdit");
    const QColor paper = editBox.color(QPalette::Active, QPalette::Base);
    const QColor text = editBox.color(QPalette::Active, QPalette::Text);
    if (QsciLexer* lexer = editor->lexer()) {
        lexer->setDefaultPaper(paper);
        lexer->setDefaultColor(text);
        lexer->setPaper(paper);
        lexer->setColor(text);
    }
    editor->setPaper(paper);
    editor->setColor(text);
    editor->setMarginsBackgroundColor(paper);
    editor->setMarginsForegroundColor(text);
    editor->setCaretForegroundColor(text);
    if (auto* javaScript = qobject_cast<QsciLexerJavaScript*>(editor->lexer())) ApplyHighlighterColors(javaScript);
}

void TAppGuiHelper::ApplyHighlighterColors(QsciLexerJavaScript* highlighter) {
    const bool dark = ThemeColors().Dark;
    const QColor comment = TAppGuiHelper::Color(dark ? 0xC6F0BF : 0x008000);
    const QColor keyword = TAppGuiHelper::Color(dark ? 0x96B7DB : 0x0000FF);
    const QColor string = TAppGuiHelper::Color(dark ? 0xF0C2C1 : 0x800000);
    for (int style : {QsciLexerJavaScript::Comment, QsciLexerJavaScript::CommentLine, QsciLexerJavaScript::CommentDoc,
                      QsciLexerJavaScript::CommentLineDoc, QsciLexerJavaScript::CommentDocKeyword})
        highlighter->setColor(comment, style);
    for (int style : {QsciLexerJavaScript::DoubleQuotedString, QsciLexerJavaScript::SingleQuotedString,
                      QsciLexerJavaScript::UnclosedString, QsciLexerJavaScript::RawString})
        highlighter->setColor(string, style);
    highlighter->setColor(keyword, QsciLexerJavaScript::Keyword);
    QFont plain = highlighter->font(QsciLexerJavaScript::Keyword);
    plain.setBold(false);
    highlighter->setFont(plain, QsciLexerJavaScript::Keyword);
}

QFont TAppGuiHelper::ScriptEditorFont() {
    const QStringList installed = QFontDatabase::families();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const char* family : {"Menlo", "Andale Mono", "Consolas"}) {
        if (installed.contains(QLatin1String(family))) {
            font = QFont(QLatin1String(family));
            break;
        }
    }
    font.setPointSize(std::max(1, Config().ScriptEditorFontSize));
    return font;
}

void TAppGuiHelper::SetupScriptEditor(QsciScintilla* editor) {
    if (!editor->lexer()) editor->setLexer(new QsciLexerJavaScript(editor));
    // No bookmarks: the symbol margin that would show them is closed.
    editor->setMarginWidth(1, 0);
    editor->setMarginSensitivity(1, false);

    const QFont font = ScriptEditorFont();
    editor->setFont(font);
    if (QsciLexer* lexer = editor->lexer()) {
        lexer->setDefaultFont(font);
        lexer->setFont(font);
    }

    editor->setTabIndents(true);
    editor->setBackspaceUnindents(true);
    editor->setIndentationsUseTabs(false);
    editor->setEdgeMode(QsciScintilla::EdgeNone);
    editor->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS, Config().ScriptEditorScrollPastEol
                                                                             ? QsciScintillaBase::SCVS_USERACCESSIBLE
                                                                             : QsciScintillaBase::SCVS_NONE);
    editor->setTabWidth(std::clamp(Config().ScriptEditorTabSize, kMinTabWidth, kMaxTabWidth));
    // Scripts are short lines: a horizontal scroll bar only once a line is wider than the editor.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, true);
    RemoveUnwantedBindings(editor);
    ApplyEditorColors(editor);
}

void TAppGuiHelper::AdjustFormButtons(QWidget*) {}

void TAppGuiHelper::PlaceButtonsRight(QWidget* first, QWidget* second) {
    if (!first || !first->parentWidget()) return;
    const int gap = qorv::ScaleForDpi(kButtonGap, DpiOf(first), kDesignDpi);
    const int clientWidth = first->parentWidget()->contentsRect().width();
    if (second) {
        second->move(clientWidth - second->width() - gap, second->y());
        first->move(second->x() - first->width() - gap, first->y());
    } else {
        first->move(clientWidth - first->width() - gap, first->y());
    }
}

void TAppGuiHelper::PlaceButtonRight(QWidget* button) {
    PlaceButtonsRight(button, nullptr);
}

void TAppGuiHelper::FillBatchModeCombo(QComboBox* combo) {
    const int remembered = combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int mode = 0; mode <= 2; ++mode)
        combo->addItem(Q(BatchModeCaption(mode)), mode);
    combo->setCurrentIndex(std::max(0, combo->findData(remembered)));
}

void TAppGuiHelper::FillApplyToCombo(QComboBox* combo) {
    if (combo->count() > 0) return;
    combo->addItem(Tr("lang.txtapplytoname", "Name"), 0);
    combo->addItem(Tr("lang.txtapplytoextension", "Extension"), 1);
    combo->addItem(Tr("lang.txtapplytonameandextension", "Name and extension"), 2);
    combo->setCurrentIndex(0);
}

void TAppGuiHelper::FillEncodingCombo(QComboBox* combo, const QString& name) {
    combo->clear();
    for (const char* encoding : {"UTF-8", "UTF-16LE", "US-ASCII"})
        combo->addItem(QLatin1String(encoding), QLatin1String(encoding));
    combo->setCurrentIndex(std::max(0, combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

void TAppGuiHelper::SaveFormGeometry(QWidget* form, const QString& name) {
    TWindowSize& entry = Config().GetWindowSize(S(GeometryKey(form, name)));
    // The inside's place, as restoring gives it (PlaceInside).
    StoreGeometry(entry, {form->geometry().topLeft(), form->size(), form->isMaximized()}, FactsOf(form));
}

bool TAppGuiHelper::RestoreFormGeometry(QWidget* form, const QString& name) {
    const TWindowSize& entry = Config().GetWindowSize(S(GeometryKey(form, name)));
    const TGeometryRestore plan = PlanRestore(entry, FactsOf(form));
    if (plan.Size) form->resize(*plan.Size);
    if (PositionsAreOurs()) {
        // A maximized window is placed at once: un-maximized, it goes back there.
        if (plan.Position && plan.Maximize) PlaceInside(form, QRect(*plan.Position, form->size()));
        // The main window keeps its design position when it has none saved; a dialog goes over its owner.
        const bool centre = !plan.Position && (OwnerOf(form) || form->windowType() == Qt::Dialog);
        new TPlaceOnShow(form, centre, plan.Position);
    }
    if (plan.Maximize) form->setWindowState(form->windowState() | Qt::WindowMaximized);
    return plan.Size.has_value() || plan.Maximize;
}

void TAppGuiHelper::PlaceWhenShown(QWidget* form) {
    if (PositionsAreOurs()) new TPlaceOnShow(form, IsDialog(form), std::nullopt);
}

void TAppGuiHelper::OpenWebPage(const QString& path) {
    const QString url = WebPageUrl(path);
    if (!url.isEmpty()) UrlOpener(QUrl(url));
}

std::function<bool(const QUrl&)> TAppGuiHelper::UrlOpener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

void TAppGuiHelper::OpenUserGuide(const QString& topic) {
    const QString guide = FindUserGuide(QCoreApplication::applicationDirPath());
    if (guide.isEmpty()) {
        Prompter().Message(
            TMessageKind::Error,
            Tr("lang.msg_error_userguidenotfound", "The user's guide is not installed with the program."),
            TMessageButtons::Ok);
        return;
    }
    QUrl url = QUrl::fromLocalFile(guide);
    url.setFragment(UserGuideSection(topic));
    if (UrlOpener(url)) return;
    // The desktop said no: most often nothing is set up to show a Markdown file. The user can still open the
    // guide by hand when told where it lies.
    Prompter().Message(TMessageKind::Error,
                       Tr("lang.msg_error_userguidenoapplication",
                          "The user's guide could not be opened: no application for it was found.\n\nThe guide is "
                          "the file %s; open it in a text editor or a Markdown viewer.")
                           .replace("%s", guide),
                       TMessageButtons::Ok);
}

QLabel* TAppGuiHelper::LinkLabel(const QString& name, const QString& text, QWidget* parent, const QString& darkColor) {
    auto* link = new QLabel(parent);
    link->setObjectName(name);
    // The palette's link colour, read when the label is drawn, follows a switch between the looks; a colour
    // written into the text would stay as it was made.
    QString style;
    if (ThemeColors().Dark && !darkColor.isEmpty()) style = QStringLiteral(" style=\"color: %1;\"").arg(darkColor);
    link->setText(QStringLiteral("<a href=\"%1\"%2>%3</a>").arg(name, style, text.toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setCursor(Qt::PointingHandCursor);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

QString TAppGuiHelper::HelpKeywordFor(const QWidget* form, const QWidget* control) {
    if (!control) return {};
    QString keyword = control->property(kHelpKeywordProperty).toString();
    for (const QWidget* current = control; keyword.isEmpty() && current != form;) {
        current = current->parentWidget();
        if (!current) break;
        keyword = current->property(kHelpKeywordProperty).toString();
    }
    if (keyword.isEmpty() && form) keyword = form->property(kHelpKeywordProperty).toString();
    return keyword;
}

// Without a focused control the form's own topic counts; F1 always opens the guide.
void TAppGuiHelper::ShowHelpForControl(const QWidget* form, const QWidget* control) {
    OpenUserGuide(control ? HelpKeywordFor(form, control)
                          : (form ? form->property(kHelpKeywordProperty).toString() : QString()));
}

void TAppGuiHelper::LoadColumnWidths(QHeaderView* header, const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != header->count()) return;
    const QWidget* list = header->parentWidget() ? header->parentWidget() : header;
    for (int column = 0; column < header->count(); ++column) {
        const int saved = parts[column].toInt(); // 0 when it is no number
        if (saved <= 0) continue;
        const int width = qorv::ScaleForDpi(saved, DpiOf(header), kDesignDpi);
        if (width < list->width()) header->resizeSection(column, width);
    }
}

QString TAppGuiHelper::SaveColumnWidths(const QHeaderView* header) {
    QStringList widths;
    for (int column = 0; column < header->count(); ++column)
        widths << QString::number(qorv::ScaleForDpi(header->sectionSize(column), kDesignDpi, DpiOf(header)));
    return widths.join(QLatin1Char(','));
}

QIcon TAppGuiHelper::Glyph(int index, const QWidget* widget) {
    const auto glyph = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                                    [index](const TGlyph& candidate) { return candidate.Index == index; });
    if (glyph == std::end(kGlyphs)) return {};
    const QIcon themed = TThemeIcons::ThemeIcon(QLatin1String(glyph->ThemeName));
    return themed.isNull() ? widget->style()->standardIcon(glyph->Fallback, nullptr, widget) : themed;
}

void TAppGuiHelper::SetButtonGlyph(QAbstractButton* button, int index) {
    const QIcon icon = Glyph(index, button);
    if (icon.isNull()) return;
    button->setIcon(icon);
    const int size = button->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, button);
    button->setIconSize(QSize(size, size));
}

} // namespace qorv
