#include "gui/core/WindowGeometry.h"

#include <algorithm>
#include <cstdint>

namespace qorv {

namespace {
// The design units of saved sizes.
constexpr int kDesignDpi = 96;
// Saved sizes at or below this are not real window sizes (an entry never set, or one from a broken session).
constexpr int kMinimumSavedSize = 99;
// A restored window keeps at least this many pixels on the desktop, so the user can still grab it.
constexpr int kVisibleMargin = 150;
// The coordinate range that old entries were limited to.
constexpr int kLowestCoordinate = -32668;
constexpr int kHighestCoordinate = 32667;
} // namespace

int ScaleForDpi(int value, int toDpi, int fromDpi) {
    if (fromDpi == 0) return value;
    const std::int64_t product = std::int64_t{value} * toDpi;
    const std::int64_t divisor = fromDpi;
    const bool negative = (product < 0) != (divisor < 0);
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t absDivisor = divisor < 0 ? -divisor : divisor;
    const std::int64_t rounded = (2 * magnitude + absDivisor) / (2 * absDivisor);
    return static_cast<int>(negative ? -rounded : rounded);
}

TGeometryRestore PlanRestore(const TWindowSize& saved, const TGeometryFacts& facts) {
    TGeometryRestore plan;
    const int savedMonitors = std::max(saved.Monitors, 1);
    const QRect& desktop = facts.Desktop;
    const bool positionShown = saved.Left >= std::max(desktop.left(), kLowestCoordinate) &&
                               saved.Top >= std::max(desktop.top(), kLowestCoordinate) &&
                               saved.Left <= std::min(desktop.width() - kVisibleMargin, kHighestCoordinate) &&
                               saved.Top <= std::min(desktop.height() - kVisibleMargin, kHighestCoordinate) &&
                               facts.Monitors == savedMonitors;
    if (positionShown) plan.Position = QPoint(saved.Left, saved.Top);
    if (facts.Sizeable && saved.Width > kMinimumSavedSize && saved.Height > kMinimumSavedSize)
        plan.Size =
            QSize(ScaleForDpi(saved.Width, facts.Dpi, kDesignDpi), ScaleForDpi(saved.Height, facts.Dpi, kDesignDpi));
    plan.Maximize = facts.Sizeable && facts.Maximizable && saved.Maximized;
    return plan;
}

void StoreGeometry(TWindowSize& entry, const TWindowState& state, const TGeometryFacts& facts) {
    entry.Maximized = facts.Sizeable && facts.Maximizable && state.Maximized;
    if (!entry.Maximized) {
        if (facts.Sizeable) {
            entry.Width = ScaleForDpi(state.Size.width(), kDesignDpi, facts.Dpi);
            entry.Height = ScaleForDpi(state.Size.height(), kDesignDpi, facts.Dpi);
        } else {
            entry.Width = -1;
            entry.Height = -1;
        }
        entry.Left = state.Position.x();
        entry.Top = state.Position.y();
    }
    entry.Monitors = facts.Monitors;
}

} // namespace qorv
