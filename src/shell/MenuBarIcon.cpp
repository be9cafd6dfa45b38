#include "shell/MenuBarIcon.h"

#include "views/common/Symbols.h"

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

// A glyph of the icon font, in black: a template image like the drawn one.
std::optional<QImage> symbolImage(const QString &name, const QString &description, qreal scale) {
    if (!Symbols::glyph(name)) return std::nullopt;
    QImage image = Symbols::pixmap(name, symbolSize, Qt::black, scale).toImage();
    if (image.isNull()) return std::nullopt;
    image.setText(kDescriptionKey, description);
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
    return symbolImage(QStringLiteral("calendar"), QStringLiteral("Calendar"), scale);
}

std::optional<QImage> videoCallImage(qreal scale) {
    return symbolImage(QStringLiteral("video.fill"), QStringLiteral("Video call"), scale);
}

} // namespace tarvel::MenuBarIcon
