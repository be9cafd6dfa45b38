/*
 * Paints the panel's themed background and keeps a see-through child layer in step with the look.
 * The look's changed signal, a new parent, a show or setSolid() leads to syncEffect(), which
 * creates or deletes the layer so that it exists exactly when isTranslucent() holds. The colour is
 * painted first and the layer then goes beneath it, both for the widget and in the static paint().
 */
#include "views/common/PanelBackground.h"

#include "views/common/ViewLook.h"
#include "views/common/VisualEffectBackground.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tarvel {

namespace {

void paintColour(QPainter &painter, const QRectF &rect, const ViewLook &look, bool translucent) {
    painter.save();
    if (translucent) {
        // Replaces what lies below instead of blending, so the panel's alpha is exact.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect, look.panelBackgroundColor());
    } else {
        painter.fillRect(rect, look.color(Theme::pickBackground));
    }
    painter.restore();
}

} // namespace

// The parent-only form starts out not solid.
PanelBackground::PanelBackground(QWidget *parent)
    : PanelBackground(false, parent) {}

PanelBackground::PanelBackground(bool solid, QWidget *parent)
    : QWidget(parent)
    , m_solid(solid) {
    setAttribute(Qt::WA_NoSystemBackground);
    followLook();
}

void PanelBackground::setSolid(bool solid) {
    if (solid == m_solid) return;
    m_solid = solid;
    syncEffect();
    update();
}

bool PanelBackground::isTranslucent() const {
    return !m_solid && ViewLook::of(this).look().translucency != 0 &&
           window()->testAttribute(Qt::WA_TranslucentBackground);
}

// The order matters: paintUnder() composes with DestinationOver, so it needs the panel colour
// already on the surface.
void PanelBackground::paint(QPainter &painter, const QRectF &rect, const ViewLook &look,
                            bool translucent) {
    paintColour(painter, rect, look, translucent);
    if (translucent) VisualEffectBackground::paintUnder(painter, rect, look);
}

void PanelBackground::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    // A translucent background's see-through layer is a child that paints itself under
    // this colour.
    paintColour(painter, event->rect(), ViewLook::of(this), isTranslucent());
}

void PanelBackground::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_effect) m_effect->setGeometry(rect());
}

void PanelBackground::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The window's translucency or its attached look may have been set since the constructor ran,
    // so both are read again.
    followLook();
}

void PanelBackground::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) followLook();
}

void PanelBackground::followLook() {
    // Drops the link to the previous look first; otherwise repeated shows would pile up
    // connections, and a look no longer used could still call syncEffect().
    disconnect(m_lookConnection);
    m_lookConnection =
        connect(&ViewLook::of(this), &ViewLook::changed, this, &PanelBackground::syncEffect);
    syncEffect();
}

void PanelBackground::syncEffect() {
    // The see-through layer exists only while translucent: an opaque look has none at all.
    if (isTranslucent() == (m_effect != nullptr)) return;
    if (m_effect) {
        delete m_effect;
        m_effect = nullptr;
        return;
    }
    m_effect = new VisualEffectBackground(this);
    m_effect->setGeometry(rect());
    // Below the sibling widgets, so the content laid over the background stays on top.
    m_effect->lower();
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_effect->show();
}

} // namespace tarvel
