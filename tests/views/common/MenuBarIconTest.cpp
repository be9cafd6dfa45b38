#include "views/common/MenuBarIcon.h"

#include "core/look/RGB.h"
#include "platform/statusitem/StatusNotifierItem.h"
#include "views/common/QtColors.h"

#include "ViewTestSupport.h"

#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// A shape in points filled in black, at `scale` pixels per point.
QImage drawn(const QPainterPath &shape, QSizeF size, qreal scale) {
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, Qt::black);
    return image;
}

QImage drawnDateIcon(int day, qreal scale) {
    return drawn(MenuBarIcon::dateIconShape(day, QRectF(QPointF(0, 0), MenuBarIcon::dateIconSize)),
                 MenuBarIcon::dateIconSize, scale);
}

// Whether any pixel of a row band (in points) is drawn.
bool inkIn(const QImage &image, qreal fromY, qreal toY) {
    const qreal scale = image.devicePixelRatio();
    for (int y = int(fromY * scale); y < int(toY * scale); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

TEST(MenuBarIconTest, DateIconIsNineteenBySeventeenPointsWithItsDescription) {
    const StatusIcon icon = MenuBarIcon::dateIcon(9);
    EXPECT_EQ(icon.size(), QSizeF(19, 17));
    EXPECT_EQ(icon.description(), QStringLiteral("Calendar, day 9"));
    EXPECT_EQ(icon.shape(), MenuBarIcon::dateIconShape(9, QRectF(0, 0, 19, 17)));
    // Each day is a shape of its own, and a file of its own for the host.
    EXPECT_NE(icon.name(), MenuBarIcon::dateIcon(19).name());
}

TEST(MenuBarIconTest, DateIconHasABandAlongTheTopAndTheNumberBelow) {
    const QImage image = drawnDateIcon(24, 4);
    // The band fills the page's top: its middle column is solid there.
    const int middle = image.width() / 2;
    EXPECT_EQ(image.pixelColor(middle, int(3.5 * 4)).alpha(), 255);
    // Above the page and below it nothing is drawn.
    EXPECT_FALSE(inkIn(image, 0, 0.5));
    EXPECT_FALSE(inkIn(image, 16.9, 17));
    // The number is drawn inside the page, under the band.
    const QImage blank = drawnDateIcon(1, 4);
    EXPECT_NE(image.copy(8, 28, image.width() - 16, 24), blank.copy(8, 28, image.width() - 16, 24));
}

// The bounding box of the drawn pixels, in points.
QRectF inkBounds(const QImage &image) {
    const qreal scale = image.devicePixelRatio();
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
    return QRectF(left / scale, top / scale, (right + 1 - left) / scale,
                  (bottom + 1 - top) / scale);
}

class MenuBarIconDigits : public test::ViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(MenuBarIconDigits, StayInsideThePageUnderTheBand) {
    constexpr qreal kScale = 4;
    const QRectF rect(QPointF(0, 0), MenuBarIcon::dateIconSize);
    const QImage digits = drawn(MenuBarIcon::dayNumberShape(GetParam(), rect), rect.size(), kScale);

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

INSTANTIATE_TEST_SUITE_P(Days, MenuBarIconDigits, ::testing::Range(1, 32));

struct FontCase {
    int day;
    qreal points;
};
class MenuBarIconFont : public ::testing::TestWithParam<FontCase> {};
TEST_P(MenuBarIconFont, SmallerFontFromTheTenth) {
    EXPECT_EQ(MenuBarIcon::dayFontPointSize(GetParam().day), GetParam().points);
}
INSTANTIATE_TEST_SUITE_P(Cases, MenuBarIconFont,
                         ::testing::Values(FontCase{1, 9.5}, FontCase{9, 9.5}, FontCase{10, 9.0},
                                           FontCase{31, 9.0}));

TEST(MenuBarIconTest, SymbolsHaveTheirDescriptionsAndFitTheirSquare) {
    const auto calendar = MenuBarIcon::calendarSymbol();
    const auto video = MenuBarIcon::videoCall();
    ASSERT_TRUE(calendar && video);
    EXPECT_EQ(calendar->description(), QStringLiteral("Calendar"));
    EXPECT_EQ(video->description(), QStringLiteral("Video call"));
    for (const StatusIcon &icon : {*calendar, *video}) {
        EXPECT_EQ(icon.size().width(), icon.size().height());
        EXPECT_FALSE(icon.isNull());
        EXPECT_TRUE(QRectF(QPointF(0, 0), icon.size()).contains(icon.shape().boundingRect()));
    }
}

// Every icon a style shows, as the tray gets it, over the darkest and the lightest tray:
// each edge pixel of the shape has a pixel beside it (or itself) that stands out from the
// tray by at least 3:1, so the whole outline of the shape can be seen.
struct TrayCase {
    const char *name;
    std::function<std::optional<StatusIcon>()> icon;
};

class MenuBarIconOnTrays : public test::ViewTest, public ::testing::WithParamInterface<TrayCase> {};

int unmarkedEdges(const QImage &image, const QImage &mask, const QColor &tray) {
    const double trayLuminance = QtColors::toRGB(tray).luminance();
    const auto standsOut = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
        const QColor seen = test::over(image.pixelColor(x, y), tray);
        return RGB::contrast(QtColors::toRGB(seen).luminance(), trayLuminance) >= 3;
    };
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() &&
               mask.pixelColor(x, y).alpha() >= 128;
    };
    int unmarked = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            if (!inside(x, y)) continue;
            if (inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1))
                continue;
            bool marked = false;
            for (int dy = -1; dy <= 1 && !marked; ++dy)
                for (int dx = -1; dx <= 1 && !marked; ++dx)
                    marked = standsOut(x + dx, y + dy);
            unmarked += !marked;
        }
    return unmarked;
}

TEST_P(MenuBarIconOnTrays, OutlineStandsOutOnBlackAndOnWhite) {
    const StatusIcon icon = GetParam().icon().value_or(StatusIcon());
    ASSERT_FALSE(icon.isNull());
    for (const int size : StatusNotifierItem::kIconSizes) {
        const QImage image = icon.image(size).convertToFormat(QImage::Format_ARGB32);
        const QImage mask = icon.mask(size).convertToFormat(QImage::Format_ARGB32);
        for (const QColor tray : {QColor(Qt::black), QColor(Qt::white)})
            EXPECT_EQ(unmarkedEdges(image, mask, tray), 0)
                << size << " px over " << tray.name().toStdString();
    }
}

std::function<std::optional<StatusIcon>()> day(int d) {
    return [d] { return MenuBarIcon::dateIcon(d); };
}

const TrayCase kTrayCases[] = {
    {"CalendarSymbol", &MenuBarIcon::calendarSymbol},
    {"VideoCall", &MenuBarIcon::videoCall},
    {"Day1", day(1)},
    {"Day9", day(9)},
    {"Day10", day(10)},
    {"Day28", day(28)},
    {"Day31", day(31)},
};

INSTANTIATE_TEST_SUITE_P(Styles, MenuBarIconOnTrays, ::testing::ValuesIn(kTrayCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
