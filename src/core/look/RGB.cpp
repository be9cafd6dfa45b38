#include "core/look/RGB.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

int graphemeCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The standard unsigned integer parser's rules: one optional "+", or a "-" that is
// accepted only when the value is zero.
std::optional<quint32> parseUnsignedHex(QStringView digits) {
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<quint64>(d);
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return static_cast<quint32>(value);
}

int component(double c) {
    // Clamped first: a value outside 0...1 would otherwise write digits that read back as none.
    const double clamped = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
    return static_cast<int>(std::round(clamped * 255.0)); // std::round: halves away from zero
}

} // namespace

std::optional<RGB> RGB::initHex(const QString &text) {
    if (graphemeCount(text) != 7 || !text.startsWith(u'#') || text.size() != 7) return std::nullopt;
    const std::optional<quint32> v = parseUnsignedHex(QStringView(text).mid(1));
    if (!v) return std::nullopt;
    return RGB{((*v >> 16) & 255) / 255.0, ((*v >> 8) & 255) / 255.0, (*v & 255) / 255.0};
}

QString RGB::hex() const {
    return QStringLiteral("#%1%2%3")
        .arg(component(r), 2, 16, QLatin1Char('0'))
        .arg(component(g), 2, 16, QLatin1Char('0'))
        .arg(component(b), 2, 16, QLatin1Char('0'))
        .toUpper();
}

const RGB &RGB::white() {
    static const RGB value{1, 1, 1};
    return value;
}

const RGB &RGB::black() {
    static const RGB value{0, 0, 0};
    return value;
}

double RGB::luminance() const {
    // The sRGB transfer function's linear segment ends at this encoded value.
    constexpr double kLinearSegmentEnd = 0.04045;
    const auto linear = [](double c) {
        return c <= kLinearSegmentEnd ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double RGB::contrast(double luminance1, double luminance2) {
    // Flare added to both sides so that black on black is 1, not a division by zero.
    constexpr double kFlare = 0.05;
    return (std::max(luminance1, luminance2) + kFlare) /
           (std::min(luminance1, luminance2) + kFlare);
}

RGB RGB::mixed(const RGB &toward, double fraction) const {
    return RGB{r + (toward.r - r) * fraction, g + (toward.g - g) * fraction,
               b + (toward.b - b) * fraction};
}

RGB RGB::adjusted(const QList<RGB> &surfaces, bool dark, double ratio) const {
    if (surfaces.isEmpty()) return *this;
    constexpr int kSteps = 20;
    const RGB &goal = dark ? white() : black();
    QVarLengthArray<double, 4> surfaceLuminances;
    for (const RGB &surface : surfaces)
        surfaceLuminances.append(surface.luminance());
    // In list order: the first surface that fails ends the candidate.
    const auto readsOnEverySurface = [&](const RGB &candidate) {
        const double l = candidate.luminance();
        return std::all_of(surfaceLuminances.begin(), surfaceLuminances.end(),
                           [&](double surface) { return contrast(l, surface) >= ratio; });
    };
    for (int i = 0; i <= kSteps; ++i) {
        // Step 0 is this colour bit for bit, not a mix by zero.
        const RGB candidate = i == 0 ? *this : mixed(goal, double(i) / kSteps);
        if (readsOnEverySurface(candidate)) return candidate;
    }
    return goal;
}

} // namespace tarvel
