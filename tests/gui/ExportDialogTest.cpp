// The export dialog: OK only with a file name, the custom field list from the stored names, and OK storing
// the choices and writing the chosen format.
#include "gui/dialogs/ExportDialog.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace qorv;

namespace {

int CheckedRows(const QListWidget* list) {
    int checked = 0;
    for (int i = 0; i < list->count(); ++i)
        checked += list->item(i)->checkState() == Qt::Checked;
    return checked;
}

} // namespace

class ExportDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        TLang::SetLanguage("en");
        Config().SetDefaults();
    }

    void okNeedsAFileName() {
        TBatchList items;
        const TColumnList columns = TColumnList::CreateDefault();
        TfrmExport dialog(nullptr, columns, items);
        QVERIFY(!dialog.OkEnabled());
        dialog.FileNameEdit()->setText("/tmp/x.csv");
        QVERIFY(dialog.OkEnabled());
        dialog.ChooseFormat(2);
        QCOMPARE(dialog.FileNameEdit()->text(), QString("/tmp/x.csv"));
    }

    void customFieldsFromTheStoredNames() {
        TBatchList items;
        const TColumnList columns = TColumnList::CreateDefault();
        {
            TfrmExport dialog(nullptr, columns, items);
            // Every file column but Index, then Metadata; all checked while nothing is stored.
            QCOMPARE(dialog.CustomFields()->count(), 12);
            QCOMPARE(dialog.CustomFields()->item(11)->text(), QString("Metadata"));
            QCOMPARE(CheckedRows(dialog.CustomFields()), 12);
        }
        Config().ExportFieldsNames = "No such column";
        TfrmExport dialog(nullptr, columns, items);
        QCOMPARE(CheckedRows(dialog.CustomFields()), 0);
    }

    void okStoresTheChoicesAndWrites() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TBatchList items;
        items.Add(std::make_unique<TRenInfo>(S("/data/a b.txt"), true));
        TColumnList columns;
        columns.Add(std::make_unique<TColumn>(kColumnFilename, ""));
        Config().ExportFormat = "csv";
        Config().ExportFieldsNames = "Filename;'it''s'";
        TfrmExport dialog(nullptr, columns, items);
        QCOMPARE(CheckedRows(dialog.CustomFields()), 1);
        dialog.FileNameEdit()->setText(folder.path() + "/out.csv");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QFile file(folder.path() + "/out.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Filename\r\n\"a b.txt\"\r\n"));
        QCOMPARE(Config().ExportFormat, std::string("csv"));
        QCOMPARE(Config().ExportFieldsNames, std::string("Filename"));
        QCOMPARE(prompter.Shown.size(), 0);
    }

    void aWriteFailureKeepsTheDialogOpen() {
        test::TScriptedPrompter prompter;
        TBatchList items;
        const TColumnList columns = TColumnList::CreateDefault();
        TfrmExport dialog(nullptr, columns, items);
        dialog.FileNameEdit()->setText("/no/such/folder/out.csv");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompter.Shown.size(), 1);
    }
};

QORV_GUI_TEST_MAIN(ExportDialogTest)
#include "ExportDialogTest.moc"
