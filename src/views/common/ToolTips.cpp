/*
 * Shows a tool tip for a painted part, or for an empty text hides it and ignores the event.
 */
#include "views/common/ToolTips.h"

#include <QHelpEvent>
#include <QToolTip>

namespace tarvel::ToolTips {

void answer(QHelpEvent *event, const QString &tip, QWidget *widget) {
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(event->globalPos(), tip, widget);
    }
}

} // namespace tarvel::ToolTips
