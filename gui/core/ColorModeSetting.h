// How the "colormode" setting chooses between the light and the dark colours.
#pragma once

#include <string_view>

namespace qorv {

enum class TColorMode { FollowSystem, ForceLight, ForceDark };

// Exactly "dark" forces dark and exactly "light" forces light; every other value, "Dark" and the empty value
// included, follows the system.
TColorMode ColorModeFromSetting(std::string_view value);

// Whether the dark colours apply; `systemPrefersDark` is asked only when the mode follows the system.
template <typename SystemAnswer> bool UseDarkColors(TColorMode mode, SystemAnswer systemPrefersDark) {
    switch (mode) {
    case TColorMode::ForceDark:
        return true;
    case TColorMode::ForceLight:
        return false;
    case TColorMode::FollowSystem:
        break;
    }
    return systemPrefersDark();
}

} // namespace qorv
