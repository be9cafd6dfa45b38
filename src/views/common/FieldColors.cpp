/*
 * Brings a text field's palette in line with the look's colours, touching it only when one of
 * three roles differs.
 */
#include "views/common/FieldColors.h"

#include "views/common/ViewLook.h"

#include <QWidget>

namespace tarvel::FieldColors {

void sync(QWidget *field, const ViewLook &look) {
    // Starts from the field's own palette, so the other roles keep their colours.
    QPalette palette = field->palette();
    const QColor text = look.color(Theme::pickText);
    const QColor prompt = look.color(Theme::pickText3);
    // setPalette() can cause a repaint, so setting equal colours from a paint could go on without
    // end.
    if (palette.color(QPalette::Text) == text &&
        palette.color(QPalette::PlaceholderText) == prompt &&
        palette.color(QPalette::Base) == Qt::transparent)
        return;
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, prompt);
    field->setPalette(palette);
}

} // namespace tarvel::FieldColors
