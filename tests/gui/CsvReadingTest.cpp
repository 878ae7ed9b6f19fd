// The CSV reading rules the imports share: cells and quoting, lines, encodings.
#include "gui/core/CsvReading.h"
#include "metadata/toolkit/StreamText.h"
#include "support/GuiTestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qorv;

// Each private slot runs as its own Qt Test case, and cells is data-driven: it runs once for every
// row that cells_data adds, with that row's line and expected list.
class CsvReadingTest : public QObject {
    Q_OBJECT

private slots:
    // These rows fix the splitter's edge cases. Blanks stay inside cells. A doubled quotation mark
    // inside quotes gives one mark, and a separator inside quotes is plain text. Text right after
    // a closing quote starts a new cell. A trailing separator adds an empty last cell, while an
    // empty line gives no cells at all. An unclosed quote runs to the end of the line.
    void cells_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("two") << "a.jpg;b.jpg" << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("blanks belong to cells") << " a ; b" << QStringList{" a ", " b"};
        QTest::newRow("quoted with doubled mark and separator") << "\"a\"\"x;b\"" << QStringList{"a\"x;b"};
        QTest::newRow("quoted then more") << "\"a\"b;c" << QStringList{"a", "b", "c"};
        QTest::newRow("trailing separator") << "a;" << QStringList{"a", ""};
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("only a separator") << ";" << QStringList{"", ""};
        QTest::newRow("unclosed quote") << "\"a;b" << QStringList{"a;b"};
        QTest::newRow("empty quoted") << "\"\";x" << QStringList{"", "x"};
    }
    void cells() {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        QCOMPARE(SplitCsvCells(line, ';'), cells);
    }

    void linesAndSeparator() {
        // CRLF, LF and a lone CR each end a line, and the final break adds no empty line. An empty
        // line between two others is kept, so "a\n\nb" gives three entries.
        QCOMPARE(SplitCsvLines("a\r\nb\nc\rd\r\n"), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(SplitCsvLines("a\n\nb"), (QStringList{"a", "", "b"}));
        // An empty sample falls back to ';', while a sample opening with a comma selects ','.
        QCOMPARE(CsvSeparatorOf(""), QChar(';'));
        QCOMPARE(CsvSeparatorOf(",x"), QChar(','));
    }

    void encodings() {
        QTemporaryDir folder;
        // Every call truncates and rewrites the same file, so each check below reads only the
        // bytes it just wrote.
        const auto write = [&](const QByteArray& bytes) {
            QFile file(folder.path() + "/names.csv");
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(bytes);
            return file.fileName();
        };
        // The second argument selects the decoding. With 0, the three leading bytes do not appear
        // in the result and the rest reads as UTF-8.
        QCOMPARE(ReadCsvLines(write("\xEF\xBB\xBF"
                                    "caf\xC3\xA9;x\n"),
                              0),
                 QStringList{QString::fromUtf8("café;x")});
        // The explicit length of 8 is needed because the data holds NUL bytes, which would end a
        // plain literal early. With 1, the text after the two leading bytes is read as two-byte
        // little-endian units.
        QCOMPARE(ReadCsvLines(write(QByteArray("\xFF\xFE"
                                               "a\0;\0\xE9\0",
                                               8)),
                              1),
                 QStringList{QString::fromUtf8("a;é")});
        // With 3, a byte that cannot be decoded becomes one replacement character instead of
        // failing the read.
        QCOMPARE(ReadCsvLines(write("a\xE9"), 3), QStringList{QString("a") + QChar(QChar::ReplacementCharacter)});
        // "ANSI" is the locale's code set, read as the metadata readers read their ANSI texts.
        const std::string ansi = "caf\xE9;\x80";
        // The expected text comes from the same DecodeText call the metadata readers use, so the
        // two decodings must agree for whatever the locale is.
        QCOMPARE(ReadCsvLines(write(QByteArray::fromStdString(ansi)), 2),
                 QStringList{QString::fromStdString(DecodeText(ansi, TTextEncoding::Ansi))});
        // A file that cannot be opened yields an empty list instead of an error.
        QCOMPARE(ReadCsvLines(folder.path() + "/missing.csv", 0), QStringList{});
    }
};

QORV_GUI_TEST_MAIN(CsvReadingTest)
#include "CsvReadingTest.moc"
