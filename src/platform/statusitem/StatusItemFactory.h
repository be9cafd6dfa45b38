#pragma once

#include "platform/statusitem/StatusItem.h"

#include <QDBusConnection>

#include <memory>

namespace tarvel {

// Our StatusNotifierItem where a StatusNotifierWatcher runs on the session bus (Plasma,
// GNOME with the AppIndicator extension, waybar, most panels), else Qt's tray icon.
[[nodiscard]] std::unique_ptr<StatusItem>
makeStatusItem(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

} // namespace tarvel
