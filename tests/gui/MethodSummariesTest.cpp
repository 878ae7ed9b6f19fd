// The catalogue of method kinds, the summary each kind shows in its title bar, and the title rule.
#include "gui/core/MethodSummaries.h"
#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/MethodCatalogue.h"
#include "methods/Add.h"
#include "methods/MethodFactory.h"
#include "methods/Move.h"
#include "methods/NewCase.h"
#include "methods/NewName.h"
#include "methods/Remove.h"
#include "methods/RemovePattern.h"
#include "methods/Renumber.h"
#include "methods/Replace.h"
#include "methods/Swap.h"
#include "methods/Timestamp.h"
#include "support/GuiTestEnvironment.h"

#include <QTest>

#include <functional>

using namespace qorv;

namespace {

// Builds a method from its factory id and hands it to the setter as the concrete type; the
// reference dynamic_cast throws std::bad_cast when the id makes a different kind, so a mismatched
// row fails while the data is built instead of testing the wrong method.
template <class Method> std::unique_ptr<TBatchMethod> Make(const char* id, std::function<void(Method&)> set) {
    auto method = TBatchMethodFactory::CreateMethod(id);
    set(dynamic_cast<Method&>(*method));
    return method;
}

// Returns a factory-made method left at its default settings, for kinds whose summary is expected
// to be empty and for the caption rows, which need only a Replace method.
std::unique_ptr<TBatchMethod> PlainMethodSummaries(const char* id) {
    return TBatchMethodFactory::CreateMethod(id);
}

} // namespace

// Lets the QTest data table hold methods: a column value must be copyable, so rows carry a
// shared_ptr rather than the unique_ptr the factory returns.
Q_DECLARE_METATYPE(std::shared_ptr<TBatchMethod>)

class MethodSummariesTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the menu catalogue, including where its two separators fall and that every
    // non-separator entry creates the kind it is captioned with.
    void catalogueHasTheKindsInMenuOrderWithTwoSeparators() {
        const TMethodIndexList& index = GetMethodIndex();
        // Two calls return the same object, so the catalogue is one shared list and not rebuilt on
        // each call.
        QCOMPARE(&GetMethodIndex(), &index);
        QStringList captions;
        for (const TMethodIndexEntry& entry : index)
            captions << (entry.IsSeparator() ? QStringLiteral("-") : entry.Caption);
        QCOMPARE(captions,
                 QStringList({"New Name", "New Case", "Move", "Remove", "Remove pattern", "Renumber", "Replace", "Add",
                              "List", "List replace", "Swap", "Trim", "-", "Timestamp", "-", "Script"}));
        // Every caption makes a method of the kind it names.
        for (const TMethodIndexEntry& entry : index) {
            if (entry.IsSeparator()) {
                // A separator entry has no method kind, so asking it to create one is an error
                // rather than a null result.
                QVERIFY_THROWS_EXCEPTION(std::logic_error, entry.Create());
                continue;
            }
            // The created method's display name, converted with Q, must equal the menu caption, so
            // caption and kind cannot drift apart.
            QCOMPARE(Q(entry.Create()->GetDisplayName()), entry.Caption);
        }
    }

    // Each row pairs a configured method with the text MethodSummary must give for it; several
    // rows set a field that must not show, to prove the summary reads only the fields for the
    // chosen type.
    void summaries_data() {
        QTest::addColumn<std::shared_ptr<TBatchMethod>>("method");
        QTest::addColumn<QString>("summary");
        // Moves the factory's unique_ptr into the shared_ptr the column holds, so each row owns
        // its method.
        const auto row = [](const char* name, std::unique_ptr<TBatchMethod> method, const char* summary) {
            QTest::newRow(name) << std::shared_ptr<TBatchMethod>(std::move(method)) << QString::fromUtf8(summary);
        };
        row("add", Make<TBatchMethodAdd>("add", [](auto& m) { m.AddText = "_x"; }), "_x");
        row("move",
            Make<TBatchMethodMove>("move",
                                   [](auto& m) {
                                       m.MoveFrom = "1";
                                       m.MoveTo = "<End>";
                                   }),
            "1, <End>");
        row("newcase",
            Make<TBatchMethodNewCase>("newcase",
                                      [](auto& m) {
                                          m.CaseType = TNewCaseType::Upper;
                                          m.Location = TNewCaseLocation::FirstLetterWord;
                                      }),
            "Upper case, First letter in every word");
        row("newname", Make<TBatchMethodNewName>("newname", [](auto& m) { m.Mask = "<Name>-1"; }), "<Name>-1");
        row("remove pattern",
            Make<TBatchMethodRemove>("remove",
                                     [](auto& m) {
                                         m.RemoveType = TRemoveType::Pattern;
                                         m.Pattern = "IMG_";
                                         // CharList is filled to show that the Pattern type
                                         // summarizes only Pattern.
                                         m.CharList = "unused";
                                     }),
            "IMG_");
        row("remove charlist",
            Make<TBatchMethodRemove>("remove",
                                     [](auto& m) {
                                         m.RemoveType = TRemoveType::CharList;
                                         m.CharList = "#%";
                                     }),
            "#%");
        // The Numbers, NotNumbers and Diacritics types have no text of their own, so their
        // summaries are fixed wordings.
        row("remove numbers", Make<TBatchMethodRemove>("remove", [](auto& m) { m.RemoveType = TRemoveType::Numbers; }),
            "Numbers");
        row("remove not numbers",
            Make<TBatchMethodRemove>("remove", [](auto& m) { m.RemoveType = TRemoveType::NotNumbers; }), "Not numbers");
        row("remove diacritics",
            Make<TBatchMethodRemove>("remove", [](auto& m) { m.RemoveType = TRemoveType::Diacritics; }),
            "Accents and special marks");
        // The Position type shows Start and Count joined by ", ", as in "2, 3".
        row("remove position",
            Make<TBatchMethodRemove>("remove",
                                     [](auto& m) {
                                         m.RemoveType = TRemoveType::Position;
                                         m.Start = "2";
                                         m.Count = "3";
                                     }),
            "2, 3");
        row("replace",
            Make<TBatchMethodReplace>("replace",
                                      [](auto& m) {
                                          m.ReplaceText = "abc";
                                          // The replacement text is left out; only the searched
                                          // text "abc" appears.
                                          m.ReplaceWith = "unused";
                                      }),
            "abc");
        row("removepattern", Make<TBatchMethodRemovePattern>("removepattern", [](auto& m) { m.Pattern = "[x]"; }),
            "[x]");
        // In relative mode NewNumber is ignored: 7 is set, but NumberDifference stays at its
        // default and the summary is "+0".
        row("renumber relative 0",
            Make<TBatchMethodRenumber>("renumber",
                                       [](auto& m) {
                                           m.Change = TRenumberChange::Relative;
                                           m.NewNumber = 7;
                                       }),
            "+0");
        row("renumber relative 1",
            Make<TBatchMethodRenumber>("renumber",
                                       [](auto& m) {
                                           m.Change = TRenumberChange::Relative;
                                           m.NumberDifference = 1;
                                       }),
            "+1");
        // Positive and zero differences get a "+" prefix, while a negative one keeps its own minus
        // sign, so -2 shows as "-2" and not "+-2".
        row("renumber relative -2",
            Make<TBatchMethodRenumber>("renumber",
                                       [](auto& m) {
                                           m.Change = TRenumberChange::Relative;
                                           m.NumberDifference = -2;
                                       }),
            "-2");
        // With Change left at its default the summary shows NewNumber without a sign and ignores
        // NumberDifference, so 3 here still gives "0".
        row("renumber absolute 0", Make<TBatchMethodRenumber>("renumber", [](auto& m) { m.NumberDifference = 3; }),
            "0");
        row("renumber absolute 5", Make<TBatchMethodRenumber>("renumber", [](auto& m) { m.NewNumber = 5; }), "5");
        row("swap", Make<TBatchMethodSwap>("swap", [](auto& m) { m.Separator = " - "; }), " - ");
        row("timestamp",
            Make<TBatchMethodTimestamp>("timestamp", [](auto& m) { m.Change = TTimestampChange::DirNamePattern; }),
            "Parent folder pattern");
        // List, List replace, Trim and Script at their defaults summarize to an empty string,
        // which leaves their titles without a summary.
        row("list", PlainMethodSummaries("list"), "");
        row("listreplace", PlainMethodSummaries("listreplace"), "");
        row("trim", PlainMethodSummaries("trim"), "");
        row("script", PlainMethodSummaries("script"), "");
    }

    void summaries() {
        QFETCH(std::shared_ptr<TBatchMethod>, method);
        QFETCH(QString, summary);
        // Dereferences the shared method, so the summary is computed from the exact object the row
        // configured.
        QCOMPARE(MethodSummary(*method), summary);
    }

    // Rows for the title rule: the text is the one-based position and the caption, followed by ":
    // " and a non-empty description if there is one; otherwise it is followed by the editor's
    // summary when the mode allows it (Auto only when the kind appears more than once, Always,
    // never for Never) and that summary is non-empty. The hint is whatever follows the colon, or
    // empty.
    void captions_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kindCount");
        QTest::addColumn<bool>("hasEditor");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // The modes are stored as int because the column is int; captions casts them back to the
        // enum.
        const int automatic = static_cast<int>(TMethodDescriptionMode::Auto);
        const int always = static_cast<int>(TMethodDescriptionMode::Always);
        const int never = static_cast<int>(TMethodDescriptionMode::Never);
        QTest::newRow("auto, kind repeats") << "" << automatic << 2 << true << "abc"
                                            << "3: Replace: abc"
                                            << "abc";
        QTest::newRow("auto, single of its kind") << "" << automatic << 1 << true << "abc"
                                                  << "3: Replace"
                                                  << "";
        QTest::newRow("always, single of its kind") << "" << always << 1 << true << "abc"
                                                    << "3: Replace: abc"
                                                    << "abc";
        QTest::newRow("never, kind repeats") << "" << never << 2 << true << "abc"
                                             << "3: Replace"
                                             << "";
        // Even with Always, an empty summary adds nothing, so the title has no trailing ": ".
        QTest::newRow("empty summary leaves no colon") << "" << always << 2 << true << ""
                                                       << "3: Replace"
                                                       << "";
        // Without an editor there is no summary to show, so the title stays bare even in Always
        // mode.
        QTest::newRow("no editor to ask") << "" << always << 2 << false << "abc"
                                          << "3: Replace"
                                          << "";
        // A description is shown even under Never and when the kind appears only once.
        QTest::newRow("description beats never") << "mine" << never << 1 << true << "abc"
                                                 << "3: Replace: mine"
                                                 << "mine";
        QTest::newRow("description beats summary") << "mine" << automatic << 2 << true << "abc"
                                                   << "3: Replace: mine"
                                                   << "mine";
    }

    void captions() {
        QFETCH(QString, description);
        QFETCH(int, mode);
        QFETCH(int, kindCount);
        QFETCH(bool, hasEditor);
        QFETCH(QString, summary);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        // Every row uses a Replace method, so the caption part of each expected title is
        // "Replace".
        auto method = PlainMethodSummaries("replace");
        method->Description = S(description);
        // hasEditor false becomes nullopt, which is different from an editor that gives an empty
        // summary.
        const std::optional<QString> given = hasEditor ? std::optional<QString>(summary) : std::nullopt;
        // Index 2 is zero-based and appears as "3:" in the title.
        const TMethodCaption caption =
            MethodCaption(2, *method, static_cast<TMethodDescriptionMode>(mode), kindCount, given);
        QCOMPARE(caption.Text, text);
        QCOMPARE(caption.Hint, hint);
    }
};

QORV_GUI_TEST_MAIN(MethodSummariesTest)
#include "MethodSummariesTest.moc"
