// The Renumber method: rewrites the n-th run of digits in the part of each new name that apply-to selects,
// either as the old number plus a difference or as a running number over the list, zero-padded to a fixed or
// an automatic width.
#pragma once

#include "methods/BatchMethod.h"
#include "methods/RegexReplace.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv {

// Stored as "absolute", "relative".
enum class TRenumberChange : std::uint8_t { Absolute = 0, Relative = 1 };
// Stored as "auto", "manual", "no". "no" is kept as stored and renumbers like "auto".
enum class TZeroPadMode : std::uint8_t { Auto = 0, Manual = 1, No = 2 };

class TBatchMethodRenumber : public TBatchMethod {
public:
    // A new method has every setting 0; stored methods missing a key take the defaults of LoadFromJSON.
    std::int32_t NumberPosition = 0; // which number, 1-based
    TRenumberChange Change = TRenumberChange::Absolute;
    TApplyTo ApplyTo = TApplyTo::Name;
    std::int32_t NewNumber = 0;        // first number of the absolute numbering
    std::int32_t NumberDifference = 0; // added in the relative numbering
    std::int32_t Skip = 0;             // step between items in the absolute numbering
    TZeroPadMode ZeroPad = TZeroPadMode::Auto;
    std::int32_t NumberLength = 0; // digits with manual padding
    bool NegativeNumbers = false;  // a "-" right before the digits belongs to the number

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

    // A value outside the enumeration gives "absolute".
    static std::string ChangeToStr(TRenumberChange value);
    // "relative" in any letter case gives relative, anything else absolute.
    static TRenumberChange StrToChange(std::string_view text);
    // A value outside the enumeration gives "auto".
    static std::string ZeroPadToStr(TZeroPadMode value);
    // "manual" and "no" in any letter case give those modes, anything else auto.
    static TZeroPadMode StrToZeroPad(std::string_view text);

protected:
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // Rewrites the match of 0-based ordinal `ordinal` (the current match of regex_) in text for the item at
    // `index`. False, with text unchanged, when the new number cannot be computed in 64 bits; `problem` then
    // says why.
    bool RenumberMatch(std::string& text, int index, int ordinal, std::string& problem);

    // Worked out once per Apply.
    RegExpr regex_;
    std::size_t itemCount_ = 0;
};

} // namespace qorv
