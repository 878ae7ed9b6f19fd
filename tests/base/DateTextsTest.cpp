#include "base/DateTexts.h"

#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorv {
namespace {

TDateTime AtDateTexts(int y, int mo, int d, int h, int mi, int s) {
    return EncodeDateTime(DateTimeParts{y, mo, d, h, mi, s, 0});
}

TEST(DateTexts, IsoFormatAndParse) {
    const TDateTime value = AtDateTexts(2021, 5, 6, 10, 11, 12);
    EXPECT_EQ(FormatIsoDateTime(value), "2021-05-06 10:11:12");
    EXPECT_EQ(FormatDisplayDateTime(value), "2021-05-06 10:11:12");
    EXPECT_DOUBLE_EQ(ParseIsoDateTime("2021-05-06 10:11:12"), value);
    EXPECT_DOUBLE_EQ(ParseIsoDateTime("2021/05/06T10-11-12"), value); // the bytes between are not checked
    EXPECT_EQ(ParseIsoDateTime("2021-05-06 10:11"), 0);
    EXPECT_EQ(ParseIsoDateTime("2021-05-06 10:11:12Z"), 0);
    EXPECT_THROW(ParseIsoDateTime("2021-05-06 1x:11:12"), EConvertError);
    EXPECT_THROW(ParseIsoDateTime("2021-02-30 10:11:12"), EConvertError);
}

TEST(DateTexts, YyyyMmDd) {
    EXPECT_EQ(DateToYYYYMMDD(AtDateTexts(2024, 2, 9, 23, 59, 0)), "20240209");
    EXPECT_DOUBLE_EQ(YYYYMMDDToDate("20240209"), AtDateTexts(2024, 2, 9, 0, 0, 0));
    EXPECT_THROW(YYYYMMDDToDate("2024020"), EConvertError) << "a missing day byte reads as 0";
    EXPECT_THROW(YYYYMMDDToDate("20241301"), EConvertError);
    EXPECT_THROW(YYYYMMDDToDate("2024ab09"), EConvertError);
    EXPECT_DOUBLE_EQ(YYYYMMDDToDateDef("", 42), 42);
    EXPECT_DOUBLE_EQ(YYYYMMDDToDateDef("20240209", 42), AtDateTexts(2024, 2, 9, 0, 0, 0));
}

TEST(DateTexts, MetaDatesInLocalAndUniversalForms) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    struct Row {
        std::string Text;
        TDateTime Expected;
    };
    const std::vector<Row> rows = {
        {"2021:05:06 10:11:12", AtDateTexts(2021, 5, 6, 10, 11, 12)},
        {"2021-05-06T10:11:12+02:00", AtDateTexts(2021, 5, 6, 10, 11, 12)}, // the zone suffix is ignored
        {"  2021:05:06 10:11:12\n", AtDateTexts(2021, 5, 6, 10, 11, 12)},
        // Universal time takes the offset in force on its own date: summer +2, winter +1.
        {"UTC 2021:07:06 10:11:12", AtDateTexts(2021, 7, 6, 12, 11, 12)},
        {"utc2021:01:06 10:11:12", AtDateTexts(2021, 1, 6, 11, 11, 12)},
        {"UTC 2021:12:31 23:30:00", AtDateTexts(2022, 1, 1, 0, 30, 0)},
        {"2021:05:06", 0},           // too short
        {"UTC 2021:05:06 10:11", 0}, // too short once the marker is gone
        {"0000:00:00 00:00:00", 0},  // all zero
        {"2021:02:30 10:11:12", 0},  // no such day
        {"2021:05:06 xx:11:12", 0},  // not a number
        {"    :  :     :  :  ", 0},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(ParseMetaDateTime(row.Text), row.Expected) << row.Text;
}

TEST(DateTexts, MetaDatesInXmpForms) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    struct Row {
        std::string Text;
        TDateTime Expected;
    };
    const std::vector<Row> rows = {
        // Without seconds the zone's hours must not be read as seconds; the clock time is kept as written.
        {"2020-01-05T15:04+02:00", AtDateTexts(2020, 1, 5, 15, 4, 0)},
        {"2020-01-05T15:04-05:30", AtDateTexts(2020, 1, 5, 15, 4, 0)},
        {"2020-01-05T15:04Z", AtDateTexts(2020, 1, 5, 15, 4, 0)},
        {"2020-01-05T15:04", AtDateTexts(2020, 1, 5, 15, 4, 0)},
        {"2020-01-05T15:04:05.123Z", AtDateTexts(2020, 1, 5, 15, 4, 5)},
        {"2020-01-05T15:04:05+01:00", AtDateTexts(2020, 1, 5, 15, 4, 5)},
        // Partial dates are the start of their period.
        {"2020-01-05", AtDateTexts(2020, 1, 5, 0, 0, 0)},
        {"2020-01", AtDateTexts(2020, 1, 1, 0, 0, 0)},
        {" 2020\n", AtDateTexts(2020, 1, 1, 0, 0, 0)},
        {"UTC 2020-07-05T15:04Z", AtDateTexts(2020, 7, 5, 17, 4, 0)},
        // Not one of the forms, and too short for the fixed positions.
        {"2020-1", 0},
        {"2020-13", 0},
        {"2020-02-30", 0},
        {"2020-01-05T15", 0},
        {"2020-01-05 15:04", 0},
        {"2020-01-05T15:04+2", 0},
        {"2020-01-05T15:4Z", 0},
        {"2020-01-05T25:04Z", 0},
        {"0000", 0},
        {"20", 0},
        {"", 0},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(ParseMetaDateTime(row.Text), row.Expected) << row.Text;
}

} // namespace
} // namespace qorv
