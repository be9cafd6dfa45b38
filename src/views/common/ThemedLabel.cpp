/*
 * Draws a QLabel in a look colour by bringing the label's palette up to date just before QLabel
 * paints.
 */
#include "views/common/ThemedLabel.h"

#include "views/common/ViewLook.h"

#include <QPainter>

namespace tarvel {

ThemedLabel::ThemedLabel(const QString &text, const QFont &font, Theme::Picker picker,
                         QWidget *parent)
    : QLabel(parent)
    , m_picker(picker) {
    // QLabel's default format would detect markup in the text and render it.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
}

void ThemedLabel::setPicker(Theme::Picker picker) {
    if (m_picker == picker) return;
    m_picker = picker;
    update();
}

QColor ThemedLabel::color() const {
    return ViewLook::of(this).color(m_picker);
}

void ThemedLabel::paintEvent(QPaintEvent *event) {
    const QColor wanted = color();
    // Once the palette holds the wanted colour, later paints skip the change until the look or the
    // picker gives another one.
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette colored = palette();
        colored.setColor(QPalette::WindowText, wanted);
        colored.setColor(QPalette::Text, wanted);
        // Changing the palette from paintEvent would schedule another paint; set it quietly.
        const bool blocked = signalsBlocked();
        blockSignals(true);
        setPalette(colored);
        // Restores the earlier state, so signals a caller had blocked stay blocked.
        blockSignals(blocked);
    }
    QLabel::paintEvent(event);
}

} // namespace tarvel
