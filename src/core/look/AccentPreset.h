#pragma once

#include "core/look/RGB.h"

#include <QString>

namespace tarvel {

// One of the accent colours the settings offer as swatches.
struct AccentPreset {
    QString name;
    RGB color;

    friend bool operator==(const AccentPreset &, const AccentPreset &) = default;
};

} // namespace tarvel
