/*
 * Checks that symbol names used by the views map to characters of the embedded icon font and that
 * Symbols::pixmap() draws them in the given tint, centred, at the asked size. A name outside the
 * table yields no glyph and a transparent pixmap.
 */
#include "views/common/Symbols.h"

#include "ViewTestSupport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

namespace tarvel {
namespace {

class SymbolsTest : public test::ViewTest {};

// Every symbol name the views draw.
const char *const kViewSymbols[] = {
    "bell",
    "calendar",
    "checkmark.circle.fill",
    "chevron.left",
    "chevron.right",
    "chevron.up.chevron.down",
    "circle",
    "clock",
    "gearshape",
    "gift.fill",
    "globe",
    "link",
    "magnifyingglass",
    "mappin.and.ellipse",
    "minus",
    "minus.circle.fill",
    "paintpalette",
    "pencil",
    "person.2",
    "person.crop.circle",
    "pin.fill",
    "plus",
    "plus.circle",
    "questionmark.circle.fill",
    "square.stack",
    "video",
    "video.fill",
    "xmark.circle.fill",
};

TEST_F(SymbolsTest, EmbeddedIconFontLoads) {
    // A font that failed to load would be replaced by another family, and QFontInfo would report
    // that one.
    EXPECT_EQ(QFontInfo(Symbols::font(12)).family(), "Material Design Icons");
}

TEST_F(SymbolsTest, EveryViewSymbolHasAGlyphInTheFont) {
    const QRawFont raw = QRawFont::fromFont(Symbols::font(12));
    ASSERT_TRUE(raw.isValid());
    for (const char *name : kViewSymbols) {
        const std::optional<QChar> glyph = Symbols::glyph(QString::fromLatin1(name));
        ASSERT_TRUE(glyph) << name;
        // QRawFont looks in this one font, without the fallback fonts that could hide a missing
        // glyph.
        EXPECT_TRUE(raw.supportsCharacter(*glyph)) << name;
    }
    // Equal counts also catch a name added to Symbols but not to the list above; update both
    // together.
    EXPECT_EQ(Symbols::names().size(), std::size(kViewSymbols));
    EXPECT_FALSE(Symbols::glyph(u"no.such.symbol"));
}

TEST_F(SymbolsTest, DrawsTintedGlyphCentred) {
    const QColor tint(0xC2, 0x41, 0x0C);
    const QPixmap pixmap = Symbols::pixmap(u"calendar", 20, tint);
    // Not premultiplied, so the colour can be read back directly.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    qreal sumX = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Edge pixels are only partly covered and may round to another colour, so just the
            // full ones count.
            if (c.alpha() == 255) {
                ++inked;
                sumX += x;
                EXPECT_EQ(c.rgb(), tint.rgb());
            }
        }
    ASSERT_GT(inked, 20);
    EXPECT_NEAR(sumX / inked, image.width() / 2.0, 2.5);
}

TEST_F(SymbolsTest, UnknownNameDrawsNothing) {
    const QImage image = Symbols::pixmap(u"no.such.symbol", 20, Qt::black).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
}

TEST_F(SymbolsTest, PixmapKeepsItsPointSizeAtHigherRatios) {
    const QPixmap sharp = Symbols::pixmap(u"gearshape", 12, Qt::black, 2);
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    // deviceIndependentSize() divides the pixel size by the ratio, so it equals the size drawn at
    // ratio 1.
    EXPECT_EQ(sharp.deviceIndependentSize(), Symbols::pixmap(u"gearshape", 12, Qt::black).size());
}

} // namespace
} // namespace tarvel
