// The export writers: CSV quoting, JSON layout and escaping, empty columns dropped, text encodings, and HTML
// that never lets a name become markup.
#include "gui/core/ExportList.h"
#include "core/BatchList.h"
#include "core/Columns.h"
#include "support/GuiTestEnvironment.h"

#include <QTemporaryDir>

#include <memory>

using namespace qorv;

namespace {

// One batch list with four reusable columns. Metadata is a custom column that no item fills, so it
// shows how columns without data are dropped.
struct TFixtureExportList {
    TBatchList List;
    TColumn Filename{kColumnFilename, ""};
    TColumn Extension{kColumnExtension, ""};
    TColumn Path{kColumnPath, ""};
    TColumn Metadata{kColumnCustom, ""};

    // Checked is set after adding, so callers choose which items count as exported. The returned
    // reference points into the list, which owns the item.
    TRenInfo& Add(const std::string& path, bool checked = true) {
        TRenInfo& item = List.Add(std::make_unique<TRenInfo>(path, true));
        item.Checked = checked;
        return item;
    }
};

} // namespace

class ExportListTest : public QObject {
    Q_OBJECT

private slots:
    // A cell is quoted when it holds a blank, a tab, the separator or the quote, while a comma
    // means nothing special when the separator is ';'. A '\0' quote turns quoting off. A lone
    // empty cell is quoted so the line is not empty, but empty cells among others stay bare.
    // quoteAll quotes every cell, empty ones too.
    void csvQuoting_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<char>("separator");
        QTest::addColumn<char>("quote");
        QTest::addColumn<bool>("quoteAll");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringList{"a", "b"} << ';' << '"' << false << "a;b";
        QTest::newRow("space") << QStringList{"a b", "c"} << ';' << '"' << false << "\"a b\";c";
        QTest::newRow("separator") << QStringList{"a;b"} << ';' << '"' << false << "\"a;b\"";
        QTest::newRow("comma is no separator for ;") << QStringList{"a,b"} << ';' << '"' << false << "a,b";
        QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << ',' << '"' << false << "\"say \"\"hi\"\"\"";
        QTest::newRow("tab") << QStringList{"a\tb"} << ',' << '"' << false << "\"a\tb\"";
        QTest::newRow("no quote character") << QStringList{"a;b", "c d"} << ';' << '\0' << false << "a;b;c d";
        QTest::newRow("one empty cell") << QStringList{""} << ';' << '"' << false << "\"\"";
        QTest::newRow("empty cells among others") << QStringList{"", "x", ""} << ';' << '"' << false << ";x;";
        QTest::newRow("quote all") << QStringList{"a", ""} << ';' << '\'' << true << "'a';''";
    }
    void csvQuoting() {
        QFETCH(QStringList, cells);
        QFETCH(char, separator);
        QFETCH(char, quote);
        QFETCH(bool, quoteAll);
        QFETCH(QString, line);
        QCOMPARE(TExportList::CsvLine(cells, separator, quote, quoteAll), line);
    }

    // The unchecked item is skipped. A column is dropped when no exported item has a value for it,
    // and the header drops it as well.
    void csvDropsEmptyColumnsAndUncheckedItems() {
        TFixtureExportList f;
        f.Add("/data/readme");
        f.Add("/data/a b.txt", false);
        f.Add("/data/notes");
        TExportListCsvOptions options;
        options.Columns = {&f.Filename, &f.Extension, &f.Metadata};
        // No exported item has an extension or any metadata: only the file name stays.
        QCOMPARE(TExportList(f.List).CsvText(options), QByteArray("Filename\r\nreadme\r\nnotes\r\n"));

        // With no checked item the header is written whole (no metadata key is registered by these items).
        for (const auto& item : f.List.Items())
            item->Checked = false;
        options.Columns = {&f.Filename, &f.Extension};
        QCOMPARE(TExportList(f.List).CsvText(options), QByteArray("Filename;Extension\r\n"));
    }

    // By default each checked item's full path is written on its own CRLF line in UTF-8. Ascii
    // turns é into '?'.
    void txtLinesAndEncodings() {
        TFixtureExportList f;
        f.Add("/data/café.txt");
        f.Add("/data/skip.txt", false);
        TExportListTxtOptions options;
        QCOMPARE(TExportList(f.List).TxtText(options), QByteArray("/data/café.txt\r\n"));
        options.Encoding = TExportEncoding::Ascii;
        QCOMPARE(TExportList(f.List).TxtText(options), QByteArray("/data/caf?.txt\r\n"));
        options.Encoding = TExportEncoding::Utf16Le;
        options.Column = &f.Filename;
        // The explicit length of 20 covers 10 characters, "café.txt" plus CR and LF, at two bytes
        // each, since the UTF-16LE data holds NUL bytes.
        QCOMPARE(TExportList(f.List).TxtText(options), QByteArray("c\0a\0f\0\xE9\0.\0t\0x\0t\0\r\0\n\0", 20));
    }

    void jsonLayouts() {
        TFixtureExportList f;
        f.Add("/d/a\tb.txt");
        f.Add("/d/off.txt", false);
        TExportListJsonOptions options;
        options.Columns = {&f.Filename, &f.Path};
        options.Indentation = 0;
        // The unchecked item still takes a place in the array, as an empty object. The path keeps
        // its trailing slash, and the tab is escaped as \t.
        QCOMPARE(TExportList(f.List).JsonText(options),
                 QByteArray("[\r\n{\r\n\"Filename\" : \"a\\tb.txt\",\r\n\"Path\" : \"/d/\"\r\n},\r\n{}\r\n]"));
        // Indentation is counted in spaces per nesting level: 2 puts two spaces before each object
        // and four before each key.
        options.Indentation = 2;
        QCOMPARE(
            TExportList(f.List).JsonText(options),
            QByteArray("[\r\n  {\r\n    \"Filename\" : \"a\\tb.txt\",\r\n    \"Path\" : \"/d/\"\r\n  },\r\n  {}\r\n]"));
        // Compact drops every line break and the blanks around the colon.
        options.Compact = true;
        QCOMPARE(TExportList(f.List).JsonText(options),
                 QByteArray("[{\"Filename\":\"a\\tb.txt\",\"Path\":\"/d/\"},{}]"));
        // The metadata column adds nothing for an item without metadata.
        options.Columns = {&f.Metadata};
        QCOMPARE(TExportList(f.List).JsonText(options), QByteArray("[{},{}]"));

        TFixtureExportList empty;
        options.Compact = false;
        // An empty list still gives a bracket pair split by one CRLF.
        QCOMPARE(TExportList(empty.List).JsonText(options), QByteArray("[\r\n]"));
    }

    void jsonEscapes() {
        QCOMPARE(TExportList::JsonString(QString::fromUtf8("q\"b\\s/\b\f\n\r\x01é")),
                 QString::fromUtf8("\"q\\\"b\\\\s/\\b\\f\\n\\r\\u0001é\""));
    }

    void htmlEscapesNamesAndLinksFiles() {
        TFixtureExportList f;
        // This name holds markup, both kinds of quote and an ampersand, and its extension is upper
        // case.
        f.Add("/d/<b onmouseover=\"x\">&'.JPG");
        f.Add("/d/plain.txt");
        TExportListHtmlOptions options;
        options.Columns = {&f.Filename};
        options.IncludeImages = true;
        const QString table = QString::fromUtf8(TExportList(f.List).HtmlText(options));
        QVERIFY(!table.contains("<b "));
        QVERIFY(table.contains("<td>&lt;b onmouseover=&quot;x&quot;&gt;&amp;&#39;.JPG</td>"));
        // The capitalised extension still gets a preview, linked through an encoded file URL; the text file none.
        QVERIFY(table.contains("<img src=\"file:///d/%3Cb%20onmouseover=%22x%22%3E&amp;&#39;.JPG\""));
        QCOMPARE(table.count("<img "), 1);
        QVERIFY(table.startsWith("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"));
        QVERIFY(table.endsWith("</tbody></table></body>\r\n</html>\r\n"));

        // DataLayout 1 writes each item as an h2 heading followed by a table with one header and
        // value row per column.
        options.DataLayout = 1;
        const QString details = QString::fromUtf8(TExportList(f.List).HtmlText(options));
        QVERIFY(details.contains("<h2>&lt;b onmouseover=&quot;x&quot;&gt;&amp;&#39;.JPG</h2>"));
        QVERIFY(details.contains("<h2>plain.txt</h2><table><tr><th>Filename</th><td>plain.txt</td></tr>\r\n"));
    }

    void htmlDropsEmptyColumnsAndKeepsAnEmptyTable() {
        TFixtureExportList f;
        f.Add("/d/readme");
        // This item is added directly with false as its second argument, yet it still appears
        // among the exported rows.
        f.List.Add(std::make_unique<TRenInfo>("/d/photos", false));
        TExportListHtmlOptions options;
        options.Columns = {&f.Filename, &f.Extension, &f.Metadata};
        options.IncludeImages = true;
        // No item has an extension or metadata, and neither is an image.
        QVERIFY(QString::fromUtf8(TExportList(f.List).HtmlText(options))
                    .endsWith("<table><thead><tr><th></th><th>Filename</th></tr></thead><tbody>"
                              "<tr><td></td><td>readme</td></tr>\r\n<tr><td></td><td>photos</td></tr>\r\n"
                              "</tbody></table></body>\r\n</html>\r\n"));

        // With nothing checked the header stays whole over an empty table.
        for (const auto& item : f.List.Items())
            item->Checked = false;
        options.Columns = {&f.Filename, &f.Extension};
        options.IncludeImages = false;
        QVERIFY(QString::fromUtf8(TExportList(f.List).HtmlText(options))
                    .endsWith("<body>\r\n<table><thead><tr><th>Filename</th><th>Extension</th></tr></thead><tbody>"
                              "</tbody></table></body>\r\n</html>\r\n"));
    }

    void storedFieldNames() {
        const QStringList names{"Filename", "a;b", "it's", ""};
        // A name holding ';' or a single quote is wrapped in single quotes with inner quotes
        // doubled, and an empty name leaves a trailing separator. Splitting restores the list
        // exactly, and an empty string gives no names.
        QCOMPARE(JoinFieldNames(names), QString("Filename;'a;b';'it''s';"));
        QCOMPARE(SplitFieldNames(JoinFieldNames(names)), names);
        QCOMPARE(SplitFieldNames(""), QStringList{});
        QCOMPARE(ExportEncodingNamed("US-ASCII"), TExportEncoding::Ascii);
        // An encoding name that is not recognised falls back to UTF-8.
        QCOMPARE(ExportEncodingNamed("other"), TExportEncoding::Utf8);
    }

    void exportWritesTheFile() {
        TFixtureExportList f;
        f.Add("/d/a.txt");
        QTemporaryDir folder;
        const QString name = folder.path() + "/out.csv";
        TExportListCsvOptions options;
        options.Columns = {&f.Filename};
        // With Header off only the data line is written.
        options.Header = false;
        TExportList(f.List).ExportCsv(name, options);
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a.txt\r\n"));
        // A path inside a folder that does not exist makes ExportCsv throw std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TExportList(f.List).ExportCsv(folder.path() + "/no/such/x", options));
    }
};

QORV_GUI_TEST_MAIN(ExportListTest)
#include "ExportListTest.moc"
