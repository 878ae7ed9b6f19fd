// The rules for keeping a window's size and position in the settings between sessions: what a saved entry
// restores on the current desktop, and what a window's state stores. Sizes are kept in 96-dpi units so that
// an entry survives a change of the screen's scaling; positions are kept in pixels, those of the window's inside
// (without the window manager's frame), as sizes are.
#pragma once

#include "core/Config.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace qorv {

// value * toDpi / fromDpi, multiplied first and rounded to the nearest integer with halves away from zero.
int ScaleForDpi(int value, int toDpi, int fromDpi);

// What restoring and saving need to know about the screens and the window.
struct TGeometryFacts {
    QRect Desktop;        // the virtual desktop over all monitors
    int Monitors = 1;     // monitors connected now
    int Dpi = 96;         // the window's pixels per inch
    bool Sizeable = true; // the user can resize the window
    bool Maximizable = true;
};

struct TGeometryRestore {
    // The saved position, when the desktop still shows it; otherwise a dialog is centred on its owner and the
    // main window keeps its design position.
    std::optional<QPoint> Position;
    // The saved size in the window's pixels; none keeps the design size.
    std::optional<QSize> Size;
    bool Maximize = false;
};

TGeometryRestore PlanRestore(const TWindowSize& saved, const TGeometryFacts& facts);

// The window as it is when it closes: its normal geometry in pixels (the inside's) and whether it is maximized.
struct TWindowState {
    QPoint Position;
    QSize Size;
    bool Maximized = false;
};

// Updates `entry` from the window's state. A maximized window keeps the previous normal geometry of the entry,
// so that it opens with that size when it is restored and then un-maximized.
void StoreGeometry(TWindowSize& entry, const TWindowState& state, const TGeometryFacts& facts);

} // namespace qorv
