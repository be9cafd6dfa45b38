/*
 * Converts colours between the theme's values and Qt's, clamping components on the way in both
 * directions.
 */
#include "views/common/QtColors.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace QtColors {

namespace {

constexpr RGB kNoSrgbForm{0.5, 0.5, 0.5};

double clamped(double c) {
    // NaN needs its own case: comparisons with it are false, so std::clamp would hand it back
    // unchanged.
    return std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
}

} // namespace

QColor toQColor(const RGB &rgb, qreal alpha) {
    return QColor::fromRgbF(float(clamped(rgb.r)), float(clamped(rgb.g)), float(clamped(rgb.b)),
                            float(clamped(alpha)));
}

QColor toQColor(const ThemeColor &color) {
    return toQColor(color.rgb, color.alpha);
}

RGB toRGB(const QColor &color) {
    if (!color.isValid()) return kNoSrgbForm;
    // ExtendedRgb may lie outside 0...1; every other spec converts into it exactly.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    return RGB{clamped(rgb.redF()), clamped(rgb.greenF()), clamped(rgb.blueF())};
}

// Compares the two lightnesses instead of using a fixed threshold; equal ones count as light.
bool isDark(const QPalette &palette) {
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::WindowText).lightnessF();
}

} // namespace QtColors

// Multiplies the opacity the colour already has: 0.5 scaled by 0.7 gives 0.35.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace tarvel
