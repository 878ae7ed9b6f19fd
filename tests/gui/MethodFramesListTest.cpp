// The List and List replace editors and the larger window that shows a copy of either.
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/MethodFrameFactory.h"
#include "gui/dialogs/MethodFrameList.h"
#include "gui/dialogs/MethodFrameListReplace.h"
#include "gui/dialogs/MethodPanelWindow.h"
#include "gui/main/WidgetPrompter.h"
#include "methods/List.h"
#include "methods/ListReplace.h"
#include "methods/MethodFactory.h"
#include "support/FileDialogUser.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <nlohmann/json.hpp>

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace qorv;
using qorv::test::ChooseFromContextMenu;
using qorv::test::ClickChild;

namespace {

// Creates the method through the factory by its id and hands ownership to a pointer of the
// requested type. If the created method is not a TMethod, the dynamic_cast yields null and so does
// the result.
template <class TMethod> std::unique_ptr<TMethod> NewMethod(const char* id) {
    std::unique_ptr<TBatchMethod> method = TBatchMethodFactory::CreateMethod(id);
    return std::unique_ptr<TMethod>(dynamic_cast<TMethod*>(method.release()));
}

// Converts the method's std::string lines to a QStringList, in the same order, so the tests can
// compare method fields with QStringList literals through QCOMPARE.
QStringList Lines(const std::vector<std::string>& lines) {
    QStringList result;
    for (const std::string& line : lines)
        result << Q(line);
    return result;
}

// A failed open is recorded as a test failure, but QVERIFY returns only from this helper, so the
// calling test goes on and its later checks fail as well.
void WriteFileMethodFramesList(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares like an empty
// one.
QByteArray ReadFileMethodFramesList(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `work` on the method panel window once it is shown modally; the work ends it with OK or Cancel.
void AnswerPanelWindow(std::function<void(TMethodPanelWnd&)> work) {
    // A zero-delay timer fires only once the event loop runs. That is inside the modal loop that
    // the following click on "btnWindow" starts, so the window is already up when this runs. The
    // call must therefore be queued before the click, which returns only after the window closes.
    QTimer::singleShot(0, [work] {
        auto* window = qobject_cast<TMethodPanelWnd*>(QApplication::activeModalWidget());
        // A failed QVERIFY returns from this lambda only, before `work` runs.
        QVERIFY(window);
        work(*window);
        // Closes a window that `work` left open, for example after one of its own checks failed,
        // so the modal loop ends and the click that opened the window can return.
        if (window->isVisible()) window->reject();
    });
}

// A frame on screen, where its buttons and menus can be clicked.
void ShowListFrame(QWidget& frame) {
    // At 480x360 the grid shows a few rows but not all forty in
    // replaceGridEditsAndScrollsAfterARightClick. Waiting for exposure makes clicks and context
    // menus land on widgets that are laid out and painted.
    frame.resize(480, 360);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
}

// One "Replace|Replace with" string per grid row, for example "a|1", so that whole grids compare
// in one QCOMPARE.
QStringList GridRows(const TReplaceValuesGrid& grid) {
    QStringList rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows << grid.CellText(row, 0) + "|" + grid.CellText(row, 1);
    return rows;
}

QStringList MethodPairs(const TBatchMethodListReplace& method) {
    QStringList pairs;
    for (std::size_t i = 0; i < method.ReplaceList.size(); ++i)
        pairs << Q(method.ReplaceList[i]) + "|" +
                     (i < method.ReplaceWithList.size() ? Q(method.ReplaceWithList[i]) : QString("<none>"));
    return pairs;
}

} // namespace

class MethodFramesListTest : public QObject {
    Q_OBJECT

private:
    // The items that Populate reads. The expected rows in populateTakesThePartApplyToSelects keep
    // "Holiday.2020" whole in every mode, unlike the other two items.
    TBatchList items_;

private slots:
    void initTestCase() {
        items_.Add(std::make_unique<TRenInfo>("/photos/IMG_01.jpg", true));
        items_.Add(std::make_unique<TRenInfo>("/photos/README", true));
        items_.Add(std::make_unique<TRenInfo>("/photos/Holiday.2020", false));
        // Frames reach the current items through this static callback. It is cleared in
        // cleanupTestCase so that it does not keep pointing into this test object after the tests.
        TMethodFrame::SetCurrentItemsSource([this] { return &items_; });
    }
    void cleanupTestCase() { TMethodFrame::SetCurrentItemsSource(nullptr); }

    // The factory picks the frame class from the method. Both frames have an empty summary, and
    // only the List replace frame has a condition button.
    void factoryMakesBothFrames() {
        auto list = TBatchMethodFactory::CreateMethod("list");
        auto listReplace = TBatchMethodFactory::CreateMethod("listreplace");
        std::unique_ptr<TMethodFrame> listFrame(CreateMethodFrame(*list, nullptr));
        std::unique_ptr<TMethodFrame> replaceFrame(CreateMethodFrame(*listReplace, nullptr));
        QVERIFY(qobject_cast<TMethodFrameList*>(listFrame.get()));
        QVERIFY(qobject_cast<TMethodFrameListReplace*>(replaceFrame.get()));
        QCOMPARE(listFrame->GetSummary(), QString());
        QCOMPARE(replaceFrame->GetSummary(), QString());
        QVERIFY(!listFrame->findChild<QToolButton*>("btnCondition"));
        QVERIFY(replaceFrame->findChild<QToolButton*>("btnCondition"));
    }

    // ---- List

    void listLoadsAndWritesBack() {
        auto method = NewMethod<TBatchMethodList>("list");
        method->NewNames = {"one", "two"};
        method->ApplyTo = TApplyTo::Extension;
        TMethodFrameList frame(*method, nullptr);
        auto* editor = frame.findChild<QsciScintilla*>("NewNames");
        QCOMPARE(editor->text(), QString("one\ntwo"));
        QCOMPARE(frame.findChild<QComboBox*>("cbApplyTo")->currentIndex(), 1);

        // Text typed in the List editor is written to NewNames at once: one append gives one
        // changed signal and the new line. The List replace grid, by contrast, writes back after a
        // delay.
        QSignalSpy changed(&frame, &TMethodFrame::changed);
        editor->append("\nthree");
        QCOMPARE(Lines(method->NewNames), QStringList({"one", "two", "three"}));
        QCOMPARE(changed.count(), 1);
        frame.findChild<QComboBox*>("cbApplyTo")->setCurrentIndex(2);
        QCOMPARE(method->ApplyTo, TApplyTo::NameAndExtension);
        QCOMPARE(changed.count(), 2);
    }

    // Each row gives a combo index and the lines Populate should produce. For example,
    // "IMG_01.jpg" becomes "IMG_01" under name and ".jpg" under extension, while "README" has no
    // extension and gives an empty line there.
    void populateTakesThePartApplyToSelects_data() {
        QTest::addColumn<int>("applyTo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name") << 0 << QStringList({"IMG_01", "README", "Holiday.2020"});
        QTest::newRow("extension") << 1 << QStringList({".jpg", "", "Holiday.2020"});
        QTest::newRow("name and extension") << 2 << QStringList({"IMG_01.jpg", "README", "Holiday.2020"});
    }
    void populateTakesThePartApplyToSelects() {
        QFETCH(int, applyTo);
        QFETCH(QStringList, expected);
        // The prompter holds no answers. The empty Shown list proves that populating an empty
        // editor asks nothing.
        test::TScriptedPrompter prompter;
        auto method = NewMethod<TBatchMethodList>("list");
        method->ApplyTo = static_cast<TApplyTo>(applyTo);
        TMethodFrameList frame(*method, nullptr);
        ShowListFrame(frame);
        QSignalSpy changed(&frame, &TMethodFrame::changed);
        QVERIFY(ClickChild(frame, "btnPopulate"));
        QVERIFY(prompter.Shown.isEmpty());
        QCOMPARE(frame.Lines(), expected);
        QCOMPARE(Lines(method->NewNames), expected);
        QCOMPARE(changed.count(), 1);
    }

    // Once the editor holds text, Populate first asks. No keeps the text and emits nothing, while
    // Yes replaces it with the items' names and emits changed once.
    void populateAsksBeforeReplacingText() {
        test::TScriptedPrompter prompter;
        auto method = NewMethod<TBatchMethodList>("list");
        method->NewNames = {"keep me"};
        TMethodFrameList frame(*method, nullptr);
        ShowListFrame(frame);
        QSignalSpy changed(&frame, &TMethodFrame::changed);

        prompter.Answers = {TAnswer::No};
        QVERIFY(ClickChild(frame, "btnPopulate"));
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text,
                 QString("Populate the text box with the original names of the items in the list?"));
        QCOMPARE(frame.Lines(), QStringList({"keep me"}));
        QCOMPARE(changed.count(), 0);

        prompter.Answers = {TAnswer::Yes};
        QVERIFY(ClickChild(frame, "btnPopulate"));
        QCOMPARE(Lines(method->NewNames), QStringList({"IMG_01", "README", "Holiday.2020"}));
        QCOMPARE(changed.count(), 1);
    }

    // The file starts with a UTF-8 byte order mark and mixes CRLF and LF. The loaded lines show
    // the mark and the line ends dropped, each path cut to its file name, the space in "c d.txt"
    // kept and the empty line kept as an entry. No entry comes after the final newline.
    void loadListKeepsFileNamesOnly() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        const QString path = folder.filePath("names.txt");
        WriteFileMethodFramesList(path, "\xEF\xBB\xBF/home/ann/a.jpg\r\nb.png\n\nsub/dir/c d.txt\n");
        auto method = NewMethod<TBatchMethodList>("list");
        method->NewNames = {"old"};
        TMethodFrameList frame(*method, nullptr);
        ShowListFrame(frame);
        QSignalSpy changed(&frame, &TMethodFrame::changed);

        // Files is empty here, so the prompter answers the open dialog as if the user cancelled
        // it.
        QVERIFY(ClickChild(frame, "btnLoad")); // cancelled: nothing changes
        QCOMPARE(Lines(method->NewNames), QStringList({"old"}));
        // One list of paths per open dialog: the next dialog returns this single file.
        prompter.Files = {{path}};
        QVERIFY(ClickChild(frame, "btnLoad"));
        QCOMPARE(Lines(method->NewNames), QStringList({"a.jpg", "b.png", "", "c d.txt"}));
        QCOMPARE(frame.Lines(), Lines(method->NewNames));
        QCOMPARE(changed.count(), 1);
    }

    // Lines are saved joined by LF with a final LF, and the empty entry is kept: {"a.jpg", "",
    // "b.png"} is written as "a.jpg\n\nb.png\n". A new file is written without a question.
    void saveListAsksBeforeOverwriting() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto method = NewMethod<TBatchMethodList>("list");
        method->NewNames = {"a.jpg", "", "b.png"};
        TMethodFrameList frame(*method, nullptr);
        ShowListFrame(frame);

        const QString fresh = folder.filePath("fresh.txt");
        prompter.SaveNames = {fresh};
        QVERIFY(ClickChild(frame, "btnSave"));
        QVERIFY(prompter.Shown.isEmpty());
        QCOMPARE(ReadFileMethodFramesList(fresh), QByteArray("a.jpg\n\nb.png\n"));

        const QString existing = folder.filePath("existing.txt");
        WriteFileMethodFramesList(existing, "before");
        prompter.SaveNames = {existing};
        // The file exists, so Save asks a Confirmation. No leaves its content "before".
        prompter.Answers = {TAnswer::No};
        QVERIFY(ClickChild(frame, "btnSave"));
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Confirmation);
        QCOMPARE(prompter.Shown[0].Text, "Overwrite file?\n\nYou are about to overwrite the file \"" + existing +
                                             "\". Do you want to continue?");
        QCOMPARE(ReadFileMethodFramesList(existing), QByteArray("before"));

        prompter.SaveNames = {existing};
        prompter.Answers = {TAnswer::Yes};
        QVERIFY(ClickChild(frame, "btnSave"));
        QCOMPARE(ReadFileMethodFramesList(existing), QByteArray("a.jpg\n\nb.png\n"));
    }

    // Through the program's own file dialog: saving over an existing file asks once, with the frame's question.
    void saveListOverAFileAsksOnce() {
        // Uses the program's real prompter and a scripted user of its file dialog instead of
        // TScriptedPrompter. The single entry in Questions shows that the overwrite question is
        // asked once, and not again by the dialog itself.
        QTemporaryDir folder;
        const QString existing = folder.filePath("existing.txt");
        WriteFileMethodFramesList(existing, "before");
        auto method = NewMethod<TBatchMethodList>("list");
        method->NewNames = {"a.jpg"};
        TMethodFrameList frame(*method, nullptr);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        TWidgetPrompter boxes;
        SetPrompter(&boxes);
        test::TFileDialogUser user;
        user.Names = {existing};
        // The file dialog and the question are modal, so the save has finished by the time the
        // click returns. The global prompter is reset right after so that later tests do not reach
        // this local object.
        QTest::mouseClick(frame.findChild<QPushButton*>("btnSave"), Qt::LeftButton);
        SetPrompter(nullptr);
        QCOMPARE(user.Questions, QStringList{"Overwrite file?\n\nYou are about to overwrite the file \"" + existing +
                                             "\". Do you want to continue?"});
        QCOMPARE(ReadFileMethodFramesList(existing), QByteArray("a.jpg\n"));
    }

    void pairRenamingAdviceFollowsTheSetting() {
        auto method = NewMethod<TBatchMethodList>("list");
        TMethodFrameList frame(*method, nullptr);
        auto* message = frame.findChild<QLabel*>("pnlMsg");
        // Config is shared by all tests, so PairRename is saved and restored. UpdateHints has to
        // be called after each change, because the label shows the setting as it was at the last
        // call.
        const bool saved = Config().PairRename;
        Config().PairRename = true;
        frame.UpdateHints();
        QCOMPARE(message->text(), QString("It is recommended to turn off pair renaming when using this method."));
        QVERIFY(!message->isHidden());
        Config().PairRename = false;
        frame.UpdateHints();
        QVERIFY(message->text().isEmpty());
        QVERIFY(message->isHidden());
        Config().PairRename = saved;
    }

    // In the panel, the List frame hides its Find command and offers the larger window instead.
    // The window shows a copy of the frame: OK copies the text back with one changed signal, while
    // Cancel drops it.
    void listWindowFindsAndCopiesBackOnOk() {
        auto method = NewMethod<TBatchMethodList>("list");
        method->NewNames = {"alpha", "beta", "Gamma"};
        TMethodFrameList frame(*method, nullptr);
        ShowListFrame(frame);
        auto* find = frame.findChild<QAction*>("mniFind");
        QVERIFY(!find->isVisible());
        QVERIFY(!frame.findChild<QToolButton*>("btnWindow")->isHidden());
        // In the panel the editor has no find row: Ctrl+F does nothing there.
        auto* panelEditor = frame.findChild<QsciScintilla*>("NewNames");
        panelEditor->setFocus();
        QTest::keyClick(panelEditor, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(frame.findChild<QWidget*>("pnlFind")->isHidden());
        QSignalSpy changed(&frame, &TMethodFrame::changed);

        AnswerPanelWindow([](TMethodPanelWnd& window) {
            QCOMPARE(window.windowTitle(), QString("List"));
            auto* copy = qobject_cast<TMethodFrameList*>(window.Frame());
            QVERIFY(copy && copy->ShownInWindow());
            QVERIFY(copy->findChild<QToolButton*>("btnWindow")->isHidden());
            auto* copyFind = copy->findChild<QAction*>("mniFind");
            QVERIFY(copyFind->isVisible());
            QCOMPARE(copyFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
            auto* editor = copy->findChild<QsciScintilla*>("NewNames");
            auto* findRow = copy->findChild<QWidget*>("pnlFind");
            // Its owner, the frame, is a window of its own here: Qt counts the dialog active while its owner is,
            // before the dialog has the focus.
            window.activateWindow();
            QTRY_VERIFY(window.isActiveWindow());
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
            QVERIFY(!findRow->isHidden());
            // Escape closes the find row, not the window.
            QTest::keyClick(copy->findChild<QLineEdit*>("edtFind"), Qt::Key_Escape);
            QVERIFY(findRow->isHidden());
            QVERIFY(window.isVisible());
            // The editor's context menu offers Find in the window.
            QVERIFY(ChooseFromContextMenu(editor->viewport(), {"mniFind"}));
            QVERIFY(!findRow->isHidden());
            // The search starts at the cursor. "GAMMA" finding "Gamma" shows that the search
            // ignores case.
            editor->setCursorPosition(0, 0);
            copy->findChild<QLineEdit*>("edtFind")->setText("GAMMA");
            QVERIFY(ClickChild(*copy, "btnFindNext"));
            QCOMPARE(editor->selectedText(), QString("Gamma"));
            // Changes only the copy. The frame and NewNames stay as they were until OK copies them
            // back.
            editor->setText("delta\nepsilon");
            QVERIFY(ClickChild(window, "btnOK"));
        });
        QVERIFY(ClickChild(frame, "btnWindow"));
        QCOMPARE(Lines(method->NewNames), QStringList({"delta", "epsilon"}));
        QCOMPARE(frame.Lines(), QStringList({"delta", "epsilon"}));
        QCOMPARE(changed.count(), 1);

        // The text typed before Cancel is dropped: NewNames, the frame and the changed count stay
        // as after the OK above.
        AnswerPanelWindow([](TMethodPanelWnd& window) {
            window.Frame()->findChild<QsciScintilla*>("NewNames")->setText("dropped");
            QVERIFY(ClickChild(window, "btnCancel"));
        });
        QVERIFY(ClickChild(frame, "btnWindow"));
        QCOMPARE(Lines(method->NewNames), QStringList({"delta", "epsilon"}));
        QCOMPARE(frame.Lines(), QStringList({"delta", "epsilon"}));
        QCOMPARE(changed.count(), 1);
    }

    // ---- List replace

    void replaceLoadsShorterListsRowCount() {
        // The grid gets as many rows as the shorter list has, here 2. "c" has no partner and is
        // dropped, and so it is gone from the method after the next write-back.
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a", "b", "c"};
        method->ReplaceWithList = {"1", "2"};
        method->CaseSensitive = true;
        TMethodFrameListReplace frame(*method, nullptr);
        QCOMPARE(GridRows(*frame.Grid()), QStringList({"a|1", "b|2"}));
        QCOMPARE(frame.Grid()->horizontalHeaderItem(0)->text(), QString("Replace"));
        QCOMPARE(frame.Grid()->horizontalHeaderItem(1)->text(), QString("Replace with"));
        QVERIFY(frame.findChild<QCheckBox*>("chkCaseSensitive")->isChecked());
        QVERIFY(!frame.findChild<QCheckBox*>("chkRegularExpressions")->isChecked());

        QSignalSpy changed(&frame, &TMethodFrame::changed);
        // Check boxes write back at once, with one changed signal. The write-back also sets the
        // method's lists to the two rows the grid shows.
        frame.findChild<QCheckBox*>("chkRegularExpressions")->setChecked(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(method->RegularExpressions);
        QCOMPARE(MethodPairs(*method), QStringList({"a|1", "b|2"}));
    }

    // Values made of or holding "=" keep their place in the grid, in the method after the delayed
    // write-back, and through a JSON save and load.
    void replaceValuesMayHoldEqualsSigns() {
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a=b", "=", "x"};
        method->ReplaceWithList = {"c=d", "==", "y="};
        TMethodFrameListReplace frame(*method, nullptr);
        QCOMPARE(GridRows(*frame.Grid()), QStringList({"a=b|c=d", "=|==", "x|y="}));
        frame.Grid()->item(2, 0)->setText("k=v");
        // Three times the write-back delay leaves the pending write-back time to run.
        QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
        QCOMPARE(MethodPairs(*method), QStringList({"a=b|c=d", "=|==", "k=v|y="}));

        auto stored = NewMethod<TBatchMethodListReplace>("listreplace");
        stored->LoadFromJSON(method->SaveToJSON());
        QCOMPARE(MethodPairs(*stored), QStringList({"a=b|c=d", "=|==", "k=v|y="}));
    }

    // The three edits come 50 ms apart. No changed signal and no new values before the last wait
    // show that all three fall within the write-back delay. They are then written in one
    // write-back with one signal.
    void quickCellEditsAreWrittenBackOnce() {
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a", "b"};
        method->ReplaceWithList = {"1", "2"};
        TMethodFrameListReplace frame(*method, nullptr);
        QSignalSpy changed(&frame, &TMethodFrame::changed);
        frame.Grid()->item(0, 0)->setText("A");
        QTest::qWait(50);
        frame.Grid()->item(0, 1)->setText("one");
        QTest::qWait(50);
        frame.Grid()->item(1, 1)->setText("two");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(MethodPairs(*method), QStringList({"a|1", "b|2"}));
        QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(MethodPairs(*method), QStringList({"A|one", "b|two"}));
    }

    // Typing in a cell is written back a moment after the last keystroke while the cell is still being edited, as
    // in the other editors; Escape then puts back the text the cell had.
    void replaceGridFollowsTyping() {
        // A single left click on cell "1" opens its editor, found as the focused QLineEdit whose
        // parent is the grid's viewport.
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a", "b"};
        method->ReplaceWithList = {"1", "2"};
        TMethodFrameListReplace frame(*method, nullptr);
        ShowListFrame(frame);
        frame.activateWindow();
        QTRY_VERIFY(frame.isActiveWindow());
        TReplaceValuesGrid& grid = *frame.Grid();
        QSignalSpy changed(&frame, &TMethodFrame::changed);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 1)).center());
        QLineEdit* editor = nullptr;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                         return editor && editor->parentWidget() == grid.viewport();
                     },
                     5000),
                 "a click on the cell \"1\" opened no editor");
        const auto editing = [&] { return QApplication::focusWidget() == editor && editor->isVisible(); };

        // Ctrl+A selects the cell's text, so typing "one" replaces "1". The value reaches the
        // method only after a pause, while the editor stays open and focused.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "one");
        QCOMPARE(MethodPairs(*method), QStringList({"a|1", "b|2"})); // not before the pause
        QTRY_COMPARE_WITH_TIMEOUT(MethodPairs(*method), QStringList({"a|one", "b|2"}), 5000);
        QCOMPARE(changed.count(), 1);
        QVERIFY(editing());

        // The caret stays where the user types.
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClicks(editor, "xy");
        QTRY_COMPARE_WITH_TIMEOUT(MethodPairs(*method), QStringList({"a|xyone", "b|2"}), 5000);
        QCOMPARE(changed.count(), 2);
        QVERIFY(editing());

        // Escape puts "1" back in the cell at once. The method follows at the next write-back,
        // which is the third changed signal.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(grid.CellText(0, 1), QString("1"));
        QTRY_COMPARE_WITH_TIMEOUT(MethodPairs(*method), QStringList({"a|1", "b|2"}), 5000);
        QCOMPARE(changed.count(), 3);
    }

    void replaceRowCommands() {
        test::TScriptedPrompter prompter;
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a", "b"};
        method->ReplaceWithList = {"1", "2"};
        TMethodFrameListReplace frame(*method, nullptr);
        ShowListFrame(frame);
        TReplaceValuesGrid& grid = *frame.Grid();

        // Add appends an empty row, shown as "|".
        QVERIFY(ClickChild(frame, "btnAdd"));
        QCOMPARE(GridRows(grid), QStringList({"a|1", "b|2", "|"}));
        // setCurrentCell takes the row first. Remove row takes the current row whatever the
        // column, here "a|1".
        grid.setCurrentCell(0, 1);
        QVERIFY(ClickChild(frame, "btnRemove"));
        QCOMPARE(GridRows(grid), QStringList({"b|2", "|"}));
        QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
        QCOMPARE(MethodPairs(*method), QStringList({"b|2", "|"}));

        // Clear asks "Remove all rows?". No keeps both rows, and Yes empties the grid, which then
        // writes back two empty lists.
        prompter.Answers = {TAnswer::No};
        QVERIFY(ChooseFromContextMenu(grid.viewport(), {"mniClear"}));
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, QString("Remove all rows?"));
        QCOMPARE(grid.rowCount(), 2);
        prompter.Answers = {TAnswer::Yes};
        QVERIFY(ChooseFromContextMenu(grid.viewport(), {"mniClear"}));
        QCOMPARE(grid.rowCount(), 0);
        QVERIFY(ClickChild(frame, "btnRemove")); // no row left: nothing to do
        QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
        QVERIFY(method->ReplaceList.empty());
        QVERIFY(method->ReplaceWithList.empty());
    }

    // The right press makes the cell under it current, so that "Remove row" takes the row that was clicked, but
    // it opens no editor there: a second right-click on that cell must reach the grid's menu again, not the
    // editor's.
    void replaceGridRightClickStartsNoEditing() {
        test::TScriptedPrompter prompter;
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a", "b"};
        method->ReplaceWithList = {"1", "2"};
        TMethodFrameListReplace frame(*method, nullptr);
        ShowListFrame(frame);
        frame.activateWindow();
        QTRY_VERIFY(frame.isActiveWindow());
        TReplaceValuesGrid& grid = *frame.Grid();
        const auto cellAt = [&](int row) { return grid.visualRect(grid.model()->index(row, 0)).center(); };
        // True while any line editor in the viewport is visible, that is, while a cell is being
        // edited.
        const auto editorOpen = [&] {
            const QList<QLineEdit*> editors = grid.viewport()->findChildren<QLineEdit*>();
            return std::any_of(editors.begin(), editors.end(), [](QLineEdit* editor) { return editor->isVisible(); });
        };
        // The menu opens during the press, so what is open beside it is what the press did.
        const auto rightClick = [&](int row, const QString& entry) {
            // The menu opens during the right press, so checking for an editor inside the menu
            // callback sees what the press itself did. The lambda returns an empty string on
            // success and a description of the fault otherwise.
            bool editorBesideMenu = false;
            bool chosen = false;
            const auto choose = test::WhenMenu([&](QMenu& menu) {
                editorBesideMenu = editorOpen();
                chosen = test::ClickMenuPath(menu, {entry});
                // Closes a menu that lacks the entry, so the wait below runs out instead of
                // hanging on an open menu.
                if (!chosen) menu.close();
            });
            if (!test::RightClick(grid.viewport(), cellAt(row))) return QString("the grid could not be right-clicked");
            if (!QTest::qWaitFor([&] { return chosen; }, 5000)) return "the grid's menu offered no " + entry;
            if (editorBesideMenu) return QString("the right-click opened an editor");
            return QString();
        };

        // The second right-click lands on the same cell. It must find the grid's menu again, which
        // only happens if the first click opened no editor there. No keeps the rows, so Shown
        // counts two questions.
        for (int click = 1; click <= 2; ++click) {
            prompter.Answers = {TAnswer::No};
            const QString fault = rightClick(0, "mniClear");
            QVERIFY2(fault.isEmpty(), qPrintable(QString("right-click %1 on \"a\": %2").arg(click).arg(fault)));
            QVERIFY(!editorOpen());
            QCOMPARE(grid.currentRow(), 0);
        }
        QCOMPARE(prompter.Shown.size(), 2);
        // Right-clicking row 1 makes it current, so Remove row removes "b|2" and not row 0.
        QCOMPARE(rightClick(1, "mniRemoveRow"), QString());
        QCOMPARE(GridRows(grid), QStringList({"a|1"}));
    }

    // A left click opens the cell's editor over the cell, so "click a row, then right-click it" lands on the
    // editor: the right-click ends the editing, keeps what was typed and shows the grid's commands.
    void replaceGridRightClickOnAnOpenEditorShowsTheGridMenu() {
        test::TScriptedPrompter prompter;
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a", "b", "c"};
        method->ReplaceWithList = {"1", "2", "3"};
        TMethodFrameListReplace frame(*method, nullptr);
        ShowListFrame(frame);
        frame.activateWindow();
        QTRY_VERIFY(frame.isActiveWindow());
        TReplaceValuesGrid& grid = *frame.Grid();
        const auto cellAt = [&](int row) { return grid.visualRect(grid.model()->index(row, 0)).center(); };
        const auto openEditor = [&]() -> QLineEdit* {
            for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>())
                if (editor->isVisible()) return editor;
            return nullptr;
        };

        // A left click on "b" opens its editor with the text selected, so the typed x replaces it.
        // The right-click on that editor then closes it, keeps "x" and still shows the grid's
        // Clear, which asks once.
        QVERIFY(test::ClickOn(grid.viewport(), cellAt(1)));
        QVERIFY(openEditor());
        QTest::keyClick(openEditor(), Qt::Key_X);
        prompter.Answers = {TAnswer::No};
        QVERIFY(ChooseFromContextMenu(grid.viewport(), {"mniClear"}, cellAt(1)));
        QCOMPARE(prompter.Shown.size(), 1);
        QVERIFY(!openEditor());
        QCOMPARE(GridRows(grid), QStringList({"a|1", "x|2", "c|3"}));

        QVERIFY(test::ClickOn(grid.viewport(), cellAt(2)));
        QVERIFY(openEditor());
        // Removing the row whose cell is being edited removes that row. QTRY_COMPARE waits for the
        // delayed write-back to reach the method.
        QVERIFY(ChooseFromContextMenu(grid.viewport(), {"mniRemoveRow"}, cellAt(2)));
        QCOMPARE(GridRows(grid), QStringList({"a|1", "x|2"}));
        QTRY_COMPARE(MethodPairs(*method), QStringList({"a|1", "x|2"}));
    }

    // The right press keeps the cell it makes current from editing and from scrolling, for that press alone:
    // after it, a cell reached by a click or by keys opens its editor and is scrolled into view as before.
    void replaceGridEditsAndScrollsAfterARightClick_data() {
        // The cell is reached either by a left click on row 4 or by Ctrl+End, which goes to the
        // last row, 39.
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("left click") << false;
        QTest::newRow("Ctrl+End") << true;
    }

    void replaceGridEditsAndScrollsAfterARightClick() {
        QFETCH(bool, byKeys);
        test::TScriptedPrompter prompter;
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        // Forty rows, so that row 39 lies outside the 480x360 view and reaching it needs a scroll.
        for (int row = 0; row < 40; ++row) {
            method->ReplaceList.push_back("find" + std::to_string(row));
            method->ReplaceWithList.push_back("put" + std::to_string(row));
        }
        TMethodFrameListReplace frame(*method, nullptr);
        ShowListFrame(frame);
        frame.activateWindow();
        QTRY_VERIFY(frame.isActiveWindow());
        TReplaceValuesGrid& grid = *frame.Grid();
        const auto cell = [&](int row) { return grid.model()->index(row, 0); };
        // Counts as editing only when a visible line editor is set on the current index.
        const auto editorOpen = [&] {
            const auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
            return editor && editor->isVisible();
        };
        QVERIFY(!grid.viewport()->rect().contains(grid.visualRect(cell(39))));

        prompter.Answers = {TAnswer::No};
        // The right press makes row 2 current without opening an editor. The checks that follow
        // prove that this holds for that press only.
        QVERIFY(ChooseFromContextMenu(grid.viewport(), {"mniClear"}, grid.visualRect(cell(2)).center()));
        QCOMPARE(grid.currentRow(), 2);
        QVERIFY(!editorOpen());

        const int target = byKeys ? 39 : 4;
        if (byKeys)
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        else
            QVERIFY(test::ClickOn(grid.viewport(), grid.visualRect(cell(target)).center()));
        QCOMPARE(grid.currentRow(), target);
        QVERIFY(editorOpen());
        // The newly current cell is editing and has been scrolled into the viewport.
        QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
    }

    void moveButtonsKeepRowsInRange() {
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a", "b", "c", "d"};
        method->ReplaceWithList = {"1", "2", "3", "4"};
        TMethodFrameListReplace frame(*method, nullptr);
        TReplaceValuesGrid& grid = *frame.Grid();
        // The move buttons show only once the frame is marked as shown in the window.
        QVERIFY(frame.findChild<QWidget*>("pnlMoveControls")->isHidden());
        frame.SetShownInWindow(true);
        QVERIFY(!frame.findChild<QWidget*>("pnlMoveControls")->isHidden());
        ShowListFrame(frame);

        const auto press = [&](const char* name) { QVERIFY(ClickChild(frame, name)); };
        // Row 2 ("c"), column 1. The moves keep that column and follow the moved row. Top gives
        // c,a,b,d, Up at the top changes nothing, Down gives a,c,b,d, Bottom gives a,b,d,c, Down
        // at the bottom changes nothing, and Up gives a,b,c,d.
        grid.setCurrentCell(2, 1);
        press("mniListTop");
        QCOMPARE(GridRows(grid), QStringList({"c|3", "a|1", "b|2", "d|4"}));
        QCOMPARE(grid.currentRow(), 0);
        QCOMPARE(grid.currentColumn(), 1);
        press("mniListUp"); // already at the top
        QCOMPARE(GridRows(grid), QStringList({"c|3", "a|1", "b|2", "d|4"}));
        press("mniListDown");
        QCOMPARE(GridRows(grid), QStringList({"a|1", "c|3", "b|2", "d|4"}));
        QCOMPARE(grid.currentRow(), 1);
        press("mniListBottom");
        QCOMPARE(GridRows(grid), QStringList({"a|1", "b|2", "d|4", "c|3"}));
        press("mniListDown"); // already at the bottom
        press("mniListUp");
        QCOMPARE(GridRows(grid), QStringList({"a|1", "b|2", "c|3", "d|4"}));
        QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
        QCOMPARE(MethodPairs(*method), QStringList({"a|1", "b|2", "c|3", "d|4"}));
    }

    // Find walks cells left to right, then down, starting after the current cell. It ignores case
    // and does not wrap to the top. QPoint holds (column, row), while setCurrentCell takes (row,
    // column).
    void findGoesForwardWithoutWrapping() {
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"Cat", "dog", "bird"};
        method->ReplaceWithList = {"kitten", "CATalog", "x"};
        TMethodFrameListReplace frame(*method, nullptr);
        frame.SetShownInWindow(true);
        ShowListFrame(frame);
        TReplaceValuesGrid& grid = *frame.Grid();
        const auto current = [&] { return QPoint(grid.currentColumn(), grid.currentRow()); };
        grid.setFocus();
        // Ctrl+F on the grid shows the find row, since the frame is marked as shown in the window.
        QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
        auto* findText = frame.findChild<QLineEdit*>("edtFind");
        QVERIFY(findText->isVisible());
        const auto findNext = [&](const QString& text) {
            findText->setText(text);
            QVERIFY(ClickChild(frame, "btnFindNext"));
        };

        grid.setCurrentCell(0, 0);
        // "Cat" in the current cell is skipped. The next hit is "CATalog" at row 1, column 1.
        findNext("cat"); // the current cell itself is passed over
        QCOMPARE(current(), QPoint(1, 1));
        // From (1,1), only "bird" and "x" follow and neither matches, so the current cell stays.
        findNext("CAT"); // no more hits below: the first row's match is not reached again
        QCOMPARE(current(), QPoint(1, 1));
        findNext("");
        QCOMPARE(current(), QPoint(1, 1));
        // From row 0, column 1 ("kitten"), "dog" and "CATalog" hold no "i", so the hit is "bird"
        // at row 2, column 0.
        grid.setCurrentCell(0, 1);
        findNext("i");
        QCOMPARE(current(), QPoint(0, 2));
        // Row 2, column 1 is the last cell, so "dog" in row 1 is not found again.
        grid.setCurrentCell(2, 1);
        findNext("dog");
        QCOMPARE(current(), QPoint(1, 2));
    }

    void replaceWindowCopiesBackOnOkOnly() {
        auto method = NewMethod<TBatchMethodListReplace>("listreplace");
        method->ReplaceList = {"a"};
        method->ReplaceWithList = {"1"};
        TMethodFrameListReplace frame(*method, nullptr);
        ShowListFrame(frame);
        QVERIFY(!frame.findChild<QAction*>("mniFind")->isVisible());
        // An edit still waiting for its write-back goes into the copy.
        frame.Grid()->item(0, 1)->setText("one");
        QSignalSpy changed(&frame, &TMethodFrame::changed);

        AnswerPanelWindow([](TMethodPanelWnd& window) {
            QCOMPARE(window.windowTitle(), QString("List replace"));
            auto* copy = qobject_cast<TMethodFrameListReplace*>(window.Frame());
            QVERIFY(copy && copy->ShownInWindow());
            QVERIFY(copy->findChild<QAction*>("mniFind")->isVisible());
            QCOMPARE(GridRows(*copy->Grid()), QStringList({"a|one"}));
            QVERIFY(ClickChild(*copy, "btnAdd"));
            // Fills the empty row that Add appended as row 1.
            copy->Grid()->setItem(1, 0, new QTableWidgetItem("b"));
            copy->Grid()->setItem(1, 1, new QTableWidgetItem("2"));
            QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
            QVERIFY(ClickChild(window, "btnOK"));
        });
        QVERIFY(ClickChild(frame, "btnWindow"));
        QCOMPARE(MethodPairs(*method), QStringList({"a|one", "b|2"}));
        QCOMPARE(GridRows(*frame.Grid()), QStringList({"a|one", "b|2"}));
        QCOMPARE(changed.count(), 2); // the pending edit, then what the window changed
        // No more changed signals come later: the pending write-back ran once, before the copy was
        // made.
        QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
        QCOMPARE(changed.count(), 2);

        AnswerPanelWindow([](TMethodPanelWnd& window) {
            auto* copy = qobject_cast<TMethodFrameListReplace*>(window.Frame());
            // Clearing the copy and letting its write-back run does not reach the method, because
            // Cancel copies nothing back.
            copy->Grid()->setRowCount(0);
            QTest::qWait(TMethodFrameListReplace::kValuesDelayMs * 3);
            QVERIFY(ClickChild(window, "btnCancel"));
        });
        QVERIFY(ClickChild(frame, "btnWindow"));
        QCOMPARE(MethodPairs(*method), QStringList({"a|one", "b|2"}));
        QCOMPARE(changed.count(), 2);
    }
};

QORV_GUI_TEST_MAIN(MethodFramesListTest)
#include "MethodFramesListTest.moc"
