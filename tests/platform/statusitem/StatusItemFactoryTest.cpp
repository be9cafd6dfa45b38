#include "platform/statusitem/StatusItemFactory.h"
#include "platform/statusitem/QtTrayStatusItem.h"
#include "platform/statusitem/StatusNotifierItem.h"

#include "DBusTestSupport.h"

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(StatusItemFactoryTest, UsesQtsTrayWithoutAWatcherAndOurItemWithOne) {
    auto withoutWatcher = makeStatusItem();
    EXPECT_NE(dynamic_cast<QtTrayStatusItem *>(withoutWatcher.get()), nullptr);

    QDBusConnection host =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
    ASSERT_TRUE(host.registerService(QString::fromLatin1(StatusNotifierItem::kWatcherService)));
    auto withWatcher = makeStatusItem();
    EXPECT_NE(dynamic_cast<StatusNotifierItem *>(withWatcher.get()), nullptr);
    host.unregisterService(QString::fromLatin1(StatusNotifierItem::kWatcherService));
    QDBusConnection::disconnectFromBus(host.name());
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
