// Display texts of sizes, durations, program versions and decimal numbers.
#pragma once

#include <cstdint>
#include <string>

namespace qorv {

// The number with at most maxDecimals decimals (rounded), trailing zeros and a bare separator dropped, in the
// locale's decimal separator, without thousands separators: 0.## of 1/250 is "0", of 5.6 "5.6", of -2/3 "-0.67".
// Not-a-number and infinities give an empty text.
std::string FormatDecimals(double value, int maxDecimals);
// The shortest general notation with up to 15 significant digits ("12.34", "1e+20"), in the locale's decimal
// separator; empty for not-a-number and infinities.
std::string FormatGeneral(double value);

double ScaleFileSize(std::int64_t size, int unit);
// ScaleFileSize with one decimal, in the locale's decimal separator.
std::string FormatScaledSize(std::int64_t size, int unit);
// "1023 b", "1.5 kb", "1024.0 kb", "1.0 gb", "1.0 tb".
std::string FileSizeText(std::int64_t size);

struct SplitDuration {
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
};
SplitDuration SplitMilliseconds(std::int32_t milliseconds);
// "45secs", "2mins, 5sec", "1hr, 0min, 0sec", "2hrs, 3min, 1sec"; empty for 0, 0, 0.
std::string DurationText(int hours, int minutes, int seconds);

// major × 1000000 + minor × 10000 + patch × 100 + build -> "4.19", "4.19.1", "4.05.3" (the build never shows).
// Raises EConvertError for versions below 1000000.
std::string VersionToText(int version);

} // namespace qorv
