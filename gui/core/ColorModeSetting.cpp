/*
 * Compares exactly with no trimming, so " dark" follows the system.
 */
#include "gui/core/ColorModeSetting.h"

namespace qorv {

TColorMode ColorModeFromSetting(std::string_view value) {
    if (value == "dark") return TColorMode::ForceDark;
    if (value == "light") return TColorMode::ForceLight;
    return TColorMode::FollowSystem;
}

} // namespace qorv
