// The editor frames whose rows show by a chosen mode: Remove (by remove type), New Case (by location),
// Renumber (by change type and padding) and Timestamp (by the source of the new time).
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/MethodFrameFactory.h"
#include "gui/dialogs/MethodFrameNewCase.h"
#include "gui/dialogs/MethodFrameRemove.h"
#include "gui/dialogs/MethodFrameRenumber.h"
#include "gui/dialogs/MethodFrameTimestamp.h"
#include "metadata/MetaData.h"
#include "metadata/MetaKeyRegistry.h"
#include "methods/MethodFactory.h"
#include "methods/Move.h"
#include "methods/NewCase.h"
#include "methods/Remove.h"
#include "methods/Renumber.h"
#include "methods/Timestamp.h"
#include "support/GuiTestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using namespace qorv;

namespace {

// A method of kind `Method` set up by `set`, and the frame the factory makes for it.
template <class Method> struct TFrameFixtureMethodFramesModes {
    // The method made by the factory, owned here. It is declared before `method` so that it is set
    // first, because `method` is bound by casting `*owned` in the constructor.
    std::unique_ptr<TBatchMethod> owned;
    // A typed view of `owned` for the tests to read and set. It is only valid while `owned` lives.
    Method& method;
    // The frame is declared last, so it is destroyed first, before the method it was made for.
    std::unique_ptr<TMethodFrame> frame;

    // The `set` callback runs before `CreateMethodFrame`, so the frame's controls start from the
    // values it wrote. A wrong `id` for `Method` makes the reference `dynamic_cast` throw
    // `std::bad_cast`.
    TFrameFixtureMethodFramesModes(const char* id, const std::function<void(Method&)>& set = {})
        : owned(TBatchMethodFactory::CreateMethod(id)), method(dynamic_cast<Method&>(*owned)) {
        if (set) set(method);
        frame.reset(CreateMethodFrame(method, nullptr));
    }

    // Looks a control up by object name among the frame's descendants. A missing name stops the
    // run through `qFatal`, so a renamed control fails at once rather than through a null pointer.
    template <class Widget> Widget* Find(const char* name) const {
        auto* widget = frame->findChild<Widget*>(name);
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    // The frame is never shown on screen, so `isVisible` would be false for every control.
    // `isVisibleTo(frame)` instead tells whether the control would show once the frame is shown,
    // which reflects the panels the frame hides and shows.
    bool Shown(const char* name) const { return Find<QWidget>(name)->isVisibleTo(frame.get()); }
    // Sets the index in code. `QComboBox` only reports a change when the new index differs from
    // the current one.
    void Choose(const char* combo, int index) const { Find<QComboBox>(combo)->setCurrentIndex(index); }
    // A name that belongs to a `TStepEdit` is set through that control. Otherwise a `QLineEdit` of
    // that name must exist, or `Find` stops the run.
    void Type(const char* edit, const QString& text) const {
        if (auto* step = frame->findChild<TStepEdit*>(edit))
            step->setText(text);
        else
            Find<QLineEdit>(edit)->setText(text);
    }
};

} // namespace

// QtTest runs each private slot as a test. A slot ending in `_data` supplies the rows for the slot
// of the same name without the suffix.
class MethodFramesModesTest : public QObject {
    Q_OBJECT

private slots:
    // Each fixture but the last is a temporary, destroyed at the end of its statement once
    // `qobject_cast` has checked the class of its frame. The timestamp fixture is kept in a
    // variable so that its frame can be searched afterwards.
    void factoryMakesTheFrameOfEachKind() {
        QVERIFY(qobject_cast<TMethodFrameRemove*>(
            TFrameFixtureMethodFramesModes<TBatchMethodRemove>("remove").frame.get()));
        QVERIFY(qobject_cast<TMethodFrameNewCase*>(
            TFrameFixtureMethodFramesModes<TBatchMethodNewCase>("newcase").frame.get()));
        QVERIFY(qobject_cast<TMethodFrameRenumber*>(
            TFrameFixtureMethodFramesModes<TBatchMethodRenumber>("renumber").frame.get()));
        const TFrameFixtureMethodFramesModes<TBatchMethodTimestamp> timestamp("timestamp");
        QVERIFY(qobject_cast<TMethodFrameTimestamp*>(timestamp.frame.get()));
        // The method ignores conditions, so its frame has no button for one.
        QVERIFY(!timestamp.frame->findChild<QWidget*>("btnCondition"));
    }

    // ---- Remove

    void removeRowsAndSummaryByType_data() {
        QTest::addColumn<int>("type");
        // One character per panel, '1' for shown and '0' for hidden. For example, "1000100" means
        // only Position and PatternOptions show.
        QTest::addColumn<QString>("shown"); // 1 per panel shown, in the order of the comment below
        // Whether the regular-expressions box stays enabled for this type.
        QTest::addColumn<bool>("regexEnabled");
        QTest::addColumn<QString>("summary");
        // Position, Pattern, Msg, CharList, PatternOptions, CharExceptions, Location
        QTest::newRow("position") << 0 << "1000100" << true << "2, 4";
        // Pattern shows Pattern, Msg, PatternOptions and Location. Only this row and position keep
        // the regular-expressions box enabled.
        QTest::newRow("pattern") << 1 << "0110101" << true << "a/b";
        QTest::newRow("diacritics") << 2 << "0000000" << false << "Accents and special marks";
        QTest::newRow("word characters") << 3 << "0000011" << false << "Word characters";
        QTest::newRow("non-word characters") << 4 << "0000011" << false << "Non-word characters";
        QTest::newRow("upper case") << 5 << "0000000" << false << "Upper case";
        QTest::newRow("lower case") << 6 << "0000000" << false << "Lower case";
        // Only the CharList and PatternOptions panels show, and the summary is the list itself.
        QTest::newRow("character list") << 7 << "0001100" << false << "xyz";
        QTest::newRow("numbers") << 8 << "0000011" << false << "Numbers";
        QTest::newRow("not numbers") << 9 << "0000011" << false << "Not numbers";
    }

    void removeRowsAndSummaryByType() {
        QFETCH(int, type);
        QFETCH(QString, shown);
        QFETCH(bool, regexEnabled);
        QFETCH(QString, summary);
        // All four fields are filled so that each type's summary has text to draw on.
        const TFrameFixtureMethodFramesModes<TBatchMethodRemove> fixture("remove", [](TBatchMethodRemove& m) {
            m.Start = "2";
            m.Count = "4";
            m.Pattern = "a/b";
            m.CharList = "xyz";
        });
        // Start from another type so that choosing `type` is a change the frame has to act on.
        fixture.Choose("cbRemoveType", type == 5 ? 6 : 5);
        // The spy is made after the first choice, so it counts only the change to `type`. A count
        // of 1 means one `changed` signal per choice.
        QSignalSpy changed(fixture.frame.get(), &TMethodFrame::changed);
        fixture.Choose("cbRemoveType", type);
        QCOMPARE(changed.count(), 1);
        // The combo index is compared straight to the enum value, so the list order must follow
        // `TRemoveType`.
        QCOMPARE(static_cast<int>(fixture.method.RemoveType), type);

        // The array order must match the order of the `shown` strings in the data rows.
        const char* panels[] = {"pnlPosition",       "pnlPattern",        "pnlMsg",     "pnlCharList",
                                "pnlPatternOptions", "pnlCharExceptions", "pnlLocation"};
        QString actual;
        for (const char* panel : panels)
            actual += fixture.Shown(panel) ? '1' : '0';
        QCOMPARE(actual, shown);
        // The apply-to panel shows for every remove type.
        QVERIFY(fixture.Shown("pnlApplyTo"));
        QCOMPARE(fixture.Find<QCheckBox>("chkRegularExpressions")->isEnabled(), regexEnabled);
        QCOMPARE(fixture.frame->GetSummary(), summary);
    }

    // Switching to Numbers hides the position panel but leaves `Start` and `Count` in the method.
    // The summary then names the type instead of the positions.
    void removeKeepsPositionWhenSwitchingToNumbers() {
        const TFrameFixtureMethodFramesModes<TBatchMethodRemove> fixture("remove");
        fixture.Type("edtStartingAt", "3");
        // The count is stored as typed, so a tag such as "<Len>" is kept as text.
        fixture.Type("edtRemoveCount", "<Len>");
        QCOMPARE(fixture.frame->GetSummary(), QString("3, <Len>"));
        fixture.Choose("cbRemoveType", static_cast<int>(TRemoveType::Numbers));
        QVERIFY(!fixture.Shown("pnlPosition"));
        QVERIFY(fixture.Shown("pnlCharExceptions") && fixture.Shown("pnlLocation"));
        QCOMPARE(fixture.method.Start, "3");
        QCOMPARE(fixture.method.Count, "<Len>");
        QCOMPARE(fixture.frame->GetSummary(), QString("Numbers"));
    }

    void removeWritesEveryControlAndBackwardsWaitsForPlainPositions() {
        const TFrameFixtureMethodFramesModes<TBatchMethodRemove> fixture("remove");
        auto* backwards = fixture.Find<QCheckBox>("chkBackwards");
        // Backwards starts enabled while regular expressions are off.
        QVERIFY(backwards->isEnabled());
        fixture.Find<QCheckBox>("chkRegularExpressions")->setChecked(true);
        QVERIFY(fixture.method.RegularExpressions);
        // Turning regular expressions on writes the flag and disables backwards in the same step.
        QVERIFY(!backwards->isEnabled());

        fixture.Find<QCheckBox>("chkCaseSensitive")->setChecked(true);
        fixture.Type("edtCharExceptions", "_");
        // Location index 2 maps to `TRemoveLocation::End`, and apply-to index 1 maps to
        // `TApplyTo::Extension`.
        fixture.Choose("cbLocation", 2);
        fixture.Choose("cbApplyTo", 1);
        QVERIFY(fixture.method.CaseSensitive);
        QCOMPARE(fixture.method.CharExceptions, "_");
        QCOMPARE(fixture.method.Location, TRemoveLocation::End);
        QCOMPARE(fixture.method.ApplyTo, TApplyTo::Extension);

        // A frame made for the stored method shows what was written.
        const std::unique_ptr<TMethodFrame> again(CreateMethodFrame(fixture.method, nullptr));
        QVERIFY(again->findChild<QCheckBox*>("chkCaseSensitive")->isChecked());
        QVERIFY(!again->findChild<QCheckBox*>("chkBackwards")->isEnabled());
        QCOMPARE(again->findChild<QComboBox*>("cbLocation")->currentText(), QString("End"));
    }

    // ---- New Case

    void newCaseRowsByLocation_data() {
        QTest::addColumn<int>("location");
        // Whether the pattern panel shows for this location.
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<bool>("position");
        QTest::newRow("all") << 0 << false << false;
        QTest::newRow("first letter") << 1 << false << false;
        QTest::newRow("first letter in every word") << 2 << false << false;
        // Only the pattern location shows `pnlPattern`, and only the position location shows
        // `pnlPosition`.
        QTest::newRow("pattern") << 3 << true << false;
        QTest::newRow("position") << 4 << false << true;
    }

    void newCaseRowsByLocation() {
        QFETCH(int, location);
        QFETCH(bool, pattern);
        QFETCH(bool, position);
        const TFrameFixtureMethodFramesModes<TBatchMethodNewCase> fixture(
            "newcase", [](TBatchMethodNewCase& m) { m.Location = TNewCaseLocation::FirstLetterWord; });
        // Case index 3 gives "Title case", which opens every expected summary.
        fixture.Choose("cbNewCase", 3);
        fixture.Choose("cbLocation", location);
        // The location index equals the `TNewCaseLocation` value.
        QCOMPARE(static_cast<int>(fixture.method.Location), location);
        QCOMPARE(fixture.Shown("pnlPattern"), pattern);
        QCOMPARE(fixture.Shown("pnlPosition"), position);
        QVERIFY(fixture.Shown("pnlApplyTo"));
        // The summary is the case text, a comma and a space, then the chosen location's item text.
        QCOMPARE(fixture.frame->GetSummary(),
                 "Title case, " + fixture.Find<QComboBox>("cbLocation")->itemText(location));
    }

    void newCaseStoresPatternAndPositionAsTyped() {
        // Starting at Position makes the position fields the ones in use. Each typed value lands
        // in the method unchanged as a string.
        const TFrameFixtureMethodFramesModes<TBatchMethodNewCase> fixture(
            "newcase", [](TBatchMethodNewCase& m) { m.Location = TNewCaseLocation::Position; });
        fixture.Type("edtPosition", "2");
        fixture.Type("edtCount", "<Len>");
        fixture.Type("edtPattern", "ab");
        fixture.Find<QCheckBox>("chkRegularExpressions")->setChecked(true);
        QCOMPARE(fixture.method.PosStart, "2");
        QCOMPARE(fixture.method.PosCount, "<Len>");
        QCOMPARE(fixture.method.Pattern, "ab");
        QVERIFY(fixture.method.RegularExpressions);
        QCOMPARE(fixture.method.Location, TNewCaseLocation::Position);
    }

    // ---- Renumber

    void renumberKeepsNumberForTextThatIsNoInteger() {
        // `NewNumber` is an integer and shows as "5" on load.
        const TFrameFixtureMethodFramesModes<TBatchMethodRenumber> fixture(
            "renumber", [](TBatchMethodRenumber& m) { m.NewNumber = 5; });
        QCOMPARE(fixture.Find<QLineEdit>("edtNewNumber")->text(), QString("5"));
        QSignalSpy changed(fixture.frame.get(), &TMethodFrame::changed);
        fixture.Type("edtNewNumber", "abc");
        // Text that does not parse as an integer leaves the stored number as it was, while the
        // edit keeps what was typed.
        QCOMPARE(fixture.method.NewNumber, 5);
        QCOMPARE(fixture.frame->GetSummary(), QString("5"));
        QCOMPARE(fixture.Find<QLineEdit>("edtNewNumber")->text(), QString("abc"));
        fixture.Type("edtNewNumber", "12");
        QCOMPARE(fixture.method.NewNumber, 12);
        QCOMPARE(fixture.frame->GetSummary(), QString("12"));
        // Each of the two edits emits `changed`, including "abc", which did not alter the number.
        QCOMPARE(changed.count(), 2);
    }

    void renumberRowsAndSummaryByChangeType_data() {
        QTest::addColumn<int>("change");
        // Typed into the field the chosen change type shows.
        QTest::addColumn<QString>("number"); // typed into the field the change type shows
        QTest::addColumn<QString>("summary");
        // A relative change is signed in the summary: 0 gives "+0" and 3 gives "+3", while -2
        // keeps its own sign. An absolute 0 is shown bare as "0".
        QTest::newRow("relative 0") << 1 << "0"
                                    << "+0";
        QTest::newRow("relative 3") << 1 << "3"
                                    << "+3";
        QTest::newRow("relative -2") << 1 << "-2"
                                     << "-2";
        QTest::newRow("absolute 0") << 0 << "0"
                                    << "0";
    }

    void renumberRowsAndSummaryByChangeType() {
        QFETCH(int, change);
        QFETCH(QString, number);
        QFETCH(QString, summary);
        const TFrameFixtureMethodFramesModes<TBatchMethodRenumber> fixture("renumber", [](TBatchMethodRenumber& m) {
            // Both numbers start at 7, so the summary must come from the typed value rather than
            // the stored one.
            m.NewNumber = 7;
            m.NumberDifference = 7;
        });
        // Index 0 is absolute and index 1 is relative. Each change type shows its own number panel
        // and hides the other.
        fixture.Choose("cbChangeTo", change);
        const bool relative = change == 1;
        QCOMPARE(fixture.Shown("pnlAbsoluteNumber"), !relative);
        QCOMPARE(fixture.Shown("pnlRelativeNumber"), relative);
        fixture.Type(relative ? "edtNumberDifference" : "edtNewNumber", number);
        QCOMPARE(fixture.frame->GetSummary(), summary);
    }

    void renumberShowsLengthOnlyForManualPadding() {
        const TFrameFixtureMethodFramesModes<TBatchMethodRenumber> fixture("renumber");
        // With the default padding, both the length label and its field are hidden.
        QVERIFY(!fixture.Shown("lblLength") && !fixture.Shown("edtLength"));
        // Padding index 1 is `TZeroPadMode::Manual`, the only mode that shows a length.
        fixture.Choose("cbPadding", 1);
        QCOMPARE(fixture.method.ZeroPad, TZeroPadMode::Manual);
        QVERIFY(fixture.Shown("lblLength") && fixture.Shown("edtLength"));
        QCOMPARE(fixture.Find<QLabel>("lblLength")->text(), QString("Number length:"));
        fixture.Type("edtLength", "4");
        fixture.Type("edtNumberPosition", "2");
        fixture.Type("edtSkip", "10");
        fixture.Find<QCheckBox>("chkNegative")->setChecked(true);
        // Each integer field is stored as the number typed.
        QCOMPARE(fixture.method.NumberLength, 4);
        QCOMPARE(fixture.method.NumberPosition, 2);
        QCOMPARE(fixture.method.Skip, 10);
        QVERIFY(fixture.method.NegativeNumbers);
        // Padding index 2 hides the length field again.
        fixture.Choose("cbPadding", 2);
        QVERIFY(!fixture.Shown("edtLength"));
    }

    // ---- Timestamp

    void timestampChoosingNowStoresItsValue() {
        const TFrameFixtureMethodFramesModes<TBatchMethodTimestamp> fixture(
            "timestamp", [](TBatchMethodTimestamp& m) { m.Change = TTimestampChange::Modified; });
        auto* setTo = fixture.Find<QComboBox>("cbSetTo");
        QCOMPARE(setTo->currentText(), QString("Modified date and time"));
        // Index 0 is Now, and its summary is just "Now".
        setTo->setCurrentIndex(0);
        QCOMPARE(fixture.method.Change, TTimestampChange::Now);
        QCOMPARE(fixture.frame->GetSummary(), QString("Now"));
    }

    void timestampStampsFollowTheirBoxes() {
        const TFrameFixtureMethodFramesModes<TBatchMethodTimestamp> fixture(
            "timestamp", [](TBatchMethodTimestamp& m) { m.Stamps = 7; });
        auto* modified = fixture.Find<QCheckBox>("chkApplyToModified");
        QVERIFY(fixture.Find<QCheckBox>("chkApplyToCreated")->isChecked());
        QVERIFY(modified->isChecked());
        QVERIFY(fixture.Find<QCheckBox>("chkApplyToAccessed")->isChecked());
        modified->setChecked(false);
        // 7 less the modified bit leaves 3, so modified carries the value 4.
        QCOMPARE(fixture.method.Stamps, 3);
        fixture.Find<QCheckBox>("chkApplyToCreated")->setChecked(false);
        // Clearing created as well leaves only the accessed bit.
        QCOMPARE(fixture.method.Stamps, TimestampBit(TTimestampApplyTo::Accessed));
    }

    void timestampKeepsDateNumbersForTextThatIsNoInteger() {
        const TFrameFixtureMethodFramesModes<TBatchMethodTimestamp> fixture("timestamp", [](TBatchMethodTimestamp& m) {
            // Absolute is the change that uses the date-part fields.
            m.Change = TTimestampChange::Absolute;
            m.Day = 5;
            m.Second = 9;
        });
        QCOMPARE(fixture.Find<QLineEdit>("edtSec")->text(), QString("9"));
        fixture.Type("edtDay", "x");
        // "x" is not an integer, so `Day` keeps 5.
        QCOMPARE(fixture.method.Day, 5);
        fixture.Type("edtDay", "12");
        fixture.Type("edtMin", "30");
        QCOMPARE(fixture.method.Day, 12);
        QCOMPARE(fixture.method.Minute, 30);
        // Editing day and minute leaves `Second` at its loaded 9.
        QCOMPARE(fixture.method.Second, 9);
    }

    void timestampRowsByChange_data() {
        QTest::addColumn<int>("item");
        // Three characters, '1' for shown, in the order date parts, pattern, metadata.
        QTest::addColumn<QString>("shown"); // date parts, pattern, metadata
        QTest::newRow("now") << 0 << "000";
        QTest::newRow("created") << 1 << "000";
        QTest::newRow("modified") << 2 << "000";
        QTest::newRow("accessed") << 3 << "000";
        QTest::newRow("image") << 4 << "000";
        // Only absolute and relative show the date parts, only the two name patterns show the
        // pattern panel, and only metadata shows its panel.
        QTest::newRow("absolute") << 5 << "100";
        QTest::newRow("relative") << 6 << "100";
        QTest::newRow("file name pattern") << 7 << "010";
        QTest::newRow("folder name pattern") << 8 << "010";
        QTest::newRow("metadata") << 9 << "001";
    }

    void timestampRowsByChange() {
        QFETCH(int, item);
        QFETCH(QString, shown);
        const TFrameFixtureMethodFramesModes<TBatchMethodTimestamp> fixture(
            "timestamp", [](TBatchMethodTimestamp& m) { m.Change = TTimestampChange::Metadata; });
        fixture.Choose("cbSetTo", item);
        QString actual;
        for (const char* panel : {"pnlDateTimeParts", "pnlPattern", "pnlMetadata"})
            actual += fixture.Shown(panel) ? '1' : '0';
        QCOMPARE(actual, shown);
        // The apply-to and set-to panels show for every choice.
        QVERIFY(fixture.Shown("pnlApplyTo") && fixture.Shown("pnlSetTo"));
    }

    void timestampFieldListOffersDateAndTimeKeysKeepingTheText() {
        // Registers six image keys under lower-case ids with the given display names. Two of them,
        // "Make" and "Artist", contain neither "date" nor "time".
        for (const char* name : {"DateTimeOriginal", "Make", "ExposureTime", "Artist", "CreateDate", "ModifyTIME"})
            RegisterMetaKey(QString(name).toLower().toStdString(), name, kCategoryImage);
        const TFrameFixtureMethodFramesModes<TBatchMethodTimestamp> fixture("timestamp", [](TBatchMethodTimestamp& m) {
            m.Change = TTimestampChange::Metadata;
            // "Mine" is not a registered key, which checks that the field keeps text outside the
            // list.
            m.MetadataField = "Mine";
        });
        auto* field = fixture.Find<QComboBox>("cbMetadataField");
        QCOMPARE(field->currentText(), QString("Mine"));
        QSignalSpy changed(fixture.frame.get(), &TMethodFrame::changed);
        // The popup is opened and closed before the items are read.
        field->showPopup();
        field->hidePopup();
        QStringList items;
        for (int i = 0; i < field->count(); ++i)
            items << field->itemText(i);
        // Sorted without regard to letter case; names without "date" or "time" are left out.
        QCOMPARE(items, QStringList({"CreateDate", "DateTimeOriginal", "ExposureTime", "ModifyTIME"}));
        // The list is offered without replacing the current text, and no change is reported.
        QCOMPARE(field->currentText(), QString("Mine"));
        QCOMPARE(fixture.method.MetadataField, "Mine");
        QCOMPARE(changed.count(), 0);

        // Typing into the field's editable text writes it to `MetadataField`.
        field->setEditText("CreateDate");
        QCOMPARE(fixture.method.MetadataField, "CreateDate");
    }
};

// Defines `main` for this test class. The `.moc` include compiles the Qt meta-object code for a
// `Q_OBJECT` class declared in this `.cpp` file.
QORV_GUI_TEST_MAIN(MethodFramesModesTest)
#include "MethodFramesModesTest.moc"
