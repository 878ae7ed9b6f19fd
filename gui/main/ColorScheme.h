// The desktop's light or dark preference, for the "colormode" value that follows the system.
#pragma once

namespace qorv {

// True when the desktop asks applications for dark colours: the colour scheme that xdg-desktop-portal reports
// over the session bus, else GNOME's "color-scheme" setting through gsettings, else light. Each source is
// asked with a short time-out, and the bus only when one is there, so a session without either never waits.
bool SystemPrefersDark();

} // namespace qorv
