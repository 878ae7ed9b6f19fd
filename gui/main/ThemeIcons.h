// The small images on buttons and menu entries, by their freedesktop names: from the desktop's icon theme, or,
// where the platform names none (a bare window manager, a virtual X server, offscreen), from an installed
// theme the program picks itself; a name no theme holds is drawn from the program's own images.
#pragma once

#include <QIcon>
#include <QString>

namespace qorv {

class TThemeIcons {
public:
    TThemeIcons() = delete;

    // Adds the XDG data folders to the icon search path and picks a theme when the platform gave none. Runs
    // once; ThemeIcon calls it too, so no caller has to remember it.
    static void Init();
    // True when the theme in use is the one the program picked.
    static bool OwnTheme();

    // The icon of a freedesktop name. The light look takes the theme's own (coloured) icon; the dark look,
    // and the program's own theme in both looks, take the symbolic variant, drawn in the palette's button
    // text colour so that it reads on light and dark grey alike. Null when neither the theme nor the
    // program's images hold the name.
    static QIcon ThemeIcon(const QString& name);
    // The program's own image of a name (a symbolic one, drawn like the theme's); null when it has none.
    static QIcon OwnIcon(const QString& name);
};

} // namespace qorv
