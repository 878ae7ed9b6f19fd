/*
 * Carries out the per-item condition: word tables name the field and match enums for storage,
 * setters keep a compiled state, and Matches tests one text of the item against it. Each setter
 * for active, pattern and match type calls Recompile, which drops the matcher and, only while
 * active, builds a case-insensitive expression or reads the length limit. JSON loading goes
 * through the same setters, so a loaded condition is compiled as it loads.
 */
#include "methods/MethodCondition.h"

#include "base/Numbers.h"
#include "base/TextEdits.h"
#include "core/RenInfo.h"
#include "platform/Unicode.h"

#include <array>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

// Each word's position is its enum value, which both the name and parse functions rely on;
// reordering would change what stored conditions mean.
constexpr std::array<std::string_view, 7> kFieldWords = {"name", "newname",     "ext",           "newext",
                                                         "path", "pathandname", "newpathandname"};
constexpr std::array<std::string_view, 7> kMatchWords = {"contains", "startswith",    "endswith",    "equals",
                                                         "regex",    "lengthshorter", "lengthlonger"};

// Extensions are cut to this many bytes before they are tested.
constexpr std::size_t kMaxExtensionBytes = 255;

// Drops one leading dot only: ".jpg" gives "jpg", "..x" gives ".x".
std::string ExtensionText(std::string_view extensionWithDot) {
    if (!extensionWithDot.empty() && extensionWithDot.front() == '.') extensionWithDot.remove_prefix(1);
    return std::string(extensionWithDot.substr(0, kMaxExtensionBytes));
}

// The pattern of a length test, with blanks and control characters around it removed, as a decimal number
// with an optional sign; 0 when it is none or does not fit.
std::int32_t ReadLengthLimit(std::string_view text) {
    // " 12\t" gives 12; "abc" gives 0, which then fails both length tests at their
    // limit-of-at-least-1 check.
    return ParseInteger32(TrimBlanksAndControls(text), {.Signs = TSignRule::PlusThenMinus}).value_or(0);
}

const Json* FindTyped(const Json& object, const char* key, bool (Json::*isType)() const noexcept) {
    const auto it = object.find(key);
    // Missing keys and keys of another JSON type both give null, so callers fall back to their
    // defaults.
    if (it == object.end() || !((*it).*isType)()) return nullptr;
    return &*it;
}

std::string StringKey(const Json& object, const char* key) {
    const Json* value = FindTyped(object, key, &Json::is_string);
    return value ? value->get<std::string>() : std::string();
}

bool BoolKey(const Json& object, const char* key) {
    const Json* value = FindTyped(object, key, &Json::is_boolean);
    return value ? value->get<bool>() : false;
}

} // namespace

TBatchMethodCondition::TBatchMethodCondition() = default;
TBatchMethodCondition::~TBatchMethodCondition() = default;

void TBatchMethodCondition::SetActive(bool value) {
    active_ = value;
    Recompile();
}

void TBatchMethodCondition::SetPattern(std::string_view text) {
    pattern_ = text;
    Recompile();
}

void TBatchMethodCondition::SetMatchType(TConditionMatchType value) {
    matchType_ = value;
    Recompile();
}

void TBatchMethodCondition::Recompile() {
    // Resetting first means no matcher outlives a switch to inactive or to another match type; the
    // limit is only rewritten, so it keeps its last active value.
    matcher_.reset();
    if (!active_) return;
    switch (matchType_) {
    case TConditionMatchType::Regex:
        matcher_ = std::make_unique<RegExpr>();
        matcher_->SetModifierI(true);
        // The expression is only stored here; a bad pattern surfaces from Matches rather than from
        // this setter.
        matcher_->SetExpression(pattern_);
        break;
    case TConditionMatchType::LengthShorter:
    case TConditionMatchType::LengthLonger:
        lengthLimit_ = ReadLengthLimit(pattern_);
        break;
    default:
        break;
    }
}

std::string TBatchMethodCondition::FieldText(const TRenInfo& item) const {
    switch (Field) {
    case TConditionField::Name:
        return item.Name;
    case TConditionField::NewName:
        return item.NewName;
    case TConditionField::Ext:
        return ExtensionText(item.Extension);
    case TConditionField::NewExt:
        return ExtensionText(item.GetNewExtension());
    case TConditionField::Path:
        return item.Folder;
    case TConditionField::PathAndName:
        return item.FullPath;
    case TConditionField::NewPathAndName:
        return item.GetNewFullPath();
    }
    // Only reached for a value outside the enum, which Matches filters out before calling.
    return {};
}

bool TBatchMethodCondition::Matches(const TRenInfo& item) const {
    // Checked before the inversion, so an inactive or empty-pattern condition passes items even
    // with NotMatching set.
    if (!active_ || pattern_.empty()) return true;
    // A value from outside the tables lets the item through, and is not inverted.
    if (static_cast<unsigned>(Field) > 6 || static_cast<unsigned>(matchType_) > 6) return true;

    const std::string text = FieldText(item);
    bool result = false;
    switch (matchType_) {
    case TConditionMatchType::Contains:
        result = Utf8LowerCase(text).find(Utf8LowerCase(pattern_)) != std::string::npos;
        break;
    case TConditionMatchType::StartsWith:
        result = Utf8LowerCase(text).starts_with(Utf8LowerCase(pattern_));
        break;
    case TConditionMatchType::EndsWith:
        result = Utf8LowerCase(text).ends_with(Utf8LowerCase(pattern_));
        break;
    case TConditionMatchType::Equals:
        result = SameTextAscii(text, pattern_);
        break;
    case TConditionMatchType::Regex:
        // Recompile made the matcher when the condition became active with this match type.
        result = matcher_->Exec(text);
        break;
    case TConditionMatchType::LengthShorter:
        // Byte length, not characters: with limit 5, "abc" passes and "abcde" does not, and "é"
        // counts as 2.
        result = lengthLimit_ >= 1 && text.size() < static_cast<std::size_t>(lengthLimit_);
        break;
    case TConditionMatchType::LengthLonger:
        result = lengthLimit_ >= 1 && text.size() > static_cast<std::size_t>(lengthLimit_);
        break;
    }
    return NotMatching ? !result : result;
}

void TBatchMethodCondition::LoadFromJSON(const Json& object) {
    // Active is set last so the final Recompile sees the loaded pattern and match type; the
    // earlier setters may compile with the previous active state.
    SetPattern(StringKey(object, "pattern"));
    Field = ParseField(StringKey(object, "field"));
    SetMatchType(ParseMatchType(StringKey(object, "match")));
    NotMatching = BoolKey(object, "notmatching");
    SetActive(BoolKey(object, "active"));
}

Json TBatchMethodCondition::SaveToJSON() const {
    Json object = Json::object();
    object["pattern"] = pattern_;
    // FieldToName raises for a Field outside the table, so an out-of-range value set directly
    // makes saving fail.
    object["field"] = FieldToName(Field);
    object["match"] = MatchTypeToName(matchType_);
    object["notmatching"] = NotMatching;
    object["active"] = active_;
    return object;
}

std::string TBatchMethodCondition::FieldToName(TConditionField value) {
    const auto index = static_cast<std::size_t>(value);
    if (index >= kFieldWords.size())
        throw EMethodConditionError("Unknown ConditionField (" + std::to_string(index) + ")");
    return std::string(kFieldWords[index]);
}

TConditionField TBatchMethodCondition::ParseField(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    // An empty word, as StringKey gives for a missing key, maps to the default rather than
    // raising.
    if (word.empty()) return TConditionField::Name;
    for (std::size_t i = 0; i < kFieldWords.size(); ++i)
        if (word == kFieldWords[i]) return static_cast<TConditionField>(i);
    throw EMethodConditionError("Unknown ConditionField (" + word + ")");
}

std::string TBatchMethodCondition::MatchTypeToName(TConditionMatchType value) {
    const auto index = static_cast<std::size_t>(value);
    if (index >= kMatchWords.size())
        throw EMethodConditionError("Unknown ConditionMatchType (" + std::to_string(index) + ")");
    return std::string(kMatchWords[index]);
}

TConditionMatchType TBatchMethodCondition::ParseMatchType(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    // Same defaulting as ParseField: a missing "match" key reads as contains.
    if (word.empty()) return TConditionMatchType::Contains;
    for (std::size_t i = 0; i < kMatchWords.size(); ++i)
        if (word == kMatchWords[i]) return static_cast<TConditionMatchType>(i);
    throw EMethodConditionError("Unknown ConditionMatchType (" + word + ")");
}

} // namespace qorv
