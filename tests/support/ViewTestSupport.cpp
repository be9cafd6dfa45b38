/*
 * Makes widget pictures repeatable and gives tests the means to check their pixels.
 * pinRenderEnvironment() has to run before widgets are rendered; render() then draws without
 * showing a window, pixel() reads a colour back, and near() compares it with an expected one,
 * which over() can work out for translucent paint.
 */
#include "ViewTestSupport.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace tarvel::test {

namespace {
constexpr qreal kPinnedFontPoints = 10;
}

void pinRenderEnvironment() {
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the TZ value just set.
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(kPinnedFontPoints);
    QApplication::setFont(font);
    // Qt would quietly substitute another font, with other metrics and pixels. ADD_FAILURE marks
    // the test as failed but lets it go on.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        ADD_FAILURE() << "DejaVu Sans is not installed (fonts-dejavu-core)";
}

QImage render(QWidget &widget, qreal devicePixelRatio, const QColor &fill) {
    // A widget that was never shown may not be styled or laid out yet; both are forced here.
    widget.ensurePolished();
    if (QLayout *layout = widget.layout()) layout->activate();
    // A 300x200 widget at ratio 2 gets 600x400 device pixels.
    QImage image(widget.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(fill);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixel(const QImage &image, QPoint devicePoint) {
    return image.convertToFormat(QImage::Format_ARGB32).pixelColor(devicePoint);
}

bool near(const QColor &a, const QColor &b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QColor over(const QColor &top, const QColor &bottom) {
    const qreal a = top.alphaF();
    // White with alpha 0.25 over black gives 1 * 0.25 + 0 * 0.75 = 0.25 per channel.
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)), 1.0f);
}

} // namespace tarvel::test

void PrintTo(const QColor &color, std::ostream *out) {
    *out << color.name(QColor::HexArgb).toStdString();
}
