/*
 * Places, shapes and paints a frameless pop-up whose arrow points at an anchor rectangle.
 * present() gets a Placement from the static place(), stores it through setPlacement(), which also
 * reserves the arrow's strip in the layout margins, and then sets the geometry. When the content
 * changes size the layout resizes the window, and resizeEvent() runs the same placement again with
 * the remembered anchor and area. The outline from shape() serves both the mask and the painting,
 * so the two agree on where the arrow is. Escape and the loss of activation only emit dismissed();
 * nothing here hides the window.
 */
#include "views/panel/PopoverWindow.h"

#include "views/common/ViewLook.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace tarvel {

namespace {

// How close the arrow may come to a corner.
constexpr int kArrowMargin = PopoverWindow::kCornerRadius + PopoverWindow::kArrowWidth / 2;

// The triangle's base lies one pixel inside the body, so the two shapes overlap and unite into one
// outline without a seam. With the arrow centred at 50 on the right edge, its base runs from 42 to
// 58 and its tip stands 8 beyond the body.
QPainterPath shape(const QRectF &body, PopoverWindow::ArrowEdge edge, qreal arrowCentre) {
    QPainterPath path;
    path.addRoundedRect(body, PopoverWindow::kCornerRadius, PopoverWindow::kCornerRadius);
    const qreal half = PopoverWindow::kArrowWidth / 2.0;
    QPolygonF arrow;
    if (edge == PopoverWindow::ArrowEdge::right) {
        arrow << QPointF(body.right() - 1, arrowCentre - half)
              << QPointF(body.right() + PopoverWindow::kArrowDepth, arrowCentre)
              << QPointF(body.right() - 1, arrowCentre + half);
    } else {
        arrow << QPointF(body.left() + 1, arrowCentre - half)
              << QPointF(body.left() - PopoverWindow::kArrowDepth, arrowCentre)
              << QPointF(body.left() + 1, arrowCentre + half);
    }
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    return path.united(tip);
}

} // namespace

PopoverWindow::PopoverWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    Q_ASSERT(parent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Where the panel is drawn translucent a compositor runs, and the rounded shape can
    // be antialiased; elsewhere a mask cuts it.
    if (parent->window()->testAttribute(Qt::WA_TranslucentBackground))
        setAttribute(Qt::WA_TranslucentBackground);
    // The window takes its content's size whenever that changes; resizeEvent keeps it beside
    // the row.
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    // Sets the margins for the default placement, and the line after it hosts the empty page, so
    // the window has a valid layout and size before the first present().
    setPlacement(m_placement);
    setContent(nullptr);
}

// Passing the widget already hosted keeps it alive. An older one goes through deleteLater(), so
// content may be replaced from within one of its own signal handlers.
void PopoverWindow::setContent(QWidget *content) {
    if (m_content && m_content != content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    if (!content) {
        content = new QWidget;
        content->setFixedSize(kEmptyContentSize);
    }
    m_content = content;
    m_layout->addWidget(m_content);
    m_content->show();
    m_layout->activate();
}

// The hint is raised to the minimum size because a plain widget without a layout has an invalid
// hint. The empty page gives 300 by 200 that way, and the window 308 by 200.
QSize PopoverWindow::windowSize() const {
    const QSize content =
        m_content ? m_content->sizeHint().expandedTo(m_content->minimumSize()) : kEmptyContentSize;
    return {content.width() + kArrowDepth, content.height()};
}

QRect PopoverWindow::bodyRect() const {
    QRect body = rect();
    if (m_placement.edge == ArrowEdge::right)
        body.setRight(body.right() - kArrowDepth);
    else
        body.setLeft(body.left() + kArrowDepth);
    return body;
}

void PopoverWindow::setPlacement(const Placement &placement) {
    m_placement = placement;
    // The arrow's strip beside the content.
    const bool right = placement.edge == ArrowEdge::right;
    m_layout->setContentsMargins(right ? 0 : kArrowDepth, 0, right ? kArrowDepth : 0, 0);
}

PopoverWindow::Placement PopoverWindow::place(QSize size, const QRect &anchor, const QRect &area) {
    Placement result;
    int x = anchor.left() - size.width();
    // The right side is taken only when the left has no room and the right has enough. Where
    // neither fits, the arrow stays on the right edge and the clamp below slides the window over
    // the anchor.
    if (x < area.left() && anchor.right() + 1 + size.width() <= area.right() + 1) {
        result.edge = ArrowEdge::left;
        x = anchor.right() + 1;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A window wider than the area therefore sits at the area's left edge.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int wanted = anchor.center().y() - size.height() / 2;
    const int y =
        std::clamp(wanted, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    result.frame = QRect(QPoint(x, y), size);
    const int lowest = std::max(kArrowMargin, size.height() - kArrowMargin);
    // The arrow follows the anchor's centre even when the window was pushed back into the area.
    // With height 200, area top 0 and the anchor's centre at 50, y is 0 and the arrow stands at
    // 50; a centre at 10 gives 18, the nearest it may come to the corner.
    result.arrowCentre = std::clamp(anchor.center().y() - y, kArrowMargin, lowest);
    return result;
}

void PopoverWindow::present(const QRect &anchor, const QRect &area) {
    m_anchor = anchor;
    m_area = area;
    const Placement placement = place(windowSize(), anchor, area);
    // Compared before setPlacement() overwrites the old value. A switch of edge or arrow position
    // at the same size brings no resize event, so the shape is renewed here.
    const bool reshaped = placement != m_placement;
    setPlacement(placement);
    setGeometry(placement.frame);
    if (reshaped) {
        updateShape();
        update();
    }
    if (!isVisible()) {
        // A window shown anew has not had the keyboard yet, and a flag left from last time could
        // dismiss it while it is still being activated.
        m_wasActive = false;
        show();
        raise();
        activateWindow();
    }
}

void PopoverWindow::updateShape() {
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        clearMask();
        return;
    }
    setMask(QRegion(
        shape(bodyRect(), m_placement.edge, m_placement.arrowCentre).toFillPolygon().toPolygon()));
}

void PopoverWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Grown or shrunk with its content: placed again beside the same row, within the area.
    if (!m_anchor.isNull() && size() != m_placement.frame.size()) {
        const Placement placement = place(size(), m_anchor, m_area);
        setPlacement(placement);
        move(placement.frame.topLeft());
    }
    updateShape();
    update();
}

void PopoverWindow::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode overwrites the pixels with transparency, where normal blending of a transparent
    // colour would leave them unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The half pixel inset centres the one pixel pen on whole pixels, so the hairline is neither
    // blurred nor cut at the window's edge.
    const QPainterPath path = shape(QRectF(bodyRect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                    m_placement.edge, m_placement.arrowCentre);
    painter.setBrush(look.color(Theme::pickBackground));
    painter.setPen(QPen(look.hairlineColor(), 1));
    painter.drawPath(path);
}

void PopoverWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit dismissed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        m_wasActive = true;
        return;
    }
    // Only a pop-up that had the keyboard and gave it away closes on its own; which
    // window took it is known once the activation has been handled.
    if (!m_wasActive || !isVisible()) return;
    // Both conditions are tested again because the window may have been hidden or activated once
    // more in the meantime. With this as context the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isActiveWindow()) emit dismissed();
    });
}

} // namespace tarvel
