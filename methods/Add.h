// The Add method: inserts a text (a tag pattern expanded per item) into the part of each new name its apply-to
// setting selects, at a position that is itself a tag pattern: a number counted from the start or the end, a
// text after which to insert, or a regular expression after whose first match to insert.
#pragma once

#include "methods/BatchMethod.h"
#include "tags/PreparedTags.h"

#include <string>

namespace qorv {

class TBatchMethodAdd : public TBatchMethod {
public:
    // Tag pattern giving a number, a text or (with RegularExpressions) an expression.
    std::string Position = kDefaultPosition;
    // Tag pattern of the text to insert.
    std::string AddText;
    // The position counts from the end.
    bool Backwards = false;
    TApplyTo ApplyTo = TApplyTo::Name;
    // The position is a regular expression; positions still count whole characters.
    bool RegularExpressions = false;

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
    std::string Insert(const std::string& text, int position, const std::string& value) const;

    // State of one Apply.
    bool invalidTags_ = false;
    TPreparedTagsPtr preparedPosition_;
    TPreparedTagsPtr preparedAddText_;
};

} // namespace qorv
