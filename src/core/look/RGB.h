#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tarvel {

// A colour as three sRGB components, each nominally 0 to 1.
struct RGB {
    double r = 0;
    double g = 0;
    double b = 0;

    // "#" and six hexadecimal digits; none when the text does not qualify.
    [[nodiscard]] static std::optional<RGB> initHex(const QString &text);
    // "#" and six upper-case hexadecimal digits.
    [[nodiscard]] QString hex() const;

    [[nodiscard]] static const RGB &white();
    [[nodiscard]] static const RGB &black();

    // Relative luminance as WCAG 2 defines it.
    [[nodiscard]] double luminance() const;
    // The contrast ratio of two luminances, at least 1.
    [[nodiscard]] static double contrast(double luminance1, double luminance2);
    // Per component this + (toward - this) * fraction; the fraction is not clamped.
    [[nodiscard]] RGB mixed(const RGB &toward, double fraction) const;
    // The first of 21 steps from this colour toward white (dark) or black (light) whose
    // contrast with every surface reaches the ratio; white or black when none does.
    [[nodiscard]] RGB adjusted(const QList<RGB> &surfaces, bool dark, double ratio) const;

    friend bool operator==(const RGB &, const RGB &) = default;
};

} // namespace tarvel
