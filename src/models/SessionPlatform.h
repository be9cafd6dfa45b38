#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace tarvel {

// Which Qt platform plugin the program asks for before the application object exists.
namespace SessionPlatform {

// "xcb" on a Wayland session that offers XWayland, where a Wayland client could not
// place the panel under the status item; none when the user chose a Qt platform (or
// there is no X server to run on).
[[nodiscard]] std::optional<QByteArray> qpaOverride(const QProcessEnvironment &environment);

// What to tell the user, on a Wayland session without XWayland where the user chose no Qt
// platform: there is no X server to run on, and Qt would abort.
[[nodiscard]] std::optional<QString> missingXWayland(const QProcessEnvironment &environment);

} // namespace SessionPlatform
} // namespace tarvel
