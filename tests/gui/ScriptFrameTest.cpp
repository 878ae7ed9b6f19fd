// The Script method's editor frame and its windows: applying the script, completion, the log count, the
// pre-batch script, the console's filters and the question asked when a method list with a script is loaded.
#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/core/ScriptCompletion.h"
#include "gui/core/ScriptConsoleFilter.h"
#include "gui/dialogs/JSConsoleWindow.h"
#include "gui/dialogs/JSScriptWindow.h"
#include "gui/dialogs/LoadScriptWindow.h"
#include "gui/dialogs/MethodFrameFactory.h"
#include "gui/dialogs/MethodFrameScript.h"
#include "methods/Script.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <memory>

using namespace qorv;

namespace {

// Answers the next modal dialog of type T from inside its event loop; any other dialog is a failure.
template <class T> void AnswerNextDialogScriptFrame(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            // When some other dialog is up instead, it is rejected so its event loop returns and
            // the test cannot hang; QFAIL then leaves the lambda, so `answer` is never called with
            // a null dialog.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
            QFAIL("the expected dialog was not shown");
        }
        // The callback must itself close the dialog (OK, Close or Escape), or the modal call that
        // opened it never returns to the test.
        answer(*dialog);
    });
}

// Fails (and closes it) when a modal dialog opens within the test's next event loop turns.
struct TNoDialog {
    // Set only by the queued check in the constructor, so it means something only after the test
    // has let the event loop turn, as both uses do with QTest::qWait(10).
    bool Shown = false;
    TNoDialog() {
        // The lambda captures `this`, so the object must stay in scope until the queued check has
        // run; both callers keep it alive across a qWait.
        QTimer::singleShot(0, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                Shown = true;
                dialog->reject();
            }
        });
    }
};

// `frame` is declared after `method`, so it is destroyed first and never outlives the method it
// was built for.
struct TFrameFixtureScriptFrame {
    TBatchMethodScript method;
    std::unique_ptr<TMethodFrameScript> frame;
    TFrameFixtureScriptFrame() {
        // This starting text is what the typing and script-window tests compare against before
        // they edit anything.
        method.Script = "return 'a';";
        frame = std::make_unique<TMethodFrameScript>(method, nullptr);
    }
    // Looks a child up by object name; the tests dereference the result directly, so a renamed
    // widget shows up as a crash, not a failed check.
    template <class T> T* Child(const char* name) const { return frame->findChild<T*>(name); }
    QsciScintilla* Editor() const { return frame->Editor(); }
    // SCI_AUTOCACTIVE is nonzero while Scintilla's autocompletion list is open.
    bool ListShown() const { return Editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE) != 0; }
};

// A list of files under /data, each prepared as a run prepares it.
std::unique_ptr<TBatchList> ListOf(const QStringList& paths) {
    auto list = std::make_unique<TBatchList>();
    for (const QString& path : paths) {
        auto item = std::make_unique<TRenInfo>(S(path), true);
        // The new name starts as Name followed by Extension, so before a script runs each item
        // would keep its present name.
        item->NewName = item->Name + item->Extension;
        item->SetStatus(kStatusOk);
        list->Add(std::move(item));
    }
    return list;
}

// Runs with a fresh method and context, separate from any fixture's method; the log button and
// console tests still see this run, so they read the most recent run rather than one frame's own
// method.
void RunScript(const char* script, TBatchList* list) {
    TBatchMethodScript method;
    method.Script = script;
    TRenInfoRefs refs;
    // A null list gives an empty set of items, so the script runs over nothing.
    for (int i = 0; list && i < list->Count(); ++i)
        refs.push_back(&list->GetItem(i));
    TRunContext context;
    method.Apply(refs, true, context);
}

// Writes a two-method list (a replace, then a script whose "active" flag is chosen here) and
// returns its path, or an empty string when the file cannot be opened.
QString WriteMethodList(const QTemporaryDir& folder, bool scriptActive) {
    const QString path = folder.filePath("script.qorv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    // %1 becomes the JSON literal true or false; the raw string keeps the quotes of the JSON
    // intact.
    file.write(QStringLiteral(R"({"type": "preset", "methods": [
        {"methodname": "replace", "search": "a", "replace": "b"},
        {"methodname": "script", "active": %1, "script": "return 'x';"}]})")
                   .arg(scriptActive ? "true" : "false")
                   .toUtf8());
    return path;
}

} // namespace

class ScriptFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test slot, so settings changed by one test should not leak into the next.
    void init() { test::ResetMainWindowSettings(); }

    // The factory chooses the frame type from the method it is given; a new script method has an
    // empty summary.
    void factoryMakesTheScriptFrame() {
        TBatchMethodScript method;
        std::unique_ptr<TMethodFrame> frame(CreateMethodFrame(method, nullptr));
        QVERIFY(dynamic_cast<TMethodFrameScript*>(frame.get()));
        QCOMPARE(frame->GetSummary(), QString());
    }

    // Before any run there is no log to count; after one, its lines and its error are counted.
    void logButtonCountsTheLastRun() {
        TFrameFixtureScriptFrame fixture;
        auto* log = fixture.Child<QPushButton>("btnLog");
        // Before any run there is nothing to count, so the caption carries no number at all,
        // unlike the "(0)" of a run that logged nothing.
        fixture.frame->UpdateHints();
        QCOMPARE(log->text(), QString("Log..."));

        auto list = ListOf({"/data/a.txt", "/data/b.txt", "/data/c.txt"});
        // Each of the three items logs one line and item index 2 then throws, so the count is 3
        // lines plus 1 error = 4, and the caption turns bold.
        RunScript("log('line ' + index); if (index == 2) throw new Error('boom');", list.get());
        fixture.frame->UpdateHints();
        QCOMPARE(log->text(), QString("Log... (4)"));
        QVERIFY(log->font().bold());

        // This run logs nothing and throws nothing, giving "(0)" in normal weight.
        RunScript("return item.newBasename;", list.get());
        fixture.frame->UpdateHints();
        QCOMPARE(log->text(), QString("Log... (0)"));
        QVERIFY(!log->font().bold());
    }

    void typingChangesNothingUntilApplied() {
        TFrameFixtureScriptFrame fixture;
        QSignalSpy changes(fixture.frame.get(), &TMethodFrame::changed);
        auto* apply = fixture.Child<QPushButton>("btnApply");
        QCOMPARE(fixture.Editor()->text(), QString("return 'a';"));
        // Apply starts disabled because the editor still matches the method's script.
        QVERIFY(!apply->isEnabled());

        fixture.Editor()->setFocus();
        // Ctrl+End moves the caret to the very end, so the typed text is appended, giving "return
        // 'a'; //x".
        QTest::keyClick(fixture.Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(fixture.Editor(), " //x");
        // Typing only enables Apply; the method and the changed signal are untouched until the
        // text is applied.
        QVERIFY(apply->isEnabled());
        QCOMPARE(fixture.method.Script, std::string("return 'a';"));
        QCOMPARE(changes.count(), 0);

        // Ctrl+Return applies, copying the editor text into the method, emitting changed once and
        // disabling Apply again.
        QTest::keyClick(fixture.Editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(fixture.method.Script, std::string("return 'a'; //x"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(!apply->isEnabled());
        // With nothing to apply Ctrl+Enter tells of no change.
        QTest::keyClick(fixture.Editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(changes.count(), 1);

        QTest::keyClicks(fixture.Editor(), "y");
        // Clicking Apply behaves like Ctrl+Return: one more change, with the typed "y" now at the
        // end of the script.
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(changes.count(), 2);
        QVERIFY(Q(fixture.method.Script).endsWith("y"));

        // The apply-to list writes at once.
        fixture.Child<QComboBox>("cbApplyTo")->setCurrentIndex(2);
        QCOMPARE(fixture.method.ApplyTo, TApplyTo::NameAndExtension);
        QCOMPARE(changes.count(), 3);
    }

    void preBatchScriptStoredOnOkOnly() {
        TFrameFixtureScriptFrame fixture;
        QSignalSpy changes(fixture.frame.get(), &TMethodFrame::changed);
        auto* preScript = fixture.Child<QPushButton>("btnPreScript");
        QVERIFY(!preScript->font().bold());
        // Left unapplied on purpose, so the test can check what happens to the per-item text when
        // the pre-batch window is closed.
        fixture.Editor()->setText("return 'typed';");

        AnswerNextDialogScriptFrame<TfrmJSScript>([](TfrmJSScript& window) {
            // The shared script window shows the pre-batch description here, not the per-item one.
            QVERIFY(window.findChild<QLabel*>("lblDescriptionPreScript")->isVisibleTo(&window));
            QVERIFY(!window.findChild<QLabel*>("lblDescriptionScript")->isVisibleTo(&window));
            window.SetScript("var n = 1;");
            // Escape discards the edit: no pre-batch script is stored and no change is signalled.
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        QTest::mouseClick(preScript, Qt::LeftButton);
        // Nothing is stored and the button stays in normal weight.
        QCOMPARE(fixture.method.PreScript, std::string());
        QCOMPARE(changes.count(), 0);

        AnswerNextDialogScriptFrame<TfrmJSScript>([](TfrmJSScript& window) {
            window.SetScript("var n = 1;");
            QTest::mouseClick(window.findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        });
        QTest::mouseClick(preScript, Qt::LeftButton);
        // Close stores the pre-batch script; the button turning bold marks that one is set.
        QCOMPARE(fixture.method.PreScript, std::string("var n = 1;"));
        // The per-item script typed so far goes in with it, as one change.
        QCOMPARE(fixture.method.Script, std::string("return 'typed';"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(preScript->font().bold());
        // The pending per-item text was taken in by the same change, so Apply has nothing left to
        // do.
        QVERIFY(!fixture.Child<QPushButton>("btnApply")->isEnabled());

        // A pre-batch script of blanks counts as none.
        AnswerNextDialogScriptFrame<TfrmJSScript>([](TfrmJSScript& window) {
            // Reopening shows the stored pre-batch script.
            QCOMPARE(window.Script(), QString("var n = 1;"));
            window.SetScript("  \n");
            QTest::mouseClick(window.findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        });
        QTest::mouseClick(preScript, Qt::LeftButton);
        // After a whitespace-only script is stored, the bold mark goes away.
        QVERIFY(!preScript->font().bold());
    }

    void scriptWindowEditsThePerItemScript() {
        TFrameFixtureScriptFrame fixture;
        QSignalSpy changes(fixture.frame.get(), &TMethodFrame::changed);
        AnswerNextDialogScriptFrame<TfrmJSScript>([](TfrmJSScript& window) {
            // The window frames the per-item script as the body of a function of index and item.
            QCOMPARE(window.findChild<QLabel*>("lblScriptBegin")->text(), QString("function(index, item) {"));
            QCOMPARE(window.findChild<QLabel*>("lblScriptEnd")->text(), QString("}"));
            QCOMPARE(window.Script(), QString("return 'a';"));
            window.SetScript("return 'b';");
            QTest::mouseClick(window.findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        });
        QTest::mouseClick(fixture.Child<QToolButton>("btnWindow"), Qt::LeftButton);
        // Closing copies the edited script into both the frame's editor and the method, as a
        // single change.
        QCOMPARE(fixture.Editor()->text(), QString("return 'b';"));
        QCOMPARE(fixture.method.Script, std::string("return 'b';"));
        QCOMPARE(changes.count(), 1);
    }

    void scriptWindowFindsForwardIgnoringCase() {
        TfrmJSScript window(nullptr);
        window.SetScript("var Name = 1;\nreturn name;");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* find = window.findChild<QWidget*>("pnlFind");
        QVERIFY(!find->isVisible());
        window.Editor()->setFocus();
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(find->isVisible());
        auto* text = window.findChild<QLineEdit*>("edtFind");
        // QTRY is used because the find box may get focus only after further event processing.
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClicks(text, "name");
        QTest::keyClick(text, Qt::Key_Return);
        // Searching for "name" selects "Name", which shows that case is ignored.
        QCOMPARE(window.Editor()->selectedText(), QString("Name"));
        QTest::keyClick(text, Qt::Key_Return);
        int line = -1, index = -1;
        window.Editor()->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QVERIFY(window.isVisible()); // Enter in the find box never closes the window
        // Escape in the find box hides only the panel; the window stays open.
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        QVERIFY(window.isVisible());
    }

    void completionCuts() {
        // Checks what completion inserts for each entry: text after ": " and any "[readonly]" are
        // dropped, most parameter lists become "()", the metadata entries keep their argument, and
        // a bare word stays as it is.
        const std::pair<const char*, const char*> cases[] = {
            {"name(a, b): description", "name()"},
            {"readFileLines(filename): array", "readFileLines()"},
            {"log(str)", "log()"},
            {"metadata(key): string", "metadata(key)"},
            {"metadata('Date Taken'): string", "metadata('Date Taken')"},
            {"prop: description", "prop"},
            {"currentIndex: integer [readonly]", "currentIndex"},
            {"plain", "plain"},
        };
        for (const auto& [entry, inserted] : cases)
            QCOMPARE(CompletionInsertText(entry), QString(inserted));
    }

    void completionOpensOnDotAndInsertsTheCut() {
        TFrameFixtureScriptFrame fixture;
        fixture.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.frame.get()));
        fixture.Editor()->setText("");
        fixture.Editor()->setFocus();
        // "x" has no entries, so typing the dot opens no list.
        QTest::keyClicks(fixture.Editor(), "x.");
        QVERIFY(!fixture.ListShown()); // no entries for an unknown object
        // The editor now holds "x.app.", and "app" is an object with entries, so the list opens.
        QTest::keyClicks(fixture.Editor(), "app.");
        QVERIFY(fixture.ListShown());
        QTest::keyClicks(fixture.Editor(), "FOR");
        // "FOR" filters the list regardless of case; accepting the entry replaces the typed prefix
        // with "formatDate()".
        fixture.Editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
        QCOMPARE(fixture.Editor()->text(), QString("x.app.formatDate()"));

        // Ctrl+Space offers the entries of the object before the dot the caret is behind.
        fixture.Editor()->setText("item.");
        // Column 5 is just after "item.", so Ctrl+Space lists item's entries.
        fixture.Editor()->setCursorPosition(0, 5);
        QTest::keyClick(fixture.Editor(), Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(fixture.ListShown());
        fixture.Editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCSELECT, "metadata(");
        fixture.Editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
        // Here the inserted text keeps the argument name, giving "metadata(fieldName)".
        QCOMPARE(fixture.Editor()->text(), QString("item.metadata(fieldName)"));

        // With suggestions switched off in Config, typing a dot no longer opens a list.
        Config().ScriptEditorSuggestions = false;
        fixture.Editor()->setText("");
        QTest::keyClicks(fixture.Editor(), "app.");
        QVERIFY(!fixture.ListShown());
    }

    void consoleFilters() {
        auto list = ListOf({"/data/Alpha.txt", "/data/beta.txt", "/data/gamma.txt"});
        // Three items each log "line <index>", and item index 2 also throws, so the console has
        // three item lines and one error.
        RunScript("log('line ' + index); if (index == 2) throw new Error('boom');", list.get());
        // Each item's log text ends in "\r\n", and filtered views join these texts as they are.
        const QString itemLines[] = {"line 0\r\n", "line 1\r\n", "line 2\r\n"};
        struct Case {
            TScriptConsoleFilter Filter;
            const char* Match;
            const char* Number;
            QString Text;
            QString Description;
        };
        const QString failed = Q(StatusText(kStatusInvalidScript)) + ": Error: boom";
        const Case cases[] = {
            {TScriptConsoleFilter::Everything, "", "", "Error: boom\nline 0\nline 1\nline 2", ""},
            {TScriptConsoleFilter::ItemNumber, "", "2", itemLines[1], failed},
            {TScriptConsoleFilter::ItemNumber, "", "0", "", ""},
            {TScriptConsoleFilter::ItemNumber, "", "4", "", ""},
            {TScriptConsoleFilter::ItemNumber, "", "x", "", ""},
            {TScriptConsoleFilter::FilenameMatch, "ALPHA", "", itemLines[0], "1 matches"},
            {TScriptConsoleFilter::FilenameMatch, "/data/", "", itemLines[0] + itemLines[1] + itemLines[2],
             "3 matches"},
            {TScriptConsoleFilter::FilenameMatch, "", "", "", "0 matches"},
            {TScriptConsoleFilter::FilenameRegex, "^/DATA/(a|g)", "", itemLines[0] + itemLines[2], "2 matches"},
            {TScriptConsoleFilter::FilenameRegex, "zzz", "", "", "0 matches"},
            {TScriptConsoleFilter::FilenameRegex, "(", "", "", "0 matches"},
        };
        for (const Case& c : cases) {
            const TScriptConsoleView view = ScriptConsoleView(list.get(), c.Filter, c.Match, c.Number);
            QCOMPARE(view.Text, c.Text);
            QCOMPARE(view.Description, c.Description);
        }
        // With no list at all, a filename filter still gives a count of 0.
        QCOMPARE(ScriptConsoleView(nullptr, TScriptConsoleFilter::FilenameMatch, "a", "").Description,
                 QString("0 matches"));
    }

    void consoleRefreshesAfterTypingStopsAndKeepsItsChoice() {
        auto list = ListOf({"/data/a.txt", "/data/b.txt"});
        RunScript("log('at ' + index);", list.get());
        // A stored filter index with no matching entry falls back to the first entry, Everything.
        Config().JsConsoleFilterIndex = 7; // no such entry
        {
            TfrmJSConsole console(list.get(), nullptr);
            auto* filter = console.findChild<QComboBox*>("cbFilter");
            auto* editor = console.findChild<QsciScintilla*>("Editor");
            auto* description = console.findChild<QLabel*>("lblDesc");
            QCOMPARE(filter->currentIndex(), 0);
            console.show();
            QVERIFY(QTest::qWaitForWindowExposed(&console));
            // Everything joins the lines with "\n", and its description label is hidden.
            QCOMPARE(editor->text(), QString("at 0\nat 1"));
            QVERIFY(!description->isVisible());

            // Entry 2 filters by filename match, showing the text box and hiding the number box;
            // the empty match reports 0 matches at once.
            filter->setCurrentIndex(2);
            QVERIFY(console.findChild<QLineEdit*>("edtMatch")->isVisible());
            QVERIFY(!console.findChild<QLineEdit*>("edtMatchNumber")->isVisible());
            QCOMPARE(description->text(), QString("0 matches"));
            QTest::keyClicks(console.findChild<QLineEdit*>("edtMatch"), "b.t");
            // The view is refreshed only after a pause in typing, so right after the keystrokes it
            // is still empty; QTRY waits for the refresh.
            QCOMPARE(editor->text(), QString()); // not yet: the typing may go on
            // "b.t" occurs in "/data/b.txt", so only the second item's line remains.
            QTRY_COMPARE(editor->text(), QString("at 1\r\n"));
            QCOMPARE(description->text(), QString("1 matches"));

            // Entry 1 filters by item number; with number box index 1 it shows item index 0's line
            // and the Ok status text.
            filter->setCurrentIndex(1);
            QVERIFY(!console.findChild<QLineEdit*>("edtMatch")->isVisible());
            QVERIFY(console.findChild<QLineEdit*>("edtMatchNumber")->isVisible());
            QCOMPARE(editor->text(), QString("at 0\r\n"));
            QCOMPARE(description->text(), Q(StatusText(kStatusOk)));
            console.findChild<QLineEdit*>("edtMatchNumber")->setText("two");
            QTest::keyClick(&console, Qt::Key_Escape);
        }
        // Closing the console stores the filter, the match text and the number box's index; the
        // typed "two" leaves that index at 1.
        QCOMPARE(Config().JsConsoleFilterIndex, 1);
        QCOMPARE(Config().JsConsoleFilterMatch, std::string("b.t"));
        QCOMPARE(Config().JsConsoleFilterMatchIndex, 1);
        // The reopened console starts from the stored choice: filter 1 with index 2 shows the
        // second item's line.
        Config().JsConsoleFilterMatchIndex = 2;
        TfrmJSConsole again(list.get(), nullptr);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.findChild<QsciScintilla*>("Editor")->text(), QString("at 1\r\n"));
    }

    void loadScriptQuestion() {
        // A fresh installation asks, offering Inactive.
        AnswerNextDialogScriptFrame<TfrmLoadScript>([](TfrmLoadScript& dialog) {
            // Right after settings are reset, the dialog preselects Inactive.
            QVERIFY(dialog.findChild<QRadioButton*>("rbInactive")->isChecked());
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        // OK returns the chosen answer, and the question stays switched on.
        QCOMPARE(TfrmLoadScript::AskScriptState(nullptr), TScriptLoadAnswer::Inactive);
        QVERIFY(Config().ScriptLoadAsk);

        // Skip cannot be combined with "Don't ask again".
        AnswerNextDialogScriptFrame<TfrmLoadScript>([](TfrmLoadScript& dialog) {
            auto* dontAsk = dialog.findChild<QCheckBox*>("chkDontAskAgain");
            dontAsk->setChecked(true);
            dialog.findChild<QRadioButton*>("rbSkip")->setChecked(true);
            // Choosing Skip clears and disables "Don't ask again"; choosing Active enables it
            // again.
            QVERIFY(!dontAsk->isChecked());
            QVERIFY(!dontAsk->isEnabled());
            dialog.findChild<QRadioButton*>("rbActive")->setChecked(true);
            QVERIFY(dontAsk->isEnabled());
            dialog.findChild<QRadioButton*>("rbSkip")->setChecked(true);
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        QCOMPARE(TfrmLoadScript::AskScriptState(nullptr), TScriptLoadAnswer::Skip);
        // The chosen state is stored even though the question is still asked next time.
        QCOMPARE(Config().ScriptLoadState, std::string("skip"));
        QVERIFY(Config().ScriptLoadAsk);

        // Closing without OK loads inactive, whatever was chosen; the choice is still remembered.
        AnswerNextDialogScriptFrame<TfrmLoadScript>([](TfrmLoadScript& dialog) {
            // The dialog opens on the state chosen last time.
            QVERIFY(dialog.findChild<QRadioButton*>("rbSkip")->isChecked());
            dialog.findChild<QRadioButton*>("rbActive")->setChecked(true);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // Escape returns Inactive whatever is selected, yet the selection (Active) is still
        // stored.
        QCOMPARE(TfrmLoadScript::AskScriptState(nullptr), TScriptLoadAnswer::Inactive);
        QCOMPARE(Config().ScriptLoadState, std::string("active"));

        AnswerNextDialogScriptFrame<TfrmLoadScript>([](TfrmLoadScript& dialog) {
            dialog.findChild<QCheckBox*>("chkDontAskAgain")->setChecked(true);
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        QCOMPARE(TfrmLoadScript::AskScriptState(nullptr), TScriptLoadAnswer::Active);
        // "Don't ask again" with OK switches the question off.
        QVERIFY(!Config().ScriptLoadAsk);
        // From now on the stored answer is given without asking.
        TNoDialog noDialog;
        QCOMPARE(TfrmLoadScript::AskScriptState(nullptr), TScriptLoadAnswer::Active);
        // Lets TNoDialog's queued check run before its flag is read.
        QTest::qWait(10);
        QVERIFY(!noDialog.Shown);
    }

    void loadingAMethodListTakesScriptsAsAnswered() {
        QTemporaryDir folder;
        const QString active = WriteMethodList(folder, true);
        // Returns the first method named "script", or null when the load dropped it.
        const auto scriptOf = [](TQorvMain& window) -> TBatchMethod* {
            for (TBatchMethod* method : window.MethodPanel().Methods())
                if (method->GetMethodName() == "script") return method;
            return nullptr;
        };
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        Config().ScriptLoadAsk = false;
        // Each stored state maps to the script method's Active flag after loading, with -1 meaning
        // the method was left out.
        const std::pair<const char*, int> answers[] = {{"skip", -1}, {"inactive", 0}, {"active", 1}};
        for (const auto& [state, activeAfter] : answers) {
            Config().ScriptLoadState = state;
            window->LoadMethodListFile(active, true);
            TBatchMethod* script = scriptOf(*window);
            QCOMPARE(script ? int(script->Active) : -1, activeAfter);
            // Skip drops the script method, leaving only the replace; the other states keep both
            // methods.
            QCOMPARE(window->MethodPanel().Methods().size(), std::size_t(activeAfter < 0 ? 1 : 2));
        }

        // The last-used list of the program itself, and a list whose script is off, load without a question.
        Config().ScriptLoadAsk = true;
        {
            TNoDialog noDialog;
            // Passing false loads the same file as the program's own last-used list, which keeps
            // the script's stored flag and asks nothing.
            window->LoadMethodListFile(active, false);
            QVERIFY(scriptOf(*window)->Active);
            // A list whose script is already off also loads without a question, even though asking
            // is switched on.
            window->LoadMethodListFile(WriteMethodList(folder, false), true);
            QVERIFY(!scriptOf(*window)->Active);
            QTest::qWait(10);
            QVERIFY(!noDialog.Shown);
        }
        AnswerNextDialogScriptFrame<TfrmLoadScript>([](TfrmLoadScript& dialog) {
            dialog.findChild<QRadioButton*>("rbActive")->setChecked(true);
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        // The same path is overwritten with an active script, so the question appears this time
        // and the answer Active is applied.
        window->LoadMethodListFile(WriteMethodList(folder, true), true);
        QVERIFY(scriptOf(*window)->Active);
    }
};

QORV_GUI_TEST_MAIN(ScriptFrameTest)
#include "ScriptFrameTest.moc"
