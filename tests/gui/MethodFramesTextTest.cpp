// The editor frames of Add, Move, Swap, Replace, Remove pattern and Trim: every control written back under the
// method's own keys, what loading shows for values the lists do not hold, and the enabling and hint rules.
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/MethodFrame.h"
#include "gui/dialogs/MethodFrameFactory.h"
#include "gui/dialogs/MethodFrameReplace.h"
#include "methods/Add.h"
#include "methods/MethodFactory.h"
#include "methods/Move.h"
#include "methods/Replace.h"
#include "methods/Swap.h"
#include "support/GuiTestEnvironment.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace qorv;
using Json = nlohmann::ordered_json;

namespace {

// Owns a method of the named kind and the frame made for it. The frame is declared after the
// method, so it is destroyed first.
struct TFrameFixtureMethodFramesText {
    std::unique_ptr<TBatchMethod> method;
    std::unique_ptr<TMethodFrame> frame;

    // Settings are loaded only when given, and before the frame is made, so the frame shows the
    // loaded values.
    explicit TFrameFixtureMethodFramesText(const char* kind, const Json& settings = Json::object())
        : method(TBatchMethodFactory::CreateMethod(kind)) {
        if (!settings.empty()) method->LoadFromJSON(settings);
        frame.reset(CreateMethodFrame(*method, nullptr));
    }
    template <class Control> Control* Get(const char* name) const {
        auto* control = frame->findChild<Control*>(name);
        if (!control) qFatal("no control %s", name);
        return control;
    }
    QLineEdit* Edit(const char* name) const { return Get<QLineEdit>(name); }
    QCheckBox* Check(const char* name) const { return Get<QCheckBox>(name); }
    QComboBox* Combo(const char* name) const { return Get<QComboBox>(name); }
    // The method's current settings as JSON, which is what the tests compare against.
    Json Stored() const { return method->SaveToJSON(); }

    // Every edit's text, check state and list choice by control name: two frames showing the same settings
    // have the same fingerprint.
    QStringList Fingerprint() const {
        // Each entry is prefixed with the control's object name. Sorting makes the result
        // independent of the order in which `findChildren` returns the controls.
        QStringList values;
        for (auto* edit : frame->findChildren<QLineEdit*>())
            values << edit->objectName() + "=" + edit->text();
        for (auto* box : frame->findChildren<QCheckBox*>())
            values << box->objectName() + "=" + (box->isChecked() ? "1" : "0");
        for (auto* combo : frame->findChildren<QComboBox*>())
            values << combo->objectName() + "=" + combo->currentText();
        values.sort();
        return values;
    }
};

// Every control of a frame set by hand, the keys the method must then hold and the title bar summary.
struct TWriteCase {
    const char* Kind;
    // Sets the frame's controls through the fixture.
    std::function<void(const TFrameFixtureMethodFramesText&)> Edit;
    // Only the keys listed here are checked, so the stored JSON may hold more.
    Json Expected;
    // Expected title-bar summary. The trim case expects an empty string.
    QString Summary;
};

std::vector<TWriteCase> WriteCases() {
    return {
        {"add",
         [](const TFrameFixtureMethodFramesText& f) {
             f.Edit("edtAdd")->setText("-<Ext>");
             f.Edit("edtIndex")->setText("<Name>");
             f.Check("chkBackwards")->setChecked(true);
             f.Check("chkRegularExpressions")->setChecked(true);
             // Apply-to index 2 is stored as "nameandextension" and index 1 as "extension", the
             // same in every case.
             f.Combo("cbApplyTo")->setCurrentIndex(2);
         },
         {{"add", "-<Ext>"},
          {"position", "<Name>"},
          {"backwards", true},
          {"regularexpressions", true},
          {"applyto", "nameandextension"}},
         "-<Ext>"},
        {"move",
         [](const TFrameFixtureMethodFramesText& f) {
             f.Edit("edtMoveFrom")->setText("3");
             f.Edit("edtMoveCount")->setText("<Ext>");
             f.Edit("edtMoveTo")->setText("7");
             f.Check("chkBackwards")->setChecked(true);
             f.Check("chkRelative")->setChecked(true);
             f.Combo("cbApplyTo")->setCurrentIndex(1);
         },
         {{"movefrom", "3"},
          {"movecount", "<Ext>"},
          {"moveto", "7"},
          {"backwards", true},
          {"relative", true},
          {"regularexpressions", false},
          {"applyto", "extension"}},
         "3, 7"},
        {"swap",
         [](const TFrameFixtureMethodFramesText& f) {
             f.Edit("edtSwap")->setText(" - ");
             // Swap's list starts at "1st", so index 2 is stored as occurrence 3. Replace below
             // stores index 2 as 2 because its list opens with "All".
             f.Combo("cbOccurrence")->setCurrentIndex(2);
             f.Combo("cbApplyTo")->setCurrentIndex(2);
         },
         {{"separator", " - "}, {"occurrence", 3}, {"applyto", "nameandextension"}},
         " - "},
        {"replace",
         [](const TFrameFixtureMethodFramesText& f) {
             f.Edit("edtReplace")->setText("a/b");
             f.Edit("edtReplaceWith")->setText("<Name>");
             f.Check("chkCaseSensitive")->setChecked(true);
             f.Combo("cbOccurrence")->setCurrentIndex(2);
             f.Combo("cbApplyTo")->setCurrentIndex(1);
         },
         {{"replace", "a/b"},
          {"replacewith", "<Name>"},
          {"casesensitive", true},
          {"regularexpressions", false},
          {"occurrence", 2},
          {"applyto", "extension"}},
         "a/b"},
        {"removepattern",
         [](const TFrameFixtureMethodFramesText& f) {
             f.Edit("edtPattern")->setText("[0-9]+");
             f.Check("chkRegularExpressions")->setChecked(true);
             f.Check("chkCaseSensitive")->setChecked(true);
             f.Combo("cbApplyTo")->setCurrentIndex(2);
         },
         {{"pattern", "[0-9]+"},
          {"regularexpressions", true},
          {"casesensitive", true},
          {"applyto", "nameandextension"}},
         "[0-9]+"},
        {"trim",
         [](const TFrameFixtureMethodFramesText& f) {
             f.Edit("edtTrim")->setText("_x");
             f.Check("chkCaseSensitive")->setChecked(true);
             // Location index 2 is "End" in the list "Start and end, Start, End, All", and is
             // stored as "end".
             f.Combo("cbLocation")->setCurrentIndex(2);
             f.Check("chkInverseMatch")->setChecked(true);
             f.Combo("cbApplyTo")->setCurrentIndex(1);
         },
         {{"characters", "_x"},
          {"casesensitive", true},
          {"location", "end"},
          {"inversematch", true},
          {"applyto", "extension"}},
         QString()},
    };
}

} // namespace

class MethodFramesTextTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlIsWrittenUnderTheMethodsKeys() {
        // Each case checks that the condition button exists, that the edits emit `changed`, that
        // the expected keys hold and that the summary matches. It then checks that the stored JSON
        // reloads into the same controls.
        for (const TWriteCase& test : WriteCases()) {
            const QByteArray kind = test.Kind;
            TFrameFixtureMethodFramesText fixture(test.Kind);
            QVERIFY2(fixture.frame->findChild<QToolButton*>("btnCondition"), kind);
            QSignalSpy changed(fixture.frame.get(), &TMethodFrame::changed);
            test.Edit(fixture);
            QVERIFY2(!changed.isEmpty(), kind);
            const Json stored = fixture.Stored();
            for (const auto& [key, value] : test.Expected.items())
                QVERIFY2(stored.contains(key) && stored[key] == value,
                         kind + " " + QByteArray::fromStdString(key + ": " + stored.value(key, Json()).dump()));
            QCOMPARE(fixture.frame->GetSummary(), test.Summary);

            // What was written reads back into the same controls.
            TFrameFixtureMethodFramesText reloaded(test.Kind, stored);
            // Reloading the stored JSON into a new method and frame must reproduce every control.
            QCOMPARE(reloaded.Fingerprint(), fixture.Fingerprint());
        }
    }

    void loadingShowsTheMethodWithoutReportingAChange() {
        TFrameFixtureMethodFramesText fixture("replace");
        QSignalSpy changed(fixture.frame.get(), &TMethodFrame::changed);
        auto& replace = dynamic_cast<TBatchMethodReplace&>(*fixture.method);
        replace.ReplaceText = "old";
        replace.RegularExpressions = true;
        // `LoadMethod` refreshes the controls from the method as it now stands.
        static_cast<TMethodFrameReplace*>(fixture.frame.get())->LoadMethod();
        QCOMPARE(fixture.Edit("edtReplace")->text(), QString("old"));
        QVERIFY(fixture.Check("chkRegularExpressions")->isChecked());
        // Filling the controls on load emits no `changed`.
        QVERIFY(changed.isEmpty());
    }

    void addBackwardsFollowsRegularExpressionsOnChange() {
        // The method is loaded with regular expressions on before the frame is made.
        TFrameFixtureMethodFramesText fixture("add", {{"regularexpressions", true}});
        auto* backwards = fixture.Check("chkBackwards");
        QVERIFY(backwards->isEnabled()); // the rule waits for the first edit
        fixture.Edit("edtAdd")->setText("x");
        // Any edit applies the rule, so with regular expressions on, backwards is disabled.
        QVERIFY(!backwards->isEnabled());
        fixture.Check("chkRegularExpressions")->setChecked(false);
        QVERIFY(backwards->isEnabled());
    }

    void moveWithRegularExpressionsDisablesDirectionAndRelativeAtOnce() {
        // Unlike add, move applies its rule as soon as the frame is built.
        TFrameFixtureMethodFramesText fixture("move", {{"regularexpressions", true}});
        QVERIFY(!fixture.Check("chkBackwards")->isEnabled());
        QVERIFY(!fixture.Check("chkRelative")->isEnabled());
        fixture.Check("chkRegularExpressions")->setChecked(false);
        QVERIFY(fixture.Check("chkBackwards")->isEnabled());
        QVERIFY(fixture.Check("chkRelative")->isEnabled());
    }

    void addIndexKeepsATagAsTyped() {
        TFrameFixtureMethodFramesText fixture("add");
        fixture.Edit("edtIndex")->setText("<Name:1>");
        // The index is stored as typed, so a tag survives unchanged.
        QCOMPARE(dynamic_cast<TBatchMethodAdd&>(*fixture.method).Position, std::string("<Name:1>"));
        // Stepping a text that is no number starts from the lowest index.
        fixture.frame->findChild<TStepEdit*>("upIndex")->StepBy(1);
        QCOMPARE(fixture.Edit("edtIndex")->text(), QString("0"));
    }

    void swapShowsFirstForAnOccurrenceOutsideTheList() {
        const QStringList ordinals{"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th"};
        // Both 0 and 12 lie outside the nine ordinals.
        for (const int occurrence : {0, 12}) {
            auto method = TBatchMethodFactory::CreateMethod("swap");
            auto& swap = dynamic_cast<TBatchMethodSwap&>(*method);
            swap.Occurrence = occurrence;
            std::unique_ptr<TMethodFrame> frame(CreateMethodFrame(*method, nullptr));
            auto* list = frame->findChild<QComboBox*>("cbOccurrence");
            QCOMPARE(list->count(), ordinals.size());
            for (int i = 0; i < ordinals.size(); ++i)
                QCOMPARE(list->itemText(i), ordinals[i]);
            // An occurrence outside the list shows "1st", but the method keeps its value until an
            // edit.
            QCOMPARE(list->currentText(), QString("1st"));
            QCOMPARE(swap.Occurrence, occurrence);
            frame->findChild<QLineEdit*>("edtSwap")->setText("-");
            // Any edit writes the shown choice back, so the occurrence becomes 1.
            QCOMPARE(swap.Occurrence, 1);
        }
    }

    void replaceOccurrenceList() {
        TFrameFixtureMethodFramesText fixture("replace", {{"occurrence", 3}});
        auto* list = fixture.Combo("cbOccurrence");
        // Ten items: "All" followed by the nine ordinals, so occurrence 3 sits at index 3 ("3rd").
        QCOMPARE(list->count(), 10);
        QCOMPARE(list->itemText(0), QString("All"));
        QCOMPARE(list->currentText(), QString("3rd"));
        list->setCurrentIndex(0);
        // Choosing "All" at index 0 stores occurrence 0.
        QVERIFY(fixture.Stored()["occurrence"] == Json(0));

        // A value past the list shows "All" and stays until an edit.
        TFrameFixtureMethodFramesText beyond("replace", {{"occurrence", 15}});
        QCOMPARE(beyond.Combo("cbOccurrence")->currentText(), QString("All"));
        // 15 has no item, so the list shows "All" while the stored value stays 15.
        QVERIFY(beyond.Stored()["occurrence"] == Json(15));
    }

    void separatorHintOnlyWithoutRegularExpressions() {
        for (const char* kind : {"replace", "removepattern"}) {
            TFrameFixtureMethodFramesText plain(kind);
            auto* hint = plain.Get<QLabel>("lblDescription");
            // With regular expressions off, the hint about `\` and `/` separators shows.
            QVERIFY2(!hint->isHidden(), kind);
            QVERIFY2(hint->text().contains("use \\ or / to separate"), kind);
            plain.Check("chkRegularExpressions")->setChecked(true);
            QVERIFY2(hint->isHidden(), kind);
            plain.Check("chkRegularExpressions")->setChecked(false);
            QVERIFY2(!hint->isHidden(), kind);

            // A method loaded with regular expressions on hides the hint from the start.
            TFrameFixtureMethodFramesText regex(kind, {{"regularexpressions", true}});
            QVERIFY2(regex.Get<QLabel>("lblDescription")->isHidden(), kind);
        }
    }

    void trimLocationList() {
        TFrameFixtureMethodFramesText fixture("trim", {{"location", "end"}});
        auto* list = fixture.Combo("cbLocation");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, QStringList({"Start and end", "Start", "End", "All"}));
        // The stored "end" selects index 2.
        QCOMPARE(list->currentIndex(), 2);
        list->setCurrentIndex(3);
        // Index 3 is stored as "all".
        QVERIFY(fixture.Stored()["location"] == Json("all"));
    }
};

// Defines `main` for this test class. The `.moc` include compiles the Qt meta-object code for this
// file's `Q_OBJECT` class.
QORV_GUI_TEST_MAIN(MethodFramesTextTest)
#include "MethodFramesTextTest.moc"
