/*
 * Picks Qt's xcb plugin when a Wayland session also offers an X display. A QT_QPA_PLATFORM that is
 * already set, even to an empty value, rules out an override.
 */
#include "shell/SessionPlatform.h"

namespace tarvel::SessionPlatform {

std::optional<QByteArray> qpaOverride(const QProcessEnvironment &environment) {
    if (environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) return std::nullopt;
    const bool wayland =
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland") ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (!wayland || environment.value(QStringLiteral("DISPLAY")).isEmpty()) return std::nullopt;
    return QByteArrayLiteral("xcb");
}

} // namespace tarvel::SessionPlatform
