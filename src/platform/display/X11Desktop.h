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

// Asks for (or stops) XInput 2 raw button presses of every pointer, which the server sends
// without a grab: other clients still get their clicks. The extension's opcode when the
// server has XInput 2.0 or later, else none.
[[nodiscard]] std::optional<int> selectRawButtonPresses(bool on);
// The button of an XInput raw press (1 left, 3 right, ...) in an event from the connection;
// none for any other event.
[[nodiscard]] std::optional<int> rawPressButton(const void *event, int opcode);

} // namespace X11Desktop

} // namespace tarvel
