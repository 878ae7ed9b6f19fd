/*
 * Checks how values turn into display text: file sizes with a unit, sizes scaled to a chosen unit,
 * millisecond durations split and spelled out, packed version numbers, and decimals with rounding
 * and trailing zeros dropped.
 */
#include "base/ValueTexts.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qorv {
namespace {

TEST(ValueTexts, FileSizeTextTable) {
    // Below 1024 the size stays in bytes; otherwise the unit comes from the whole byte count and
    // the value gets one decimal, so 1048575, one byte short of a megabyte, rounds to 1024.0 kb.
    const std::vector<std::pair<std::int64_t, std::string>> rows = {
        {0, "0 b"},
        {1023, "1023 b"},
        {1024, "1.0 kb"},
        {1536, "1.5 kb"},
        {1048575, "1024.0 kb"},
        {1048576, "1.0 mb"},
        {1073741824, "1.0 gb"},
        {1099511627776, "1.0 tb"},
        {5 * 1099511627776 / 2, "2.5 tb"},
    };
    for (const auto& [size, text] : rows)
        EXPECT_EQ(FileSizeText(size), text) << size;
}

TEST(ValueTexts, ScaledSizesByUnit) {
    // Unit 1 divides by 1024 and unit 2 by 1024 squared; unit 0 and an unknown unit such as 7
    // return the bytes unchanged.
    EXPECT_DOUBLE_EQ(ScaleFileSize(1536, 1), 1.5);
    EXPECT_DOUBLE_EQ(ScaleFileSize(3145728, 2), 3.0);
    EXPECT_DOUBLE_EQ(ScaleFileSize(1536, 0), 1536.0);
    EXPECT_DOUBLE_EQ(ScaleFileSize(1536, 7), 1536.0);
    EXPECT_EQ(FormatScaledSize(1536, 1), "1.5");
    EXPECT_EQ(FormatScaledSize(1000, 0), "1000.0");
}

TEST(ValueTexts, DurationsSplitAndText) {
    // 3723999 ms is 3723 whole seconds, that is 1 h 2 min 3 s, with the spare milliseconds
    // dropped; a negative input makes every part negative.
    const SplitDuration d = SplitMilliseconds(3723999);
    EXPECT_EQ(d.Hours, 1);
    EXPECT_EQ(d.Minutes, 2);
    EXPECT_EQ(d.Seconds, 3);
    const SplitDuration negative = SplitMilliseconds(-3723000);
    EXPECT_EQ(negative.Hours, -1);
    EXPECT_EQ(negative.Minutes, -2);
    EXPECT_EQ(negative.Seconds, -3);

    struct Row {
        int H, M, S;
        std::string Text;
    };
    // Only the leading unit takes a plural s, smaller units show even at zero once a larger one
    // shows, and all zeros give empty text.
    const std::vector<Row> rows = {
        {0, 0, 45, "45secs"},
        {0, 2, 5, "2mins, 5sec"},
        {1, 0, 0, "1hr, 0min, 0sec"},
        {2, 3, 1, "2hrs, 3min, 1sec"},
        {0, 0, 0, ""},
        {0, 1, 0, "1min, 0sec"},
        {0, 0, 1, "1sec"},
        {0, 12, 30, "12mins, 30sec"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DurationText(row.H, row.M, row.S), row.Text) << row.H << " " << row.M << " " << row.S;
}

TEST(ValueTexts, VersionToTextTable) {
    // Below the millions come two digits of minor and two of release: 4050300 is 4, 05, 03, giving
    // 4.05.3; a zero release is left out and the last two digits are ignored.
    const std::vector<std::pair<int, std::string>> rows = {
        {4190000, "4.19"}, {4190100, "4.19.1"},    {4050300, "4.05.3"},  {4190099, "4.19"},
        {1000000, "1.00"}, {12345678, "12.34.56"}, {4191200, "4.19.12"},
    };
    for (const auto& [version, text] : rows)
        EXPECT_EQ(VersionToText(version), text) << version;
    EXPECT_THROW(VersionToText(999999), EConvertError);
    EXPECT_THROW(VersionToText(0), EConvertError);
}

TEST(ValueTexts, DecimalsWithoutTrailingZerosAndGeneralNotation) {
    const struct {
        double Value;
        int Decimals;
        const char* Text;
    } rows[] = {
        {1.0 / 250, 2, "0"}, {5.6, 2, "5.6"},     {-2.0 / 3, 2, "-0.67"},      {50, 2, "50"},
        {-0.001, 2, "0"},    {5.65685, 1, "5.7"}, {1234567.5, 2, "1234567.5"}, {2.5, 0, "2"},
        {0.125, 2, "0.12"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FormatDecimals(row.Value, row.Decimals), row.Text) << row.Value;
    EXPECT_EQ(FormatDecimals(std::nan(""), 2), "");
    EXPECT_EQ(FormatGeneral(12.34), "12.34");
    EXPECT_EQ(FormatGeneral(52), "52");
    EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatGeneral(1e20), "1e+20");
    EXPECT_EQ(FormatGeneral(INFINITY), "");
}

} // namespace
} // namespace qorv
