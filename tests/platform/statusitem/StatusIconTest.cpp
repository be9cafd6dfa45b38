/*
 * Checks that StatusIcon draws one shape consistently as a symbolic SVG, an alpha mask and a
 * tinted image with a ring. The SVG is tested by a round trip: pathOf() parses its path data, a
 * second StatusIcon is built from the result, and differingPixels() compares the masks of both.
 * The images are tested by sampling single pixels whose colour follows from the geometry.
 */
#include "platform/statusitem/StatusIcon.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// A frame with a round hole: curves, and a hole that only the fill rule makes.
StatusIcon frameIcon() {
    // The circle spans 6 to 14 across and 4 to 12 down, so it lies wholly inside the rectangle and
    // is centred at (10, 8), the middle of the 20 by 16 icon. Under the odd-even rule,
    // QPainterPath's default, the doubly covered area is empty.
    QPainterPath shape;
    shape.addRect(2, 2, 16, 12);
    shape.addEllipse(QRectF(6, 4, 8, 8));
    return StatusIcon(QStringLiteral("test-frame"), QSizeF(20, 16), shape, QStringLiteral("Frame"));
}

// Reads back the one path of the icon's SVG: the absolute M, L and C commands it writes.
std::optional<QPainterPath> pathOf(const QByteArray &svg) {
    const QString text = QString::fromUtf8(svg);
    const QRegularExpressionMatch d =
        QRegularExpression(QStringLiteral("fill-rule=\"(\\w+)\" d=\"([^\"]*)\"")).match(text);
    if (!d.hasMatch()) return std::nullopt;
    QPainterPath path;
    // The rule is taken from the SVG, not assumed: with a winding fill the hole could close, and
    // the mask comparison would show it.
    path.setFillRule(d.captured(1) == u"evenodd" ? Qt::OddEvenFill : Qt::WindingFill);
    // Each match is one letter with its run of numbers, so "C1 2 3 4 5 6" becomes one cubicTo().
    // Other letters don't match and are passed over.
    const QRegularExpression command(QStringLiteral("([MLC])([-0-9. ]+)"));
    for (auto it = command.globalMatch(d.captured(2)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QList<qreal> n;
        for (const QString &part : m.captured(2).split(u' ', Qt::SkipEmptyParts))
            n.append(part.toDouble());
        // A command with the wrong number of values makes the whole parse fail, so malformed data
        // can't pass as a slightly different shape.
        if (m.captured(1) == u"M" && n.size() == 2)
            path.moveTo(n[0], n[1]);
        else if (m.captured(1) == u"L" && n.size() == 2)
            path.lineTo(n[0], n[1]);
        else if (m.captured(1) == u"C" && n.size() == 6)
            path.cubicTo(n[0], n[1], n[2], n[3], n[4], n[5]);
        else
            return std::nullopt;
    }
    return path;
}

// Compares alpha only, over the area of the first image, so the second must be at least as large.
// Each comparison adds 0 or 1 to the count.
int differingPixels(const QImage &a, const QImage &b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(a.pixelColor(x, y).alpha() - b.pixelColor(x, y).alpha()) > tolerance;
    return count;
}

TEST(StatusIconTest, SymbolicSvgDrawsTheShapeInTheHostsTextColour) {
    const StatusIcon icon = frameIcon();
    const QByteArray svg = icon.symbolicSvg();
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 20.000 16.000\""));
    EXPECT_TRUE(svg.contains("class=\"ColorScheme-Text\" fill=\"currentColor\""));

    const std::optional<QPainterPath> read = pathOf(svg);
    ASSERT_TRUE(read);
    const StatusIcon back(icon.name(), icon.size(), *read, icon.description());
    const QImage want = icon.mask(64);
    // The coordinates have been through decimal text, so antialiased edges may shift a little; up
    // to 8 of 255 alpha levels are let through per pixel.
    EXPECT_EQ(differingPixels(back.mask(64), want, 8), 0);
    // The hole is there: the middle is empty.
    EXPECT_EQ(want.pixelColor(32, 32).alpha(), 0);
}

struct TintCase {
    const char *name;
    // No value means untinted, where the fill is expected to be white.
    std::optional<QColor> tint;
    QColor fill;
    QColor ring;
};

class StatusIconImage : public ::testing::TestWithParam<TintCase> {};

TEST_P(StatusIconImage, FillsTheShapeAndRingsItInTheContrastingColour) {
    QPainterPath block;
    block.addRect(0, 0, 10, 10);
    const StatusIcon icon(QStringLiteral("test-block"), QSizeF(10, 10), block, {});
    const QImage image = icon.image(22, GetParam().tint);
    ASSERT_EQ(image.size(), QSize(22, 22));
    // 22 pixels: a one-pixel ring around a 20-pixel block.
    EXPECT_EQ(image.pixelColor(11, 11), GetParam().fill);
    // Across the middle row, column 0 is ring and column 1 is already block, which pins the ring
    // to one pixel. Row 21 is the last one, so the ring is at the bottom edge too.
    EXPECT_EQ(image.pixelColor(0, 11), GetParam().ring);
    EXPECT_EQ(image.pixelColor(11, 21), GetParam().ring);
    EXPECT_EQ(image.pixelColor(1, 11), GetParam().fill);
}

// The ring's colour depends on how light the fill is: black around white or orange, white around
// dark blue.
const TintCase kTintCases[] = {
    {"Untinted", std::nullopt, Qt::white, Qt::black},
    {"LightTint", QColor(255, 140, 77), QColor(255, 140, 77), Qt::black},
    {"DarkTint", QColor(30, 40, 120), QColor(30, 40, 120), Qt::white},
};

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StatusIconImage, ::testing::ValuesIn(kTintCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An icon without a shape still gives an image of the requested size, not a null one.
TEST(StatusIconTest, NullIconDrawsATransparentSquare) {
    const QImage image = StatusIcon().image(16);
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
}

} // namespace
} // namespace tarvel
