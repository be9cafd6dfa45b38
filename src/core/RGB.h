#pragma once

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

    friend bool operator==(const RGB &, const RGB &) = default;
};

} // namespace tarvel
