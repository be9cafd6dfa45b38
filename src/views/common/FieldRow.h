#pragma once

#include <QRectF>
#include <QStringView>

class QPainter;

namespace tarvel {

class ViewLook;

// The rounded row the entry and search fields sit in while they take typing: the look's
// subtle fill, an accent border inside its edge and the row's symbol at its leading end.
namespace FieldRow {

inline constexpr qreal kRadius = 7;
inline constexpr qreal kPadding = 9;
inline constexpr qreal kBorderWidth = 1;
inline constexpr qreal kBorderOpacity = 0.7;
inline constexpr qreal kIconSize = 11;

void paint(QPainter &painter, const ViewLook &look, const QRectF &row, QStringView symbol);

} // namespace FieldRow

} // namespace tarvel
