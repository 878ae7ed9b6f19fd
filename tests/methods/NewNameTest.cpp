/*
 * Tests the new-name method: how its mask replaces the name, the extension or both, how it builds
 * on names left by earlier methods, how the condition and an invalid mask limit which items
 * change, and how its settings load and save as JSON and in the legacy name-value form. Tests
 * either run the method on one item through Applied or call Apply on all items with their shared
 * context.
 */
#include "methods/NewName.h"

#include "core/Lang.h"
#include "core/RenInfo.h"

#include "support/MethodItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::Items;

// Runs the method on this one item, with true passed on to ApplyAlone, and returns the name it
// left, so each case reads as mask in, name out.
std::string Applied(TBatchMethodNewName& method, TRenInfo& item) {
    test::ApplyAlone(method, {&item}, true);
    return item.NewName;
}

TEST(NewName, MaskReplacesThePartApplyToSelects) {
    struct Case {
        const char* Mask;
        TApplyTo ApplyTo;
        bool IsFile;
        const char* Expected;
    };
    // Every case starts from "/pics/photo.jpg": Name replaces "photo" and keeps ".jpg", Extension
    // replaces "jpg", and NameAndExtension replaces all of "photo.jpg".
    const Case cases[] = {
        {"photo-copy", TApplyTo::Name, true, "photo-copy.jpg"},
        {"photo-copy", TApplyTo::NameAndExtension, true, "photo-copy"},
        {"photo-copy", TApplyTo::Extension, true, "photo.photo-copy"},
        {"<Name>-copy", TApplyTo::Name, true, "photo-copy.jpg"},
        {"<Name>.<Ext>.bak", TApplyTo::NameAndExtension, true, "photo.jpg.bak"},
        {"png", TApplyTo::Extension, true, "photo.png"},
        // A folder always takes the whole value, whatever apply-to says.
        {"photo-copy", TApplyTo::Name, false, "photo-copy"},
        {"photo-copy", TApplyTo::Extension, false, "photo-copy"},
    };
    for (const Case& c : cases) {
        Items items;
        TRenInfo& item = items.AddPath("/pics/photo.jpg", c.IsFile);
        TBatchMethodNewName method;
        method.Mask = c.Mask;
        method.ApplyTo = c.ApplyTo;
        // The message names the mask, the apply-to word and whether the item is a folder, so a
        // failing row can be found in the table.
        EXPECT_EQ(Applied(method, item), c.Expected)
            << c.Mask << " applied to " << TBatchMethod::ApplyToName(c.ApplyTo) << (c.IsFile ? "" : " of a folder");
        EXPECT_EQ(item.Status, kStatusOk);
    }
}

TEST(NewName, BuildsOnWhatEarlierMethodsLeft) {
    Items items;
    TRenInfo& item = items.AddPath("/pics/photo.jpg");
    item.NewName = "renamed.png"; // an earlier method changed name and extension

    TBatchMethodNewName empty;
    EXPECT_EQ(Applied(empty, item), "renamed.png"); // an empty mask leaves the name alone

    TBatchMethodNewName method;
    method.Mask = "<Name>-x"; // <Name> is the old name; the extension is the current one
    // "photo" comes from the path and ".png" from NewName, giving "photo-x.png".
    EXPECT_EQ(Applied(method, item), "photo-x.png");
}

TEST(NewName, OnlyItemsTheConditionLetsThroughAreRenamed) {
    Items items;
    TRenInfo& photo = items.AddPath("/pics/photo.jpg");
    TRenInfo& text = items.AddPath("/pics/notes.txt");
    TBatchMethodNewName method;
    method.Mask = "x-<Name>";
    method.Condition->SetActive(true);
    method.Condition->SetPattern("photo");
    method.Apply(items.Refs, false, items.Context);
    // Only photo.jpg passes the condition, so notes.txt keeps its current name.
    EXPECT_EQ(photo.NewName, "x-photo.jpg");
    EXPECT_EQ(text.NewName, "notes.txt");
}

TEST(NewName, InvalidMaskMarksOnlyOkItemsThatPassTheCondition) {
    Items items;
    TRenInfo& passing = items.AddPath("/pics/photo.jpg");
    TRenInfo& failedBefore = items.AddPath("/pics/photo2.jpg");
    failedBefore.SetStatus(kStatusInvalidRegex);
    TRenInfo& filtered = items.AddPath("/pics/notes.txt");
    TBatchMethodNewName method;
    // "<Name" has no closing bracket, so the mask cannot be expanded.
    method.Mask = "<Name";
    method.Condition->SetActive(true);
    method.Condition->SetPattern("photo");
    method.Apply(items.Refs, false, items.Context);
    // Only the item that was OK and passes the condition gets the invalid-tag status, and its name
    // stays as it was.
    EXPECT_EQ(passing.Status, kStatusInvalidTag);
    EXPECT_EQ(passing.NewName, "photo.jpg");
    EXPECT_EQ(failedBefore.Status, kStatusInvalidRegex);
    EXPECT_EQ(filtered.Status, kStatusOk);
}

TEST(NewName, JsonFormKeysDefaultsAndWords) {
    TBatchMethodNewName method;
    method.Mask = "<Name>_x";
    method.TagPage = 3;
    method.ApplyTo = TApplyTo::NameAndExtension;
    const Json saved = method.SaveToJSON();
    // ordered_json keeps the keys in insertion order, so the dump can be compared as text;
    // apply-to is written as a lowercase word.
    EXPECT_EQ(saved.dump(),
              R"({"methodname":"newname","active":true,"mask":"<Name>_x","tagpage":3,"applyto":"nameandextension"})");

    TBatchMethodNewName loaded;
    loaded.LoadFromJSON(saved);
    EXPECT_EQ(loaded.Mask, "<Name>_x");
    EXPECT_EQ(loaded.TagPage, 3);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::NameAndExtension);

    // Missing keys and keys of another JSON type give the defaults; the apply-to word is read in any case.
    loaded.LoadFromJSON(Json::parse(R"({"mask":7,"tagpage":"3","applyto":"EXTENSION"})"));
    // "mask" is a number and "tagpage" a string, so they fall back to "" and 0.
    EXPECT_EQ(loaded.Mask, "");
    EXPECT_EQ(loaded.TagPage, 0);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Extension);
    loaded.LoadFromJSON(Json::object());
    // An empty object resets apply-to to Name instead of keeping the value loaded before.
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Name);
    // A trailing space is not trimmed, so the word is unknown and loading throws.
    EXPECT_THROW(loaded.LoadFromJSON(Json::parse(R"({"applyto":"name "})")), EBatchMethodError);
}

TEST(NewName, LegacyFormKeys) {
    TBatchMethodNewName method;
    // Quoted values let the ";" inside "a;b" stay in the mask, and the quoted "2" reads as a
    // number.
    method.LoadFromLegacyString(R"(methodname:"TRenMethod_NewName";mask:"a;b";tagpage:"2";applyto:"Extension";)");
    EXPECT_EQ(method.Mask, "a;b");
    EXPECT_EQ(method.TagPage, 2);
    EXPECT_EQ(method.ApplyTo, TApplyTo::Extension);

    // A tag page that is not a number gives 0, and a missing applyto gives Name.
    method.LoadFromLegacyString(R"(mask:"m";tagpage:"two";)");
    EXPECT_EQ(method.TagPage, 0);
    EXPECT_EQ(method.ApplyTo, TApplyTo::Name);

    TNameValueList list;
    method.TagPage = -4;
    method.SaveToStrings(list);
    // The legacy form leaves out methodname and writes the tag page as signed text.
    EXPECT_EQ(list.Pairs(), (std::vector<TNameValueList::Pair>{{"mask", "m"}, {"tagpage", "-4"}, {"applyto", "name"}}));
}

} // namespace
} // namespace qorv
