// 8-bit and double-byte code sets converted to UTF-8 through iconv, and the choice of the "ANSI" code set that
// texts without a declared encoding are read in, made from the locale's code set.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

// A locale code-set name as the table below compares it: lower case, without "-", "_", "." and blanks
// ("ISO-8859-15" -> "iso885915").
std::string NormaliseCodeSetName(std::string_view name);
// The iconv name of the code set a normalised locale code-set name stands for; "ISO-8859-1" for every name
// without an 8-bit or double-byte table of its own (UTF-8 and plain ASCII included).
std::string AnsiCodeSetForLocaleCodeSet(std::string_view normalisedName);
// The name of the 8-bit code set that texts without a declared encoding are read in (ReadAnsiText), chosen once
// from the locale's code set (a UTF-8 locale, like any code set without an 8-bit table, converts as ISO 8859-1).
const std::string& AnsiCodeSetName();

// bytes in the code set iconvName (a name iconv_open accepts) as UTF-8; bytes that are not valid there become
// U+FFFD. An unknown code set raises TMetaReadError.
std::string ConvertCodeSetToUtf8(std::string_view bytes, const std::string& iconvName);
// Whether ConvertCodeSetToUtf8 can convert from iconvName: a name iconv knows, for formats that name their
// charset themselves and keep the bytes as they are when it is unknown. Empty names and names with iconv's
// "//" options are not accepted.
bool IsKnownCodeSet(const std::string& iconvName);

} // namespace qorv
