#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace tarvel {

// The status item's drawn images. All are template images: black shapes on transparent,
// coloured by the status item. Sizes are in points; `scale` is pixels per point.
namespace MenuBarIcon {

inline constexpr QSizeF dateIconSize{19, 17};
inline constexpr qreal symbolSize = 14; // the calendar symbol and the video image
inline constexpr qreal defaultScale = 2;

// The date icon's page: its insets from the icon's edges, its outline and the band
// along its top, in points.
namespace DateMetrics {
inline constexpr qreal InsetX = 1.5, InsetTop = 1.5, InsetBottom = 1.0;
inline constexpr qreal CornerRadius = 3.5, LineWidth = 1.3, Band = 4.0, TextRaise = 0.5;
} // namespace DateMetrics

// The "calendar" symbol at 14 points, described as "Calendar"; none when the symbol is
// not available.
[[nodiscard]] std::optional<QImage> calendarSymbolImage(qreal scale = defaultScale);
// The "video.fill" symbol, described as "Video call", shown before the title of an event
// with a meeting link.
[[nodiscard]] std::optional<QImage> videoCallImage(qreal scale = defaultScale);
// A 19 by 17 point calendar page with today's day number.
[[nodiscard]] QImage dateIconImage(int day, qreal scale = defaultScale);
// Draws the date icon into a rectangle in points; always answers true.
bool drawDateIcon(QPainter &painter, int day, const QRectF &rect);
// The calendar page within the icon's rectangle, and the day number's outline on it.
[[nodiscard]] QRectF datePage(const QRectF &rect);
[[nodiscard]] QPainterPath dayNumberShape(int day, const QRectF &rect);
// The bold system font's size for a day number: 9.5 points up to 9, 9 from 10 on.
[[nodiscard]] qreal dayFontPointSize(int day);

} // namespace MenuBarIcon
} // namespace tarvel
