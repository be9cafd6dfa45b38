#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <Qt>

class QPainter;
class QPointF;
class QRectF;

namespace tarvel {

// Texts "with monospaced digits": every digit sits in a cell as wide as the font's widest
// digit, so times and counters do not shift as they change. Qt 6.4 cannot switch on a
// font's tabular figures, and many desktop fonts have proportional ones.
namespace MonospacedDigits {

// The x offset of each character from the start of the text, and its total advance.
struct Layout {
    QList<qreal> offsets;
    qreal width = 0;
};

[[nodiscard]] qreal cellWidth(const QFont &font);
[[nodiscard]] Layout layout(const QFont &font, const QString &text);
[[nodiscard]] qreal width(const QFont &font, const QString &text);
// The text cut at its end, with an ellipsis, to fit the width as drawn here.
[[nodiscard]] QString elided(const QFont &font, const QString &text, qreal width);
// Drawn with the painter's font and pen, starting at a point on the baseline.
void draw(QPainter &painter, const QPointF &baseline, const QString &text);
// Drawn with the painter's font and pen, aligned in a rectangle (horizontal and vertical
// alignment flags).
void draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text);

} // namespace MonospacedDigits

} // namespace tarvel
