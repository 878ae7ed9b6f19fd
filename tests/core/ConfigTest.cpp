/*
 * Tests the program configuration. It covers loading and saving the per-user JSON settings file,
 * how each stored value is read, clamped or replaced by its default, merging into an existing
 * file, keeping what a failed load never reached, and surviving a failed write. It then tests the
 * global settings file in the program folder, which chooses between the per-user and the portable
 * data folder. ConfigTest gives each test its own program and user folders, so config.json lies
 * under the temporary user folder. TConfig::Load reads that file, Save merges the members back
 * into it, and SetLocation writes the location choice.
 */
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/FileAssociation.h"
#include "core/GlobalSettings.h"

#include "support/OrdinaryUser.h"
#include "support/PrivateFolders.h"
#include "support/TempDir.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace qorv;
using Json = nlohmann::ordered_json;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;
using qorv::test::Utf16Bytes;
namespace fs = std::filesystem;

namespace {

// A program folder and a per-user configuration folder of the test's own, so that "config.json" lies in
// the test's temporary folder.
class ConfigTest : public testing::Test {
protected:
    // The data folder lies inside the temporary user folder; the helpers below read and write
    // config.json in it.
    std::string DataFolder() const { return xdg_.Path() + "/Mossgate/Quorvane 4/Data/"; }
    std::string ConfigPath() const { return DataFolder() + "config.json"; }
    void WriteConfig(const std::string& text) const { xdg_.WriteFile("Mossgate/Quorvane 4/Data/config.json", text); }
    // Parses into ordered JSON so that tests can check the order of the keys.
    Json SavedConfig() const { return Json::parse(ReadWholeFile(ConfigPath())); }

    qorv::test::TPrivateFolders folders_;
    // These references point into folders_, which is declared first and is therefore built before
    // them.
    const TempDir& program_ = folders_.Program;
    const TempDir& xdg_ = folders_.User;
};

using GlobalSettingsTest = ConfigTest;

// Turns the enum into text to compare with the table's expected strings; any value other than
// Always and Never reads as "auto".
std::string MethodDescriptionText(TMethodDescriptionMode mode) {
    return mode == TMethodDescriptionMode::Always ? "always" : mode == TMethodDescriptionMode::Never ? "never" : "auto";
}

// Joins with ";" in the set's sorted order, which matches the sorted, lower-cased lists the rows
// expect.
std::string Join(const std::set<std::string>& words) {
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : ";") + word;
    return text;
}

// A registration provider that reports the file association as present and the context menu as
// absent, so the test can tell which query reaches it.
class FakeRegistration : public TFileAssociation {
public:
    bool IsRegistered() const override { return true; }
    bool IsContextMenuRegistered() const override { return false; }
};

// Runs action with the file size limit lowered to limit bytes. SIGXFSZ is ignored so that a write
// past the limit fails instead of ending the process; the old limit and handler are restored
// afterwards.
template <typename F> void WithFileSizeLimitConfig(rlim_t limit, F action) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    action();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

TEST_F(ConfigTest, LoadWithoutAFileCreatesTheFoldersAndSaveWritesEveryKey) {
    TConfig config;
    // Load with no file creates the data folder and its UndoLists folder and leaves the defaults:
    // ListLimit 30000, ReplaceChar "-", and PairRename on.
    config.Load();
    EXPECT_TRUE(fs::is_directory(DataFolder()));
    EXPECT_TRUE(fs::is_directory(DataFolder() + "UndoLists"));
    EXPECT_EQ(config.ListLimit, 30000);
    EXPECT_EQ(config.ReplaceChar, "-");
    EXPECT_TRUE(config.PairRename);

    // Asking for a window size creates its entry, so the saved windowsizes holds TQorvMain with
    // left and top set to -1.
    config.GetWindowSize("TQorvMain");
    config.Save();
    const Json saved = SavedConfig();
    // The saved file begins with program and version, then language. The 94 scalar keys and 9 list
    // and map keys follow, with commandpalette.recent last.
    ASSERT_GE(saved.size(), 3u);
    EXPECT_EQ(saved.begin().key(), "program");
    EXPECT_EQ(saved["program"], "Quorvane 4.19");
    EXPECT_EQ(saved["version"], 4190000);
    EXPECT_EQ(std::next(saved.begin(), 2).key(), "language");
    EXPECT_EQ(std::prev(saved.end()).key(), "commandpalette.recent");
    EXPECT_EQ(saved.size(), 2u + 94u + 9u); // program, version, the scalar keys, the list and map keys
    EXPECT_EQ(saved["rename.wordseparator"], " .,_-()[]{}!");
    EXPECT_EQ(saved["webservice.host"], "");
    EXPECT_EQ(saved["rename.titlecaseexceptions"],
              "a;an;and;as;at;but;by;de;etc;for;in;nor;of;on;or;per;the;to;v;via;von;vs");
    EXPECT_EQ(saved["script.read_file_extensions"], ".csv;.json;.txt");
    EXPECT_EQ(saved["image.datefield"], "datetaken");
    EXPECT_EQ(saved["main.methoddescription"], "auto");
    EXPECT_EQ(saved["csvsettings.quote"], "\"");
    EXPECT_EQ(saved["windowsizes"], Json::parse(R"({"TQorvMain": {"left": -1, "top": -1}})"));
    EXPECT_EQ(saved["columns.files"],
              Json::parse(
                  R"([{"type":5,"width":150},{"type":6,"width":150},{"type":7,"width":150},{"type":4,"width":150}])"));
    EXPECT_EQ(saved["fav_folders"], Json::array());

    // What was saved reads back unchanged.
    TConfig again;
    again.Load();
    again.Save();
    EXPECT_EQ(SavedConfig(), saved);
}

TEST_F(ConfigTest, ReadRules) {
    // Each row writes a file holding a single key, runs Before on a fresh TConfig, loads, and
    // compares the text from Member with Expected. Before shows whether a value of the wrong kind
    // keeps the earlier member value or resets it.
    struct Row {
        const char* Key;
        const char* Stored; // the JSON value in the file
        std::function<void(TConfig&)> Before;
        std::function<std::string(const TConfig&)> Member;
        const char* Expected;
    };
    const auto limit = [](const TConfig& c) { return std::to_string(c.ListLimit); };
    const auto replace = [](const TConfig& c) { return c.ReplaceChar; };
    const auto population = [](const TConfig& c) { return std::to_string(c.GpsPopulationMin); };
    const auto position = [](const TConfig& c) { return c.MenuPosition; };
    const auto description = [](const TConfig& c) { return MethodDescriptionText(c.MethodDescription); };
    const auto dateField = [](const TConfig& c) { return std::to_string(static_cast<int>(c.ImageDateField)); };
    const auto titleCase = [](const TConfig& c) { return Join(c.TitleCaseExceptions); };
    const auto extensions = [](const TConfig& c) { return Join(c.ReadFileExtensions); };
    const auto none = [](TConfig&) {};
    // A list limit below 5000 falls back to 30000, a fraction is rounded (8000.6 becomes 8001),
    // and a huge value clamps to 2147483647. A replace text holding any forbidden or control
    // character becomes "_", while empty or multi-character text is kept. The population minimum
    // clamps to 1000..1000000. Menu position and method description ignore case, and unknown words
    // become auto. Some values of the wrong JSON kind reset the member (language, colormode,
    // export field, method description); others keep the earlier value (list limit, replacechar,
    // adddir mask, pairrename, datefield).
    const Row rows[] = {
        {"main.list.limit", "4999", none, limit, "30000"},
        {"main.list.limit", "5000", none, limit, "5000"},
        {"main.list.limit", "\"30000\"", [](TConfig& c) { c.ListLimit = 7000; }, limit, "7000"},
        {"main.list.limit", "8000.6", none, limit, "8001"},
        {"main.list.limit", "99999999999", none, limit, "2147483647"},
        {"rename.replacechar", "\":\"", none, replace, "_"},
        {"rename.replacechar", "\"\"", none, replace, ""},
        {"rename.replacechar", "\"ab\"", none, replace, "ab"},
        {"rename.replacechar", "\"a|\"", none, replace, "_"}, // any forbidden character, not only the whole text
        {"rename.replacechar", "\"<>\"", none, replace, "_"},
        {"rename.replacechar", "\"\\t\"", none, replace, "_"}, // a control character
        {"rename.replacechar", "\"\\u007f\"", none, replace, "_"},
        {"rename.replacechar", "\"–\"", none, replace, "–"},
        {"rename.replacechar", "5", [](TConfig& c) { c.ReplaceChar = "+"; }, replace, "+"},
        {"image.gps.population.min", "5", none, population, "1000"},
        {"image.gps.population.min", "2000000", none, population, "1000000"},
        {"image.gps.population.min", "50000", none, population, "50000"},
        {"webservice.host", "\"geo.example.org:8443\"", none, [](const TConfig& c) { return c.WebServiceHost; },
         "geo.example.org:8443"},
        {"main.menu.position", "\"TOP\"", none, position, "top"},
        {"main.menu.position", "\"List\"", none, position, "list"},
        {"main.menu.position", "\"side\"", none, position, "auto"},
        {"main.methoddescription", "\"Never\"", none, description, "never"},
        {"main.methoddescription", "\"sometimes\"", none, description, "auto"},
        {"main.methoddescription", "1", [](TConfig& c) { c.MethodDescription = TMethodDescriptionMode::Always; },
         description, "auto"},
        {"language", "5", [](TConfig& c) { c.Language = "de"; }, [](const TConfig& c) { return c.Language; }, ""},
        {"colormode", "true", [](TConfig& c) { c.ColorMode = "dark"; }, [](const TConfig& c) { return c.ColorMode; },
         "auto"},
        {"export.txt.field", "1", [](TConfig& c) { c.ExportTxtField = "x"; },
         [](const TConfig& c) { return c.ExportTxtField; }, ""},
        {"adddir.mask", "1", [](TConfig& c) { c.AddDirMask = "*.jpg"; }, [](const TConfig& c) { return c.AddDirMask; },
         "*.jpg"},
        {"rename.pairrename", "0", none, [](const TConfig& c) { return std::to_string(c.PairRename); }, "1"},
        {"image.datefield", "\"DateOriginal\"", none, dateField, "2"},
        {"image.datefield", "\"TimeDigitized\"", none, dateField, "1"},
        {"image.datefield", "\"exiftool_datetimeoriginal\"", none, dateField, "2"},
        {"image.datefield", "\"EXIFTOOL_GPSDATETIME\"", none, dateField, "3"},
        {"image.datefield", "\"createdate\"", none, dateField, "6"},
        {"image.datefield", "\"bogus\"", none, dateField, "0"},
        {"image.datefield", "4", [](TConfig& c) { c.ImageDateField = TImageDateField::ModifyDate; }, dateField, "4"},
        {"rename.titlecaseexceptions", "\"The;A;the\"", none, titleCase, "a;the"},
        {"rename.titlecaseexceptions", "\"\"", none, titleCase,
         "a;an;and;as;at;but;by;de;etc;for;in;nor;of;on;or;per;the;to;v;via;von;vs"},
        {"rename.titlecaseexceptions", "\"Über Alles;DE LA\"", none, titleCase, "de la;über alles"},
        {"script.read_file_extensions", "\".TXT;.Csv\"", none, extensions, ".csv;.txt"},
        {"script.read_file_extensions", "\";\"", none, extensions, ".csv;.json;.txt"},
        {"rename.wordseparator", "\"\"", none, [](const TConfig& c) { return c.WordSeparator; }, " .,_-()[]{}!"},
    };
    // Several date field names map to one field, in any case and with or without an exiftool_
    // prefix, and an unknown name gives 0. Title-case exceptions and read extensions are
    // lower-cased, freed of duplicates and sorted. An empty value, or one holding only ";",
    // restores the default list, just as an empty word separator does.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Key) + " = " + row.Stored);
        WriteConfig(std::string("{\"") + row.Key + "\": " + row.Stored + "}");
        TConfig config;
        row.Before(config);
        config.Load();
        EXPECT_EQ(row.Member(config), row.Expected);
    }
}

TEST_F(ConfigTest, WrittenFormsOfReadValues) {
    WriteConfig(R"({"image.datefield": "DateOriginal", "rename.titlecaseexceptions": "The;A",
                    "script.read_file_extensions": ".TXT", "main.methoddescription": "odd"})");
    TConfig config;
    config.Load();
    config.Save();
    const Json saved = SavedConfig();
    // Save writes the normalised forms: the date field under a single name, the exception and
    // extension lists lower-cased and sorted, and an unknown description as auto.
    EXPECT_EQ(saved["image.datefield"], "datetimeoriginal");
    EXPECT_EQ(saved["rename.titlecaseexceptions"], "a;the");
    EXPECT_EQ(saved["script.read_file_extensions"], ".txt");
    EXPECT_EQ(saved["main.methoddescription"], "auto");
}

TEST_F(ConfigTest, WordSeparators) {
    TConfig config;
    // WordSeparatorSet is a set of bytes kept in step with WordSeparator; a multi-byte character
    // sets each of its bytes, so "_é" gives three bits.
    EXPECT_TRUE(config.WordSeparatorSet.test(' '));
    EXPECT_TRUE(config.WordSeparatorSet.test('!'));
    EXPECT_FALSE(config.WordSeparatorSet.test('a'));
    config.SetWordSeparators("_é");
    EXPECT_EQ(config.WordSeparator, "_é");
    EXPECT_FALSE(config.WordSeparatorSet.test(' '));
    EXPECT_TRUE(config.WordSeparatorSet.test('_'));
    EXPECT_TRUE(config.WordSeparatorSet.test(0xC3)); // the bytes of "é"
    EXPECT_TRUE(config.WordSeparatorSet.test(0xA9));
    EXPECT_EQ(config.WordSeparatorSet.count(), 3u);

    // An empty stored separator restores the default text and rebuilds the set, which clears the
    // bytes of "é".
    WriteConfig(R"({"rename.wordseparator": ""})");
    config.Load();
    EXPECT_EQ(config.WordSeparator, " .,_-()[]{}!");
    EXPECT_TRUE(config.WordSeparatorSet.test(' '));
    EXPECT_FALSE(config.WordSeparatorSet.test(0xC3));
}

TEST_F(ConfigTest, MenuSizing) {
    struct Row {
        const char* Stored;
        const char* Sizing;
        const char* Sizing2;
    };
    // Stored sizing ignores case, and an unknown word becomes compact; MenuSizing2 stays compact
    // because nothing sets it here.
    const Row rows[] = {
        {"SuperCompact", "supercompact", "compact"},
        {"side", "compact", "compact"},
        {"NORMAL", "normal", "compact"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Stored);
        WriteConfig(std::string(R"({"main.menu.sizing": ")") + row.Stored + "\"}");
        TConfig config;
        config.Load();
        EXPECT_EQ(config.MenuSizing, row.Sizing);
        EXPECT_EQ(config.MenuSizing2, row.Sizing2);
    }

    // SetMenuSizing keeps the size it replaces in MenuSizing2 unless that size was supercompact,
    // so normal survives the step through supercompact.
    TConfig config;
    config.SetMenuSizing("normal");
    config.SetMenuSizing("supercompact");
    EXPECT_EQ(config.MenuSizing2, "normal");
    config.SetMenuSizing("compact");
    EXPECT_EQ(config.MenuSizing2, "normal"); // "supercompact" is never kept as the previous size
    EXPECT_EQ(config.MenuSizing, "compact");

    // An unknown sizing2 value reads as compact.
    WriteConfig(R"({"main.menu.sizing": "normal", "main.menu.sizing2": "Tiny"})");
    config.Load();
    EXPECT_EQ(config.MenuSizing2, "compact");
}

TEST_F(ConfigTest, WindowSizes) {
    TConfig config;
    // GetWindowSize creates an entry with width -1 and one monitor on first use, and afterwards
    // returns a reference to the stored entry.
    TWindowSize& small = config.GetWindowSize("TSmall");
    EXPECT_EQ(small.Width, -1);
    EXPECT_EQ(small.Monitors, 1);
    small.Width = 80;
    small.Height = 60;
    small.Left = 10;
    small.Top = 20;
    EXPECT_EQ(config.GetWindowSize("TSmall").Width, 80); // kept, not made anew
    TWindowSize& big = config.GetWindowSize("TBig");
    // The fields in order are width, height, left, top, monitors and maximized, as the saved JSON
    // below shows.
    big = {800, 600, 1, 2, 2, true};
    EXPECT_EQ(config.GetWindowSize("tbig").Width, -1); // names are case-sensitive

    config.Save();
    const Json saved = SavedConfig()["windowsizes"];
    // TSmall saves only left and top even though a width and height were set, while TBig,
    // maximized on two monitors, saves every field; after reloading, TSmall's width reads -1.
    EXPECT_EQ(saved["TSmall"], Json::parse(R"({"left": 10, "top": 20})"));
    EXPECT_EQ(saved["TBig"],
              Json::parse(R"({"width": 800, "height": 600, "left": 1, "top": 2, "monitors": 2, "maximized": true})"));

    TConfig loaded;
    // Load replaces the whole map, so an entry created before it disappears.
    loaded.GetWindowSize("TGone");
    loaded.Load();
    EXPECT_EQ(loaded.WindowSizes.count("TGone"), 0u); // replaced by the stored ones
    EXPECT_EQ(loaded.GetWindowSize("TSmall").Width, -1);
    EXPECT_EQ(loaded.GetWindowSize("TSmall").Top, 20);
    EXPECT_TRUE(loaded.GetWindowSize("TBig").Maximized);
    EXPECT_EQ(loaded.GetWindowSize("TBig").Monitors, 2);
}

TEST_F(ConfigTest, MethodDefaults) {
    TConfig config;
    EXPECT_EQ(config.GetMethodDefaults("replace"), nullptr);
    // SetMethodDefaults drops active, description and condition and keeps the method's own keys; a
    // second call replaces the stored object instead of merging into it.
    config.SetMethodDefaults("replace", Json::parse(R"({"active": true, "find": "a", "description": "d",
                                                         "condition": {}, "replace": "b"})"));
    ASSERT_NE(config.GetMethodDefaults("replace"), nullptr);
    EXPECT_EQ(*config.GetMethodDefaults("replace"), Json::parse(R"({"find": "a", "replace": "b"})"));
    config.SetMethodDefaults("replace", Json::parse(R"({"find": "c"})"));
    EXPECT_EQ(*config.GetMethodDefaults("replace"), Json::parse(R"({"find": "c"})"));
    config.Save();

    TConfig loaded;
    loaded.Load();
    ASSERT_NE(loaded.GetMethodDefaults("replace"), nullptr);
    EXPECT_EQ(*loaded.GetMethodDefaults("replace"), Json::parse(R"({"find": "c"})"));
}

TEST_F(ConfigTest, ListsRoundTrip) {
    TConfig config;
    // Favourite folders are saved as objects with name and value, so a name holding "=" comes back
    // intact.
    config.RecentMethods = {"/a/one.qorv", "/b/two.qorv"};
    config.Patterns = {"<Name>_<Counter>"};
    config.FavouriteTags = {"<Ext>"};
    config.FavouriteFolders = {{"Photos=2024", "/home/me/Photos"}, {"Work", "/srv/work"}};
    config.CommandPaletteRecent = {"Add files"};
    config.Save();
    EXPECT_EQ(SavedConfig()["fav_folders"],
              Json::parse(
                  R"([{"name": "Photos=2024", "value": "/home/me/Photos"}, {"name": "Work", "value": "/srv/work"}])"));

    TConfig loaded;
    // Load replaces lists rather than adding to them, so the stale entry is gone.
    loaded.CommandPaletteRecent = {"stale"};
    loaded.Load();
    EXPECT_EQ(loaded.RecentMethods, config.RecentMethods);
    EXPECT_EQ(loaded.Patterns, config.Patterns);
    EXPECT_EQ(loaded.FavouriteTags, config.FavouriteTags);
    ASSERT_EQ(loaded.FavouriteFolders.size(), 2u);
    EXPECT_EQ(loaded.FavouriteFolders[0].Name, "Photos=2024");
    EXPECT_EQ(loaded.FavouriteFolders[1].Value, "/srv/work");
    EXPECT_EQ(loaded.CommandPaletteRecent, config.CommandPaletteRecent);

    // A missing list key empties the list.
    WriteConfig("{}");
    loaded.Load();
    EXPECT_TRUE(loaded.RecentMethods.empty());
    EXPECT_TRUE(loaded.FavouriteFolders.empty());
}

TEST_F(ConfigTest, SaveMergesIntoTheExistingFile) {
    // Unknown keys, nested ones included, survive Save; keys already present keep their positions,
    // and new keys are appended after them.
    WriteConfig(R"({"zzz.unknown": {"keep": [1, 2]}, "main.list.grid": true, "another.unknown": "x"})");
    TConfig config;
    config.Load();
    EXPECT_TRUE(config.ListGrid);
    config.ListGrid = false;
    config.Save();
    const Json saved = SavedConfig();
    auto it = saved.begin();
    EXPECT_EQ((it++).key(), "zzz.unknown"); // members already present keep their places
    EXPECT_EQ((it++).key(), "main.list.grid");
    EXPECT_EQ((it++).key(), "another.unknown");
    EXPECT_EQ((it++).key(), "program"); // new members are appended
    EXPECT_EQ(saved["zzz.unknown"], Json::parse(R"({"keep": [1, 2]})"));
    EXPECT_EQ(saved["main.list.grid"], false);
}

TEST_F(ConfigTest, MalformedFilesRaiseAndSaveWritesNothing) {
    // Truncated JSON, a top-level array and plain text each make Load throw. Open still succeeds,
    // but Save then throws instead of overwriting, so the file keeps its bytes.
    for (const char* text : {"{\"language\": ", "[1, 2, 3]", "not json"}) {
        SCOPED_TRACE(text);
        WriteConfig(text);
        TConfig config;
        EXPECT_THROW(config.Load(), EDataFileError);
        EXPECT_NO_THROW(config.Open());
        config.Language = "fr";
        EXPECT_THROW(config.Save(), EDataFileError);
        EXPECT_EQ(ReadWholeFile(ConfigPath()), text);
    }
}

TEST_F(ConfigTest, ListKeysOfTheWrongKindRaise) {
    // A list or map key of the wrong JSON kind, whether at the top or inside an element, makes
    // Load throw EDataFileError.
    for (const char* text :
         {R"({"columns.files": {}})", R"({"windowsizes": []})", R"({"windowsizes": {"T": 5}})",
          R"({"methods.defaults": 5})", R"({"patterns": "x"})", R"({"fav_tags": [{}]})", R"({"fav_folders": [5]})"}) {
        SCOPED_TRACE(text);
        WriteConfig(text);
        TConfig config;
        EXPECT_THROW(config.Load(), EDataFileError);
    }
}

TEST_F(ConfigTest, AFailedLoadKeepsWhatItReadAndSaveKeepsWhatItDidNotRead) {
    // The second favourite folder has no value, so Load fails in fav_folders after reading grid,
    // columns, window sizes, method defaults and the first folder; commandpalette.recent comes
    // later and is never read.
    WriteConfig(R"({"main.list.grid": true,
                    "columns.files": [{"type": 9, "width": 100}],
                    "windowsizes": {"TMain": {"left": 5, "top": 6}},
                    "methods.defaults": {"trim": {"chars": " "}},
                    "fav_folders": [{"name": "A", "value": "/a"}, {"name": "B"}, {"name": "C", "value": "/c"}],
                    "commandpalette.recent": ["Open"]})");
    TConfig config;
    config.CommandPaletteRecent = {"in memory"};
    try {
        config.Load();
        ADD_FAILURE() << "no exception";
    } catch (const EDataFileError& e) {
        EXPECT_STREQ(e.what(), "Unknown object member: \"value\"");
    }
    EXPECT_TRUE(config.ListGrid);
    EXPECT_EQ(config.FileColumns.SaveToJSON(), Json::parse(R"([{"type": 9, "width": 100}])"));
    EXPECT_EQ(config.GetWindowSize("TMain").Left, 5);
    EXPECT_NE(config.GetMethodDefaults("trim"), nullptr);
    ASSERT_EQ(config.FavouriteFolders.size(), 1u);
    EXPECT_EQ(config.CommandPaletteRecent, std::vector<std::string>{"in memory"}); // not reached

    // The keys the load did not reach (and the one it failed in) keep their stored values.
    config.ListGrid = false;
    config.Save();
    Json saved = SavedConfig();
    EXPECT_EQ(saved["main.list.grid"], false);
    EXPECT_EQ(saved["commandpalette.recent"], Json::parse(R"(["Open"])"));
    EXPECT_EQ(saved["fav_folders"].size(), 3u);

    // A member changed since then is written.
    config.CommandPaletteRecent = {"Close"};
    config.Save();
    saved = SavedConfig();
    EXPECT_EQ(saved["commandpalette.recent"], Json::parse(R"(["Close"])"));
    EXPECT_EQ(saved["fav_folders"].size(), 3u);
}

TEST_F(ConfigTest, AWriteThatFailsHalfWayLeavesThePreviousFile) {
    WriteConfig(R"({"language": "de"})");
    const std::string before = ReadWholeFile(ConfigPath());
    TConfig config;
    config.Load();
    config.Language = "fr";
    // With writes capped at 512 bytes Save fails, the old file stays byte for byte, and no other
    // file is left in the data folder; without the cap, the same Save then succeeds.
    WithFileSizeLimitConfig(512, [&] { EXPECT_THROW(config.Save(), EDataFileError); });
    EXPECT_EQ(ReadWholeFile(ConfigPath()), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(DataFolder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"UndoLists", "config.json"}));
    config.Save();
    EXPECT_EQ(SavedConfig()["language"], "fr");
}

TEST_F(ConfigTest, SetDefaultsResetsTheSettings) {
    // SetDefaults restores the scalars, the separators, the exceptions and the four default
    // columns, and empties the window sizes and recent methods.
    TConfig config;
    config.ListLimit = 6000;
    config.SetWordSeparators("_");
    config.TitleCaseExceptions.clear();
    config.FileColumns.Clear();
    config.GetWindowSize("T");
    config.RecentMethods = {"x"};
    config.SetDefaults();
    EXPECT_EQ(config.ListLimit, 30000);
    EXPECT_TRUE(config.WordSeparatorSet.test(' '));
    EXPECT_EQ(config.TitleCaseExceptions.count("the"), 1u);
    EXPECT_EQ(config.FileColumns.Count(), 4);
    EXPECT_TRUE(config.WindowSizes.empty());
    EXPECT_TRUE(config.RecentMethods.empty());
}

TEST_F(ConfigTest, DesktopRegistrationAsksTheInstalledProvider) {
    TConfig config;
    // With no provider installed both queries report false; an installed provider's answers are
    // passed on, and setting nullptr removes it so later tests see none.
    EXPECT_FALSE(config.IsFileAssociated());
    EXPECT_FALSE(config.IsContextMenuRegistered());
    FakeRegistration registration;
    SetFileAssociationProvider(&registration);
    EXPECT_TRUE(config.IsFileAssociated());
    EXPECT_FALSE(config.IsContextMenuRegistered());
    SetFileAssociationProvider(nullptr);
    EXPECT_FALSE(config.IsFileAssociated());
}

TEST_F(GlobalSettingsTest, ReadingTheFile) {
    struct Row {
        std::string Content;
        int Location;
        bool Accepted;
    };
    // Sections and keys match regardless of case. Spaces and CRLF are trimmed, and comments and
    // junk lines are skipped. The first location key wins, and empty or non-numeric values give 0.
    // A key in another section does not count. A UTF-8 mark is skipped, and UTF-16 in either byte
    // order is read only with its mark. accepted is true only for the exact lower-case "install".
    const Row rows[] = {
        {"[globalsettings]\nlocation=1\n[license]\naccepted=install\n", 1, true},
        {"[license]\naccepted=Install\n", 0, false},
        {"[GlobalSettings]\r\n; a comment\r\nLocation = 1 \r\njunk line\r\n", 1, false},
        {"[globalsettings]\nlocation=1\nlocation=0\n", 1, false},
        {"[globalsettings]\nlocation=\n", 0, false},
        {"[globalsettings]\nlocation=1x\n", 0, false},
        {"[other]\nlocation=1\n[globalsettings]\n", 0, false},
        {"\xEF\xBB\xBF[globalsettings]\nlocation=1\n", 1, false},
        {Utf16Bytes("\xFF\xFE", "[globalsettings]\nlocation=1\n", true), 1, false},
        {Utf16Bytes("\xFE\xFF", "[globalsettings]\r\nlocation=1", false), 1, false},
        {Utf16Bytes("", "[globalsettings]\nlocation=1\n", true), 0, false}, // UTF-16 needs its mark
        {"", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Content);
        const TGlobalSettingsValues values = ReadGlobalSettingsFile(program_.WriteFile("globalsettings", row.Content));
        EXPECT_EQ(values.Location, row.Location);
        EXPECT_EQ(values.InstallerAccepted, row.Accepted);
    }
    // A missing file reads as location 0.
    const TGlobalSettingsValues missing = ReadGlobalSettingsFile(program_ / "none");
    EXPECT_EQ(missing.Location, 0);
}

TEST_F(GlobalSettingsTest, WritingTheLocationKeepsTheRest) {
    struct Row {
        std::string Before;
        std::string After;
    };
    // A missing file gets a new section. A section header found regardless of case keeps its
    // spelling and line endings while the key is rewritten in lower case. A new key goes after the
    // section's last key, before the blank line. A missing final newline is added before a new
    // section is appended, and a UTF-8 mark is kept.
    const Row rows[] = {
        {"", "[globalsettings]\nlocation=1\n"},
        {"[license]\naccepted=install", "[license]\naccepted=install\n[globalsettings]\nlocation=1\n"},
        {"[GlobalSettings]\r\nLocation=0\r\nother=2\r\n", "[GlobalSettings]\r\nlocation=1\r\nother=2\r\n"},
        {"[globalsettings]\nother=2\n\n[license]\n", "[globalsettings]\nother=2\nlocation=1\n\n[license]\n"},
        {"\xEF\xBB\xBF[globalsettings]\nlocation=0\n", "\xEF\xBB\xBF[globalsettings]\nlocation=1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Before);
        const std::string path = program_.WriteFile("globalsettings", row.Before);
        // An empty Before means the file should not exist, so it is removed first.
        if (row.Before.empty()) fs::remove(path);
        WriteGlobalSettingsLocation(path, 1);
        EXPECT_EQ(ReadWholeFile(path), row.After);
    }

    // UTF-16 stays UTF-16.
    const std::string utf16 = Utf16Bytes("\xFF\xFE", "[x]\n", true);
    const std::string path = program_.WriteFile("globalsettings", utf16);
    WriteGlobalSettingsLocation(path, 1);
    const std::string written = ReadWholeFile(path);
    // Writing to a UTF-16 file keeps its mark and encoding, and the location reads back as 1.
    EXPECT_TRUE(written.starts_with(utf16));
    EXPECT_EQ(ReadGlobalSettingsFile(path).Location, 1);
}

TEST_F(GlobalSettingsTest, LocationChoice) {
    TConfig config;
    // Without a globalsettings file the location is 0 and portable use is refused.
    EXPECT_EQ(config.GetLocation(), 0);
    EXPECT_FALSE(config.IsPortable());
    EXPECT_FALSE(config.CanUsePortable()); // no "globalsettings"

    config.Load(); // works out the per-user data folder
    // SetLocation writes globalsettings, which makes portable use possible. The data path stays
    // the same until ResetDataFolder, after which it points into QorvData under the program
    // folder.
    config.SetLocation(1);
    EXPECT_TRUE(config.IsPortable());
    EXPECT_EQ(config.GetLocation(), 1);
    EXPECT_TRUE(config.CanUsePortable());
    EXPECT_EQ(GetDataPath(TDataPathKind::Config), ConfigPath()); // the running program keeps its folder
    ResetDataFolder();
    EXPECT_EQ(GetDataPath(TDataPathKind::Config), program_.Path() + "/QorvData/config.json");

    // Going back to 0 rewrites the file with only location=0.
    config.SetLocation(0);
    EXPECT_FALSE(config.IsPortable());
    EXPECT_EQ(ReadWholeFile(program_ / "globalsettings"), "[globalsettings]\nlocation=0\n");
}

TEST_F(GlobalSettingsTest, SetLocationFailureKeepsThePreviousChoice) {
    TConfig config;
    program_.WriteFile("globalsettings", "[globalsettings]\nlocation=1\n");
    EXPECT_TRUE(config.IsPortable());
    // With the program folder pointing at a folder that does not exist, SetLocation throws and the
    // previous choice stays in force.
    SetProgramFolderForTesting(program_ / "missing");
    EXPECT_THROW(config.SetLocation(0), EDataFileError);
    EXPECT_TRUE(config.IsPortable());
}

TEST_F(GlobalSettingsTest, SystemProgramFoldersRefusePortableUse) {
    struct Row {
        const char* Folder;
        bool System;
    };
    // Rows show that /usr, /opt and /snap, and folders beneath them, count as system folders,
    // while /usrlocal, /optional and /home/usr do not, so matching goes by whole path components.
    const Row rows[] = {
        {"/usr/lib/qorv", true},   {"/usr", true},
        {"/opt/qorv/bin", true},   {"/snap/qorv/12", true},
        {"/usrlocal/qorv", false}, {"/home/usr/qorv", false},
        {"/optional", false},
    };
    TConfig config;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Folder);
        SetProgramFolderForTesting(row.Folder);
        EXPECT_EQ(config.IsInProgramFiles(), row.System);
        if (row.System) {
            EXPECT_FALSE(config.CanUsePortable());
        }
    }
}

// Mode bits do not bind root, so the folder is asked about as an ordinary user: nobody, where the tests run as root,
// owning a program folder of its own that every user may reach.
TEST_F(GlobalSettingsTest, ReadOnlyProgramFolderRefusesPortableUse) {
    const TempDir program(fs::temp_directory_path());
    program.WriteFile("globalsettings", "[globalsettings]\nlocation=0\n");
    // The folder is made readable by others and, when running as root, handed to the unprivileged
    // account, so that its mode bits decide the answer.
    qorv::test::LetOthersRead(program.Path());
    if (geteuid() == 0) {
        ASSERT_EQ(lchown(program.Path().c_str(), qorv::test::kNobodyUser, qorv::test::kNobodyGroup), 0);
    }
    SetProgramFolderForTesting(program.Path());
    // Asked from the other account: a writable folder allows portable use, and once the owner's
    // write bit is cleared the same check refuses it; the optional is empty when the question
    // could not be asked.
    const std::optional<std::string> answer = qorv::test::AnswerAsOrdinaryUser([&program] {
        TConfig config;
        std::string seen = config.CanUsePortable() ? "writable: portable" : "writable: refused";
        fs::permissions(program.Path(), fs::perms::owner_write, fs::perm_options::remove);
        seen += config.CanUsePortable() ? "; read-only: portable" : "; read-only: refused";
        return seen;
    });
    // Restores write permission and the test's own program folder so that cleanup and later tests
    // are unaffected.
    fs::permissions(program.Path(), fs::perms::owner_write, fs::perm_options::add);
    SetProgramFolderForTesting(program_.Path());
    ASSERT_TRUE(answer) << "the question could not be asked as an ordinary user";
    EXPECT_EQ(*answer, "writable: portable; read-only: refused");
}
