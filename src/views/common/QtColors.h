#pragma once

#include "core/look/RGB.h"
#include "core/look/ThemeColor.h"

#include <QColor>
#include <QPalette>

namespace tarvel {

// Between the theme's colour values and Qt's.
namespace QtColors {

[[nodiscard]] QColor toQColor(const RGB &rgb, qreal alpha = 1);
[[nodiscard]] QColor toQColor(const ThemeColor &color);
// The colour in sRGB with each component clamped to 0...1 and alpha dropped; an invalid
// colour, which has no sRGB form, is the plain grey (0.5, 0.5, 0.5).
[[nodiscard]] RGB toRGB(const QColor &color);
// Whether a palette describes a dark appearance: its window is darker than its text.
[[nodiscard]] bool isDark(const QPalette &palette);

} // namespace QtColors

// The colour with its opacity scaled by `alpha`.
[[nodiscard]] QColor withAlpha(QColor color, qreal alpha);

} // namespace tarvel
