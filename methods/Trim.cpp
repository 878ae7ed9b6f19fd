/*
 * Registers the trim method, ties its settings to both stored forms and trims the part of each new
 * name chosen by its apply-to setting. TrimText splits the text into UTF-8 characters and asks
 * IsKept about each one. IsKept checks the character against the characters of Characters,
 * compared with or without ASCII case, and InverseMatch reverses the test. Location All keeps only
 * the kept characters from anywhere in the text. The other locations drop characters that are not
 * kept from the start, the end or both, and return the rest as one unbroken range of the original
 * bytes.
 */
#include "methods/Trim.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "platform/Unicode.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyCharacters = "characters";
constexpr const char* kKeyInverseMatch = "inversematch";

const TBatchMethodRegistration kTrimRegistration{
    {"trim", {"TRenMethod_Trim"}, "lang.methodname_trim", "Trim", &CreateBatchMethod<TBatchMethodTrim>}};

// The key=value form never held the location or the inverse match: reading it leaves them as they are.
const TMethodFields<TBatchMethodTrim> kTrimFields = {
    TextField(kKeyCharacters, kKeyCharacters, &TBatchMethodTrim::Characters, TBatchMethodTrim::kDefaultCharacters),
    WordField(kKeyLocation, kNotStored, &TBatchMethodTrim::Location, &TBatchMethodTrim::LocationToStr,
              &TBatchMethodTrim::StrToLocation, ""),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodTrim::ApplyTo, ""),
    BoolField(kKeyCaseSensitive, kKeyCaseSensitive, &TBatchMethodTrim::CaseSensitive),
    BoolField(kKeyInverseMatch, kNotStored, &TBatchMethodTrim::InverseMatch),
};

// The byte ranges of the characters of text, in order. A byte that does not start a valid UTF-8 sequence is
// a character of its own, so a name that is not UTF-8 is still trimmed byte by byte.
std::vector<std::string_view> SplitCharacters(std::string_view text) {
    std::vector<std::string_view> characters;
    // There is never more than one character per byte, so this reserve is always enough.
    characters.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharLength(text, pos);
        characters.push_back(text.substr(pos, length));
        pos += length;
    }
    return characters;
}

bool SameCharacter(std::string_view a, std::string_view b, bool caseSensitive) {
    // Without case sensitivity, only ASCII letters are folded, so characters outside ASCII must
    // match exactly.
    return caseSensitive ? a == b : SameTextAscii(a, b);
}

} // namespace

std::string TBatchMethodTrim::GetDisplayName() const {
    return TranslateText("lang.methodname_trim", "Trim");
}

std::string TBatchMethodTrim::GetMethodName() const {
    return "trim";
}

// ---- Stored forms

void TBatchMethodTrim::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kTrimFields, object);
}

Json TBatchMethodTrim::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kTrimFields);
}

void TBatchMethodTrim::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kTrimFields, list);
}

void TBatchMethodTrim::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kTrimFields, list);
}

std::string TBatchMethodTrim::LocationToStr(TTrimLocation location) {
    switch (location) {
    case TTrimLocation::StartAndEnd:
        return "start_and_end";
    case TTrimLocation::Start:
        return "start";
    case TTrimLocation::End:
        return "end";
    case TTrimLocation::All:
        return "all";
    }
    // Reached only by a value outside the enumerators.
    throw EBatchMethodError("Unknown Location (" + std::to_string(static_cast<unsigned>(location)) + ")");
}

TTrimLocation TBatchMethodTrim::StrToLocation(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    // An empty word reads as start_and_end. The error shows the text as given, not in lower case.
    if (word.empty() || word == "start_and_end") return TTrimLocation::StartAndEnd;
    if (word == "start") return TTrimLocation::Start;
    if (word == "end") return TTrimLocation::End;
    if (word == "all") return TTrimLocation::All;
    throw EBatchMethodError("Location not recognized (" + std::string(text) + ")");
}

// ---- Trimming

// Characters are compared whole, so a character outside ASCII in the set trims only itself and trimming
// never stops inside a character and leaves half of it behind.
bool TBatchMethodTrim::IsKept(std::string_view character) const {
    bool inSet = false;
    // Characters is split the same way as the text, and the loop stops at the first character that
    // matches.
    for (std::size_t pos = 0; pos < Characters.size() && !inSet;) {
        const std::size_t length = Utf8CharLength(Characters, pos);
        inSet = SameCharacter(std::string_view(Characters).substr(pos, length), character, CaseSensitive);
        pos += length;
    }
    // Without InverseMatch, a character is kept when it is not in the set; with InverseMatch, only
    // characters in the set are kept.
    return inSet == InverseMatch;
}

std::string TBatchMethodTrim::TrimText(std::string_view text) const {
    const std::vector<std::string_view> characters = SplitCharacters(text);
    std::string result;
    // With Characters "ab" and InverseMatch, "xaybz" becomes "ab".
    if (Location == TTrimLocation::All) {
        result.reserve(text.size());
        for (std::string_view character : characters)
            if (IsKept(character)) result.append(character);
        return result;
    }
    std::size_t first = 0;
    std::size_t last = characters.size();
    // With Characters " _", "_a b_" becomes "a b" at start and end, "a b_" at the start only and
    // "_a b" at the end only, while All gives "ab".
    if (Location != TTrimLocation::End)
        while (first < last && !IsKept(characters[first]))
            ++first;
    if (Location != TTrimLocation::Start)
        while (last > first && !IsKept(characters[last - 1]))
            --last;
    // When every character is trimmed away, the result is an empty string.
    if (first >= last) return result;
    const auto begin = static_cast<std::size_t>(characters[first].data() - text.data());
    // The character views point into text, so their offsets give one substring, and the bytes
    // between first and last are kept exactly as they were.
    const auto end = static_cast<std::size_t>(characters[last - 1].data() - text.data()) + characters[last - 1].size();
    return std::string(text.substr(begin, end - begin));
}

void TBatchMethodTrim::ApplyItem(TRenInfo& item, int, TRunContext&) {
    // Only the selected part changes, and PutBackApplyToPart puts it back in place.
    PutBackApplyToPart(item, ApplyTo, TrimText(SelectApplyToPart(item, ApplyTo)));
}

} // namespace qorv
