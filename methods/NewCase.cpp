/*
 * Implements the "newcase" batch method, which changes the letter case of the chosen part of each
 * item's name: the whole part, its first letter, the first letter of each word, the matches of a
 * pattern, or a range of characters. One field table (kNewCaseFields) drives loading and saving in
 * both JSON and name-value lists. Word tables turn the case type and location enums into stored
 * words by position, and the old combined case names map onto a type and a location together.
 * BeginApply must run before ApplyItem in each run: it prepares the pattern tags once and records
 * an invalid tag, which ApplyItem then puts on every item that has no error status yet.
 */
#include "methods/NewCase.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/NamePositions.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "platform/DateTime.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyNewCaseType = "newcasetype";
constexpr const char* kKeyNewCaseLocation = "newcaselocation";
// Only read, through a ReadOnlyField, so saving never writes this key back.
constexpr const char* kKeyLegacyCaseType = "casetype";
constexpr const char* kKeyPosStart = "posstart";
constexpr const char* kKeyPosCount = "poscount";

const TBatchMethodRegistration kNewCaseRegistration{{"newcase",
                                                     {"TRenMethod_NewCase"},
                                                     "lang.methodname_newcase",
                                                     "New Case",
                                                     &CreateBatchMethod<TBatchMethodNewCase>}};

// A word's position is the enum's numeric value, since the converters below cast between the two,
// so each array must follow its enum's order.
constexpr std::array<const char*, 4> kCaseTypeWords = {"lower", "upper", "inverse", "title"};
constexpr std::array<const char*, 5> kLocationWords = {"all", "firstletter", "firstletter_word", "pattern", "position"};

// The case names of old method lists, by number, with the case type and location each stands for.
struct LegacyCase {
    const char* Name;
    TNewCaseType CaseType;
    TNewCaseLocation Location;
};
// A legacy case's number is its position here, so "uppercase_firstletter" is 3 and sets Upper with
// FirstLetter.
constexpr std::array<LegacyCase, 9> kLegacyCases = {{
    {"lowercase", TNewCaseType::Lower, TNewCaseLocation::All},
    {"uppercase", TNewCaseType::Upper, TNewCaseLocation::All},
    {"lowercase_firstletter", TNewCaseType::Lower, TNewCaseLocation::FirstLetter},
    {"uppercase_firstletter", TNewCaseType::Upper, TNewCaseLocation::FirstLetter},
    {"lowercase_firstletter_word", TNewCaseType::Lower, TNewCaseLocation::FirstLetterWord},
    {"uppercase_firstletter_word", TNewCaseType::Upper, TNewCaseLocation::FirstLetterWord},
    {"lowercase_pattern", TNewCaseType::Lower, TNewCaseLocation::Pattern},
    {"uppercase_pattern", TNewCaseType::Upper, TNewCaseLocation::Pattern},
    {"invert", TNewCaseType::Inverse, TNewCaseLocation::All},
}};

// Compares exactly, so callers lower the word first; gives -1 when no word matches.
template <std::size_t N> int IndexOfWord(const std::array<const char*, N>& words, const std::string& word) {
    for (std::size_t i = 0; i < N; ++i)
        if (word == words[i]) return static_cast<int>(i);
    return -1;
}

// Lists of older versions name case type and location together; such a name wins.
void ReadLegacyCaseName(TBatchMethodNewCase& method, const std::string& name) {
    // An empty name leaves the type and location as they are, and an unknown one throws from
    // StrToLegacyCaseType.
    if (!name.empty()) method.SetLegacyCaseType(TBatchMethodNewCase::StrToLegacyCaseType(name));
}

// Passed to WrittenInJsonWhen, so the pattern fields are saved only while the location is Pattern.
bool ChangesPattern(const TBatchMethodNewCase& method) {
    return method.Location == TNewCaseLocation::Pattern;
}

// The same guard for PosStart and PosCount with the Position location.
bool ChangesPosition(const TBatchMethodNewCase& method) {
    return method.Location == TNewCaseLocation::Position;
}

// The JSON form keeps the pattern and position settings only for the location that uses them.
const TMethodFields<TBatchMethodNewCase> kNewCaseFields = {
    // No default for these two: a list that lacks them must not lower-case every name it is run on.
    WordField(kKeyNewCaseType, kNotStored, &TBatchMethodNewCase::CaseType, &TBatchMethodNewCase::NewCaseTypeToStr,
              &TBatchMethodNewCase::StrToNewCaseType, ""),
    WordField(kKeyNewCaseLocation, kNotStored, &TBatchMethodNewCase::Location,
              &TBatchMethodNewCase::NewCaseLocationToStr, &TBatchMethodNewCase::StrToNewCaseLocation, ""),
    ReadOnlyField(kKeyLegacyCaseType, kKeyLegacyCaseType, &ReadLegacyCaseName),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodNewCase::ApplyTo),
    TextField(kKeyPattern, kKeyPattern, &TBatchMethodNewCase::Pattern).WrittenInJsonWhen(&ChangesPattern),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &TBatchMethodNewCase::RegularExpressions)
        .WrittenInJsonWhen(&ChangesPattern),
    TextField(kKeyPosStart, kNotStored, &TBatchMethodNewCase::PosStart).WrittenInJsonWhen(&ChangesPosition),
    TextField(kKeyPosCount, kNotStored, &TBatchMethodNewCase::PosCount).WrittenInJsonWhen(&ChangesPosition),
};

} // namespace

std::string TBatchMethodNewCase::GetDisplayName() const {
    return TranslateText("lang.methodname_newcase", "New Case");
}

std::string TBatchMethodNewCase::GetMethodName() const {
    return "newcase";
}

// ---- Stored words

std::string TBatchMethodNewCase::NewCaseTypeToStr(TNewCaseType value) {
    const auto index = static_cast<std::size_t>(value);
    // An enum value outside the table, such as one cast from a bad number, throws instead of
    // reading past the array.
    if (index >= kCaseTypeWords.size()) throw EBatchMethodError("Unknown NewCaseType (" + std::to_string(index) + ")");
    return kCaseTypeWords[index];
}

TNewCaseType TBatchMethodNewCase::StrToNewCaseType(std::string_view text) {
    // Lowered with ASCII rules, so "Upper" finds index 1; the error message shows the lowered
    // word.
    const std::string word = AsciiLowerCase(text);
    const int index = IndexOfWord(kCaseTypeWords, word);
    if (index < 0) throw EBatchMethodError("NewCaseType not recognized (" + word + ")");
    return static_cast<TNewCaseType>(index);
}

std::string TBatchMethodNewCase::NewCaseLocationToStr(TNewCaseLocation value) {
    const auto index = static_cast<std::size_t>(value);
    if (index >= kLocationWords.size())
        throw EBatchMethodError("Unknown NewCaseLocation (" + std::to_string(index) + ")");
    return kLocationWords[index];
}

TNewCaseLocation TBatchMethodNewCase::StrToNewCaseLocation(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    const int index = IndexOfWord(kLocationWords, word);
    if (index < 0) throw EBatchMethodError("NewCaseLocation not recognized (" + word + ")");
    return static_cast<TNewCaseLocation>(index);
}

// "INVERT" lowers to "invert" and gives 8; unlike SetLegacyCaseType, an unknown name throws.
int TBatchMethodNewCase::StrToLegacyCaseType(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    for (std::size_t i = 0; i < kLegacyCases.size(); ++i)
        if (word == kLegacyCases[i].Name) return static_cast<int>(i);
    throw EBatchMethodError("CaseType not recognized (" + word + ")");
}

void TBatchMethodNewCase::SetLegacyCaseType(int number) {
    // A number outside 0 to 8 is skipped and changes nothing.
    if (number < 0 || number >= static_cast<int>(kLegacyCases.size())) return;
    CaseType = kLegacyCases[static_cast<std::size_t>(number)].CaseType;
    Location = kLegacyCases[static_cast<std::size_t>(number)].Location;
}

// ---- Stored forms

void TBatchMethodNewCase::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kNewCaseFields, object);
}

Json TBatchMethodNewCase::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kNewCaseFields);
}

// Old lists stored no case type or location of their own; without a case name they change the whole part to
// lower case.
void TBatchMethodNewCase::LoadFromStrings(const TNameValueList& list) {
    // The two word fields are kNotStored, so in this form only a legacy casetype entry can replace
    // these defaults.
    CaseType = TNewCaseType::Lower;
    Location = TNewCaseLocation::All;
    LoadFieldsFromStrings(*this, kNewCaseFields, list);
}

void TBatchMethodNewCase::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kNewCaseFields, list);
}

// ---- Changing case

std::string TBatchMethodNewCase::ChangePattern(std::string_view text, std::string_view expanded) {
    // An empty pattern (or a tag that comes out empty for this item) marks nothing, as in Replace; the regex
    // adapter refuses an empty expression, so it never reaches it.
    if (expanded.empty()) return std::string(text);
    if (!RegularExpressions) {
        // Every occurrence becomes the pattern as written, with its case changed.
        return ReplaceNthOccurrence(text, expanded, ChangeCase(expanded, CaseType), false, 0);
    }
    // Compiled as the user wrote it, as Replace compiles it, and the whole match ($0) changes case: a group put
    // around the expression would break some that Replace takes ("a\Q+b" quotes the closing parenthesis,
    // "(?x)a#note" hides it in the comment), renumber the user's groups ("(x)\1") and shift error positions.
    regex_.SetExpression(expanded);
    // Matching ignores case, so a lower-case expression also finds upper-case text.
    regex_.SetModifierI(true);
    return ChangeMatches(text);
}

std::string TBatchMethodNewCase::ChangeMatches(std::string_view text) {
    // Lower and upper case can be written as replacement escapes over the whole match, so a single
    // Replace call does them.
    if (CaseType == TNewCaseType::Lower) return regex_.Replace(text, "\\L$0", true);
    if (CaseType == TNewCaseType::Upper) return regex_.Replace(text, "\\U$0", true);
    // Inverse and title case have no replacement escape, so the matches are walked one by one;
    // with no match the text comes back unchanged.
    if (!regex_.Exec(text)) return std::string(text);
    std::string result;
    std::size_t copied = 0;
    do {
        // MatchPos counts from 1, so a match at position 3 starts at byte offset 2.
        const auto start = static_cast<std::size_t>(regex_.MatchPos(0) - 1);
        // Copies the unchanged text between the end of the last match and this one.
        if (start > copied) result.append(text.substr(copied, start - copied));
        result += ChangeCase(regex_.Match(0), CaseType);
        // Kept with max so copied never moves backwards and no text is copied twice.
        copied = std::max(copied, start + static_cast<std::size_t>(regex_.MatchLen(0)));
    } while (regex_.ExecNext());
    // min keeps substr inside the text when copied has reached its end.
    return result.append(text.substr(std::min(copied, text.size())));
}

std::string TBatchMethodNewCase::ChangePosition(std::string_view text) const {
    // Gives a 1-based character position, with values below 1 leaving the text unchanged; a bad
    // number throws EConvertError, which ApplyItem catches.
    const int start = FindTextPosition(text, PosStart, 1, false);
    if (start < 1) return std::string(text);
    const int count = FindTextPosition(text, PosCount, start, true);
    if (count < 1) return std::string(text);
    // Character counts become byte offsets so multi-byte letters are never split. For "abcdef"
    // with start 3 and count 2, middleStart is 2, rest is "cdef", middleLength is 2, and the
    // result is "ab", then "cd" changed, then "ef".
    const std::size_t middleStart = Utf8ByteOffset(text, static_cast<std::size_t>(start) - 1);
    const std::string_view rest = text.substr(middleStart);
    const std::size_t middleLength = Utf8ByteOffset(rest, static_cast<std::size_t>(count));
    return std::string(text.substr(0, middleStart))
        .append(ChangeCase(rest.substr(0, middleLength), CaseType))
        .append(rest.substr(middleLength));
}

// ---- Applying

void TBatchMethodNewCase::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    // Reset at the start of each run so an invalid tag from the last run does not carry over.
    methodStatus_ = kStatusOk;
    pattern_.reset();
    if (Location != TNewCaseLocation::Pattern) return;
    // Tags are prepared once per run; a null result means the pattern's tags are invalid.
    pattern_ = TPreparedTags::GetPrepared(Pattern);
    if (!pattern_) methodStatus_ = kStatusInvalidTag;
}

void TBatchMethodNewCase::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (methodStatus_ == kStatusInvalidTag) {
        // Only items without an error status take this status, so an earlier error on an item is
        // kept.
        if (IsNonErrorStatus(item.Status)) item.SetStatus(kStatusInvalidTag);
        return;
    }
    const std::string text = SelectApplyToPart(item, ApplyTo);
    // An empty part is left alone, and nothing is put back for it.
    if (text.empty()) return;
    std::string changed;
    switch (Location) {
    case TNewCaseLocation::All:
        changed = ChangeCase(text, CaseType);
        break;
    case TNewCaseLocation::FirstLetter:
        changed = ChangeFirstLetter(text, CaseType);
        break;
    case TNewCaseLocation::FirstLetterWord:
        // Title case has its own routine only at word starts; every other location passes Title to
        // the general helpers.
        changed = CaseType == TNewCaseType::Title ? TitleCase(text) : ChangeWordFirstLetters(text, CaseType);
        break;
    case TNewCaseLocation::Pattern:
        try {
            // pattern_ is set here, because BeginApply sets the invalid-tag status whenever it
            // fails to prepare one. The pattern is evaluated for each item, so its tags can give
            // each item a different expression.
            changed = ChangePattern(text, pattern_->Evaluate(item, index, context));
        } catch (const ERegExprError& error) {
            item.SetStatus(kStatusInvalidRegex);
            // The name is left unchanged, and the compile message, with its prefix removed,
            // becomes the status detail.
            item.StatusDetail = StripRegexCompilePrefix(error.what());
            return;
        }
        break;
    case TNewCaseLocation::Position:
        try {
            changed = ChangePosition(text);
        } catch (const EConvertError& error) {
            // A PosStart or PosCount that is not a valid number fails the item, and its name is
            // not changed.
            FailItemForNumber(item, error);
            return;
        }
        break;
    // An unknown location leaves the item unchanged.
    default:
        return;
    }
    PutBackApplyToPart(item, ApplyTo, changed);
}

} // namespace qorv
