#include "platform/statusitem/StatusIcon.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

// The ring is one pixel wide at the common 22-pixel tray size and grows with the icon.
constexpr qreal kRingPixelsPerIconPixel = 1.0 / 22;
// What a host that draws the symbolic icon unchanged shows: 5.3:1 against black,
// 4:1 against white.
const char *const kUnrecolouredGrey = "#808080";

qreal ringWidth(int pixels) {
    return std::max<qreal>(1, std::round(pixels * kRingPixelsPerIconPixel));
}

// Fits the shape's rectangle into the square, leaving room for the ring.
QTransform placement(QSizeF size, int pixels) {
    const qreal room = pixels - 2 * ringWidth(pixels);
    const qreal scale = room / std::max(size.width(), size.height());
    QTransform t;
    t.translate((pixels - size.width() * scale) / 2, (pixels - size.height() * scale) / 2);
    t.scale(scale, scale);
    return t;
}

double luminance(const QColor &c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor ringFor(const QColor &fill) {
    const double l = luminance(fill);
    // The ratios against white and black: (1.05) / (l + 0.05) and (l + 0.05) / 0.05.
    return 1.05 / (l + 0.05) > (l + 0.05) / 0.05 ? QColor(Qt::white) : QColor(Qt::black);
}

QImage blank(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QString number(qreal value) {
    return QString::number(value, 'f', 3);
}

} // namespace

StatusIcon::StatusIcon(QString name, QSizeF size, QPainterPath shape, QString description)
    : m_name(std::move(name))
    , m_size(size)
    , m_shape(std::move(shape))
    , m_description(std::move(description)) {}

QImage StatusIcon::image(int pixels, std::optional<QColor> tint) const {
    QImage image = blank(pixels);
    if (isNull()) return image;
    const QColor fill = tint.value_or(QColor(Qt::white));
    const QPainterPath placed = placement(m_size, pixels).map(m_shape);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * ringWidth(pixels));
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke reaches as far inside the shape as outside; the fill covers the inner half.
    painter.fillPath(stroker.createStroke(placed), ringFor(fill));
    painter.fillPath(placed, fill);
    return image;
}

QImage StatusIcon::mask(int pixels) const {
    QImage image = blank(pixels);
    if (isNull()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(placement(m_size, pixels).map(m_shape), Qt::black);
    return image;
}

QByteArray StatusIcon::symbolicSvg() const {
    QString data;
    for (int i = 0; i < m_shape.elementCount(); ++i) {
        const QPainterPath::Element e = m_shape.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            data += QStringLiteral("M%1 %2").arg(number(e.x), number(e.y));
            break;
        case QPainterPath::LineToElement:
            data += QStringLiteral("L%1 %2").arg(number(e.x), number(e.y));
            break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = m_shape.elementAt(i + 1);
            const QPainterPath::Element end = m_shape.elementAt(i + 2);
            data += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                        .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x),
                             number(end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    const QString fillRule = m_shape.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd")
                                                                   : QStringLiteral("nonzero");
    // Plasma recolours the colour-scheme class, GTK and GNOME Shell every fill of an icon
    // whose name ends in "-symbolic".
    const QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                       "viewBox=\"0 0 %1 %2\">\n"
                       "<style id=\"current-color-scheme\" type=\"text/css\">"
                       ".ColorScheme-Text { color: %3; }</style>\n"
                       "<path class=\"ColorScheme-Text\" fill=\"currentColor\" fill-rule=\"%4\" "
                       "d=\"%5\"/>\n"
                       "</svg>\n")
            .arg(number(m_size.width()), number(m_size.height()),
                 QString::fromLatin1(kUnrecolouredGrey), fillRule, data);
    return svg.toUtf8();
}

} // namespace tarvel
