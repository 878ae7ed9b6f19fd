/*
 * Wraps an iconv descriptor, kept as a void pointer so the header needs no iconv include, and the
 * locale's code set name. Convert and Finish both pass output through a 4096-byte stack buffer and
 * append it to out after every call, looping while iconv reports E2BIG (buffer full). Reset,
 * Convert and Finish share the descriptor's shift state, so one text is Reset, converted in
 * pieces, then Finished.
 */
#include "platform/CodeSets.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace qorv {

namespace {

constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

iconv_t Descriptor(void* descriptor) {
    return static_cast<iconv_t>(descriptor);
}

// iconv_open gives (iconv_t)-1 for an unknown pair; the destructor and Ok both test for it.
bool Valid(void* descriptor) {
    return Descriptor(descriptor) != reinterpret_cast<iconv_t>(-1);
}

} // namespace

TCodeSetConverter::TCodeSetConverter(const char* to, const char* from) : descriptor_(::iconv_open(to, from)) {}

TCodeSetConverter::~TCodeSetConverter() {
    if (Valid(descriptor_)) ::iconv_close(Descriptor(descriptor_));
}

bool TCodeSetConverter::Ok() const {
    return Valid(descriptor_);
}

void TCodeSetConverter::Reset() {
    ::iconv(Descriptor(descriptor_), nullptr, nullptr, nullptr, nullptr);
}

std::size_t TCodeSetConverter::Convert(std::string_view& in, std::string& out, int& error) {
    char* input = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t replaced = 0;
    char buffer[4096];
    while (inLeft > 0) {
        char* output = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t count = ::iconv(Descriptor(descriptor_), &input, &inLeft, &output, &outLeft);
        // errno is taken at once, before appending can change it.
        const int reason = errno;
        // Bytes produced before a failure are kept, so out holds everything up to the bad byte.
        out.append(buffer, static_cast<std::size_t>(output - buffer));
        if (count != kFailed) {
            // iconv counts irreversible conversions per call; they are summed across buffer
            // refills.
            replaced += count;
        } else if (reason != E2BIG) {
            error = reason;
            in = in.substr(in.size() - inLeft);
            return kFailed;
        }
    }
    in = in.substr(in.size());
    return replaced;
}

std::size_t TCodeSetConverter::Finish(std::string& out, int& error) {
    char buffer[4096];
    for (;;) {
        char* output = buffer;
        std::size_t outLeft = sizeof buffer;
        // A null input asks iconv only to write out its held-back state.
        const std::size_t count = ::iconv(Descriptor(descriptor_), nullptr, nullptr, &output, &outLeft);
        const int reason = errno;
        out.append(buffer, static_cast<std::size_t>(output - buffer));
        if (count != kFailed) return count;
        if (reason != E2BIG) {
            error = reason;
            return kFailed;
        }
    }
}

std::string LocaleCodeSetName() {
    // A private locale object: setting the process's locale would change every thread's conversions.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) return "C";
    // Copied before freelocale, which may free the string nl_langinfo_l returned.
    std::string name = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return name;
}

} // namespace qorv
