// Numbers and dates that the video and audio container readers derive from header fields: quotients rounded
// half to even, floating-point fields checked before they become integers, and epoch counts as calendar texts.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorv::video {

// numerator ÷ denominator rounded to a whole number, halves to the even neighbour; denominator must not be 0.
std::uint64_t DivideHalfEven(std::uint64_t numerator, std::uint64_t denominator);

// value rounded half to even when it is finite and the result lies within 0 to INT32_MAX; nullopt otherwise, so
// a damaged float never becomes an undefined integer conversion.
std::optional<std::int32_t> RoundedCount(double value);

// "yyyy-mm-dd hh:nn:ss" of a count of seconds since 1970-01-01 00:00:00, proleptic Gregorian, no time zone:
// container dates are universal times and are shown as they are stored.
std::string FormatEpochSeconds(std::int64_t seconds);

// Stores the decimal text of an unsigned field; nothing when it is 0 (as TMetaData::AddInteger, whose 32-bit
// range a file's 32- and 64-bit fields can exceed).
void AddUnsigned(TMetaData& reader, std::string_view name, std::uint64_t value);

} // namespace qorv::video
