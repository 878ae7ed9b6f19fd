// The List replace method: an ordered list of find-and-replace pairs (line K of the find list with line K of
// the replacement list) applied one after another to the part of each new name that apply-to selects. Finds are
// plain texts, "*" wildcards or regular expressions; both sides may hold tags.
#pragma once

#include "core/Lang.h"
#include "methods/BatchMethod.h"
#include "methods/RegexReplace.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TBatchMethodListReplace : public TBatchMethod {
public:
    // The find texts, one per line.
    std::vector<std::string> ReplaceList;
    // The replacements, line by line; missing lines count as empty.
    std::vector<std::string> ReplaceWithList;
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::Name;
    bool RegularExpressions = false;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    // A "replace" or "replacewith" key that holds anything but an array raises EBatchMethodError.
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

protected:
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // Worked out once per Apply.
    int methodStatus_ = kStatusOk;
    bool wildcardMode_ = false;
    std::vector<std::string> finds_;
    std::vector<std::string> withs_;
    // Per find line, the last expression compiled for it, kept while its expanded text stays the same.
    std::vector<std::unique_ptr<RegExpr>> regexes_;

    RegExpr& RegexFor(std::size_t line, std::string_view find);
};

} // namespace qorv
