// The CSV imports: rows of original and new names (base folder, file-name part, columns, existence), the
// tag-data table and its rows stored on the items by position, both dialogs' debounces and settings, and the
// main window's two commands reaching a List method and the <Csv:X> tag in a test run.
#include "gui/core/CsvImport.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/CsvImportDataDialog.h"
#include "gui/dialogs/CsvImportNamesDialog.h"
#include "gui/main/AppGuiHelper.h"
#include "methods/List.h"
#include "methods/NewName.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace qorv;
using qorv::test::WhenModal;

// Registering TCsvNamePairs as a metatype lets it be used as a QTest data column with addColumn
// and QFETCH.
Q_DECLARE_METATYPE(qorv::TCsvNamePairs)

namespace {

// QVERIFY returns from this void helper when the open fails, so nothing is written. The truncating
// open replaces any earlier content, which later tests rely on when they rewrite a CSV that a
// dialog has already read.
void WriteFileCsvImport(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds count items with the paths /d/1.txt to /d/count.txt in order, so CSV rows can be matched
// to items by position.
TRenInfoList MakeItems(int count) {
    TRenInfoList items;
    for (int i = 1; i <= count; ++i)
        items.push_back(std::make_unique<TRenInfo>("/d/" + std::to_string(i) + ".txt", true));
    return items;
}

} // namespace

class CsvImportTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from reset main-window settings, so Config values saved by one test, such
    // as the CSV separator or base folder, do not leak into the next.
    void init() { test::ResetMainWindowSettings(); }

    // Each row gives the CSV lines, the column that holds the new name (0 means none), the base
    // folder, the header flag and the expected result. For example, "a.jpg;b.jpg" with column 2
    // and base "/x" yields original "/x/a.jpg" and new name "b.jpg".
    void namePairs_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("newColumn");
        QTest::addColumn<QString>("baseFolder");
        QTest::addColumn<bool>("header");
        QTest::addColumn<TCsvNamePairs>("pairs");
        QTest::newRow("in the base folder")
            << QStringList{"a.jpg;b.jpg"} << 2 << "/x" << false << TCsvNamePairs{{"/x/a.jpg"}, {"b.jpg"}};
        QTest::newRow("base folder with its slash")
            << QStringList{"a.jpg;b.jpg"} << 2 << "/x/" << false << TCsvNamePairs{{"/x/a.jpg"}, {"b.jpg"}};
        QTest::newRow("a name with a folder ignores the base")
            << QStringList{"/y/a.jpg;b.jpg"} << 2 << "/x" << false << TCsvNamePairs{{"/y/a.jpg"}, {"b.jpg"}};
        QTest::newRow("empty base folder")
            << QStringList{"a.jpg;b.jpg"} << 2 << "" << false << TCsvNamePairs{{"/a.jpg"}, {"b.jpg"}};
        QTest::newRow("file-name part of the new name")
            << QStringList{"a.jpg;sub/b.jpg"} << 2 << "/x" << false << TCsvNamePairs{{"/x/a.jpg"}, {"b.jpg"}};
        QTest::newRow("no new-name column")
            << QStringList{"a.jpg;b.jpg"} << 0 << "/x" << false << TCsvNamePairs{{"/x/a.jpg"}, {""}};
        QTest::newRow("new-name column past the line") << QStringList{"a.jpg;b.jpg", "c.jpg"} << 2 << "/x" << false
                                                       << TCsvNamePairs{{"/x/a.jpg", "/x/c.jpg"}, {"b.jpg", ""}};
        // The doubled quote mark becomes a single one, and the ';' inside the quotes stays part of
        // the cell, so the first cell is a"x;b.
        QTest::newRow("quoted cell with a doubled mark and the separator")
            << QStringList{"\"a\"\"x;b\";n"} << 2 << "/x" << false << TCsvNamePairs{{"/x/a\"x;b"}, {"n"}};
        // The header line is skipped. The rows with no original name (";b.jpg" and the empty line)
        // are dropped by CheckedCsvNames, which leaves only c.jpg.
        QTest::newRow("header and rows without an original name")
            << QStringList{"Old;New", ";b.jpg", "", "c.jpg;d.jpg"} << 2 << "/x" << true
            << TCsvNamePairs{{"/x/c.jpg"}, {"d.jpg"}};
    }
    void namePairs() {
        QFETCH(QStringList, lines);
        QFETCH(int, newColumn);
        QFETCH(QString, baseFolder);
        QFETCH(bool, header);
        QFETCH(TCsvNamePairs, pairs);
        TCsvNameOptions options;
        options.NewColumn = newColumn;
        options.BaseFolder = baseFolder;
        options.FirstLineHeader = header;
        const std::vector<TCsvNameRow> rows = BuildCsvNameRows(lines, options);
        // BuildCsvNameRows keeps one row for every line except the header, including rows with no
        // original name. In the header case, four lines give three rows; the filtering happens
        // afterwards in CheckedCsvNames.
        QCOMPARE(static_cast<qsizetype>(rows.size()), lines.size() - (header ? 1 : 0));
        const TCsvNamePairs checked = CheckedCsvNames(rows, baseFolder);
        QCOMPARE(checked.OriginalPaths, pairs.OriginalPaths);
        QCOMPARE(checked.NewNames, pairs.NewNames);
    }

    // The folder holds the file a.jpg and the folder sub, while gone.jpg does not exist. In file
    // mode only a.jpg counts as existing, and in folder mode only sub does.
    void existenceByMode() {
        QTemporaryDir folder;
        WriteFileCsvImport(folder.path() + "/a.jpg", "");
        QDir(folder.path()).mkdir("sub");
        const QStringList lines{"a.jpg;1", "sub;2", "gone.jpg;3"};
        TCsvNameOptions options;
        options.BaseFolder = folder.path();
        for (const bool folderMode : {false, true}) {
            options.FolderMode = folderMode;
            const std::vector<TCsvNameRow> rows = BuildCsvNameRows(lines, options);
            QCOMPARE(rows[0].Exists, !folderMode);
            QCOMPARE(rows[1].Exists, folderMode);
            QVERIFY(!rows[2].Exists);
            TCsvNamePairs pairs = CheckedCsvNames(rows, folder.path());
            DropMissingCsvNames(pairs, folderMode);
            // DropMissingCsvNames keeps only the rows that exist in the current mode, so the
            // single new name left is "1" in file mode and "2" in folder mode.
            QCOMPARE(pairs.NewNames, QStringList{folderMode ? "2" : "1"});
        }
    }

    void dataTable() {
        // The header line becomes the captions, each prefixed by its 1-based column number. The
        // rest gives three rows: "a;;c" splits into three cells, and the empty line and "x" are
        // still kept as rows.
        const TCsvDataTable table = BuildCsvDataTable({"Name;Date", "a;;c", "", "x"}, ';', true);
        QCOMPARE(table.ColumnCaptions, (QStringList{"1: Name", "2: Date"}));
        QCOMPARE(table.Rows.size(), std::size_t{3});
        QCOMPARE(table.Rows[0], (QStringList{"a", "", "c"}));
        QVERIFY(table.CanImport());
        // Without a header the captions are the column numbers alone.
        QCOMPARE(BuildCsvDataTable({"Name;Date"}, ';', false).ColumnCaptions, (QStringList{"1", "2"}));

        // A header alone gives columns but nothing to import.
        const TCsvDataTable headerOnly = BuildCsvDataTable({"Name;Date"}, ';', true);
        QCOMPARE(headerOnly.ColumnCaptions.size(), 2);
        QVERIFY(headerOnly.Rows.empty());
        QVERIFY(!headerOnly.CanImport());

        // Too many cells stop the parse; the rows before stay.
        const QString wide = QString(";").repeated(kMaxCsvDataCells);
        const TCsvDataTable tooWide = BuildCsvDataTable({"a", "b", wide, "c"}, ';', false);
        QCOMPARE(tooWide.Rows.size(), std::size_t{2});
        QCOMPARE(tooWide.Error.value_or(""), QString("Too many columns: 2049. Maximum is 2048"));
        // One separator fewer gives exactly the maximum number of cells, which is accepted without
        // an error.
        QVERIFY(!BuildCsvDataTable({QString(";").repeated(kMaxCsvDataCells - 1)}, ';', false).Error);
    }

    void dataRowsOntoItemsByPosition() {
        TRenInfoList items = MakeItems(5);
        // The first call gives all five items values. The second call has only three rows, so it
        // replaces the values of items 1 to 3 and leaves items 4 and 5 as they were.
        ApplyCsvData({{"old"}, {"old"}, {"old"}, {"old"}, {"kept 5", "x"}}, items);
        ApplyCsvData({{"a", "", "c"}, {"b"}, {}}, items);
        // GetCsvValue counts cells from 1: for row {"a", "", "c"}, cell 3 is "c" and cell 2 is
        // empty.
        QCOMPARE(items[0]->GetCsvValue(3), std::string("c"));
        QCOMPARE(items[0]->GetCsvValue(2), std::string());
        QCOMPARE(items[1]->CsvValues->size(), std::size_t{1});
        // An empty line still stores its (empty) first cell.
        QCOMPARE(items[2]->CsvValues->size(), std::size_t{1});
        QCOMPARE(items[3]->GetCsvValue(1), std::string("old"));
        QCOMPARE(items[4]->GetCsvValue(1), std::string("kept 5"));

        // More rows than items: the extra rows are left out.
        TRenInfoList one = MakeItems(1);
        // The second row has no item to go to, so the single item takes only the first row's
        // value.
        ApplyCsvData({{"1"}, {"2"}}, one);
        QCOMPARE(one[0]->GetCsvValue(1), std::string("1"));
    }

    void namesDialogListsAndKeepsItsSettings() {
        // The status texts compared below are the English ones.
        TLang::SetLanguage("en");
        QTemporaryDir folder;
        WriteFileCsvImport(folder.path() + "/a.jpg", "");
        const QString csv = folder.path() + "/names.csv";
        // UTF-16 with its byte-order mark, "," as the separator.
        const QString text = "a.jpg,sub/x.jpg\r\ngone.jpg,y.jpg\r\n";
        // The file starts with the FF FE byte-order mark, followed by the UTF-16 code units of the
        // text as they are held in memory.
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        WriteFileCsvImport(csv, bytes);
        {
            TfrmCSVImport dialog(nullptr, false);
            // Import stays disabled until a file has been loaded and gives at least one row.
            QVERIFY(!dialog.ImportEnabled());
            dialog.SeparatorEdit()->setText(",");
            dialog.BaseFolderEdit()->setText(folder.path());
            dialog.EncodingCombo()->setCurrentIndex(1);
            dialog.FileNameEdit()->setText(csv);
            // Setting the file name starts the debounced load. Calling LoadFile directly loads now
            // instead of waiting for the timer.
            QVERIFY(dialog.LoadTimer().isActive());
            dialog.LoadFile();
            QTreeWidget* list = dialog.List();
            // Column 1 shows only the file-name part of "sub/x.jpg". Column 2 shows the status,
            // and a source file that cannot be found gets the theme's error colour.
            QCOMPARE(list->topLevelItemCount(), 2);
            QCOMPARE(list->topLevelItem(0)->text(1), QString("x.jpg"));
            QCOMPARE(list->topLevelItem(0)->text(2), QString("OK"));
            QCOMPARE(list->topLevelItem(1)->text(2), QString("Cannot find source file"));
            QCOMPARE(list->topLevelItem(1)->foreground(2).color(), TAppGuiHelper::Color(ThemeColors().Error));
            QVERIFY(dialog.ImportEnabled());

            // Unchecking a row greys it and leaves it out.
            list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            QCOMPARE(list->topLevelItem(1)->foreground(0).color(), QColor(128, 128, 128));
            QCOMPARE(dialog.CheckedNames().OriginalPaths, QStringList{folder.path() + "/a.jpg"});

            // Another column only parses the lines already read: the file's new content is not seen.
            WriteFileCsvImport(csv, "");
            // The CSV is now empty on disk. Changing the column starts only the parse timer, so
            // the two lines already read are parsed again and the emptied file is never reloaded.
            // With column 0 there is no new name.
            dialog.NewColumnBox()->setValue(0);
            QVERIFY(dialog.ParseTimer().isActive());
            QVERIFY(!dialog.LoadTimer().isActive());
            QTRY_COMPARE(list->topLevelItem(0)->text(1), QString());
            QCOMPARE(list->topLevelItemCount(), 2);
            dialog.HeaderBox()->setChecked(true);
            // With the header box checked, the first of the two lines is taken as the header,
            // which leaves one row.
            dialog.ParseFile();
            QCOMPARE(list->topLevelItemCount(), 1);
            dialog.show();
            // The dialog is shown so that its Cancel button can be clicked like a user would; the
            // settings are checked after the dialog has been destroyed.
            QVERIFY(test::ClickChild(dialog, "btnCancel"));
        }
        // Cancel keeps the settings too.
        QCOMPARE(Config().CsvImportSeparator, std::string(","));
        QCOMPARE(Config().CsvImportEncoding, 1);
        QVERIFY(Config().CsvImportHeader);
        QCOMPARE(Config().CsvImportColumnNew, 0);
        QCOMPARE(Q(Config().CsvImportBaseFolder), folder.path());
    }

    // The first opening (no size kept yet) shows all three columns: the status of a missing file whole.
    void namesDialogOpensWideEnoughForItsStatus() {
        TLang::SetLanguage("en");
        TfrmCSVImport dialog(nullptr, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QTreeWidget* list = dialog.List();
        const int status = 2;
        // Measures the widest status text in the list's own font.
        const int needed = list->fontMetrics().horizontalAdvance("Cannot find source file");
        // The status column's left edge plus that width must fit inside the viewport, so the text
        // is not cut off.
        QVERIFY2(list->header()->sectionViewportPosition(status) + needed <= list->viewport()->width(),
                 qPrintable(QString("dialog %1 wide").arg(dialog.width())));
        dialog.reject();
    }

    void dataDialogImportsOnAccept() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        const QString csv = folder.path() + "/data.csv";
        WriteFileCsvImport(csv, "Title;Year\nOne;2001\nTwo;2002\n");
        TRenInfoList items = MakeItems(1);
        TfrmCSVImportData dialog(nullptr, items);
        dialog.HeaderBox()->setChecked(true);
        // The header box is checked before the file name is set, so the debounced load already
        // skips the header and leaves two rows.
        dialog.FileNameEdit()->setText(csv);
        QTRY_COMPARE(dialog.List()->topLevelItemCount(), 2);
        QCOMPARE(dialog.List()->headerItem()->text(1), QString("2: Year"));
        QVERIFY(dialog.ImportEnabled());
        dialog.show();
        // Accepting applies the rows by position. There is one item and two rows, so only
        // "One;2001" lands on it, and cell 2 holds "2001".
        QVERIFY(test::ClickChild(dialog, "btnOK"));
        QCOMPARE(items[0]->GetCsvValue(2), std::string("2001"));

        // A line too wide is reported and stops the parse.
        WriteFileCsvImport(csv, "a\n" + QByteArray(kMaxCsvDataCells, ';') + "\n");
        dialog.HeaderBox()->setChecked(false);
        dialog.LoadFile();
        QCOMPARE(dialog.List()->topLevelItemCount(), 1);
        QCOMPARE(prompter.Shown.size(), 1);
        QVERIFY(prompter.Shown[0].Text.startsWith("Too many columns: 2049"));
    }

    // The list is not empty before: each new name still goes to the file its row names, b among them though
    // it was listed already, and the items that were there keep their names.
    void filesFromCsvAddsFilesAndAListMethod() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            WriteFileCsvImport(folder.path() + '/' + name, "");
        const QString csv = folder.path() + "/names.csv";
        WriteFileCsvImport(csv, "a.txt;first.txt\nmissing.txt;none.txt\nb.txt;second.txt\n");
        // The base folder is saved to Config before the window is built, so the relative names in
        // the CSV resolve inside the temporary folder.
        Config().CsvImportBaseFolder = S(folder.path());
        Config().Save();
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->AddFiles({folder.path() + "/c.txt", folder.path() + "/b.txt"});
        // The handler answers the modal names dialog that the command opens: it sets the file,
        // waits for the debounced load to enable Import and clicks OK.
        const auto act = WhenModal<TfrmCSVImport>([csv](TfrmCSVImport& dialog) {
            dialog.FileNameEdit()->setText(csv);
            QTRY_VERIFY(dialog.ImportEnabled());
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        const std::size_t methods = window->MethodPanel().Methods().size();
        QVERIFY(test::ClickCommand(*window, window->Action("import_files_csv")));
        // Besides c.txt and b.txt, only a.txt is added. The row for missing.txt is dropped, and
        // b.txt is not listed twice.
        QCOMPARE(window->CurrentList().Count(), 3);
        QCOMPARE(window->MethodPanel().Methods().size(), methods + 1);
        const auto* list = dynamic_cast<const TBatchMethodList*>(window->MethodPanel().Methods().back());
        QVERIFY(list);
        // The List method holds the new names of the rows whose files exist, in row order; the
        // missing.txt row contributes nothing.
        QCOMPARE(list->NewNames, (std::vector<std::string>{"first.txt", "second.txt"}));
        QCOMPARE(list->ApplyTo, TApplyTo::NameAndExtension);
        window->RunBatch(true);
        QStringList renames;
        for (const auto& item : window->CurrentList().Items())
            renames << Q(item->Name + item->Extension + ">" + item->NewName);
        // c.txt is named in no row, so its new name stays its own.
        QCOMPARE(renames, (QStringList{"a.txt>first.txt", "b.txt>second.txt", "c.txt>c.txt"}));
    }

    void dataFromCsvReachesTheCsvTag() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        QStringList files;
        for (int i = 1; i <= 5; ++i) {
            files << folder.path() + QStringLiteral("/%1.txt").arg(i);
            WriteFileCsvImport(files.back(), "");
        }
        const QString csv = folder.path() + "/data.csv";
        // Three rows for five files: column 2 gives "one", "two" and "three" to items 1 to 3.
        WriteFileCsvImport(csv, "x;one\nx;two\nx;three\n");
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->AddFiles(files);
        TBatchMethodNewName method;
        method.Mask = "<Csv:2>-<Name>";
        // The method's settings go through JSON into AddMethod, so the panel's New Name method
        // carries the "<Csv:2>-<Name>" mask.
        const nlohmann::ordered_json settings = method.SaveToJSON();
        window->MethodPanel().AddMethod(method.GetMethodName(), false, &settings);
        const auto act = WhenModal<TfrmCSVImportData>([csv](TfrmCSVImportData& dialog) {
            dialog.FileNameEdit()->setText(csv);
            QTRY_VERIFY(dialog.ImportEnabled());
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        QVERIFY(test::ClickCommand(*window, window->Action("import_data_csv")));
        window->RunBatch(true);
        const TRenInfoList& items = window->CurrentList().Items();
        // Item 3 takes cell 2 of row 3, "three", followed by "-" and its name, which gives
        // "three-3.txt".
        QCOMPARE(items[2]->NewName, std::string("three-3.txt"));
        // Items past the rows have no values: the tag gives nothing.
        QCOMPARE(items[3]->NewName, std::string("-4.txt"));
    }
};

QORV_GUI_TEST_MAIN(CsvImportTest)
#include "CsvImportTest.moc"
