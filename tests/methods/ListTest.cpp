/*
 * Tests of the list method, which gives each item the line at its own position as its new name. An
 * item still uses up its line when it has an error or falls outside the condition. ApplyTo picks
 * whether the line replaces the name, the extension or both. A single "<" in any line turns every
 * line into a tag pattern. Further tests cover joining and splitting the line text on CR, LF and
 * CRLF, and the JSON and legacy stored forms, where all the lines are kept as one text.
 */
#include "methods/List.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "support/MethodItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

using test::Items;

// ---- Applying

TEST(ListMethod, LinesGoToItemsByPosition) {
    TBatchMethodList method;
    method.NewNames = {"x", "y", "z"};
    Items five({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    // Three lines for five items: the last two keep their names. The extension stays because the
    // line replaces only the name part here.
    method.Apply(five.Refs, true, five.Context);
    EXPECT_EQ(five.NewNames(), (Lines{"x.jpg", "y.jpg", "z.jpg", "d.jpg", "e.jpg"}));

    method.NewNames = {"1", "2", "3", "4", "5"};
    Items three({"a.jpg", "b.jpg", "c.jpg"});
    // With more lines than items, the extra lines are left unused.
    method.Apply(three.Refs, true, three.Context);
    EXPECT_EQ(three.NewNames(), (Lines{"1.jpg", "2.jpg", "3.jpg"}));
}

TEST(ListMethod, AnItemWithAnErrorStillUsesUpItsLine) {
    TBatchMethodList method;
    method.NewNames = {"x", "y", "z"};
    Items items({"a.jpg", "b.jpg", "c.jpg"});
    // The error is set before Apply. That item is not renamed, but "y" is still spent on it, so
    // "c.jpg" gets "z".
    items[1].SetStatus(kStatusAlreadyExists);
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items.NewNames(), (Lines{"x.jpg", "b.jpg", "z.jpg"}));
    EXPECT_EQ(items[1].Status, kStatusAlreadyExists);
}

TEST(ListMethod, ApplyToPicksThePart) {
    // An empty line with ApplyTo Name empties the name and leaves only ".jpg". With Extension,
    // "txt" replaces "md".
    const struct {
        TApplyTo ApplyTo;
        std::string Line, Name, Expected;
    } rows[] = {
        {TApplyTo::Name, "", "a.jpg", ".jpg"},
        {TApplyTo::Extension, "txt", "notes.md", "notes.txt"},
        {TApplyTo::NameAndExtension, "whole", "a.jpg", "whole"},
    };
    for (const auto& row : rows) {
        TBatchMethodList method;
        method.NewNames = {row.Line};
        method.ApplyTo = row.ApplyTo;
        Items items({row.Name});
        method.Apply(items.Refs, true, items.Context);
        EXPECT_EQ(items[0].NewName, row.Expected);
    }
}

TEST(ListMethod, OneAngleBracketMakesEveryLineATagPattern) {
    TBatchMethodList method;
    // "<bad" and "x>y" are unbalanced, so those items keep their names and get kStatusInvalidTag.
    // "plain" has no tag and is used as written.
    method.NewNames = {"[<Name>]", "<bad", "plain", "x>y"};
    Items items({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items.NewNames(), (Lines{"[a].jpg", "b.jpg", "plain.jpg", "d.jpg"}));
    EXPECT_EQ(items[1].Status, kStatusInvalidTag);
    EXPECT_EQ(items[3].Status, kStatusInvalidTag); // its brackets are not balanced either

    // Without any "<" the lines are taken as they stand.
    method.NewNames = {"a>b"};
    Items plain({"a.jpg"});
    method.Apply(plain.Refs, true, plain.Context);
    EXPECT_EQ(plain[0].NewName, "a>b.jpg");
    EXPECT_EQ(plain[0].Status, kStatusOk);
}

TEST(ListMethod, ItemsOutsideTheConditionKeepTheirNamesAndTheirLines) {
    TBatchMethodList method;
    method.NewNames = {"x", "y", "z"};
    // The inverted StartsWith test leaves out "b.jpg". It keeps its name, and its line "y" is
    // skipped, so "c.jpg" still gets "z".
    method.Condition->SetPattern("b");
    method.Condition->SetMatchType(TConditionMatchType::StartsWith);
    method.Condition->NotMatching = true;
    method.Condition->SetActive(true);
    Items items({"a.jpg", "b.jpg", "c.jpg"});
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items.NewNames(), (Lines{"x.jpg", "b.jpg", "z.jpg"}));
}

// ---- Text of the lines

TEST(ListMethod, TextOfTheLines) {
    // Each line ends with CRLF, the last one included. An empty list gives an empty text.
    EXPECT_EQ(StringListText({"a", "b"}), "a\r\nb\r\n");
    EXPECT_EQ(StringListText({}), "");
    // Splitting accepts CR, LF and CRLF. In "a\n\r\nb" the LF and the CRLF are two breaks, which
    // leaves an empty middle line. A final break ends the last line without adding another.
    const std::pair<std::string, Lines> rows[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"", {}},
    };
    for (const auto& [text, lines] : rows)
        EXPECT_EQ(SplitStringListText(text), lines) << text;
}

// ---- Stored forms

TEST(ListMethod, JsonStoresTheLinesAsOneText) {
    TBatchMethodList method;
    method.NewNames = {"a", "b"};
    method.ApplyTo = TApplyTo::Extension;
    const Json saved = method.SaveToJSON();
    // All the lines are stored as a single CRLF-joined text under "newnames".
    EXPECT_EQ(saved.dump(),
              "{\"methodname\":\"list\",\"active\":true,\"applyto\":\"extension\",\"newnames\":\"a\\r\\nb\\r\\n\"}");
    TBatchMethodList loaded;
    loaded.LoadFromJSON(saved);
    EXPECT_EQ(loaded.NewNames, (Lines{"a", "b"}));
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Extension);

    // An array under "newnames" is not read, which leaves an empty list. A missing "applyto"
    // resets ApplyTo to Name.
    loaded.LoadFromJSON(Json::parse(R"({"newnames": ["a"]})"));
    EXPECT_TRUE(loaded.NewNames.empty());
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Name);
}

TEST(ListMethod, LegacyFormEscapesLineBreaks) {
    TBatchMethodList method;
    method.NewNames = {"a;\"b", "c"};
    method.ApplyTo = TApplyTo::NameAndExtension;
    TNameValueList list;
    method.SaveToStrings(list);
    // The ";" and the quote are kept as they are in the saved value; only the line breaks are
    // escaped.
    EXPECT_EQ(list.Value("newnames"), "a;\"b$?$13$:$$?$10$:$c$?$13$:$$?$10$:$");

    TBatchMethodList loaded;
    loaded.LoadFromLegacyString(
        R"(methodname:"list";applyto:"nameandextension";newnames:"x$?$13$:$$?$10$:$y$?$59$:$z";)");
    // An escape code inside a line is turned back into its character, here giving "y;z".
    EXPECT_EQ(loaded.NewNames, (Lines{"x", "y;z"}));
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::NameAndExtension);
    loaded.LoadFromStrings(list);
    EXPECT_EQ(loaded.NewNames, method.NewNames);
}

} // namespace
} // namespace qorv
