/*
 * Paints the panel's rounded outline as a click-through overlay: it first erases the corners, if
 * asked to, and then strokes the hairline.
 */
#include "views/panel/PanelFrame.h"

#include "views/common/ViewLook.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvel {

PanelFrame::PanelFrame(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without this Qt could fill the overlay's background and hide what lies beneath.
    setAttribute(Qt::WA_NoSystemBackground);
}

void PanelFrame::setCutsCorners(bool cuts) {
    if (cuts == m_cutsCorners) return;
    m_cutsCorners = cuts;
    update();
}

void PanelFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    if (m_cutsCorners) {
        QPainterPath outside;
        outside.addRect(bounds);
        painter.save();
        // This mode removes what is already painted in proportion to the source's alpha, so the
        // opaque black erases and leaves no colour. The restore below returns to normal drawing
        // for the border.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillPath(outside.subtracted(rounded), Qt::black);
        painter.restore();
    }
    const qreal inset = kBorderWidth / 2;
    const QRectF edge = bounds.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(ViewLook::of(this).hairlineColor(), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(edge, kCornerRadius - inset, kCornerRadius - inset);
}

} // namespace tarvel
