/*
 * Paints the row in layers: fill, border, then the symbol. The painter's pen and brush stay
 * changed afterwards and no antialiasing hint is set here, so both are up to the caller.
 */
#include "views/common/FieldRow.h"

#include "core/look/Theme.h"
#include "views/common/QtColors.h"
#include "views/common/Symbols.h"
#include "views/common/ViewLook.h"

#include <QPainter>
#include <QPen>

namespace tarvel::FieldRow {

void paint(QPainter &painter, const ViewLook &look, const QRectF &row, QStringView symbol) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.subtleFill());
    painter.drawRoundedRect(row, kRadius, kRadius);
    // The border lies inside the row: half its width in from each edge.
    const qreal inset = kBorderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(look.color(Theme::pickAccent), kBorderOpacity), kBorderWidth));
    // Moving the border in by 0.5 also takes 0.5 off its radius, 7 to 6.5, so its corners stay
    // concentric with the fill's.
    painter.drawRoundedRect(row.adjusted(inset, inset, -inset, -inset), kRadius - inset,
                            kRadius - inset);
    Symbols::draw(
        painter, QRectF(row.left() + kPadding, row.top(), Symbols::extent(kIconSize), row.height()),
        symbol, kIconSize, look.color(Theme::pickAccent));
}

} // namespace tarvel::FieldRow
