/*
 * Chooses the backend once, by whether the bus is connected at the call; losing the bus later does
 * not change it.
 */
#include "platform/statusitem/StatusItemFactory.h"

#include "platform/statusitem/FollowingStatusItem.h"
#include "platform/statusitem/QtTrayStatusItem.h"

namespace tarvel {

std::unique_ptr<StatusItem> makeStatusItem(QDBusConnection bus, QObject *parent) {
    if (bus.isConnected()) return std::make_unique<FollowingStatusItem>(bus, parent);
    return std::make_unique<QtTrayStatusItem>(parent);
}

} // namespace tarvel
