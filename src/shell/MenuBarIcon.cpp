#include "shell/MenuBarIcon.h"

#include "views/common/Fonts.h"
#include "views/common/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tarvel::MenuBarIcon {
namespace {

// The text key Qt keeps with an image; the status item hands it on as the description.
const QString kDescriptionKey = QStringLiteral("Description");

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

QRectF datePage(const QRectF &rect) {
    using namespace DateMetrics;
    return QRectF(rect.x() + InsetX, rect.y() + InsetTop, rect.width() - 2 * InsetX,
                  rect.height() - InsetTop - InsetBottom);
}

QPainterPath dayNumberShape(int day, const QRectF &rect) {
    using namespace DateMetrics;
    // A path, not drawText: the icon is an image, and an image's own resolution would
    // turn the font's points into a third more pixels than the helper's one per point.
    const QFont font = Fonts::system(dayFontPointSize(day), QFont::Bold);
    const QString text = QString::number(day);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF page = datePage(rect);
    const QRectF area(page.left(), page.top() + Band, page.width(), page.height() - Band);
    const QPointF baseline(area.center().x() - textSize.width() / 2,
                           area.center().y() - textSize.height() / 2 - TextRaise +
                               metrics.ascent());
    QPainterPath shape;
    shape.addText(baseline, font, text);
    return shape;
}

bool drawDateIcon(QPainter &painter, int day, const QRectF &rect) {
    using namespace DateMetrics;
    const QRectF page = datePage(rect);
    QPainterPath outline;
    outline.addRoundedRect(page, CornerRadius, CornerRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, LineWidth));
    painter.drawPath(outline);
    painter.setClipPath(outline);
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), Band), Qt::black);
    painter.setClipping(false);
    painter.fillPath(dayNumberShape(day, rect), Qt::black);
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
