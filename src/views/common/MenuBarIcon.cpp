#include "views/common/MenuBarIcon.h"

#include "views/common/Fonts.h"
#include "views/common/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

namespace tarvel::MenuBarIcon {
namespace {

constexpr qreal kUnionScale = 64;

// A glyph of the icon font, centred in its square as the views draw it.
std::optional<StatusIcon> symbol(const QString &symbolName, const QString &iconName,
                                 const QString &description) {
    const std::optional<QChar> glyph = Symbols::glyph(symbolName);
    if (!glyph) return std::nullopt;
    const QFont font = Symbols::font(symbolSize);
    const QFontMetricsF metrics(font);
    const qreal side = Symbols::extent(symbolSize);
    const QString text(*glyph);
    QPainterPath shape;
    shape.addText(QPointF((side - metrics.horizontalAdvance(text)) / 2,
                          (side - metrics.height()) / 2 + metrics.ascent()),
                  font, text);
    if (shape.isEmpty()) return std::nullopt;
    return StatusIcon(iconName, QSizeF(side, side), shape, description);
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
    // A path at the font helper's one pixel per point: the tray draws the icon at its own
    // size, and an image's own resolution would make a point a third more pixels.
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

QPainterPath dateIconShape(int day, const QRectF &rect) {
    using namespace DateMetrics;
    const QRectF page = datePage(rect);
    QPainterPath outline;
    outline.addRoundedRect(page, CornerRadius, CornerRadius);
    QPainterPathStroker stroker;
    stroker.setWidth(LineWidth);
    QPainterPath band;
    band.addRect(QRectF(page.left(), page.top(), page.width(), Band));
    // Boolean operations flatten curves to within half a unit: done at a larger scale, the
    // page's corners stay round at every size the tray draws them.
    const QTransform up = QTransform::fromScale(kUnionScale, kUnionScale);
    const QPainterPath scaled =
        up.map(stroker.createStroke(outline)).united(up.map(band).intersected(up.map(outline)));
    QPainterPath shape = up.inverted().map(scaled);
    shape.setFillRule(Qt::OddEvenFill);
    // The number lies clear of the outline and the band, so its own contours need no union.
    shape.addPath(dayNumberShape(day, rect));
    return shape;
}

StatusIcon dateIcon(int day) {
    return StatusIcon(QStringLiteral("tarvel-day-%1").arg(day), dateIconSize,
                      dateIconShape(day, QRectF(QPointF(0, 0), dateIconSize)),
                      QStringLiteral("Calendar, day ") + QString::number(day));
}

std::optional<StatusIcon> calendarSymbol() {
    return symbol(QStringLiteral("calendar"), QStringLiteral("tarvel-calendar"),
                  QStringLiteral("Calendar"));
}

std::optional<StatusIcon> videoCall() {
    return symbol(QStringLiteral("video.fill"), QStringLiteral("tarvel-video-call"),
                  QStringLiteral("Video call"));
}

} // namespace tarvel::MenuBarIcon
