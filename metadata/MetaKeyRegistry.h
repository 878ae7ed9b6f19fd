// The process-wide registry of metadata keys: every field name any dictionary has received since the program
// started, with the spelling first seen and the media categories it occurred in. It feeds the lists of known
// field names the windows offer. It only grows; keys of freed readers stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

struct TMetaKey {
    std::string DisplayName;     // the spelling of the key as first added anywhere
    std::uint8_t Categories = 0; // union of the categories of the dictionaries that received it
};

// Enters the lower-case key: a new one with name as its display name and the category as its mask, a known one
// gains the category. Safe to call from several threads.
void RegisterMetaKey(std::string_view lowerKey, std::string_view name, std::uint8_t category);
// The entry of the lower-case key, if registered.
std::optional<TMetaKey> FindMetaKey(std::string_view lowerKey);
// The display names of the entries the filter accepts, sorted without regard to letter case.
std::vector<std::string> MetaKeyNames(bool (*accept)(std::uint8_t categories, int bit), int bit);

} // namespace qorv
