// The catalogue texts' markers, filled in order: the texts the window shows are asserted word for word.
#include "gui/core/GuiText.h"

#include "support/GuiTestEnvironment.h"

using namespace qorv;

class GuiTextTest : public QObject {
    Q_OBJECT

private slots:
    // %s and %d are filled alike, in order. Values go in verbatim, so a marker inside a value is
    // not filled again. A percent sign followed by anything else, or at the end of the text, stays
    // as it is.
    void fillMarkers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two versions") << "New version.\n%s -> %s\n"
                                      << QStringList{"4.1", "4.2"} << "New version.\n4.1 -> 4.2\n";
        QTest::newRow("numbers and words, mixed")
            << "%d files was successfully %s.\n%d files could not be %s." << QStringList{"3", "moved", "1", "moved"}
            << "3 files was successfully moved.\n1 files could not be moved.";
        QTest::newRow("a marker inside a value stays")
            << "either \"%s\" or \"%s\"" << QStringList{"50%s", "%d"} << "either \"50%s\" or \"%d\"";
        QTest::newRow("a lone percent sign is no marker")
            << "100% of %s, 5%x, %" << QStringList{"a", "b"} << "100% of a, 5%x, %";
        // Markers without a value stay in the text, and values without a marker are dropped.
        QTest::newRow("markers beyond the values stay") << "%s and %s" << QStringList{"a"} << "a and %s";
        QTest::newRow("values beyond the markers are left out") << "only %s" << QStringList{"a", "b"} << "only a";
        QTest::newRow("no markers") << "plain" << QStringList{"a"} << "plain";
        QTest::newRow("an empty value") << "[%s][%s]" << QStringList{"", "b"} << "[][b]";
    }

    // Each row from fillMarkers_data runs once through FillMarkers and must match its expected
    // text exactly.
    void fillMarkers() {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(FillMarkers(text, values), expected);
    }
};

QORV_GUI_TEST_MAIN(GuiTextTest)
#include "GuiTextTest.moc"
