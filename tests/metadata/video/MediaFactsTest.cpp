// The derived numbers and dates of the container readers, at their limits.
#include "metadata/video/MediaFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qorv::video {
namespace {

// Half-even rounding of an unsigned quotient. A remainder of exactly half the divisor goes to the
// even neighbour, so 5/2 gives 2, 7/2 gives 4 and 3/2 gives 2, while 30000/1001 (about 29.97)
// gives 30.
TEST(MediaFacts, DivideHalfEven) {
    struct Case {
        std::uint64_t Numerator, Denominator, Expected;
    };
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // The kMax rows leave no room above the numerator, so they pass only if no step sums past 64
    // bits. For example, kMax/2 has remainder 1 of 2 and an odd quotient, so it rounds up.
    const Case cases[] = {
        {0, 7, 0},
        {5, 2, 2},
        {7, 2, 4},
        {3, 2, 2},
        {30000, 1001, 30},
        {1, 3, 0},
        {2, 3, 1},
        {kMax, 1, kMax},
        {kMax, kMax, 1},
        {kMax - 1, kMax, 1},
        {kMax / 2, kMax, 0},     // just under a half
        {kMax, 2, kMax / 2 + 1}, // ….5 with an odd quotient
        {kMax - 1, 4, kMax / 4 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DivideHalfEven(c.Numerator, c.Denominator), c.Expected) << c.Numerator << " / " << c.Denominator;
}

TEST(MediaFacts, RoundedCountRefusesWhatNoCountHolds) {
    EXPECT_EQ(RoundedCount(2.5), 2);
    EXPECT_EQ(RoundedCount(3.5), 4);
    EXPECT_EQ(RoundedCount(0.49), 0);
    // The largest int holds. 2147483647.6 would round past it and is refused, like negatives, NaN
    // and infinities.
    EXPECT_EQ(RoundedCount(2147483647.4), 2147483647);
    for (const double bad : {-0.6, 2147483647.6, 1e300, std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(RoundedCount(bad), std::nullopt) << bad;
}

TEST(MediaFacts, FormatEpochSeconds) {
    EXPECT_EQ(FormatEpochSeconds(0), "1970-01-01 00:00:00");
    EXPECT_EQ(FormatEpochSeconds(-1), "1969-12-31 23:59:59");
    // These rows cover 1601 before the epoch, the last second of 9999, February 29 of 2000, and
    // March 1 of 2100 right after February 28.
    EXPECT_EQ(FormatEpochSeconds(-11'644'473'600), "1601-01-01 00:00:00");
    EXPECT_EQ(FormatEpochSeconds(951'782'400), "2000-02-29 00:00:00");
    EXPECT_EQ(FormatEpochSeconds(253'402'300'799), "9999-12-31 23:59:59");
    EXPECT_EQ(FormatEpochSeconds(4'107'542'400), "2100-03-01 00:00:00");
}

} // namespace
} // namespace qorv::video
