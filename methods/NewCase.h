// The New Case method: changes the letter case of the part of each new name that apply-to selects, of the
// whole part, its first letter, the first letter of every word, the occurrences of a pattern (a tag pattern or
// a regular expression with tags) or a range of character positions. The case routines live in CaseRoutines.
#pragma once

#include "core/Lang.h"
#include "core/CaseRoutines.h"
#include "methods/BatchMethod.h"
#include "platform/Regex.h"
#include "tags/PreparedTags.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv {

// Stored as "all", "firstletter", "firstletter_word", "pattern", "position".
enum class TNewCaseLocation : std::uint8_t { All = 0, FirstLetter = 1, FirstLetterWord = 2, Pattern = 3, Position = 4 };

class TBatchMethodNewCase : public TBatchMethod {
public:
    TNewCaseType CaseType = TNewCaseType::Lower;
    TNewCaseLocation Location = TNewCaseLocation::All;
    TApplyTo ApplyTo = TApplyTo::Name;
    std::string Pattern; // a tag pattern, or a regular expression with tags
    bool RegularExpressions = false;
    std::string PosStart; // a 1-based position, or a text after which the range starts
    std::string PosCount; // a count of characters, or a text before which the range ends

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

    // The stored words. Writing a value outside the enumeration raises "Unknown NewCaseType (%d)" or
    // "Unknown NewCaseLocation (%d)"; reading lower-cases the word (A to Z) and raises "NewCaseType not
    // recognized (%s)" or "NewCaseLocation not recognized (%s)" for one not in the table.
    static std::string NewCaseTypeToStr(TNewCaseType value);
    static TNewCaseType StrToNewCaseType(std::string_view text);
    static std::string NewCaseLocationToStr(TNewCaseLocation value);
    static TNewCaseLocation StrToNewCaseLocation(std::string_view text);
    // The number of a case name of old method lists ("uppercase_firstletter" is 3), letter case ignored;
    // raises "CaseType not recognized (%s)" for any other name.
    static int StrToLegacyCaseType(std::string_view text);
    // Sets CaseType and Location from such a number; other numbers change nothing.
    void SetLegacyCaseType(int number);

    // Text with the case of every occurrence of `expanded` changed: a regular expression (letter case
    // ignored) when RegularExpressions is on, else a text found in any letter case. Raises ERegExprError for an
    // expression that cannot be compiled.
    std::string ChangePattern(std::string_view text, std::string_view expanded);
    // Text with the case of the characters from PosStart, PosCount of them, changed; unchanged when either
    // does not give a position or count of 1 or more.
    std::string ChangePosition(std::string_view text) const;

protected:
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // Text with the case of every match of regex_ changed.
    std::string ChangeMatches(std::string_view text);

    // Worked out once per Apply.
    int methodStatus_ = kStatusOk;
    TPreparedTagsPtr pattern_;
    // Recompiles only when the expanded pattern changes from one item to the next.
    RegExpr regex_;
};

} // namespace qorv
