// The colour set every window reads: light or dark, decided once at start-up and whenever the settings are
// applied again (gui/main/AppGuiHelper). Colours are 0xRRGGBB values so that this layer needs no QtGui.
#pragma once

#include <cstdint>

namespace qorv {

struct TThemeColors {
    bool Dark = false;
    std::uint32_t Line = 0xADA7A9;      // separator lines of the main window's panels
    std::uint32_t TitleText = 0xFEFEFE; // panel titles
    std::uint32_t Error = 0xFF1B25;     // items and counts in error
    std::uint32_t Notice = 0x0000FF;    // qualified OK statuses (128 to 130)
    std::uint32_t Warning = 0xFF8000;   // other non-error statuses
    std::uint32_t Unchanged = 0x808080; // new values equal to the old ones
    std::uint32_t Good = 0x008000;      // the status of a row whose file action went well

    static TThemeColors Light();
    static TThemeColors DarkSet();
};

// The colours in use; the light set until SetThemeColors.
const TThemeColors& ThemeColors();
void SetThemeColors(bool dark);

} // namespace qorv
