// The output folder of a move or copy: a tag pattern expanded per item into the item's new folder. It is no
// entry of a method list; the runner owns one and applies it first, to every item, in move and copy mode.
#pragma once

#include "methods/BatchMethod.h"
#include "tags/PreparedTags.h"

#include <string>

namespace qorv {

class TBatchMethodOutputFolder : public TBatchMethod {
public:
    // The tag pattern of the target folder. A folder that does not begin with "/" lies relative to the item's
    // own folder and may climb out of it with ".."; its "." and ".." parts are resolved on the text alone.
    std::string OutputFolder;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    // Every item, without a condition test. An invalid pattern gives every item still OK status 116; a
    // backslash in the folder gives 102, as it separates folders only on Windows and stays a character that
    // names may not hold.
    void Apply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

    // The folder a relative setting names for an item in `itemFolder`: the item's folder in full form (made
    // absolute against the working folder when it is not), then `relative`, with "." and ".." resolved.
    static std::string ResolveRelativeFolder(const std::string& itemFolder, const std::string& relative);

protected:
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    TPreparedTagsPtr prepared_;
};

} // namespace qorv
