/*
 * Turns one tag segment of a prepared pattern into its text for one item. The constructor fills a
 * name-to-method table through AddTag, and FindTag looks names up in it. Evaluate calls the
 * segment's handler, or reads a metadata field when the segment has no method, then tries
 * alternatives while the value is empty, runs each modifier over the result, zero-pads flagged
 * tags and replaces characters names may not hold. The modifier helpers work in 1-based character
 * positions that Position resolves from argument texts. One shared parser is reached through
 * TagParser.
 */
#include "tags/TagParser.h"

#include "base/DateTexts.h"
#include "base/NameTexts.h"
#include "base/Numbers.h"
#include "base/TextEdits.h"
#include "core/CaseRoutines.h"
#include "core/Config.h"
#include "core/NamePositions.h"
#include "core/RenInfo.h"
#include "platform/Unicode.h"
#include "tags/PreparedTags.h"
#include "tags/TagValues.h"

#include <algorithm>
#include <stdexcept>

namespace qorv {

namespace {

// The characters names may not hold, in the order they are replaced.

const std::string& Argument(const TTagParams& arguments, std::size_t k) {
    // Arguments are numbered from 1; a missing one yields a reference to this static empty string,
    // which outlives every call.
    static const std::string empty;
    return k >= 1 && k <= arguments.size() ? arguments[k - 1] : empty;
}

bool HasArgument(const TTagParams& arguments, std::size_t k) {
    return k >= 1 && k <= arguments.size();
}

// Positions that do not fit in 32 bits are read as not found, so no modifier raises.
int Position(std::string_view value, std::string_view setting, int start, bool asCount) {
    try {
        return FindTextPosition(value, setting, start, asCount);
    } catch (const EConvertError&) {
        // 0 lies below every 1-based position, and each caller decides what that means:
        // ChangeCasePart raises it to 1, RemovePart returns the value unchanged and InsertText
        // prepends.
        return 0;
    }
}

int CharCount(std::string_view value) {
    // Counts characters through Utf8Length, not bytes, and clamps to 0x7fffffff so the cast to int
    // never turns negative.
    return static_cast<int>(std::min<std::size_t>(Utf8Length(value), 0x7fffffff));
}

// A signed 64-bit decimal integer: an optional sign, then digits only.
bool ReadInt64(std::string_view text, std::int64_t& value) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (!IsAllDigits(digits)) return false;
    std::uint64_t magnitude = 0;
    // The negative limit is one larger in magnitude, so "-9223372036854775808" is read while
    // "9223372036854775808" is rejected.
    const std::uint64_t limit = negative ? 0x8000000000000000ULL : 0x7fffffffffffffffULL;
    for (char ch : digits) {
        const auto digit = static_cast<std::uint64_t>(ch - '0');
        // Refuses before multiplying: with the positive limit and digit 8, (limit - 8) / 10 is
        // 922337203685477579, so a magnitude of 922337203685477580 is refused, while digit 7 still
        // passes.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic gives the two's-complement bits, so a magnitude of 2^63
    // becomes the smallest int64.
    value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

// Add, subtract, multiply and divide wrap around the 64-bit range (in unsigned arithmetic, so without
// undefined behaviour); the one quotient that does not fit, the smallest value divided by -1, wraps to itself.
std::string Arithmetic(TTagModifier kind, const std::string& value, const TTagParams& arguments) {
    std::int64_t number = 0;
    // A value that is not a whole number, such as "12a", passes through unchanged.
    if (!ReadInt64(value, number)) return value;
    // A missing operand is 0, so Add and Subtract leave the number as is and Multiply gives 0.
    const std::int64_t operand = HasArgument(arguments, 1) ? TagIntDef(arguments[0], 0) : 0;
    const auto a = static_cast<std::uint64_t>(number);
    const auto b = static_cast<std::uint64_t>(operand);
    std::int64_t result = number;
    switch (kind) {
    case TTagModifier::Add:
        result = static_cast<std::int64_t>(a + b);
        break;
    case TTagModifier::Subtract:
        result = static_cast<std::int64_t>(a - b);
        break;
    case TTagModifier::Multiply:
        result = static_cast<std::int64_t>(a * b);
        break;
    case TTagModifier::Divide:
        // Division by zero returns the original text, not "0".
        if (operand == 0) return value;
        // Dividing by -1 negates on the unsigned bits so that the smallest value wraps to itself
        // instead of overflowing.
        result = operand == -1 ? static_cast<std::int64_t>(0 - a) : number / operand;
        break;
    default:
        break;
    }
    return std::to_string(result);
}

std::string ChangeCasePart(const std::string& value, const TTagParams& arguments, TNewCaseType caseType) {
    const int byteLength = static_cast<int>(std::min<std::size_t>(value.size(), 0x7fffffff));
    // The start is never below 1. The count is resolved from the second argument as a count
    // relative to start, and a count below 1 falls back to the whole byte length.
    const int start = HasArgument(arguments, 1) ? std::max(Position(value, arguments[0], 1, false), 1) : 1;
    int count = HasArgument(arguments, 2) ? Position(value, arguments[1], start, true) : byteLength;
    if (count < 1) count = byteLength;
    // When neither argument narrows the range, the whole value is cased in one call without
    // converting offsets.
    if (start == 1 && count == byteLength) return ChangeCase(value, caseType);
    // Character positions are converted to byte offsets before slicing, so the cased slice is cut
    // at character boundaries.
    const std::size_t from = Utf8ByteOffset(value, static_cast<std::size_t>(start - 1));
    const std::size_t to = Utf8ByteOffset(value, static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(count));
    return value.substr(0, from) + ChangeCase(std::string_view(value).substr(from, to - from), caseType) +
           value.substr(to);
}

std::string RemovePart(const std::string& value, const TTagParams& arguments) {
    const int length = CharCount(value);
    const int start = Position(value, HasArgument(arguments, 1) ? std::string_view(arguments[0]) : "1", 1, false);
    // A start outside 1..length removes nothing: for "abc", a start of 5 returns "abc".
    if (start < 1 || start > length) return value;
    const int count = HasArgument(arguments, 2) ? Position(value, arguments[1], start, true) : length;
    // A second argument that resolves below 1 leaves the value as is. Without a second argument
    // the count is the full length, so everything from start on is removed.
    if (count < 1) return value;
    const std::size_t from = Utf8ByteOffset(value, static_cast<std::size_t>(start - 1));
    const std::size_t to = Utf8ByteOffset(value, static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(count));
    return value.substr(0, from) + value.substr(to);
}

std::string InsertText(const std::string& value, const TTagParams& arguments) {
    const std::string& text = Argument(arguments, 1);
    const int position = HasArgument(arguments, 2) ? Position(value, arguments[1], 1, false) : 1;
    // Positions past the end append and positions below 1 prepend. For "abc", position 4 appends,
    // and position 3 gives "ab", then the text, then "c".
    if (position > CharCount(value)) return value + text;
    if (position < 1) return text + value;
    const std::size_t at = Utf8ByteOffset(value, static_cast<std::size_t>(position - 1));
    return value.substr(0, at) + text + value.substr(at);
}

std::string PadLeft(const std::string& value, const TTagParams& arguments) {
    std::int64_t width = 1;
    if (HasArgument(arguments, 1)) {
        const std::string& w = arguments[0];
        // A width starting with 1 to 9 is read as a number. Any other text sets the width to its
        // own length, so "000" pads to 3 and an empty width pads nothing.
        if (!w.empty() && w[0] >= '1' && w[0] <= '9')
            width = TagIntDef(w, 1);
        else
            width = static_cast<std::int64_t>(w.size());
    }
    // kMaxTagWidth caps the padding, so a huge width cannot allocate without bound.
    width = std::min(width, kMaxTagWidth);
    const std::string& fill = Argument(arguments, 2);
    // Only the fill's first byte is used, defaulting to '0': value "7" with width "3" gives "007".
    const char ch = fill.empty() ? '0' : fill[0];
    // The width is compared with the byte length, not the character count.
    if (static_cast<std::int64_t>(value.size()) >= width) return value;
    return std::string(static_cast<std::size_t>(width) - value.size(), ch) + value;
}

std::string TrimControls(const std::string& value) {
    // Every byte up to 32 counts as blank, so spaces, tabs and other control bytes are trimmed
    // from both ends; bytes of multi-byte UTF-8 sequences are above 127 and stay.
    auto isBlank = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
    const auto first = std::find_if_not(value.begin(), value.end(), isBlank);
    const auto last = std::find_if_not(value.rbegin(), value.rend(), isBlank).base();
    // An all-blank value leaves first at or after last, giving an empty string.
    return first < last ? std::string(first, last) : std::string();
}

bool StartsWithText(std::string_view value, std::string_view text) {
    return value.size() >= text.size() && SameTextAscii(value.substr(0, text.size()), text);
}

bool EndsWithText(std::string_view value, std::string_view text) {
    return value.size() >= text.size() && SameTextAscii(value.substr(value.size() - text.size()), text);
}

} // namespace

TTagParser::TTagParser() {
    tags_.reserve(160);
    RegisterCatalogue();
}

void TTagParser::AddTag(const std::string& name, TTagHandler handler, bool alsoWithoutBlanks, bool zeroPad,
                        int fixedParams, bool readsContent) {
    const TTagMethod method{handler, zeroPad, fixedParams, readsContent};
    auto add = [&](const std::string& key) {
        if (!tags_.emplace(key, method).second) throw std::logic_error("Duplicate tag name: " + key);
    };
    add(name);
    // A name with blanks is also registered with them removed, so both spellings map to one
    // method; the compact form is checked for duplicates too, so construction throws if it clashes
    // with another name.
    if (alsoWithoutBlanks && name.find(' ') != std::string::npos) {
        std::string compact = name;
        compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
        add(compact);
    }
}

const TTagMethod* TTagParser::FindTag(std::string_view lowerName) const {
    // Keys are matched exactly, so the caller must pass the name already lowered.
    const auto it = tags_.find(std::string(lowerName));
    return it == tags_.end() ? nullptr : &it->second;
}

std::string TTagParser::CallHandler(const TBaseTagSegment& segment, const TTagParams& params, int index, TRenInfo& item,
                                    TRunContext& context) {
    if (segment.Method) {
        std::string value = (this->*(segment.Method->Handler))(params, index, item, context);
        // NoteUnreadableContent is called only after handlers flagged ReadsContent.
        if (segment.Method->ReadsContent) item.NoteUnreadableContent();
        return value;
    }
    // A segment without a method is a metadata field. It is looked up under its whole text, then
    // under the part after the first blank only if the first lookup is empty.
    std::string value = MetaValue(item, segment.Text, params);
    if (value.empty() && !segment.NameAfterBlank.empty()) value = MetaValue(item, segment.NameAfterBlank, params);
    item.NoteUnreadableContent();
    return value;
}

std::string TTagParser::Evaluate(const TTagSegment& segment, int index, TRenInfo& item, TRunContext& context) {
    std::string value = CallHandler(segment, segment.Params, index, item, context);
    // Alternatives are tried in order only while the value is empty. A literal alternative ends
    // the search unless its text is empty, and tag alternatives get the segment's own params.
    for (auto it = segment.Alternatives.begin(); value.empty() && it != segment.Alternatives.end(); ++it) {
        const TTagAlternative& alternative = **it;
        value = alternative.IsTag ? CallHandler(alternative, segment.Params, index, item, context) : alternative.Text;
    }
    // Modifiers run in pattern order, each on the previous result, so the same modifiers in
    // another order can give another value.
    for (const auto& modifier : segment.Modifiers)
        value = ApplyModifier(modifier->ModifierKind, value, modifier->Arguments, item, index, context);
    // Zero padding comes after all modifiers and only for methods flagged ZeroPad, using the first
    // parameter as the width.
    if (!value.empty() && !segment.Params.empty() && segment.Method && segment.Method->ZeroPad)
        value = ZeroPadValue(value, segment.Params[0]);
    // Forbidden characters are replaced last, so neither handlers nor modifiers can leave one in
    // the result.
    return ReplaceInvalidChars(std::move(value));
}

std::string TTagParser::MetaValue(TRenInfo& item, std::string_view fieldName, const TTagParams& params) {
    std::string value = item.GetMetaValue(fieldName);
    // Without params the raw value is returned. With params, names holding "date" are checked
    // first, so a name holding both words takes the date format.
    if (params.empty()) return value;
    std::string_view defaultFormat;
    if (fieldName.find("date") != std::string_view::npos)
        defaultFormat = "yyyy-mm-dd";
    else if (fieldName.find("time") != std::string_view::npos)
        defaultFormat = "hh-nn-ss";
    else
        return value;
    const TDateTime date = ParseMetaDateTime(value);
    // A value that does not parse to a positive date is returned as read.
    return date > 0 ? FormatDateValue(params, date, defaultFormat) : value;
}

std::string TTagParser::ReplaceInvalidChars(std::string value) {
    const TConfig& config = Config();
    if (config.ReplaceCharDisabled || !HoldsForbiddenNameChar(value)) return value;
    // One pass: a replacement text that itself holds such characters is not replaced again, so the value
    // grows at most by the replacement's length per character.
    std::string result;
    result.reserve(value.size());
    for (char ch : value) {
        if (IsForbiddenNameChar(ch))
            result += config.ReplaceChar;
        else
            result += ch;
    }
    return result;
}

std::string TTagParser::ApplyModifier(TTagModifier kind, const std::string& value, const TTagParams& arguments,
                                      TRenInfo& item, int index, TRunContext& context) {
    // An empty value skips every modifier but Default, which returns its first argument, and Alt,
    // which joins its arguments into a pattern and expands it for the item: arguments "name" and
    // "x" give "<name:x>".
    if (value.empty()) {
        if (arguments.empty()) return value;
        if (kind == TTagModifier::Default) return arguments[0];
        if (kind == TTagModifier::Alt) {
            std::string pattern = "<";
            for (std::size_t i = 0; i < arguments.size(); ++i)
                pattern += (i ? ":" : "") + arguments[i];
            pattern += ">";
            return TPreparedTags::ReplaceTags(pattern, item, index, context);
        }
        return value;
    }
    switch (kind) {
    case TTagModifier::Substr:
        return SubstrValue(value, arguments);
    case TTagModifier::RSubstr:
        return RSubstrValue(value, arguments);
    case TTagModifier::Remove:
        return RemovePart(value, arguments);
    case TTagModifier::Replace:
        // An empty search text leaves the value unchanged; a missing third argument replaces with
        // empty text.
        if (Argument(arguments, 1).empty()) return value;
        return ReplaceNthOccurrence(value, arguments[0], Argument(arguments, 2), false, 0);
    case TTagModifier::Lower:
        return ChangeCasePart(value, arguments, TNewCaseType::Lower);
    case TTagModifier::Upper:
        return ChangeCasePart(value, arguments, TNewCaseType::Upper);
    case TTagModifier::TitleCase:
        return ChangeCasePart(value, arguments, TNewCaseType::Title);
    case TTagModifier::Word:
        return WordValue(value, arguments);
    case TTagModifier::Append:
        return value + Argument(arguments, 1);
    case TTagModifier::Prepend:
        return Argument(arguments, 1) + value;
    case TTagModifier::Pad:
        return PadLeft(value, arguments);
    case TTagModifier::Add:
    case TTagModifier::Subtract:
    case TTagModifier::Multiply:
    case TTagModifier::Divide:
        return Arithmetic(kind, value, arguments);
    case TTagModifier::Trim:
        return TrimControls(value);
    case TTagModifier::Prefix: {
        const std::string& text = Argument(arguments, 1);
        // The text is added only when the value does not already start with it, so applying Prefix
        // twice gives one copy.
        return StartsWithText(value, text) ? value : text + value;
    }
    case TTagModifier::Suffix: {
        const std::string& text = Argument(arguments, 1);
        return EndsWithText(value, text) ? value : value + text;
    }
    case TTagModifier::Insert:
        return InsertText(value, arguments);
    // Default and Alt act only on empty values, which are handled above.
    case TTagModifier::Default:
    case TTagModifier::Alt:
    case TTagModifier::None:
        break;
    }
    return value;
}

TTagParser& TagParser() {
    // A function-local static, built on first call and shared by every caller afterwards.
    static TTagParser parser;
    return parser;
}

} // namespace qorv
