#pragma once

#include <QString>

class QHelpEvent;
class QWidget;

namespace tarvel::ToolTips {

// Answers a tool-tip event over a painted part: shows `tip` at the pointer over `widget`, or,
// where the part has none, hides a tip still shown and leaves the event to the parent.
void answer(QHelpEvent *event, const QString &tip, QWidget *widget);

} // namespace tarvel::ToolTips
