// Window behaviour that every window of the desktop program shares: the light and dark looks, DPI scaling,
// the script editor's set-up, right-aligned dialog buttons, window geometry kept in the settings under the
// window's name, context help and the maker's web pages, and the apply-to, batch-mode and text-encoding lists.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <string_view>

class QAbstractButton;
class QComboBox;
class QHeaderView;
class QIcon;
class QLabel;
class QPalette;
class QUrl;
class QWidget;
class QsciLexerJavaScript;
class QsciScintilla;

namespace qorv {

class TAppGuiHelper {
public:
    TAppGuiHelper() = delete;

    // The dynamic property of a widget that names its user-guide topic for F1.
    static constexpr const char* kHelpKeywordProperty = "helpKeyword";

    // `value` in `fromDpi` units converted to the pixels per inch of the screen that shows the main window
    // (multiplied first, halves rounded away from zero).
    static int ScaleForDpi(int value, int fromDpi);
    // A theme colour (0xRRGGBB, gui/core/ThemeColors) as a Qt colour, and as the text colour of a style sheet.
    static QColor Color(std::uint32_t rgb);
    static QString TextColorStyle(std::uint32_t rgb);

    // The look the program keeps while it runs, from the "colormode" setting as it stands at start: a mode
    // chosen in the settings afterwards waits for the next start. Until this is called the look follows the
    // desktop.
    static void SetColorModeAtStart(std::string_view setting);
    // Chooses light or dark by the mode set at start (and the desktop when it follows the system), sets the
    // theme colours and gives the application the Fusion style with the matching palette. Open script editors
    // keep their colours until ApplyEditorColors is called on them again.
    static void InitThemeColors();
    static QPalette LightPalette();
    static QPalette DarkPalette();

    // Paper and text of an edit box in the current look, the margin in the paper's colour, and, when the
    // editor's highlighter is the JavaScript one, its token colours.
    static void ApplyEditorColors(QsciScintilla* editor);
    // Comment, keyword (not bold) and string colours for the light or dark look.
    static void ApplyHighlighterColors(QsciLexerJavaScript* highlighter);
    // Configures an editor for scripts from the "script.editor.*" settings (giving it a JavaScript highlighter
    // when it has none), then themes it.
    static void SetupScriptEditor(QsciScintilla* editor);
    // The font SetupScriptEditor gives, for the labels around an editor's text.
    static QFont ScriptEditorFont();

    // Hook for every dialog when it is shown; the platform's buttons need no adjusting here.
    static void AdjustFormButtons(QWidget* form);
    // Right-aligns one or two buttons in their parent, `second` rightmost, 10 pixels (at 96 dpi) apart and
    // from the edge. Nothing happens without `first`.
    static void PlaceButtonsRight(QWidget* first, QWidget* second);
    static void PlaceButtonRight(QWidget* button);

    // (Re)fills the batch-mode list with Rename, Move and Copy in the current language, each carrying its
    // batch-mode number (0, 1, 2) as item data, and keeps the mode that was selected. Emits no signals.
    static void FillBatchModeCombo(QComboBox* combo);
    // Fills an empty apply-to list with Name, Extension, Name and extension (item data 0, 1, 2) and selects the
    // first; a list with entries is left alone.
    static void FillApplyToCombo(QComboBox* combo);
    // Clears the list and offers UTF-8, UTF-16LE and US-ASCII (the name is also the item data), selecting the
    // one whose name equals `name` exactly, else the first.
    static void FillEncodingCombo(QComboBox* combo, const QString& name);

    // Window geometry in the settings under `name` (the form's object name when empty): saved when a window
    // closes, restored when it is created, before it is shown (the position when it is shown). Both take the
    // window's inside (QWidget::geometry), the frame aside. Restoring answers whether a saved size was given to
    // the window.
    static void SaveFormGeometry(QWidget* form, const QString& name = {});
    static bool RestoreFormGeometry(QWidget* form, const QString& name = {});
    // For a window that keeps no geometry: placed as RestoreFormGeometry places one with nothing saved (centred
    // on its owner once its layout has sized it) and kept on the screen while its layout grows.
    static void PlaceWhenShown(QWidget* form);

    // Opens a page of the maker's site in the default browser; nothing happens when no site is configured.
    static void OpenWebPage(const QString& path);
    // Opens the user's guide installed with the program at the topic's section (UserGuideSection) in the
    // desktop's viewer; says so through the prompter when there is no guide or it cannot be opened.
    static void OpenUserGuide(const QString& topic);
    // What opens the guide and the web pages: the desktop's viewer (QDesktopServices); tests put their own in.
    // True when opened.
    static std::function<bool(const QUrl&)> UrlOpener;
    // The help keyword of `control`: its own, else the nearest parent's up to `form`, else the form's. Empty
    // when `control` is absent or no keyword is set.
    static QString HelpKeywordFor(const QWidget* form, const QWidget* control);
    // F1: opens the user-guide page of the control's help keyword; nothing when `control` is absent.
    static void ShowHelpForControl(const QWidget* form, const QWidget* control);

    // Column widths of a list's header as comma-separated 96-dpi values. A text with another number of parts
    // than columns changes nothing; a part that is no positive number, or a width not below the list's
    // width, leaves its column as it is.
    static void LoadColumnWidths(QHeaderView* header, const QString& text);
    static QString SaveColumnWidths(const QHeaderView* header);

    // A label showing `text` as a link (hand cursor, underlined, blue in the light look) named `name`, which its
    // linkActivated signal carries. In the dark look the link is drawn in `darkColor` ("#rrggbb"), or in the
    // normal text colour when that is empty.
    static QLabel* LinkLabel(const QString& name, const QString& text, QWidget* parent, const QString& darkColor = {});

    // Image `index` of the program's small image set on a tool button; an unknown index changes nothing.
    static void SetButtonGlyph(QAbstractButton* button, int index);
    // The same image for a list row, in the style of `widget`; a null icon for an unknown index.
    static QIcon Glyph(int index, const QWidget* widget);
};

} // namespace qorv
