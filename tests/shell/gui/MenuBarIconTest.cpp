/*
 * Checks menu bar images by examining their pixels and embedded descriptions instead of comparing
 * them with stored pictures. Two helpers scan for pixels that aren't fully transparent and
 * translate between points and device pixels through the image's pixel ratio. The digit tests
 * paint the number's shape alone on an empty canvas, so the page outline and band can't be
 * mistaken for digits.
 */
#include "shell/MenuBarIcon.h"

#include "ViewTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Whether any pixel of a row band (in points) is drawn.
bool inkIn(const QImage &image, qreal fromY, qreal toY) {
    const qreal scale = image.devicePixelRatio();
    // The start row is included and the end row is not, both rounded down: at scale 4, 0 to 0.5
    // covers rows 0 and 1.
    for (int y = int(fromY * scale); y < int(toY * scale); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

TEST(MenuBarIconTest, DateIconIsNineteenBySeventeenPointsWithItsDescription) {
    const QImage image = MenuBarIcon::dateIconImage(9, 2);
    // QImage::size() counts device pixels: 19 by 17 points at scale 2 gives 38 by 34.
    EXPECT_EQ(image.size(), QSize(38, 34));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.text(QStringLiteral("Description")), QStringLiteral("Calendar, day 9"));
}

TEST(MenuBarIconTest, DateIconHasABandAlongTheTopAndTheNumberBelow) {
    const QImage image = MenuBarIcon::dateIconImage(24, 4);
    // The band fills the page's top: its middle column is solid there.
    const int middle = image.width() / 2;
    EXPECT_EQ(image.pixelColor(middle, int(3.5 * 4)).alpha(), 255);
    // Above the page and below it nothing is drawn.
    EXPECT_FALSE(inkIn(image, 0, 0.5));
    // At scale 4 this is row 67 alone, the last of 68.
    EXPECT_FALSE(inkIn(image, 16.9, 17));
    // The number is drawn inside the page, under the band.
    const QImage blank = MenuBarIcon::dateIconImage(1, 4);
    // The crop covers rows 28 to 51, points 7 to 13, and leaves out 2 points at each side. Day 1
    // serves as the reference, so a difference must come from the digits.
    EXPECT_NE(image.copy(8, 28, image.width() - 16, 24), blank.copy(8, 28, image.width() - 16, 24));
}

// The bounding box of the drawn pixels, in points.
QRectF inkBounds(const QImage &image) {
    const qreal scale = image.devicePixelRatio();
    // The limits start reversed, so the first drawn pixel sets all four; right stays -1 if there
    // is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    // right and bottom are the last drawn pixels, hence the + 1: columns 4 to 7 at scale 4 give
    // left 1 and width 1.
    return QRectF(left / scale, top / scale, (right + 1 - left) / scale,
                  (bottom + 1 - top) / scale);
}

class MenuBarIconDigits : public test::ViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(MenuBarIconDigits, StayInsideThePageUnderTheBand) {
    constexpr qreal kScale = 4;
    const QRectF rect(QPointF(0, 0), MenuBarIcon::dateIconSize);
    QImage digits((rect.size() * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter is created, so that it draws in points.
    digits.setDevicePixelRatio(kScale);
    // A new QImage has undefined contents; without the fill, leftover memory could count as ink.
    digits.fill(Qt::transparent);
    QPainter painter(&digits);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(MenuBarIcon::dayNumberShape(GetParam(), rect), Qt::black);
    // Painting has to finish before the pixels are read.
    painter.end();

    using namespace MenuBarIcon::DateMetrics;
    // Inside the outline's inner edge and below the band.
    const QRectF page = MenuBarIcon::datePage(rect);
    const QRectF room = page.adjusted(LineWidth / 2, Band, -LineWidth / 2, -LineWidth / 2);
    const QRectF ink = inkBounds(digits);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(room.contains(ink))
        << "ink " << ink.left() << "," << ink.top() << " " << ink.width() << "x" << ink.height()
        << " room " << room.left() << "," << room.top() << " " << room.width() << "x"
        << room.height();
    // Centred across the page within a pixel.
    EXPECT_NEAR(ink.left() - page.left(), page.right() - ink.right(), 2 / kScale + 0.25);
}

// Range leaves out its end, so this covers days 1 to 31.
INSTANTIATE_TEST_SUITE_P(Days, MenuBarIconDigits, ::testing::Range(1, 32));

struct FontCase {
    int day;
    qreal points;
};
class MenuBarIconFont : public ::testing::TestWithParam<FontCase> {};
TEST_P(MenuBarIconFont, SmallerFontFromTheTenth) {
    EXPECT_EQ(MenuBarIcon::dayFontPointSize(GetParam().day), GetParam().points);
}
// Tests both sides of the switch from one digit to two, 9 and 10, and the first and last day.
INSTANTIATE_TEST_SUITE_P(Cases, MenuBarIconFont,
                         ::testing::Values(FontCase{1, 9.5}, FontCase{9, 9.5}, FontCase{10, 9.0},
                                           FontCase{31, 9.0}));

TEST(MenuBarIconTest, SymbolsAreTemplatesWithDescriptions) {
    const auto calendar = MenuBarIcon::calendarSymbolImage();
    const auto video = MenuBarIcon::videoCallImage();
    // Stops here if either image is absent, since both are dereferenced below.
    ASSERT_TRUE(calendar && video);
    EXPECT_EQ(calendar->text(QStringLiteral("Description")), QStringLiteral("Calendar"));
    EXPECT_EQ(video->text(QStringLiteral("Description")), QStringLiteral("Video call"));
    for (const QImage &image : {*calendar, *video}) {
        bool drawn = false;
        // Starts true and would hold for a blank image as well, so drawn is checked beside it.
        bool onlyBlack = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                drawn = drawn || c.alpha() > 0;
                // Fully transparent pixels are skipped. The channels joined by OR are zero only if
                // each is zero, so soft edges may vary in alpha but must stay black.
                onlyBlack = onlyBlack && (c.alpha() == 0 || (c.red() | c.green() | c.blue()) == 0);
            }
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(onlyBlack);
    }
}

} // namespace
} // namespace tarvel
