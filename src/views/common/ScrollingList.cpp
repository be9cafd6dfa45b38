/*
 * Scrolls a list by wheel or by an eased animation and paints a position indicator that hides
 * itself after a while. The vertical scroll bar's value is the single scroll position: the
 * animation and the wheel both write to it, and the indicator is placed from it. A wheel turn or a
 * new ease first stops the running one, so two sources never pull at the bar together.
 */
#include "views/common/ScrollingList.h"

#include "core/look/Theme.h"
#include "views/common/QtColors.h"
#include "views/common/ViewLook.h"

#include <QEasingCurve>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

// SwiftUI's ease-out: the cubic Bézier (0, 0) (0.58, 1).
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

ScrollingList::ScrollingList(std::chrono::milliseconds easeDuration, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_ease(new QVariantAnimation(this))
    , m_indicatorTimer(new QTimer(this)) {
    verticalScrollBar()->setSingleStep(kScrollStep);
    m_ease->setDuration(int(easeDuration.count()));
    m_ease->setEasingCurve(easeOut());
    // The animation runs on doubles and the bar takes whole numbers, so each step is rounded to
    // the nearest.
    connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        verticalScrollBar()->setValue(int(std::lround(value.toDouble())));
    });
    m_indicatorTimer->setSingleShot(true);
    m_indicatorTimer->setInterval(kIndicatorShownFor);
    connect(m_indicatorTimer, &QTimer::timeout, this, [this] {
        m_indicatorShown = false;
        viewport()->update();
    });
}

int ScrollingList::scrollOffset() const {
    return verticalScrollBar()->value();
}

bool ScrollingList::isEasing() const {
    return m_ease->state() == QAbstractAnimation::Running;
}

void ScrollingList::easeTo(int target) {
    QScrollBar *bar = verticalScrollBar();
    target = std::clamp(target, bar->minimum(), bar->maximum());
    // Stopped before the comparison, so that an ease under way ends even if the bar is just
    // passing the target. A new ease starts from wherever the old one got to.
    m_ease->stop();
    if (target == bar->value()) return;
    m_ease->setStartValue(double(bar->value()));
    m_ease->setEndValue(double(target));
    m_ease->start();
}

void ScrollingList::stopEasing() {
    m_ease->stop();
}

// Does nothing when the content fits. Starting the running timer again restarts it, so repeated
// calls keep the indicator up; the flag itself takes effect at the next paint.
void ScrollingList::flashIndicator(qreal contentHeight) {
    if (contentHeight <= viewport()->height()) return;
    m_indicatorShown = true;
    m_indicatorTimer->start();
}

// The thumb's share of the track is the view's share of the content. A view of 300 on content of
// 1200 gives a quarter of the track, or the minimum length if that is more; offset 450 of the 900
// range puts it halfway along the free track.
QRectF ScrollingList::indicatorRect(QSizeF viewport, qreal contentHeight, qreal offset) {
    const qreal view = viewport.height();
    const qreal track = view - 2 * kIndicatorInset;
    const qreal length = std::max(kIndicatorMinLength, track * view / contentHeight);
    // At least 1, so that content no taller than the view does not lead to a division by zero
    // below.
    const qreal range = std::max<qreal>(1, contentHeight - view);
    const qreal top = kIndicatorInset + (track - length) * std::clamp<qreal>(offset / range, 0, 1);
    return {viewport.width() - kIndicatorInset - kIndicatorWidth, top, kIndicatorWidth, length};
}

void ScrollingList::paintIndicator(QPainter &painter, const ViewLook &look,
                                   qreal contentHeight) const {
    if (!m_indicatorShown || contentHeight <= viewport()->height()) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(look.color(Theme::pickText), kIndicatorOpacity));
    painter.drawRoundedRect(indicatorRect(viewport()->size(), contentHeight, scrollOffset()),
                            kIndicatorWidth / 2, kIndicatorWidth / 2);
}

void ScrollingList::wheelEvent(QWheelEvent *event) {
    m_ease->stop();
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas, where the device reports them, are used as they are. Otherwise an angle of
    // 120, one notch of a common wheel, moves kWheelStepsPerNotch steps, and smaller angles move
    // in proportion.
    const int delta = !pixels.isNull()
                          ? pixels.y()
                          : event->angleDelta().y() * kWheelStepsPerNotch * kScrollStep / 120;
    QScrollBar *bar = verticalScrollBar();
    // A positive delta scrolls towards the start, hence the minus; the bar keeps the value within
    // its range.
    bar->setValue(bar->value() - delta);
    event->accept();
}

} // namespace tarvel
