// The method panel: the list of methods with their title bars and editors, the condition dialog, the panel's
// commands and what it reports to its host, and the panel inside the main window.
#include "gui/main/MethodPanel.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/MethodConditionDialog.h"
#include "gui/dialogs/MethodFrameFactory.h"
#include "gui/main/MethodList.h"
#include "gui/main/QorvMain.h"
#include "methods/MethodFactory.h"
#include "methods/OutputFolder.h"
#include "methods/Replace.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace qorv;

namespace {

// Creates the method by its kind name through the factory and sets its text; the reference cast
// throws std::bad_cast if the factory gives back some other type.
std::unique_ptr<TBatchMethod> Replace(const char* text) {
    auto method = TBatchMethodFactory::CreateMethod("replace");
    dynamic_cast<TBatchMethodReplace&>(*method).ReplaceText = text;
    return method;
}

// A container as the main window gives the list: panels one below the other, a stretch at the end.
struct TPanelFixtureMethodPanel {
    // The widget the list puts its panels into; its layout is made in the constructor.
    QWidget container;
    TMethodList list;
    TPanelFixtureMethodPanel() {
        auto* layout = new QVBoxLayout(&container);
        // The layout starts with only the stretch; listKeepsPanelsInListOrder finds the panels at
        // layout positions 0 to 2, ahead of it.
        layout->addStretch();
        // The container must be set before any AddMethod: a list without one throws
        // std::logic_error.
        list.SetContainer(&container);
    }
    // On screen, where its title bars and buttons can be clicked.
    void Show() {
        // A fixed size, so clicks at set points inside title bars land on the same parts every
        // time.
        container.resize(400, 600);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
    }
    // The captions of the title bars, in list order.
    QStringList Titles() const {
        QStringList titles;
        for (int i = 0; i < list.Count(); ++i)
            titles << list.At(i).HeaderFrame()->Caption();
        return titles;
    }
};

// Answers the next modal dialog from inside its event loop.
void AnswerNextDialogMethodPanel(std::function<void(TMethodConditionDialog&)> answer) {
    // A zero-delay timer runs only once an event loop turns, which here is the modal dialog's own
    // loop. It must therefore be armed before the click that opens the dialog. A failing QVERIFY
    // inside ends only the lambda.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<TMethodConditionDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(*dialog);
    });
}

std::unique_ptr<TQorvMain> MakeWindowMethodPanel() {
    return test::MakeMainWindow();
}

// Clicks on a method's title bar: its caption, its on/off switch, its delete image.
bool ClickMethodTitle(TMethodHeaderFrame* header) {
    // x = 10 falls on the caption at the left of the bar, clear of the switch and the delete
    // image.
    return test::ClickOn(header, QPoint(10, header->height() / 2));
}
bool ClickMethodSwitch(TMethodHeaderFrame* header) {
    // The header gives the switch's rectangle, so the click hits its centre wherever the layout
    // puts it.
    return test::ClickOn(header, header->CheckRect().center());
}
bool ClickMethodDelete(TMethodHeaderFrame* header) {
    return test::ClickOn(header, header->DeleteRect().center());
}

// The entry of `path` in the popup of a method's title bar, opened by a right-click on its caption.
bool ChooseFromMethodPopup(TMethodHeaderFrame* header, const QStringList& path) {
    // A right-click at the same caption point opens the popup, and `path` walks any submenus down
    // to the entry.
    return test::ChooseFromContextMenu(header, path, QPoint(10, header->height() / 2));
}

// Adds a method of that caption ("Trim") through the panel's Add button.
bool AddMethodByButton(const QWidget& panel, const QString& caption) {
    // The Add button drops a menu of method captions, and the helper picks `caption` from it.
    auto* add = panel.findChild<QToolButton*>("btnAddMethod");
    return test::ChooseFromMenu([add] { return test::ClickOn(add); }, {caption});
}

// Shows the window at the size of a small screen.
void ShowWindowMethodPanel(TQorvMain& window) {
    // 1024 by 640 is small enough that twelve methods overflow the method scroll area.
    window.NoSaveOnClose = true;
    window.resize(1024, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class MethodPanelTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    void listKeepsPanelsInListOrder() {
        TPanelFixtureMethodPanel fixture;
        auto* layout = static_cast<QVBoxLayout*>(fixture.container.layout());
        // A list with no container refuses to add and throws std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TMethodList().AddMethod(Replace("a"), 0));
        fixture.list.AddMethod(Replace("a"), 0);
        fixture.list.AddMethod(Replace("c"), 1);
        // Inserting "b" at 1 pushes "c" down, giving a, b, c.
        fixture.list.AddMethod(Replace("b"), 1);
        // Adding alone selects nothing.
        QCOMPARE(fixture.list.GetSelectedIndex(), -1);
        // Goes through layout positions 0 to 2 and finds which entry's panel sits at each, so it
        // reports the layout's order and not the list's.
        const auto panelOrder = [&] {
            QStringList order;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (layout->indexOf(fixture.list.At(j).Panel()) == i)
                        order << Q(dynamic_cast<TBatchMethodReplace&>(fixture.list.At(j).Method()).ReplaceText);
            return order;
        };
        QCOMPARE(panelOrder(), QStringList({"a", "b", "c"}));

        // Moving entry 0 to 2 turns a, b, c into b, c, a, and the panel follows to layout position
        // 2.
        fixture.list.Move(0, 2);
        QCOMPARE(Q(dynamic_cast<TBatchMethodReplace&>(fixture.list.At(2).Method()).ReplaceText), QString("a"));
        QCOMPARE(layout->indexOf(fixture.list.At(2).Panel()), 2);
        // Index 3 is past the end and throws std::out_of_range; the layout stays as it was, as the
        // next check shows.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, fixture.list.Move(0, 3));
        QCOMPARE(layout->indexOf(fixture.list.At(0).Panel()), 0);

        // Expanding an entry makes it the selected one.
        fixture.list.At(2).Expand();
        QCOMPARE(fixture.list.GetSelectedIndex(), 2);
        fixture.list.At(2).Method().Active = false;
        // One of three switched off leaves two active.
        QCOMPARE(fixture.list.ActiveCount(), 2);
    }

    void unknownKindAddsNothing() {
        TPanelFixtureMethodPanel fixture;
        try {
            // An output-folder method has no entry kind in the list, so AddMethod throws and adds
            // nothing.
            fixture.list.AddMethod(std::make_unique<TBatchMethodOutputFolder>(), 0);
            QFAIL("no exception");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString(error.what()), QString("Unknown batch method: outputfolder"));
        }
        QCOMPARE(fixture.list.Count(), 0);
    }

    void titlesNameTheSummaryOnlyWhenTheKindRepeats() {
        TPanelFixtureMethodPanel fixture;
        fixture.list.AddMethod(Replace("abc"), 0);
        fixture.list.UpdateHeaders();
        // A kind listed only once shows its number and kind without its settings.
        QCOMPARE(fixture.Titles(), QStringList({"1: Replace"}));

        fixture.list.AddMethod(TBatchMethodFactory::CreateMethod("newname"), 1);
        fixture.list.AddMethod(Replace("def"), 2);
        for (int i = 0; i < 3; ++i)
            fixture.list.At(i).SetIndex(i);
        fixture.list.UpdateHeaders();
        QCOMPARE(fixture.Titles(), QStringList({"1: Replace: abc", "2: New Name", "3: Replace: def"}));
        // An entry that shows its summary also carries it as the title bar's tooltip.
        QCOMPARE(fixture.list.At(2).HeaderFrame()->toolTip(), QString("def"));
    }

    void clearAllKeepsTheLastSettingsOfEachKind() {
        const QString file = Q(GetDataPath(TDataPathKind::Config));
        // The config file is deleted, so its presence later shows that ClearAll wrote it.
        QFile::remove(file);
        TPanelFixtureMethodPanel fixture;
        // Clearing an empty list writes no file.
        fixture.list.ClearAll();
        QVERIFY(!QFileInfo::exists(file));

        fixture.list.AddMethod(Replace("first"), 0);
        fixture.list.AddMethod(Replace("second"), 1);
        QPointer<QWidget> panel = fixture.list.At(0).Panel();
        fixture.list.ClearAll();
        QCOMPARE(fixture.list.Count(), 0);
        QVERIFY(QFileInfo::exists(file));
        const auto* defaults = Config().GetMethodDefaults("replace");
        QVERIFY(defaults);
        // The last method of each kind wins: "second" is stored as the defaults for Replace.
        QCOMPARE(Q(defaults->value("replace", std::string())), QString("second"));
        // The controls go once the current event is over.
        QVERIFY(panel);
        // The panel still lives right after ClearAll; flushing deferred deletions removes it and
        // nulls the QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!panel);
    }

    void checkImageSwitchesTheMethodOff() {
        TPanelFixtureMethodPanel fixture;
        TMethodUI& ui = fixture.list.AddMethod(Replace("abc"), 0);
        fixture.Show();
        // Each click on the switch flips Active and emits one changed signal.
        QSignalSpy changed(ui.HeaderFrame(), &TMethodHeaderFrame::changed);
        QVERIFY(ClickMethodSwitch(ui.HeaderFrame()));
        QVERIFY(!ui.Method().Active);
        QCOMPARE(changed.count(), 1);
        QVERIFY(ClickMethodSwitch(ui.HeaderFrame()));
        QVERIFY(ui.Method().Active);
        QCOMPARE(changed.count(), 2);
    }

    void conditionDialogCancelChangesNothing() {
        TPanelFixtureMethodPanel fixture;
        TMethodUI& ui = fixture.list.AddMethod(Replace("abc"), 0);
        ui.Expand(); // its editor, with the condition button, in sight
        fixture.Show();
        auto* button = ui.EditorFrame()->findChild<QToolButton*>("btnCondition");
        QVERIFY(button);
        QSignalSpy changed(ui.EditorFrame(), &TMethodFrame::changed);

        // The answer is armed before the click that opens the modal dialog.
        AnswerNextDialogMethodPanel([](TMethodConditionDialog& dialog) {
            auto* active = dialog.findChild<QCheckBox*>("chkActive");
            // The condition starts off, and its pattern field stays disabled until "active" is
            // ticked.
            QVERIFY(!active->isChecked());
            QVERIFY(!dialog.findChild<QLineEdit*>("edtPattern")->isEnabled());
            active->setChecked(true);
            QVERIFY(dialog.findChild<QLineEdit*>("edtPattern")->isEnabled());
            dialog.findChild<QLineEdit*>("edtPattern")->setText("jpg");
            QVERIFY(test::ClickChild(dialog, "btnCancel"));
        });
        // The click returns only after the modal dialog closes, so the checks below see the
        // answered state.
        QVERIFY(test::ClickOn(button));
        QVERIFY(!ui.Method().Condition->Active());
        QVERIFY(ui.Method().Condition->Pattern().empty());
        QVERIFY(!button->isChecked());
        // Cancel drops both edits: Active stays off, the pattern stays empty, the button stays
        // unchecked and no changed signal comes.
        QCOMPARE(changed.count(), 0);

        AnswerNextDialogMethodPanel([](TMethodConditionDialog& dialog) {
            dialog.findChild<QCheckBox*>("chkActive")->setChecked(true);
            dialog.findChild<QLineEdit*>("edtPattern")->setText("jpg");
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        QVERIFY(test::ClickOn(button));
        QVERIFY(ui.Method().Condition->Active());
        QCOMPARE(Q(ui.Method().Condition->Pattern()), QString("jpg"));
        QVERIFY(button->isChecked());
        // An active condition shows on its button as checked and in bold.
        QVERIFY(button->font().bold());
        QCOMPARE(changed.count(), 1);
    }

    void anAcceptedConditionRetitlesTheList() {
        TPanelFixtureMethodPanel fixture;
        fixture.list.AddMethod(Replace("abc"), 0);
        TMethodUI& second = fixture.list.AddMethod(Replace("def"), 1);
        second.SetIndex(1);
        // Kind counts are shared by every frame of a kind: start from a count no title has seen yet.
        second.EditorFrame()->SetKindCount(0);
        for (int i = 0; i < 2; ++i)
            fixture.list.At(i).HeaderFrame()->UpdateCaption();
        // With the count at 0, both Replace entries show without summaries.
        QCOMPARE(fixture.Titles(), QStringList({"1: Replace", "2: Replace"}));
        second.Expand();
        fixture.Show();
        AnswerNextDialogMethodPanel([](TMethodConditionDialog& dialog) {
            dialog.findChild<QCheckBox*>("chkActive")->setChecked(true);
            dialog.findChild<QLineEdit*>("edtPattern")->setText("jpg");
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        QVERIFY(test::ClickOn(second.EditorFrame()->findChild<QToolButton*>("btnCondition")));
        // Accepting the condition on the second entry retitles every entry, so both now show their
        // summaries.
        QCOMPARE(fixture.Titles(), QStringList({"1: Replace: abc", "2: Replace: def"}));
    }

    // Without a window around it: programmatic additions are quiet, the user's commands report a change, and
    // removing methods parts the list from its file.
    void panelReportsToItsHostBySignals() {
        test::TScriptedPrompter prompter;
        // No parent, so the panel is its own window and its signals reach only the spies.
        TMethodPanel panel(nullptr);
        panel.resize(400, 640);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy changed(&panel, &TMethodPanel::changed);
        QSignalSpy detached(&panel, &TMethodPanel::fileDetached);
        QSignalSpy laidOut(&panel, &TMethodPanel::laidOut);
        auto* empty = panel.findChild<QLabel*>("lblNoMethodsFound");
        // With no methods the "no methods" label is shown.
        QVERIFY(!empty->isHidden());

        // A method added from code emits no changed signal; laidOut carries the new count, 1, and
        // the label hides.
        panel.AddMethod("replace", true);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(laidOut.last().at(0).toInt(), 1);
        QVERIFY(empty->isHidden());
        QVERIFY(AddMethodByButton(panel, "Trim"));
        QCOMPARE(changed.count(), 1);
        // The Trim just added through the button is the selected entry; moving it up puts it
        // first.
        QVERIFY(test::ClickButtonOf(panel, panel.MethodAction("method_up")));
        QCOMPARE(Q(panel.List().At(0).Method().GetMethodName()), QString("trim"));
        QCOMPARE(changed.count(), 2);

        // An edit inside a method's title bar reaches the host too.
        QVERIFY(ClickMethodSwitch(panel.List().At(1).HeaderFrame()));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(detached.count(), 0);

        // Deleting a method parts the list from its file (fileDetached) and also counts as a
        // change; laidOut reports 1 left.
        QVERIFY(ClickMethodDelete(panel.List().At(1).HeaderFrame()));
        QCOMPARE(panel.Count(), 1);
        QCOMPARE(detached.count(), 1);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(laidOut.last().at(0).toInt(), 1);

        prompter.Answers.push_back(TAnswer::No);
        // With the No answer, clearing removes nothing.
        QVERIFY(test::ClickButtonOf(panel, panel.MethodAction("method_clear")));
        QCOMPARE(panel.Count(), 1);
        prompter.Answers.push_back(TAnswer::Yes);
        QVERIFY(test::ClickButtonOf(panel, panel.MethodAction("method_clear")));
        QCOMPARE(panel.Count(), 0);
        QCOMPARE(detached.count(), 2);
        QCOMPARE(changed.count(), 5);
        // After clearing, laidOut reports 0 and the label is shown again.
        QCOMPARE(laidOut.last().at(0).toInt(), 0);
        QVERIFY(!empty->isHidden());
    }

    void addingInsertsAfterTheSelectedMethodExpanded() {
        test::TScriptedPrompter prompter;
        auto window = MakeWindowMethodPanel();
        ShowWindowMethodPanel(*window);
        TMethodList& list = window->MethodPanel().List();
        auto* empty = window->findChild<QLabel*>("lblNoMethodsFound");
        auto* save = window->findChild<QToolButton*>("mniBatchMethodsSave");
        QVERIFY(!empty->isHidden());
        // Saving is off while there are no methods.
        QVERIFY(!save->isEnabled());
        window->MethodPanel().AddMethod("newname", false);
        window->MethodPanel().AddMethod("trim", false);
        window->MethodPanel().AddMethod("add", false);
        QVERIFY(empty->isHidden());
        QVERIFY(save->isEnabled());
        QVERIFY(ClickMethodTitle(list.At(1).HeaderFrame()));
        // The new Swap goes in after the selected entry 1, becomes selected and expanded, and the
        // old selection collapses.
        QVERIFY(AddMethodByButton(window->MethodPanel(), "Swap"));
        QCOMPARE(Q(list.At(2).Method().GetMethodName()), QString("swap"));
        QCOMPARE(list.GetSelectedIndex(), 2);
        QVERIFY(list.At(1).IsCollapsed());
        QCOMPARE(list.At(2).HeaderFrame()->Caption(), QString("3: Swap"));
        QCOMPARE(window->MethodPanel().Methods().size(), std::size_t{4});

        // Changing a method's kind keeps its place.
        QVERIFY(ChooseFromMethodPopup(list.At(2).HeaderFrame(), {"Change Method to", "Move"}));
        QCOMPARE(Q(list.At(2).Method().GetMethodName()), QString("move"));
        QCOMPARE(list.Count(), 4);

        // Removing the last method opens the new last one; removing every method shows the empty label.
        const auto click = [&window](const char* id) {
            return test::ClickButtonOf(window->MethodPanel(), window->MethodPanel().MethodAction(id));
        };
        // Moves the selected Move from index 2 to the bottom, index 3.
        QVERIFY(click("method_bottom"));
        QCOMPARE(list.GetSelectedIndex(), 3);
        // Deleting the selected last entry selects the entry that is now last, index 2.
        QVERIFY(click("method_delete"));
        QCOMPARE(list.GetSelectedIndex(), 2);
        while (!list.Empty())
            QVERIFY(ClickMethodDelete(list.At(0).HeaderFrame()));
        QVERIFY(!empty->isHidden());
        QVERIFY(!save->isEnabled());
        // With no methods, every move and delete action is disabled.
        for (const char* id : {"method_top", "method_up", "method_down", "method_bottom", "method_delete"})
            QVERIFY(!window->MethodPanel().MethodAction(id)->isEnabled());
    }

    // However many methods stand above it, a new method's title bar is scrolled into view. The title bar's popup
    // calls removing the method "Delete".
    void aNewMethodComesIntoViewAndThePopupDeletes() {
        test::TScriptedPrompter prompter;
        auto window = MakeWindowMethodPanel();
        ShowWindowMethodPanel(*window);
        TMethodList& list = window->MethodPanel().List();
        auto* scroll = window->findChild<QScrollArea*>("pnlMethods");
        for (int i = 0; i < 12; ++i) {
            QVERIFY(AddMethodByButton(window->MethodPanel(), "New Case"));
            // Lets the window lay out and scroll before the new title bar's place is measured.
            QApplication::processEvents();
            const TMethodHeaderFrame* header = list.At(i).HeaderFrame();
            const QRect shown(header->mapTo(scroll->viewport(), QPoint(0, 0)), header->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("method %1 at %2, %3").arg(i + 1).arg(shown.top()).arg(shown.bottom())));
        }
        // The list must have overflowed, or the in-view check would prove nothing.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);

        // "Delete1" is the popup's delete entry; its parent is the popup menu itself.
        auto* deleteMethod = window->MethodPanel().findChild<QAction*>("Delete1");
        QVERIFY(deleteMethod);
        auto* popup = qobject_cast<QMenu*>(deleteMethod->parent());
        QVERIFY(popup);
        QStringList texts;
        for (const QAction* action : popup->actions())
            if (!action->isSeparator()) texts << action->text();
        // The last two entries that are not separators are "Delete" and "Clear".
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{"Delete", "Clear"}));
        QVERIFY(!texts.contains("Remove method"));
        // The panel's own action for the same job keeps the text "Remove method".
        QCOMPARE(window->MethodPanel().MethodAction("method_delete")->text(), QString("Remove method"));
        // Choosing it from the last method's popup removes that method: 12 become 11.
        QVERIFY(ChooseFromMethodPopup(list.At(11).HeaderFrame(), {"Delete1"}));
        QCOMPARE(list.Count(), 11);
    }

    // A new Move, Remove or Add holds "1" in its positions, as a list read back holds for an empty one: what its
    // editor shows, what the test run does with it and what a saved list keeps agree, by either road it is added.
    void newPositionMethodsShowRunAndSaveOne_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("byQuickAdd");
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("typedInto");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("newName");
        // Remove, by quick add: start 1 and count 1 drop the first character, so "photo_01.txt"
        // becomes "hoto_01.txt".
        QTest::newRow("remove") << "Remove" << true << QStringList{"edtStartingAt", "edtRemoveCount"}
                                << QStringList{"start", "count"} << QString() << QString() << "1: Remove: 1, 1"
                                << "hoto_01.txt";
        // Move, by the Add button, with 3 typed as the target: the "p" at 1 leaves ("hoto") and
        // goes back in at 3, giving "hopto_01.txt".
        QTest::newRow("move") << "Move" << false << QStringList{"edtMoveFrom", "edtMoveCount"}
                              << QStringList{"movefrom", "movecount"} << "edtMoveTo"
                              << "3"
                              << "1: Move: 1, 3"
                              << "hopto_01.txt";
        // Add, by quick add: "X" at position 1 gives "Xphoto_01.txt".
        QTest::newRow("add") << "Add" << true << QStringList{"edtIndex"} << QStringList{"position"} << "edtAdd"
                             << "X"
                             << "1: Add: X"
                             << "Xphoto_01.txt";
    }

    void newPositionMethodsShowRunAndSaveOne() {
        QFETCH(QString, caption);
        QFETCH(bool, byQuickAdd);
        QFETCH(QStringList, positions);
        QFETCH(QStringList, keys);
        QFETCH(QString, typedInto);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, newName);
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        QFile file(folder.filePath("photo_01.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Titles with the settings, as when two methods of a kind are listed.
        Config().MethodDescription = TMethodDescriptionMode::Always;
        Config().Save();
        auto window = MakeWindowMethodPanel();
        ShowWindowMethodPanel(*window);
        // A file is listed, so the test run has a new name to compute.
        window->AddFiles({file.fileName()});
        if (byQuickAdd) {
            QToolButton* button = nullptr;
            // The quick-add buttons are found by their text among the buttons of that panel.
            for (auto* candidate : window->findChild<QWidget*>("pnlMethodsAdd")->findChildren<QToolButton*>())
                if (candidate->text() == caption) button = candidate;
            QVERIFY(test::ClickOn(button));
        } else {
            QVERIFY(AddMethodByButton(window->MethodPanel(), caption));
        }
        TMethodList& list = window->MethodPanel().List();
        QCOMPARE(list.Count(), 1);
        QWidget* editor = list.At(0).EditorFrame();
        const auto lineOf = [editor](const QString& name) {
            // A step edit wraps its own line edit, so that inner edit is returned; otherwise the
            // plain line edit of that name is used.
            if (auto* step = editor->findChild<TStepEdit*>(name)) return step->Edit();
            return editor->findChild<QLineEdit*>(name);
        };
        if (!typedInto.isEmpty()) {
            QLineEdit* line = lineOf(typedInto);
            QVERIFY(line);
            // Ctrl+A selects the old text, so the typed text replaces it.
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, typed);
        }

        for (const QString& position : positions)
            QCOMPARE(lineOf(position)->text(), QString("1"));
        // Titles and new names follow after a delayed test run, so both checks retry until they
        // match.
        QTRY_COMPARE(list.At(0).HeaderFrame()->Caption(), title);
        QTRY_COMPARE(Q(window->CurrentList().GetItem(0).NewName), newName);
        const nlohmann::ordered_json saved = list.At(0).Method().SaveToJSON();
        // The saved list holds each position as the string "1".
        for (const QString& key : keys)
            QVERIFY2(saved[key.toStdString()] == "1", qPrintable(key));
        // The list read back shows the same.
        const std::unique_ptr<TBatchMethod> reloaded = TBatchMethodFactory::CreateMethod(S(caption.toLower()));
        reloaded->LoadFromJSON(saved);
        const std::unique_ptr<TMethodFrame> reloadedFrame(CreateMethodFrame(*reloaded, nullptr));
        // The frame built from the reloaded settings gives the same summary as the live editor.
        QCOMPARE(reloadedFrame->GetSummary(), list.At(0).EditorFrame()->GetSummary());
    }

    void secondReplaceStartsFromTheFirstOnesSettings() {
        test::TScriptedPrompter prompter;
        auto window = MakeWindowMethodPanel();
        ShowWindowMethodPanel(*window);
        QVERIFY(AddMethodByButton(window->MethodPanel(), "Replace"));
        TMethodList& list = window->MethodPanel().List();
        // Sets the text on the first method directly, so the second Replace can only get "abc"
        // from it.
        dynamic_cast<TBatchMethodReplace&>(list.At(0).Method()).ReplaceText = "abc";
        QVERIFY(AddMethodByButton(window->MethodPanel(), "Replace"));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(Q(dynamic_cast<TBatchMethodReplace&>(list.At(1).Method()).ReplaceText), QString("abc"));
        // After a run, the second title shows the text it took from the first.
        window->RunBatch(true);
        QCOMPARE(list.At(1).HeaderFrame()->Caption(), QString("2: Replace: abc"));
    }

    void duplicateLandsAfterItsOriginalAndTakesADescription() {
        test::TScriptedPrompter prompter;
        auto window = MakeWindowMethodPanel();
        TMethodList& list = window->MethodPanel().List();
        const nlohmann::ordered_json settings{{"replace", "abc"}};
        window->MethodPanel().AddMethod("replace", false, &settings);
        window->MethodPanel().AddMethod("trim", false);
        ShowWindowMethodPanel(*window);
        // The copy lands right after its original, at index 1, and is selected.
        QVERIFY(ChooseFromMethodPopup(list.At(0).HeaderFrame(), {"Duplicate"}));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.GetSelectedIndex(), 1);
        QCOMPARE(Q(dynamic_cast<TBatchMethodReplace&>(list.At(1).Method()).ReplaceText), QString("abc"));

        // The queued text answers the description question.
        prompter.Inputs.push_back(QString("mine"));
        QVERIFY(ChooseFromMethodPopup(list.At(1).HeaderFrame(), {"Change description..."}));
        // The description takes the summary's place in both the title and the tooltip.
        QCOMPARE(list.At(1).HeaderFrame()->Caption(), QString("2: Replace: mine"));
        QCOMPARE(list.At(1).HeaderFrame()->toolTip(), QString("mine"));
    }

    void tenEditsMakeOneTestRun() {
        test::TScriptedPrompter prompter;
        auto window = MakeWindowMethodPanel();
        window->NoSaveOnClose = true;
        window->MethodPanel().AddMethod("replace", true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The test run the new method asked for goes first.
        QTRY_VERIFY(!window->Runs().TestRunScheduled());
        const int before = window->Runs().RunCount();
        // Ten edits with no event handled between them, so that no pause comes between two however slow the
        // machine: each moves the test run on.
        TMethodHeaderFrame* header = window->MethodPanel().List().At(0).HeaderFrame();
        // Ten clicks in a row with no events handled between them, so all ten fall inside one
        // delay.
        for (int i = 0; i < 10; ++i)
            QVERIFY(ClickMethodSwitch(header));
        // No run starts at once; one test run is scheduled.
        QCOMPARE(window->Runs().RunCount(), before);
        QVERIFY(window->Runs().TestRunScheduled());
        QTRY_VERIFY(!window->Runs().TestRunScheduled());
        // The ten edits yield exactly one run.
        QCOMPARE(window->Runs().RunCount(), before + 1);
        // A pause longer than the delay shows that no late second run follows.
        QTest::qWait(600);
        QCOMPARE(window->Runs().RunCount(), before + 1);
    }

    void deleteButtonRemovesItsOwnMethod() {
        test::TScriptedPrompter prompter;
        auto window = MakeWindowMethodPanel();
        window->MethodPanel().AddMethod("replace", true);
        window->MethodPanel().AddMethod("trim", true);
        ShowWindowMethodPanel(*window);
        // A QPointer on the header shows whether the widget is really destroyed.
        QPointer<TMethodHeaderFrame> header = window->MethodPanel().List().At(0).HeaderFrame();
        QVERIFY(ClickMethodDelete(header));
        QCOMPARE(window->MethodPanel().List().Count(), 1);
        QCOMPARE(Q(window->MethodPanel().List().At(0).Method().GetMethodName()), QString("trim"));
        // The header still exists right after the click; flushing deferred deletions removes it.
        QVERIFY(header);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!header);
        // The remaining method is renumbered as 1.
        QCOMPARE(window->MethodPanel().List().At(0).HeaderFrame()->Caption(), QString("1: Trim"));
    }

    void editMenuInsertsATagIntoTheField() {
        test::TScriptedPrompter prompter;
        TPanelFixtureMethodPanel fixture;
        TMethodUI& ui = fixture.list.AddMethod(Replace("old"), 0);
        ui.Expand();
        fixture.Show();
        QSignalSpy changes(ui.EditorFrame(), &TMethodFrame::changed);
        auto* edit = ui.EditorFrame()->findChild<QLineEdit*>("edtReplace");
        QVERIFY(edit);
        QString firstEntry;
        // Fires 50 ms after the right-click, while the field's context menu is open, records the
        // menu's first entry and chooses it with Return.
        QTimer::singleShot(50, [&firstEntry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            firstEntry = menu->actions().first()->text();
            menu->setActiveAction(menu->actions().first());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The tag dialog opens only once the menu has closed, which on a busy machine can take longer than any
        // fixed delay: wait for it.
        const auto answer = test::WhenModal<QDialog>([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("edtPattern")->setText("<Name>");
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        // The right-click opens the field's menu; the timer picks the tag entry, and the armed
        // handler fills and accepts the tag dialog.
        QVERIFY(test::RightClick(edit, QPoint(2, 2)));
        QCOMPARE(firstEntry, QString("Insert &Tag"));
        QCOMPARE(edit->text(), QString("<Name>"));
        QCOMPARE(dynamic_cast<TBatchMethodReplace&>(ui.Method()).ReplaceText, std::string("<Name>"));
        // The inserted tag reached both the field and the method and raised at least one changed
        // signal.
        QVERIFY(changes.count() >= 1);
    }
};

QORV_GUI_TEST_MAIN(MethodPanelTest)
#include "MethodPanelTest.moc"
