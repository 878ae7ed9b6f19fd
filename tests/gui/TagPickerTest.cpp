// The tag picker, the text field value dialog around it and the New Name editor that embeds it.
#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/core/TagCatalogue.h"
#include "gui/dialogs/InsertTag.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/dialogs/MethodFrameNewName.h"
#include "metadata/MetaData.h"
#include "methods/MethodFactory.h"
#include "methods/NewName.h"
#include "support/GuiTestEnvironment.h"
#include "support/UserInput.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include <memory>

using namespace qorv;

namespace {

// Searches only the entries of the given page for the one whose InsertText matches exactly, and
// returns null when none does, so a caller should check the result before clicking it.
TBLabel* EntryTagPicker(const TInsertTag& picker, int page, const QString& insertText) {
    for (TBLabel* entry : picker.PageEntries(page))
        if (entry->InsertText() == insertText) return entry;
    return nullptr;
}

// A picker writing into a field, both on screen as in a window.
struct TPickerFixture {
    // The window is declared first so that it exists before the edit and the picker, which take it
    // as their parent and are deleted with it.
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    TInsertTag* picker = new TInsertTag(&window);
    // The picker writes into the edit. It is placed 30 pixels down, leaving the top strip for the
    // edit, so the 330-pixel window holds the picker's 300 pixels below that strip.
    TPickerFixture() {
        picker->SetTargetEdit(edit);
        picker->setGeometry(0, 30, 400, 300);
        window.resize(400, 330);
        window.show();
    }
};

// Opens the popup of a picker's entry by a right-click on it and gives the entries it shows (by object name);
// then clicks the entry `choose`, or closes the popup when none is named.
QStringList TagEntryPopup(TBLabel* entry, const QString& choose = {}) {
    // `chosen` starts true when no entry is named, so the "(not chosen" note is added only when a
    // named entry could not be clicked.
    QStringList shown;
    bool chosen = choose.isEmpty();
    // The menu watcher must exist before the right-click, because the popup runs its own loop and
    // the click returns only once the menu is closed. `look` keeps the watcher alive for that
    // time.
    const auto look = test::WhenMenu([&](QMenu& menu) {
        for (const QAction* action : menu.actions())
            if (action->isVisible() && !action->isSeparator())
                shown << (action->objectName().isEmpty() ? action->text() : action->objectName());
        if (!choose.isEmpty()) chosen = test::ClickMenuPath(menu, {choose});
        // Closes the popup if the click did not, so that the right-click returns and the test goes
        // on.
        if (menu.isVisible()) menu.close();
    });
    // A failed right-click gives a one-item marker list, so the caller's contains() checks fail
    // and print that marker.
    if (!test::RightClick(entry, entry->rect().center())) return {"(no right-click)"};
    if (!chosen) shown << "(not chosen: " + choose + ")";
    return shown;
}

// The user's choice of a page: a click on its tab, or its line in the list of pages where the tabs do not fit.
bool ChoosePickerPage(TInsertTag& picker, int page) {
    // With a visible tab bar, the click lands on the page's tab. Otherwise the page list
    // "cbTagPages" is used, looked up by the page number stored as item data rather than by row,
    // since hidden pages such as the favourites page can make rows and page numbers differ.
    QTabBar* tabs = picker.Pages()->tabBar();
    if (tabs->isVisible()) return test::ClickOn(tabs, tabs->tabRect(page).center());
    auto* list = picker.findChild<QComboBox*>("cbTagPages");
    return test::ChooseComboEntry(list, list->findData(page));
}

// Opens the picker's page that holds `widget`, as its tab or the list of pages would.
void OpenTagPickerPageOf(TInsertTag& picker, const QWidget* widget) {
    // Every page is checked, and the page that contains the widget becomes active. QTRY waits
    // because the page can become visible only after the event loop runs.
    for (int page = 0; page < picker.Pages()->count(); ++page)
        if (picker.Pages()->widget(page)->isAncestorOf(widget)) picker.SetActivePageIndex(page);
    QTRY_VERIFY(widget->isVisible());
}

} // namespace

class TagPickerTest : public QObject {
    Q_OBJECT

private slots:
    // English texts are fixed for the whole run, so labels such as "<Inc Nr> - Incrementing
    // number" compare as written.
    void initTestCase() { TLang::SetLanguage("en"); }

    // Each test starts with no favourites, no saved patterns and page 1 as the last used page,
    // because the tests change these shared settings.
    void init() {
        Config().FavouriteTags.clear();
        Config().Patterns.clear();
        Config().InsertTagPageIndex = 1;
    }

    // The caret is at 3, and inserting the 10-character "<Inc Nr:1>" leaves it at 13. A single
    // textChanged shows that the tag went in as one edit rather than character by character.
    void clickInsertsAtTheCaretAsOneEdit() {
        TPickerFixture fixture;
        TBLabel* incNr = EntryTagPicker(*fixture.picker, kDefaultPage, "<Inc Nr:1>");
        QVERIFY(incNr);
        QCOMPARE(incNr->text(), QString("<Inc Nr> - Incrementing number"));
        fixture.edit->setText("abcdef");
        fixture.edit->setCursorPosition(3);
        QSignalSpy changes(fixture.edit, &QLineEdit::textChanged);
        QTest::mouseClick(incNr, Qt::LeftButton);
        QCOMPARE(fixture.edit->text(), QString("abc<Inc Nr:1>def"));
        QCOMPARE(fixture.edit->cursorPosition(), 13);
        QCOMPARE(changes.count(), 1);

        // When the target field is hidden, a click leaves its text alone. With no target at all, a
        // click does nothing.
        fixture.edit->hide();
        QVERIFY(test::ClickOn(incNr));
        QCOMPARE(fixture.edit->text(), QString("abc<Inc Nr:1>def"));
        fixture.picker->SetTargetEdit(nullptr);
        QVERIFY(test::ClickOn(incNr)); // nothing to write into, nothing happens
    }

    // The click takes the focus from the field, which drops its selection on the way: the tag still goes in at
    // the start of the selection as the user made it, and the selection stays.
    void clickAtASelectionInsertsBeforeItAndKeepsIt() {
        // The window is activated and the edit is focused so that the key clicks sent to the
        // QWindow reach the field, as a user's typing would.
        TPickerFixture fixture;
        QWindow* window = fixture.window.windowHandle();
        fixture.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        fixture.edit->setText("abcdef");
        fixture.edit->setFocus();
        QTRY_VERIFY(fixture.edit->hasFocus());
        QTest::keyClick(window, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, Qt::Key_Right);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
        // Home, three Rights and two Shift+Rights select characters 3 to 5, which are "de".
        QCOMPARE(fixture.edit->selectedText(), QString("de"));

        const TBLabel* ext = EntryTagPicker(*fixture.picker, kDefaultPage, "<Ext>");
        QVERIFY(ext);
        // The click goes through the window at the entry's mapped position, so the field loses
        // focus as it would under a real mouse.
        QTest::mouseClick(window, Qt::LeftButton, {}, ext->mapTo(&fixture.window, ext->rect().center()));
        QCOMPARE(fixture.edit->text(), QString("abc<Ext>def"));
        QCOMPARE(fixture.edit->selectedText(), QString("de"));
        // The caret is 3 plus the 5 characters of "<Ext>", which gives 8. The selection "de" moved
        // with the text, and the focus came back to the field.
        QCOMPARE(fixture.edit->cursorPosition(), 8);
        QVERIFY(fixture.edit->hasFocus());

        // Once the caret has moved, the selection the field lost no longer counts.
        fixture.edit->clearFocus();
        // The field is unfocused and the caret moved to 0, so the remembered selection must not be
        // used again. The tag goes in at 0 and nothing stays selected.
        fixture.edit->setCursorPosition(0);
        QTest::mouseClick(window, Qt::LeftButton, {}, ext->mapTo(&fixture.window, ext->rect().center()));
        QCOMPARE(fixture.edit->text(), QString("<Ext>abc<Ext>def"));
        QVERIFY(!fixture.edit->hasSelectedText());
    }

    // The favourites tab is hidden while there are no favourites. Adding one through the Default
    // page's popup stores it in the settings and shows the tab.
    void favouritesFollowThePopupMenu() {
        TPickerFixture fixture;
        QTabWidget* pages = fixture.picker->Pages();
        QVERIFY(!pages->isTabVisible(kFavouritesPage));
        TBLabel* name = EntryTagPicker(*fixture.picker, kDefaultPage, "<Name>");
        const QStringList offered = TagEntryPopup(name, "mniAddToFav");
        QVERIFY2(offered.contains("mniAddToFav"), qPrintable(offered.join(", ")));
        QVERIFY(offered.contains("Help1"));
        QVERIFY(!offered.contains("mniRemoveFromFav"));
        QCOMPARE(Config().FavouriteTags, std::vector<std::string>{"<Name>"});
        QVERIFY(pages->isTabVisible(kFavouritesPage));
        // A favourite is not offered again.
        QVERIFY(!TagEntryPopup(name).contains("mniAddToFav"));

        // On the favourites page, the popup offers removal only; neither "Help1" nor "add to
        // favourites" is listed there.
        fixture.picker->SetActivePageIndex(kFavouritesPage);
        TBLabel* favourite = EntryTagPicker(*fixture.picker, kFavouritesPage, "<Name>");
        QVERIFY(favourite);
        QTRY_VERIFY(favourite->isVisible());
        const QStringList onFavourites = TagEntryPopup(favourite, "mniRemoveFromFav");
        QVERIFY2(onFavourites.contains("mniRemoveFromFav"), qPrintable(onFavourites.join(", ")));
        QVERIFY(!onFavourites.contains("Help1"));
        QVERIFY(!onFavourites.contains("mniAddToFav"));

        // Removing the last favourite hides its page and leaves the Default page open.
        QVERIFY(Config().FavouriteTags.empty());
        // Removing the only favourite empties the list, hides the tab, makes the Default page
        // active and leaves the page with no entries.
        QVERIFY(!pages->isTabVisible(kFavouritesPage));
        QCOMPARE(fixture.picker->ActivePageIndex(), kDefaultPage);
        QVERIFY(fixture.picker->PageEntries(kFavouritesPage).empty());
    }

    // Where the tabs do not fit, the drop-down list of pages stands in for them; it gains the favourites' page
    // with the first favourite and loses it with the last, also when the page's tab is what tips the width.
    void pageListFollowsTheFavourites_data() {
        // "narrow" starts with the page list already shown. The other row starts just wide enough
        // for the tabs, so the added favourites tab is what forces the list.
        QTest::addColumn<bool>("tabsFitAtFirst");
        QTest::newRow("narrow") << false;
        QTest::newRow("tabs fit until the favourites come") << true;
    }
    void pageListFollowsTheFavourites() {
        QFETCH(bool, tabsFitAtFirst);
        TPickerFixture fixture;
        QTabWidget* pages = fixture.picker->Pages();
        const QString favourites = pages->tabText(kFavouritesPage);
        // The tab bar's preferred width plus 2 pixels fits the tabs before the favourites tab
        // appears; 120 pixels is too narrow for them from the start.
        const int tabsWidth = pages->tabBar()->sizeHint().width();
        fixture.picker->resize(tabsFitAtFirst ? tabsWidth + 2 : 120, 300);
        auto* list = fixture.picker->findChild<QComboBox*>("cbTagPages");
        // Gives an empty list while the page list is hidden, so the contains() checks below also
        // fail when the list is not on screen.
        const auto listed = [&] {
            QStringList texts;
            if (list->isVisible())
                for (int row = 0; row < list->count(); ++row)
                    texts << list->itemText(row);
            return texts;
        };
        // QTRY is used because the choice between tabs and list follows the resize only after
        // layout events.
        QTRY_COMPARE(list->isVisible(), !tabsFitAtFirst);
        QVERIFY(!listed().contains(favourites));

        TBLabel* name = EntryTagPicker(*fixture.picker, kDefaultPage, "<Name>");
        QTRY_VERIFY(name->isVisible());
        QVERIFY(TagEntryPopup(name, "mniAddToFav").contains("mniAddToFav"));
        QVERIFY2(listed().contains(favourites), qPrintable(listed().join(", ")));
        // After a favourite is added, the tabs are hidden in both rows; in the wide row the extra
        // tab tipped the width.
        QVERIFY(!pages->tabBar()->isVisible());

        fixture.picker->SetActivePageIndex(kFavouritesPage);
        TBLabel* favourite = EntryTagPicker(*fixture.picker, kFavouritesPage, "<Name>");
        QTRY_VERIFY(favourite->isVisible());
        QVERIFY(TagEntryPopup(favourite, "mniRemoveFromFav").contains("mniRemoveFromFav"));
        QVERIFY(!listed().contains(favourites));
        // Once the favourite is removed, the list is shown only if it was shown before the
        // favourite came.
        QCOMPARE(list->isVisible(), !tabsFitAtFirst);
    }

    // The stored page 3 is not active at construction; the picker switches to it shortly after,
    // which QTRY waits for.
    void lastPageOpensShortlyAfterCreation() {
        Config().InsertTagPageIndex = 3;
        TPickerFixture time;
        QCOMPARE(time.picker->ActivePageIndex(), kDefaultPage);
        QTRY_COMPARE(time.picker->ActivePageIndex(), 3);

        // The favourites page was last used but is gone now.
        Config().InsertTagPageIndex = kFavouritesPage;
        // The stored page is the favourites page, which has no entries. After 50 ms the picker is
        // still on the Default page, so no delayed switch took place.
        TPickerFixture noFavourites;
        QTest::qWait(50);
        QCOMPARE(noFavourites.picker->ActivePageIndex(), kDefaultPage);

        // Only the user's choice of page is remembered.
        QVERIFY(ChoosePickerPage(*noFavourites.picker, 4));
        QCOMPARE(noFavourites.picker->ActivePageIndex(), 4);
        QCOMPARE(Config().InsertTagPageIndex, 4);
    }

    // Each row moves one of "a b c". Rows whose result stays "a b c", such as moving the last one
    // down or an unlisted one to the top, expect no move.
    void moveFavourite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("move");
        QTest::addColumn<QString>("result");
        QTest::newRow("down second to last") << "b" << int(TFavouriteMove::Down) << "a c b";
        QTest::newRow("bottom second to last") << "b" << int(TFavouriteMove::Bottom) << "a c b";
        QTest::newRow("down last") << "c" << int(TFavouriteMove::Down) << "a b c";
        QTest::newRow("bottom last") << "c" << int(TFavouriteMove::Bottom) << "a b c";
        QTest::newRow("up first") << "a" << int(TFavouriteMove::Up) << "a b c";
        QTest::newRow("top first") << "a" << int(TFavouriteMove::Top) << "a b c";
        QTest::newRow("top last") << "c" << int(TFavouriteMove::Top) << "c a b";
        QTest::newRow("up last") << "c" << int(TFavouriteMove::Up) << "a c b";
        QTest::newRow("not listed") << "x" << int(TFavouriteMove::Top) << "a b c";
    }
    void moveFavourite() {
        QFETCH(QString, text);
        QFETCH(int, move);
        QFETCH(QString, result);
        std::vector<std::string> favourites{"a", "b", "c"};
        // MoveFavourite reorders the vector in place. The check on `moved` ties its result to
        // whether the order changed.
        const bool moved = MoveFavourite(favourites, S(text), static_cast<TFavouriteMove>(move));
        QStringList joined;
        for (const std::string& favourite : favourites)
            joined << Q(favourite);
        QCOMPARE(joined.join(' '), result);
        QCOMPARE(moved, result != "a b c");
    }

    void moreListOffersKeysNotOnThePage() {
        // Three video keys are registered. "<Width>" is shown bare and is left out of the result;
        // "<Duration Hour>" is shown with a description, so it is not an exact match and is still
        // offered.
        const TMetaDataDictionary video(kCategoryVideo);
        video.RegisterKey("codec", "Codec");
        video.RegisterKey("width", "Width");
        video.RegisterKey("duration hour", "Duration Hour");
        // "<Duration Hour>" is shown with a description, so it does not count as present.
        QCOMPARE(MoreTagTexts(3, {"<Width>", "<Duration Hour> - Video play time (Hour)"}),
                 (QStringList{"<Codec>", "<Duration Hour>"}));

        TPickerFixture fixture;
        // The toggle "lblMore" inside the widget named "Video". Its page is opened first so that
        // the click reaches a visible label.
        auto* toggle = fixture.picker->findChild<QWidget*>("Video")->findChild<QLabel*>("lblMore");
        OpenTagPickerPageOf(*fixture.picker, toggle);
        QVERIFY(test::ClickOn(toggle));
        QCOMPARE(toggle->text(), QString("- Less -"));
        QStringList offered;
        for (const TBLabel* entry : toggle->parentWidget()->findChildren<TBLabel*>())
            if (entry != toggle) offered << entry->InsertText();
        offered.sort();
        QCOMPARE(offered, (QStringList{"<Codec>", "<Duration Hour>"}));
        QVERIFY(test::ClickOn(toggle));
        QCOMPARE(toggle->text(), QString("- More -"));
        // Once folded, the group is exactly as tall as the toggle, so the listed entries take no
        // more room.
        QCOMPARE(toggle->parentWidget()->height(), toggle->height());
    }

    // Three clicks open, close and open again. Exactly one "no more tags" note must exist
    // afterwards, so reopening does not add a second one.
    void moreListWithoutKeysSaysSoOnce() {
        TPickerFixture fixture;
        auto* toggle = fixture.picker->findChild<QWidget*>("tsDocument")->findChild<QLabel*>("lblMore");
        OpenTagPickerPageOf(*fixture.picker, toggle);
        for (int click = 0; click < 3; ++click)
            QVERIFY(test::ClickOn(toggle));
        const auto notes = toggle->parentWidget()->findChildren<QLabel*>("lblNoMoreTags");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.front()->text(), QString("No more tags\nAdd files with additional metadata"));
    }

    // Only a value that is all digits, with numbers allowed, selects the number: "012a", an empty
    // value, or "12" when numbers are not allowed all select the pattern.
    void dialogChoosesNumberOrPattern_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("allowNumeric");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("number") << "12" << true << true;
        QTest::newRow("digits and a letter") << "012a" << true << false;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("number not allowed") << "12" << false << false;
    }
    void dialogChoosesNumberOrPattern() {
        QFETCH(QString, value);
        QFETCH(bool, allowNumeric);
        QFETCH(bool, numeric);
        QLineEdit target(value);
        TInsertTagWnd dialog(nullptr);
        dialog.SetTargetEdit(&target);
        dialog.SetAllowNumericValue(allowNumeric);
        dialog.show();
        auto* number = dialog.findChild<QRadioButton*>("rbNumericValue");
        QCOMPARE(number->isChecked(), numeric);
        // The number choice is visible only when the caller allows numbers.
        QCOMPARE(number->isVisible(), allowNumeric);
        QCOMPARE(dialog.findChild<QRadioButton*>("rbPattern")->isChecked(), !numeric);
        QCOMPARE(dialog.findChild<QLineEdit*>("edtPattern")->isEnabled(), !numeric);
        if (numeric)
            QCOMPARE(dialog.findChild<QSpinBox*>("edtNumericValue")->value(), value.toInt());
        else
            QCOMPARE(dialog.findChild<QLineEdit*>("edtPattern")->text(), value);
        // Without the caller's box there is no regular-expression choice to offer.
        QVERIFY(!dialog.findChild<QCheckBox*>("chkUseRegularExpressions")->isVisible());
    }

    // "<Name" lacks its closing bracket. The status is empty right after show() and says "*
    // Invalid tag" only after a delay.
    void dialogChecksThePatternAfterAPause() {
        QLineEdit target("<Name");
        QCheckBox regex;
        TInsertTagWnd dialog(nullptr);
        dialog.SetTargetEdit(&target);
        dialog.SetRegexCheckBox(&regex);
        dialog.show();
        QCOMPARE(dialog.StatusText(), QString());
        QTRY_COMPARE(dialog.StatusText(), QString("* Invalid tag"));
        auto* pattern = dialog.findChild<QLineEdit*>("edtPattern");
        // "<Name>(" passes as a tag pattern. Once regular expressions are ticked, the same text
        // gets a status starting with " * ", since the parenthesis is unbalanced there.
        pattern->setText("<Name>(");
        QTRY_COMPARE(dialog.StatusText(), QString());
        dialog.findChild<QCheckBox*>("chkUseRegularExpressions")->setChecked(true);
        QVERIFY(dialog.findChild<QLabel*>("lblRegexHelp")->isVisible());
        QTRY_VERIFY(dialog.StatusText().startsWith(" * "));

        // The status never blocks OK; the caller's box takes the dialog's choice.
        QVERIFY(test::ClickChild(dialog, "btnOK"));
        // OK writes the pattern although the status shows a problem, and the caller's regex box is
        // ticked to match the dialog's box.
        QCOMPARE(target.text(), QString("<Name>("));
        QVERIFY(regex.isChecked());
    }

    // Adding "new" twice leaves two rows, "new" before "old", so a repeated add does not duplicate
    // a pattern.
    void savedPatternsAreKeptOnlyOnOk() {
        Config().Patterns = {"old"};
        QLineEdit target("7");
        {
            TInsertTagWnd dialog(nullptr);
            dialog.SetTargetEdit(&target);
            dialog.show();
            dialog.findChild<QLineEdit*>("edtPattern")->setText("new");
            auto* add = dialog.findChild<QPushButton*>("btnAdd");
            QVERIFY(test::ClickOn(add));
            QVERIFY(test::ClickOn(add));
            auto* list = dialog.findChild<QListWidget*>("lstPatterns");
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->item(0)->text(), QString("new"));
            QVERIFY(test::ClickChild(dialog, "btnCancel"));
        }
        // Cancel leaves both the saved patterns and the target text as they were.
        QCOMPARE(Config().Patterns, std::vector<std::string>{"old"});
        QCOMPARE(target.text(), QString("7"));

        TInsertTagWnd dialog(nullptr);
        dialog.SetTargetEdit(&target);
        dialog.SetAllowNumericValue(true);
        dialog.show();
        dialog.findChild<QRadioButton*>("rbPattern")->setChecked(true);
        dialog.findChild<QLineEdit*>("edtPattern")->setText("new");
        QVERIFY(test::ClickChild(dialog, "btnAdd"));
        dialog.findChild<QRadioButton*>("rbNumericValue")->setChecked(true);
        QVERIFY(test::ClickChild(dialog, "btnOK"));
        // OK stores the list as it stands in the dialog, with the newly added pattern first.
        QCOMPARE(Config().Patterns, (std::vector<std::string>{"new", "old"}));
        // With "Numeric value" selected the number is written whatever the pattern holds.
        QCOMPARE(target.text(), QString("7"));
    }

    // A code editor holding "12" selects the number choice, just as a line edit would. OK replaces
    // the editor's whole text with the spin box value, 30.
    void codeEditorTargetIsReadAndReplaced() {
        QsciScintilla editor;
        editor.setText("12");
        TInsertTagWnd dialog(nullptr);
        dialog.SetTargetCodeEditor(&editor);
        dialog.SetAllowNumericValue(true);
        dialog.show();
        QVERIFY(dialog.findChild<QRadioButton*>("rbNumericValue")->isChecked());
        dialog.findChild<QSpinBox*>("edtNumericValue")->setValue(30);
        QVERIFY(test::ClickChild(dialog, "btnOK"));
        QCOMPARE(editor.text(), QString("30"));
    }

    // A stored page of 99 is beyond the picker's pages. The picker shows the Default page, but the
    // method keeps 99 until the user edits.
    void newNameFrameKeepsAnUnknownPageUntilTheNextEdit() {
        auto method = TBatchMethodFactory::CreateMethod("newname");
        auto& newName = dynamic_cast<TBatchMethodNewName&>(*method);
        newName.Mask = "abcdef";
        newName.TagPage = 99;
        TMethodFrameNewName frame(*method, nullptr);
        frame.resize(420, 360);
        frame.show();
        QCOMPARE(frame.Picker()->ActivePageIndex(), kDefaultPage);
        QCOMPARE(newName.TagPage, 99);

        QSignalSpy changes(&frame, &TMethodFrame::changed);
        auto* edit = frame.findChild<QLineEdit*>("edtNewName");
        edit->setCursorPosition(3);
        // The click inserts at caret 3 and emits one change. The method's Mask takes the new text,
        // and its TagPage takes the picker's current page.
        QTest::mouseClick(EntryTagPicker(*frame.Picker(), kDefaultPage, "<Inc Nr:1>"), Qt::LeftButton);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(newName.Mask, std::string("abc<Inc Nr:1>def"));
        QCOMPARE(newName.TagPage, kDefaultPage);
        QCOMPARE(frame.GetSummary(), QString("abc<Inc Nr:1>def"));

        // A frame built from a method with page 3 shows that page right away. No QTRY wait is used
        // here, unlike the picker's own restore at 671.
        newName.TagPage = 3;
        TMethodFrameNewName stored(*method, nullptr);
        QCOMPARE(stored.Picker()->ActivePageIndex(), 3);
    }
};

QORV_GUI_TEST_MAIN(TagPickerTest)
#include "TagPickerTest.moc"
