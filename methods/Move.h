// The Move method: cuts a stretch out of the part of each new name that apply-to selects and puts it back at
// another position. Start, length and target are tag patterns giving numbers, texts or regular expressions,
// counted from the start or from the end of the name.
#pragma once

#include "methods/BatchMethod.h"
#include "tags/PreparedTags.h"

#include <string>
#include <string_view>

namespace qorv {

class TBatchMethodMove : public TBatchMethod {
public:
    TApplyTo ApplyTo = TApplyTo::Name;
    // Start of the stretch, its length and the target position. Loading turns an empty one into "1".
    std::string MoveFrom = kDefaultPosition;
    std::string MoveCount = kDefaultPosition;
    std::string MoveTo = kDefaultPosition;
    // The target counts from the start of the stretch (not with regular expressions).
    bool Relative = false;
    // Positions count from the end of the name.
    bool Backwards = false;
    // The settings are regular expressions; positions still count whole characters.
    bool RegularExpressions = false;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;

    // Moves the count characters from position from to position to (1-based, as the finders give them; with
    // Backwards the stretch ends at from and the target counts from the end). Any position below 1, or a
    // stretch that would begin before the text, leaves the text unchanged.
    std::string MoveText(std::string_view text, int from, int to, int count) const;

protected:
    void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;

private:
    // Prepared once per Apply; all null when any of them cannot be prepared.
    TPreparedTagsPtr preparedFrom_;
    TPreparedTagsPtr preparedTo_;
    TPreparedTagsPtr preparedCount_;
};

} // namespace qorv
