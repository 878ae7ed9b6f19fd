/*
 * Removes characters from the part of each new name that ApplyTo selects, by one of ten kinds: a
 * position range, a pattern (plain text pieces or a regular expression), diacritics, word or
 * non-word characters, upper- or lower-case letters, a list of characters, or digits and
 * non-digits. BeginApply works out the per-run state: prepared position tags, plain pattern
 * pieces, the compiled regex and the upper-cased character list. ApplyItem uses that state to pick
 * one route per item. The word, digit and regex-pattern kinds become regular expressions, which
 * can be anchored to the start or end; the other kinds walk the UTF-8 text one code point at a
 * time.
 */
#include "methods/Remove.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/NamePositions.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "platform/DateTime.h"
#include "platform/Unicode.h"
#include "tags/PatternPosition.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyRemoveType = "removetype";
constexpr const char* kKeyStart = "start";
constexpr const char* kKeyCount = "count";
constexpr const char* kKeyCharList = "charlist";
constexpr const char* kKeyCharExceptions = "charexceptions";

// Every value StrToRemoveType tries, in order; a kind left out here could never be read back from
// its word.
constexpr TRemoveType kAllRemoveTypes[] = {TRemoveType::Position,  TRemoveType::Pattern,      TRemoveType::Diacritics,
                                           TRemoveType::WordChars, TRemoveType::NonWordChars, TRemoveType::UpperCase,
                                           TRemoveType::LowerCase, TRemoveType::CharList,     TRemoveType::Numbers,
                                           TRemoveType::NotNumbers};
constexpr TRemoveLocation kAllLocations[] = {TRemoveLocation::Anywhere, TRemoveLocation::Start, TRemoveLocation::End};

// An old key=value list never held an empty start or count: there, empty means one character.

const TBatchMethodRegistration kRemoveRegistration{
    {"remove", {"TRenMethod_Remove"}, "lang.methodname_remove", "Remove", &CreateBatchMethod<TBatchMethodRemove>}};

// The key=value form holds only the position settings: reading it leaves the others as they are.
const TMethodFields<TBatchMethodRemove> kRemoveFields = {
    WordField(kKeyRemoveType, kNotStored, &TBatchMethodRemove::RemoveType, &TBatchMethodRemove::RemoveTypeToStr,
              &TBatchMethodRemove::StrToRemoveType, "position"),
    TextField(kKeyStart, kKeyStart, &TBatchMethodRemove::Start, kDefaultPosition),
    TextField(kKeyCount, kKeyCount, &TBatchMethodRemove::Count, kDefaultPosition),
    TextField(kKeyPattern, kNotStored, &TBatchMethodRemove::Pattern),
    BoolField(kKeyBackwards, kKeyBackwards, &TBatchMethodRemove::Backwards),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodRemove::ApplyTo),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &TBatchMethodRemove::RegularExpressions),
    BoolField(kKeyCaseSensitive, kNotStored, &TBatchMethodRemove::CaseSensitive),
    TextField(kKeyCharList, kNotStored, &TBatchMethodRemove::CharList),
    TextField(kKeyCharExceptions, kNotStored, &TBatchMethodRemove::CharExceptions),
    WordField(kKeyLocation, kNotStored, &TBatchMethodRemove::Location, &TBatchMethodRemove::LocationToStr,
              &TBatchMethodRemove::StrToLocation, "anywhere"),
};

// Only the Combining Diacritical Marks block, U+0300 to U+036F; marks outside it count as
// characters of their own in RemoveCase, RemoveCharList and RemoveDiacritics.
bool IsCombiningMark(char32_t cp) {
    return cp >= 0x300 && cp <= 0x36F;
}

// True when the expression's last character is one of `chars` and is not escaped by a backslash.
bool EndsWithUnescaped(std::string_view expression, std::string_view chars) {
    if (expression.empty() || chars.find(expression.back()) == std::string_view::npos) return false;
    // Counts the backslashes right before the last character. With none, or an even number, the
    // last character is live: \d* and a\\* both end in a quantifier. With an odd number it is a
    // literal: a\* ends in a plain star.
    std::size_t backslashes = 0;
    for (std::size_t i = expression.size() - 1; i > 0 && expression[i - 1] == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 0;
}

// The head taken is exactly as many bytes as the prefix, and ApplyPlainPattern erases that many
// bytes when this holds.
bool StartsWithText(std::string_view text, std::string_view prefix, bool caseSensitive) {
    if (prefix.size() > text.size()) return false;
    const std::string_view head = text.substr(0, prefix.size());
    return caseSensitive ? head == prefix : SameTextAscii(head, prefix);
}

bool EndsWithText(std::string_view text, std::string_view suffix, bool caseSensitive) {
    if (suffix.size() > text.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    return caseSensitive ? tail == suffix : SameTextAscii(tail, suffix);
}

// Keeps a 64-bit result inside int before the cast, so a very long text cannot wrap the value
// handed to FindPatternPosition.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

std::string TBatchMethodRemove::GetDisplayName() const {
    return TranslateText("lang.methodname_remove", "Remove");
}

std::string TBatchMethodRemove::GetMethodName() const {
    return "remove";
}

// ---- Stored forms

std::string TBatchMethodRemove::RemoveTypeToStr(TRemoveType value) {
    switch (value) {
    case TRemoveType::Position:
        return "position";
    case TRemoveType::Pattern:
        return "pattern";
    case TRemoveType::Diacritics:
        return "diacritics";
    case TRemoveType::WordChars:
        return "wordchars";
    case TRemoveType::NonWordChars:
        return "nonwordchars";
    case TRemoveType::UpperCase:
        return "uppercase";
    case TRemoveType::LowerCase:
        return "lowercase";
    case TRemoveType::CharList:
        return "charlist";
    case TRemoveType::Numbers:
        return "numbers";
    case TRemoveType::NotNumbers:
        return "notnumbers";
    }
    // Reached only for a value outside the enumeration, which is then saved as "position".
    return "position";
}

// An unknown word gives Position rather than an error, just as StrToLocation gives Anywhere.
TRemoveType TBatchMethodRemove::StrToRemoveType(std::string_view text) {
    for (const TRemoveType value : kAllRemoveTypes)
        if (SameTextAscii(text, RemoveTypeToStr(value))) return value;
    return TRemoveType::Position;
}

std::string TBatchMethodRemove::LocationToStr(TRemoveLocation value) {
    switch (value) {
    case TRemoveLocation::Anywhere:
        return "anywhere";
    case TRemoveLocation::Start:
        return "start";
    case TRemoveLocation::End:
        return "end";
    }
    return "anywhere";
}

TRemoveLocation TBatchMethodRemove::StrToLocation(std::string_view text) {
    for (const TRemoveLocation value : kAllLocations)
        if (SameTextAscii(text, LocationToStr(value))) return value;
    return TRemoveLocation::Anywhere;
}

void TBatchMethodRemove::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kRemoveFields, object);
}

Json TBatchMethodRemove::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kRemoveFields);
}

void TBatchMethodRemove::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kRemoveFields, list);
}

void TBatchMethodRemove::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kRemoveFields, list);
}

// ---- Applying

bool TBatchMethodRemove::UsesPlainPattern() const {
    return RemoveType == TRemoveType::Pattern && !RegularExpressions;
}

// Gives the expression for the regex kinds; it is empty for all other kinds and for a plain
// pattern. CreateRegex compiles it.
std::string TBatchMethodRemove::RegexText() const {
    std::string expression;
    switch (RemoveType) {
    case TRemoveType::Pattern:
        if (!RegularExpressions) return {};
        expression = Pattern;
        break;
    case TRemoveType::WordChars:
        // Each class removes the word characters, non-word characters, digits or non-digits except
        // those listed in CharExceptions. For example, Numbers with "5" gives "[^\D5]", which
        // keeps every 5. CharExceptions goes into the class unescaped.
        expression = "[^\\W" + CharExceptions + "]";
        break;
    case TRemoveType::NonWordChars:
        expression = "[^\\w" + CharExceptions + "]";
        break;
    case TRemoveType::Numbers:
        expression = "[^\\D" + CharExceptions + "]";
        break;
    case TRemoveType::NotNumbers:
        expression = "[^\\d" + CharExceptions + "]";
        break;
    default:
        return {};
    }
    if (expression.empty() || Location == TRemoveLocation::Anywhere) return expression;
    // The anchor must hold for the whole expression: a bare "^a|b" would still remove "b" in the middle.
    // The run quantifier makes "\d" at the end take every trailing digit, not only the last one.
    std::string group = "(?:" + expression + ")";
    // Example: Numbers at End with no exceptions gives "(?:[^\D])+$", so "track12" loses "12". An
    // expression that already ends in a live * or + gets no second quantifier.
    if (!EndsWithUnescaped(expression, "*+")) group += '+';
    return Location == TRemoveLocation::Start ? "^" + group : group + "$";
}

void TBatchMethodRemove::CreateRegex() {
    // Cleared first, so when compiling raises, no regex from earlier settings is left behind for
    // ApplyItem.
    regex_.reset();
    const std::string expression = RegexText();
    // An empty expression of the pattern kind is compiled all the same, so that it fails before any item.
    const bool needsRegex = RemoveType == TRemoveType::Pattern ? RegularExpressions : !expression.empty();
    // Position, Diacritics, the two case kinds, CharList and a plain pattern leave regex_ empty,
    // which sends ApplyItem on to their own routines.
    if (!needsRegex) return;
    if (Location != TRemoveLocation::Anywhere && RemoveType == TRemoveType::Pattern) {
        // The anchoring group could balance a pattern that is broken on its own ("a)|(b"); such a
        // pattern must fail as written.
        RegExpr bare(Pattern);
        bare.Compile();
    }
    RegExpr regex(expression);
    // The regex matches in any letter case unless CaseSensitive is set; the plain-pattern and
    // char-list routes read CaseSensitive themselves.
    regex.SetModifierI(!CaseSensitive);
    regex.Compile();
    regex_ = std::move(regex);
}

void TBatchMethodRemove::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    // Every piece of per-run state is reset, so nothing from an earlier run carries into this one.
    invalidTags_ = false;
    preparedStart_.reset();
    preparedCount_.reset();
    plainPieces_.clear();
    wildcardMode_ = false;
    regex_.reset();

    if (UsesPlainPattern()) {
        std::string copy = Pattern;
        // A slash separates pieces just as a backslash does, and the backslash appended at the end
        // closes the last piece. For example, "a/b" becomes "a\b\" and gives the pieces "a" and
        // "b".
        std::replace(copy.begin(), copy.end(), '/', '\\');
        copy += '\\';
        std::size_t begin = 0;
        for (std::size_t cut = copy.find('\\'); cut != std::string::npos; cut = copy.find('\\', begin)) {
            plainPieces_.push_back(copy.substr(begin, cut - begin));
            // Tags are checked piece by piece, so a separator inside a tag leaves the pieces
            // unbalanced and marks every item invalid.
            if (!TPreparedTags::TagsBalanced(plainPieces_.back())) invalidTags_ = true;
            begin = cut + 1;
        }
        // A single star anywhere switches every piece to wildcard replacement, not only the piece
        // that holds it.
        wildcardMode_ = copy.find('*') != std::string::npos;
        return;
    }
    if (RemoveType == TRemoveType::Position) {
        preparedStart_ = TPreparedTags::GetPrepared(Start);
        preparedCount_ = TPreparedTags::GetPrepared(Count);
        invalidTags_ = !preparedStart_ || !preparedCount_;
    }
    // Upper-cased once per run, so the case-insensitive test in RemoveCharList only has to
    // upper-case each character of the text.
    if (RemoveType == TRemoveType::CharList) upperCharList_ = Utf8UpperCase(CharList);
    CreateRegex();
}

void TBatchMethodRemove::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (invalidTags_) {
        // An error status already on the item is kept here, whereas the catch blocks below set
        // their status over any earlier one.
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    std::string text = SelectApplyToPart(item, ApplyTo);
    try {
        // The order of tests matters. A regex pattern and the word, non-word, digit and non-digit
        // kinds all take the regex_ branch, which removes every match; only kinds without a regex
        // reach the tests below it.
        if (UsesPlainPattern())
            text = ApplyPlainPattern(std::move(text), item, index, context);
        else if (regex_)
            text = regex_->Replace(text, "", false);
        else if (RemoveType == TRemoveType::Position)
            text = RemoveByPosition(text, item, index, context);
        else if (RemoveType == TRemoveType::Diacritics)
            text = RemoveDiacritics(text);
        else if (RemoveType == TRemoveType::UpperCase)
            text = RemoveCase(text, true);
        else if (RemoveType == TRemoveType::LowerCase)
            text = RemoveCase(text, false);
        else if (RemoveType == TRemoveType::CharList)
            text = RemoveCharList(text);
    } catch (const ERegExprError& error) {
        // After either error the part is not written back, so the item keeps the text it had
        // before this method.
        item.SetStatus(kStatusInvalidRegex);
        item.StatusDetail = StripRegexCompilePrefix(error.what());
        return;
    } catch (const EConvertError& error) {
        FailItemForNumber(item, error);
        return;
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

std::string TBatchMethodRemove::RemoveByPosition(const std::string& text, TRenInfo& item, int index,
                                                 TRunContext& context) const {
    // Characters with regular expressions too (the finders count them): deleting bytes cut multi-byte characters
    // in two and wrote names that are not UTF-8.
    const auto length = static_cast<std::int64_t>(Utf8Length(text));
    const int found =
        FindPatternPosition(text, *preparedStart_, index, 1, item, false, Backwards, RegularExpressions, context);
    // Counted from the end, the finder turns the start it is given from an end position into a start position;
    // the start found above already is one, so it is handed over in end terms to come back unchanged.
    const bool fromEnd = Backwards && !RegularExpressions;
    // From the end, found is where the removed range ends. For "abcdef" (length 6) with found 5,
    // countStart is 6 + 1 - 5 = 2. A count of 2 then gives start 5 - 2 + 1 = 4, so "de" goes.
    const int countStart = fromEnd ? ClampToInt(length + 1 - found) : found;
    const int count = FindPatternPosition(text, *preparedCount_, index, countStart, item, true, Backwards,
                                          RegularExpressions, context);
    const std::int64_t start = fromEnd ? static_cast<std::int64_t>(found) - count + 1 : found;
    // Nothing is removed for a start outside the text or a count below 1. A count past the end is
    // cut to what remains, so start 5 with count 10 in six characters removes two.
    if (start < 1 || start > length || count < 1) return text;
    const std::int64_t removed = std::min<std::int64_t>(count, length - start + 1);
    const std::size_t from = Utf8ByteOffset(text, static_cast<std::size_t>(start - 1));
    const std::size_t to = Utf8ByteOffset(text, static_cast<std::size_t>(start - 1 + removed));
    std::string result = text;
    result.erase(from, to - from);
    return result;
}

std::string TBatchMethodRemove::ApplyPlainPattern(std::string text, TRenInfo& item, int index,
                                                  TRunContext& context) const {
    // Each piece works on the text the earlier pieces left: "ab/b" at Start turns "abbc" into "bc"
    // and then into "c".
    for (const std::string& piece : plainPieces_) {
        const std::string value = TPreparedTags::ReplaceTags(piece, item, index, context);
        // A piece whose tags expand to nothing, or the empty piece that two separators in a row
        // give, removes nothing.
        if (value.empty()) continue;
        switch (Location) {
        case TRemoveLocation::Start:
            // At Start or End a piece is removed at most once, not repeatedly.
            if (StartsWithText(text, value, CaseSensitive)) text.erase(0, value.size());
            break;
        case TRemoveLocation::End:
            if (EndsWithText(text, value, CaseSensitive)) text.erase(text.size() - value.size());
            break;
        case TRemoveLocation::Anywhere:
            text = wildcardMode_ ? ReplaceWildcard(text, value, "", CaseSensitive)
                                 : ReplaceNthOccurrence(text, value, "", CaseSensitive, 0);
            break;
        }
    }
    return text;
}

std::string TBatchMethodRemove::RemoveCase(std::string_view text, bool removeUpper) const {
    std::string result;
    result.reserve(text.size());
    bool isUpper = false;
    bool isLower = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        const char32_t cp = Utf8Next(text, pos);
        // A combining mark belongs to the letter before it and goes or stays with it.
        if (!IsCombiningMark(cp)) {
            // A character counts as upper when lower-casing changes it, and as lower when
            // upper-casing does. A character that changes both ways, or neither way (such as a
            // digit), is never dropped.
            isUpper = UnicodeLower(cp) != cp;
            isLower = UnicodeUpper(cp) != cp;
        }
        const bool drop = removeUpper ? isUpper && !isLower : isLower && !isUpper;
        if (!drop) result.append(text.substr(begin, pos - begin));
    }
    return result;
}

std::string TBatchMethodRemove::RemoveCharList(std::string_view text) const {
    std::string result;
    result.reserve(text.size());
    bool previousDropped = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        const char32_t cp = Utf8Next(text, pos);
        const std::string_view character = text.substr(begin, pos - begin);
        bool drop;
        // A mark after a dropped character goes with it. previousDropped is set for the mark as
        // well, so a whole run of marks goes.
        if (previousDropped && IsCombiningMark(cp))
            drop = true;
        else if (CaseSensitive)
            drop = CharList.find(character) != std::string::npos;
        else
            drop = upperCharList_.find(Utf8UpperCase(character)) != std::string::npos;
        if (!drop) result.append(character);
        previousDropped = drop;
    }
    return result;
}

std::string TBatchMethodRemove::RemoveDiacritics(std::string_view text) const {
    const auto& table = DiacriticsTable();
    std::string result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        const char32_t cp = Utf8Next(text, pos);
        // Marks in the block are dropped whatever comes before them, so a decomposed "e" plus
        // U+0301 becomes "e". Other characters are looked up in DiacriticsTable and kept as they
        // are when absent.
        if (IsCombiningMark(cp)) continue;
        const std::string character(text.substr(begin, pos - begin));
        const auto it = table.find(character);
        result.append(it == table.end() ? character : it->second);
    }
    return result;
}

} // namespace qorv
