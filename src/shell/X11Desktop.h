#pragma once

#include <QPoint>

#include <optional>

class QWindow;

namespace tarvel {

// The few EWMH and core-protocol calls the floating panel needs on X11. Every function
// does nothing (or answers none) on other platforms.
namespace X11Desktop {

[[nodiscard]] bool isActive();

// Asks the window manager to show the window on every virtual desktop (sticky, desktop
// 0xFFFFFFFF) and to keep it out of task bars and pagers. Call before the window is
// mapped: the hints are read at map time.
void setOnAllDesktops(QWindow *window);

// Which pointer buttons are down right now, anywhere on the screen.
struct PointerButtons {
    bool left = false;
    bool right = false;
    friend bool operator==(const PointerButtons &, const PointerButtons &) = default;
};
[[nodiscard]] std::optional<PointerButtons> pointerButtons();

} // namespace X11Desktop

} // namespace tarvel
