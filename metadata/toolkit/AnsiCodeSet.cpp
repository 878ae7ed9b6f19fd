#include "metadata/toolkit/AnsiCodeSet.h"

#include "metadata/toolkit/ReaderStream.h"
#include "platform/AsciiLower.h"
#include "platform/CodeSets.h"
#include "platform/Unicode.h"

#include <cerrno>
#include <map>
#include <memory>

namespace qorv {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr const char* kLatin1 = "ISO-8859-1";

struct TCodeSetRow {
    std::string_view Normalised;
    const char* IconvName;
};

constexpr TCodeSetRow kCodeSets[] = {
    {"iso88591", "ISO-8859-1"},
    {"iso88592", "ISO-8859-2"},
    {"iso88593", "ISO-8859-3"},
    {"iso88594", "ISO-8859-4"},
    {"iso88595", "ISO-8859-5"},
    {"iso88597", "ISO-8859-7"},
    {"iso88599", "ISO-8859-9"},
    {"iso885910", "ISO-8859-10"},
    {"iso885913", "ISO-8859-13"},
    {"iso885914", "ISO-8859-14"},
    {"iso885915", "ISO-8859-15"},
    {"iso885916", "ISO-8859-16"},
    {"cp1250", "CP1250"},
    {"cp1251", "CP1251"},
    {"cp1252", "CP1252"},
    {"cp1253", "CP1253"},
    {"cp1254", "CP1254"},
    {"cp1255", "CP1255"},
    {"cp1256", "CP1256"},
    {"cp1257", "CP1257"},
    {"cp1258", "CP1258"},
    {"cp437", "CP437"},
    {"cp850", "CP850"},
    {"cp852", "CP852"},
    {"cp865", "CP865"},
    {"cp866", "CP866"},
    {"cp874", "CP874"},
    {"cp936", "GBK"},
    {"cp950", "BIG5"},
    {"cp949", "CP949"},
    {"cp932", "CP932"},
    {"koi8r", "KOI8-R"},
    {"macintosh", "MACINTOSH"},
};

// Converters keep conversion state and must not be shared between threads: each thread opens its own, once per
// code set.
class TConverters {
public:
    TCodeSetConverter& For(const std::string& iconvName) {
        TCodeSetConverter* converter = TryFor(iconvName);
        if (!converter) throw TMetaReadError("Unknown code set \"" + iconvName + "\"");
        return *converter;
    }

    // Null when iconv does not know the name.
    TCodeSetConverter* TryFor(const std::string& iconvName) {
        if (auto found = open_.find(iconvName); found != open_.end()) return found->second.get();
        auto converter = std::make_unique<TCodeSetConverter>("UTF-8", iconvName.c_str());
        if (!converter->Ok()) return nullptr;
        return open_.emplace(iconvName, std::move(converter)).first->second.get();
    }

private:
    std::map<std::string, std::unique_ptr<TCodeSetConverter>> open_;
};

TConverters& ThreadConverters() {
    thread_local TConverters converters;
    return converters;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    // Tag texts are nearly always plain ASCII, which is its own UTF-8.
    if (IsAscii(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        Utf8Append(text, static_cast<unsigned char>(c));
    return text;
}

std::string ChooseAnsiCodeSet() {
    // The locale is read into a private object: setting it for the process would change every thread's
    // conversions behind their back.
    return AnsiCodeSetForLocaleCodeSet(NormaliseCodeSetName(LocaleCodeSetName()));
}

} // namespace

std::string NormaliseCodeSetName(std::string_view name) {
    std::string normalised;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == '.' || c == ' ' || c == '\t') continue;
        normalised += AsciiLower(c);
    }
    return normalised;
}

std::string AnsiCodeSetForLocaleCodeSet(std::string_view normalisedName) {
    for (const TCodeSetRow& row : kCodeSets)
        if (row.Normalised == normalisedName) return row.IconvName;
    return kLatin1;
}

std::string ConvertCodeSetToUtf8(std::string_view bytes, const std::string& iconvName) {
    if (iconvName == kLatin1) return Latin1ToUtf8(bytes);
    TCodeSetConverter& converter = ThreadConverters().For(iconvName);
    converter.Reset();

    std::string text;
    int error = 0;
    while (!bytes.empty()) {
        if (converter.Convert(bytes, text, error) != static_cast<std::size_t>(-1)) continue;
        // An invalid byte, or a character cut off at the end: one replacement, then on with the next byte. Code
        // sets with combining marks (CP1255, CP1258) hold a base letter back until they see what follows it; it
        // is written out before the replacement and at the end.
        converter.Finish(text, error);
        text += kReplacementUtf8;
        bytes.remove_prefix(1);
    }
    converter.Finish(text, error);
    return text;
}

bool IsKnownCodeSet(const std::string& iconvName) {
    // An empty name is the locale's code set to iconv, and "//" adds options: neither is a code set by name.
    if (iconvName.empty() || iconvName.find("//") != std::string::npos) return false;
    return iconvName == kLatin1 || ThreadConverters().TryFor(iconvName) != nullptr;
}

const std::string& AnsiCodeSetName() {
    static const std::string name = ChooseAnsiCodeSet();
    return name;
}

} // namespace qorv
