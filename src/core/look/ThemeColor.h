#pragma once

#include "core/look/RGB.h"

namespace tarvel {

// A themed colour with the opacity it is drawn at.
struct ThemeColor {
    RGB rgb;
    double alpha = 1;

    friend bool operator==(const ThemeColor &, const ThemeColor &) = default;
};

} // namespace tarvel
