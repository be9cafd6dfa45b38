#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tarvel {

// What the status item shows. The raw value is the stored form and the identity.
enum class MenuBarStyle { nextUp, icon, iconDate, dateText };

namespace MenuBarStyles {
// In the order of the app menu's items and the settings' choices.
[[nodiscard]] const std::array<MenuBarStyle, 4> &allCases();
[[nodiscard]] QString rawValue(MenuBarStyle style);
[[nodiscard]] std::optional<MenuBarStyle> initRawValue(const QString &text); // exact match only
[[nodiscard]] QString title(MenuBarStyle style);                             // "Next up"
} // namespace MenuBarStyles

} // namespace tarvel
