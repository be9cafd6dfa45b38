#pragma once

#include "core/look/Look.h"
#include "core/look/RGB.h"

namespace tarvel {

// The fixed base colours of one theme in one appearance.
struct Palette {
    RGB background;
    RGB text;
    RGB text2;
    RGB text3;
    RGB accent;

    [[nodiscard]] static Palette of(ThemeID theme, bool dark);

    friend bool operator==(const Palette &, const Palette &) = default;
};

} // namespace tarvel
