// The condition every renaming method owns: which items the method touches, decided per item by testing one
// text of the item (old or new name, extension, folder, full path) against a pattern, optionally inverted.
// An inactive condition, or one with an empty pattern, lets every item through.
#pragma once

#include "platform/Regex.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qorv {

class TRenInfo;

// Raised for a stored word or a value outside the tables below.
class EMethodConditionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which text of the item is tested. Stored as the words "name", "newname", "ext", "newext", "path",
// "pathandname", "newpathandname".
enum class TConditionField : std::uint8_t {
    Name = 0,           // files: the old name without extension; folders: the whole old name
    NewName = 1,        // the current new name with its extension
    Ext = 2,            // the old extension without its dot, at most 255 bytes
    NewExt = 3,         // the extension of the current new name without its dot, at most 255 bytes
    Path = 4,           // the old folder with its trailing "/"
    PathAndName = 5,    // the old full path
    NewPathAndName = 6, // the new folder, "/", the new name
};

// How it is tested. Stored as the words "contains", "startswith", "endswith", "equals", "regex",
// "lengthshorter", "lengthlonger".
enum class TConditionMatchType : std::uint8_t {
    Contains = 0,      // letter case of every script ignored
    StartsWith = 1,    // letter case of every script ignored
    EndsWith = 2,      // letter case of every script ignored
    Equals = 3,        // only A to Z taken as a to z
    Regex = 4,         // found anywhere, letter case ignored
    LengthShorter = 5, // byte length below the number in the pattern
    LengthLonger = 6,  // byte length above the number in the pattern
};

class TBatchMethodCondition {
public:
    // Inactive, empty pattern, field name, contains, not inverted.
    TBatchMethodCondition();
    ~TBatchMethodCondition();
    TBatchMethodCondition(const TBatchMethodCondition&) = delete;
    TBatchMethodCondition& operator=(const TBatchMethodCondition&) = delete;

    // Set directly: neither changes the compiled form.
    TConditionField Field = TConditionField::Name;
    bool NotMatching = false;

    bool Active() const { return active_; }
    const std::string& Pattern() const { return pattern_; }
    TConditionMatchType MatchType() const { return matchType_; }
    // The number read from the pattern for the length tests (kept from the last active compile).
    std::int32_t LengthLimit() const { return lengthLimit_; }

    // Each stores its value and compiles the condition again, so the matcher always fits the settings.
    void SetActive(bool value);
    void SetPattern(std::string_view text);
    void SetMatchType(TConditionMatchType value);

    // True when the item passes. A regular expression that cannot be compiled raises ERegExprError here, on its
    // first use, and keeps raising on every later test.
    bool Matches(const TRenInfo& item) const;

    // Reads "pattern", "field", "match", "notmatching" and "active" by type (a missing key or one of another
    // JSON type gives its default: empty, name, contains, false, false). An unknown word raises, leaving the
    // keys read before it in place.
    void LoadFromJSON(const nlohmann::ordered_json& object);
    // All five keys, always, in that order.
    nlohmann::ordered_json SaveToJSON() const;

    // Words of the tables; a value above 6 raises "Unknown ConditionField (%d)" / "Unknown ConditionMatchType
    // (%d)". Parsing lower-cases A to Z first; an empty word gives name / contains, any other unknown word
    // raises "Unknown ConditionField (%s)" / "Unknown ConditionMatchType (%s)" with the lower-cased word.
    static std::string FieldToName(TConditionField value);
    static TConditionField ParseField(std::string_view text);
    static std::string MatchTypeToName(TConditionMatchType value);
    static TConditionMatchType ParseMatchType(std::string_view text);

private:
    void Recompile();
    std::string FieldText(const TRenInfo& item) const;

    bool active_ = false;
    std::string pattern_;
    TConditionMatchType matchType_ = TConditionMatchType::Contains;
    std::int32_t lengthLimit_ = 0;
    // Compiled on its first Exec; Exec keeps match state, hence mutable behind a const test.
    mutable std::unique_ptr<RegExpr> matcher_;
};

} // namespace qorv
