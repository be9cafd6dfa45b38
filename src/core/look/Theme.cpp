/*
 * Gives views the colours, opacities and line widths for a look and an appearance. It works in
 * both directions with LookColors: color goes through LookColors::resolve, which in turn reads
 * panelBackgroundOpacity and shadeAlpha from here. Those two must therefore never ask for a
 * resolved colour, or the calls would recurse without end.
 */
#include "core/look/Theme.h"

namespace tarvel {

namespace {

constexpr RGB bytes(int r, int g, int b) {
    return RGB{r / 255.0, g / 255.0, b / 255.0};
}

constexpr double kHairlineOpacity = 0.14;
constexpr double kStrongHairlineOpacity = 0.28;
constexpr double kHairlineThickness = 0.5;
constexpr double kStrongHairlineThickness = 1;
constexpr double kSubtleFillOpacity = 0.07;
constexpr double kStrongSubtleFillOpacity = 0.10;
// The most the panel background lets through, at translucency 1.
constexpr double kMaxSeeThrough = 0.28;
constexpr double kShadeAlphaDark = 0.18;
constexpr double kShadeAlphaLight = 0.035;

} // namespace

namespace Theme {

LookColors colors(const Look &look, bool dark) {
    return LookColors::resolve(look, dark);
}

Palette palette(ThemeID theme, bool dark) {
    return Palette::of(theme, dark);
}

const QList<AccentPreset> &accentPresets() {
    static const QList<AccentPreset> presets{
        {QStringLiteral("Orange"), bytes(0xE8, 0x69, 0x2E)},
        {QStringLiteral("Gold"), bytes(0xD9, 0xA2, 0x1B)},
        {QStringLiteral("Green"), bytes(0x2E, 0x9E, 0x63)},
        {QStringLiteral("Blue"), bytes(0x3B, 0x7D, 0xED)},
        {QStringLiteral("Purple"), bytes(0x8E, 0x5B, 0xE0)},
        {QStringLiteral("Pink"), bytes(0xE0, 0x56, 0x8A)},
    };
    return presets;
}

// Resolves the whole set and then picks one member, so a caller that needs several colours does
// less work by calling colors once.
RGB color(const Look &look, Picker picker, bool dark) {
    return colors(look, dark).*picker;
}

// Asks for the surfaces alone, which spares adjusting the look's own colours. The result may
// differ from the calendar's colour even when that colour is valid.
RGB readable(const Look &look, const RGB &color, bool dark) {
    return color.adjusted(LookColors::surfacesOf(look, dark), dark, ContrastTargets::calendar);
}

RGB calendarColor(const Look &look, const std::optional<RGB> &color, bool dark) {
    return readable(look, color.value_or(systemGray()), dark);
}

ThemeColor hairlineColor(const Look &look, bool dark) {
    return {color(look, pickText, dark), look.strong ? kStrongHairlineOpacity : kHairlineOpacity};
}

double hairlineThickness(const Look &look) {
    return look.strong ? kStrongHairlineThickness : kHairlineThickness;
}

ThemeColor subtleFill(const Look &look, bool dark) {
    return {color(look, pickText, dark),
            look.strong ? kStrongSubtleFillOpacity : kSubtleFillOpacity};
}

// The alpha is the same opacity surfacesOf mixes with, so the contrast was checked against the
// background as it is drawn.
ThemeColor panelBackgroundColor(const Look &look, bool dark) {
    return {color(look, pickBackground, dark), panelBackgroundOpacity(look)};
}

// Translucency 0.5 gives 1 - 0.28 * 0.5 = 0.86. Nothing is clamped here; the range relies on a
// translucency of 0 to 1.
double panelBackgroundOpacity(const Look &look) {
    return 1 - kMaxSeeThrough * look.translucency;
}

double shadeAlpha(bool dark) {
    return dark ? kShadeAlphaDark : kShadeAlphaLight;
}

ThemeColor shade(bool dark) {
    return {RGB::black(), shadeAlpha(dark)};
}

RGB urgentTint(bool dark) {
    return dark ? RGB{1.0, 0.55, 0.30} : RGB{0.85, 0.33, 0.08};
}

RGB systemGray() {
    return bytes(142, 142, 147);
}

} // namespace Theme

} // namespace tarvel
