/*
 * Provides the base of the batch methods and the helpers they share. These are a name=value list
 * that ignores ASCII case, a decoder of the key=value settings form, the splitting and joining of
 * line lists, JSON readers that fall back to defaults, and the split and rejoin of the part of a
 * new name a method edits. Apply calls BeginApply once and then ApplyItem for each item whose
 * condition matches; ApplyIfActive skips empty lists and inactive methods. The base loads and
 * saves the description, the active flag and the condition, and LoadFromLegacyString decodes the
 * key=value form before handing the list to the derived LoadFromStrings.
 */
#include "methods/BatchMethod.h"

#include "base/NameTexts.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "platform/DateTime.h"
#include "platform/PathParts.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

// Base keys of the JSON form.
constexpr const char* kKeyActive = "active";

// Base keys of the key=value form.
constexpr std::string_view kLegacyDescription = "methoddescription";
constexpr std::string_view kLegacyActive = "active";

// Codes of the key=value form for characters that would end a value or a line.
constexpr std::string_view kCodeQuote = "$?$34$:$";
constexpr std::string_view kCodeSemicolon = "$?$59$:$";
constexpr std::string_view kCodeCR = "$?$13$:$";
constexpr std::string_view kCodeLF = "$?$10$:$";

// Replaces non-overlapping matches from left to right and never rescans replaced text:
// ReplaceAll("aaa", "aa", "b") gives "ba".
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t pos = text.find(find); pos != std::string_view::npos; pos = text.find(find, start)) {
        result.append(text.substr(start, pos - start)).append(replacement);
        start = pos + find.size();
    }
    return result.append(text.substr(start));
}

// 1-based position of `find` at or after the 1-based `offset`; 0 when there is none.
std::size_t PosFrom(std::string_view find, std::string_view text, std::size_t offset) {
    // An offset of 0 or past the end gives 0, the same as not found.
    if (offset < 1 || offset > text.size()) return 0;
    const std::size_t pos = text.find(find, offset - 1);
    return pos == std::string_view::npos ? 0 : pos + 1;
}

const Json* FindKey(const Json& object, std::string_view key) {
    // A non-object gives null, so every typed reader falls back to its default.
    if (!object.is_object()) return nullptr;
    const auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

} // namespace

// ---- TNameValueList

bool TNameValueList::Contains(std::string_view name) const {
    // Names match ignoring ASCII case; Value returns the first matching pair, or an empty text
    // when there is none.
    return std::any_of(pairs_.begin(), pairs_.end(), [&](const Pair& pair) { return SameTextAscii(pair.first, name); });
}

std::string TNameValueList::Value(std::string_view name) const {
    for (const Pair& pair : pairs_)
        if (SameTextAscii(pair.first, name)) return pair.second;
    return {};
}

// Replaces the value of the first match in place; otherwise appends the pair with the name spelled
// as given.
void TNameValueList::SetValue(std::string_view name, std::string value) {
    for (Pair& pair : pairs_)
        if (SameTextAscii(pair.first, name)) {
            pair.second = std::move(value);
            return;
        }
    pairs_.emplace_back(std::string(name), std::move(value));
}

// ---- The key=value decoder

void ParseLegacySettingsString(TNameValueList& list, std::string_view text) {
    // Each pair has the form name:"value"; with optional spaces before the name.
    constexpr std::string_view kOpen = ":\"";
    constexpr std::string_view kClose = "\";";
    // The list is emptied first, so a text shorter than 5 bytes leaves it empty.
    list.Clear();
    const std::size_t length = text.size();
    if (length < 5) return;

    // Positions are 1-based, as the form was defined; at(i) is the byte at position i.
    const auto at = [&](std::size_t i) { return text[i - 1]; };
    std::size_t i = 1;
    std::size_t open = 0;
    do {
        while (i < length && at(i) == ' ')
            ++i;
        open = PosFrom(kOpen, text, i);
        // Ends the scan when no further opening mark exists (0) or the mark sits right at i, which
        // would mean an empty name.
        if (open <= i) break;
        const std::string_view name = text.substr(i - 1, open - i);
        const std::size_t close = PosFrom(kClose, text, open + 2);
        if (close <= open) {
            // A pair without a closing mark is skipped: the scan resumes just past its opening
            // mark.
            i = open;
        } else {
            // Example: in ab:"xy"; the opening mark is at 3 and the closing mark at 7, so the name
            // is "ab" and the value is "xy"; i then becomes 9, past the end, and the next search
            // stops the scan.
            const std::string_view value = text.substr(open + 1, close - open - 2);
            // Empty values are not stored, which Value cannot tell apart from a missing name; only
            // the quote and semicolon codes are decoded here, while the line-break codes are left
            // for UnescapeLineBreaks.
            if (!value.empty())
                list.SetValue(name, ReplaceAll(ReplaceAll(value, kCodeQuote, "\""), kCodeSemicolon, ";"));
            i = close;
        }
        i += 2;
        // A first pair whose opening mark stands at position 2 (a one-letter name at the very start) ends the
        // scan: old lists were read that way, and reading on would find pairs they never had.
    } while (open >= 3);
}

// ---- Lists of lines

std::string StringListText(const std::vector<std::string>& lines) {
    // Every line, the last included, gets a CRLF ending.
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

std::vector<std::string> SplitStringListText(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // CR, LF and CRLF each end a line, and a final break adds no empty line: "a\r\n\r\nb"
        // gives "a", "", "b", while "\n\r" counts as two breaks.
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

// ---- JSON readers by type

std::string JsonStringValue(const Json& object, std::string_view key, std::string_view defaultValue) {
    const Json* value = FindKey(object, key);
    // A present key of the wrong type is treated like a missing one.
    return value && value->is_string() ? value->get<std::string>() : std::string(defaultValue);
}

bool JsonBoolValue(const Json& object, std::string_view key, bool defaultValue) {
    const Json* value = FindKey(object, key);
    return value && value->is_boolean() ? value->get<bool>() : defaultValue;
}

std::optional<std::int32_t> JsonInt32(const Json& value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Unsigned is tested first because the integer test also accepts unsigned values, and those
    // above INT64_MAX cannot be read as int64.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(kMax)) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < kMin || number > kMax) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (!value.is_number_float()) return std::nullopt;
    // Written the other way round, a NaN would pass.
    const double number = value.get<double>();
    // Floats are accepted only when whole and in range: 3.0 gives 3, while 3.5 and 1e10 give
    // nullopt.
    if (!(number >= kMin && number <= kMax) || number != std::trunc(number)) return std::nullopt;
    return static_cast<std::int32_t>(number);
}

std::int32_t JsonIntValue(const Json& object, std::string_view key, std::int32_t defaultValue) {
    const Json* value = FindKey(object, key);
    // A missing key or a value that does not fit gives the default.
    return value ? JsonInt32(*value).value_or(defaultValue) : defaultValue;
}

// ---- TBatchMethod

TBatchMethod::TBatchMethod() : Condition(std::make_unique<TBatchMethodCondition>()) {}

TBatchMethod::~TBatchMethod() = default;

void TBatchMethod::Apply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) {
    BeginApply(items, testOnly, context);
    // index is the position in the whole list, so items the condition skips still use up their
    // numbers.
    for (std::size_t index = 0; index < items.size(); ++index) {
        TRenInfo& item = *items[index];
        if (Condition->Matches(item)) ApplyItem(item, static_cast<int>(index), context);
    }
}

void TBatchMethod::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {}

void TBatchMethod::ApplyIfActive(const TRenInfoRefs& items, bool testOnly, TRunContext& context) {
    if (!items.empty() && Active) Apply(items, testOnly, context);
}

void TBatchMethod::LoadFromJSON(const Json& object) {
    Description = JsonStringValue(object, kKeyDescription);
    // A missing "active" key means active.
    Active = JsonBoolValue(object, kKeyActive, true);
    if (const Json* condition = FindKey(object, kKeyCondition); condition && condition->is_object())
        Condition->LoadFromJSON(*condition);
}

Json TBatchMethod::SaveToJSON() const {
    Json object = Json::object();
    object[kKeyMethodName] = GetMethodName();
    // The description is omitted when empty and the condition only when it is inactive, so loading
    // the result gives back the same settings.
    if (!Description.empty()) object[kKeyDescription] = Description;
    object[kKeyActive] = Active;
    if (Condition->Active()) object[kKeyCondition] = Condition->SaveToJSON();
    return object;
}

void TBatchMethod::LoadFromLegacyString(std::string_view text) {
    TNameValueList list;
    ParseLegacySettingsString(list, text);
    Description = list.Value(kLegacyDescription);
    const std::string active = list.Value(kLegacyActive);
    // Missing or "1" means active; any other text means inactive.
    Active = active.empty() || active == "1";
    // The derived method reads its own fields from the same decoded list.
    LoadFromStrings(list);
}

std::string TBatchMethod::ApplyToName(TApplyTo value) {
    switch (value) {
    case TApplyTo::Name:
        return "name";
    case TApplyTo::Extension:
        return "extension";
    case TApplyTo::NameAndExtension:
        return "nameandextension";
    }
    // Reached only for a value outside the three enumerators.
    throw EBatchMethodError("Unknown ApplyTo (" + std::to_string(static_cast<unsigned>(value)) + ")");
}

TApplyTo TBatchMethod::ParseApplyTo(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    // The comparison ignores case and an empty text means Name: "EXTENSION" gives Extension, and
    // an unknown word throws.
    if (word.empty() || word == "name") return TApplyTo::Name;
    if (word == "extension") return TApplyTo::Extension;
    if (word == "nameandextension") return TApplyTo::NameAndExtension;
    throw EBatchMethodError("ApplyTo not recognized (" + word + ")");
}

std::vector<std::string> TBatchMethod::SplitSearchTexts(std::string_view text) {
    std::string copy(text);
    // '/' and '\' both separate; the added trailing separator makes the last piece count. Example:
    // "a/b" gives "a" and "b", "a\" gives "a" and "", and "" gives one empty piece.
    std::replace(copy.begin(), copy.end(), '/', '\\');
    copy += '\\';
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end = copy.find('\\'); end != std::string::npos; end = copy.find('\\', start)) {
        pieces.push_back(copy.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string TBatchMethod::EscapeLineBreaks(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, "\r", kCodeCR), "\n", kCodeLF);
}

std::string TBatchMethod::UnescapeLineBreaks(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, kCodeCR, "\r"), kCodeLF, "\n");
}

void TBatchMethod::JsonArrayToStrings(const Json* array, std::vector<std::string>& list) {
    list.clear();
    if (!array || !array->is_array()) return;
    for (const Json& element : *array) {
        // Numbers and booleans keep their JSON text ("3", "true"); any other non-string becomes an
        // empty entry, so the element count is preserved.
        if (element.is_string())
            list.push_back(element.get<std::string>());
        else if (element.is_number() || element.is_boolean())
            list.push_back(element.dump());
        else
            list.emplace_back();
    }
}

Json TBatchMethod::StringsToJsonArray(const std::vector<std::string>& list) {
    Json array = Json::array();
    for (const std::string& line : list)
        array.push_back(line);
    return array;
}

std::string_view TBatchMethod::ApplyToPartView(const TRenInfo& item, TApplyTo applyTo) {
    const std::string_view name = item.NewName;
    // An item that is not a file is always handled as its whole new name, whatever applyTo says.
    if (!item.IsFile) return name;
    switch (applyTo) {
    case TApplyTo::Name:
        // Example: "photo.jpg" gives "photo" for Name and "jpg" (without the dot) for Extension; a
        // name without an extension gives "" for Extension.
        return name.substr(0, name.size() - ExtensionView(name).size());
    case TApplyTo::Extension: {
        const std::string_view extension = ExtensionView(name);
        return extension.empty() ? extension : extension.substr(1);
    }
    case TApplyTo::NameAndExtension:
        break;
    }
    return name;
}

std::string TBatchMethod::SelectApplyToPart(const TRenInfo& item, TApplyTo applyTo) {
    return std::string(ApplyToPartView(item, applyTo));
}

void TBatchMethod::PutBackApplyToPart(TRenInfo& item, TApplyTo applyTo, std::string_view text) {
    if (!item.IsFile) {
        item.NewName = text;
        return;
    }
    switch (applyTo) {
    case TApplyTo::Name:
        // In place, so a name that fits the buffer it had takes no new one; replace copes with a text that
        // lies inside the name itself.
        item.NewName.replace(0, item.NewName.size() - item.NewExtensionView().size(), text);
        return;
    case TApplyTo::Extension:
        // text is the extension without its dot, as ApplyToPartView hands it out.
        item.NewName = ChangeExtension(item.NewName, text);
        return;
    case TApplyTo::NameAndExtension:
        break;
    }
    item.NewName = text;
}

void TBatchMethod::FailItemForNumber(TRenInfo& item, const EConvertError& error) {
    // Marks the item with the unknown-error status and keeps the conversion message as its detail.
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = error.what();
}

} // namespace qorv
