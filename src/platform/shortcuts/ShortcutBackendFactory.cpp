/*
 * Picks the backend from the session type and Qt's platform plugin, which is known once the
 * QGuiApplication exists. Key grabs need both a session without Wayland and the xcb plugin.
 */
#include "platform/shortcuts/ShortcutBackendFactory.h"

#include "platform/shortcuts/PortalShortcutBackend.h"
#include "platform/shortcuts/X11ShortcutBackend.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace tarvel {
namespace {

bool isWaylandSession() {
    // Either sign is enough; WAYLAND_DISPLAY counts by its presence, even when empty.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

std::unique_ptr<ShortcutBackend> makeShortcutBackend(const QString &appId) {
    if (!isWaylandSession() && QGuiApplication::platformName() == QStringLiteral("xcb"))
        return std::make_unique<X11ShortcutBackend>();
    return std::make_unique<PortalShortcutBackend>(QDBusConnection::sessionBus(), appId);
}

} // namespace tarvel
