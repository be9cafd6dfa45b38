#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QStringView>

#include <Qt>

#include <optional>

class QPainter;
class QRectF;

namespace tarvel {

// The symbols the views name ("calendar", "video.fill", "checkmark.circle.fill", ...),
// drawn as glyphs of the embedded icon font (Material Design Icons) in one colour.
namespace Symbols {

// The glyph standing for a symbol name; none for a name the views do not use.
[[nodiscard]] std::optional<QChar> glyph(QStringView name);
[[nodiscard]] QStringList names();

// The icon font at a symbol size in points (the size a view gives the symbol).
[[nodiscard]] QFont font(qreal size);
// The glyph's square at that size.
[[nodiscard]] qreal extent(qreal size);

// Centred in the rectangle. An unknown name draws nothing.
void draw(QPainter &painter, const QRectF &rect, QStringView name, qreal size, const QColor &color);
[[nodiscard]] QPixmap pixmap(QStringView name, qreal size, const QColor &color,
                             qreal devicePixelRatio = 1);
[[nodiscard]] QIcon icon(QStringView name, qreal size, const QColor &color);

} // namespace Symbols

} // namespace tarvel
