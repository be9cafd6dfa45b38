#pragma once

#include "platform/statusitem/StatusItem.h"

#include <QDBusConnection>

#include <memory>

namespace tarvel {

// Our StatusNotifierItem while a StatusNotifierWatcher runs on the session bus (Plasma,
// GNOME with the AppIndicator extension, waybar, most panels), else Qt's tray icon; it
// follows the watcher as tray hosts come and go. Qt's tray icon alone without a bus.
[[nodiscard]] std::unique_ptr<StatusItem>
makeStatusItem(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

} // namespace tarvel
