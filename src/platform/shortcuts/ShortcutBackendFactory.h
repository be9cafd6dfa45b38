#pragma once

#include "platform/shortcuts/ShortcutBackend.h"

#include <memory>

namespace tarvel {

// X11 key grabs on an X11 session; on a Wayland session (also under XWayland, where grabs
// see only our own windows) the desktop portal, which may turn out to be unavailable.
[[nodiscard]] std::unique_ptr<ShortcutBackend> makeShortcutBackend(const QString &appId);

} // namespace tarvel
