#pragma once

#include <QKeyCombination>
#include <QString>

namespace tarvel {

// The one place that names keys for the user, in the form Linux desktops write them:
// "Ctrl+F", "Ctrl+Backspace", "Ctrl+,", "Alt+Return", "Super+Shift+N"; arrows stay arrows
// ("Ctrl+←"). Modifiers come in the desktop's order: Ctrl, Alt, Shift, Super. No other
// source file spells keys with the other platform's symbols.
namespace KeyLabel {

[[nodiscard]] QString text(QKeyCombination keys);
// A key alone: "Backspace", "Esc", "←", "F".
[[nodiscard]] QString keyName(Qt::Key key);

} // namespace KeyLabel

} // namespace tarvel
