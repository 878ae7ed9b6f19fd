/*
 * Tests the columns of the file list and the sorting built on them. MakeItemColumns builds items
 * whose metadata reader holds given tag values. TColumn turns an item into display text and sort
 * text according to its type number and field. TColumnList holds columns, reads and writes their
 * JSON form, and supplies the default and available sets. SortItemsByColumn and SortItemsByTag
 * reorder a list of items and record the last column sort in a TRunContext; the tests move from a
 * single column, through the stored form and whole lists, to sorting large mixed lists.
 */
#include "core/Columns.h"
#include "core/ItemSort.h"
#include "tags/TagSort.h"

#include "base/NaturalOrder.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "core/RunContext.h"
#include "metadata/MetaData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

// Builds an item whose reader holds the given name and value pairs, so custom columns and pattern
// sorts can find those values; the item is a file unless isFile is false.
std::unique_ptr<TRenInfo> MakeItemColumns(const std::string& path, bool isFile = true,
                                          const std::map<std::string, std::string>& metadata = {}) {
    auto item = std::make_unique<TRenInfo>(path, isFile);
    item->Reader = std::make_unique<TMetaData>();
    for (const auto& [name, value] : metadata)
        item->Reader->Values.AddValue(name, value);
    return item;
}

// Collects item names in list order; the sort tests expect names such as "IMG_9" for
// "/p/IMG_9.jpg", so Name holds the name without its extension.
std::vector<std::string> Names(const TRenInfoList& items) {
    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(item->Name);
    return names;
}

// Maps a list to its column type numbers so that a whole list can be compared in one expectation.
std::vector<int> Types(const TColumnList& list) {
    std::vector<int> types;
    for (const auto& column : list)
        types.push_back(column->ColumnType());
    return types;
}

// ---- One column

TEST(ColumnsColumn, TypeDecidesSortableAndCaption) {
    // Types 4 to 15 have fixed captions; types 0, 1 and 2 have none, and type 3 takes its caption
    // from its field, which the loop sets to "Model".
    const std::map<int, std::string> captions = {{4, "Error"},          {5, "Filename"},
                                                 {6, "New Filename"},   {7, "Path"},
                                                 {8, "New Path"},       {9, "Size"},
                                                 {10, "Created Date"},  {11, "New Created Date"},
                                                 {12, "Modified Date"}, {13, "New Modified Date"},
                                                 {14, "Extension"},     {15, "Index"}};
    // Only these types are expected to be unsortable; every other type from 0 to 15 sorts,
    // including the empty type 0 and type 3.
    const std::set<int> notSortable = {1, 2, 4, 6, 8, 11, 13};
    for (int type = 0; type <= 15; ++type) {
        SCOPED_TRACE(type);
        const TColumn column(static_cast<std::uint8_t>(type), type == 3 ? "Model" : "");
        EXPECT_EQ(column.Sortable(), notSortable.count(type) == 0);
        const auto caption = captions.find(type);
        EXPECT_EQ(column.Caption(), type == 3 ? "Model" : caption == captions.end() ? "" : caption->second);
        // Every column starts at width 150, whatever its type.
        EXPECT_EQ(column.Width(), 150);
    }
    TColumn column;
    EXPECT_EQ(column.ColumnType(), 0);
    EXPECT_EQ(column.Width(), 150);
    // IsDateColumn depends on the field: DateTimeOriginal and GPSDATESTAMP count as dates, while
    // the created-date column, which has no field, does not.
    column.SetType(kColumnCustom);
    column.SetField("DateTimeOriginal"); // the caption follows the field
    EXPECT_EQ(column.Caption(), "DateTimeOriginal");
    EXPECT_TRUE(column.IsDateColumn());
    EXPECT_FALSE(TColumn(kColumnCreatedDate, "").IsDateColumn());
    EXPECT_TRUE(TColumn(kColumnCustom, "GPSDATESTAMP").IsDateColumn());
    // SetWidth clamps to 30..1000: 29 and -5 become 30, while 1001 and 2^40 become 1000, so a very
    // large 64-bit width is never wrapped into a small int.
    for (const auto& [width, kept] : std::vector<std::pair<std::int64_t, int>>{
             {29, 30}, {30, 30}, {1000, 1000}, {1001, 1000}, {-5, 30}, {std::int64_t{1} << 40, 1000}}) {
        column.SetWidth(width);
        EXPECT_EQ(column.Width(), kept) << width;
    }
}

TEST(ColumnsColumn, ValuesOfACheckedAndAnUncheckedItem) {
    // Loads the status texts so that the error column can show "Invalid tag" for
    // kStatusInvalidTag.
    TLang::RefreshStatusTexts();
    auto file = MakeItemColumns("/photos/IMG_1.jpg", true, {{"Model", "X100"}});
    file->NewName = "new.jpg";
    file->NewFolder = "/out/";
    file->SetSize(1536);
    file->SetCreated(EncodeDateTime({2021, 5, 6, 10, 11, 12, 0}));
    file->SetModified(EncodeDateTime({2022, 1, 2, 3, 4, 5, 0}));
    file->SetNewCreated(EncodeDateTime({2023, 1, 1, 0, 0, 0, 0}));
    file->SetNewModified(EncodeDateTime({2024, 1, 1, 0, 0, 0, 0}));
    file->SetStatus(kStatusInvalidTag);
    file->Index = 41;
    // Expected text for each type on a checked file: dates print as year-month-day
    // hour:minute:second, path columns keep their trailing slash, and the index column shows Index
    // plus one, so 41 shows as 42.
    const std::vector<std::pair<int, std::string>> checked = {
        {0, ""},
        {3, "X100"},
        {4, "Invalid tag"},
        {5, "IMG_1.jpg"},
        {6, "new.jpg"},
        {7, "/photos/"},
        {8, "/out/"},
        {9, file->SizeText()},
        {10, "2021-05-06 10:11:12"},
        {11, "2023-01-01 00:00:00"},
        {12, "2022-01-02 03:04:05"},
        {13, "2024-01-01 00:00:00"},
        {14, ".jpg"},
        {15, "42"},
    };
    for (const auto& [type, value] : checked) {
        const TColumn column(static_cast<std::uint8_t>(type), type == 3 ? "Model" : "");
        EXPECT_EQ(column.GetValue(*file), value) << "type " << type;
    }
    // The size sort text is the raw byte count 1536, while the displayed size is whatever SizeText
    // gives.
    EXPECT_EQ(TColumn(kColumnSize, "").GetSortText(*file), "1536");

    // An unchecked item shows nothing in the new filename, new path, new created and new modified
    // columns (6, 8, 11, 13), but its current filename still shows.
    file->Checked = false;
    for (const int type : {6, 8, 11, 13})
        EXPECT_EQ(TColumn(static_cast<std::uint8_t>(type), "").GetValue(*file), "") << "type " << type;
    EXPECT_EQ(TColumn(kColumnFilename, "").GetValue(*file), "IMG_1.jpg");

    // A folder keeps its whole name, dot included, as its filename and has a size sort text of -1,
    // which the size sort below puts before every file; a custom column shows nothing for it.
    const auto folder = MakeItemColumns("/photos/My.Trip", false);
    EXPECT_EQ(TColumn(kColumnFilename, "").GetValue(*folder), "My.Trip");
    EXPECT_EQ(TColumn(kColumnSize, "").GetSortText(*folder), "-1");
    EXPECT_EQ(TColumn(kColumnCustom, "Model").GetValue(*folder), "");
}

// ---- Stored form

struct StoredColumnCase {
    // Each case pairs the JSON that is read with the JSON written back, together with the caption,
    // width and alignment read from it.
    const char* Stored;
    const char* Saved;
    const char* Caption;
    int Width;
    int Alignment;
};

TEST(ColumnsJson, ReadsAndWritesTheStoredForm) {
    // A missing width loads as 100, not the 150 of a new column, and widths clamp to 30..1000.
    // Only the exact string "right" gives alignment 1, while "Right" or a number leaves 0. A
    // fractional width of 250.7 is truncated to 250. Saved keys come in the order type, field,
    // width, align; an empty field and an alignment of 0 are left out.
    const StoredColumnCase cases[] = {
        {R"({"type": 9})", R"({"type": 9, "width": 100})", "Size", 100, 0},
        {R"({"type": 3, "field": "Model", "width": 10})", R"({"type": 3, "field": "Model", "width": 30})", "Model", 30,
         0},
        {R"({"width": 5000, "align": "right", "type": 12})", R"({"type": 12, "width": 1000, "align": "right"})",
         "Modified Date", 1000, 1},
        {R"({"type": 5, "align": "Right", "field": ""})", R"({"type": 5, "width": 100})", "Filename", 100, 0},
        {R"({"type": 7, "align": 1, "width": 250.7})", R"({"type": 7, "width": 250})", "Path", 250, 0},
        {R"({"type": 1})", R"({"type": 1, "width": 100})", "", 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        TColumn column;
        column.LoadFromJSON(Json::parse(c.Stored));
        EXPECT_EQ(column.Caption(), c.Caption);
        EXPECT_EQ(column.Width(), c.Width);
        EXPECT_EQ(column.Alignment(), c.Alignment);
        EXPECT_EQ(column.SaveToJSON(), Json::parse(c.Saved));
        EXPECT_EQ(column.SaveToJSON().dump(), Json::parse(c.Saved).dump()); // the key order too
    }
}

TEST(ColumnsJson, BadColumnsRaise) {
    // The type must be an integer from 0 to 15. A missing type is reported as -1, and 261 or
    // 4294967301 are reported in full rather than cut to a byte. A type that is not a number, a
    // field that is not a string, a width that is not a number, and an entry that is not an object
    // each raise a wrong-JSON-type error.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"type": 16})", "Invalid column type: 16"},
        {R"({"width": 100})", "Invalid column type: -1"},
        {R"({"type": -3})", "Invalid column type: -3"},
        {R"({"type": 261})", "Invalid column type: 261"}, // never wrapped into a byte
        {R"({"type": 4294967301})", "Invalid column type: 4294967301"},
        {R"({"type": "5"})", "Invalid type cast: column type has the wrong JSON type"},
        {R"({"type": 5, "field": 7})", "Invalid type cast: column field has the wrong JSON type"},
        {R"({"type": 5, "width": "wide"})", "Invalid type cast: column width has the wrong JSON type"},
        {R"(5)", "Invalid type cast: column entry has the wrong JSON type"},
    };
    for (const auto& [stored, message] : cases) {
        SCOPED_TRACE(stored);
        TColumn column;
        try {
            column.LoadFromJSON(Json::parse(stored));
            // Reaching this line means LoadFromJSON accepted a bad entry.
            ADD_FAILURE() << "no exception";
        } catch (const EDataFileError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(ColumnsJson, ListKeepsTheColumnsReadBeforeAnError) {
    // Null JSON leaves the list as it is, an object raises, and an array replaces the list; when
    // an entry is bad, the columns read before it stay and the later ones are never read.
    TColumnList list = TColumnList::CreateDefault();
    list.LoadFromJSON(Json());
    EXPECT_EQ(list.Count(), 4); // none leaves the list alone

    // The second entry, [], fails, so only type 5 remains and {"type": 7} after it is never read.
    EXPECT_THROW(list.LoadFromJSON(Json::parse(R"([{"type": 5}, [], {"type": 7}])")), EDataFileError);
    EXPECT_EQ(Types(list), std::vector<int>{5});
    EXPECT_THROW(list.LoadFromJSON(Json::parse(R"([{"type": 14}, {"type": 16}])")), EDataFileError);
    EXPECT_EQ(Types(list), std::vector<int>{14});
    EXPECT_THROW(list.LoadFromJSON(Json::object()), EDataFileError);

    list.LoadFromJSON(Json::array());
    EXPECT_EQ(list.Count(), 0);
}

TEST(ColumnsJson, ListsRoundTrip) {
    // Round trip for both the file set and the folder set, each with a custom column of width 77
    // added: the reloaded list saves the same JSON and has the same captions and alignments.
    for (const bool folderMode : {false, true}) {
        TColumnList list = TColumnList::CreateAvailable(folderMode);
        list.Add(std::make_unique<TColumn>(kColumnCustom, "DateTimeOriginal")).SetWidth(77);
        const Json saved = list.SaveToJSON();
        TColumnList again;
        again.LoadFromJSON(saved);
        EXPECT_EQ(again.SaveToJSON(), saved);
        ASSERT_EQ(again.Count(), list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(again.GetItem(i).Caption(), list.GetItem(i).Caption());
            EXPECT_EQ(again.GetItem(i).Alignment(), list.GetItem(i).Alignment());
        }
    }
}

// ---- Lists

TEST(ColumnsList, DefaultAndAvailableColumns) {
    // The default list is filename, new filename, path, error. The folder set is the file set
    // without extension (14) and size (9), and only the size column is right-aligned.
    EXPECT_EQ(Types(TColumnList::CreateDefault()), (std::vector<int>{5, 6, 7, 4}));
    const TColumnList files = TColumnList::CreateAvailable(false);
    EXPECT_EQ(Types(files), (std::vector<int>{5, 6, 7, 8, 4, 14, 10, 11, 12, 13, 15, 9}));
    for (const auto& column : files) {
        EXPECT_EQ(column->Width(), 150);
        EXPECT_EQ(column->Alignment(), column->ColumnType() == kColumnSize ? 1 : 0);
    }
    EXPECT_EQ(Types(TColumnList::CreateAvailable(true)), (std::vector<int>{5, 6, 7, 8, 4, 10, 11, 12, 13, 15}));

    // LoadDefaults replaces whatever the list held, so the size column added first is gone.
    TColumnList list;
    list.Add(std::make_unique<TColumn>(kColumnSize, ""));
    list.LoadDefaults();
    EXPECT_EQ(Types(list), (std::vector<int>{5, 6, 7, 4}));
}

TEST(ColumnsList, NewPathColumnAndLookups) {
    TColumnList list = TColumnList::CreateDefault();
    // Adding the new-path column twice appends it only once, at the end, and removing it twice is
    // equally harmless.
    list.AddNewPathColumn();
    list.AddNewPathColumn();
    EXPECT_EQ(Types(list), (std::vector<int>{5, 6, 7, 4, 8}));
    list.RemoveNewPathColumn();
    list.RemoveNewPathColumn();
    EXPECT_EQ(Types(list), (std::vector<int>{5, 6, 7, 4}));

    list.Add(std::make_unique<TColumn>(kColumnCustom, "Model"));
    list.Add(std::make_unique<TColumn>(kColumnCustom, "Make"));
    // Without a field, IndexOfType finds the first column of that type; with a field it also needs
    // an exact, case-sensitive match. A result of -1 means none, and FindByType then gives
    // nullptr.
    EXPECT_EQ(list.IndexOfType(kColumnCustom), 4);
    EXPECT_EQ(list.IndexOfType(kColumnCustom, "Make"), 5);
    EXPECT_EQ(list.IndexOfType(kColumnCustom, "make"), -1); // the field compares exactly
    EXPECT_EQ(list.IndexOfType(kColumnSize), -1);
    EXPECT_EQ(list.FindByType(kColumnCustom, "Make"), &list.GetItem(5));
    EXPECT_EQ(list.FindByType(kColumnSize), nullptr);
    // GetItem and Extract check their index and throw std::out_of_range outside 0..Count()-1.
    EXPECT_THROW(list.GetItem(6), std::out_of_range);
    EXPECT_THROW(list.Extract(-1), std::out_of_range);

    // Copies are deep.
    TColumnList copy = list;
    // Widening a column in the copy leaves the original at 150, and extracting from the copy still
    // leaves the original with six columns.
    copy.GetItem(0).SetWidth(500);
    EXPECT_EQ(list.GetItem(0).Width(), 150);
    EXPECT_EQ(copy.Extract(4)->Field(), "Model");
    EXPECT_EQ(list.Count(), 6);
}

// ---- Sorting

TEST(ColumnsSort, NaturalOrderBySizeAndByName) {
    // The context remembers the column and direction of the last sort that SortItemsByColumn
    // carried out.
    TRunContext context;
    TRenInfoList items;
    for (const char* name : {"IMG_10.jpg", "IMG_9.jpg", "big.jpg", "folder"})
        items.push_back(MakeItemColumns(std::string("/p/") + name, std::string(name) != "folder"));
    items[0]->SetSize(900);
    items[1]->SetSize(50);
    items[2]->SetSize(1536);

    // Sizes 50, 900 and 1536 put IMG_9 before IMG_10 and the folder first. By name the order big,
    // folder, IMG_9, IMG_10 shows that letters compare without regard to case and that digit runs
    // compare by value.
    ASSERT_TRUE(SortItemsByColumn(items, TColumn(kColumnSize, ""), false, context));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"folder", "IMG_9", "IMG_10", "big"}));
    ASSERT_TRUE(SortItemsByColumn(items, TColumn(kColumnFilename, ""), false, context));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"big", "folder", "IMG_9", "IMG_10"}));
    ASSERT_TRUE(SortItemsByColumn(items, TColumn(kColumnFilename, ""), true, context));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"IMG_10", "IMG_9", "folder", "big"}));
    ASSERT_TRUE(context.SortColumn.has_value());
    EXPECT_EQ(context.SortColumn->ColumnType(), kColumnFilename);
    EXPECT_TRUE(context.SortDescending);

    // A column that is not sortable changes nothing, not even the remembered sort.
    EXPECT_FALSE(SortItemsByColumn(items, TColumn(kColumnNewFilename, ""), false, context));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"IMG_10", "IMG_9", "folder", "big"}));
    EXPECT_EQ(context.SortColumn->ColumnType(), kColumnFilename);
    EXPECT_TRUE(context.SortDescending);
}

TEST(ColumnsSort, EqualItemsKeepTheirOrder) {
    TRunContext context;
    TRenInfoList items;
    for (int i = 0; i < 100; ++i)
        items.push_back(MakeItemColumns("/p/n" + std::to_string(i) + (i % 2 ? ".b" : ".a")));
    ASSERT_TRUE(SortItemsByColumn(items, TColumn(kColumnExtension, ""), false, context));
    for (std::size_t i = 0; i < 100; ++i) {
        // Below 50 the expected name is n(2i); from 50 on it is n(2(i-50)+1), so position 50 holds
        // n1 and position 99 holds n99.
        const int expected = i < 50 ? static_cast<int>(2 * i) : static_cast<int>(2 * (i - 50) + 1);
        EXPECT_EQ(items[i]->Name, "n" + std::to_string(expected));
    }
}

TEST(ColumnsSort, DateFieldsSortByTimeThenSubSeconds) {
    TRunContext context;
    TRenInfoList items;
    const auto add = [&](const char* name, std::map<std::string, std::string> metadata) {
        items.push_back(MakeItemColumns(std::string("/p/") + name + ".jpg", true, metadata));
    };
    add("late", {{"DateTimeOriginal", "2021:05:06 10:11:13"}});
    add("sub20", {{"DateTimeOriginal", "2021:05:06 10:11:12"}, {"SubSecTimeOriginal", "20"}});
    // The dash-and-T layout is expected to read as the same second as the colon layout, since
    // sub100 sorts among the rows from that second.
    add("sub100", {{"DateTimeOriginal", "2021-05-06T10:11:12"}, {"SubSecTimeOriginal", "100"}});
    add("sub2", {{"DateTimeOriginal", "2021:05:06 10:11:12"}, {"SubSecTimeOriginal", "2"}});
    add("early", {{"DateTimeOriginal", "1999:12:31 23:59:59"}});
    add("nodate", {{"DateTimeOriginal", "unknown"}});

    const TColumn column(kColumnCustom, "DateTimeOriginal");
    ASSERT_TRUE(SortItemsByColumn(items, column, false, context));
    // Sub-seconds compare as bytes, a prefix first: "100" < "2" < "20"; a text that is no date compares as
    // text, and digits sort before letters.
    EXPECT_EQ(Names(items), (std::vector<std::string>{"early", "sub100", "sub2", "sub20", "late", "nodate"}));
    ASSERT_TRUE(SortItemsByColumn(items, column, true, context));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"nodate", "late", "sub20", "sub2", "sub100", "early"}));

    // "DateTaken" keeps its sub-seconds under "DateTakenSubSecond", which decides before "SubSecTaken".
    TRenInfoList taken;
    // b is added first, so a coming out first shows that DateTakenSubSecond (4 before 5) decides,
    // even though SubSecTaken (9 against 1) would give the opposite order.
    taken.push_back(MakeItemColumns(
        "/p/b.jpg", true, {{"DateTaken", "2020:01:01 00:00:00"}, {"DateTakenSubSecond", "5"}, {"SubSecTaken", "1"}}));
    taken.push_back(MakeItemColumns(
        "/p/a.jpg", true, {{"DateTaken", "2020:01:01 00:00:00"}, {"DateTakenSubSecond", "4"}, {"SubSecTaken", "9"}}));
    ASSERT_TRUE(SortItemsByColumn(taken, TColumn(kColumnCustom, "DateTaken"), false, context));
    EXPECT_EQ(Names(taken), (std::vector<std::string>{"a", "b"}));
}

// Values chosen so that the date order and the text order disagree (a "utc" date, other date layouts, texts
// that are no dates): the comparison is then not a consistent order, and the sort must stay in bounds.
TEST(ColumnsSort, TenThousandMixedItemsByEveryColumnAndByAPattern) {
    TRunContext context;
    // A fixed seed keeps the ten thousand items the same on every run.
    std::mt19937 random(1234);
    // Dates in several layouts, one with a prefix, an empty text and texts that are not dates, so
    // that the date order and the text order disagree.
    const std::vector<std::string> dateValues = {
        "2021:05:06 10:11:12",       "utc2020:01:01 00:00:00", "abc",   "",
        "2019-07-08T09:10:11+02:00", "2021:05:06 10:11:12.5",  "zzz 1", "0000:00:00 00:00:00"};
    TRenInfoList items;
    for (int i = 0; i < 10000; ++i) {
        // About one item in ten is a folder, which gets no size and no extension.
        const bool isFile = random() % 10 != 0;
        const std::string name = std::string(random() % 2 ? "IMG_" : "img_") + std::to_string(random() % 3000) +
                                 (isFile ? (random() % 3 ? ".jpg" : ".PNG") : "");
        auto item = MakeItemColumns("/p/" + std::to_string(random() % 7) + "/" + name, isFile,
                                    {{"DateTimeOriginal", dateValues[random() % dateValues.size()]},
                                     {"SubSecTimeOriginal", std::to_string(random() % 3)},
                                     {"Model", random() % 2 ? "X" + std::to_string(random() % 20) : "x"}});
        if (isFile) item->SetSize(static_cast<std::int64_t>(random() % 5000));
        item->SetCreated(45000 + static_cast<double>(random() % 100000) / 1000);
        item->SetModified(45000 + static_cast<double>(random() % 100000) / 1000);
        item->Checked = random() % 2;
        item->Index = i;
        items.push_back(std::move(item));
    }
    // Pointers taken before sorting; expectSameItems checks that each sort only reorders the
    // items, losing or duplicating none.
    std::set<const TRenInfo*> before;
    for (const auto& item : items)
        before.insert(item.get());
    const auto expectSameItems = [&] {
        std::set<const TRenInfo*> after;
        for (const auto& item : items)
            after.insert(item.get());
        EXPECT_EQ(after, before);
    };

    std::vector<TColumn> columns;
    for (int type = 0; type <= 15; ++type)
        columns.emplace_back(static_cast<std::uint8_t>(type), "");
    columns.emplace_back(kColumnCustom, "DateTimeOriginal");
    columns.emplace_back(kColumnCustom, "Model");
    for (const TColumn& column : columns) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(column.Caption() + std::to_string(column.ColumnType()) + (descending ? " down" : " up"));
            // Each type from 0 to 15 and two custom fields are tried in both directions; the
            // return value must equal Sortable().
            EXPECT_EQ(SortItemsByColumn(items, column, descending, context), column.Sortable());
            expectSameItems();
            // Orders that are consistent come out fully sorted.
            if (column.Sortable() && !column.IsDateColumn()) {
                std::string previous = column.GetSortText(*items[0]);
                for (std::size_t i = 1; i < items.size(); ++i) {
                    std::string text = column.GetSortText(*items[i]);
                    const int order = NaturalCompare(previous, text);
                    ASSERT_TRUE(descending ? order >= 0 : order <= 0) << i;
                    previous = std::move(text);
                }
            }
        }
    }

    // A sort by a two-tag pattern must also keep the same set of items.
    SortItemsByTag(items, "<Model>_<DateTimeOriginal>", context);
    expectSameItems();
}

TEST(ColumnsSort, ByTagPattern) {
    TRunContext context;
    TRenInfoList items;
    // b and a share the Model x9 and c has x10. The pattern sort puts x9 before x10, and b stays
    // ahead of a because the descending filename sort left them in that order.
    items.push_back(MakeItemColumns("/p/c.jpg", true, {{"Model", "x10"}}));
    items.push_back(MakeItemColumns("/p/b.jpg", true, {{"Model", "x9"}}));
    items.push_back(MakeItemColumns("/p/a.jpg", true, {{"Model", "x9"}}));
    // A sort by pattern ends the last column sort: the list's next header click starts ascending.
    ASSERT_TRUE(SortItemsByColumn(items, TColumn(kColumnFilename, ""), true, context));
    SortItemsByTag(items, "<Model>", context);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_FALSE(context.SortColumn.has_value());

    // A pattern that cannot be prepared changes neither the order nor that memory.
    ASSERT_TRUE(SortItemsByColumn(items, TColumn(kColumnFilename, ""), false, context));
    try {
        SortItemsByTag(items, "<Model", context);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid tag");
    }
    EXPECT_EQ(Names(items), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(context.SortColumn.has_value());
}

} // namespace
} // namespace qorv
