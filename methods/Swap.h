// The Swap method: exchanges the text before and the text after one occurrence of a separator in the part of
// each new name that its apply-to setting selects ('Artist - Title' becomes 'Title - Artist').
#pragma once

#include "methods/BatchMethod.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv {

class TBatchMethodSwap : public TBatchMethod {
public:
    // The occurrences a stored method may name; anything else reads as the first.
    static constexpr std::int32_t kMinOccurrence = 1;
    static constexpr std::int32_t kMaxOccurrence = 10;

    TApplyTo ApplyTo = TApplyTo::Name;
    // An empty separator makes the method do nothing.
    std::string Separator;
    // Which occurrence of Separator, counted from 1 at the left; 0 until read, taken as 1 by Apply.
    std::int32_t Occurrence = 0;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    // Only items whose status is still 100 are swapped.
    void Apply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;

    // The text after the chosen occurrence, the separator, then the text before it; the text itself when it
    // holds fewer occurrences (or the separator is empty).
    std::string SwapText(std::string_view text) const;

protected:
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;
};

} // namespace qorv
