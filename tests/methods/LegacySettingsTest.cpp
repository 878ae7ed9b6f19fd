/*
 * Checks the import of the previous version's data: where its files are looked for, whether a
 * usable old settings file is found, how its keys become TConfig values, and how patterns and the
 * method list reach the new data folder. Every test writes raw bytes into private program and user
 * folders, so each encoding and fault is chosen by the test itself. FindLegacySettings only
 * reports a version, LoadLegacySettings reads settings into a TConfig and saves config.json, and
 * ImportLegacySettings adds patterns and the method list and returns one message per old file it
 * could not take over. The old data folder is cached, so it is reset around each test.
 */
#include "methods/LegacySettings.h"

#include "core/Config.h"
#include "core/DataPaths.h"
#include "methods/MethodPersist.h"
#include "methods/NewName.h"
#include "support/ErrorOf.h"
#include "support/PrivateFolders.h"
#include "support/TempDir.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace qorv;
using qorv::test::ErrorOf;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;
using qorv::test::Utf16Bytes;
using qorv::test::Utf16WithBom;
namespace fs = std::filesystem;

namespace {

// A one-method list in the old form, written as methods.ini and later compared byte for byte with
// methods.qorv, because the import copies the file unchanged rather than converting it.
const std::string OldMethodList = "[methods]\r\n0=methodname:\"newname\";mask:\"from 3.x\";\r\n";

// A program folder and a per-user folder of the test's own: the old files are written where the import looks
// for them, and the new data folder ("config.json", "methods.qorv") lies beside them.
class LegacySettingsTest : public testing::Test {
protected:
    // LegacyDataPath caches the folder choice, so both hooks reset it; otherwise a
    // globalsettings.ini written by one test would decide the paths of the next.
    void SetUp() override { ResetLegacyDataFolder(); }
    void TearDown() override { ResetLegacyDataFolder(); }

    // The per-user old folder, which is used whenever globalsettings.ini does not select location
    // 1.
    std::string OldFolder() const { return user_.Path() + "/Mossgate/Quorvane 3/Data/"; }
    std::string NewFolder() const { return user_.Path() + "/Mossgate/Quorvane 4/Data/"; }
    // Bytes go to disk untouched, so the caller picks the encoding, byte-order mark and line
    // endings of every old file.
    void WriteOld(const std::string& name, const std::string& bytes) const {
        user_.WriteFile("Mossgate/Quorvane 3/Data/" + name, bytes);
    }
    // The settings file as the old version wrote it: UTF-16 little-endian with its byte-order mark.
    void WriteOldSettings(const std::string& text) const { WriteOld("settings.ini", Utf16WithBom(text, true)); }
    // Plants files of this version that the import must leave as they are.
    void WriteNew(const std::string& name, const std::string& bytes) const {
        user_.WriteFile("Mossgate/Quorvane 4/Data/" + name, bytes);
    }
    // Shows whether a load or import wrote one of the new files.
    bool NewExists(const std::string& name) const { return fs::exists(NewFolder() + name); }

    // Declared before program_ and user_, so the two references bind to folders that are already
    // constructed; members are initialised in declaration order.
    qorv::test::TPrivateFolders folders_;
    const TempDir& program_ = folders_.Program;
    const TempDir& user_ = folders_.User;
};

// Every old key set away from its old default, with values that the import must carry or convert.
const std::string FullOldSettings = "[Quorvane]\r\n"
                                    "ver=3880000\r\n"
                                    "ReplaceChar=\xC2\xB7\r\n"
                                    "ShowHelpGettingStarted=0\r\n"
                                    "UseZeroPadding=0\r\n"
                                    "CheckForUpdatesAtStart=0\r\n"
                                    "EXIFFieldForImageDate=GPSDateTime\r\n"
                                    "ShowMethodButtonBar=0\r\n"
                                    "StartButtonLeft=1\r\n"
                                    "SkipPreRenaming=1\r\n"
                                    "MenuGroupNames=0\r\n"
                                    "CheckedAffectsIncNr=1\r\n"
                                    "WordSeparator=\" _\"\r\n"
                                    "PairRename=0\r\n"
                                    "FileListLimit=50000\r\n"
                                    "ScriptEditorTabIndentSize=4\r\n"
                                    "ScriptEditorScrollPastEOL=0\r\n"
                                    "DontAnalyzeVideo=1\r\n"
                                    "DontAnalyzeMusic=1\r\n"
                                    "DontAnalyzeImage=1\r\n"
                                    "DragDropSort=0\r\n"
                                    "MenuPosition=List\r\n"
                                    "MenuSizing=Normal\r\n"
                                    "MenuSizing2=Normal\r\n"
                                    "[wndset-Main]\r\n"
                                    "ShowGrid=1\r\n";

TEST_F(LegacySettingsTest, OldPathsFollowTheOldFolderChoice) {
    // With no globalsettings.ini, every kind except GlobalSettings resolves inside the per-user
    // old folder, and GlobalSettings always resolves to the program folder.
    EXPECT_EQ(LegacyDataPath(TLegacyFileKind::GlobalSettings), program_.Path() + "/globalsettings.ini");
    EXPECT_EQ(LegacyDataPath(TLegacyFileKind::Settings), OldFolder() + "settings.ini");
    EXPECT_EQ(LegacyDataPath(TLegacyFileKind::MethodList), OldFolder() + "methods.ini");
    EXPECT_EQ(LegacyDataPath(TLegacyFileKind::Patterns), OldFolder() + "paternlist.dat");
    EXPECT_EQ(LegacyDataPath(TLegacyFileKind::UndoFolder), OldFolder() + "UndoLists/");
    // A kind cast from 5 names none of the kinds above and is refused with this message instead of
    // yielding a path.
    EXPECT_EQ(ErrorOf([] { LegacyDataPath(static_cast<TLegacyFileKind>(5)); }), "FileIndex key not supported");

    // The choice is read once: a later change of the file moves nothing until the folder is forgotten.
    program_.WriteFile("globalsettings.ini", Utf16Bytes("", "[globalsettings]\r\nlocation=1\r\n", true));
    // The file now selects location 1, but the path still comes from the choice cached by the
    // first call above.
    EXPECT_EQ(LegacyDataPath(TLegacyFileKind::Settings), OldFolder() + "settings.ini");
    ResetLegacyDataFolder();
    // After the reset, location 1 moves the old data folder to Data/ inside the program folder.
    EXPECT_EQ(LegacyDataPath(TLegacyFileKind::Settings), program_.Path() + "/Data/settings.ini");

    // Each of these files leaves the per-user folder in use: another location number, a value that
    // is no number, or bytes written without the UTF-16 encoding the file needs.
    const std::vector<std::pair<std::string, std::string>> otherChoices = {
        {"location 2", Utf16WithBom("[globalsettings]\r\nlocation=2\r\n", true)},
        {"not a number", Utf16WithBom("[globalsettings]\r\nlocation=one\r\n", true)},
        {"undecodable (an odd number of UTF-16 bytes)", "[globalsettings]\r\nlocation=1\r\n"},
    };
    for (const auto& [label, bytes] : otherChoices) {
        SCOPED_TRACE(label);
        program_.WriteFile("globalsettings.ini", bytes);
        // The reset makes the file just written count; without it the program-folder choice from
        // above would stay cached.
        ResetLegacyDataFolder();
        EXPECT_EQ(LegacyDataPath(TLegacyFileKind::Patterns), OldFolder() + "paternlist.dat");
    }
}

// Only a ver value from 3880000 to 3999999 counts, and the rows show how the version text is built
// from its digits: 3910100 splits as 3, 91, 01, 00 and reads 3.91.1, while 3880000 has no third
// part and reads 3.88.
TEST_F(LegacySettingsTest, FindsOnlyVersionsFrom388BelowFour) {
    struct Row {
        std::string Ver;
        bool Found;
        std::string VersionText;
    };
    const std::vector<Row> rows = {
        {"3879999", false, ""}, {"3880000", true, "3.88"}, {"3910100", true, "3.91.1"}, {"3999999", true, "3.99.99"},
        {"4000000", false, ""}, {"-3880000", false, ""},   {"3.88", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Ver);
        WriteOldSettings("[Quorvane]\r\nver=" + row.Ver + "\r\n");
        // The text starts as "stale", so the rows also prove that a failed search clears it
        // instead of leaving the old value.
        std::string versionText = "stale";
        EXPECT_EQ(FindLegacySettings(versionText), row.Found);
        EXPECT_EQ(versionText, row.VersionText);
    }

    std::string versionText;
    // The key is looked for only in its own section.
    WriteOldSettings("[Other]\r\nver=3880000\r\n");
    EXPECT_FALSE(FindLegacySettings(versionText)) << "ver outside its section";
    WriteOld("settings.ini", "[Quorvane]\r\nver=3880000\r\n");
    EXPECT_FALSE(FindLegacySettings(versionText)) << "UTF-8 without a mark is read as UTF-16 and makes no sense";
    WriteOld("settings.ini", Utf16Bytes("", "[Quorvane]\r\nver=3880000\r\n", true));
    EXPECT_TRUE(FindLegacySettings(versionText)) << "UTF-16 LE without a mark";
    // Once config.json exists, even the readable file from the step before is ignored, and the
    // "3.88" that step put in versionText is cleared.
    WriteNew("config.json", "{}");
    EXPECT_FALSE(FindLegacySettings(versionText)) << "a config.json exists";
    EXPECT_EQ(versionText, "");
}

TEST_F(LegacySettingsTest, NothingToFindWithoutOldFiles) {
    std::string versionText = "stale";
    EXPECT_FALSE(FindLegacySettings(versionText));
    EXPECT_EQ(versionText, "");

    // A value away from any default shows that a search with nothing to read writes nothing.
    TConfig config;
    config.ReplaceChar = "+";
    ImportLegacySettings(config);
    LoadLegacySettings(config);
    EXPECT_EQ(config.ReplaceChar, "+");
    EXPECT_TRUE(config.Patterns.empty());
    EXPECT_FALSE(NewExists("config.json"));
    EXPECT_FALSE(NewExists("methods.qorv"));
}

// The same settings in each encoding the reader accepts must give the same values, and the values
// must survive a save and a reload.
TEST_F(LegacySettingsTest, TakesOverEverySettingInEachEncoding) {
    const std::vector<std::pair<std::string, std::string>> encodings = {
        {"UTF-16 LE with mark", Utf16WithBom(FullOldSettings, true)},
        {"UTF-16 LE without mark", Utf16Bytes("", FullOldSettings, true)},
        {"UTF-16 BE with mark", Utf16WithBom(FullOldSettings, false)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + FullOldSettings},
    };
    for (const auto& [label, bytes] : encodings) {
        SCOPED_TRACE(label);
        // Removed each round so the reload below can only see what this round saved.
        fs::remove(NewFolder() + "config.json");
        WriteOld("settings.ini", bytes);
        TConfig config;
        config.ListStripes = true; // no old key: stays
        // Set away from "Normal" so the conversion of the old value has to write it.
        config.MenuSizing = "supercompact";
        LoadLegacySettings(config);

        // Several fields carry other names than their old keys, for example ShowMethodButtonBar
        // into MethodQuickAdd, CheckedAffectsIncNr into IncNrSkipUnchecked and FileListLimit into
        // ListLimit.
        EXPECT_EQ(config.ReplaceChar, "\xC2\xB7");
        // ShowGrid comes from the [wndset-Main] section, so the reader looks past the settings
        // section too.
        EXPECT_TRUE(config.ListGrid);
        EXPECT_FALSE(config.HelpGettingStarted);
        EXPECT_FALSE(config.IncNrZeroPadding);
        EXPECT_FALSE(config.CheckForUpdates);
        EXPECT_EQ(config.ImageDateField, TImageDateField::GpsDateTime);
        EXPECT_FALSE(config.MethodQuickAdd);
        EXPECT_TRUE(config.StartButtonLeft);
        EXPECT_TRUE(config.SkipPreRenaming);
        EXPECT_FALSE(config.MenuGroupNames);
        EXPECT_TRUE(config.IncNrSkipUnchecked);
        // The quotes around the old value are dropped, and the separator set is rebuilt from the
        // result, so '.' from the default list no longer counts.
        EXPECT_EQ(config.WordSeparator, " _");
        EXPECT_TRUE(config.WordSeparatorSet.test(' '));
        EXPECT_FALSE(config.WordSeparatorSet.test('.'));
        EXPECT_FALSE(config.PairRename);
        EXPECT_EQ(config.ListLimit, 50000);
        EXPECT_EQ(config.ScriptEditorTabSize, 4);
        EXPECT_FALSE(config.ScriptEditorScrollPastEol);
        EXPECT_TRUE(config.VideoDontAnalyze);
        EXPECT_TRUE(config.MusicDontAnalyze);
        EXPECT_TRUE(config.ImageDontAnalyze);
        EXPECT_FALSE(config.DragDropSort);
        // Old values such as "List" and "Normal" are stored in lower case.
        EXPECT_EQ(config.MenuPosition, "list");
        EXPECT_EQ(config.MenuSizing, "normal");
        EXPECT_EQ(config.MenuSizing2, "normal");
        EXPECT_TRUE(config.ListStripes);

        // Saved: a fresh object reads the same from "config.json".
        TConfig reloaded;
        // Load reads config.json from the new data folder, which proves LoadLegacySettings saved
        // its result there.
        reloaded.Load();
        EXPECT_EQ(reloaded.ReplaceChar, "\xC2\xB7");
        EXPECT_EQ(reloaded.WordSeparator, " _");
        EXPECT_EQ(reloaded.ListLimit, 50000);
        EXPECT_EQ(reloaded.ImageDateField, TImageDateField::GpsDateTime);
        EXPECT_TRUE(reloaded.ListStripes);
    }
}

// Only ver and a non-numeric UseZeroPadding are present, so every other setting must come back to
// the old version's default.
TEST_F(LegacySettingsTest, MissingKeysGiveTheOldDefaults) {
    WriteOldSettings("[Quorvane]\r\nver=3880000\r\nUseZeroPadding=yes\r\n");
    TConfig config;
    // Every setting away from the old default, so that each default has to be set.
    config.ReplaceChar = "+";
    config.ListGrid = true;
    config.HelpGettingStarted = false;
    config.IncNrZeroPadding = false;
    config.CheckForUpdates = false;
    config.ImageDateField = TImageDateField::ModifyDate;
    config.MethodQuickAdd = false;
    config.StartButtonLeft = true;
    config.SkipPreRenaming = true;
    config.MenuGroupNames = false;
    config.IncNrSkipUnchecked = true;
    config.SetWordSeparators("_");
    config.PairRename = false;
    config.ListLimit = 90000;
    config.ScriptEditorTabSize = 8;
    config.ScriptEditorScrollPastEol = false;
    config.VideoDontAnalyze = config.MusicDontAnalyze = config.ImageDontAnalyze = true;
    config.DragDropSort = false;
    config.MenuPosition = "top";
    config.MenuSizing = "normal";
    config.MenuSizing2 = "normal";
    // No old key maps to this field, so its value must stay as it was set here.
    config.DocumentDontAnalyze = true; // no old key: stays
    LoadLegacySettings(config);

    // The old defaults differ from these starting values in every case, so each comparison below
    // proves a write by the load.
    EXPECT_EQ(config.ReplaceChar, "_");
    EXPECT_FALSE(config.ListGrid);
    EXPECT_TRUE(config.HelpGettingStarted);
    EXPECT_TRUE(config.IncNrZeroPadding) << "a value that is no number counts as missing";
    EXPECT_TRUE(config.CheckForUpdates);
    EXPECT_EQ(config.ImageDateField, TImageDateField::DateTaken);
    EXPECT_TRUE(config.MethodQuickAdd);
    EXPECT_FALSE(config.StartButtonLeft);
    EXPECT_FALSE(config.SkipPreRenaming);
    EXPECT_TRUE(config.MenuGroupNames);
    EXPECT_FALSE(config.IncNrSkipUnchecked);
    EXPECT_EQ(config.WordSeparator, " .,_-()[]{}!");
    EXPECT_TRUE(config.PairRename);
    EXPECT_EQ(config.ListLimit, 30000);
    EXPECT_EQ(config.ScriptEditorTabSize, 2);
    EXPECT_TRUE(config.ScriptEditorScrollPastEol);
    EXPECT_FALSE(config.VideoDontAnalyze || config.MusicDontAnalyze || config.ImageDontAnalyze);
    EXPECT_TRUE(config.DragDropSort);
    EXPECT_EQ(config.MenuPosition, "auto");
    EXPECT_EQ(config.MenuSizing, "compact");
    EXPECT_EQ(config.MenuSizing2, "compact");
    EXPECT_TRUE(config.DocumentDontAnalyze);
}

// Old values pass the same checks as values set in this version: a refused value falls back to the
// old default, and text choices are matched regardless of case.
TEST_F(LegacySettingsTest, OldValuesGoThroughTheRulesOfTheSettings) {
    struct Row {
        std::string Line;
        std::function<std::string(const TConfig&)> Read;
        std::string Expected;
    };
    const auto replaceChar = [](const TConfig& c) { return c.ReplaceChar; };
    const auto limit = [](const TConfig& c) { return std::to_string(c.ListLimit); };
    const auto separators = [](const TConfig& c) { return c.WordSeparator; };
    const auto dateField = [](const TConfig& c) { return std::to_string(static_cast<int>(c.ImageDateField)); };
    const auto position = [](const TConfig& c) { return c.MenuPosition; };
    const auto sizing = [](const TConfig& c) { return c.MenuSizing + "/" + c.MenuSizing2; };
    // ReplaceChar ":" is refused and gives "_", while "ab" and an empty value are kept.
    // FileListLimit 10000 gives 30000, but 30001 is kept. An unclosed or lone quote stays part of
    // the separators. An unknown date field gives 0, and unknown menu words give "auto" or
    // "compact".
    const std::vector<Row> rows = {
        {"ReplaceChar=:", replaceChar, "_"},
        {"ReplaceChar=ab", replaceChar, "ab"},
        {"ReplaceChar=", replaceChar, ""},
        {"FileListLimit=10000", limit, "30000"},
        {"FileListLimit=30001", limit, "30001"},
        {"WordSeparator=\"\"", separators, ""},
        {"WordSeparator=\"", separators, "\""},
        {"WordSeparator=\"_-", separators, "\"_-"},
        {"EXIFFieldForImageDate=DateOriginal", dateField, "2"},
        {"EXIFFieldForImageDate=sometime", dateField, "0"},
        {"MenuPosition=TOP", position, "top"},
        {"MenuPosition=side", position, "auto"},
        {"MenuSizing=SuperCompact\r\nMenuSizing2=NORMAL", sizing, "supercompact/normal"},
        {"MenuSizing=tiny\r\nMenuSizing2=tiny", sizing, "compact/compact"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Line);
        // Removed each round so that no row sees a config.json saved by an earlier row.
        fs::remove(NewFolder() + "config.json");
        WriteOldSettings("[Quorvane]\r\n" + row.Line + "\r\n");
        TConfig config;
        LoadLegacySettings(config);
        EXPECT_EQ(row.Read(config), row.Expected);
    }
}

// Each file fails while it is decoded or because its settings section is missing. Both entry
// points then throw, even though the patterns and the method list beside it are valid.
TEST_F(LegacySettingsTest, UnreadableOldSettingsChangeNothing) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"an odd number of UTF-16 bytes", "[Quorvane]\r\nReplaceChar=+\r\n"},
        {"an unpaired surrogate", Utf16WithBom("[Quorvane]\r\n", true) + std::string("\x00\xD8", 2)},
        {"invalid UTF-8 after its mark", "\xEF\xBB\xBF[Quorvane]\r\nReplaceChar=\xFF\r\n"},
        {"no settings section", Utf16WithBom("[wndset-Main]\r\nShowGrid=1\r\n", true)},
    };
    WriteOld("paternlist.dat", "<Name>\n");
    WriteOld("methods.ini", OldMethodList);
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        WriteOld("settings.ini", bytes);
        TConfig config;
        EXPECT_THROW(LoadLegacySettings(config), EDataFileError);
        // The import stops before it takes anything over.
        EXPECT_THROW(ImportLegacySettings(config), EDataFileError);
        // "-" and a false ListGrid are what a fresh TConfig holds, so nothing from the broken file
        // or the import got in.
        EXPECT_EQ(config.ReplaceChar, "-");
        EXPECT_FALSE(config.ListGrid);
        EXPECT_TRUE(config.Patterns.empty());
        EXPECT_FALSE(NewExists("config.json"));
        EXPECT_FALSE(NewExists("methods.qorv"));
        std::string versionText;
        // The search reports nothing for the same files instead of throwing.
        EXPECT_FALSE(FindLegacySettings(versionText));
    }
}

TEST_F(LegacySettingsTest, ImportTakesOverPatternsMethodListAndSettings) {
    // ver 3900000 reads as 3.90; PairRename=0 is one value that must also reach config.json.
    WriteOldSettings("[Quorvane]\r\nver=3900000\r\nPairRename=0\r\n");
    // The pattern file mixes CRLF line endings, an empty line and a last line without an ending,
    // which gives three patterns.
    WriteOld("paternlist.dat", "<Name>_<Counter>\r\n\r\n[Date] \x80 <Name>\r\nlast");
    WriteOld("methods.ini", OldMethodList);

    std::string versionText;
    ASSERT_TRUE(FindLegacySettings(versionText));
    EXPECT_EQ(versionText, "3.90");
    TConfig config;
    ImportLegacySettings(config);

    // Blank lines hold no pattern; a byte that is not UTF-8 is read as Windows-1252 (0x80 is the euro sign).
    EXPECT_EQ(config.Patterns, (std::vector<std::string>{"<Name>_<Counter>", "[Date] \xE2\x82\xAC <Name>", "last"}));
    EXPECT_FALSE(config.PairRename);
    EXPECT_EQ(ReadWholeFile(NewFolder() + "methods.qorv"), OldMethodList);
    // The saved file stores the setting under the key "rename.pairrename" and all three patterns.
    const auto saved = nlohmann::json::parse(ReadWholeFile(NewFolder() + "config.json"));
    EXPECT_EQ(saved["rename.pairrename"], false);
    EXPECT_EQ(saved["patterns"].size(), 3u);
    // After the import has saved config.json, a second search finds nothing to take over.
    EXPECT_FALSE(FindLegacySettings(versionText)) << "once config.json exists";

    // The copied list is read as a method list of this version.
    TBatchMethodPersist::TMethods methods;
    std::unique_ptr<TNameCollisionRule> rule;
    TBatchMode mode = BatchModeRename;
    std::string folder;
    bool pairRename = false;
    // LoadFromFile fills its output arguments; one method must come back as a New Name method with
    // the old mask.
    TBatchMethodPersist::LoadFromFile(NewFolder() + "methods.qorv", methods, rule, mode, folder, pairRename);
    ASSERT_EQ(methods.size(), 1u);
    const auto* newName = dynamic_cast<const TBatchMethodNewName*>(methods[0].get());
    ASSERT_TRUE(newName);
    EXPECT_EQ(newName->Mask, "from 3.x");
}

// Every encoding must give the same two patterns. The Windows-1252 file ends its first line with a
// lone CR and has no final line ending, and its single accented byte becomes the two-byte UTF-8
// form that the other files hold.
TEST_F(LegacySettingsTest, PatternFilesInEveryEncoding) {
    const std::string text = "Caf\xC3\xA9 <Name>\nx\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"UTF-8", text},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text},
        {"UTF-16 LE with mark", Utf16WithBom(text, true)},
        {"UTF-16 BE with mark", Utf16WithBom(text, false)},
        {"Windows-1252", "Caf\xE9 <Name>\rx"},
    };
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        WriteOld("paternlist.dat", bytes);
        TConfig config;
        ImportLegacySettings(config);
        EXPECT_EQ(config.Patterns, (std::vector<std::string>{"Caf\xC3\xA9 <Name>", "x"}));
    }

    // A low surrogate with no high one before it spoils the whole file, so "<Name>" before it is
    // not kept either.
    WriteOld("paternlist.dat", Utf16WithBom("<Name>", true) + std::string("\x00\xDC", 2));
    TConfig config;
    ImportLegacySettings(config);
    EXPECT_TRUE(config.Patterns.empty()) << "invalid UTF-16 is skipped";
}

// With both new files present, the import changes neither file and neither the patterns nor the
// settings.
TEST_F(LegacySettingsTest, ImportNeverReplacesWhatThisVersionHas) {
    WriteOldSettings("[Quorvane]\r\nver=3880000\r\nReplaceChar=+\r\n");
    WriteOld("paternlist.dat", "old pattern\n");
    WriteOld("methods.ini", OldMethodList);
    WriteNew("config.json", R"({"rename.replacechar": "~"})");
    WriteNew("methods.qorv", "{}");

    TConfig config;
    config.Patterns = {"mine"};
    ImportLegacySettings(config);
    EXPECT_EQ(config.Patterns, std::vector<std::string>{"mine"});
    EXPECT_EQ(config.ReplaceChar, "-") << "the old settings are not read while config.json exists";
    EXPECT_EQ(ReadWholeFile(NewFolder() + "config.json"), R"({"rename.replacechar": "~"})");
    EXPECT_EQ(ReadWholeFile(NewFolder() + "methods.qorv"), "{}");

    // With config.json alone, the patterns and the method list are still taken over.
    fs::remove(NewFolder() + "methods.qorv");
    // Cleared first, so the check sees the imported list and not the "mine" kept above.
    config.Patterns.clear();
    ImportLegacySettings(config);
    EXPECT_EQ(config.Patterns, std::vector<std::string>{"old pattern"});
    EXPECT_EQ(ReadWholeFile(NewFolder() + "methods.qorv"), OldMethodList);
}

// The old list is copied byte for byte, with no mark added, and no message is returned.
TEST_F(LegacySettingsTest, AnOldMethodListWithoutMarkIsTakenOver) {
    // The old version wrote its list in UTF-16 little-endian without a byte-order mark.
    const std::string bytes = Utf16Bytes("", OldMethodList, true);
    WriteOld("methods.ini", bytes);
    TConfig config;
    // An empty message list means every old file found was taken over.
    EXPECT_TRUE(ImportLegacySettings(config).empty());
    EXPECT_EQ(ReadWholeFile(NewFolder() + "methods.qorv"), bytes);
}

// Each row spoils one old file; the import returns exactly one message, which names that file in
// quotes and gives the reason, while the other file is still taken over.
TEST_F(LegacySettingsTest, AnOldFileThatCannotBeTakenOverIsNamedWithWhy) {
    struct Row {
        std::string Label;
        std::string Methods, Patterns;
        std::vector<std::string> Said; // parts of the one text the import gives back
    };
    const std::vector<Row> rows = {
        {"a list that is no method list",
         "methods of the past",
         "p\n",
         {"The method list of the previous version was not taken over.", "methods.ini\"", "parse error"}},
        {"a list of UTF-16 cut in a character",
         Utf16Bytes("", OldMethodList, true) + "x",
         "p\n",
         {"methods.ini\"", "not valid UTF-16LE"}},
        {"patterns of UTF-16 cut in a character",
         OldMethodList,
         Utf16WithBom("<Name>", true) + std::string("\x00\xDC", 2),
         {"The saved patterns of the previous version were not taken over.", "paternlist.dat\"",
          "its text cannot be decoded"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Label);
        fs::remove(NewFolder() + "methods.qorv");
        WriteOld("methods.ini", row.Methods);
        WriteOld("paternlist.dat", row.Patterns);
        TConfig config;
        const std::vector<std::string> said = ImportLegacySettings(config);
        ASSERT_EQ(said.size(), 1u);
        for (const std::string& part : row.Said)
            EXPECT_NE(said[0].find(part), std::string::npos) << said[0];
        // The rest is still taken over.
        EXPECT_EQ(NewExists("methods.qorv"), row.Methods == OldMethodList);
        // The patterns are missing only in the row whose pattern file was spoiled.
        EXPECT_EQ(config.Patterns.empty(), row.Patterns != "p\n");
    }
}

} // namespace
