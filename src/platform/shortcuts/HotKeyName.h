#pragma once

#include <QKeyCombination>
#include <QString>

namespace tarvel {

// The program's two global shortcuts, by the names their choices are stored under, and
// their default keys.
namespace HotKeyName {
inline const QString togglePanel = QStringLiteral("togglePanel");
inline const QString joinNextCall = QStringLiteral("joinNextCall");
inline constexpr QKeyCombination togglePanelDefault = Qt::CTRL | Qt::ALT | Qt::Key_C;
inline constexpr QKeyCombination joinNextCallDefault = Qt::CTRL | Qt::ALT | Qt::Key_J;
} // namespace HotKeyName

} // namespace tarvel
