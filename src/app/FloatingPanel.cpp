#include "app/FloatingPanel.h"

#include "app/PanelKeyFilter.h"
#include "platform/display/CompositingManager.h"
#include "platform/display/X11Desktop.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvel {

namespace {

constexpr qreal kCornerRadius = 14;

// Stands in for the panel's view until the views exist: the panel's width, plain
// background.
class EmptyContent final : public QWidget {
public:
    explicit EmptyContent(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(FloatingPanel::kContentWidth, FloatingPanel::kInitialContentHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(path, palette().window());
    }
};

} // namespace

FloatingPanel::FloatingPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_layout(new QVBoxLayout(this))
    , m_keyFilter(new PanelKeyFilter(this, this)) {
    // Chosen once, before the native window exists: it decides the window's visual. Without
    // a compositor the panel paints itself opaque instead.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Tarvel"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    setContent(new EmptyContent(this));
    m_translucent = compositingManagerRunning();
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setKeyHandler(KeyHandler handler) {
    m_keyFilter->setHandler(std::move(handler));
}

void FloatingPanel::setContent(QWidget *content) {
    if (content == m_content) return;
    if (m_content) {
        m_layout->removeWidget(m_content);
        delete m_content;
    }
    m_content = content;
    if (m_content) m_layout->addWidget(m_content);
}

QSize FloatingPanel::panelSize() {
    m_layout->activate();
    return size();
}

void FloatingPanel::present(const PanelPlacement::Result &placement) {
    refreshTranslucency();
    m_anchor = placement.anchor;
    move(placement.topLeft);
    show();
    raise();
    activateWindow();
}

void FloatingPanel::setAnchor(const PanelPlacement::Anchor &anchor) {
    m_anchor = anchor;
    keepAnchoredEdge();
}

void FloatingPanel::setMovable(bool movable) {
    m_movable = movable;
    if (!movable) m_dragOffset.reset();
}

void FloatingPanel::setAppearance(LookMode mode) {
    if (mode == m_appearance) return;
    m_appearance = mode;
    update();
    emit appearanceChanged();
}

void FloatingPanel::refreshTranslucency() {
    const bool translucent = compositingManagerRunning();
    if (translucent == m_translucent) return;
    m_translucent = translucent;
    update();
    emit translucencyChanged();
}

bool FloatingPanel::event(QEvent *event) {
    if (event->type() == QEvent::WindowDeactivate) emit deactivated();
    return QWidget::event(event);
}

void FloatingPanel::showEvent(QShowEvent *event) {
    // Still unmapped here: the window manager reads these hints when the window maps.
    if (!event->spontaneous()) X11Desktop::setOnAllDesktops(windowHandle());
    QWidget::showEvent(event);
}

void FloatingPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    keepAnchoredEdge();
}

void FloatingPanel::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (!m_movable || !isVisible()) return;
    // Our own re-anchoring lands where the anchor says; anything else was the user's drag
    // (or a window-manager move), whose top edge now holds.
    if (pos() != PanelPlacement::afterResize(pos(), size(), m_anchor))
        m_anchor = PanelPlacement::afterMove(geometry());
}

void FloatingPanel::mousePressEvent(QMouseEvent *event) {
    if (m_movable && event->button() == Qt::LeftButton) {
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FloatingPanel::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragOffset && event->button() == Qt::LeftButton) {
        m_dragOffset.reset();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FloatingPanel::paintEvent(QPaintEvent *) {
    // Without a compositor transparent pixels show black, so the panel is a plain
    // opaque rectangle and the view draws on it.
    if (m_translucent) return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

void FloatingPanel::keepAnchoredEdge() {
    if (!isVisible()) return;
    const QPoint target = PanelPlacement::afterResize(pos(), size(), m_anchor);
    if (target != pos()) move(target);
}

} // namespace tarvel
