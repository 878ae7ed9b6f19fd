#include "platform/DateTime.h"

#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

using namespace qorv;

TEST(DateTime, EncodeDecodeRoundTrip) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
    const DateTimeParts parts{2021, 5, 6, 10, 11, 12, 345};
    const DateTimeParts back = DecodeDateTime(EncodeDateTime(parts));
    EXPECT_EQ(back.Year, 2021);
    EXPECT_EQ(back.Month, 5);
    EXPECT_EQ(back.Day, 6);
    EXPECT_EQ(back.Hour, 10);
    EXPECT_EQ(back.Minute, 11);
    EXPECT_EQ(back.Second, 12);
    EXPECT_EQ(back.Millisecond, 345);
    // Before day 0 the fraction is still a positive time of day.
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
    EXPECT_EQ(DecodeDateTime(-1.25).Hour, 6);
    EXPECT_EQ(DecodeDateTime(-1.25).Day, 29);
}

TEST(DateTime, InvalidPartsRaise) {
    EXPECT_THROW(EncodeDate(2021, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_FALSE(TryEncodeDateTime({2021, 13, 1}).has_value());
    EXPECT_TRUE(TryEncodeDateTime({2020, 2, 29}).has_value());
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7); // a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1); // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 25)), 2); // a Monday, before day 0
}

TEST(DateTime, ConversionsUseTheOffsetInForceOnThatDate) {
    test::ScopedTimeZone berlin("Europe/Berlin");
    // 2021-07-01 12:00 UTC is 14:00 summer time; 2021-01-01 12:00 UTC is 13:00 winter time.
    EXPECT_EQ(FormatDateTimeIso(UnixToLocal(1625140800)), "2021-07-01 14:00:00");
    EXPECT_EQ(FormatDateTimeIso(UnixToLocal(1609502400)), "2021-01-01 13:00:00");
    EXPECT_EQ(LocalToUnix(EncodeDateTime({2021, 7, 1, 14, 0, 0, 0})).Seconds, 1625140800);
    EXPECT_EQ(FormatDateTimeIso(UniversalToLocal(EncodeDateTime({2021, 7, 1, 12, 0, 0, 0}))), "2021-07-01 14:00:00");
}

TEST(DateTime, ClockChangesAreDeterministic) {
    test::ScopedTimeZone berlin("Europe/Berlin");
    // 2021-03-28 02:30 does not exist: read with the winter offset it is 01:30 UTC.
    EXPECT_EQ(LocalToUnix(EncodeDateTime({2021, 3, 28, 2, 30, 0, 0})).Seconds, 1616895000);
    // 2021-10-31 02:30 happens twice: the first instant (summer time, 00:30 UTC) is taken.
    EXPECT_EQ(LocalToUnix(EncodeDateTime({2021, 10, 31, 2, 30, 0, 0})).Seconds, 1635640200);
}

TEST(DateTime, MillisecondsSurviveUnixRoundTrip) {
    test::ScopedTimeZone utc("UTC");
    const TDateTime value = UnixToLocal(1000, 250000000);
    EXPECT_EQ(DecodeDateTime(value).Millisecond, 250);
    const UnixTime back = LocalToUnix(value);
    EXPECT_EQ(back.Seconds, 1000);
    EXPECT_EQ(back.Nanoseconds, 250000000);
}

TEST(DateTime, ConverterGivesWhatUnixToLocalGives) {
    test::ScopedTimeZone zone("Europe/Berlin");
    // Runs of one second (the converter's shortcut), both sides of the spring and autumn changes of 2021,
    // the epoch, times before it and beyond the model's years.
    const std::int64_t seconds[] = {1616893199, 1616893199, 1616893200, 1616893200, 1635641999, 1635642000, 1635642000,
                                    1635645600, 0, 0, -1, -86400 * 365, 253402300800LL, 1625140800,
                                    // Access, change and birth times of files written together, alternating,
                                    // and more distinct seconds than the converter keeps.
                                    1616893199, 1635642000, 1616893199, 1635642000, 1, 2, 3, 4, 5, 1616893199};
    TUnixToLocalConverter converter;
    std::int64_t nanoseconds = 0;
    for (const std::int64_t second : seconds) {
        nanoseconds = (nanoseconds + 123456789) % 1000000000;
        EXPECT_EQ(converter.Convert(second, nanoseconds), UnixToLocal(second, nanoseconds)) << second;
    }
}
