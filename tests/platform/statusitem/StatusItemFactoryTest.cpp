/*
 * Checks that makeStatusItem() chooses its implementation by whether the watcher's name is owned
 * on the bus it is given. A private bus keeps the desktop's own watcher out of the result. A
 * separate test covers the escaping of the Qt tray's tooltip.
 */
#include "platform/statusitem/StatusItemFactory.h"
#include "platform/statusitem/QtTrayStatusItem.h"
#include "platform/statusitem/StatusNotifierItem.h"

#include "PrivateBus.h"

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(StatusItemFactoryTest, UsesQtsTrayWithoutAWatcherAndOurItemWithOne) {
    test::PrivateBus bus;
    auto withoutWatcher = makeStatusItem(bus.connect(QStringLiteral("app")));
    EXPECT_NE(dynamic_cast<QtTrayStatusItem *>(withoutWatcher.get()), nullptr);

    QDBusConnection host = bus.connect(QStringLiteral("host"));
    // Owning the name is enough for the choice; the host exports no watcher object here.
    ASSERT_TRUE(host.registerService(QString::fromLatin1(StatusNotifierItem::kWatcherService)));
    auto withWatcher = makeStatusItem(bus.connect(QStringLiteral("app")));
    EXPECT_NE(dynamic_cast<StatusNotifierItem *>(withWatcher.get()), nullptr);
}

TEST(QtTrayStatusItemTest, ToolTipIsEscapedRichText) {
    QtTrayStatusItem item;
    // Line breaks must become <br> while markup in the text is escaped, or the tooltip would
    // render the img tag instead of showing it.
    item.setToolTip(QStringLiteral("Monday\nNext: <img src=x> & co in 5m"));
    const auto *tray = item.findChild<QSystemTrayIcon *>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(),
              QStringLiteral("<qt>Monday<br>Next: &lt;img src=x&gt; &amp; co in 5m</qt>"));
}

} // namespace
} // namespace tarvel
