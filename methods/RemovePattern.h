// The Remove pattern method: deletes every occurrence of one or more texts, the first "*" wildcard stretch, or
// every match of a regular expression from the part of each new name that apply-to selects. The pattern may
// hold tags, expanded per item.
#pragma once

#include "core/Lang.h"
#include "methods/BatchMethod.h"
#include "platform/Regex.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TBatchMethodRemovePattern : public TBatchMethod {
public:
    // Several texts separated by "/" or "\" unless RegularExpressions is on.
    std::string Pattern;
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::Name;
    bool RegularExpressions = false;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

    // Text without the matches of the expression (letter case ignored unless CaseSensitive). An expression
    // that cannot be compiled raises ERegExprError.
    std::string RemoveRegex(std::string_view text, std::string_view expression);

protected:
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // Worked out once per Apply.
    int methodStatus_ = kStatusOk;
    bool wildcardMode_ = false;
    std::vector<std::string> pieces_;
    // The last expression compiled, kept while the expanded pattern stays the same from item to item.
    std::unique_ptr<RegExpr> regex_;
};

} // namespace qorv
