// The text field value dialog's live check of a pattern, and the saved-patterns list.
#include "gui/core/PatternCheck.h"
#include "core/Lang.h"
#include "support/GuiTestEnvironment.h"

using namespace qorv;

// Checks the status line shown under a pattern and the rule for adding to the saved list.
class PatternCheckTest : public QObject {
    Q_OBJECT

private slots:
    // The expected statuses are English text, so the language is set before any test runs.
    void initTestCase() { TLang::SetLanguage("en"); }

    void status_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("status");
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("unclosed tag") << "<Name" << false << "* Invalid tag";
        QTest::newRow("tag") << "<Name>" << false << "";
        // With regex off the text is not parsed as an expression, so a lone "(" is accepted.
        QTest::newRow("parenthesis without regex") << "(" << false << "";
        // The tag check runs first: "(<Name" has both an unclosed tag and an unbalanced
        // parenthesis, yet only the tag error is reported.
        QTest::newRow("tag checked before the expression") << "(<Name" << true << "* Invalid tag";
    }
    void status() {
        QFETCH(QString, pattern);
        QFETCH(bool, regex);
        QFETCH(QString, status);
        QCOMPARE(PatternStatus(pattern, regex), status);
    }

    void expressionErrorNamesItsPlaceInTheTypedText() {
        const QString status = PatternStatus("ab(c", true);
        // Expression errors begin with a space before the star, unlike the tag message, and give a
        // position in the typed text.
        QVERIFY2(status.startsWith(" * Regular expression error: "), qPrintable(status));
        QVERIFY2(status.contains("(pos 5)"), qPrintable(status));
        QCOMPARE(PatternStatus("a(b)c", true), QString());
    }

    // A new pattern goes to the front; a duplicate or an empty text returns false and leaves the
    // list unchanged.
    void savedPatterns() {
        QStringList patterns{"old"};
        QVERIFY(AddSavedPattern(patterns, "new"));
        QVERIFY(!AddSavedPattern(patterns, "new"));
        QVERIFY(!AddSavedPattern(patterns, ""));
        QCOMPARE(patterns, (QStringList{"new", "old"}));
    }
};

QORV_GUI_TEST_MAIN(PatternCheckTest)
#include "PatternCheckTest.moc"
