#pragma once

#include "core/look/Look.h"
#include "core/look/RGB.h"

#include <QList>

#include <array>

namespace tarvel {

// What a look resolves to for one appearance.
struct LookColors {
    RGB background; // the theme's background, unadjusted
    RGB text;
    RGB text2;
    RGB text3;
    RGB faint; // days outside the shown month and the like
    RGB accent;
    RGB onAccent; // text drawn on an accent fill
    RGB warning;
    // The four backgrounds text is drawn on, against which contrast was enforced: the
    // background, the translucent background, and each of them under the shade band.
    QList<RGB> surfaces;

    // Pure and uncached: equal inputs give equal outputs.
    [[nodiscard]] static LookColors resolve(const Look &look, bool dark);
    // resolve(look, dark).surfaces, without adjusting any colour.
    [[nodiscard]] static QList<RGB> surfacesOf(const Look &look, bool dark);
    // What the translucent surface assumes lies under the panel's background colour.
    [[nodiscard]] static RGB seeThroughGrey(bool dark);

    // Each colour made readable, with the contrast ratio it keeps.
    struct Target {
        const char *name;
        RGB color;
        double ratio;
    };
    [[nodiscard]] std::array<Target, 6> targets() const;

    friend bool operator==(const LookColors &, const LookColors &) = default;
};

// The minimum contrast ratios each colour keeps with every surface.
namespace ContrastTargets {
inline constexpr double text = 7;
inline constexpr double text2 = 4.5;
inline constexpr double text3 = 5.4; // above text2's, so captions stay legible when translucent
inline constexpr double faint = 3;
inline constexpr double accent = 4.5;
inline constexpr double warning = 4.5;
inline constexpr double calendar = 3; // calendar colours: dots and stripes, not body text
} // namespace ContrastTargets

} // namespace tarvel
