#pragma once

#include <QChar>
#include <QStringList>

#include <optional>

namespace tarvel::LatinKeys {

// The Latin character, in lower case, of a physical key (its XKB key code), as Linux
// applications match shortcuts on a non-Latin layout: what the key types in the first
// layout group that types a Latin character there, or in the US layout where none does.
// None for a key without one (Return, the arrows) and off X11.
[[nodiscard]] std::optional<QChar> ofKey(quint32 keycode);

// The same in a keymap of the given layouts ("ru", "us"), from the system's XKB data.
[[nodiscard]] std::optional<QChar> inLayouts(const QStringList &layouts, quint32 keycode);

} // namespace tarvel::LatinKeys
