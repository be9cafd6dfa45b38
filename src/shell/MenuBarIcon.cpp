#include "shell/MenuBarIcon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace tarvel::MenuBarIcon {
namespace {

// The text key Qt keeps with an image; the status item hands it on as the description.
const QString kDescriptionKey = QStringLiteral("Description");

namespace DateMetrics {
constexpr qreal InsetX = 1.5, InsetTop = 1.5, InsetBottom = 1.0;
constexpr qreal CornerRadius = 3.5, LineWidth = 1.3, Band = 4.0, TextRaise = 0.5;
} // namespace DateMetrics

QImage blankImage(QSizeF points, qreal scale) {
    QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

qreal dayFontPointSize(int day) {
    return day < 10 ? 9.5 : 9.0;
}

bool drawDateIcon(QPainter &painter, int day, const QRectF &rect) {
    using namespace DateMetrics;
    const QRectF page(rect.x() + InsetX, rect.y() + InsetTop, rect.width() - 2 * InsetX,
                      rect.height() - InsetTop - InsetBottom);
    QPainterPath outline;
    outline.addRoundedRect(page, CornerRadius, CornerRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, LineWidth));
    painter.drawPath(outline);
    painter.setClipPath(outline);
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), Band), Qt::black);
    painter.setClipping(false);

    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPointSizeF(dayFontPointSize(day));
    painter.setFont(font);
    const QString text = QString::number(day);
    const QFontMetricsF metrics(font, painter.device());
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF area(page.left(), page.top() + Band, page.width(), page.height() - Band);
    const QRectF textRect(area.center().x() - textSize.width() / 2,
                          area.center().y() - textSize.height() / 2 - TextRaise, textSize.width(),
                          textSize.height());
    painter.drawText(textRect, Qt::AlignCenter, text);
    painter.restore();
    return true;
}

QImage dateIconImage(int day, qreal scale) {
    QImage image = blankImage(dateIconSize, scale);
    QPainter painter(&image);
    drawDateIcon(painter, day, QRectF(QPointF(0, 0), dateIconSize));
    painter.end();
    image.setText(kDescriptionKey, QStringLiteral("Calendar, day ") + QString::number(day));
    return image;
}

std::optional<QImage> calendarSymbolImage(qreal scale) {
    QImage image = blankImage({symbolSize, symbolSize}, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF page(1.5, 2.5, 11, 10);
    QPainterPath outline;
    outline.addRoundedRect(page, 2, 2);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.drawPath(outline);
    painter.setClipPath(outline);
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), 3), Qt::black);
    painter.setClipping(false);
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4.5, 1), QPointF(4.5, 3.5));
    painter.drawLine(QPointF(9.5, 1), QPointF(9.5, 3.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawEllipse(QPointF(4 + column * 3, 7.5 + row * 2.5), 0.8, 0.8);
    painter.end();
    image.setText(kDescriptionKey, QStringLiteral("Calendar"));
    return image;
}

std::optional<QImage> videoCallImage(qreal scale) {
    QImage image = blankImage({symbolSize, symbolSize}, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(1, 4, 8.5, 6.5), 1.5, 1.5);
    const QPointF lens[] = {{10, 6.5}, {13, 4.5}, {13, 10}, {10, 8}};
    painter.drawPolygon(lens, 4);
    painter.end();
    image.setText(kDescriptionKey, QStringLiteral("Video call"));
    return image;
}

} // namespace tarvel::MenuBarIcon
