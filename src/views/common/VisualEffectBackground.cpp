#include "views/common/VisualEffectBackground.h"

namespace tarvel {

VisualEffectBackground::VisualEffectBackground(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void VisualEffectBackground::paintEvent(QPaintEvent *) {
    // Nothing: a child paints over its parent, so any fill here would hide the
    // background colour the panel draws at its chosen opacity.
}

} // namespace tarvel
