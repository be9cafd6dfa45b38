/*
 * Checks that fonts built by Fonts carry the asked size, weight, pitch and letter spacing,
 * measuring them with QFontInfo and QFontMetricsF. Sizes are in points that equal
 * device-independent pixels, and Fonts::size() reads them back, fractions included.
 */
#include "views/common/Fonts.h"

#include "ViewTestSupport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace tarvel {
namespace {

class FontsTest : public test::ViewTest {};

TEST_F(FontsTest, KeepsHalfPointSizes) {
    // QFont::setPixelSize() takes an int, so sizes such as 12.5 are the ones that an integer path
    // would lose.
    for (qreal size : {9.5, 10.5, 12.5, 17.0})
        EXPECT_DOUBLE_EQ(Fonts::size(Fonts::system(size)), size);
    // One point is one device-independent pixel: a 12.5 font is half a 25 font.
    EXPECT_NEAR(QFontMetricsF(Fonts::system(25)).height() / 2,
                QFontMetricsF(Fonts::system(12.5)).height(), 0.75);
}

TEST_F(FontsTest, OnePointIsOnePixel) {
    EXPECT_EQ(QFontInfo(Fonts::system(13)).pixelSize(), 13);
    QFont byPixels = QGuiApplication::font();
    // A whole number, so the same height can be had through the integer pixel size.
    byPixels.setPixelSize(17);
    EXPECT_DOUBLE_EQ(QFontMetricsF(Fonts::system(17)).height(), QFontMetricsF(byPixels).height());
}

TEST_F(FontsTest, StartsFromTheSystemFamilyWithTheWeight) {
    const QFont semibold = Fonts::system(11, QFont::DemiBold);
    // QFontInfo reports the font actually matched, so this needs DejaVu Sans as the system font
    // where the tests run.
    EXPECT_EQ(QFontInfo(semibold).family(), "DejaVu Sans");
    EXPECT_EQ(semibold.weight(), QFont::DemiBold);
    EXPECT_EQ(Fonts::system(11).weight(), QFont::Normal);
}

TEST_F(FontsTest, MonospacedDesignIsFixedPitch) {
    EXPECT_TRUE(
        QFontInfo(Fonts::system(12, QFont::Normal, Fonts::Design::monospaced)).fixedPitch());
}

TEST_F(FontsTest, RoundedDesignFallsBackToTheSystemFont) {
    // No rounded face is installed where the tests run: the key caps keep the system font.
    const QFont rounded = Fonts::system(9.5, QFont::DemiBold, Fonts::Design::rounded);
    EXPECT_FALSE(QFontInfo(rounded).family().isEmpty());
    EXPECT_DOUBLE_EQ(Fonts::size(rounded), 9.5);
}

TEST_F(FontsTest, TrackingIsAbsoluteLetterSpacing) {
    // -0.2 times 64 is -12.8, which can't be stored exactly; -12/64 and -13/64 both lie within the
    // tolerance below.
    const QFont tight = Fonts::tracked(Fonts::system(17), -0.2);
    EXPECT_EQ(tight.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(tight.letterSpacing(), -0.2, 1.0 / 64); // stored in 64ths of a pixel
    const QString title = QStringLiteral("December");
    EXPECT_LT(QFontMetricsF(tight).horizontalAdvance(title),
              QFontMetricsF(Fonts::system(17)).horizontalAdvance(title));
}

TEST_F(FontsTest, TextStyles) {
    EXPECT_DOUBLE_EQ(Fonts::size(Fonts::body()), 13);
    EXPECT_DOUBLE_EQ(Fonts::size(Fonts::callout()), 12);
    EXPECT_DOUBLE_EQ(Fonts::size(Fonts::caption()), 10);
}

} // namespace
} // namespace tarvel
