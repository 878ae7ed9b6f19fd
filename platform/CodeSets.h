// Conversions between code sets by their iconv names (the C library's converter), and the code set of the
// user's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorv {

// One converter from one code set to another. It keeps conversion state between calls, so a thread uses its
// own.
class TCodeSetConverter {
public:
    TCodeSetConverter(const char* to, const char* from);
    ~TCodeSetConverter();
    TCodeSetConverter(const TCodeSetConverter&) = delete;
    TCodeSetConverter& operator=(const TCodeSetConverter&) = delete;

    // False when the C library knows no conversion between the two names.
    bool Ok() const;
    // Forgets what an earlier text left in the state, before a new text.
    void Reset();
    // Converts in, appending to out, until in is used up or a byte cannot be converted: then in starts at that
    // byte (or at a character cut off at the end) and the result is static_cast<std::size_t>(-1) with the
    // reason in error (EILSEQ, EINVAL). Otherwise the number of characters that had to be replaced by a
    // stand-in of the target code set.
    std::size_t Convert(std::string_view& in, std::string& out, int& error);
    // Ends the text: appends what the state still holds back (a base letter waiting for its combining mark, a
    // shift back to the initial state). The same result as Convert.
    std::size_t Finish(std::string& out, int& error);

private:
    void* descriptor_;
};

// The code set of the user's locale (its LC_CTYPE, read from the environment without changing the process's
// own locale) as the C library names it ("UTF-8", "ISO-8859-15"); "C" when the locale cannot be made.
std::string LocaleCodeSetName();

} // namespace qorv
