#pragma once

#include "platform/statusitem/StatusMenuItem.h"

class QMenu;
class QWidget;

namespace tarvel {

// A QMenu for an item list, deleted when it closes.
[[nodiscard]] QMenu *makeStatusMenuWidget(const StatusMenu &items, QWidget *parent = nullptr);

} // namespace tarvel
