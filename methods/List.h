// The List method: new names taken from a list of lines, line I for the item at position I of the run. A line
// replaces the part of the new name that apply-to selects and may hold tags.
#pragma once

#include "methods/BatchMethod.h"

#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TBatchMethodList : public TBatchMethod {
public:
    // One new name per line.
    std::vector<std::string> NewNames;
    TApplyTo ApplyTo = TApplyTo::Name;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

protected:
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // Set per Apply: a "<" anywhere in the lines makes every line a tag pattern.
    bool tagMode_ = false;
};

} // namespace qorv
