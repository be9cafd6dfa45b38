#pragma once

#include "core/look/RGB.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tarvel {

// The six themes, in the order they are listed everywhere.
enum class ThemeID { classic, paper, midnight, evergreen, rosewood, ink };

namespace ThemeIDs {
[[nodiscard]] const std::array<ThemeID, 6> &allCases();
[[nodiscard]] QString rawValue(ThemeID theme);
[[nodiscard]] std::optional<ThemeID> initRawValue(const QString &text); // exact match only
[[nodiscard]] QString title(ThemeID theme);                             // "Classic"
} // namespace ThemeIDs

// Light or dark appearance. Not part of Look: it sets the panel window's appearance.
enum class LookMode { automatic, light, dark }; // raw values "auto", "light", "dark"

namespace LookModes {
[[nodiscard]] const std::array<LookMode, 3> &allCases();
[[nodiscard]] QString rawValue(LookMode mode);
[[nodiscard]] std::optional<LookMode> initRawValue(const QString &text);
} // namespace LookModes

// The user's look as the colours need it.
struct Look {
    ThemeID theme = ThemeID::classic;
    double translucency = 0.5; // 0 is opaque
    bool strong = false;
    std::optional<RGB> accent; // none: the theme's own accent

    friend bool operator==(const Look &, const Look &) = default;
};

} // namespace tarvel
