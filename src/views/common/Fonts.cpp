/*
 * Builds the views' fonts from sizes in device-independent pixels. The text styles go through
 * system(), which picks a family for the design and turns the size into Qt's typographic points
 * with the primary screen's logical DPI. size() applies the inverse formula, so the two have to
 * change together.
 */
#include "views/common/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace tarvel {

namespace Fonts {

namespace {

constexpr qreal kPointsPerInch = 72;
// Qt's logical resolution when there is no screen to ask.
constexpr qreal kFallbackDpi = 96;

constexpr qreal kBodySize = 13;
constexpr qreal kCalloutSize = 12;
constexpr qreal kCaptionSize = 10;

qreal logicalDpi() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : kFallbackDpi;
}

// Rounded sans faces Debian packages, best first.
const QStringList &roundedFamilies() {
    static const QStringList families{
        QStringLiteral("Nunito"),       QStringLiteral("M PLUS Rounded 1c"),
        QStringLiteral("Varela Round"), QStringLiteral("Comfortaa"),
        QStringLiteral("Quicksand"),
    };
    return families;
}

QString installedRoundedFamily() {
    const QStringList installed = QFontDatabase::families();
    // The preference list drives the loop, so the best listed face wins whatever order the
    // database reports.
    for (const QString &family : roundedFamilies())
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    return {};
}

} // namespace

QFont system(qreal size, QFont::Weight weight, Design design) {
    QFont font = QGuiApplication::font();
    switch (design) {
    case Design::standard:
        break;
    case Design::rounded: {
        // Looked up once per process: a face installed later is not noticed.
        static const QString rounded = installedRoundedFamily();
        if (!rounded.isEmpty()) font.setFamilies({rounded});
        break;
    }
    case Design::monospaced:
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        break;
    }
    // Set after the switch, because the monospaced case replaces the whole font. At 96 DPI a size
    // of 13 becomes 13 x 72 / 96 = 9.75 points.
    font.setPointSizeF(size * kPointsPerInch / logicalDpi());
    font.setWeight(weight);
    return font;
}

QFont tracked(QFont font, qreal tracking) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QFont body() {
    return system(kBodySize);
}

QFont callout() {
    return system(kCalloutSize);
}

QFont caption() {
    return system(kCaptionSize);
}

// Expects a font sized in points, since QFont reports -1 for one sized in pixels.
qreal size(const QFont &font) {
    return font.pointSizeF() * logicalDpi() / kPointsPerInch;
}

} // namespace Fonts

} // namespace tarvel
