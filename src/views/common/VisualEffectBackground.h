#pragma once

#include <QWidget>

namespace tarvel {

struct Look;
class ViewLook;

// The see-through layer under a translucent panel background. Linux has no blur view a
// client can place, so this layer stands in for the frosted surface the colours were made
// readable on: the mid grey of the translucent surface, under the background colour,
// covering just enough of the desktop that every colour keeps its contrast target
// whatever lies behind the window. A compositor that blurs behind translucent windows
// blurs what still shows through.
class VisualEffectBackground final : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectBackground(QWidget *parent = nullptr);

    // The layer: the grey at the coverage it needs for the look in that appearance.
    [[nodiscard]] static QColor layerColor(const Look &look, bool dark);
    // Paints the layer under what the painter's device already holds in the rectangle.
    static void paintUnder(QPainter &painter, const QRectF &rect, const ViewLook &look);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarvel
