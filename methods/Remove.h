// The Remove method: deletes characters from the part of each new name its apply-to setting selects: a stretch
// given by a start and a count, the occurrences of a pattern (texts, a wildcard or a regular expression)
// anywhere or only at the start or end, combining diacritical marks, word or non-word characters, digits or
// non-digits, upper- or lower-case letters, or the characters of a list.
#pragma once

#include "methods/BatchMethod.h"
#include "platform/Regex.h"
#include "tags/PreparedTags.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Stored as "position", "pattern", "diacritics", "wordchars", "nonwordchars", "uppercase", "lowercase",
// "charlist", "numbers", "notnumbers".
enum class TRemoveType : std::uint8_t {
    Position = 0,
    Pattern = 1,
    Diacritics = 2,
    WordChars = 3,
    NonWordChars = 4,
    UpperCase = 5,
    LowerCase = 6,
    CharList = 7,
    Numbers = 8,
    NotNumbers = 9,
};

// Stored as "anywhere", "start", "end".
enum class TRemoveLocation : std::uint8_t {
    Anywhere = 0,
    Start = 1,
    End = 2,
};

class TBatchMethodRemove : public TBatchMethod {
public:
    TRemoveType RemoveType = TRemoveType::Position;
    // Tag patterns giving a number, a text or (with RegularExpressions) an expression.
    std::string Start = kDefaultPosition;
    std::string Count = kDefaultPosition;
    // Texts separated by "/" or "\", or a regular expression.
    std::string Pattern;
    // The characters the charlist kind removes.
    std::string CharList;
    // Characters the character-class kinds spare; placed into a bracket expression as written.
    std::string CharExceptions;
    bool Backwards = false;
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::Name;
    bool RegularExpressions = false;
    TRemoveLocation Location = TRemoveLocation::Anywhere;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

    static std::string RemoveTypeToStr(TRemoveType value);
    // Letter case of A to Z ignored; an unknown word gives position.
    static TRemoveType StrToRemoveType(std::string_view text);
    static std::string LocationToStr(TRemoveLocation value);
    // Letter case of A to Z ignored; an unknown word gives anywhere.
    static TRemoveLocation StrToLocation(std::string_view text);

protected:
    // Prepares the settings once and compiles the expression; an expression that cannot be compiled raises
    // ERegExprError here, before any item is changed.
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // Whether the plain-pattern path does the work (kind pattern without regular expressions).
    bool UsesPlainPattern() const;
    // The expression the settings call for, as it will be compiled; empty for the kinds that use none.
    std::string RegexText() const;
    void CreateRegex();
    std::string RemoveByPosition(const std::string& text, TRenInfo& item, int index, TRunContext& context) const;
    std::string ApplyPlainPattern(std::string text, TRenInfo& item, int index, TRunContext& context) const;
    std::string RemoveCase(std::string_view text, bool removeUpper) const;
    std::string RemoveCharList(std::string_view text) const;
    std::string RemoveDiacritics(std::string_view text) const;

    // State of one Apply.
    bool invalidTags_ = false;
    TPreparedTagsPtr preparedStart_;
    TPreparedTagsPtr preparedCount_;
    std::optional<RegExpr> regex_;
    std::vector<std::string> plainPieces_;
    bool wildcardMode_ = false;
    std::string upperCharList_;
};

} // namespace qorv
