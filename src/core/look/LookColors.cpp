/*
 * Works out the final colours of a look in one appearance. The theme's palette gives the starting
 * colours, surfacesOf gives the four backgrounds they may lie on, and resolve moves each text-like
 * colour toward white or black until it reads on all four. Opacity and shade come from Theme, so
 * the surfaces checked here follow the values the panel is drawn with.
 */
#include "core/look/LookColors.h"

#include "core/look/Palette.h"
#include "core/look/Theme.h"

namespace tarvel {

namespace {

constexpr RGB grey(int level) {
    return RGB{level / 255.0, level / 255.0, level / 255.0};
}

// What shows through the translucent background, as a mid grey per appearance.
constexpr RGB kTranslucentGreyDark = grey(139);
constexpr RGB kTranslucentGreyLight = grey(110);
constexpr RGB kNearBlackOnAccent{8 / 255.0, 6 / 255.0, 4 / 255.0};
constexpr RGB kWarningDark{1.0, 180 / 255.0, 84 / 255.0};
constexpr RGB kWarningLight{180 / 255.0, 83 / 255.0, 9 / 255.0};

// How far each strong start colour sits from the palette's own.
constexpr double kStrongText2TowardText = 0.5;
constexpr double kFaintTowardBackground = 0.3;
constexpr double kStrongFaintTowardBackground = 0.1;

} // namespace

RGB LookColors::seeThroughGrey(bool dark) {
    return dark ? kTranslucentGreyDark : kTranslucentGreyLight;
}

// The ratios must stay the ones resolve passes for the same colours. The background and onAccent
// are left out because neither is adjusted against the surfaces.
std::array<LookColors::Target, 6> LookColors::targets() const {
    return {{
        {"text", text, ContrastTargets::text},
        {"text2", text2, ContrastTargets::text2},
        {"text3", text3, ContrastTargets::text3},
        {"faint", faint, ContrastTargets::faint},
        {"accent", accent, ContrastTargets::accent},
        {"warning", warning, ContrastTargets::warning},
    }};
}

// For classic, dark, translucency 0.5: the opacity is 0.86, so 0.14 of the grey shows through and
// a red of 30 becomes 30 + (139 - 30) * 0.14, about 45. The shade of 0.18 then darkens 30 to about
// 25 and 45 to about 37.
QList<RGB> LookColors::surfacesOf(const Look &look, bool dark) {
    const RGB opaque = Palette::of(look.theme, dark).background;
    const double seeThrough = 1 - Theme::panelBackgroundOpacity(look);
    const double shade = Theme::shadeAlpha(dark);
    const RGB translucent = opaque.mixed(seeThroughGrey(dark), seeThrough);
    return {opaque, translucent, opaque.mixed(RGB::black(), shade),
            translucent.mixed(RGB::black(), shade)};
}

LookColors LookColors::resolve(const Look &look, bool dark) {
    const Palette p = Palette::of(look.theme, dark);
    const QList<RGB> surfaces = surfacesOf(look, dark);
    const auto readable = [&](const RGB &c, double ratio) {
        return c.adjusted(surfaces, dark, ratio);
    };

    LookColors colors;
    colors.background = p.background;
    colors.text = readable(p.text, ContrastTargets::text);
    colors.accent = readable(look.accent.value_or(p.accent), ContrastTargets::accent);
    // A strong look shifts the starting colours up a rank before the contrast step: text2 starts
    // halfway to text, and text3 starts where text2 normally does.
    colors.text2 = readable(look.strong ? p.text2.mixed(p.text, kStrongText2TowardText) : p.text2,
                            ContrastTargets::text2);
    colors.text3 = readable(look.strong ? p.text2 : p.text3, ContrastTargets::text3);
    colors.faint = readable(p.text3.mixed(p.background, look.strong ? kStrongFaintTowardBackground
                                                                    : kFaintTowardBackground),
                            ContrastTargets::faint);
    // Needs the adjusted accent, so it comes after colors.accent is set. An accent of FF9A62 has a
    // contrast of about 2.1 with white and 9.7 with the near black, so near black wins; a tie goes
    // to white.
    const double accentLuminance = colors.accent.luminance();
    const double onWhite = RGB::contrast(accentLuminance, RGB::white().luminance());
    const double onNearBlack = RGB::contrast(accentLuminance, kNearBlackOnAccent.luminance());
    colors.onAccent = onWhite >= onNearBlack ? RGB::white() : kNearBlackOnAccent;
    colors.warning = readable(dark ? kWarningDark : kWarningLight, ContrastTargets::warning);
    colors.surfaces = surfaces;
    return colors;
}

} // namespace tarvel
