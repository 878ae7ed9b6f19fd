// The export dialog: OK only with a file name, the custom field list from the stored names, the file dialog
// adding the format's suffix, separators the writer cannot hold refused, and OK storing the choices and
// writing the chosen format.
#include "gui/dialogs/ExportDialog.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/WidgetPrompter.h"
#include "support/FileDialogUser.h"
#include "support/GuiTestEnvironment.h"
#include "support/OpenedUrls.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace qorv;

namespace {

// Counts the rows of the custom field list whose check state is Qt::Checked, ignoring partially
// checked rows.
int CheckedRows(const QListWidget* list) {
    int checked = 0;
    for (int i = 0; i < list->count(); ++i)
        checked += list->item(i)->checkState() == Qt::Checked;
    return checked;
}

// Relies on the dialog holding a QDialogButtonBox, since findChild would otherwise return null.
QPushButton* OkButton(const QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

} // namespace

class ExportDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot. English texts keep message comparisons stable, and the defaults stop
    // stored choices such as ExportFormat and ExportFieldsNames from leaking between slots.
    void init() {
        TLang::SetLanguage("en");
        Config().SetDefaults();
    }

    // OK follows whether a file name is present. Switching the format afterwards does not rewrite
    // the typed name's suffix.
    void okNeedsAFileName() {
        TBatchList items;
        const TColumnList columns = TColumnList::CreateDefault();
        TfrmExport dialog(nullptr, columns, items);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.OkEnabled());
        QTest::keyClicks(dialog.FileNameEdit(), "/tmp/x.csv");
        QVERIFY(dialog.OkEnabled());
        QTest::mouseClick(dialog.findChild<QRadioButton*>("rbFormatJson"), Qt::LeftButton);
        QCOMPARE(dialog.FileNameEdit()->text(), QString("/tmp/x.csv"));
    }

    // F1 without modifiers opens the guide, whichever control has the focus; with a modifier it does not.
    void f1OpensTheGuide() {
        // The scripted prompter records every message box, and the slot ends by checking that none
        // was shown.
        test::TScriptedPrompter prompter;
        test::TOpenedUrls opened;
        TBatchList items;
        const TColumnList columns = TColumnList::CreateDefault();
        TfrmExport dialog(nullptr, columns, items);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // CSV is chosen first so that the column separator field is among the controls the F1
        // check visits.
        QTest::mouseClick(dialog.findChild<QRadioButton*>("rbFormatCsv"), Qt::LeftButton);
        QCOMPARE(test::F1OpensTheGuideOn(dialog, {"edtFilename", "rbFormatCsv", "edtCsvColumnSeparator"}, opened),
                 QString());
        QVERIFY(dialog.isVisible());
        QVERIFY(prompter.Shown.isEmpty());
    }

    // Two dialogs are built, the first with nothing stored and the second after a stored name is
    // set. The comparison is an empty stored list, which checks every row, against a stored list
    // naming no known column, which checks none.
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

    // Of the stored names "Filename;'it''s'" only Filename matches a column, so one row is
    // checked. On OK the stored names become just the checked ones and the unknown name is
    // dropped. The cell "a b.txt" comes out quoted because it holds a blank.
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
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.FileNameEdit()->setText(folder.path() + "/out.csv");
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QFile file(folder.path() + "/out.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Filename\r\n\"a b.txt\"\r\n"));
        QCOMPARE(Config().ExportFormat, std::string("csv"));
        QCOMPARE(Config().ExportFieldsNames, std::string("Filename"));
        QCOMPARE(prompter.Shown.size(), 0);
    }

    // The file dialog adds the chosen format's suffix to a name typed without one, and asks about an existing
    // file under that full name; a name with a suffix of its own keeps it.
    void browseAddsTheFormatsSuffix() {
        // An empty list.json already exists, so the JSON case reaches the file dialog's question
        // about replacing a file.
        QTemporaryDir folder;
        QFile existing(folder.path() + "/list.json");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        TWidgetPrompter boxes;
        // The widget prompter is installed for this slot only and is reset at its end, because it
        // is a local object.
        SetPrompter(&boxes);
        TBatchList items;
        const TColumnList columns = TColumnList::CreateDefault();
        TfrmExport dialog(nullptr, columns, items);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Each case gives the format button to click, the name typed in the file dialog, the full
        // name expected back in the edit, and how many questions the file dialog asked.
        const struct {
            const char* format;
            const char* typed;
            const char* chosen;
            int questions;
        } cases[] = {{"rbFormatCsv", "out", "out.csv", 0},
                     {"rbFormatHtml", "page", "page.html", 0},
                     {"rbFormatJson", "list", "list.json", 1},
                     {"rbFormatTxt", "notes.log", "notes.log", 0}};
        for (const auto& c : cases) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(c.format), Qt::LeftButton);
            // The edit starts with the folder, so the expected result is that folder plus the
            // chosen name.
            dialog.FileNameEdit()->setText(folder.path() + "/");
            test::TFileDialogUser user;
            user.Names = {c.typed};
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnFilename"), Qt::LeftButton);
            QCOMPARE(dialog.FileNameEdit()->text(), folder.path() + "/" + c.chosen);
            QCOMPARE(user.Questions.size(), c.questions);
            // The one question must name the full file, list.json, which shows that the suffix was
            // added before the existence check.
            if (c.questions > 0) QVERIFY2(user.Questions[0].contains("list.json"), qPrintable(user.Questions[0]));
        }
        SetPrompter(nullptr);
    }

    // The CSV writer holds one byte per character: a separator or quotation character outside Latin-1 is
    // refused with a message and nothing is written; one inside it is written as the character it is.
    void csvCharactersOutsideLatin1AreRefused() {
        QTemporaryDir folder;
        TBatchList items;
        items.Add(std::make_unique<TRenInfo>(S("/data/a.txt"), true));
        // Two columns, so that the separator shows in every line.
        TColumnList columns;
        columns.Add(std::make_unique<TColumn>(kColumnFilename, ""));
        columns.Add(std::make_unique<TColumn>(kColumnFilename, ""));
        // An empty message means the export must succeed and produce the written text. In the
        // third case the quotation character is left empty, so only the separator is under test.
        const struct {
            const char* separator;
            const char* quote;
            const char* message; // empty: written
            const char* written;
        } cases[] = {
            {"€", "\"",
             "The column separator \"€\" cannot be written in a CSV file: choose a character of the Latin-1 set.", ""},
            {";", "“",
             "The quotation character \"“\" cannot be written in a CSV file: choose a character of the Latin-1 set.",
             ""},
            {"§", "", "", "Filename§Filename\r\na.txt§a.txt\r\n"},
        };
        for (const auto& c : cases) {
            // A fresh prompter per case keeps Shown counting only this case's messages.
            test::TScriptedPrompter prompter;
            const QString file = folder.path() + "/out.csv";
            // Removing the file first lets the exists check prove that a refused case wrote
            // nothing.
            QFile::remove(file);
            TfrmExport dialog(nullptr, columns, items);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTest::mouseClick(dialog.findChild<QRadioButton*>("rbFormatCsv"), Qt::LeftButton);
            dialog.FileNameEdit()->setText(file);
            for (const auto& [name, text] :
                 {std::pair{"edtCsvColumnSeparator", c.separator}, {"edtCsvQuote", c.quote}}) {
                auto* edit = dialog.findChild<QLineEdit*>(name);
                edit->clear();
                // Typed as a keyboard that has the character gives it (keyClicks knows ASCII only).
                for (const QChar character : QString::fromUtf8(text))
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
                QCOMPARE(edit->text(), QString::fromUtf8(text));
            }
            QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            // On refusal the single message must match exactly and the dialog must stay open.
            // continue skips the file checks that apply only to a successful write.
            if (*c.message) {
                QCOMPARE(prompter.Shown.size(), 1);
                QCOMPARE(prompter.Shown[0].Text, QString::fromUtf8(c.message));
                QVERIFY(dialog.isVisible());
                QVERIFY(!QFile::exists(file));
                continue;
            }
            QVERIFY(prompter.Shown.isEmpty());
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            // The file is decoded as UTF-8 before comparing, so "§" must appear in both lines as
            // the character itself.
            QCOMPARE(QString::fromUtf8(written.readAll()), QString::fromUtf8(c.written));
        }
    }

    // A folder that does not exist makes the write fail. The error appears as one message, the
    // dialog stays open, and its result stays Rejected.
    void aWriteFailureKeepsTheDialogOpen() {
        test::TScriptedPrompter prompter;
        TBatchList items;
        const TColumnList columns = TColumnList::CreateDefault();
        TfrmExport dialog(nullptr, columns, items);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.FileNameEdit()->setText("/no/such/folder/out.csv");
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompter.Shown.size(), 1);
    }
};

QORV_GUI_TEST_MAIN(ExportDialogTest)
#include "ExportDialogTest.moc"
