/*
 * Tests the output-folder method, which sets each item's NewFolder from a pattern. Relative
 * patterns resolve against the item's own folder, absolute ones are kept as written, and tags
 * expand per item from its name, extension or metadata values. Other tests check that expanded
 * values cannot climb out of the folder the pattern names, that a backslash fails the item, that
 * an invalid pattern marks OK items, and the JSON and name-value forms. Config() is shared state,
 * so a test that changes it must restore the defaults.
 */
#include "methods/OutputFolder.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "metadata/MetaData.h"

#include "support/MethodItems.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::Items;

TEST(OutputFolder, RelativeFoldersLieBesideTheItemAbsoluteOnesStayAsGiven) {
    // The item sits at "/photos/2024/beach.jpg": "../sorted" drops "2024" to give
    // "/photos/sorted", "./" pieces and doubled "/" collapse, a trailing "/" is kept, and an empty
    // pattern gives the item's folder with a trailing slash.
    const std::pair<const char*, const char*> cases[] = {
        {"sorted", "/photos/2024/sorted"},
        {"../sorted", "/photos/sorted"},
        {"../../../../sorted", "/sorted"}, // ".." stops at the root
        {"./a/./b/", "/photos/2024/a/b/"},
        {"a//b", "/photos/2024/a/b"},
        {"", "/photos/2024/"}, // nothing: the item's own folder
        {"..", "/photos/"},
        {"by-type/<Ext>", "/photos/2024/by-type/jpg"},
        {"../<Name>", "/photos/beach"},
        {"/out", "/out"},
        {"/out/../x/", "/out/../x/"}, // an absolute folder is taken exactly as the pattern gave it
        {"/archive/<Ext>", "/archive/jpg"},
    };
    for (const auto& [pattern, expected] : cases) {
        Items items;
        TRenInfo& item = items.AddPath("/photos/2024/beach.jpg");
        TBatchMethodOutputFolder method;
        method.OutputFolder = pattern;
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(item.NewFolder, expected) << "'" << pattern << "'";
        EXPECT_EQ(item.Status, kStatusOk) << "'" << pattern << "'";
        // The method sets only the folder; the name stays "beach.jpg".
        EXPECT_EQ(item.NewName, "beach.jpg");
    }
}

// Values read from the file never choose a folder beyond the one the pattern names: not by a value of "..", and
// not by an empty value in front of the user's "/", which would make the folder absolute.
TEST(OutputFolder, ValuesNeverLeadOutOfTheFolderThePatternNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"out/<artist>/<album>", "/photos/2024/out/--/--"},
        {"out/<artist|Unknown>/<none|Unknown>", "/photos/2024/out/--/Unknown"},
        {"<none>/out", "/photos/2024/out"},
        {"<none>/../out", "/photos/out"},
        {"/archive/<artist>", "/archive/--"},
        {"../<artist>", "/photos/--"},
    };
    for (const auto& [pattern, expected] : cases) {
        Items items;
        TRenInfo& item = items.AddPath("/photos/2024/song.mp3");
        item.Reader = std::make_unique<TMetaData>();
        item.Reader->Values.AddValue("artist", "..");
        item.Reader->Values.AddValue("album", "..");
        TBatchMethodOutputFolder method;
        method.OutputFolder = pattern;
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(item.NewFolder, expected) << "'" << pattern << "'";
    }
}

// With "." as the replacement of the characters names may not hold, a value's "/" and ":" become dots too: no
// value, of dots or of those, leads out of the folder the pattern names.
TEST(OutputFolder, ValuesNeverLeadOutWithADotAsTheReplacement) {
    // The replacement character lives in the shared Config(), so it is restored after the loop.
    Config().ReplaceChar = ".";
    const std::pair<const char*, const char*> cases[] = {
        {"..", "/photos/2024/out/__/__"},          {"//", "/photos/2024/out/__/__"}, {"/.", "/photos/2024/out/__/__"},
        {"./", "/photos/2024/out/__/__"},          {":.", "/photos/2024/out/__/__"}, {"/", "/photos/2024/out/_/_"},
        {"../..", "/photos/2024/out/...../....."},
    };
    for (const auto& [value, expected] : cases) {
        Items items;
        TRenInfo& item = items.AddPath("/photos/2024/song.mp3");
        item.Reader = std::make_unique<TMetaData>();
        item.Reader->Values.AddValue("artist", value);
        item.Reader->Values.AddValue("album", value);
        TBatchMethodOutputFolder method;
        method.OutputFolder = "out/<artist>/<album>";
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(item.NewFolder, expected) << "'" << value << "'";
    }
    // Without this, later tests would still use "." as the replacement.
    Config().SetDefaults();
}

TEST(OutputFolder, ItemWithARelativePathGetsTheFullForm) {
    Items items;
    TRenInfo& item = items.AddPath("album/beach.jpg");
    TBatchMethodOutputFolder method;
    method.OutputFolder = "../sorted";
    method.Apply(items.Refs, false, items.Context);
    // A relative item path is first made absolute from the current directory, so ".." steps up
    // from there and the result is current_path plus "/sorted".
    EXPECT_EQ(item.NewFolder, std::filesystem::current_path().string() + "/sorted");
}

TEST(OutputFolder, EveryItemGetsItsOwnFolderWithoutAConditionTest) {
    Items items;
    TRenInfo& first = items.AddPath("/a/one.jpg");
    TRenInfo& second = items.AddPath("/b/c/two.txt");
    TRenInfo& folder = items.AddPath("/b/sub", false);
    TBatchMethodOutputFolder method;
    method.OutputFolder = "<Name>";
    method.Condition->SetActive(true);
    // The active condition matches nothing, yet every item still gets a folder. The folder item
    // "/b/sub" gets "/b" plus its own name.
    method.Condition->SetPattern("nothing matches this");
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(first.NewFolder, "/a/one");
    EXPECT_EQ(second.NewFolder, "/b/c/two");
    EXPECT_EQ(folder.NewFolder, "/b/sub");
}

// A backslash separates folders only on Windows: here it must neither become a folder level nor make a folder
// with a backslash in its name.
TEST(OutputFolder, BackslashFailsTheItemWithStatus102) {
    for (const char* pattern : {"..\\sorted", "/out\\x"}) {
        Items items;
        TRenInfo& item = items.AddPath("/photos/beach.jpg");
        TBatchMethodOutputFolder method;
        method.OutputFolder = pattern;
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(item.Status, kStatusForbiddenCharacter) << pattern;
        // The backslash is left in NewFolder, so the failed value can still be seen.
        EXPECT_NE(item.NewFolder.find('\\'), std::string::npos) << pattern;
    }
}

TEST(OutputFolder, InvalidPatternMarksEveryOkItem) {
    Items items;
    TRenInfo& ok = items.AddPath("/photos/a.jpg");
    TRenInfo& failedBefore = items.AddPath("/photos/b.jpg");
    failedBefore.SetStatus(kStatusInvalidRegex);
    TBatchMethodOutputFolder method;
    method.OutputFolder = "sorted/<Name";
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(ok.Status, kStatusInvalidTag);
    // The failed item gets its own folder with a trailing slash, the same as an empty pattern
    // gives.
    EXPECT_EQ(ok.NewFolder, "/photos/");
    EXPECT_EQ(failedBefore.Status, kStatusInvalidRegex);
}

TEST(OutputFolder, StoredForms) {
    TBatchMethodOutputFolder method;
    EXPECT_EQ(method.GetMethodName(), "outputfolder");
    EXPECT_EQ(method.GetDisplayName(), "");
    method.OutputFolder = "../<Ext>";
    EXPECT_EQ(method.SaveToJSON().dump(), R"({"methodname":"outputfolder","active":true,"outputfolder":"../<Ext>"})");

    TBatchMethodOutputFolder loaded;
    loaded.LoadFromJSON(method.SaveToJSON());
    EXPECT_EQ(loaded.OutputFolder, "../<Ext>");
    // A value that is not a string resets the folder to "".
    loaded.LoadFromJSON(Json::parse(R"({"outputfolder":["x"]})"));
    EXPECT_EQ(loaded.OutputFolder, "");

    TNameValueList list;
    method.SaveToStrings(list);
    // The name-value form holds only the pattern, without methodname or active.
    EXPECT_EQ(list.Pairs(), (std::vector<TNameValueList::Pair>{{"outputfolder", "../<Ext>"}}));
    loaded.LoadFromStrings(list);
    EXPECT_EQ(loaded.OutputFolder, "../<Ext>");
}

} // namespace
} // namespace qorv
