// The New Name method: replaces the part of each item's new name that its apply-to setting selects by a tag
// pattern expanded for the item ("<Name>" is the old name without extension).
#pragma once

#include "methods/BatchMethod.h"
#include "tags/PreparedTags.h"

#include <cstdint>
#include <string>

namespace qorv {

class TBatchMethodNewName : public TBatchMethod {
public:
    // The tag pattern of the new name; empty leaves every name as it is.
    std::string Mask;
    TApplyTo ApplyTo = TApplyTo::Name;
    // The page of the tag picker the editor showed last; no effect on the result.
    std::int32_t TagPage = 0;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

protected:
    // Prepares Mask once; an invalid pattern gives every item the condition lets through status 116.
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    TPreparedTagsPtr prepared_;
    // Reused from item to item.
    std::string text_;
};

} // namespace qorv
