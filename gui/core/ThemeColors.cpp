/*
 * Keeps one process-wide colour set, built from the light defaults or the dark overrides, which
 * SetThemeColors swaps and ThemeColors reads.
 */
#include "gui/core/ThemeColors.h"

namespace qorv {

TThemeColors TThemeColors::Light() { return {}; }

// Warning and Unchanged keep their light values.
TThemeColors TThemeColors::DarkSet() {
    TThemeColors colors;
    colors.Dark = true;
    colors.Line = 0x4D4749;
    colors.TitleText = 0xEEF1F1;
    colors.Error = 0xFF3444;
    colors.Notice = 0x60D0FF;
    colors.Good = 0x5CCB5F;
    return colors;
}

namespace {
TThemeColors& Current() {
    static TThemeColors colors;
    return colors;
}
} // namespace

const TThemeColors& ThemeColors() { return Current(); }

void SetThemeColors(bool dark) { Current() = dark ? TThemeColors::DarkSet() : TThemeColors::Light(); }

} // namespace qorv
