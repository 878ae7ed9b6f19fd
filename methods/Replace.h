// The Replace method: finds one or more texts, a "*" wildcard stretch or a regular expression in the part of
// each new name that apply-to selects and replaces one occurrence or all of them. The texts to find and the
// replacement are tag patterns, expanded per item.
#pragma once

#include "core/Lang.h"
#include "methods/BatchMethod.h"
#include "methods/RegexReplace.h"
#include "tags/PreparedTags.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TBatchMethodReplace : public TBatchMethod {
public:
    // Several texts separated by "/" or "\" unless RegularExpressions is on.
    std::string ReplaceText;
    std::string ReplaceWith;
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::Name;
    bool RegularExpressions = false;
    // Which occurrence to replace, 1-based; 0 replaces every one.
    std::int32_t Occurrence = 0;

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
    // Worked out once per Apply.
    int methodStatus_ = kStatusOk;
    bool wildcardMode_ = false;
    TPreparedTagsPtr replaceWith_;
    std::vector<TPreparedTagsPtr> searchTexts_;
    // The texts of patterns without tags, the same for every item: worked out for the first item and kept.
    std::vector<std::optional<std::string>> constantSearchTexts_;
    std::optional<std::string> constantReplaceWith_;
    // Recompiles only when the expanded expression or the case setting changes from one item to the next.
    RegExpr regex_;
    // The replacement with its "\1" group references read as "$1", for the replacement it was made from.
    std::optional<std::string> convertedFor_;
    std::string convertedReplacement_;
    std::string text_;
    std::string scratch_;

    // Text with the Occurrence-th match (or every match) of the expression find replaced by the template
    // replacement, into result; letter case is ignored unless CaseSensitive. Raises ERegExprError for an invalid
    // expression.
    void ReplaceRegexInto(std::string_view text, std::string_view find, std::string_view replacement,
                          std::string& result);
};

} // namespace qorv
