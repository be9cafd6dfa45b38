/*
 * Reads the session's environment variables to decide between forcing the "xcb" plugin, explaining
 * that XWayland is missing, and leaving Qt's choice alone.
 */
#include "models/SessionPlatform.h"

namespace tarvel::SessionPlatform {

namespace {

bool choseAPlatform(const QProcessEnvironment &environment) {
    // Being set is enough, even to an empty value.
    return environment.contains(QStringLiteral("QT_QPA_PLATFORM"));
}

bool isWayland(const QProcessEnvironment &environment) {
    // Either sign is enough: a session type of "tty" with a non-empty WAYLAND_DISPLAY still counts
    // as Wayland.
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland") ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool hasXDisplay(const QProcessEnvironment &environment) {
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty();
}

} // namespace

std::optional<QByteArray> qpaOverride(const QProcessEnvironment &environment) {
    // The same tests as in missingXWayland() except for the X display, so for one environment at
    // most one of the two returns a value.
    if (choseAPlatform(environment) || !isWayland(environment) || !hasXDisplay(environment))
        return std::nullopt;
    return QByteArrayLiteral("xcb");
}

std::optional<QString> missingXWayland(const QProcessEnvironment &environment) {
    if (choseAPlatform(environment) || !isWayland(environment) || hasXDisplay(environment))
        return std::nullopt;
    return QStringLiteral(
        "Tarvel needs XWayland on Wayland desktops: this session has no X display (DISPLAY "
        "is not set). Install XWayland (Debian package \"xwayland\") and turn it on in your "
        "compositor (in sway: \"xwayland enable\"), then log in again and start Tarvel.");
}

} // namespace tarvel::SessionPlatform
