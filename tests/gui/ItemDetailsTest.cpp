// The item details panel: groups and rows of a photo with EXIF, XMP and IPTC blocks, the tag text of a row,
// the debounced filter, copying, the group kept across items, writing an ExifTool value, and the main window
// emptying the details and preview pages the moment their item leaves the list.
#include "gui/main/ItemDetails.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/ExifToolUtil.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"
#include "gui/core/ItemDetailsRows.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ItemPreview.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qorv;

namespace {

// Looks for the exiftool program on the search path; an empty result from findExecutable means it
// is absent, and the tests that need real metadata blocks skip themselves when this returns false.
bool HaveExifTool() {
    return !QStandardPaths::findExecutable("exiftool").isEmpty();
}

// Succeeds only when exiftool finishes within 30 seconds, exits normally and returns code 0, so a
// timeout, a crash or a rejected tag all count as failure.
bool RunExifTool(const QStringList& arguments) {
    QProcess process;
    // -q keeps exiftool quiet and -overwrite_original stops it leaving a backup copy beside the
    // file, so the temporary folder holds only the photo.
    process.start("exiftool", QStringList{"-q", "-overwrite_original"} + arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A small JPEG whose EXIF and XMP blocks both hold a camera model, with a date and an IPTC title.
QString MakeTaggedPhoto(const QString& folder) {
    // The name is fixed, so a second call in the same folder writes over the first photo.
    const QString path = folder + "/harbour.jpg";
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Qt writes a plain JPEG first so that exiftool has a file to add its blocks to; an empty
    // string tells the caller that something failed, and callers check it with isEmpty.
    if (!image.save(path, "JPEG")) return {};
    // The EXIF and XMP models differ on purpose ("ExifCam" and "XmpCam"), so a test can tell which
    // reader answered for the name "Model" in the merged group.
    if (!RunExifTool({"-EXIF:Make=Maker", "-EXIF:Model=ExifCam", "-EXIF:DateTimeOriginal=2024:05:01 10:11:12",
                      "-XMP-tiff:Model=XmpCam", "-IPTC:ObjectName=Harbour", path}))
        return {};
    return path;
}

// Returns the full path of the written file, or an empty string when it cannot be opened; the
// default content is 4 bytes, which is why the FileSize row later reads "4".
QString MakeFileItemDetails(const QString& folder, const QString& name, const QByteArray& content = "text") {
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(content);
    return file.fileName();
}

QString ValueOf(const TDetailRows& rows, const QString& name) {
    for (const TDetailRow& row : rows)
        if (row.Name == name) return row.Value;
    return "<none>";
}

// Counts names while ignoring letter case, so "Model" and "MODEL" would count as two rows of one
// name; this is how the tests prove that each name shows once.
int CountOf(const TDetailRows& rows, const QString& name) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const TDetailRow& row) {
        return row.Name.compare(name, Qt::CaseInsensitive) == 0;
    }));
}

// Keeps the groups' order, so the index of a text in the result gives its place in the panel's
// group list.
QStringList GroupTexts(const std::vector<TDetailGroup>& groups) {
    QStringList texts;
    for (const TDetailGroup& group : groups)
        texts << group.Text;
    return texts;
}

// Reads the name column, column 0, of each table row in display order, so filtered tables can be
// compared with a fixed list.
QStringList TableNames(const QTableWidget& table) {
    QStringList names;
    for (int row = 0; row < table.rowCount(); ++row)
        names << table.item(row, 0)->text();
    return names;
}

// Gives -1 when no row has the name; indexOf returns a qsizetype, which is cast to int for
// setCurrentCell and the row helpers.
int RowOf(const QTableWidget& table, const QString& name) {
    return static_cast<int>(TableNames(table).indexOf(name));
}

// Items of real files in a list of their own, and a panel that finds them there by id.
struct TPanelFixtureItemDetails {
    // Shared by LoadInfo and the panel, so an item is read with the same settings the panel later
    // uses.
    TRunContext Context;
    // Owns the items, so references returned by Add stay usable for as long as the fixture lives.
    TBatchList List;
    TfrmItemDetails Panel;
    // Receives every URL the panel asks to open, so link clicks can be checked without anything
    // being launched.
    QList<QUrl> Opened;

    // The resolver walks the list and compares ids, returning nullptr for an id that is no longer
    // there; the panel turns an id back into an item through it.
    TPanelFixtureItemDetails() {
        Panel.SetRunContext(Context);
        Panel.SetResolver([this](std::uint64_t id) -> TRenInfo* {
            for (const auto& item : List.Items())
                if (item->Id == id) return item.get();
            return nullptr;
        });
        Panel.SetUrlOpener([this](const QUrl& url) { Opened << url; });
        // Sets a fixed size so the table and its rows have room when the panel is shown.
        Panel.resize(420, 600);
    }

    // Pass isFile false for folders; LoadInfo reads the item's information at once, so the panel
    // finds it ready when SetItem is called.
    TRenInfo& Add(const QString& path, bool isFile = true) {
        TRenInfo& item = List.Add(std::make_unique<TRenInfo>(S(path), isFile));
        item.LoadInfo(Context);
        return item;
    }

    // On screen, where its controls take clicks.
    void Show() {
        // Makes repeated calls cheap: a panel already on screen is neither shown nor waited for
        // again.
        if (Panel.isVisible()) return;
        Panel.show();
        // On failure QVERIFY returns from Show only, yet the failure is still recorded against the
        // running test.
        QVERIFY(QTest::qWaitForWindowExposed(&Panel));
    }

    // findText matches the whole entry text with letter case, so "Exiftool" and "EXIFTOOL" are
    // different entries; the choice goes through the combo as a user would make it, which is why
    // the panel must be shown.
    void ChooseGroup(const QString& text) {
        Show();
        const int index = Panel.GroupCombo()->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        QVERIFY(test::ChooseComboEntry(Panel.GroupCombo(), index));
    }

    // A right-click on the table's row `row` (anywhere in the table when -1) and the popup's entry `entry`.
    bool ChooseFromTablePopup(int row, const QString& entry) {
        QTableWidget& table = *Panel.Table();
        // Row -1 clicks at (5, 5) near the viewport's corner; any other row is clicked in the
        // centre of its value cell, column 1. The entry is given by its object name, such as
        // "mniCopyTable".
        const QPoint at = row < 0 ? QPoint(5, 5) : table.visualRect(table.model()->index(row, 1)).center();
        return test::ChooseFromContextMenu(table.viewport(), {entry}, at);
    }

    // Whether the popup of row `row` offers to change its value; the popup is closed again.
    bool ChangeValueOffered(int row) {
        // The menu hook looks at the popup when it opens and closes it without choosing anything.
        // The result is true only when the right-click lands, the menu appears within
        // kConditionWaitMs, and the "mniChangeValue" action is both visible and enabled.
        QTableWidget& table = *Panel.Table();
        bool offered = false;
        bool looked = false;
        const auto look = test::WhenMenu([&](QMenu& menu) {
            looked = true;
            for (const QAction* action : menu.actions())
                if (action->objectName() == "mniChangeValue") offered = action->isVisible() && action->isEnabled();
            menu.close();
        });
        if (!test::RightClick(table.viewport(), table.visualRect(table.model()->index(row, 1)).center())) return false;
        return QTest::qWaitFor([&looked] { return looked; }, test::kConditionWaitMs) && offered;
    }
};

} // namespace

class ItemDetailsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so each test starts from the same main window settings.
    void init() { test::ResetMainWindowSettings(); }

    // As the cases show, a leading T and a trailing "Meta" are dropped and the rest is
    // upper-cased: "TJpegMeta" gives "JPEG". "TMetaData" keeps "METADATA" because there "Meta" is
    // not at the end, and "Tmeta" leaves nothing.
    void readerDisplayNamesDropTheClassAffixes() {
        const QList<QPair<const char*, QString>> cases = {
            {"TJpegMeta", "JPEG"},         {"TExif", "EXIF"}, {"TXmpExtended", "XMPEXTENDED"},
            {"TMakerNote", "MAKERNOTE"},   {"TID3", "ID3"},   {"TPngMeta", "PNG"},
            {"TExifToolMeta", "EXIFTOOL"}, {"Tmeta", ""},     {"Plain", "PLAIN"},
            {"TMetaData", "METADATA"},
        };
        for (const auto& [className, expected] : cases)
            QCOMPARE(ReaderDisplayName(className), expected);
    }

    // A row whose name holds "date" or "time" and whose value parses as a full date and time gets
    // the date format; "2024:13:45" has no month 13, so it stays a plain tag. ExifTool rows get
    // the "ExifTool:" prefix whatever their value, and an empty name gives an empty text.
    void tagTextOfARow() {
        struct TCase {
            bool ExifTool;
            QString Name, Value, Expected;
        };
        const QList<TCase> cases = {
            {false, "DateTimeOriginal", "2024:05:01 10:11:12", "<DateTimeOriginal:yyyy-mm-dd_hh-nn-ss>"},
            {false, "CreateDate", "2024-05-01T10:11:12+02:00", "<CreateDate:yyyy-mm-dd_hh-nn-ss>"},
            {false, "TIMESTAMP", "2024:05:01 10:11:12", "<TIMESTAMP:yyyy-mm-dd_hh-nn-ss>"},
            // A bare date has no time for the format; a date that does not exist is no date.
            {false, "DateCreated", "2024-05-01", "<DateCreated>"},
            {false, "DateCreated", "2024", "<DateCreated>"},
            {false, "CreateDate", "2024-05-01T10:11+02:00", "<CreateDate:yyyy-mm-dd_hh-nn-ss>"},
            {false, "DateTime", "2024:13:45 10:11:12", "<DateTime>"},
            // Neither "date" nor "time" in the name.
            {false, "Modified", "2024:05:01 10:11:12", "<Modified>"},
            {false, "FileSize Text", "2 KB", "<FileSize Text>"},
            {true, "Model", "X1", "<ExifTool:Model>"},
            {true, "DateTimeOriginal", "2024:05:01 10:11:12", "<ExifTool:DateTimeOriginal>"},
            {false, "", "value", ""},
        };
        for (const TCase& c : cases)
            QCOMPARE(RowTagText(c.ExifTool, {c.Name, c.Value}), c.Expected);
    }

    // The filter is trimmed, ignores letter case and is matched against "name=value": "e=m" hits
    // "Make=Maker" and "Title=Model railway", but not "Model=XmpCam", whose text there reads
    // "l=X".
    void filterMatchesNameAndValueTogether() {
        const TDetailRows rows = {{"Model", "XmpCam"}, {"Make", "Maker"}, {"Title", "Model railway"}};
        struct TCase {
            QString Filter;
            QStringList Names;
        };
        const QList<TCase> cases = {
            {"", {"Model", "Make", "Title"}},
            {"  MODEL ", {"Model", "Title"}},
            {"model=xmp", {"Model"}},
            {"e=m", {"Make", "Title"}},
            {"nothing", {}},
        };
        for (const TCase& c : cases) {
            QStringList names;
            for (const TDetailRow& row : FilterDetailRows(rows, c.Filter))
                names << row.Name;
            QCOMPARE(names, c.Names);
        }
    }

    void photoWithThreeBlocks() {
        // The photo's blocks can only be written with exiftool, so the test is skipped when it is
        // absent.
        if (!HaveExifTool()) QSKIP("exiftool missing");
        QTemporaryDir folder;
        const QString path = MakeTaggedPhoto(folder.path());
        QVERIFY(!path.isEmpty());
        TPanelFixtureItemDetails fixture;
        TRenInfo& item = fixture.Add(path);

        // The first entry is the merged "Metadata" group, and the blocks follow it as child
        // groups.
        const QStringList groups = GroupTexts(DetailGroups(item));
        QCOMPARE(groups.first(), QString("Metadata"));
        const qsizetype exif = groups.indexOf("Metadata: EXIF");
        const qsizetype xmp = groups.indexOf("Metadata: XMP");
        const qsizetype iptc = groups.indexOf("Metadata: IPTC");
        // Each index must be above 0, because index 0 belongs to the merged group and -1 means the
        // group is missing.
        QVERIFY(exif > 0 && xmp > 0 && iptc > 0);
        // Children in priority order: XMP is asked before EXIF, EXIF before IPTC.
        QVERIFY(xmp < exif && exif < iptc);
        QVERIFY(groups.indexOf("File") > iptc);
        // The item has no CsvValues, so no CSV group is offered.
        QVERIFY(!groups.contains("CSV"));

        // Merged: the first reader that has a name answers for it, and every name shows once.
        TRunContext context;
        // The merged group is built by hand here and read with a context of its own, so these rows
        // come from GroupRows directly rather than from the panel.
        const TDetailRows merged = GroupRows(item, {TDetailGroupKind::Metadata, "Metadata", {}}, context);
        // "XmpCam" wins over "ExifCam" because XMP is asked before EXIF, as the group order above
        // shows.
        QCOMPARE(ValueOf(merged, "Model"), QString("XmpCam"));
        QCOMPARE(CountOf(merged, "Model"), 1);
        QCOMPARE(ValueOf(merged, "Make"), QString("Maker"));
        QCOMPARE(ValueOf(merged, "ObjectName"), QString("Harbour"));
        for (const TDetailRow& row : merged)
            QCOMPARE(CountOf(merged, row.Name), 1);

        // A block's own group shows only its own rows.
        fixture.Panel.SetItem(&item);
        fixture.ChooseGroup("Metadata: EXIF");
        QCOMPARE(ValueOf(fixture.Panel.Rows(), "Model"), QString("ExifCam"));
        QCOMPARE(ValueOf(fixture.Panel.Rows(), "ObjectName"), QString("<none>"));

        // Selecting the date row shows the tag that inserts it as a date.
        QTableWidget& table = *fixture.Panel.Table();
        const int dateRow = RowOf(table, "DateTimeOriginal");
        QVERIFY(dateRow >= 0);
        // Column 1 is the value column; the tag field follows the current row.
        table.setCurrentCell(dateRow, 1);
        QCOMPARE(fixture.Panel.TagEdit()->text(), QString("<DateTimeOriginal:yyyy-mm-dd_hh-nn-ss>"));
        // The button copies the tag text shown in the tag field to the clipboard.
        QVERIFY(test::ClickOn(fixture.Panel.CopyTagButton()));
        QCOMPARE(QApplication::clipboard()->text(), QString("<DateTimeOriginal:yyyy-mm-dd_hh-nn-ss>"));
    }

    // The filter is debounced: keyClicks types all four letters with no chance for the timer to
    // fire, so nothing is filtered at once.
    void filterRunsOnceAfterABurstOfTyping() {
        QTemporaryDir folder;
        TPanelFixtureItemDetails fixture;
        TRenInfo& item = fixture.Add(MakeFileItemDetails(folder.path(), "notes.txt"));
        fixture.Panel.show();
        fixture.Panel.SetItem(&item);
        fixture.ChooseGroup("File");
        const int all = fixture.Panel.Table()->rowCount();
        QCOMPARE(all, fixture.Panel.Rows().size());
        // The File group of a text file has 11 rows, as a later test shows, so "at least 10"
        // leaves rows for the filter to drop.
        QVERIFY(all >= 10);

        QSignalSpy filtered(&fixture.Panel, &TfrmItemDetails::rowsFiltered);
        QTest::keyClicks(fixture.Panel.FilterEdit(), "size");
        QCOMPARE(filtered.count(), 0);
        QCOMPARE(fixture.Panel.Table()->rowCount(), all);
        QTRY_COMPARE(filtered.count(), 1);
        // Waiting twice the delay proves that the burst of typing produced one filter run, not one
        // per key.
        QTest::qWait(2 * TfrmItemDetails::kFilterDelayMs);
        QCOMPARE(filtered.count(), 1);
        QCOMPARE(TableNames(*fixture.Panel.Table()), (QStringList{"FileSize Text", "FileSize"}));

        // Nothing matching leaves an empty table in view, not the message.
        QTest::keyClicks(fixture.Panel.FilterEdit(), "zzz");
        QTRY_COMPARE(filtered.count(), 2);
        QCOMPARE(fixture.Panel.Table()->rowCount(), 0);
        QVERIFY(fixture.Panel.Table()->isVisible());
        QVERIFY(!fixture.Panel.MessagePanel()->isVisible());
        QVERIFY(fixture.Panel.TagEdit()->text().isEmpty());

        // "Copy table" takes every row of the group, filtered or not.
        QVERIFY(fixture.ChooseFromTablePopup(-1, "mniCopyTable"));
        // Rows are joined by line breaks, so 11 rows make 10 of them; comparing with the
        // unfiltered count shows the filter is ignored here.
        QCOMPARE(QApplication::clipboard()->text().count('\n'), all - 1);

        // Select all and Backspace empty the filter; QTRY is needed because the debounce delays
        // the full table.
        QTest::keyClick(fixture.Panel.FilterEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(fixture.Panel.FilterEdit(), Qt::Key_Backspace);
        QTRY_COMPARE(fixture.Panel.Table()->rowCount(), all);
    }

    void fileRowsCsvRowsAndTheMessageOfAnEmptyGroup() {
        QTemporaryDir folder;
        TPanelFixtureItemDetails fixture;
        TRenInfo& file = fixture.Add(MakeFileItemDetails(folder.path(), "notes.txt"));
        // CSV values are numbered from 1 in their row names, so two values give "Csv:1" and
        // "Csv:2".
        file.CsvValues = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"first", "second"});
        QDir(folder.path()).mkdir("sub");
        TRenInfo& subfolder = fixture.Add(folder.path() + "/sub", false);

        QCOMPARE(CsvRows(file), (TDetailRows{{"Csv:1", "first"}, {"Csv:2", "second"}}));
        QVERIFY(GroupTexts(DetailGroups(file)).contains("CSV"));
        const TDetailRows fileRows = FileRows(file, fixture.Context);
        QCOMPARE(ValueOf(fileRows, "Name"), QString("notes"));
        QCOMPARE(ValueOf(fileRows, "Ext"), QString("txt"));
        // "4" is the byte count of the default content "text".
        QCOMPARE(ValueOf(fileRows, "FileSize"), QString("4"));
        QCOMPARE(fileRows.size(), 11);
        // Sorted by the row's text, letter case aside.
        for (qsizetype i = 1; i < fileRows.size(); ++i)
            QVERIFY(QString::compare(fileRows[i - 1].Name + '=' + fileRows[i - 1].Value,
                                     fileRows[i].Name + '=' + fileRows[i].Value, Qt::CaseInsensitive) <= 0);
        const TDetailRows folderRows = FileRows(subfolder, fixture.Context);
        // A folder has 7 file rows against a file's 11, and no FileSize among them.
        QCOMPARE(folderRows.size(), 7);
        QCOMPARE(ValueOf(folderRows, "FileSize"), QString("<none>"));

        // A text file has no metadata: the message takes the table's place.
        fixture.Panel.show();
        fixture.Panel.SetItem(&file);
        QCOMPARE(fixture.Panel.GroupCombo()->currentText(), QString("Metadata"));
        QVERIFY(fixture.Panel.MessagePanel()->isVisible());
        QVERIFY(!fixture.Panel.Table()->isVisible());
        QVERIFY(!fixture.Panel.TagBar()->isVisible());
        QCOMPARE(fixture.Panel.MessageLabel()->text(), QString("No data"));

        // With image analysis turned off, the message names that setting instead of "No data"; the
        // setting is turned back on afterwards so later tests read images again.
        Config().ImageDontAnalyze = true;
        TRenInfo& photo =
            fixture.Add(MakeFileItemDetails(folder.path(), "photo.jpg", QByteArray("\xFF\xD8\xFF\xD9", 4)));
        fixture.Panel.SetItem(&photo);
        QCOMPARE(fixture.Panel.MessageLabel()->text(),
                 QString("Metadata is turned off in Settings window for this file type"));
        Config().ImageDontAnalyze = false;
    }

    // A chosen group is kept while the next item offers it: "File" survives the move to the second
    // item, while "CSV" falls back to "Metadata" because the third item has no CSV values.
    void chosenGroupStaysWhileTheNextItemOffersIt() {
        QTemporaryDir folder;
        TPanelFixtureItemDetails fixture;
        TRenInfo& first = fixture.Add(MakeFileItemDetails(folder.path(), "a.txt"));
        TRenInfo& second = fixture.Add(MakeFileItemDetails(folder.path(), "b.txt"));
        second.CsvValues = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"x"});
        TRenInfo& third = fixture.Add(MakeFileItemDetails(folder.path(), "c.txt"));

        fixture.Panel.SetItem(&first);
        QCOMPARE(fixture.Panel.FileNameLabel()->text(), QString("a.txt"));
        // The folder is shown with a trailing slash.
        QCOMPARE(fixture.Panel.DirectoryLabel()->text(), folder.path() + "/");
        fixture.ChooseGroup("File");
        fixture.Panel.SetItem(&second);
        QCOMPARE(fixture.Panel.GroupCombo()->currentText(), QString("File"));
        QCOMPARE(ValueOf(fixture.Panel.Rows(), "Name"), QString("b"));
        fixture.ChooseGroup("CSV");
        fixture.Panel.SetItem(&third);
        QCOMPARE(fixture.Panel.GroupCombo()->currentText(), QString("Metadata"));

        // The item already shown is not read again.
        fixture.ChooseGroup("File");
        // The item is not read again when SetItem is called with it a second time, so a CSV value
        // added now does not bring back the CSV group.
        third.CsvValues = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"y"});
        fixture.Panel.SetItem(&third);
        QVERIFY(fixture.Panel.GroupCombo()->findText("CSV") < 0);

        // The links open the file and its folder; nothing is left to open once the panel is cleared.
        QTest::mouseClick(fixture.Panel.FileNameLabel(), Qt::LeftButton);
        QTest::mouseClick(fixture.Panel.DirectoryLabel(), Qt::LeftButton);
        // The file link opens the file itself and the folder link opens its folder; both go
        // through the fixture's opener in the order they were clicked.
        QCOMPARE(fixture.Opened, (QList<QUrl>{QUrl::fromLocalFile(folder.path() + "/c.txt"),
                                              QUrl::fromLocalFile(folder.path() + "/")}));
        // With no item, the file label shows the prompt, the folder label empties and the metadata
        // block is hidden, so a click adds nothing and the count stays at 2.
        fixture.Panel.SetItem(nullptr);
        QCOMPARE(fixture.Panel.FileNameLabel()->text(), QString("Select a file to show details"));
        QVERIFY(fixture.Panel.DirectoryLabel()->text().isEmpty());
        QVERIFY(!fixture.Panel.MetadataBlock()->isVisibleTo(&fixture.Panel));
        QTest::mouseClick(fixture.Panel.FileNameLabel(), Qt::LeftButton);
        QCOMPARE(fixture.Opened.size(), 2);
    }

    // Short folders open too: "/a/" and the root are folders like any other here.
    void folderLabelOpensShortFolders() {
        TPanelFixtureItemDetails fixture;
        fixture.Panel.show();
        for (const char* folder : {"/a/", "/"}) {
            fixture.Opened.clear();
            fixture.Panel.SetItem(&fixture.Add(QString(folder) + "x.txt"));
            QCOMPARE(fixture.Panel.DirectoryLabel()->text(), QString(folder));
            QTest::mouseClick(fixture.Panel.DirectoryLabel(), Qt::LeftButton);
            QCOMPARE(fixture.Opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
        }
    }

    void aValueWithALineBreakIsRefusedBeforeAnyWrite() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TPanelFixtureItemDetails fixture;
        QStringList writes;
        // Records each field that reaches the writer; the list must stay empty, which proves that
        // every refusal comes before any write.
        fixture.Panel.SetFieldWriter([&writes](const std::string&, const std::string& field, const std::string&) {
            writes << Q(field);
            return true;
        });
        TRenInfo& item = fixture.Add(MakeFileItemDetails(folder.path(), "notes.txt"));
        fixture.Panel.SetItem(&item);
        fixture.ChooseGroup("File");
        // The Name row of the File group is made current, since ChangeValue works on the current
        // row.
        fixture.Panel.Table()->setCurrentCell(RowOf(*fixture.Panel.Table(), "Name"), 1);

        // A line feed and a carriage return are both refused, each with an error message that
        // mentions the line break.
        for (const QString& typed : {QString("two\nlines"), QString("carriage\rreturn")}) {
            prompter.Inputs.push_back(typed);
            fixture.Panel.ChangeValue();
        }
        QCOMPARE(prompter.Shown.size(), 2);
        for (const auto& shown : prompter.Shown) {
            QCOMPARE(shown.Kind, TMessageKind::Error);
            QVERIFY(shown.Text.contains("line break"));
        }
        // Cancelled, or the old value kept: nothing to write and nothing said.
        prompter.Inputs.push_back(std::nullopt);
        fixture.Panel.ChangeValue();
        prompter.Inputs.push_back(QString("notes"));
        fixture.Panel.ChangeValue();
        QCOMPARE(prompter.Shown.size(), 2);
        QVERIFY(writes.isEmpty());
    }

    void exifToolValueWrittenAndReadBack() {
        if (!HaveExifTool()) QSKIP("exiftool missing");
        test::TScriptedPrompter prompter;
        TExifToolUtil().LoadCapabilities();
        QTemporaryDir folder;
        const QString path = MakeTaggedPhoto(folder.path());
        QVERIFY(!path.isEmpty());
        TPanelFixtureItemDetails fixture;
        TRenInfo& item = fixture.Add(path);
        fixture.Panel.SetItem(&item);
        // Choosing the ExifTool group brings up its own bar, which the other groups do not show.
        fixture.ChooseGroup("Exiftool");
        QVERIFY(fixture.Panel.ExifToolBar()->isVisibleTo(&fixture.Panel));
        QTableWidget& table = *fixture.Panel.Table();
        table.setCurrentCell(RowOf(table, "Model"), 1);
        QCOMPARE(fixture.Panel.TagEdit()->text(), QString("<ExifTool:Model>"));
        QVERIFY(fixture.ChangeValueOffered(RowOf(table, "Model")));

        // A writer that says it wrote, yet the file still holds the old value.
        fixture.Panel.SetFieldWriter([](const std::string&, const std::string&, const std::string&) { return true; });
        prompter.Inputs.push_back(QString("Other"));
        QVERIFY(fixture.ChooseFromTablePopup(RowOf(table, "Model"), "mniChangeValue"));
        fixture.Panel.SetFieldWriter([](const std::string&, const std::string&, const std::string&) { return false; });
        prompter.Inputs.push_back(QString("Other"));
        QVERIFY(fixture.ChooseFromTablePopup(RowOf(table, "Model"), "mniChangeValue"));
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown[0].Text, QString("Could not verify field write"));
        QCOMPARE(prompter.Shown[1].Text, QString("Field write failed"));

        // The real bridge: the value is written, read back, and the panel and the item's metadata show it.
        fixture.Panel.SetFieldWriter([](const std::string& file, const std::string& field, const std::string& value) {
            return TExifToolUtil().WriteField(file, field, value);
        });
        const int row = RowOf(table, "Model");
        prompter.Inputs.push_back(QString("NewCam"));
        QVERIFY(fixture.ChooseFromTablePopup(row, "mniChangeValue"));
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(ValueOf(fixture.Panel.Rows(), "Model"), QString("NewCam"));
        // After the reload the current row is still the Model row, at the same index as before.
        QCOMPARE(table.currentRow(), row);
        // The item's readers were made again from the file.
        for (const TDetailGroup& group : DetailGroups(item))
            if (group.Text == "Metadata: EXIF")
                QCOMPARE(ValueOf(GroupRows(item, group, fixture.Context), "Model"), QString("NewCam"));

        // Only writable tags offer the change.
        fixture.ChooseGroup("File");
        // Row 0 of the File group belongs to the file itself, not to a writable tag, so the popup
        // must not offer the change.
        QVERIFY(!fixture.ChangeValueOffered(0));
    }

    void windowFeedsThePanelsAndEmptiesThemWhenTheItemGoes() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        // The size leaves room for the grid and the left pages side by side.
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->AddFiles({MakeFileItemDetails(folder.path(), "a.txt"), MakeFileItemDetails(folder.path(), "b.txt"),
                          MakeFileItemDetails(folder.path(), "c.txt")});
        TItemGridView& grid = window->Grid();
        TfrmItemDetails& details = window->LeftPages().ItemDetails();
        TfrmItemPreview& preview = window->LeftPages().ItemPreview();
        // Sets both the current index and the row selection, on column 1, as a click on the row
        // would.
        const auto select = [&grid](int row) {
            grid.setCurrentIndex(grid.model()->index(row, 1));
            grid.selectRow(row);
        };

        // Opens a left page by clicking the toolbar button of its action.
        const auto page = [&window](const char* id) { return test::ClickButtonOf(*window, window->Action(id)); };
        QVERIFY(page("left_details"));
        QVERIFY(window->Action("left_details")->isChecked());
        QVERIFY(!window->Action("left_methods")->isChecked());
        // Taken before the selection changes, to prove that the panel does not follow at once.
        const std::uint64_t before = details.ItemId();
        select(1);
        // The panel follows only once the selection has rested.
        QCOMPARE(details.ItemId(), before);
        QVERIFY(window->LeftPages().FileInfoTimer().isActive());
        // QTRY waits for the file-info timer to fire, after which the panel holds the item of row
        // 1.
        QTRY_COMPARE(details.ItemId(), window->CurrentList().GetItem(1).Id);
        QCOMPARE(details.FileNameLabel()->text(), QString("b.txt"));

        // Removing the shown item empties the panel at once, before any timer.
        QVERIFY(test::ChooseFromContextMenu(grid.viewport(), {"Remove1"},
                                            grid.visualRect(grid.model()->index(1, 1)).center()));
        QCOMPARE(window->CurrentList().Count(), 2);
        // Checked without QTRY: the panel must be empty at once, not after a timer.
        QCOMPARE(details.ItemId(), std::uint64_t{0});
        QCOMPARE(details.FileNameLabel()->text(), QString("Select a file to show details"));

        // The preview page takes the current item when it is opened, and is emptied by clearing the list.
        select(0);
        QVERIFY(page("left_preview"));
        QVERIFY(window->Action("left_preview")->isChecked());
        // Opening the preview page takes the current item without waiting for the timer.
        QCOMPARE(preview.ItemId(), window->CurrentList().GetItem(0).Id);
        QCOMPARE(preview.FileNameLabel()->text(), QString("a.txt"));
        // Clearing the list empties the preview at once as well, leaving no item id and no file
        // path.
        QVERIFY(test::ClickCommand(*window, window->Action("list_clear")));
        QCOMPARE(preview.ItemId(), std::uint64_t{0});
        QVERIFY(preview.FilePath().isEmpty());

        // A switch to the folder list empties the page showing a file.
        window->AddFiles({MakeFileItemDetails(folder.path(), "d.txt")});
        select(0);
        QVERIFY(page("left_details"));
        QCOMPARE(details.ItemId(), window->CurrentList().GetItem(0).Id);
        // Switching to the folder list empties the details page straight away, because the file it
        // was showing is no longer in the list being displayed.
        QVERIFY(test::ClickCommand(*window, window->Action("folder_mode")));
        QCOMPARE(details.ItemId(), std::uint64_t{0});
    }
};

QORV_GUI_TEST_MAIN(ItemDetailsTest)
#include "ItemDetailsTest.moc"
