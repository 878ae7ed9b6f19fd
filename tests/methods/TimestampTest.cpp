/*
 * Tests the timestamp method, which sets the chosen new created, accessed and modified stamps of
 * rename items from one source. The source can be an old stamp, a media date, the run's start
 * time, a metadata field, a fixed date, a shift of the current new stamp, or a date parsed from
 * the file or folder name with a pattern. StampedItem builds items the way a run prepares them,
 * and Method and PatternMethod build configured methods. Each test applies a method alone through
 * test::ApplyAlone or directly with Apply and a TRunContext. ScopedTimeZone pins the local zone
 * wherever calendar or daylight-saving rules affect the result. The last group checks the words
 * for stamps and changes and the JSON and legacy stored forms.
 */
#include "methods/Timestamp.h"

#include "base/DateTexts.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "support/MethodItems.h"
#include "support/ScopedTimeZone.h"
#include "tags/TagValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

// One bit per stamp. Bits combine with | into a TTimestampApplyToSet, and 0 selects no stamp.
constexpr auto kCreated = TimestampBit(TTimestampApplyTo::Created);
constexpr auto kAccessed = TimestampBit(TTimestampApplyTo::Accessed);
constexpr auto kModified = TimestampBit(TTimestampApplyTo::Modified);

// The defaults give midnight with no milliseconds.
TDateTime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    return EncodeDateTime({year, month, day, hour, minute, second, ms});
}

// Includes milliseconds so tests compare whole stamps as text, e.g. "2020-03-04 10:11:12.345".
std::string Text(TDateTime value) {
    return FormatDateTimePattern("yyyy-mm-dd hh:nn:ss.zzz", value);
}

// An item as a run prepares it: old stamps read from disk, new stamps equal to them, status OK.
std::unique_ptr<TRenInfo> StampedItem(const std::string& path, bool isFile = true) {
    auto item = std::make_unique<TRenInfo>(path, isFile);
    // NewName starts as the current name plus extension, as if no method had renamed the item yet.
    item->NewName = item->Name + item->Extension;
    // The three old stamps differ down to the millisecond, so a test can tell from the text which
    // source a new stamp came from.
    item->SetCreated(Date(2020, 1, 2, 3, 4, 5, 600));
    item->Accessed = Date(2020, 2, 3, 4, 5, 6, 700);
    item->SetModified(Date(2020, 3, 4, 10, 11, 12, 345));
    // New stamps start equal to the old ones; the "unchanged" expectations in later tests are
    // these copies.
    item->SetNewCreated(item->Created);
    item->NewAccessed = item->Accessed;
    item->SetNewModified(item->Modified);
    item->SetStatus(kStatusOk);
    return item;
}

// The items are owned here and reached by index for checks, or through Refs and Context for direct
// Apply calls.
test::Items StampedItems(const std::vector<std::string>& paths) {
    test::Items items;
    for (const std::string& path : paths)
        items.Take(StampedItem(path));
    return items;
}

// Defaults to the modified stamp alone, which is why most tests read only NewModified.
std::unique_ptr<TBatchMethodTimestamp> Method(TTimestampChange change, TTimestampApplyToSet stamps = kModified) {
    auto method = std::make_unique<TBatchMethodTimestamp>();
    method->Change = change;
    method->Stamps = stamps;
    return method;
}

std::unique_ptr<TBatchMethodTimestamp> PatternMethod(TTimestampChange change, const std::string& pattern) {
    auto method = Method(change);
    method->Pattern = pattern;
    return method;
}

// ---- Sources

TEST(Timestamp, TakesTheNewValueFromEachSource) {
    TRunContext run;
    // BatchNow is the run's fixed start time, used by the Now change.
    run.BatchNow = Date(2024, 5, 6, 7, 8, 9);
    const std::string unchanged = "2020-03-04 10:11:12.345";
    struct Case {
        TTimestampChange Change;
        bool WithMediaDate;
        std::string MetadataField;
        std::string Expected;
    };
    // Created and Accessed copy those old stamps into NewModified, and Modified leaves it as it
    // was. Image uses the item's media date and leaves the stamp unchanged when there is none.
    // Metadata reads the named field from the item's reader; a missing field, an empty field name
    // or a value that is not a date leave the stamp unchanged. In every case the status stays OK.
    const std::vector<Case> cases = {
        {TTimestampChange::Created, false, "", "2020-01-02 03:04:05.600"},
        {TTimestampChange::Accessed, false, "", "2020-02-03 04:05:06.700"},
        {TTimestampChange::Modified, false, "", unchanged},
        {TTimestampChange::Image, true, "", "2019-08-07 06:05:04.000"},
        {TTimestampChange::Image, false, "", unchanged},
        {TTimestampChange::Now, false, "", "2024-05-06 07:08:09.000"},
        {TTimestampChange::Metadata, false, "datetimeoriginal", "2018-11-12 13:14:15.000"},
        {TTimestampChange::Metadata, false, "missingfield", unchanged},
        {TTimestampChange::Metadata, false, "", unchanged},
        {TTimestampChange::Metadata, false, "notadate", unchanged},
    };
    for (const Case& c : cases) {
        auto item = StampedItem("/photos/a.jpg");
        if (c.WithMediaDate) item->EditDetails().MediaDate = Date(2019, 8, 7, 6, 5, 4);
        item->Reader = std::make_unique<TMetaData>();
        // Stored with colons between the date parts, and read as 12 November 2018 13:14:15.
        item->Reader->AddValue("datetimeoriginal", "2018:11:12 13:14:15");
        item->Reader->AddValue("notadate", "sometime");
        auto method = Method(c.Change);
        method->MetadataField = c.MetadataField;
        method->Apply({item.get()}, true, run);
        EXPECT_EQ(Text(item->NewModified), c.Expected)
            << TBatchMethodTimestamp::ChangeToStr(c.Change) << " " << c.MetadataField;
        // The display text of the new stamp is kept in step with its value.
        EXPECT_EQ(item->NewModifiedText(), FormatDisplayDateTime(item->NewModified));
        EXPECT_EQ(item->Status, kStatusOk);
    }
}

TEST(Timestamp, SetsTheChosenStampsFromTheOldOnes) {
    auto item = StampedItem("/photos/a.jpg");
    item->SetNewCreated(Date(2001, 1, 1)); // changed by an earlier method
    // The source is the old created stamp, 2020-01-02 03:04:05.600, not the new one from an
    // earlier method; only the chosen accessed and modified stamps take it.
    auto method = Method(TTimestampChange::Created, kAccessed | kModified);
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(Text(item->NewCreated), "2001-01-01 00:00:00.000"); // not chosen
    EXPECT_EQ(Text(item->NewAccessed), "2020-01-02 03:04:05.600");
    EXPECT_EQ(Text(item->NewModified), "2020-01-02 03:04:05.600");

    // Reusing the method with only created chosen copies the old modified stamp into NewCreated.
    method->Stamps = kCreated;
    method->Change = TTimestampChange::Modified;
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(Text(item->NewCreated), "2020-03-04 10:11:12.345");
    EXPECT_EQ(item->NewCreatedText(), FormatDisplayDateTime(item->NewCreated));
}

TEST(Timestamp, WithoutStampsChangesNothing) {
    auto item = StampedItem("/photos/a.jpg");
    // An empty stamp set changes none of the three new stamps, even with Now, and leaves the
    // status OK.
    auto method = Method(TTimestampChange::Now, 0);
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(item->NewCreated, item->Created);
    EXPECT_EQ(item->NewAccessed, item->Accessed);
    EXPECT_EQ(item->NewModified, item->Modified);
    EXPECT_EQ(item->Status, kStatusOk);
}

TEST(Timestamp, ActsOnEveryCheckedItemWhateverTheCondition) {
    test::Items items = StampedItems({"/a/x.jpg", "/a/y.jpg"});
    items[1].Checked = false;
    // Hour, Minute and Second keep their defaults, so the date lands at midnight.
    auto method = Method(TTimestampChange::Absolute);
    method->Year = 2022;
    method->Month = 2;
    method->Day = 3;
    // No name matches this pattern, yet the checked first item still gets the date while the
    // unchecked second one keeps its stamp. Checked filters the items, the condition does not.
    method->Condition->SetPattern("nothing has this");
    method->Condition->SetActive(true);
    method->Apply(items.Refs, false, items.Context);
    EXPECT_EQ(Text(items[0].NewModified), "2022-02-03 00:00:00.000");
    EXPECT_EQ(items[1].NewModified, items[1].Modified);
    EXPECT_EQ(items[0].Status, kStatusOk);
    EXPECT_EQ(items[1].Status, kStatusOk);
}

TEST(Timestamp, ChangeNowGivesEveryItemTheRunStart) {
    test::Items items = StampedItems({"/a/x.jpg", "/a/y.jpg", "/b/z.jpg"});
    items.Context.BatchNow = Date(2023, 3, 3, 3, 3, 3, 3);
    auto method = Method(TTimestampChange::Now, kCreated | kAccessed | kModified);
    // Every item, in any folder, gets the same BatchNow, milliseconds included, in all three
    // stamps.
    method->Apply(items.Refs, false, items.Context);
    for (const auto& item : items.Owned) {
        EXPECT_EQ(item->NewCreated, items.Context.BatchNow);
        EXPECT_EQ(item->NewAccessed, items.Context.BatchNow);
        EXPECT_EQ(item->NewModified, items.Context.BatchNow);
    }
}

// ---- Absolute

TEST(Timestamp, AnInvalidAbsoluteDateMarksEveryOkItem) {
    struct Case {
        int Year, Month, Day, Hour, Minute, Second;
    };
    // Each case has a field out of range or a day its month lacks: month 13, 0 or -1, 31 April, 29
    // February 2021, hour 24, minute 60, day 0, and years -1 and 65535.
    const std::vector<Case> invalid = {
        {2021, 13, 1, 0, 0, 0}, {2021, 0, 1, 0, 0, 0},  {2021, 4, 31, 0, 0, 0}, {2021, 2, 29, 0, 0, 0},
        {-1, 1, 1, 0, 0, 0},    {2021, 1, 1, 24, 0, 0}, {2021, 1, 1, 0, 60, 0}, {65535, 1, 1, 0, 0, 0},
        {2021, 1, 0, 0, 0, 0},  {2021, -1, 1, 0, 0, 0},
    };
    // A bad absolute date marks every item whose status was OK, checked or not. The unchecked
    // second item is marked too, the third keeps its earlier kStatusInvalidTag, and no stamp
    // changes.
    for (const Case& c : invalid) {
        test::Items items = StampedItems({"/a/x.jpg", "/a/y.jpg", "/a/z.jpg"});
        items[1].Checked = false;
        items[2].SetStatus(kStatusInvalidTag);
        auto method = Method(TTimestampChange::Absolute, kCreated | kModified);
        method->Year = c.Year;
        method->Month = c.Month;
        method->Day = c.Day;
        method->Hour = c.Hour;
        method->Minute = c.Minute;
        method->Second = c.Second;
        method->Apply(items.Refs, false, items.Context);
        const std::string label = std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day) +
                                  " " + std::to_string(c.Hour) + ":" + std::to_string(c.Minute);
        EXPECT_EQ(items[0].Status, kStatusInvalidTimestamp) << label;
        EXPECT_EQ(items[1].Status, kStatusInvalidTimestamp) << label;
        EXPECT_EQ(items[2].Status, kStatusInvalidTag) << label;
        EXPECT_EQ(items[0].NewModified, items[0].Modified) << label;
    }
}

TEST(Timestamp, AbsoluteDateReadsItsNumbersAsUnsigned16Bit) {
    auto item = StampedItem("/a/x.jpg");
    auto method = Method(TTimestampChange::Absolute);
    // 65536 + 2021 is 67557. Read as an unsigned 16-bit number, it loses the 65536 and leaves
    // 2021, a valid year, so the item stays OK.
    method->Year = 65536 + 2021; // wraps to 2021
    method->Month = 12;
    method->Day = 31;
    method->Hour = 23;
    method->Minute = 59;
    method->Second = 59;
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(Text(item->NewModified), "2021-12-31 23:59:59.000");
    EXPECT_EQ(item->Status, kStatusOk);
}

// ---- Relative

TEST(Timestamp, RelativeMovesYearsAndMonthsAlongTheCalendar) {
    const test::ScopedTimeZone zone("UTC");
    struct Case {
        TDateTime Start;
        int Year, Month, Day, Hour, Minute, Second;
        std::string Expected;
    };
    // Years and months move along the calendar and clamp the day to the length of the target
    // month. 31 January plus a month gives 28 February 2021 or 29 February 2024, and 29 February
    // 2024 plus a year gives 28 February 2025. With all fields negative: 1 January 2021 minus a
    // year and two months is 1 November 2019, minus three days is 29 October, and minus 4 h 5 min
    // 6 s is 28 October 19:54:54.
    const std::vector<Case> cases = {
        {Date(2021, 1, 31, 9, 30), 0, 1, 0, 0, 0, 0, "2021-02-28 09:30:00.000"},
        {Date(2024, 1, 31, 9, 30), 0, 1, 0, 0, 0, 0, "2024-02-29 09:30:00.000"},
        {Date(2024, 2, 29, 9, 30), 1, 0, 0, 0, 0, 0, "2025-02-28 09:30:00.000"},
        {Date(2021, 3, 31), 0, -1, 0, 0, 0, 0, "2021-02-28 00:00:00.000"},
        // Months before days: 31 January + 1 month + 1 day is 1 March, not 29 February.
        {Date(2021, 1, 31), 0, 1, 1, 0, 0, 0, "2021-03-01 00:00:00.000"},
        {Date(2021, 6, 15, 12), 0, 0, 1, 0, 0, 0, "2021-06-16 12:00:00.000"},
        {Date(2021, 6, 15, 12), 0, 0, 0, 24, 0, 0, "2021-06-16 12:00:00.000"},
        {Date(2021, 12, 31, 23, 59, 59, 500), 0, 0, 0, 0, 0, 1, "2022-01-01 00:00:00.500"},
        {Date(2021, 1, 1), -1, -2, -3, -4, -5, -6, "2019-10-28 19:54:54.000"},
        {Date(2021, 1, 1), 0, 0, 0, 0, 90, 0, "2021-01-01 01:30:00.000"},
    };
    for (const Case& c : cases) {
        auto item = StampedItem("/a/x.jpg");
        // Relative shifts the current new stamp, not the old one.
        item->SetNewModified(c.Start);
        auto method = Method(TTimestampChange::Relative);
        method->Year = c.Year;
        method->Month = c.Month;
        method->Day = c.Day;
        method->Hour = c.Hour;
        method->Minute = c.Minute;
        method->Second = c.Second;
        test::ApplyAlone(*method, {item.get()}, false);
        EXPECT_EQ(Text(item->NewModified), c.Expected) << Text(c.Start);
        EXPECT_EQ(item->Status, kStatusOk);
    }
}

TEST(Timestamp, RelativeBeyondTheCalendarStopsTheRunWithStatus114) {
    const test::ScopedTimeZone zone("UTC");
    test::Items items = StampedItems({"/a/first.jpg", "/a/overflow.jpg", "/a/later.jpg"});
    // One year after 9999-06-01 lies beyond the calendar, so this stamp fails.
    items[1].SetNewCreated(Date(9999, 6, 1));
    auto method = Method(TTimestampChange::Relative, kCreated | kModified);
    method->Year = 1;
    method->Day = 1;
    // Shifting by one year and one day moves the first item's created stamp from 2020-01-02 to
    // 2021-01-03. Items handled before the failing one keep status OK.
    method->Apply(items.Refs, false, items.Context);

    EXPECT_EQ(Text(items[0].NewCreated), "2021-01-03 03:04:05.600");
    EXPECT_EQ(items[0].Status, kStatusOk);
    // The failing stamp keeps its value; the item's other stamp is still shifted.
    EXPECT_EQ(Text(items[1].NewCreated), "9999-06-01 00:00:00.000");
    EXPECT_EQ(Text(items[1].NewModified), "2021-03-05 10:11:12.345");
    EXPECT_EQ(items[1].Status, kStatusInvalidTimestamp);
    // Later items are left alone, but marked.
    EXPECT_EQ(items[2].NewCreated, items[2].Created);
    EXPECT_EQ(items[2].NewModified, items[2].Modified);
    EXPECT_EQ(items[2].Status, kStatusInvalidTimestamp);
}

// Days keep the clock time across a change of daylight-saving time; hours, minutes and seconds are elapsed
// time, as in the date offsets of tags.
TEST(Timestamp, RelativeShiftsAcrossDaylightSavingChanges) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        TDateTime Start;
        int Month, Day, Hour;
        std::string Expected;
    };
    // Spring: one day from 27 March 12:00 gives 28 March 12:00, but 24 hours give 13:00, because
    // only 23 hours separate the two noons. 01:30 plus an hour skips the missing hour and gives
    // 03:30. Autumn: 24 hours from 30 October 12:00 end at 11:00, because that day has 25 hours. A
    // month from 28 February also keeps 12:00.
    const std::vector<Case> cases = {
        // Spring: the night of 28 March 2021 loses an hour.
        {Date(2021, 3, 27, 12), 0, 1, 0, "2021-03-28 12:00:00.000"},
        {Date(2021, 3, 27, 12), 0, 0, 24, "2021-03-28 13:00:00.000"},
        {Date(2021, 3, 28, 1, 30), 0, 0, 1, "2021-03-28 03:30:00.000"},
        {Date(2021, 2, 28, 12), 1, 0, 0, "2021-03-28 12:00:00.000"},
        // Autumn: the night of 31 October 2021 gains one.
        {Date(2021, 10, 30, 12), 0, 1, 0, "2021-10-31 12:00:00.000"},
        {Date(2021, 10, 30, 12), 0, 0, 24, "2021-10-31 11:00:00.000"},
        {Date(2021, 10, 31, 12), 0, -1, 0, "2021-10-30 12:00:00.000"},
        // Away from a change a day and 24 hours agree.
        {Date(2021, 7, 10, 12), 0, 1, 0, "2021-07-11 12:00:00.000"},
        {Date(2021, 7, 10, 12), 0, 0, 24, "2021-07-11 12:00:00.000"},
    };
    for (const Case& c : cases) {
        auto item = StampedItem("/a/x.jpg");
        item->SetNewModified(c.Start);
        auto method = Method(TTimestampChange::Relative);
        method->Month = c.Month;
        method->Day = c.Day;
        method->Hour = c.Hour;
        test::ApplyAlone(*method, {item.get()}, false);
        EXPECT_EQ(Text(item->NewModified), c.Expected)
            << Text(c.Start) << " +" << c.Month << "m " << c.Day << "d " << c.Hour << "h";
    }
}

// 02:30 on 28 March 2021 falls in the hour Berlin skips. Both the fixed date and the date parsed
// from the name still keep 02:30 as written.
TEST(Timestamp, FixedAndParsedDatesIgnoreDaylightSavingChanges) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    auto item = StampedItem("/a/2021-03-28 0230.jpg");
    auto method = Method(TTimestampChange::Absolute, kCreated);
    method->Year = 2021;
    method->Month = 3;
    method->Day = 28;
    method->Hour = 2;
    method->Minute = 30;
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(Text(item->NewCreated), "2021-03-28 02:30:00.000");

    // The pattern has no seconds, so NewModified keeps the current 12.345 and only the parsed
    // parts replace their fields.
    auto parsed = PatternMethod(TTimestampChange::FileNamePattern, "<Year>-<Month>-<Day> <Hour><Min>");
    test::ApplyAlone(*parsed, {item.get()}, false);
    EXPECT_EQ(Text(item->NewModified), "2021-03-28 02:30:12.345");
    EXPECT_EQ(item->Status, kStatusOk);
}

// ---- Dates read from names

TEST(Timestamp, PreparesTheDatePatternAsALiteralExpression) {
    struct Case {
        std::string Pattern;
        std::string Expression;
        TBatchMethodTimestamp::TDateGroups Groups;
    };
    // Text outside tags is lowercased, and regex special characters get a backslash. <Year>,
    // <Month>, <Day>, <Hour>, <Min> and <Sec>, in any letter case, become digit groups: up to four
    // digits for the year and two for the others. <Minute> is not a tag, so it stays as the
    // literal word "minute". Groups holds each field's zero-based capture index in the order Year,
    // Month, Day, Hour, Minute, Second, with -1 when a field is absent.
    const std::vector<Case> cases = {
        {"IMG_<Year><Month><Day>", R"(img_(\d{1,4})(\d{1,2})(\d{1,2}))", {0, 1, 2, -1, -1, -1}},
        {"<Day>.<Month>.<Year>", R"((\d{1,2})\.(\d{1,2})\.(\d{1,4}))", {2, 1, 0, -1, -1, -1}},
        {"<Sec>s <MIN>m <hour>h", R"((\d{1,2})s (\d{1,2})m (\d{1,2})h)", {-1, -1, -1, 2, 1, 0}},
        {"<Minute>(a+b)|[c]*?^$\\{d}", R"(minute\(a\+b\)\|\[c\]\*\?\^\$\\\{d\})", {-1, -1, -1, -1, -1, -1}},
        {"x<year>-y", R"(x(\d{1,4})-y)", {0, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        TBatchMethodTimestamp method;
        method.Pattern = c.Pattern;
        EXPECT_EQ(method.PrepareDatePattern(), kStatusOk) << c.Pattern;
        EXPECT_EQ(method.DateExpression(), c.Expression) << c.Pattern;
        const auto& g = method.DateGroups();
        EXPECT_EQ((std::vector<int>{g.Year, g.Month, g.Day, g.Hour, g.Minute, g.Second}),
                  (std::vector<int>{c.Groups.Year, c.Groups.Month, c.Groups.Day, c.Groups.Hour, c.Groups.Minute,
                                    c.Groups.Second}))
            << c.Pattern;
    }
    TBatchMethodTimestamp unbalanced;
    // An unmatched < or >, or an extra >, makes preparation fail with kStatusInvalidTag.
    for (const char* pattern : {"a<b", "a>b", "<Year>>"}) {
        unbalanced.Pattern = pattern;
        EXPECT_EQ(unbalanced.PrepareDatePattern(), kStatusInvalidTag) << pattern;
    }
}

TEST(Timestamp, ReadsDatesFromFileNamesWithThePattern) {
    struct Case {
        std::string Pattern;
        std::string Path;
        std::string Expected; // the new modification time
        int Status;
    };
    const std::string unchanged = "2020-03-04 10:11:12.345";
    // Parsed fields replace their parts and the rest comes from the current stamp: <Hour><Min> on
    // "shot 1230" gives 12:30 on the old date, still with 12.345 seconds. An impossible date
    // (month 13, 29 February 2021, year 0) gives kStatusInvalidTimestamp. No match gives
    // kStatusPatternNotFound, and a bad pattern gives kStatusInvalidTag.
    const std::vector<Case> cases = {
        {"<Year>-<Month>-<Day>", "/p/Holiday 2021-07-04 beach.jpg", "2021-07-04 10:11:12.345", kStatusOk},
        {"<Day>.<Month>.<Year>", "/p/x 04.07.2021.jpg", "2021-07-04 10:11:12.345", kStatusOk},
        {"<Day>.<Month>.<Year>", "/p/x 04-07-2021.jpg", unchanged, kStatusPatternNotFound},
        {"<Hour><Min>", "/p/shot 1230.jpg", "2020-03-04 12:30:12.345", kStatusOk},
        {"IMG_<Year><Month><Day>_<Hour><Min><Sec>", "/p/img_20210704_235958.jpg", "2021-07-04 23:59:58.345", kStatusOk},
        {"<Year>-<Month>-<Day>", "/p/2021-13-04.jpg", unchanged, kStatusInvalidTimestamp},
        {"<Year>-<Month>-<Day>", "/p/2021-02-29.jpg", unchanged, kStatusInvalidTimestamp},
        {"<Year>-<Month>-<Day>", "/p/0-01-01.jpg", unchanged, kStatusInvalidTimestamp},
        // The name without its extension: the extension is never read.
        {"<Year>", "/p/x.2021", unchanged, kStatusPatternNotFound},
        {"a<b", "/p/2021.jpg", unchanged, kStatusInvalidTag},
    };
    for (const Case& c : cases) {
        // The second item only shares the run; the checks use the first.
        test::Items items = StampedItems({c.Path, "/p/2019-01-01.jpg"});
        auto method = PatternMethod(TTimestampChange::FileNamePattern, c.Pattern);
        method->Apply(items.Refs, false, items.Context);
        EXPECT_EQ(Text(items[0].NewModified), c.Expected) << c.Pattern << " on " << c.Path;
        EXPECT_EQ(items[0].Status, c.Status) << c.Pattern << " on " << c.Path;
    }
}

TEST(Timestamp, AnInvalidDateFromANameCarriesTheDateInItsDetail) {
    auto item = StampedItem("/p/2021-13-04.jpg");
    auto method = PatternMethod(TTimestampChange::FileNamePattern, "<Year>-<Month>-<Day>");
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(item->Status, kStatusInvalidTimestamp);
    // The detail shows the date as it was built, with the unparsed time parts taken from the
    // current stamp.
    EXPECT_EQ(item->StatusDetail, "Invalid date/timestamp : \"2021-13-04 10:11:12.345\"");
}

TEST(Timestamp, ReadsFolderNamesAndFolderItems) {
    auto file = StampedItem("/photos/2020-05-06 trip/x.jpg");
    // DirNamePattern reads the name of the folder holding the file, "2020-05-06 trip".
    auto method = PatternMethod(TTimestampChange::DirNamePattern, "<Year>-<Month>-<Day>");
    test::ApplyAlone(*method, {file.get()}, false);
    EXPECT_EQ(Text(file->NewModified), "2020-05-06 10:11:12.345");

    auto folder = StampedItem("/photos/trip 2019-08-09.backup", false);
    // For a folder item, FileNamePattern reads the folder's own name.
    auto byName = PatternMethod(TTimestampChange::FileNamePattern, "<Year>-<Month>-<Day>");
    test::ApplyAlone(*byName, {folder.get()}, false);
    EXPECT_EQ(Text(folder->NewModified), "2019-08-09 10:11:12.345");
}

TEST(Timestamp, AStatusSetBeforeKeepsTheNameFromBeingRead) {
    auto item = StampedItem("/p/2021-07-04.jpg");
    // A status other than OK set earlier keeps the name from being read, and that status stays.
    item->SetStatus(kStatusInvalidRegex);
    auto method = PatternMethod(TTimestampChange::FileNamePattern, "<Year>-<Month>-<Day>");
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(item->NewModified, item->Modified);
    EXPECT_EQ(item->Status, kStatusInvalidRegex);
}

TEST(Timestamp, AnExpressionThatDoesNotCompileGivesStatus117) {
    auto item = StampedItem("/p/2021-07-04.jpg");
    // An empty pattern gives an expression the matcher rejects, so the status is
    // kStatusInvalidRegex with the matcher's message as detail, and no stamp changes.
    auto method = PatternMethod(TTimestampChange::FileNamePattern, "");
    test::ApplyAlone(*method, {item.get()}, false);
    EXPECT_EQ(item->Status, kStatusInvalidRegex);
    EXPECT_EQ(item->StatusDetail, "empty expression");
    EXPECT_EQ(item->NewModified, item->Modified);
}

// ---- Stored words and forms

TEST(Timestamp, ConvertsStampSetsAndChangesToTheirWords) {
    // Words are read in any order and letter case, separated by commas or spaces. They are written
    // back as created, accessed, modified, joined by commas. Empty text and the empty set map to
    // each other.
    EXPECT_EQ(TBatchMethodTimestamp::StrToStamps("modified,created"), kCreated | kModified);
    EXPECT_EQ(TBatchMethodTimestamp::StampsToStr(kCreated | kModified), "created,modified");
    EXPECT_EQ(TBatchMethodTimestamp::StrToStamps("Accessed, MODIFIED created"), kCreated | kAccessed | kModified);
    EXPECT_EQ(TBatchMethodTimestamp::StrToStamps(""), 0);
    EXPECT_EQ(TBatchMethodTimestamp::StampsToStr(0), "");
    // Each of the ten change values round-trips through its word; reading ignores letter case.
    for (int i = 0; i <= 9; ++i) {
        const auto change = static_cast<TTimestampChange>(i);
        EXPECT_EQ(TBatchMethodTimestamp::StrToChange(TBatchMethodTimestamp::ChangeToStr(change)), change);
    }
    EXPECT_EQ(TBatchMethodTimestamp::StrToChange("FileNamePattern"), TTimestampChange::FileNamePattern);

    // Unknown words and values throw EBatchMethodError. The message shows the word lowercased, or
    // the value's number; for the set 8, it shows the index of its set bit, 3.
    const std::vector<std::pair<std::function<void()>, std::string>> errors = {
        {[] { TBatchMethodTimestamp::StrToStamps("created,changed"); }, "TimestanmpApplyTo not recognized (changed)"},
        {[] { TBatchMethodTimestamp::StrToChange("Later"); }, "TimestanmpChnage not recognized (later)"},
        {[] { TBatchMethodTimestamp::StrToChange(""); }, "TimestanmpChnage not recognized ()"},
        {[] { TBatchMethodTimestamp::StampsToStr(8); }, "Unknown TimestanmpApplyTo (3)"},
        {[] { TBatchMethodTimestamp::ChangeToStr(static_cast<TTimestampChange>(10)); },
         "Unknown TimestanmpChange (10)"},
    };
    for (const auto& [call, message] : errors) {
        try {
            call();
            ADD_FAILURE() << "no error for " << message;
        } catch (const EBatchMethodError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(Timestamp, SavesNumbersOnlyForAbsoluteAndRelative) {
    // The bits are combined in a different order from the one "applyto" is written in.
    auto method = Method(TTimestampChange::Relative, kModified | kCreated);
    method->Year = -1;
    method->Month = 2;
    method->Day = 3;
    method->Hour = 4;
    method->Minute = 5;
    method->Second = -6;
    method->Pattern = "<Year>";
    method->MetadataField = "datetimeoriginal";
    // Negative numbers are kept, and pattern and metadatafield are written even when the change
    // does not use them.
    const Json saved = method->SaveToJSON();
    EXPECT_EQ(saved.dump(), R"({"methodname":"timestamp","active":true,"applyto":"created,modified",)"
                            R"("change":"relative","year":-1,"month":2,"day":3,"hour":4,"minute":5,"second":-6,)"
                            R"("pattern":"<Year>","metadatafield":"datetimeoriginal"})");
    TBatchMethodTimestamp loaded;
    loaded.LoadFromJSON(saved);
    EXPECT_EQ(loaded.SaveToJSON(), saved);

    // With Metadata, the six number keys are left out.
    method->Change = TTimestampChange::Metadata;
    EXPECT_EQ(method->SaveToJSON().dump(),
              R"({"methodname":"timestamp","active":true,"applyto":"created,modified","change":"metadata",)"
              R"("pattern":"<Year>","metadatafield":"datetimeoriginal"})");
}

TEST(Timestamp, ReadsMissingKeysAsDefaultsButRequiresTheChange) {
    TBatchMethodTimestamp method;
    // Missing keys take defaults: no stamps and an empty metadata field. The change word ignores
    // letter case, a number stored as text ("5") reads as 0, and an empty pattern loads as
    // "<Year>-<Month>-<Day>".
    method.LoadFromJSON(Json{{"change", "Absolute"}, {"year", 2020}, {"month", "5"}, {"pattern", ""}});
    EXPECT_EQ(method.Stamps, 0);
    EXPECT_EQ(method.Change, TTimestampChange::Absolute);
    EXPECT_EQ(method.Year, 2020);
    EXPECT_EQ(method.Month, 0);
    EXPECT_EQ(method.Pattern, "<Year>-<Month>-<Day>");
    EXPECT_EQ(method.MetadataField, "");

    try {
        // With no change key, the empty change word is not recognised, so loading throws.
        method.LoadFromJSON(Json{{"applyto", "modified"}});
        FAIL() << "no error";
    } catch (const EBatchMethodError& error) {
        EXPECT_STREQ(error.what(), "TimestanmpChnage not recognized ()");
    }
}

TEST(Timestamp, LegacyFormRoundTripsWithoutTheMetadataField) {
    TBatchMethodTimestamp method;
    method.MetadataField = "kept";
    // The legacy form carries no metadata field, so MetadataField keeps its earlier value. An hour
    // of "x" reads as 0, and the missing pattern key gives the default pattern.
    method.LoadFromLegacyString(R"(methodname:"timestamp";applyto:"modified,created";change:"absolute";)"
                                R"(year:"2021";month:"7";day:"4";hour:"x";minute:"30";second:"15";)");
    EXPECT_EQ(method.Stamps, kCreated | kModified);
    EXPECT_EQ(method.Change, TTimestampChange::Absolute);
    EXPECT_EQ((std::vector<int>{method.Year, method.Month, method.Day, method.Hour, method.Minute, method.Second}),
              (std::vector<int>{2021, 7, 4, 0, 30, 15}));
    EXPECT_EQ(method.Pattern, "<Year>-<Month>-<Day>");
    EXPECT_EQ(method.MetadataField, "kept");

    TNameValueList saved;
    // Numbers are written as text, in the same key order as JSON, without methodname or
    // metadatafield.
    method.SaveToStrings(saved);
    EXPECT_EQ(saved.Pairs(), (std::vector<TNameValueList::Pair>{{"applyto", "created,modified"},
                                                                {"change", "absolute"},
                                                                {"year", "2021"},
                                                                {"month", "7"},
                                                                {"day", "4"},
                                                                {"hour", "0"},
                                                                {"minute", "30"},
                                                                {"second", "15"},
                                                                {"pattern", "<Year>-<Month>-<Day>"}}));

    // As in JSON, the numbers are written only for Absolute and Relative.
    method.Change = TTimestampChange::DirNamePattern;
    TNameValueList withoutNumbers;
    method.SaveToStrings(withoutNumbers);
    EXPECT_EQ(withoutNumbers.Pairs(),
              (std::vector<TNameValueList::Pair>{
                  {"applyto", "created,modified"}, {"change", "dirnamepattern"}, {"pattern", "<Year>-<Month>-<Day>"}}));
}

} // namespace
} // namespace qorv
