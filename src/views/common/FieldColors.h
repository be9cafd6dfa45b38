#pragma once

class QWidget;

namespace tarvel {

class ViewLook;

// A text field drawn on the look's own background: its text and prompt in the look's
// colours, its base clear. Cheap to call at every paint: the palette changes only when a
// colour does.
namespace FieldColors {
void sync(QWidget *field, const ViewLook &look);
} // namespace FieldColors

} // namespace tarvel
