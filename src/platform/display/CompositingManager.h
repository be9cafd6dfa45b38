#pragma once

namespace tarvel {

// Whether the window system composites windows, so that a translucent window shows the
// desktop through: on X11 a compositing manager owns a _NET_WM_CM_S<screen> selection;
// a Wayland compositor always composites; any other platform is taken as not compositing.
// Needs the QGuiApplication.
[[nodiscard]] bool compositingManagerRunning();

} // namespace tarvel
