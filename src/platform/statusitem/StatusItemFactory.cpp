/*
 * Asks the bus once which backend fits; a watcher that appears later does not change the item
 * already made.
 */
#include "platform/statusitem/StatusItemFactory.h"

#include "platform/statusitem/QtTrayStatusItem.h"
#include "platform/statusitem/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace tarvel {

std::unique_ptr<StatusItem> makeStatusItem(QDBusConnection bus, QObject *parent) {
    // interface() can be null, so it is tested before the registration query.
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(
            QString::fromLatin1(StatusNotifierItem::kWatcherService)))
        return std::make_unique<StatusNotifierItem>(bus, parent);
    return std::make_unique<QtTrayStatusItem>(parent);
}

} // namespace tarvel
