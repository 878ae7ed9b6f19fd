// The metadata batch writer against a fake ExifTool that keeps each file's fields in memory and records the
// writes: which items get rows and which fields are offered, the debounced preview, the batch with its
// counts, values it refuses, and Cancel between two files while the writes run off the GUI thread.
#include "gui/dialogs/MetadataWriter.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"
#include "gui/core/MetadataBatchModel.h"
#include "gui/core/OffThreadWork.h"
#include "platform/Unicode.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace qorv;

namespace {

// Files as field tables; a write changes the table unless the file is set to refuse it.
class TFakeExifTool final : public TMetadataTool {
public:
    std::map<std::string, std::map<std::string, std::string>> Files; // path -> field -> value
    std::set<std::string> Refused;                                   // paths whose writes fail
    std::set<std::string> Garbled;                                   // paths that read back something else
    std::atomic<bool> Hold{false};                                   // each write waits while set
    std::atomic<int> WriteCount{0};
    std::atomic<bool> WroteOnGuiThread{false};
    int ReadRuns = 0;

    std::vector<std::string> WritableFields() override { return {"Artist", "Copyright", "Title"}; }
    bool IsWritableExtension(std::string_view extension) override {
        return AsciiLowerCase(extension) == ".jpg" || AsciiLowerCase(extension) == ".tif";
    }
    void ReadValues(const std::vector<TRenInfo*>& items) override {
        ++ReadRuns;
        const std::lock_guard lock(mutex_);
        for (TRenInfo* item : items) {
            TRenInfoDetails& details = item->EditDetails();
            if (details.ExifToolLoaded) continue;
            details.ExifToolLoaded = true;
            for (const auto& [field, value] : Files[item->FullPath])
                details.ExifToolValues.AddValue(field, value);
        }
    }
    TFieldWrite WriteField(const std::string& path, const std::string& field, const std::string& value) override {
        if (OnGuiThread()) WroteOnGuiThread = true;
        ++WriteCount;
        while (Hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::lock_guard lock(mutex_);
        writes_.push_back(path.substr(path.rfind('/') + 1) + " " + field + "=" + value);
        if (Refused.contains(path)) return {false, Files[path][field]};
        Files[path][field] = value;
        return {true, Garbled.contains(path) ? value + "?" : value};
    }
    std::vector<std::string> Writes() {
        const std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> writes_;
};

} // namespace

class MetadataWriterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TLang::SetLanguage("en"); }

    void init() {
        Config().SetDefaults();
        tool_ = std::make_shared<TFakeExifTool>();
        list_ = std::make_unique<TBatchList>();
    }

    // Rows only for checked items with an extension ExifTool writes; fields only those it writes and the rows
    // have. The preview waits 400 ms after the last edit and evaluates tags per row; the batch writes the
    // changed rows only, each off the GUI thread, and its summary counts every row.
    void previewAndBatchOfTheCheckedWritableFiles() {
        test::TScriptedPrompter prompter;
        AddItem("a.jpg", {{"Artist", "Ann"}, {"Title", "T"}});
        AddItem("b.JPG", {{"Artist", "Bob"}});
        AddItem("c.png", {{"Artist", "Cy"}});
        AddItem("d.jpg", {{"Artist", "Dan"}, {"Copyright", "Dan's"}}).Checked = false;
        AddItem("e.txt", {});
        AddItem("f.tif", {{"Comment", "not writable"}});
        TMetaDataBatchForm dialog(nullptr, *list_, context_, tool_);
        dialog.show();

        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, QString("These file extensions are not supported:\n.png, .txt"));
        QCOMPARE(Fields(dialog), QStringList({"Artist", "Title"}));
        QCOMPARE(dialog.Batch().RowCount(), 3);
        QCOMPARE(tool_->ReadRuns, 1);
        QVERIFY(!dialog.StartButton()->isEnabled());
        QVERIFY(dialog.Grid()->isHidden());

        ChooseField(dialog, "Artist");
        QVERIFY(dialog.StartButton()->isEnabled());
        QVERIFY(dialog.Grid()->isVisible());
        QCOMPARE(Column(dialog, TMetadataBatchModel::OldValue), QStringList({"Ann", "Bob", ""}));
        QCOMPARE(Column(dialog, TMetadataBatchModel::FileName), QStringList({"a.jpg", "b.JPG", "f.tif"}));
        QTRY_VERIFY(!dialog.PreviewPending());

        SetNewValue(dialog, 0, "<Name> by Ann");
        SetNewValue(dialog, 1, "");
        QVERIFY(dialog.PreviewPending());
        QCOMPARE(Column(dialog, TMetadataBatchModel::Status)[0], QString("New value: [No change]"));
        QTRY_VERIFY(!dialog.PreviewPending());
        QCOMPARE(Column(dialog, TMetadataBatchModel::NewValue), QStringList({"<Name> by Ann", "", ""}));
        QCOMPARE(Column(dialog, TMetadataBatchModel::Status),
                 QStringList({"New value: a by Ann", "New value: [Blank]", "New value: [No change]"}));
        QCOMPARE(Tones(dialog), (std::vector<TMetaStatusTone>{TMetaStatusTone::Default, TMetaStatusTone::Warning,
                                                              TMetaStatusTone::Unchanged}));

        QVERIFY(test::ClickOn(dialog.StartButton()));
        QCOMPARE(prompter.Shown[1].Kind, TMessageKind::Confirmation);
        QTRY_VERIFY(!dialog.BatchRunning());
        QCOMPARE(tool_->Writes(), (std::vector<std::string>{"a.jpg Artist=a by Ann", "b.JPG Artist="}));
        QVERIFY(!tool_->WroteOnGuiThread);
        QCOMPARE(prompter.Shown.last().Text,
                 QString("Batch write completed.\n\n3 items processed.\n2 OK.\n1 not changed.\n0 errors."));
        QCOMPARE(Column(dialog, TMetadataBatchModel::Status), QStringList({"OK", "OK", "No change"}));
        QCOMPARE(Tones(dialog)[0], TMetaStatusTone::Ok);
        QCOMPARE(list_->GetItem(0).Details().ExifToolValues.GetValue("artist"), std::string("a by Ann"));
        QVERIFY(dialog.CloseButton()->isVisible());
        QVERIFY(dialog.CancelButton()->isHidden());
        QVERIFY(!dialog.StartButton()->isEnabled());
        QVERIFY(!dialog.FieldCombo()->isEnabled());
    }

    // A write ExifTool reports as failed, and one whose read-back differs, are errors with their own texts;
    // neither item's metadata counts as written as asked.
    void failedAndUnverifiedWritesAreErrors() {
        test::TScriptedPrompter prompter;
        AddItem("ok.jpg", {{"Title", "old"}});
        tool_->Refused.insert(AddItem("refused.jpg", {{"Title", "old"}}).FullPath);
        tool_->Garbled.insert(AddItem("garbled.jpg", {{"Title", "old"}}).FullPath);
        TMetaDataBatchForm dialog(nullptr, *list_, context_, tool_);
        dialog.show();
        ChooseField(dialog, "Title");
        for (int row = 0; row < 3; ++row)
            SetNewValue(dialog, row, "new");
        QVERIFY(test::ClickOn(dialog.StartButton()));
        QTRY_VERIFY(!dialog.BatchRunning());
        QCOMPARE(Column(dialog, TMetadataBatchModel::Status),
                 QStringList({"OK", "Field write failed", "Could not verify field write"}));
        QCOMPARE(Tones(dialog),
                 (std::vector<TMetaStatusTone>{TMetaStatusTone::Ok, TMetaStatusTone::Error, TMetaStatusTone::Error}));
        QCOMPARE(prompter.Shown.last().Text,
                 QString("Batch write completed.\n\n3 items processed.\n1 OK.\n0 not changed.\n2 errors."));
    }

    // ExifTool takes a value as one line: a line break, typed or given by a tag, stops the batch before it
    // asks or writes anything, and the preview marks the row.
    void aValueWithALineBreakIsRefused() {
        for (const char* value : {"two\nlines", "one\rline"}) {
            test::TScriptedPrompter prompter;
            list_ = std::make_unique<TBatchList>();
            AddItem("a.jpg", {{"Artist", "Ann"}});
            AddItem("b.jpg", {{"Artist", "Bob"}});
            TMetaDataBatchForm dialog(nullptr, *list_, context_, tool_);
            dialog.show();
            ChooseField(dialog, "Artist");
            SetNewValue(dialog, 1, value);
            QTRY_VERIFY(!dialog.PreviewPending());
            QCOMPARE(Tones(dialog)[1], TMetaStatusTone::Error);
            QVERIFY(test::ClickOn(dialog.StartButton()));
            QCOMPARE(prompter.Shown.size(), 1);
            QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Error);
            QCOMPARE(prompter.Shown[0].Text, QString("A value with a line break cannot be written:\nb.jpg"));
            QVERIFY(!dialog.BatchRunning());
            QVERIFY(dialog.StartButton()->isEnabled());
        }
        QCOMPARE(tool_->WriteCount.load(), 0);
    }

    // Cancel while a file is being written stops before the next one; the window answers meanwhile and the
    // summary counts the rows processed only.
    void cancelStopsBetweenTwoFiles() {
        test::TScriptedPrompter prompter;
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
            AddItem(name, {{"Artist", "old"}});
        TMetaDataBatchForm dialog(nullptr, *list_, context_, tool_);
        dialog.show();
        ChooseField(dialog, "Artist");
        SetNewValue(dialog, 0, "new");
        QVERIFY(ChooseRowAction(dialog, 0, "Copy value to all"));
        QTRY_VERIFY(!dialog.PreviewPending());
        tool_->Hold = true;
        QVERIFY(test::ClickOn(dialog.StartButton()));
        QTRY_COMPARE(tool_->WriteCount.load(), 1);
        QVERIFY(dialog.BatchRunning());
        QVERIFY(dialog.CancelButton()->isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape); // does not close the window while files are written
        QVERIFY(dialog.isVisible());
        QVERIFY(test::ClickOn(dialog.CancelButton()));
        tool_->Hold = false;
        QTRY_VERIFY(!dialog.BatchRunning());
        QCOMPARE(tool_->WriteCount.load(), 1);
        QCOMPARE(prompter.Shown.last().Text,
                 QString("Batch write completed.\n\n1 items processed.\n1 OK.\n0 not changed.\n0 errors."));
        QCOMPARE(Column(dialog, TMetadataBatchModel::Status)[0], QString("OK"));
        QCOMPARE(Column(dialog, TMetadataBatchModel::Status)[1], QString("New value: new"));
    }

    // The row actions copy the current row's value up or down; at the edges they change nothing.
    void rowActionsCopyTheCurrentValue() {
        test::TScriptedPrompter prompter;
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
            AddItem(name, {{"Artist", name}});
        TMetaDataBatchForm dialog(nullptr, *list_, context_, tool_);
        dialog.show();
        ChooseField(dialog, "Artist");
        QVERIFY(ChooseRowAction(dialog, 0, "Copy value to all above"));
        QCOMPARE(Column(dialog, TMetadataBatchModel::NewValue), QStringList({"1.jpg", "2.jpg", "3.jpg"}));
        QVERIFY(ChooseRowAction(dialog, 1, "Copy value to all below"));
        QCOMPARE(Column(dialog, TMetadataBatchModel::NewValue), QStringList({"1.jpg", "2.jpg", "2.jpg"}));
        QVERIFY(ChooseRowAction(dialog, 1, "Copy value to all above"));
        QCOMPARE(Column(dialog, TMetadataBatchModel::NewValue), QStringList({"2.jpg", "2.jpg", "2.jpg"}));
        QPushButton* action = nullptr;
        for (auto* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "Action") action = button;
        QVERIFY(test::ChooseFromMenu([action] { return test::ClickOn(action); }, {"Change case", "Upper case"}));
        QCOMPARE(Column(dialog, TMetadataBatchModel::NewValue), QStringList({"2.JPG", "2.JPG", "2.JPG"}));
    }

    // The grid opens an editor as soon as a cell becomes current; a right-click makes the cell current but opens
    // none, also when it hits the current cell again.
    void aRightClickStartsNoEditing() {
        for (const char* name : {"1.jpg", "2.jpg"})
            AddItem(name, {{"Artist", name}});
        TMetaDataBatchForm dialog(nullptr, *list_, context_, tool_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ChooseField(dialog, "Artist");
        QTableView& grid = *dialog.Grid();
        for (const int row : {1, 1, 0}) {
            const QPoint cell = grid.visualRect(grid.model()->index(row, TMetadataBatchModel::NewValue)).center();
            QVERIFY(test::RightClick(grid.viewport(), cell));
            QCOMPARE(grid.currentIndex().row(), row);
            const QList<QLineEdit*> editors = grid.viewport()->findChildren<QLineEdit*>();
            QVERIFY2(
                std::none_of(editors.begin(), editors.end(), [](QLineEdit* editor) { return editor->isVisible(); }),
                qPrintable(QString("a right-click on row %1 opened an editor").arg(row)));
        }
    }

    // The main window's command refuses an empty list and one beyond the writer's capacity.
    void theCommandRefusesEmptyAndHugeLists() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        const std::unique_ptr<TQorvMain> window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(test::ClickCommand(*window, window->Action("metadata_write")));
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, QString("List is empty"));

        for (int i = 0; i <= 10000; ++i)
            window->CurrentList().Add(std::make_unique<TRenInfo>("/nowhere/" + std::to_string(i) + ".jpg", true));
        QVERIFY(test::ClickCommand(*window, window->Action("metadata_write")));
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown[1].Text, QString("This functionality has a maximum capacity of 10000 items"));
    }

private:
    TRenInfo& AddItem(const QString& name, const std::map<std::string, std::string>& fields) {
        const QString path = folder_.path() + "/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        tool_->Files[S(path)] = fields;
        return list_->Add(std::make_unique<TRenInfo>(S(path), true));
    }
    // The field chosen in the drop-down list, as a user chooses it.
    static void ChooseField(TMetaDataBatchForm& dialog, const QString& field) {
        QVERIFY(test::ChooseComboEntry(dialog.FieldCombo(), dialog.FieldCombo()->findText(field)));
    }
    // A row's command, from the menu its action cell drops down.
    static bool ChooseRowAction(TMetaDataBatchForm& dialog, int row, const QString& entry) {
        QTableView* grid = dialog.Grid();
        const QModelIndex index = dialog.Model()->index(row, TMetadataBatchModel::RowAction);
        grid->scrollTo(index);
        const QPoint cell = grid->visualRect(index).center();
        return test::ChooseFromMenu([grid, cell] { return test::ClickOn(grid->viewport(), cell); }, {entry});
    }
    static QStringList Fields(const TMetaDataBatchForm& dialog) {
        QStringList fields;
        for (int i = 0; i < dialog.FieldCombo()->count(); ++i)
            fields << dialog.FieldCombo()->itemText(i);
        return fields;
    }
    static QStringList Column(const TMetaDataBatchForm& dialog, int column) {
        QStringList texts;
        for (int row = 0; row < dialog.Model()->rowCount(); ++row)
            texts << dialog.Model()->index(row, column).data().toString();
        return texts;
    }
    static std::vector<TMetaStatusTone> Tones(TMetaDataBatchForm& dialog) {
        std::vector<TMetaStatusTone> tones;
        for (const TMetaDataItem& row : dialog.Batch().Rows())
            tones.push_back(row.StatusTone);
        return tones;
    }
    static void SetNewValue(const TMetaDataBatchForm& dialog, int row, const QString& value) {
        dialog.Model()->setData(dialog.Model()->index(row, TMetadataBatchModel::NewValue), value);
    }

    QTemporaryDir folder_;
    TRunContext context_;
    std::shared_ptr<TFakeExifTool> tool_;
    std::unique_ptr<TBatchList> list_;
};

QORV_GUI_TEST_MAIN(MetadataWriterTest)
#include "MetadataWriterTest.moc"
