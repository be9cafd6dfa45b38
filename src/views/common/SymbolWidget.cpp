/*
 * Small widgets that ask for their colour in paintEvent() instead of storing it, so a repaint is
 * enough to follow a new look.
 */
#include "views/common/SymbolWidget.h"

#include "views/common/Symbols.h"
#include "views/common/ViewLook.h"

#include <QPainter>

#include <cmath>

namespace tarvel {

SymbolWidget::SymbolWidget(QString name, qreal size, Theme::Picker picker, QWidget *parent,
                           int width)
    : SymbolWidget(
          std::move(name), size, [picker](const ViewLook &look) { return look.color(picker); },
          parent, width) {}

SymbolWidget::SymbolWidget(QString name, qreal size, Color color, QWidget *parent, int width)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_size(size)
    , m_color(std::move(color)) {
    // Two pixels more than the rounded-up glyph square: size 13 gives 15.6, then 16, then 18. A
    // positive width replaces the horizontal side alone.
    const int side = int(std::ceil(Symbols::extent(size))) + 2;
    setFixedSize(width > 0 ? width : side, side);
}

void SymbolWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    Symbols::draw(painter, rect(), m_name, m_size, m_color(ViewLook::of(this)));
}

// The callback runs on each paint, so it must not be empty, and whatever it captures has to
// outlive the widget's last paint.
ColorBar::ColorBar(std::function<QColor()> color, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color)) {}

void ColorBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color());
    painter.drawRoundedRect(rect(), 2, 2);
}

} // namespace tarvel
