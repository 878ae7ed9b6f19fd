// The Trim method: removes characters of a set from the start, the end, both ends or everywhere in the part
// of each new name that its apply-to setting selects.
#pragma once

#include "methods/BatchMethod.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv {

// Stored as "start_and_end", "start", "end", "all".
enum class TTrimLocation : std::uint8_t {
    StartAndEnd = 0,
    Start = 1,
    End = 2,
    All = 3,
};

class TBatchMethodTrim : public TBatchMethod {
public:
    // What a stored method with an empty character set trims.
    static constexpr std::string_view kDefaultCharacters = " .,_-";

    // Empty until read: a new method trims nothing (or, with InverseMatch, everything).
    std::string Characters;
    TTrimLocation Location = TTrimLocation::StartAndEnd;
    TApplyTo ApplyTo = TApplyTo::Name;
    // Off: A to Z and a to z count as the same character.
    bool CaseSensitive = false;
    // Trim the characters that are not in Characters.
    bool InverseMatch = false;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;

    // True when the character (the bytes of one UTF-8 character, or one stray byte) stops the trimming.
    bool IsKept(std::string_view character) const;
    // The text with the characters of the set trimmed at Location.
    std::string TrimText(std::string_view text) const;

    // A value outside the table raises "Unknown Location (%d)".
    static std::string LocationToStr(TTrimLocation location);
    // Any letter case; empty is start_and_end; any other word raises "Location not recognized (%s)".
    static TTrimLocation StrToLocation(std::string_view text);

protected:
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;
};

} // namespace qorv
