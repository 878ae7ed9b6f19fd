// The settings dialog: every control shows and writes back its setting, the word separators are checked,
// "Default" touches nothing until OK, the data folder moves with its files, the registrations start their verbs
// only when switched, and "Clear settings.." restarts the program with the window kept from saving.
#include "gui/dialogs/SettingsDialog.h"

#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/FileAssociation.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/core/SettingsMapping.h"
#include "gui/core/ThemeColors.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ItemGridView.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace qorv;

namespace {

// Clicks the dialog's button of that name as a user does: the dialog on screen, the button's page open.
bool ClickSettingsButton(TSettingsDialog& dialog, const char* name) {
    // The click needs the dialog exposed on screen, so a hidden dialog is shown first; if it never
    // becomes exposed, the helper reports failure without clicking.
    if (!dialog.isVisible()) {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) return false;
    }
    // The button is found by object name anywhere in the dialog. If no child has that name, the
    // page loop does not run and the outcome is left to ClickChild.
    auto* button = dialog.findChild<QWidget*>(name);
    // Opens the page whose widget contains the button. A button outside every page, such as btnOK,
    // leaves the current page as it is.
    for (int page = 0; button && page < dialog.Pages()->count(); ++page)
        if (dialog.Pages()->widget(page)->isAncestorOf(button)) dialog.Pages()->setCurrentIndex(page);
    return test::ClickChild(dialog, name);
}

// Records what the dialog would start, instead of starting it.
struct TRecordedHooks {
    // Each start appends the program and then its arguments to one flat list. For example, test
    // 565 expects the application path followed by "clearsettings".
    QStringList Started;
    int Quits = 0;
    QStringList OpenedFolders;
    QList<bool> ContextMenuSwitches;
    QList<bool> AssociationSwitches;
    // This is the value the recorded start returns. clearSettingsRestartsWithoutSaving sets it to
    // false to reach the error path, where nothing quits.
    bool StartSucceeds = true;

    // The lambdas capture this, so this object must outlive the hooks it makes. init resets hooks_
    // by assignment, which keeps its address, so hooks made after the reset stay valid. The order
    // of the lambdas follows the fields of THooks: start, quit, open folder, context-menu switch,
    // association switch.
    TSettingsDialog::THooks Make() {
        return {[this](const QString& program, const QStringList& arguments) {
                    Started << program << arguments;
                    return StartSucceeds;
                },
                [this] { ++Quits; }, [this](const QString& folder) { OpenedFolders << folder; },
                [this](bool on) { ContextMenuSwitches << on; }, [this](bool on) { AssociationSwitches << on; }};
    }
};

// Reports the registration state from two plain fields. A test sets the fields, then installs the
// object with SetFileAssociationProvider.
class TFakeRegistration final : public TFileAssociation {
public:
    bool Associated = false;
    bool ContextMenu = false;
    bool IsRegistered() const override { return Associated; }
    bool IsContextMenuRegistered() const override { return ContextMenu; }
};

// A config file that is missing or cannot be read gives an empty array. The tests compare these
// bytes before and after, which proves that nothing was written.
QByteArray ConfigFileBytes() {
    QFile file(Q(GetDataPath(TDataPathKind::Config)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so paths such as "UndoLists/job.json" can be written into a
// fresh folder. A failed QVERIFY here returns only from this helper and is still recorded as a
// failure.
void WriteFileSettingsDialog(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps the order in which the messages were shown, so a comparison also checks their sequence.
QStringList ShownTexts(const test::TScriptedPrompter& prompter) {
    QStringList texts;
    for (const auto& shown : prompter.Shown)
        texts << shown.Text;
    return texts;
}

} // namespace

// QtTest runs init before each slot and cleanup after it. Every test therefore starts from default
// settings in English, saved to the config file, with the recording hooks in place of the real
// ones.
class SettingsDialogTest : public QObject {
    Q_OBJECT

private:
    // Copied when the test object is built, before init first replaces the hooks. cleanup puts
    // these real hooks back.
    TSettingsDialog::THooks savedHooks_ = TSettingsDialog::Hooks;
    TRecordedHooks hooks_;

private slots:
    void init() {
        TLang::SetLanguage("en");
        Config().SetDefaults();
        Config().Language = "en";
        // Saving here gives the config file a known baseline, which ConfigFileBytes compares
        // against later.
        Config().Save();
        hooks_ = TRecordedHooks();
        // Installed after the reset, so the hooks point at the cleared lists and counters.
        TSettingsDialog::Hooks = hooks_.Make();
    }

    void cleanup() {
        TSettingsDialog::Hooks = savedHooks_;
        // The fake provider in registrationsStartVerbsOnlyWhenSwitched is a local variable.
        // Clearing the provider keeps later tests from reaching that object after it is gone.
        SetFileAssociationProvider(nullptr);
    }

    // Every key a control edits, each away from its default (and from its neighbours' values), survives the
    // way through the controls into a fresh settings object unchanged.
    void everyControlCarriesItsSetting() {
        const nlohmann::ordered_json stored = {
            {"main.list.grid", true},
            {"main.list.stripes", true},
            {"main.helpgettingstarted", false},
            {"main.checkforupdates", false},
            {"main.methodquickadd", false},
            {"main.startbuttonleft", true},
            {"main.dragdrop.sort", false},
            {"main.menu.position", "top"},
            {"main.menu.sizing", "normal"},
            {"main.menu.sizing2", "normal"},
            {"main.menu.groupnames", false},
            {"colormode", "light"},
            {"main.methoddescription", "never"},
            {"rename.wordseparator", " _"},
            {"rename.replacechar", "+"},
            {"rename.replacechar.disabled", true},
            {"rename.incnr.zeropadding", false},
            {"rename.incnr.skipunchecked", true},
            {"rename.titlecaseexceptions", "of;the"},
            {"main.addfilesafterbatch", 3},
            {"main.list.limit", 40000},
            {"main.skipprerenaming", true},
            {"main.extensionchangewarning", false},
            {"image.datefield", "modifydate"},
            {"image.dontanalyze", true},
            {"music.dontanalyze", true},
            {"video.dontanalyze", false},
            {"document.dontanalyze", true},
            {"image.gps.population.min", 5000},
            {"script.editor.tabsize", 4},
            {"script.editor.fontsize", 12},
            {"script.editor.scrollpasteol", false},
            {"script.editor.suggestions", false},
            {"script.read_file_extensions", ".md;.txt"},
            {"script.load.ask", false},
            {"script.strict", true},
        };
        // A separate TConfig rather than Config(), so the dialog sees only the values LoadValues
        // hands it.
        TConfig source;
        source.ReadValues(stored);
        TSettingsDialog dialog(nullptr);
        dialog.LoadValues(source);
        TSettingsValues values;
        // Reads every listed control's value by its name. These values are all that
        // StoreSettingsValues receives below.
        for (const TSettingsControl& control : SettingsControls())
            values[control.Name] = dialog.Value(control.Name);

        TConfig& target = Config();
        // Resetting to defaults first matters: a key that a control failed to carry would be saved
        // as its default, and every stored value differs from its default.
        target.SetDefaults();
        StoreSettingsValues(values, target);
        target.Save();
        // The saved file is read back, so the check also covers writing. Only the keys in stored
        // are compared; the file may hold others.
        const nlohmann::ordered_json saved = LoadJsonObjectFromFile(GetDataPath(TDataPathKind::Config));
        for (const auto& [key, value] : stored.items())
            QVERIFY2(saved.at(key) == value, key.c_str());
    }

    // Single controls through OK and a second opening: what is stored, and what the control shows again.
    void controlsRoundTrip() {
        // Each case sets one control, confirms with OK, checks the stored field, then opens a new
        // dialog and reads the control back.
        struct TCase {
            std::string Control;
            QVariant Value;
            std::function<bool(const TConfig&)> Stored;
            QVariant Shown; // when the control shows it otherwise than typed
        };
        // Some cases store something other than what was typed. Index 5 of cbAddFilesAtEnd stores
        // 100, while index 4 stores 4. "many" in the item limit falls back to 30000. A font size
        // of 30 is stored and shown as 24.
        const TCase cases[] = {
            {"chkShowGrid", true, [](const TConfig& c) { return c.ListGrid; }, {}},
            {"cbMenuPosition", 1, [](const TConfig& c) { return c.MenuPosition == "list"; }, {}},
            {"cbMethodDescription",
             1,
             [](const TConfig& c) { return c.MethodDescription == TMethodDescriptionMode::Always; },
             {}},
            {"cbAddFilesAtEnd", 5, [](const TConfig& c) { return c.AddFilesAfterBatch == 100; }, {}},
            {"cbAddFilesAtEnd", 4, [](const TConfig& c) { return c.AddFilesAfterBatch == 4; }, {}},
            {"cbEXIFFieldForImageDate",
             6,
             [](const TConfig& c) { return c.ImageDateField == TImageDateField::CreateDate; },
             {}},
            {"edtReplaceWith", "", [](const TConfig& c) { return c.ReplaceChar.empty(); }, {}},
            {"edtItemLimit", "12000", [](const TConfig& c) { return c.ListLimit == 12000; }, {}},
            {"edtItemLimit", "many", [](const TConfig& c) { return c.ListLimit == 30000; }, "30000"},
            {"edtTitleCaseExceptions", "The;A;of",
             [](const TConfig& c) {
                 // "The;A;of" is stored in lower case as a set, so it is shown back sorted as
                 // "a;of;the".
                 return c.TitleCaseExceptions == std::set<std::string>{"a", "of", "the"};
             },
             "a;of;the"},
            {"edtScriptReadFileExtensions", ".TXT;.Md",
             [](const TConfig& c) {
                 // Extensions are also stored in lower case as a set: ".TXT;.Md" becomes {".md",
                 // ".txt"}.
                 return c.ReadFileExtensions == std::set<std::string>{".md", ".txt"};
             },
             ".md;.txt"},
            {"edtGpsPopulationMinimum", "25000", [](const TConfig& c) { return c.GpsPopulationMin == 25000; }, {}},
            {"edtTabIndentSize", "7", [](const TConfig& c) { return c.ScriptEditorTabSize == 7; }, {}},
            {"edtEditorFontSize", "30", [](const TConfig& c) { return c.ScriptEditorFontSize == 24; }, "24"},
            {"chkScriptAskBeforeLoad", false, [](const TConfig& c) { return !c.ScriptLoadAsk; }, {}},
        };
        test::TScriptedPrompter prompter;
        for (const TCase& test : cases) {
            // Calling init per case resets the settings and the file, so one case's change cannot
            // satisfy a later check.
            init();
            {
                TSettingsDialog dialog(nullptr);
                dialog.SetValue(test.Control, test.Value);
                QVERIFY(ClickSettingsButton(dialog, "btnOK"));
                QCOMPARE(dialog.result(), int(QDialog::Accepted));
            }
            // Setting defaults before Load means only what the file holds reaches Config(), not
            // values left in memory by the dialog's store.
            Config().SetDefaults();
            Config().Load();
            QVERIFY2(test.Stored(Config()), test.Control.c_str());
            // This dialog is built without LoadValues, and the case expects it to show the stored
            // value.
            TSettingsDialog dialog(nullptr);
            QCOMPARE(dialog.Value(test.Control), test.Shown.isValid() ? test.Shown : test.Value);
        }
    }

    // Text that is no number keeps these settings as they were (the item limit falls back instead).
    void numbersThatAreNoNumbersKeepTheSetting() {
        // 7000 is away from the starting value, so a kept setting can be told apart from one that
        // was reset.
        Config().GpsPopulationMin = 7000;
        TSettingsValues values{{"edtGpsPopulationMinimum", ""}, {"edtTabIndentSize", "x"}};
        StoreSettingsValues(values, Config());
        QCOMPARE(Config().GpsPopulationMin, 7000);
        // 2 is the tab size after init's defaults. The "x" left it unchanged.
        QCOMPARE(Config().ScriptEditorTabSize, 2);
    }

    void wordSeparatorsAreSingleBytes() {
        // Accepted: printable ASCII, tab, DEL and the empty text. Refused: "é" and a NUL
        // character.
        const std::pair<QString, bool> cases[] = {
            {" .,_-()[]{}!", true},          {QStringLiteral("\t."), true}, {QString(), true},
            {QStringLiteral("a\x7f"), true}, {QStringLiteral("é"), false},  {QString(QChar(0)), false},
        };
        for (const auto& [text, valid] : cases)
            QVERIFY2(ValidWordSeparators(text) == valid, qPrintable(text));
    }

    void invalidWordSeparatorsStoreNothing() {
        test::TScriptedPrompter prompter;
        // A baseline that proves the refused OK wrote nothing to the file.
        const QByteArray before = ConfigFileBytes();
        TSettingsDialog dialog(nullptr);
        dialog.SetValue("edtWordSeparator", QStringLiteral(" .é"));
        // A valid change goes along with the bad separator, to show that a refused OK stores none
        // of the dialog's values.
        dialog.SetValue("chkShowGrid", true);
        QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        QCOMPARE(ShownTexts(prompter), QStringList{"Word separator list has invalid characters"});
        QCOMPARE(prompter.Shown.front().Kind, TMessageKind::Error);
        // The dialog is not accepted, so it stays open for the corrected value typed below.
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!Config().ListGrid);
        // The separator keeps its value after init's defaults.
        QCOMPARE(Config().WordSeparator, std::string(" .,_-()[]{}!"));
        QCOMPARE(ConfigFileBytes(), before);

        // The same dialog, now with a valid text, is accepted on OK.
        dialog.SetValue("edtWordSeparator", QStringLiteral("\t."));
        QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Config().WordSeparator, std::string("\t."));
        // WordSeparatorSet is checked by byte value, so the bit for tab must be set once the tab
        // is stored.
        QVERIFY(Config().WordSeparatorSet.test('\t'));
    }

    void menuSizingAndItsGroupNames() {
        test::TScriptedPrompter prompter;
        QWidget* groupNames = nullptr;
        {
            TSettingsDialog dialog(nullptr);
            groupNames = dialog.findChild<QWidget*>("chkMenuGroupNames");
            // Index 1 is the sizing shown after the defaults.
            QCOMPARE(dialog.Value("cbMenuSizing"), QVariant(1));
            // Index 0 stores "supercompact" as MenuSizing and "compact" as MenuSizing2, and it
            // disables the group-names box.
            dialog.SetValue("cbMenuSizing", 0);
            QVERIFY(!groupNames->isEnabled());
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        }
        QCOMPARE(Config().MenuSizing, std::string("supercompact"));
        QCOMPARE(Config().MenuSizing2, std::string("compact"));
        TSettingsDialog dialog(nullptr);
        groupNames = dialog.findChild<QWidget*>("chkMenuGroupNames");
        // The box is disabled again when the stored sizing is loaded, not only while the combo box
        // is being changed.
        QVERIFY(!groupNames->isEnabled());
        // Index 2 stores "normal" in both fields and enables the box again.
        dialog.SetValue("cbMenuSizing", 2);
        QVERIFY(groupNames->isEnabled());
        QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        QCOMPARE(Config().MenuSizing, std::string("normal"));
        QCOMPARE(Config().MenuSizing2, std::string("normal"));
    }

    void dontReplaceDisablesTheReplacement() {
        TSettingsDialog dialog(nullptr);
        QWidget* replaceWith = dialog.findChild<QWidget*>("edtReplaceWith");
        QVERIFY(replaceWith->isEnabled());
        // Switching on "Don't replace" disables the replacement field.
        dialog.SetValue("chkDisableReplaceWith", true);
        QVERIFY(!replaceWith->isEnabled());
    }

    // What the console reads back as "_" the dialog refuses, typed into the field and confirmed with OK: the
    // dialog stays open and nothing is stored, also while "Don't replace" has the field disabled.
    void replacementOfUnsupportedCharactersIsChecked() {
        const QString refusal =
            QStringLiteral("Unsupported characters cannot be replaced with <>:\"/\\|*? or a control character");
        // The nine characters named in the refusal, plus tab, are refused. "+", the empty text,
        // "." and "é" are accepted.
        const std::pair<QString, bool> cases[] = {
            {"/", false},  {"<", false},
            {">", false},  {":", false},
            {"\"", false}, {"\\", false},
            {"|", false},  {"*", false},
            {"?", false},  {"\t", false},
            {"+", true},   {QString(), true},
            {".", true},   {QStringLiteral("é"), true},
        };
        for (const auto& [text, accepted] : cases) {
            init();
            const QByteArray before = ConfigFileBytes();
            test::TScriptedPrompter prompter;
            TSettingsDialog dialog(nullptr);
            dialog.show();
            // The field must be on the open page for the key events below to reach it.
            dialog.Pages()->setCurrentWidget(dialog.findChild<QWidget*>("tsRenaming"));
            auto* edit = dialog.findChild<QLineEdit*>("edtReplaceWith");
            // Selecting all first means the typed text replaces the default "-" instead of being
            // added to it.
            edit->selectAll();
            if (text.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            else if (text.front().isPrint())
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
            else
                edit->insert(text); // a control character comes only by pasting
            // Confirms that the field holds exactly the case's text before OK is pressed.
            QCOMPARE(edit->text(), text);
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            // An accepted value closes the dialog. A refused one keeps it visible with one error
            // message.
            QVERIFY2(dialog.isVisible() != accepted, qPrintable(text));
            if (accepted) {
                QVERIFY(prompter.Shown.isEmpty());
                QCOMPARE(Q(Config().ReplaceChar), text);
                continue;
            }
            QCOMPARE(ShownTexts(prompter), QStringList{refusal});
            QCOMPARE(prompter.Shown.front().Kind, TMessageKind::Error);
            QCOMPARE(Config().ReplaceChar, std::string("-"));
            QCOMPARE(ConfigFileBytes(), before);
        }

        // The check also applies while "Don't replace" disables the field: "/" is refused, and the
        // switch itself is not stored either.
        test::TScriptedPrompter prompter;
        TSettingsDialog dialog(nullptr);
        dialog.SetValue("edtReplaceWith", "/");
        dialog.SetValue("chkDisableReplaceWith", true);
        QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        QCOMPARE(ShownTexts(prompter), QStringList{refusal});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!Config().ReplaceCharDisabled);
    }

    // A changed language and colour mode each say once that they wait for a restart; the same ones say nothing.
    void restartNotices() {
        QTemporaryDir program;
        // An empty de.mo in the program's Lang folder is enough here for the dialog to accept
        // "de".
        WriteFileSettingsDialog(program.path() + "/Lang/de.mo", {});
        SetProgramFolderForTesting(S(program.path()));
        TLang::ResetForTesting();
        TLang::SetLanguage("en");
        test::TScriptedPrompter prompter;
        {
            // OK with the language unchanged shows no message.
            TSettingsDialog dialog(nullptr);
            QCOMPARE(dialog.Value("cbLanguage"), QVariant("en"));
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
            QVERIFY(prompter.Shown.isEmpty());
        }
        TSettingsDialog dialog(nullptr);
        dialog.SetValue("cbLanguage", "de");
        dialog.SetValue("cbColorMode", 1);
        QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        QCOMPARE(ShownTexts(prompter),
                 (QStringList{"Language change is applied when the program has been restarted.",
                              "Color mode will be changed the next time the program is restarted."}));
        QCOMPARE(Config().Language, std::string("de"));
        QCOMPARE(Config().ColorMode, std::string("dark"));
        // Puts the program folder and the language state back for the tests that follow.
        SetProgramFolderForTesting("");
        TLang::ResetForTesting();
    }

    void defaultThenCancelChangesNothing() {
        Config().ListGrid = true;
        Config().ListLimit = 12345;
        Config().AddFilesAfterBatch = 100;
        Config().Save();
        // The baseline for the Cancel at the end: the file must keep these bytes.
        const QByteArray before = ConfigFileBytes();
        test::TScriptedPrompter prompter;
        TSettingsDialog dialog(nullptr);
        // Only the first confirmation is answered No.
        prompter.Answers = {TAnswer::No};
        QVERIFY(ClickSettingsButton(dialog, "btnSetDefault"));
        // After the No, the controls still show the stored settings.
        QCOMPARE(dialog.Value("chkShowGrid"), QVariant(true));
        // The second click reverts the controls to the defaults, as the checks below show.
        QVERIFY(ClickSettingsButton(dialog, "btnSetDefault"));
        QCOMPARE(prompter.Shown.back().Text,
                 QString("This will revert all your changes to default settings.\n\nDo you want to continue?"));
        QCOMPARE(dialog.Value("chkShowGrid"), QVariant(false));
        QCOMPARE(dialog.Value("edtItemLimit"), QVariant("30000"));
        QCOMPARE(dialog.Value("cbAddFilesAtEnd"), QVariant(0));
        // Cancel drops the reverted controls. Neither the settings in memory nor the file change.
        QVERIFY(ClickSettingsButton(dialog, "btnCancel"));
        QVERIFY(Config().ListGrid);
        QCOMPARE(Config().ListLimit, 12345);
        QCOMPARE(ConfigFileBytes(), before);
    }

    void movingTheDataFolderCopiesItsFiles() {
        QTemporaryDir program;
        // The globalsettings file with location=0 selects the personal folder. Its presence also
        // makes the folder choice visible, unlike in withoutPortableUseTheLocationStays.
        WriteFileSettingsDialog(program.path() + "/globalsettings", "[globalsettings]\r\nlocation=0\r\n");
        SetProgramFolderForTesting(S(program.path()));
        Config().GlobalSettings.Reload();
        const QString personal = Q(GetDataPath(TDataPathKind::DataFolder));
        // Writes config.json into the personal folder, so there is a file to move.
        Config().Save();
        // A file in a subfolder shows that the copy reaches nested folders.
        WriteFileSettingsDialog(personal + "UndoLists/job.json", "{}");
        test::TScriptedPrompter prompter;
        {
            TSettingsDialog dialog(nullptr);
            dialog.Pages()->setCurrentIndex(0);
            QVERIFY(dialog.PersonalFolderButton()->isVisibleTo(&dialog));
            QVERIFY(dialog.PersonalFolderButton()->isChecked());
            dialog.ProgramFolderButton()->setChecked(true);
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        }
        QVERIFY(prompter.Shown.back().Text.startsWith("You have changed the settings folder."));
        // The data folder inside the program folder, where the move is expected to land.
        const QString portable = program.path() + "/QorvData/";
        QCOMPARE(Q(GetDataPath(TDataPathKind::DataFolder)), portable);
        QCOMPARE(Config().GetLocation(), 1);
        QVERIFY(QFile::exists(portable + "config.json"));
        QVERIFY(QFile::exists(portable + "UndoLists/job.json"));

        // Back, without taking the files along: the choice changes, nothing is copied.
        QFile::remove(personal + "config.json");
        {
            // The No answers the question about taking the files along, so only the location
            // changes.
            prompter.Answers = {TAnswer::No};
            TSettingsDialog dialog(nullptr);
            QVERIFY(dialog.ProgramFolderButton()->isChecked());
            QVERIFY(ClickSettingsButton(dialog, "btnOpenSettingsFolder"));
            dialog.PersonalFolderButton()->setChecked(true);
            QVERIFY(ClickSettingsButton(dialog, "btnOpenSettingsFolder"));
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        }
        QCOMPARE(hooks_.OpenedFolders, (QStringList{portable, personal}));
        QCOMPARE(Config().GetLocation(), 0);
        QVERIFY(!QFile::exists(personal + "config.json"));
        SetProgramFolderForTesting("");
        Config().GlobalSettings.Reload();
    }

    // Hidden entries stay behind; files that cannot be copied (a folder in the new place stands where each goes)
    // do not stop the others and are named in one warning, at most twenty of them; the old folder keeps them.
    void movingTheDataFolderNamesWhatItCouldNotCopy() {
        QTemporaryDir program;
        WriteFileSettingsDialog(program.path() + "/globalsettings", "[globalsettings]\r\nlocation=0\r\n");
        SetProgramFolderForTesting(S(program.path()));
        // A failed check must not leave the next test in this program folder.
        const auto restore = qScopeGuard([] {
            SetProgramFolderForTesting("");
            Config().GlobalSettings.Reload();
        });
        Config().GlobalSettings.Reload();
        const QString personal = Q(GetDataPath(TDataPathKind::DataFolder));
        const QString portable = program.path() + "/QorvData/";
        Config().Save();
        WriteFileSettingsDialog(personal + "UndoLists/kept.json", "{}");
        // A hidden folder and a hidden file, which must stay behind in the old folder.
        WriteFileSettingsDialog(personal + ".git/HEAD", "ref");
        WriteFileSettingsDialog(personal + ".hiddenfile", "x");
        QStringList named;
        // For each of 22 files, a folder with the same path is made in the new place, so each copy
        // fails. Zero-padded names (job00 to job21) keep the expected order. Only the first 20 are
        // named in the warning; the other two are counted as "... and 2 more".
        for (int n = 0; n < 22; ++n) {
            const QString name = QStringLiteral("UndoLists/job%1.json").arg(n, 2, 10, QChar('0'));
            WriteFileSettingsDialog(personal + name, "{}");
            QVERIFY(QDir().mkpath(portable + name));
            if (n < 20) named << personal + name;
        }
        test::TScriptedPrompter prompter;
        {
            TSettingsDialog dialog(nullptr);
            dialog.ProgramFolderButton()->setChecked(true);
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        }
        // Two messages: the notice that the folder changed, then the warning.
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown.back().Kind, TMessageKind::Warning);
        QCOMPARE(prompter.Shown.back().Text,
                 "These files could not be copied to the new settings folder. They are still in the old folder:\n\n" +
                     named.join('\n') + "\n... and 2 more");
        // The failed copies do not stop the move: the location and the data folder still change.
        QCOMPARE(Config().GetLocation(), 1);
        QCOMPARE(Q(GetDataPath(TDataPathKind::DataFolder)), portable);
        QVERIFY(QFile::exists(portable + "config.json"));
        QVERIFY(QFile::exists(portable + "UndoLists/kept.json"));
        QVERIFY(!QFile::exists(portable + ".git"));
        QVERIFY(!QFile::exists(portable + ".hiddenfile"));
        QVERIFY(QFile::exists(personal + ".git/HEAD"));
        QVERIFY(QFile::exists(personal + "UndoLists/job21.json"));
    }

    void withoutPortableUseTheLocationStays() {
        QTemporaryDir program;
        // Without a globalsettings file in the program folder, the folder choice is hidden, while
        // "Clear settings.." stays visible.
        SetProgramFolderForTesting(S(program.path()));
        Config().GlobalSettings.Reload();
        test::TScriptedPrompter prompter;
        TSettingsDialog dialog(nullptr);
        dialog.Pages()->setCurrentIndex(0);
        QVERIFY(dialog.findChild<QWidget*>("btnClearSettings")->isVisibleTo(&dialog));
        QVERIFY(!dialog.PersonalFolderButton()->isVisibleTo(&dialog));
        QVERIFY(!dialog.ProgramFolderButton()->isVisibleTo(&dialog));
        // Checking the hidden option has no effect: nothing is shown and no globalsettings file is
        // written.
        dialog.ProgramFolderButton()->setChecked(true);
        QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        QVERIFY(prompter.Shown.isEmpty());
        QVERIFY(!QFile::exists(program.path() + "/globalsettings"));
        SetProgramFolderForTesting("");
        Config().GlobalSettings.Reload();
    }

    void registrationsStartVerbsOnlyWhenSwitched() {
        TFakeRegistration registration;
        // The fake reports an association and no context menu, which the boxes must show.
        registration.Associated = true;
        SetFileAssociationProvider(&registration);
        {
            TSettingsDialog dialog(nullptr);
            QVERIFY(!dialog.ContextMenuBox()->isChecked());
            QVERIFY(dialog.FileAssociationBox()->isChecked());
            // OK with both boxes as loaded starts neither verb.
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        }
        QVERIFY(hooks_.ContextMenuSwitches.isEmpty());
        QVERIFY(hooks_.AssociationSwitches.isEmpty());
        TSettingsDialog dialog(nullptr);
        // Switching each box starts its verb once, with the new state.
        dialog.ContextMenuBox()->setChecked(true);
        dialog.FileAssociationBox()->setChecked(false);
        QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        QCOMPARE(hooks_.ContextMenuSwitches, QList<bool>{true});
        QCOMPARE(hooks_.AssociationSwitches, QList<bool>{false});
    }

    void clearSettingsRestartsWithoutSaving() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        {
            // Answering No to the question starts nothing and leaves the window free to save.
            prompter.Answers = {TAnswer::No};
            TSettingsDialog dialog(window.get());
            QVERIFY(ClickSettingsButton(dialog, "btnClearSettings"));
            QVERIFY(hooks_.Started.isEmpty());
            QVERIFY(!window->NoSaveOnClose);
        }
        {
            // If the restart cannot be started, an error is shown, the window still saves, and
            // nothing quits.
            hooks_.StartSucceeds = false;
            TSettingsDialog dialog(window.get());
            QVERIFY(ClickSettingsButton(dialog, "btnClearSettings"));
            QVERIFY(!window->NoSaveOnClose);
            QCOMPARE(prompter.Shown.back().Kind, TMessageKind::Error);
            QCOMPARE(hooks_.Quits, 0);
        }
        // The failed attempt was recorded too, so the list is cleared before the successful run.
        hooks_.Started.clear();
        hooks_.StartSucceeds = true;
        TSettingsDialog dialog(window.get());
        QVERIFY(ClickSettingsButton(dialog, "btnClearSettings"));
        QCOMPARE(prompter.Shown.back().Text, QString("Clear all your personal program settings?"));
        // The window is kept from saving before the program quits.
        QVERIFY(window->NoSaveOnClose);
        // The program restarts itself, with "clearsettings" as its only argument.
        QCOMPARE(hooks_.Started, (QStringList{QCoreApplication::applicationFilePath(), "clearsettings"}));
        QCOMPARE(hooks_.Quits, 1);
        // The dialog ends rejected, so no settings from it are stored.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The message says the colour mode waits for a restart, and so it does: the running window keeps its look
    // while the new mode is stored for the next start.
    void colourModeWaitsForTheNextStart() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        // The window starts in light mode, so a switch to dark would show in the palette.
        TAppGuiHelper::SetColorModeAtStart("light");
        TAppGuiHelper::InitThemeColors();
        auto window = test::MakeMainWindow();
        // Keeps the window from saving when this test closes it.
        window->NoSaveOnClose = true;
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The palette colour before the change, compared again at the end.
        const QColor before = QApplication::palette().color(QPalette::Window);
        // The handler runs once the settings dialog opens modally from the window's command below.
        const auto answer = test::WhenModal<TSettingsDialog>([](TSettingsDialog& dialog) {
            dialog.SetValue("cbColorMode", 1);
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        });
        QVERIFY(test::ClickCommand(*window, window->Action("settings")));
        QCOMPARE(ShownTexts(prompter),
                 QStringList{"Color mode will be changed the next time the program is restarted."});
        QCOMPARE(Config().ColorMode, std::string("dark"));
        // The running theme stays light, and the palette keeps its colour, while "dark" is stored.
        QVERIFY(!ThemeColors().Dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), before);
    }

    // OK through the window's command: the window takes the new settings at once.
    void windowAppliesTheSettingsAfterOk() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->Action("settings"));
        // The grid is off at the start, so turning it on after OK shows the window applied the
        // setting.
        QVERIFY(!window->Grid().showGrid());
        bool seen = false;
        const auto answer = test::WhenModal<TSettingsDialog>([&seen](TSettingsDialog& dialog) {
            seen = true;
            // Opened from the window, the dialog starts on the tsProgram page.
            QCOMPARE(dialog.Pages()->currentWidget()->objectName(), QString("tsProgram"));
            dialog.SetValue("chkShowGrid", true);
            QVERIFY(ClickSettingsButton(dialog, "btnOK"));
        });
        QVERIFY(test::ClickCommand(*window, window->Action("settings")));
        QVERIFY(seen);
        QVERIFY(window->Grid().showGrid());
        QVERIFY(Config().ListGrid);
    }
};

QORV_GUI_TEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
