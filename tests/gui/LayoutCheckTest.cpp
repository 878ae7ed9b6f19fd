// Every window fits the screen it is shown on and shows its captions whole: run on an offscreen screen of the
// size QORV_SCREEN gives ("1024x640", "1920x1080"), it opens the main window and each dialog, lets the layouts
// settle, and names every label, button, check box, combo box or tab whose text is wider than its room, every
// tool-strip command outside the visible area, and every dialog whose frame leaves the screen.
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"
#include "gui/core/MethodCatalogue.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/AddFolderChoiceDialog.h"
#include "gui/dialogs/ColumnChooserDialog.h"
#include "gui/dialogs/CommandLineDialog.h"
#include "gui/dialogs/CsvImportDataDialog.h"
#include "gui/dialogs/CsvImportNamesDialog.h"
#include "gui/dialogs/ExportDialog.h"
#include "gui/dialogs/FirstUseDialog.h"
#include "gui/dialogs/GpsValuesDialog.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/dialogs/JSConsoleWindow.h"
#include "gui/dialogs/JSScriptWindow.h"
#include "gui/dialogs/LoadScriptWindow.h"
#include "gui/dialogs/MetadataWriter.h"
#include "gui/dialogs/MethodConditionDialog.h"
#include "gui/dialogs/MethodFrame.h"
#include "gui/dialogs/NameCollisionRuleDialog.h"
#include "gui/dialogs/ProgressAddDialog.h"
#include "gui/dialogs/ProgressErrorWindow.h"
#include "gui/dialogs/ProgressWindow.h"
#include "gui/dialogs/RunWindowParts.h"
#include "gui/dialogs/SelectLanguageDialog.h"
#include "gui/dialogs/SettingsDialog.h"
#include "gui/dialogs/TargetFileActionsDialog.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/BatchResultFrame.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/MethodList.h"
#include "gui/main/QorvMain.h"
#include "methods/MethodCondition.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace qorv;

namespace {

// Combo boxes with more entries than this hold data (field names, folders) rather than choices: only the
// shown entry has to fit.
constexpr int kChoiceListSize = 20;

QString PlainLayoutCheck(QString text) {
    return text.remove(QRegularExpression("&(?!&)"));
}

QString Name(const QWidget* widget) {
    QStringList path;
    for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
        if (!at->objectName().isEmpty()) {
            path.prepend(at->objectName());
            break;
        }
    return QStringLiteral("%1 %2").arg(widget->metaObject()->className(), path.join('/'));
}

int TextWidth(const QWidget* widget, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The room a closed drop-down list has for the text of its choice: its edit field (the box less its frame and
// arrow), less the choice's icon.
int ChosenTextRoom(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    if (!combo->itemIcon(combo->currentIndex()).isNull()) room -= combo->iconSize().width() + 4;
    return room;
}

// A widget inside a scroll area may be scrolled out of sight; everything else must show whole.
bool InScrollArea(const QWidget* widget) {
    for (const QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(at)) return true;
    return false;
}

// Whether the widget is cut at its left or right by a scroll area that cannot scroll sideways (or by anything
// else between): no scrolling brings that part into sight. What the widget paints there (a caption, the
// title bar's images) is lost. Scrolling up and down may still bring its other rows into sight.
bool CutSideways(const QWidget* widget) {
    // What its parents leave of it: its own children may cover it, but they do not cut it.
    QRect shown = widget->rect();
    for (const QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
        shown &= QRect(widget->mapFrom(at, QPoint(0, 0)), at->size());
    if (shown.isEmpty()) return false;
    if (shown.left() == 0 && shown.right() == widget->rect().right()) return false;
    for (const QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
        if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(at))
            if (scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) return false;
    return true;
}

class TLayoutCheck {
public:
    QStringList Faults;

    void Window(QWidget* window, const QString& title) {
        title_ = title;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->width() <= 0) continue;
            if (InScrollArea(widget) && CutSideways(widget))
                Faults
                    << QStringLiteral("%1: %2 is cut at its side, which no scrolling shows").arg(title_, Name(widget));
            if (auto* label = qobject_cast<QLabel*>(widget))
                Label(label);
            else if (auto* box = qobject_cast<QCheckBox*>(widget))
                Button(box, QStyle::SE_CheckBoxContents);
            else if (auto* radio = qobject_cast<QRadioButton*>(widget))
                Button(radio, QStyle::SE_RadioButtonContents);
            else if (auto* push = qobject_cast<QPushButton*>(widget))
                Button(push, QStyle::SE_PushButtonContents);
            else if (auto* tool = qobject_cast<QToolButton*>(widget))
                ToolButton(tool);
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                Combo(combo);
            else if (auto* tabs = qobject_cast<QTabBar*>(widget))
                Tabs(tabs);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                Fault(group, group->title(), TextWidth(group, group->title()), group->width());
        }
        const QRect screen = window->screen()->geometry();
        if (!screen.contains(window->frameGeometry()))
            Faults << QStringLiteral("%1: frame %2,%3 %4x%5 leaves the screen %6x%7")
                          .arg(title_)
                          .arg(window->frameGeometry().x())
                          .arg(window->frameGeometry().y())
                          .arg(window->frameGeometry().width())
                          .arg(window->frameGeometry().height())
                          .arg(screen.width())
                          .arg(screen.height());
    }

    // Every command of the tool strip is in sight: not clipped by the strip or the window.
    void ToolStrip(QWidget* strip, const QString& title) {
        title_ = title;
        for (QAbstractButton* button : strip->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            if (button->visibleRegion().boundingRect() != button->rect())
                Faults << QStringLiteral("%1: %2 \"%3\" is not whole in sight")
                              .arg(title_, Name(button), PlainLayoutCheck(button->text()));
        }
    }

private:
    void Fault(const QWidget* widget, const QString& text, int need, int room) {
        if (need <= room) return;
        Faults
            << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5").arg(title_, Name(widget), text).arg(need).arg(room);
    }

    void Clipped(const QWidget* widget, const QString& text) {
        if (InScrollArea(widget)) return;
        if (widget->visibleRegion().boundingRect() != widget->rect())
            Faults << QStringLiteral("%1: %2 \"%3\" is cut by its parent").arg(title_, Name(widget), text);
    }

    void Label(QLabel* label) {
        QString text = label->text();
        if (text.isEmpty() || label->pixmap().isNull() == false) return;
        const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
        int need = 0;
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(text);
            text = document.toPlainText();
            if (!label->wordWrap()) need = static_cast<int>(document.idealWidth());
        } else if (label->buddy()) {
            text = PlainLayoutCheck(text);
        }
        if (label->wordWrap()) {
            // Wrapped at word boundaries: no single word may be wider than the room, and all lines must show.
            for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                need = std::max(need, label->fontMetrics().horizontalAdvance(word));
            Fault(label, text, need, room.width());
            // Scrolling shows a label that is out of sight, never the lines it was given no room for.
            const int height = label->heightForWidth(label->width());
            if (height > label->height() + 2)
                Faults << QStringLiteral("%1: %2 \"%3\" needs %4 px of height, has %5")
                              .arg(title_, Name(label), text)
                              .arg(height)
                              .arg(label->height());
        } else {
            need = std::max(need, TextWidth(label, text));
            Fault(label, text, need, room.width());
        }
        Clipped(label, text);
    }

    void Button(QAbstractButton* button, QStyle::SubElement contents) {
        const QString text = PlainLayoutCheck(button->text());
        if (text.isEmpty()) return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        int room = button->style()->subElementRect(contents, &option, button).width();
        int need = TextWidth(button, text);
        if (!button->icon().isNull()) need += button->iconSize().width() + 4;
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->menu())
            room -= button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
        Fault(button, text, need, room);
        Clipped(button, text);
    }

    void ToolButton(QToolButton* button) {
        const QString text = PlainLayoutCheck(button->text());
        // A button whose style shows only an image draws its text when it has no image.
        const bool imageOnly = button->toolButtonStyle() == Qt::ToolButtonIconOnly ||
                               button->toolButtonStyle() == Qt::ToolButtonFollowStyle;
        if (text.isEmpty() || (imageOnly && !button->icon().isNull())) return;
        // A tool button's size hint is its label and the style's margins, with no minimum width added.
        Fault(button, text, button->sizeHint().width(), button->width());
        Clipped(button, text);
    }

    void Combo(QComboBox* combo) {
        // A list that ends a cut entry in "…" and shows it whole as its tooltip is allowed to be short.
        if (combo->property("elidesEntries").toBool()) return Clipped(combo, combo->currentText());
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        const int room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        QStringList texts{combo->currentText()};
        if (!combo->isEditable() && combo->count() <= kChoiceListSize)
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        for (const QString& text : texts) {
            int need = TextWidth(combo, text);
            if (!combo->itemIcon(combo->findText(text)).isNull()) need += combo->iconSize().width() + 4;
            if (need > room) {
                Fault(combo, text, need, room);
                break;
            }
        }
        Clipped(combo, combo->currentText());
    }

    void Tabs(QTabBar* bar) {
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible()) {
                Faults << QStringLiteral("%1: %2 hides tabs behind scroll arrows").arg(title_, Name(bar));
                break;
            }
        const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i)) continue;
            const QString text = PlainLayoutCheck(bar->tabText(i));
            const QRect tab = bar->tabRect(i);
            if (!bar->rect().contains(tab))
                Faults << QStringLiteral("%1: %2 tab \"%3\" lies outside its bar").arg(title_, Name(bar), text);
            Fault(bar, text, TextWidth(bar, text) + padding / 2, tab.width());
        }
    }

    QString title_;
};

// Metadata without ExifTool: the writer's layout is what is checked.
struct TNoExifTool final : TMetadataTool {
    std::vector<std::string> WritableFields() override { return {"Artist", "Title"}; }
    bool IsWritableExtension(std::string_view) override { return true; }
    void ReadValues(const std::vector<TRenInfo*>&) override {}
    TFieldWrite WriteField(const std::string&, const std::string&, const std::string& value) override {
        return {true, value};
    }
};

// Every fault on a line of its own (a test's failure message is cut short), then the verdict.
void Verify(const TLayoutCheck& check) {
    for (const QString& fault : check.Faults)
        qInfo("%s", qPrintable(fault));
    QVERIFY2(check.Faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(check.Faults.size())));
}

QSize ScreenSize() {
    const QStringList parts = qEnvironmentVariable("QORV_SCREEN", "1024x640").split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize(1024, 640);
}

void Settle(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) qWarning("%s was not shown", qPrintable(window.objectName()));
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

QStringList SampleFilesLayoutCheck(const QString& folder) {
    QDir().mkpath(folder);
    QStringList names;
    for (const char* sample : {"IMG_0001.jpg", "notes.txt", "Report final.pdf"}) {
        QFile file(folder + "/" + sample);
        file.open(QIODevice::WriteOnly);
        file.write("sample");
        names << file.fileName();
    }
    return names;
}

} // namespace

class LayoutCheckTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), ScreenSize());
        test::ResetMainWindowSettings();
        window_ = test::MakeMainWindow();
        window_->NoSaveOnClose = true;
        Settle(*window_);
        QVERIFY(samples_.isValid());
        window_->AddFiles(SampleFilesLayoutCheck(samples_.filePath("window")));
    }

    void cleanupTestCase() { window_.reset(); }

    void mainWindowAtEverySizing() {
        TLayoutCheck check;
        for (const char* sizing : {"normal", "compact", "supercompact"}) {
            Config().SetMenuSizing(sizing);
            window_->LayoutMenus();
            for (int page : {0, 1, TLeftPanelPages::kPageDetails, TLeftPanelPages::kPagePreview}) {
                window_->LeftPages().ShowPage(page);
                Settle(*window_);
                const QString title = QStringLiteral("main window, %1, page %2").arg(sizing).arg(page);
                check.Window(window_.get(), title);
                check.ToolStrip(window_->findChild<QWidget*>("pnlListMenu"), title);
            }
        }
        window_->LeftPages().ShowPage(0);
        Config().SetMenuSizing("compact");
        window_->LayoutMenus();
        Verify(check);
    }

    // The left panel pushed as narrow as it goes, in the light and the dark look, with each method's editor
    // open in turn below the title bars of others: every caption, each title bar's images and each editor
    // whole, as the panel draws them.
    void mainWindowWithMethodsAndTheLeftPanelAtItsNarrowest() {
        auto* splitter = window_->findChild<QSplitter*>();
        auto* left = window_->findChild<QWidget*>("pnlLeft");
        TMethodPanel& methods = window_->MethodPanel();
        TLayoutCheck check;
        for (const char* look : {"light", "dark"}) {
            TAppGuiHelper::SetColorModeAtStart(look);
            window_->ApplySettings();
            for (const TMethodIndexEntry& entry : GetMethodIndex()) {
                if (entry.IsSeparator()) continue;
                methods.ClearMethods();
                for (const char* id : {"newname", "replace"})
                    methods.AddMethod(id, false);
                methods.AddMethodCommand(entry.MethodId);
                splitter->setSizes({1, window_->width()});
                Settle(*window_);
                const QString title =
                    QStringLiteral("main window, narrowest left panel, %1, %2").arg(look, Q(entry.MethodId));
                QVERIFY2(left->width() >= 200, qPrintable(title));
                QVERIFY2(methods.List().At(2).EditorFrame()->isVisible(), qPrintable(title));
                check.Window(window_.get(), title);
            }
        }
        TAppGuiHelper::SetColorModeAtStart("light");
        window_->ApplySettings();
        methods.ClearMethods();
        Verify(check);
    }

    // A wide left panel without the quick-add buttons: the hints of the text editors wrap within their width
    // and get the height of every line.
    void methodsWithAWideLeftPanelAndNoQuickAdd() {
        window_->MethodPanel().ShowQuickAdd(false);
        auto* splitter = window_->findChild<QSplitter*>();
        TLayoutCheck check;
        for (const char* id : {"replace", "removepattern"}) {
            window_->MethodPanel().AddMethod(id, true);
            splitter->setSizes({520, window_->width() - 520});
            Settle(*window_);
            QCOMPARE(window_->findChild<QWidget*>("pnlLeft")->width(), 520);
            check.Window(window_.get(), QStringLiteral("main window, %1, wide left panel without quick-add").arg(id));
            window_->MethodPanel().ClearMethods();
        }
        window_->MethodPanel().ShowQuickAdd(Config().MethodQuickAdd);
        Verify(check);
    }

    // The panels under the grid after a run, in every state and together, fit the window's width: their
    // links wrap rather than widen it, so the window stays on the screen with Start batch, the palette field
    // and the panel's close button in sight, also with the left panel at its widest.
    void panelsAfterARunInEveryState() {
        const QStringList few{"/tmp/a.txt", "/tmp/b.txt"};
        struct TState {
            const char* Title;
            QStringList Failed;
            QString Stopped;
            bool ErrorsBar;
        };
        const TState states[] = {{"result", {}, {}, false},
                                 {"result with errors", few, {}, false},
                                 {"stopped result", few, "Stopped after 11546 of 30000 items", false},
                                 {"existing targets", {}, {}, true},
                                 {"stopped result and existing targets", few, "Stopped after 1 of 40 items", true}};
        auto* splitter = window_->findChild<QSplitter*>();
        const QSize screen = ScreenSize();
        TLayoutCheck check;
        for (const bool wideLeft : {false, true}) {
            for (const TState& state : states) {
                if (wideLeft) splitter->setSizes({screen.width() / 2, screen.width() / 2});
                window_->ShowBatchResult(few, state.Failed, few, {});
                window_->Runs().ResultFrame()->SetStoppedText(state.Stopped);
                window_->ShowErrorsPanel(state.ErrorsBar);
                Settle(*window_);
                const QString title =
                    QStringLiteral("main window, %1%2").arg(state.Title, wideLeft ? ", wide left" : "");
                check.Window(window_.get(), title);
                if (window_->frameGeometry().width() > screen.width())
                    check.Faults << QStringLiteral("%1: %2 px wide").arg(title).arg(window_->frameGeometry().width());
                for (const char* name : {"btnStartBatch", "btnClose"}) {
                    auto* widget = window_->findChild<QWidget*>(name);
                    if (widget && widget->visibleRegion().boundingRect() != widget->rect())
                        check.Faults << QStringLiteral("%1: %2 is not whole in sight").arg(title, name);
                }
            }
        }
        window_->ShowErrorsPanel(false);
        window_->ShowLastResultPanel(false);
        Verify(check);
    }

    void everyDialog() {
        TBatchList items;
        for (const QString& name : SampleFilesLayoutCheck(samples_.filePath("dialogs")))
            items.Add(std::make_unique<TRenInfo>(S(name), true));
        TRunContext context;
        const TBatchMethodCondition condition;
        QWidget* owner = window_.get();
        const TColumnList* columns = window_->Grid().Helper().Columns();
        QVERIFY(columns);
        const std::vector<std::pair<const char*, std::function<QDialog*()>>> dialogs = {
            {"about", [&] { return new TAbout(owner); }},
            {"add folder", [&] { return new TAddDir(owner); }},
            {"add folder choice", [&] { return new TfrmAddFolderChoice(owner); }},
            {"column chooser", [&] { return new TColumnChooserDialog(owner, Config().FileColumns, true, {"Artist"}); }},
            {"command line", [&] { return new TCommandLineDialog(owner, "/usr/bin/qorvc"); }},
            {"csv import", [&] { return new TfrmCSVImport(owner, false); }},
            {"csv data", [&] { return new TfrmCSVImportData(owner, items.Items()); }},
            {"export", [&] { return new TfrmExport(owner, *columns, items); }},
            {"first use", [&] { return new TfrmFirstUse(owner); }},
            {"gps values", [&] { return new TGPSValuesForm(owner, items); }},
            {"text field value", [&] { return new TInsertTagWnd(owner); }},
            {"metadata writer",
             [&] { return new TMetaDataBatchForm(owner, items, context, std::make_shared<TNoExifTool>()); }},
            {"method condition", [&] { return new TMethodConditionDialog(condition, owner); }},
            {"name collision rule", [&] { return new TfrmNameCollisionRule(owner); }},
            {"adding progress", [&] { return new TProgressAdd(owner); }},
            {"run progress", [&] { return new TProgress(owner); }},
            {"script", [&] { return new TfrmJSScript(owner); }},
            {"script console", [&] { return new TfrmJSConsole(&items, owner); }},
            {"load script", [&] { return new TfrmLoadScript(owner); }},
            {"language", [&] { return new TSelectLanguage(owner); }},
            {"settings", [&] { return new TSettingsDialog(owner); }},
            {"target file actions", [&] { return new TfrmTargetFilesAction(owner, items); }},
            {"undo", [&] { return new TUndoBatchForm(owner); }},
        };
        TLayoutCheck check;
        for (const auto& [title, make] : dialogs) {
            std::unique_ptr<QDialog> dialog(make());
            Settle(*dialog);
            // Every page of a dialog with pages.
            QList<QTabWidget*> tabs = dialog->findChildren<QTabWidget*>();
            QList<QStackedWidget*> stacks = dialog->findChildren<QStackedWidget*>();
            check.Window(dialog.get(), title);
            for (QTabWidget* pages : tabs)
                for (int page = 1; page < pages->count(); ++page) {
                    pages->setCurrentIndex(page);
                    Settle(*dialog);
                    check.Window(dialog.get(), QStringLiteral("%1, page %2").arg(title).arg(page));
                }
            if (tabs.isEmpty())
                for (QStackedWidget* pages : stacks)
                    for (int page = 1; page < pages->count(); ++page) {
                        pages->setCurrentIndex(page);
                        Settle(*dialog);
                        check.Window(dialog.get(), QStringLiteral("%1, page %2").arg(title).arg(page));
                    }
            dialog->hide();
        }
        Verify(check);
    }

    // The lists of the items a run could not take show each file's name whole, however deep its folder: what
    // does not fit is taken from the middle of the folder.
    void reportListsShowEveryFilesName() {
        const QString name = "IMG_20240701_123456 at the beach.jpg";
        const QString path = "/home/user/photos/2024/summer holiday in the mountains/day three/" + name;
        const QString error = Q(StatusText(kStatusAlreadyExists));
        TProgressError errors(window_.get());
        errors.AddRow(path, QStringLiteral("(%1) %2").arg(kStatusAlreadyExists).arg(error));
        TProgress progress(window_.get());
        progress.AddErrorRow(path, kStatusAlreadyExists, error);
        progress.ShowSummary();
        progress.ShowErrors();
        for (QDialog* window : {static_cast<QDialog*>(&errors), static_cast<QDialog*>(&progress)}) {
            Settle(*window);
            auto* list = window->findChild<QTreeWidget*>();
            QVERIFY(list && list->isVisible());
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            const int room = list->columnWidth(0) - 2 * margin;
            const QString shown = ElidedPath(path, list->fontMetrics(), room);
            QVERIFY2(shown.endsWith('/' + name) && shown.size() > name.size() + 1,
                     qPrintable(window->objectName() + ": " + shown));
            QVERIFY(list->columnWidth(0) * 2 >= list->viewport()->width());
            // The error's text is still there beside it.
            QVERIFY(list->columnViewportPosition(1) + list->fontMetrics().horizontalAdvance("(108)") <
                    list->viewport()->width());
        }
    }

    // The errors window widens to its rows, so that on a wide screen a long path and its error are read whole,
    // but never past two thirds of the screen; the language window is wide enough for its title.
    void windowsWidenToWhatTheyShow() {
        const QString path = "/home/user/photos/2024/summer holiday in the mountains/day three/IMG_20240701_123456 "
                             "at the beach.jpg";
        const QString error =
            QStringLiteral("(%1) %2").arg(kStatusAlreadyExists).arg(Q(StatusText(kStatusAlreadyExists)));
        TProgressError errors(window_.get());
        errors.AddRow(path, error);
        Settle(errors);
        const QRect screen = errors.screen()->availableGeometry();
        QVERIFY(errors.width() >= 600);
        QVERIFY(errors.width() <= std::max(600, screen.width() * 2 / 3));
        auto* list = errors.findChild<QTreeWidget*>();
        if (screen.width() >= 1600) {
            QVERIFY(list->columnWidth(0) >= list->fontMetrics().horizontalAdvance(path));
            QVERIFY(list->columnViewportPosition(1) + list->fontMetrics().horizontalAdvance(error) <=
                    list->viewport()->width());
        }
        errors.hide();

        TSelectLanguage language(window_.get());
        Settle(language);
        QVERIFY(language.width() > language.fontMetrics().horizontalAdvance(language.windowTitle()));
    }

    // Every method editor, in every mode its lists offer, fits the method panel of the window's default size
    // (1024 x 640, the panel 360 px wide): nothing stands beyond the panel's right edge, so the panel never moves
    // sideways, and a new method's title bar comes into view whole. Each closed list shows its choice whole, for
    // every choice: the editors' lists shorten a choice they have no room for with "…", and the user could not
    // tell which is set. With QORV_PANEL_SHOTS naming a folder, the window is shot there with each editor open.
    void everyMethodEditorFitsTheMethodPanel() {
        window_->showNormal();
        window_->resize(1024, 640);
        window_->LeftPages().ShowPage(0);
        // The left panel as a first start gives it (a check above narrowed it).
        window_->findChild<QSplitter*>()->setSizes({TConfig().LeftPanelWidth, 1024});
        Settle(*window_);
        QCOMPARE(window_->findChild<QWidget*>("pnlLeft")->width(), TConfig().LeftPanelWidth);
        TMethodPanel& methods = window_->MethodPanel();
        auto* scroll = window_->findChild<QScrollArea*>("pnlMethods");
        QVERIFY(scroll);
        const QString shots = qEnvironmentVariable("QORV_PANEL_SHOTS");
        QStringList faults;
        QSet<QString> cutChoices;
        const auto measure = [&](const QString& title) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            QWidget* page = scroll->widget();
            const int room = scroll->viewport()->width();
            if (page->minimumSizeHint().width() > room || page->width() > room)
                faults << QStringLiteral("%1: the methods need %2 px, the panel has %3")
                              .arg(title)
                              .arg(std::max(page->minimumSizeHint().width(), page->width()))
                              .arg(room);
            if (scroll->horizontalScrollBar()->value() != 0) faults << title + ": the panel moved sideways";
            for (int i = 0; i < methods.List().Count(); ++i)
                for (QWidget* part : {static_cast<QWidget*>(methods.List().At(i).HeaderFrame()),
                                      static_cast<QWidget*>(methods.List().At(i).EditorFrame())})
                    for (QWidget* widget : part->findChildren<QWidget*>()) {
                        if (!widget->isVisible()) continue;
                        const QRect at(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
                        if (at.left() < 0 || at.right() >= room)
                            faults << QStringLiteral("%1: %2 at %3..%4, the panel is %5 wide")
                                          .arg(title, Name(widget))
                                          .arg(at.left())
                                          .arg(at.right())
                                          .arg(room);
                        auto* list = qobject_cast<QComboBox*>(widget);
                        if (!list || list->isEditable()) continue;
                        const QString chosen = list->currentText();
                        const int need = TextWidth(list, chosen);
                        // Named once, in the first state that cuts it.
                        const QString cut = title.section(',', 0, 0) + Name(list) + chosen;
                        if (need > ChosenTextRoom(list) && !cutChoices.contains(cut)) {
                            cutChoices.insert(cut);
                            faults << QStringLiteral("%1: %2 shows \"%3\" cut, it needs %4 px, has %5")
                                          .arg(title, Name(list), chosen)
                                          .arg(need)
                                          .arg(ChosenTextRoom(list));
                        }
                    }
            if (!shots.isEmpty()) {
                // The last editor's foot in sight.
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QApplication::processEvents();
                QDir().mkpath(shots);
                window_->grab().save(shots + "/" + QString(title).replace(QRegularExpression("[^A-Za-z0-9]+"), "-") +
                                     ".png");
            }
        };
        for (const TMethodIndexEntry& entry : GetMethodIndex()) {
            if (entry.IsSeparator()) continue;
            methods.ClearMethods();
            methods.AddMethodCommand(entry.MethodId);
            TMethodFrame* frame = methods.List().At(0).EditorFrame();
            QVERIFY(frame->isVisible());
            const QString kind = Q(entry.MethodId);
            measure(kind);
            // Each choice of each list of the editor, and with each of them every choice of the other lists then
            // shown (a list may show only for some choices of another): the rows shown change with them.
            QList<QComboBox*> lists;
            for (QComboBox* list : frame->findChildren<QComboBox*>())
                if (!list->isEditable()) lists << list;
            const auto eachChoice = [&](QComboBox* list, const QString& title, const std::function<void()>& then) {
                const int chosen = list->currentIndex();
                for (int i = 0; i < list->count(); ++i) {
                    list->setCurrentIndex(i);
                    const QString at = QStringLiteral("%1, %2 %3").arg(title, list->objectName(), list->itemText(i));
                    measure(at);
                    if (then) then();
                }
                list->setCurrentIndex(chosen);
            };
            for (QComboBox* list : lists) {
                if (!list->isVisible()) continue;
                eachChoice(list, kind, [&] {
                    for (QComboBox* other : lists)
                        if (other != list && other->isVisible())
                            eachChoice(other,
                                       QStringLiteral("%1, %2 %3").arg(kind, list->objectName(), list->currentText()),
                                       {});
                });
            }
        }
        // A second Timestamp, with its date and time, added as its quick-add button adds it.
        methods.ClearMethods();
        for (int i = 0; i < 2; ++i) {
            methods.AddMethodCommand("timestamp");
            auto* setTo = methods.List().At(i).EditorFrame()->findChild<QComboBox*>("cbSetTo");
            setTo->setCurrentIndex(setTo->findText("Absolute date and time", Qt::MatchContains));
        }
        measure("two timestamps");
        methods.ClearMethods();
        for (const QString& fault : faults)
            qInfo("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

private:
    // The sample files, removed with the test.
    QTemporaryDir samples_;
    std::unique_ptr<TQorvMain> window_;
    test::TScriptedPrompter prompter_;
};

// The screen of the size asked for comes from the ctest entry: QT_QPA_PLATFORM names a screen file of that size
// (support/screen-*.json) and QORV_SCREEN says the size to check against.
QORV_GUI_TEST_MAIN(LayoutCheckTest)
#include "LayoutCheckTest.moc"
