/*
 * Tests the free functions that compute single tag values: strict integer parsing, unquoting,
 * number widths, run counters, folder counters, random values, date offsets and formats, sizes,
 * substrings, words, e-mail entries, folder names and file content. Counters read their position
 * from the index they get and the run's item list and RunItemCount from a TRunContext. MakeRun
 * builds that list and count the way a run would, and Values calls a counter once per item, in
 * order. Config is reset around each test because zero padding and skipping of unchecked items
 * come from it. Tests that depend on local time pin Europe/Berlin with ScopedTimeZone.
 */
#include "tags/TagValues.h"

#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "support/ScopedTimeZone.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

namespace qorv {
namespace {

using test::ScopedTimeZone;
using test::TempDir;

class TagValuesTest : public ::testing::Test {
protected:
    void SetUp() override { Config().SetDefaults(); }
    void TearDown() override { Config().SetDefaults(); }

    // A run of n file items; the listed ones unchecked. RunItemCount follows "rename.incnr.skipunchecked".
    void MakeRun(int n, std::set<int> unchecked = {}, const std::string& folder = "/a/Pics/") {
        // Clearing first lets one test call MakeRun several times. RunItems points at the
        // fixture's own list, so the context stays valid as long as items_ does.
        items_.clear();
        for (int i = 0; i < n; ++i) {
            items_.push_back(std::make_unique<TRenInfo>(folder + "f" + std::to_string(i) + ".jpg", true));
            items_.back()->Checked = !unchecked.count(i);
        }
        context_.RunItems = &items_;
        // The count is taken from Config at this call, so IncNrSkipUnchecked must be set before
        // MakeRun. With skipping on, five items with one unchecked give 4.
        context_.RunItemCount = static_cast<std::uint32_t>(Config().IncNrSkipUnchecked ? n - unchecked.size() : n);
    }

    using Counter = std::string (*)(int, TRenInfo&, const TTagParams&, const TRunContext&);
    // Every counter has the same signature, so one helper walks items_ and passes each position as
    // the index.
    std::vector<std::string> Values(Counter counter, const TTagParams& params) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < items_.size(); ++i)
            out.push_back(counter(static_cast<int>(i), *items_[i], params, context_));
        return out;
    }

    TRenInfoList items_;
    TRunContext context_;
};

// Only an optional sign followed by digits within the int32 range is accepted. Empty text, a lone
// sign, a leading blank, a decimal, or a value one past either limit throws EConvertError.
// TagIntDef returns its default instead of throwing.
TEST_F(TagValuesTest, StrictIntegersAcceptOnlySignAndDigitsWithin32Bits) {
    const std::pair<const char*, std::int32_t> good[] = {
        {"12", 12}, {"-5", -5}, {"+7", 7}, {"007", 7}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(StrictTagInt(text), value) << text;
    for (const char* bad : {"", "x", "1.5", " 1", "2147483648", "-2147483649", "99999999999999999999999", "-"})
        EXPECT_THROW(StrictTagInt(bad), EConvertError) << bad;
    EXPECT_EQ(TagIntDef("x", 9), 9);
}

// A leading quote starts a quoted value that ends at the next single quote, and a doubled quote
// stands for one quote character. Text after the closing quote is dropped, and a missing closing
// quote keeps the rest. Text that does not start with a quote comes back unchanged.
TEST_F(TagValuesTest, UnquoteKeepsUnquotedTextAndReadsDoubledQuotes) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("a:b")", "a:b"},  {R"("a""b")", "a\"b"},  {R"("ab"cd)", "ab"},
        {R"("open)", "open"}, {R"(x"y")", R"(x"y")"}, {"", ""},
        {R"("")", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UnquoteTagValue(in), out) << in;
}

// The length of the first parameter sets the width, so 000 and abc both give three digits. The
// sign goes before the zeros, a value wider than the width is not cut, and a huge width is capped
// at 4096.
TEST_F(TagValuesTest, NumberWidthAndZeroPadding) {
    EXPECT_EQ(FormatNumberWidth(7, {}), "7");
    EXPECT_EQ(FormatNumberWidth(7, {"000"}), "007");
    EXPECT_EQ(FormatNumberWidth(7, {"abc"}), "007");
    EXPECT_EQ(FormatNumberWidth(-7, {"000"}), "-007");
    EXPECT_EQ(FormatNumberWidth(1234, {"7"}), "1234");
    EXPECT_EQ(FormatNumberWidth(1, {std::string(100000, '0')}).size(), 4096u);

    // Here 5 pads to five and a run of zeros, up to ten of them, pads to its own length. 10, 1,
    // 3a, an empty string and eleven zeros leave 42 unchanged.
    const std::pair<const char*, const char*> pads[] = {
        {"5", "00042"}, {"000", "042"}, {"0000000000", "0000000042"}, {"", "42"},
        {"10", "42"},   {"3a", "42"},   {"00000000000", "42"},        {"1", "42"},
    };
    for (const auto& [param, out] : pads)
        EXPECT_EQ(ZeroPadValue("42", param), out) << param;
    EXPECT_EQ(ZeroPadValue("ab", "4"), "00ab"); // not checked for being a number
}

// With zero padding on, values are padded to the width of the run's last value: ten items end at
// 10, so 1 prints as 01. Parameters are start and step, so start 5 with step 5 ends at 50 and the
// first value prints as 05. A start written as 001 also sets a width of three.
TEST_F(TagValuesTest, IncreasingCounterPadsToTheLastValue) {
    MakeRun(10);
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i)
        expected.push_back((i < 10 ? "0" : "") + std::to_string(i));
    EXPECT_EQ(Values(IncNrValue, {}), expected);
    EXPECT_EQ(Values(IncNrValue, {"001"}).front(), "001");
    EXPECT_EQ(Values(IncNrValue, {"001"}).back(), "010");
    EXPECT_EQ(Values(IncNrValue, {"5", "5"}).front(), "05");
    EXPECT_EQ(Values(IncNrValue, {"5", "5"}).back(), "50");

    Config().IncNrZeroPadding = false;
    EXPECT_EQ(Values(IncNrValue, {}).front(), "1");
    EXPECT_EQ(Values(IncNrValue, {}).back(), "10");
}

// Item 2 is unchecked: it shows the value the next checked item will get and does not advance the
// counter, so no value passes the count of 4. Switch moves through its parameters the same way, so
// the unchecked item repeats a.
TEST_F(TagValuesTest, CountersSkipUncheckedItems) {
    Config().IncNrSkipUnchecked = true;
    MakeRun(5, {2});
    ASSERT_EQ(context_.RunItemCount, 4u);
    EXPECT_EQ(Values(IncNrValue, {}), (std::vector<std::string>{"1", "2", "3", "3", "4"}));
    EXPECT_EQ(Values(DecNrValue, {}), (std::vector<std::string>{"4", "3", "2", "2", "1"}));
    EXPECT_EQ(Values(SwitchValue, {"a", "b"}), (std::vector<std::string>{"a", "b", "a", "a", "b"}));
}

// Hex uses upper-case digits and pads to the width of the last value: 20 items end at 14 hex, so 1
// prints as 01 and 10 as 0A.
TEST_F(TagValuesTest, OtherCounters) {
    MakeRun(20);
    const auto hex = Values(IncHexValue, {"1", "1"});
    EXPECT_EQ(hex.front(), "01");
    EXPECT_EQ(hex[9], "0A");
    EXPECT_EQ(hex.back(), "14");
    Config().IncNrZeroPadding = false;
    EXPECT_EQ(Values(IncHexValue, {"1", "1"}).front(), "1");

    // After Z the letters go on as AA, AB. A lower-case start gives lower-case values, and a step
    // of 2 skips a letter each time.
    MakeRun(28);
    const auto alpha = Values(IncAlphaValue, {});
    EXPECT_EQ(alpha[0], "A");
    EXPECT_EQ(alpha[25], "Z");
    EXPECT_EQ(alpha[26], "AA");
    EXPECT_EQ(alpha[27], "AB");
    MakeRun(3);
    EXPECT_EQ(Values(IncAlphaValue, {"a", "2"}), (std::vector<std::string>{"a", "c", "e"}));
    // A Roman start of 0 gives empty text for the zero value. DecNr counts down to 1 from the run
    // size.
    EXPECT_EQ(Values(IncRomanValue, {"1999"}).front(), "MCMXCIX");
    EXPECT_EQ(Values(IncRomanValue, {"0"}), (std::vector<std::string>{"", "I", "II"}));
    EXPECT_EQ(Values(DecNrValue, {}), (std::vector<std::string>{"3", "2", "1"}));

    // Switch wraps to its first parameter after the last one and gives empty text when it has no
    // parameters.
    MakeRun(5);
    EXPECT_EQ(Values(SwitchValue, {"a", "b", "c"}), (std::vector<std::string>{"a", "b", "c", "a", "b"}));
    EXPECT_EQ(Values(SwitchValue, {}).front(), "");
}

// Start and step go through strict parsing, so text that is not an integer throws rather than
// falling back to a default. IncAlpha takes a letter as start, but its step must still be an
// integer.
TEST_F(TagValuesTest, CounterParametersMustBeIntegers) {
    MakeRun(2);
    for (Counter counter : {IncNrValue, DecNrValue, IncHexValue, IncRomanValue}) {
        EXPECT_THROW(counter(0, *items_[0], {"x"}, context_), EConvertError);
        EXPECT_THROW(counter(0, *items_[0], {"1", "1.5"}, context_), EConvertError);
    }
    EXPECT_THROW(IncAlphaValue(0, *items_[0], {"A", "b"}, context_), EConvertError);
}

TEST_F(TagValuesTest, CountersStayWideAndWrapWithoutOverflow) {
    MakeRun(1);
    // With 70000 items Inc Nr pads to five digits and DecNr starts at 70000.
    context_.RunItemCount = 70000; // beyond 16 bits: neither the count nor the width wraps
    EXPECT_EQ(IncNrValue(0, *items_[0], {}, context_), "00001");
    EXPECT_EQ(DecNrValue(0, *items_[0], {}, context_), "70000");

    // Extreme starts and steps over a huge run compute in 64 bits; the last value's width wraps silently.
    context_.RunItemCount = 0xFFFFFFFFu;
    EXPECT_NO_THROW(IncNrValue(0, *items_[0], {"2147483647", "2147483647"}, context_));
    EXPECT_NO_THROW(DecNrValue(0, *items_[0], {"-2147483648", "-2147483648"}, context_));
    EXPECT_NO_THROW(IncHexValue(0, *items_[0], {"-2147483648", "2147483647"}, context_));
    // A step of 0 keeps the start value, and a negative hex value is printed with its sign before
    // the zero padding.
    EXPECT_EQ(IncHexValue(0, *items_[0], {"-5", "0"}, context_), "-05");
    // Thousands repeat "M" at most 4096 times; 9223372036854775807 ends in 807, "DCCCVII".
    EXPECT_EQ(RomanNumeral(INT64_MAX), std::string(4096, 'M') + "DCCCVII");
}

// Counters are kept per exact folder path, so /a/Pics and /a/pics count separately, even with
// their files interleaved.
TEST_F(TagValuesTest, FolderCounterCountsPerExactFolderPath) {
    TFolderCounters& counters = context_.FolderCounters;
    Config().IncNrZeroPadding = false;
    std::vector<std::unique_ptr<TRenInfo>> files;
    for (const char* path : {"/a/Pics/1.jpg", "/a/pics/1.jpg", "/a/Pics/2.jpg", "/a/pics/2.jpg", "/a/Pics/3.jpg"})
        files.push_back(std::make_unique<TRenInfo>(path, true));
    std::vector<std::string> values;
    for (auto& file : files)
        values.push_back(IncNrDirValue(*file, {}, context_));
    EXPECT_EQ(values, (std::vector<std::string>{"1", "1", "2", "2", "3"}));

    // After Clear, start 10 with step 5 on one folder gives 10 and then 15.
    counters.Clear(); // a new run starts every folder again
    EXPECT_EQ(IncNrDirValue(*files[4], {"10", "5"}, context_), "10");
    EXPECT_EQ(IncNrDirValue(*files[4], {"10", "5"}, context_), "15");

    counters.Clear();
    Config().IncNrZeroPadding = true;
    // With padding on, the width comes from the item's FileCount: 12 files means two digits.
    files[0]->FileCount = 12;
    EXPECT_EQ(IncNrDirValue(*files[0], {}, context_), "01");

    Config().IncNrSkipUnchecked = true;
    files[1]->Checked = false;
    // With skipping on, an unchecked item gives 0 and creates no counter, so only the folder of
    // the first file is counted.
    EXPECT_EQ(IncNrDirValue(*files[1], {}, context_), "0");
    EXPECT_EQ(counters.Count(), 1u); // the unchecked item touched no counter
}

// RandValue adds each result to the passed set and draws a value that is not in it while unused
// values remain in the range.
TEST_F(TagValuesTest, RandomNumbersStayUniqueWhileTheRangeAllows) {
    std::unordered_set<std::int64_t> used;
    std::set<std::string> firstThree;
    for (int i = 0; i < 3; ++i)
        firstThree.insert(RandValue(used, {"1", "3"}));
    EXPECT_EQ(firstThree, (std::set<std::string>{"1", "2", "3"}));
    // The range is used up: the fourth value repeats one of them instead of looping.
    EXPECT_TRUE(firstThree.count(RandValue(used, {"1", "3"})));

    EXPECT_EQ(RandValue(used, {"5", "5"}), "5"); // min at or above max always gives min
    // A minimum above the maximum also gives the minimum.
    EXPECT_EQ(RandValue(used, {"9", "-3"}), "9");
    EXPECT_EQ(RandValue(used, {"7", "1000"}).size(), 4u);
    EXPECT_THROW(RandValue(used, {"x"}), EConvertError);

    // Many values in a narrow range: bounded work, values stay in the range.
    std::unordered_set<std::int64_t> many;
    // The range 0 to 10 holds eleven values, yet 5000 draws all finish and stay within it, because
    // draws repeat once the range is used up.
    for (int i = 0; i < 5000; ++i) {
        const int value = std::stoi(RandValue(many, {"0", "10"}));
        ASSERT_TRUE(value >= 0 && value <= 10);
    }
}

// The default length is 8, built from the letters a to y, so z never appears even in 300 letters.
// A negative length falls back to 8, 0 gives empty text, a huge length is capped at 4096, and text
// that is not an integer throws.
TEST_F(TagValuesTest, RandomLetters) {
    const std::string text = RandStrValue({});
    EXPECT_EQ(text.size(), 8u);
    EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxy"), std::string::npos);
    EXPECT_EQ(RandStrValue({"-3"}).size(), 8u);
    EXPECT_EQ(RandStrValue({"0"}), "");
    EXPECT_EQ(RandStrValue({"2000000000"}).size(), 4096u);
    EXPECT_EQ(RandStrValue({"300"}).find('z'), std::string::npos);
    EXPECT_THROW(RandStrValue({"eight"}), EConvertError);
}

// Builds a TDateTime from calendar parts with zero milliseconds, for the date tests below.
TDateTime AtTagValues(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime(DateTimeParts{y, mo, d, h, mi, s, 0});
}

// An offset is a list of signed amounts, each followed by a lower-case unit letter: y, m for
// months, d, h, or n for minutes. An amount without a sign is skipped. An amount without a letter
// uses the default unit passed in, and the unit goes back to that default after each amount.
TEST_F(TagValuesTest, DateOffsetsAcrossDaylightSavingChanges) {
    ScopedTimeZone zone("Europe/Berlin"); // clocks go 02:00 -> 03:00 on 2024-03-31, 03:00 -> 02:00 on 2024-10-27
    struct Case {
        TDateTime From;
        const char* Offset;
        TDateUnit Unit;
        const char* Expected;
    };
    const Case cases[] = {
        {AtTagValues(2024, 3, 30, 12), "+1d", TDateUnit::None, "2024-03-31 12:00:00"}, // a day keeps the clock time
        {AtTagValues(2024, 10, 26, 12), "+1d", TDateUnit::None, "2024-10-27 12:00:00"},
        {AtTagValues(2024, 3, 31, 1, 30), "+1h", TDateUnit::None, "2024-03-31 03:30:00"}, // an hour is elapsed time
        {AtTagValues(2024, 3, 31, 1, 30), "+90n", TDateUnit::None, "2024-03-31 04:00:00"},
        {AtTagValues(2024, 10, 27, 1, 30), "+2h", TDateUnit::None, "2024-10-27 02:30:00"},
        {AtTagValues(2024, 2, 29, 10), "+1m", TDateUnit::None, "2024-03-29 10:00:00"},
        {AtTagValues(2024, 1, 31, 10), "+1m", TDateUnit::None, "2024-02-29 10:00:00"}, // clamped to the month's end
        {AtTagValues(2024, 2, 29, 10), "-1y", TDateUnit::None, "2023-02-28 10:00:00"},
        {AtTagValues(2024, 3, 1), "-1d", TDateUnit::None, "2024-02-29 00:00:00"},
        {AtTagValues(2024, 1, 1), "+1d+2h", TDateUnit::None, "2024-01-02 02:00:00"},
        {AtTagValues(2024, 1, 1), "+1d2h", TDateUnit::None,
         "2024-01-02 00:00:00"}, // an amount without sign shifts nothing
        {AtTagValues(2024, 1, 1), "1d", TDateUnit::None, "2024-01-01 00:00:00"},
        {AtTagValues(2024, 1, 1), "+3", TDateUnit::None, "2024-01-01 00:00:00"},     // no letter, no default unit
        {AtTagValues(2024, 1, 1), "+3", TDateUnit::Days, "2024-01-04 00:00:00"},     // the default unit
        {AtTagValues(2024, 1, 1), "+1D", TDateUnit::None, "2024-01-01 00:00:00"},    // letters are lower case only
        {AtTagValues(2024, 1, 1), "+1m+1", TDateUnit::Hours, "2024-02-01 01:00:00"}, // unit reset after each amount
        {AtTagValues(2024, 1, 1), "+0d", TDateUnit::None, "2024-01-01 00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTimeIso(ApplyDateOffset(c.From, c.Offset, c.Unit)), c.Expected) << c.Offset;

    // Each parameter is applied in turn, and parameters that shift nothing are skipped: +1 day and
    // then -2h from 2024-01-01 00:00 give 2024-01-01 22:00.
    EXPECT_EQ(FormatDateTimeIso(ApplyDateOffsets(AtTagValues(2024, 1, 1), {"x", "+1", "-2h", "yy"}, TDateUnit::Days)),
              "2024-01-01 22:00:00");
    // Crossing day 0 keeps the clock time (the stored fraction changes its sign there).
    EXPECT_EQ(FormatDateTimeIso(ApplyDateOffset(1.25, "-2d", TDateUnit::None)), "1899-12-29 06:00:00");
    // Months and years move within the years 1 to 9999.
    EXPECT_EQ(FormatDateTimeIso(ApplyDateOffset(AtTagValues(2024, 12, 31), "+7975y", TDateUnit::None)),
              "9999-12-31 00:00:00");
    // One more year passes 9999 and throws EConvertError. So does one more month before year 1,
    // and so do amounts too large to apply.
    EXPECT_THROW(ApplyDateOffset(AtTagValues(2024, 12, 31), "+7976y", TDateUnit::None), EConvertError);
    EXPECT_EQ(FormatDateTimeIso(ApplyDateOffset(AtTagValues(2024, 1, 31), "-24276m", TDateUnit::None)),
              "0001-01-31 00:00:00");
    EXPECT_THROW(ApplyDateOffset(AtTagValues(2024, 1, 31), "-24277m", TDateUnit::None), EConvertError);
    EXPECT_THROW(ApplyDateOffset(AtTagValues(2024, 1, 1), "+99999y", TDateUnit::None), EConvertError);
    EXPECT_THROW(ApplyDateOffset(AtTagValues(2024, 1, 1), "-99999999999999999999d", TDateUnit::None), EConvertError);
    EXPECT_THROW(ApplyDateOffset(AtTagValues(2024, 1, 1), "+9999999999999h", TDateUnit::None), EConvertError);
}

// The first parameter is the format and later ones are offsets. An empty or blank format uses the
// default passed as the third argument.
TEST_F(TagValuesTest, DateValuesAndPatterns) {
    ScopedTimeZone zone("Europe/Berlin");
    const TDateTime date = AtTagValues(2024, 3, 30, 14, 5, 9); // a Saturday, the day before the clocks change
    // In formats, nn is minutes, m right after an hour is also minutes, quoted text is copied as
    // it is, and am/pm switches to a 12-hour clock: 14 becomes 02 pm.
    const std::pair<TTagParams, const char*> cases[] = {
        {{}, "2024-03-30"},
        {{"  "}, "2024-03-30"},
        {{"dd.mm.yy"}, "30.03.24"},
        {{"YYYY-MM-DD"}, "2024-03-30"}, // the format is lower-cased first
        {{"yyyy-mm-dd", "+1d"}, "2024-03-31"},
        {{"", "-1y"}, "2023-03-30"},
        {{"hh:mm"}, "14:05"}, // m right after an hour means minutes
        {{"h-n-s"}, "14-5-9"},
        {{"ddd dddd mmm mmmm"}, "Sat Saturday Mar March"},
        {{"d/m"}, "30/3"},
        {{"hh am/pm"}, "02 pm"},
        {{"'yyyy' yyyy"}, "yyyy 2024"},
        {{"yyyy-mm-dd hh:nn", "+1d"}, "2024-03-31 14:05"},
        {{"yyyy", "+1"}, "2024"}, // an offset without its letter does nothing here
        {{"5"}, "5"},
    };
    for (const auto& [params, expected] : cases)
        EXPECT_EQ(FormatDateValue(params, date, "yyyy-mm-dd"), expected) << (params.empty() ? "" : params[0]);
    // A date of 0 gives empty text rather than a formatted day 0.
    EXPECT_EQ(FormatDateValue({}, 0, "yyyy-mm-dd"), "");
    EXPECT_EQ(FormatDateValue({}, date, "hh-nn-ss"), "14-05-09");
}

TEST_F(TagValuesTest, DateParts) {
    // A time part has two digits by default, and a one-letter format drops the leading zero. For
    // the year, yy and 00 give two digits, and an offset parameter leaves the year unchanged.
    EXPECT_EQ(FormatTimePart(5, {}), "05");
    EXPECT_EQ(FormatTimePart(5, {"h"}), "5");
    EXPECT_EQ(FormatTimePart(5, {"hh"}), "05");
    EXPECT_EQ(FormatYear(2024, {}), "2024");
    EXPECT_EQ(FormatYear(2024, {"yy"}), "24");
    EXPECT_EQ(FormatYear(2024, {"00"}), "24");
    EXPECT_EQ(FormatYear(2025, {"+1"}), "2025");

    // 0 gives the month number without padding, and 00 or +1 give two digits. X and x forms give
    // month names, long for four letters and short otherwise, and the rows fix the case each form
    // produces. Empty text, 5 and mm give nothing.
    const std::pair<const char*, const char*> months[] = {
        {"0", "3"},     {"00", "03"},      {"+1", "03"},  {"Xx", "Mar"}, {"xxx", "mar"},
        {"XXX", "MAR"}, {"Xxxx", "March"}, {"xX", "Mar"}, {"x", "Mar"},  {"XXXX", "MARCH"},
        {"", ""},       {"5", ""},         {"mm", ""},
    };
    for (const auto& [format, expected] : months)
        EXPECT_EQ(FormatMonthPart(3, {format}), expected) << format;
    EXPECT_EQ(FormatMonthPart(3, {}), "03");

    // IsoDayOfWeek counts Monday as 1 and Sunday as 7. X forms name the weekday, while 0 and no
    // parameter give the day of the month, 1 and 01.
    const TDateTime monday = AtTagValues(2024, 4, 1);
    EXPECT_EQ(IsoDayOfWeek(monday), 1);
    EXPECT_EQ(IsoDayOfWeek(AtTagValues(2024, 3, 31)), 7);
    EXPECT_EQ(FormatDayPart(monday, {"XXX"}), "MON");
    EXPECT_EQ(FormatDayPart(monday, {"Xxxx"}), "Monday");
    EXPECT_EQ(FormatDayPart(monday, {"0"}), "1");
    EXPECT_EQ(FormatDayPart(monday, {}), "01");
    EXPECT_EQ(FormatDayPart(monday, {"5"}), "");

    EXPECT_EQ(LongDayName(7), "Sunday");
    EXPECT_EQ(ShortMonthName(12), "Dec");
    for (int bad : {0, 8, -1})
        EXPECT_EQ(LongDayName(bad), "");
    EXPECT_EQ(LongMonthName(13), "");
}

TEST_F(TagValuesTest, SizesPixelsAndTracks) {
    // The size is divided by 1024 to the power of the unit and rounded up, so 1025 bytes is 2 KB
    // and 1024 is exactly 1. Unit 0 keeps the bytes, even -1, and a negative size in a larger unit
    // gives 0. INT64_MAX in unit 4 gives 2^63 / 2^40 = 8388608 without overflow.
    EXPECT_EQ(FileSizeValue(1, 1, {}), "1");
    EXPECT_EQ(FileSizeValue(1025, 1, {}), "2");
    EXPECT_EQ(FileSizeValue(1024, 1, {}), "1");
    EXPECT_EQ(FileSizeValue(0, 2, {}), "0");
    EXPECT_EQ(FileSizeValue(-1, 0, {}), "-1");
    EXPECT_EQ(FileSizeValue(-1, 1, {}), "0");
    EXPECT_EQ(FileSizeValue(INT64_MAX, 4, {}), "8388608");
    EXPECT_EQ(FileSizeValue(5, 0, {"000"}), "005");

    // At an XResolution of 300 per inch, 300 pixels is one inch. The first parameter 1 gives one
    // decimal, so the result is 2.5 cm, 1.0 inch or 25.4 mm, and unit names match regardless of
    // case. px keeps the pixels, padded to the first parameter's length.
    TRenInfo image("/a/p.jpg", true);
    image.EditDetails().XResolution = 300;
    EXPECT_EQ(FormatPixelSize(300, image, {"1", "cm"}), "2.5");
    EXPECT_EQ(FormatPixelSize(300, image, {"1", "INCH"}), "1.0");
    EXPECT_EQ(FormatPixelSize(300, image, {"1", "mm"}), "25.4");
    EXPECT_EQ(FormatPixelSize(300, image, {"00000", "px"}), "00300");
    EXPECT_EQ(FormatPixelSize(0, image, {}), "");
    // A resolution of 0 leaves the pixel count unconverted, and 0 pixels give empty text.
    image.EditDetails().XResolution = 0;
    EXPECT_EQ(FormatPixelSize(300, image, {"1", "cm"}), "300");

    // With total tracks known, 12 gives two digits. With 0 the width comes from RunItemCount, 120
    // giving three. A format parameter overrides both, and track 0 gives empty text.
    context_.RunItemCount = 120;
    EXPECT_EQ(FormatTrackNumber(3, {}, 12, context_), "03");
    EXPECT_EQ(FormatTrackNumber(3, {}, 0, context_), "003");
    EXPECT_EQ(FormatTrackNumber(3, {"0000"}, 0, context_), "0003");
    EXPECT_EQ(FormatTrackNumber(0, {}, 12, context_), "");
    Config().IncNrZeroPadding = false;
    EXPECT_EQ(FormatTrackNumber(3, {}, 12, context_), "3");
}

TEST_F(TagValuesTest, Substrings) {
    // Start and count are 1-based. A text start such as b begins after the found text, and a text
    // count such as d ends just before it, so 1,d gives abc. A third parameter is text after which
    // counting starts, and it is ignored when not found. Quotes around text are removed, a missing
    // or zero count gives empty text, and a start past int32 gives empty text.
    const std::pair<TTagParams, const char*> cases[] = {
        {{"2", "3"}, "bcd"},
        {{"1", "3", "c"}, "def"},
        {{"b", "2"}, "cd"},
        {{"1", "d"}, "abc"},
        {{"1", "0"}, ""},
        {{"1"}, ""},
        {{}, ""},
        {{"5", "10"}, "ef"},
        {{"zz", "2"}, ""},
        {{"1", "2", "zz"}, "ab"},
        {{"'c'", "1"}, "d"},
        {{"99999999999", "2"}, ""},
    };
    for (const auto& [params, expected] : cases)
        EXPECT_EQ(SubstrValue("abcdef", params), expected);
    EXPECT_EQ(SubstrValue("aébc", {"2", "2"}), "éb"); // characters, not bytes

    // Positions count back from the end: start 1 with count 3 gives the last three characters, and
    // start 2 with count 9 gives everything before the last character.
    const std::pair<TTagParams, const char*> fromEnd[] = {
        {{"1", "3"}, "def"}, {{"2", "3"}, "cde"}, {{"2", "9"}, "abcde"}, {{"1"}, ""}, {{"1", "0"}, ""},
    };
    for (const auto& [params, expected] : fromEnd)
        EXPECT_EQ(RSubstrValue("abcdef", params), expected);
}

TEST_F(TagValuesTest, Words) {
    // Words split at blanks, underscores and hyphens, and the separators between the chosen words
    // are kept. The first parameter is the word number, 1 by default or when invalid. The second
    // is the number of words. A word number past the end gives the whole value, and a count past
    // the end stops at the last word.
    const std::pair<TTagParams, const char*> cases[] = {
        {{}, "my"},
        {{"2"}, "holiday"},
        {{"2", "2"}, "holiday photo"},
        {{"9"}, "my_holiday photo-01"},
        {{"4"}, "01"},
        {{"3", "9"}, "photo-01"},
        {{"x"}, "my"},
        {{"0", "-4"}, "my"},
        {{"2147483647", "2147483647"}, "my_holiday photo-01"},
    };
    for (const auto& [params, expected] : cases)
        EXPECT_EQ(WordValue("my_holiday photo-01", params), expected);
    // Leading separators do not make an empty first word, and trailing separators stay after the
    // last chosen word.
    EXPECT_EQ(WordValue("__a__b__", {"2"}), "b");
    EXPECT_EQ(WordValue("__a__b__", {"2", "5"}), "b__");
    EXPECT_EQ(WordValue("", {"1"}), "");
}

TEST_F(TagValuesTest, EmailEntriesAndFolderNames) {
    TRenInfo mail("/m/Inbox/x.eml", true);
    mail.Reader = std::make_unique<TMetaData>();
    mail.Reader->AddValue("toname", "Ann, Bob");
    mail.Reader->AddValue("to", R"("Doe, John" <j@x.org>, Bob <b@x.org>)");
    // A number picks one comma-separated entry, and negative numbers count from the end. The blank
    // after a comma stays part of the entry, and an index out of range gives empty text. Invalid
    // text or no parameter gives the whole field.
    EXPECT_EQ(EmailFieldValue("toname", mail, {"2"}), " Bob");
    EXPECT_EQ(EmailFieldValue("toname", mail, {"-1"}), " Bob");
    EXPECT_EQ(EmailFieldValue("toname", mail, {"3"}), "");
    EXPECT_EQ(EmailFieldValue("toname", mail, {"-3"}), "");
    EXPECT_EQ(EmailFieldValue("toname", mail, {"x"}), "Ann, Bob");
    EXPECT_EQ(EmailFieldValue("toname", mail, {}), "Ann, Bob");
    // A comma inside a quoted name does not split entries, and the first entry gives only its
    // name, without the address.
    EXPECT_EQ(EmailFieldValue("to", mail, {"1"}), "Doe, John");
    EXPECT_EQ(EmailFieldValue("cc", mail, {"1"}), "");

    // No parameter, or one that is not an integer, gives the parent folder. 2 goes one level up,
    // where the colon in b:c is dropped.
    TRenInfo file("/a/b:c/d/e.txt", true);
    EXPECT_EQ(FolderNameValue(file, {}), "d");
    EXPECT_EQ(FolderNameValue(file, {"x"}), "d");
    EXPECT_EQ(FolderNameValue(file, {"2"}), "bc");
}

// The byte parameters are offset and count, so 6,4 reads line, and line numbers start at 1. A
// third parameter names another file. Results are kept per item and parameter list, so rewriting
// that file does not change a repeated call.
TEST_F(TagValuesTest, FileContentAndLinesAreCachedPerParameterList) {
    TempDir dir;
    const std::string path = dir.WriteFile("notes.txt", "first line\nsecond line\n");
    TRenInfo item(path, true);
    EXPECT_EQ(FileBytesTagValue(item, {"6", "4"}), "line");
    EXPECT_EQ(FileBytesTagValue(item, {}), "");
    EXPECT_EQ(FileLineTagValue(item, {"2"}), "second line");
    EXPECT_EQ(FileLineTagValue(item, {"0"}), "");
    EXPECT_EQ(FileLineTagValue(item, {}), "");
    EXPECT_EQ(FileLineTagValue(item, {"3"}), "");

    const std::string other = dir.WriteFile("other.txt", "alpha\n");
    EXPECT_EQ(FileLineTagValue(item, {"1", "", other}), "alpha");
    dir.WriteFile("other.txt", "changed\n");
    EXPECT_EQ(FileLineTagValue(item, {"1", "", other}), "alpha"); // same parameters: the kept value

    EXPECT_THROW(FileBytesTagValue(item, {"x", "4"}), EConvertError);
    EXPECT_THROW(FileLineTagValue(item, {"one"}), EConvertError);

    // A FIFO is not a regular file: nothing is read and nothing blocks.
    const std::string fifo = dir / "pipe";
    // Opening a FIFO to read without a writer would block, so empty results show that a
    // non-regular file is turned away before any read.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FileBytesTagValue(item, {"0", "10", fifo}), "");
    EXPECT_EQ(FileLineTagValue(item, {"1", "", fifo}), "");
}

} // namespace
} // namespace qorv
