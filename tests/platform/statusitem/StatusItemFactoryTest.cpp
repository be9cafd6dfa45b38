/*
 * Checks which kind of status item the factory picks, by the concrete type it returns: the
 * following one when the bus connection works, Qt's own tray otherwise. It also checks that the
 * tray turns a plain tool tip into escaped rich text.
 */
#include "platform/statusitem/StatusItemFactory.h"
#include "platform/statusitem/FollowingStatusItem.h"
#include "platform/statusitem/QtTrayStatusItem.h"

#include "PrivateBus.h"

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(StatusItemFactoryTest, FollowsTheWatcherOnABusAndUsesQtsTrayWithoutOne) {
    test::PrivateBus bus;
    auto onBus = makeStatusItem(bus.connect(QStringLiteral("app")));
    EXPECT_NE(dynamic_cast<FollowingStatusItem *>(onBus.get()), nullptr);
    // A connection looked up by a name that was never opened is a disconnected one, which stands
    // for a desktop without a session bus.
    auto withoutBus = makeStatusItem(QDBusConnection(QStringLiteral("no such bus")));
    EXPECT_NE(dynamic_cast<QtTrayStatusItem *>(withoutBus.get()), nullptr);
}

TEST(QtTrayStatusItemTest, ToolTipIsEscapedRichText) {
    QtTrayStatusItem item;
    item.setToolTip(QStringLiteral("Monday\nNext: <img src=x> & co in 5m"));
    const auto *tray = item.findChild<QSystemTrayIcon *>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(),
              QStringLiteral("<qt>Monday<br>Next: &lt;img src=x&gt; &amp; co in 5m</qt>"));
}

} // namespace
} // namespace tarvel
