#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <ostream>

class QWidget;

namespace tarvel::test {

// Pins everything rendering depends on: DejaVu Sans as the application font, the en_US
// locale, the Europe/Berlin time zone. Rendering itself uses a device pixel ratio of 1
// unless a test asks for another.
void pinRenderEnvironment();

// A fixture for view tests: the environment is pinned before the suite's first test.
class ViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pinRenderEnvironment(); }
};

// The widget and its children drawn offscreen into an image of the widget's size, over a
// fill colour (transparent by default), without the window's own palette background.
[[nodiscard]] QImage render(QWidget &widget, qreal devicePixelRatio = 1,
                            const QColor &fill = Qt::transparent);
// An image pixel (in device pixels), not premultiplied.
[[nodiscard]] QColor pixel(const QImage &image, QPoint devicePoint);
// Each channel, alpha included, within the tolerance (8-bit steps).
[[nodiscard]] bool near(const QColor &a, const QColor &b, int tolerance = 1);
// Source-over composition of a colour with alpha on an opaque one.
[[nodiscard]] QColor over(const QColor &top, const QColor &bottom);

} // namespace tarvel::test

void PrintTo(const QColor &color, std::ostream *out);
