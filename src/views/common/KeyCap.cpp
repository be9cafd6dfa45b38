/*
 * Measures and paints a key cap, as a widget or straight onto another view's painter. Both ways
 * meet in the static capSize and paint: the widget takes its size hint from the first and hands
 * the second a rectangle of that size, so the two stay alike.
 */
#include "views/common/KeyCap.h"

#include "views/common/Fonts.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

// Shared by measuring and drawing; with two different fonts the text would no longer match the
// width capSize gives.
QFont capFont() {
    return Fonts::system(KeyCap::kFontSize, QFont::DemiBold, Fonts::Design::rounded);
}

} // namespace

KeyCap::KeyCap(const QString &key, QWidget *parent)
    : QWidget(parent)
    , m_key(key) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeyCap::setKey(const QString &key) {
    if (key == m_key) return;
    m_key = key;
    // The size hint depends on the key, so the layout has to ask again; update() covers a new key
    // of equal width.
    updateGeometry();
    update();
}

// Short keys share one width: text 6 wide gives 15 + 2 * 2 = 19, text 20 wide gives 24.
QSizeF KeyCap::capSize(const QString &key) {
    const qreal textWidth = QFontMetricsF(capFont()).horizontalAdvance(key);
    return {std::max(kMinTextSide, textWidth) + 2 * kHorizontalPadding, kHeight};
}

QSize KeyCap::sizeHint() const {
    const QSizeF size = capSize(m_key);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize KeyCap::minimumSizeHint() const {
    return sizeHint();
}

void KeyCap::paint(QPainter &painter, const QRectF &rect, const QString &key,
                   const ViewLook &look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.subtleFill());
    painter.drawRoundedRect(rect, kCornerRadius, kCornerRadius);
    // A stroke border lies inside the shape: half the line width in from each edge.
    const qreal inset = kBorderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.hairlineColor(), kBorderWidth));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                            kCornerRadius - inset);
    painter.setFont(capFont());
    painter.setPen(look.color(Theme::pickText2));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, key);
    painter.restore();
}

void KeyCap::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The widget is rounded up to whole pixels, so the exact cap is centred in it: 24.4 wide in 25
    // starts at 0.3.
    const QSizeF size = capSize(m_key);
    const QRectF cap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    paint(painter, cap, m_key, ViewLook::of(this));
}

} // namespace tarvel
