#pragma once

#include "platform/statusitem/StatusIcon.h"

#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace tarvel {

// The status item's drawn images. All are template images: shapes the status item
// colours. Sizes are in points.
namespace MenuBarIcon {

inline constexpr QSizeF dateIconSize{19, 17};
inline constexpr qreal symbolSize = 14; // the calendar symbol and the video image

// The date icon's page: its insets from the icon's edges, its outline and the band
// along its top, in points.
namespace DateMetrics {
inline constexpr qreal InsetX = 1.5, InsetTop = 1.5, InsetBottom = 1.0;
inline constexpr qreal CornerRadius = 3.5, LineWidth = 1.3, Band = 4.0, TextRaise = 0.5;
} // namespace DateMetrics

// The "calendar" symbol at 14 points, described as "Calendar"; none when the symbol is
// not available.
[[nodiscard]] std::optional<StatusIcon> calendarSymbol();
// The "video.fill" symbol, described as "Video call", shown before the title of an event
// with a meeting link.
[[nodiscard]] std::optional<StatusIcon> videoCall();
// A 19 by 17 point calendar page with the day number, described as "Calendar, day 9".
[[nodiscard]] StatusIcon dateIcon(int day);

// The date icon's whole shape within a rectangle in points: the page's outline, the band
// and the day number.
[[nodiscard]] QPainterPath dateIconShape(int day, const QRectF &rect);
// The calendar page within the icon's rectangle, and the day number's outline on it.
[[nodiscard]] QRectF datePage(const QRectF &rect);
[[nodiscard]] QPainterPath dayNumberShape(int day, const QRectF &rect);
// The bold system font's size for a day number: 9.5 points up to 9, 9 from 10 on.
[[nodiscard]] qreal dayFontPointSize(int day);

} // namespace MenuBarIcon
} // namespace tarvel
