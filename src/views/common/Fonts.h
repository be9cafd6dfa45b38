#pragma once

#include <QFont>

namespace tarvel {

// The system font at the sizes the views give in points: one point is one
// device-independent pixel, so half points (10.5, 12.5) are kept as they are.
namespace Fonts {

enum class Design {
    standard,
    rounded,    // a rounded face where one is installed (key caps), else the system font
    monospaced, // every character of equal width
};

[[nodiscard]] QFont system(qreal size, QFont::Weight weight = QFont::Normal,
                           Design design = Design::standard);
// The same font with extra (or, negative, less) space between letters, in points.
[[nodiscard]] QFont tracked(QFont font, qreal tracking);

// The text styles the views name.
[[nodiscard]] QFont body();
[[nodiscard]] QFont callout();
[[nodiscard]] QFont caption();

// The size in points a font was made at.
[[nodiscard]] qreal size(const QFont &font);

} // namespace Fonts

} // namespace tarvel
