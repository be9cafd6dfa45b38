/*
 * Checks text laid out so that digits share one cell width and other characters keep their own
 * advance. The same rule is tested through width(), layout() and the ink that draw() leaves on an
 * image.
 */
#include "views/common/MonospacedDigits.h"

#include "views/common/Fonts.h"

#include "ViewTestSupport.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tarvel {
namespace {

class MonospacedDigitsTest : public test::ViewTest {};

TEST_F(MonospacedDigitsTest, EveryDigitTakesTheWidestDigitsCell) {
    const QFont font = Fonts::system(12.5);
    const qreal cell = MonospacedDigits::cellWidth(font);
    const QFontMetricsF metrics(font);
    for (char16_t d = u'0'; d <= u'9'; ++d)
        EXPECT_LE(metrics.horizontalAdvance(QChar(d)), cell);
    // Both have four digits and a colon, so they must be equally wide even where 1 is a narrower
    // glyph than 8.
    EXPECT_DOUBLE_EQ(MonospacedDigits::width(font, QStringLiteral("11:11")),
                     MonospacedDigits::width(font, QStringLiteral("08:58")));
}

TEST_F(MonospacedDigitsTest, OtherCharactersKeepTheirAdvance) {
    const QFont font = Fonts::system(10);
    const qreal cell = MonospacedDigits::cellWidth(font);
    const qreal colon = QFontMetricsF(font).horizontalAdvance(QStringLiteral(":"));
    const MonospacedDigits::Layout layout =
        MonospacedDigits::layout(font, QStringLiteral("9:05 am"));
    // One offset per character: the colon starts one cell in, 0 at cell + colon, 5 one cell later.
    ASSERT_EQ(layout.offsets.size(), 7);
    EXPECT_DOUBLE_EQ(layout.offsets[0], 0);
    EXPECT_DOUBLE_EQ(layout.offsets[1], cell);
    EXPECT_DOUBLE_EQ(layout.offsets[2], cell + colon);
    EXPECT_DOUBLE_EQ(layout.offsets[3], 2 * cell + colon);
    EXPECT_DOUBLE_EQ(layout.offsets[4], 3 * cell + colon);
    EXPECT_DOUBLE_EQ(layout.width,
                     3 * cell + colon +
                         QFontMetricsF(font).horizontalAdvance(QStringLiteral(" am")));
}

TEST_F(MonospacedDigitsTest, DrawsRightAlignedInkInsideTheRect) {
    QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        painter.setFont(Fonts::system(12));
        painter.setPen(Qt::black);
        MonospacedDigits::draw(painter, QRectF(0, 0, 60, 20), Qt::AlignRight | Qt::AlignVCenter,
                               QStringLiteral("10:45"));
    }
    const qreal textWidth = MonospacedDigits::width(Fonts::system(12), QStringLiteral("10:45"));
    // Columns are scanned from left to right, so the first dark pixel gives the left edge; -1
    // means nothing was drawn.
    int firstInk = -1;
    int lastInk = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (firstInk < 0) firstInk = x;
                lastInk = x;
            }
    ASSERT_GE(firstInk, 0);
    EXPECT_GE(firstInk, int(60 - textWidth) - 1);
    // The last ink must fall in the final digit's cell. With a cell of 7.6 the bound would be 60 -
    // 7 = 53.
    EXPECT_GE(lastInk, 60 - int(MonospacedDigits::cellWidth(Fonts::system(12))));
}

} // namespace
} // namespace tarvel
