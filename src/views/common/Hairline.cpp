#include "views/common/Hairline.h"

#include "views/common/ViewLook.h"

#include <QPainter>

namespace tarvel {

namespace {
// Room for the thickest line; a thinner one covers part of this height.
constexpr int kHeight = 1;
} // namespace

Hairline::Hairline(QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Hairline::sizeHint() const {
    return {0, kHeight};
}

void Hairline::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, width(), look.hairlineThickness()), look.hairlineColor());
}

} // namespace tarvel
