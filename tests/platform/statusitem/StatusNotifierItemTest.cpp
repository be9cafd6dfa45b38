/*
 * Tests the status item from the tray host's side, over a private D-Bus daemon. The item and the
 * host use separate connections but live in the same process, so calls wait with the event loop
 * running; a blocking call would keep the item from answering. Each test changes the item or its
 * menu, then reads the properties and the menu layout back over the bus, or plays a host's clicks
 * and looks at the signals and actions that result. The fixture starts a watcher before the item,
 * since the item counts as shown only once it is registered.
 */
#include "platform/statusitem/StatusNotifierItem.h"
#include "platform/statusitem/DBusMenuExporter.h"
#include "platform/statusitem/FollowingStatusItem.h"
#include "platform/statusitem/QtTrayStatusItem.h"
#include "platform/statusitem/StatusNotifierTypes.h"

#include "DBusTestSupport.h"
#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tarvel {
namespace {

using test::callAndWait;
using test::waitUntil;

// The tray host's side: a StatusNotifierWatcher of the test's own.
class FakeWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public:
    // Keeps every registration, repeated ones included, so a test can tell one from two.
    QStringList registered;
public Q_SLOTS:
    // The watcher is exported with its scriptable slots only, so without this mark the method
    // would not exist on the bus.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service) {
        registered.append(service);
    }
};

class StatusNotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt can pack and unpack custom structures on the bus only after their types are
        // registered, so this comes before any traffic.
        registerStatusNotifierTypes();
        ASSERT_TRUE(m_host.isConnected()) << "dbus-daemon did not start";
        startWatcher();
        ASSERT_TRUE(m_icons.isValid());
        m_item = std::make_unique<StatusNotifierItem>(m_bus.connect(QStringLiteral("item")),
                                                      nullptr, m_icons.path());
        // Registration is a round trip through the bus; tests may assume that it is complete.
        ASSERT_TRUE(waitUntil([&] { return m_item->isShown(); }));
    }

    void TearDown() override {
        // The item goes while the watcher is still there, so it does not react to losing it during
        // teardown.
        m_item.reset();
        stopWatcher();
    }

    void startWatcher() {
        // The object is exported before the name is taken, because the name's appearance is what
        // an item reacts to, and its call has to find the object there.
        m_host.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                              QDBusConnection::ExportScriptableSlots);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }

    void stopWatcher() {
        m_host.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    // Calls the item by its bus name, as a host would, so m_item has to be alive. An error comes
    // back as a reply of type error, which the caller has to check.
    QDBusMessage itemCall(const QString &path, const QString &interface, const QString &method,
                          const QVariantList &arguments = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_item->serviceName(), path, interface, method);
        call.setArguments(arguments);
        return callAndWait(m_host, call);
    }

    QVariant itemProperty(const QString &name) {
        const QDBusMessage reply =
            itemCall(QStringLiteral("/StatusNotifierItem"),
                     QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {QStringLiteral("org.kde.StatusNotifierItem"), name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // An error reply carries no value; the invalid variant returned here then reads as an
        // empty string, false or an empty list.
        if (reply.arguments().isEmpty()) return {};
        // Get wraps its answer in a D-Bus variant, which is unwrapped here to the value itself.
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    // For structures and lists, which Qt delivers as a still packed QDBusArgument. Simple values
    // such as strings come from itemProperty() directly.
    template <typename T> T itemPropertyAs(const QString &name) {
        return qdbus_cast<T>(itemProperty(name).value<QDBusArgument>());
    }

    QDBusMessage menuCall(const QString &method, const QVariantList &arguments) {
        return itemCall(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                        method, arguments);
    }

    DBusMenuLayoutItem menuLayout() {
        // Parent 0 is the root, depth -1 asks for all levels, and an empty list of names asks for
        // all properties. The reply holds a revision number and then the layout, hence the two
        // arguments and the index 1 below.
        const QDBusMessage reply = menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        EXPECT_EQ(reply.arguments().size(), 2) << reply.errorMessage().toStdString();
        if (reply.arguments().size() != 2) return {};
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1).value<QDBusArgument>());
    }

    // Has to be called before the change whose signal is wanted. Signals from all the calls land
    // in the one m_signals list in order of arrival, so tests count them by member name.
    void listenTo(const QString &interface, const QString &member, const QString &path) {
        m_host.connect(m_item->serviceName(), path, interface, member, &m_signals,
                       SLOT(record(QDBusMessage)));
    }

    // The order of these members matters: m_host is opened on m_bus, and m_item comes last so that
    // it is destroyed before the bus, the watcher and the icon directory it uses.
    test::PrivateBus m_bus;
    QDBusConnection m_host = m_bus.connect(QStringLiteral("tray-host"));
    FakeWatcher m_watcher;
    test::SignalRecorder m_signals;
    QTemporaryDir m_icons;
    std::unique_ptr<StatusNotifierItem> m_item;
};

TEST_F(StatusNotifierItemTest, RegistersItsOwnBusNameWithTheWatcher) {
    EXPECT_EQ(m_watcher.registered, QStringList{m_item->serviceName()});
    EXPECT_TRUE(m_item->serviceName().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
}

TEST_F(StatusNotifierItemTest, PublishesTheAutosaveNameAsIdAndTheMenuPath) {
    EXPECT_EQ(itemProperty(QStringLiteral("Id")).toString(), QStringLiteral("DalvaneStatusItem"));
    EXPECT_EQ(itemProperty(QStringLiteral("Category")).toString(),
              QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(itemProperty(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // False tells the host that a left click is to be sent as Activate instead of opening the
    // menu.
    EXPECT_FALSE(itemProperty(QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
              QStringLiteral("/MenuBar"));
}

TEST_F(StatusNotifierItemTest, TitleBecomesTheLabelAndIsAnnouncedOnce) {
    listenTo(QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("XAyatanaNewLabel"),
             QStringLiteral("/StatusNotifierItem"));
    listenTo(QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewTitle"),
             QStringLiteral("/StatusNotifierItem"));
    listenTo(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
             QStringLiteral("/StatusNotifierItem"));

    m_item->setTitle(QStringLiteral("Standup in 5m"));
    // The same title again has to stay silent: one change gives three signals, one of each kind,
    // and the repeat adds none.
    m_item->setTitle(QStringLiteral("Standup in 5m"));
    ASSERT_TRUE(waitUntil([&] { return m_signals.messages.size() >= 3; }));
    waitUntil([] { return false; }, 100); // a second, wrong announcement would arrive now

    EXPECT_EQ(m_signals.count(QStringLiteral("XAyatanaNewLabel")), 1);
    EXPECT_EQ(m_signals.count(QStringLiteral("NewTitle")), 1);
    EXPECT_EQ(m_signals.count(QStringLiteral("PropertiesChanged")), 1);
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("Standup in 5m"));
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabelGuide")).toString(),
              QStringLiteral("Standup in 5m"));
}

TEST_F(StatusNotifierItemTest, LabelStaysOneLine) {
    // Each line break or control character becomes one space and runs are not merged: the carriage
    // return and U+2028 together leave two spaces before "mine", and the bell plus the space after
    // it leave two behind.
    m_item->setTitle(QStringLiteral("Party\nat\r\u2028mine\u0007 in 5m"));
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("Party at  mine  in 5m"));
}

TEST_F(StatusNotifierItemTest, ToolTipEscapesMarkupFromEventTitles) {
    // The first line becomes the title and the rest the description. Hosts may read the
    // description as markup, so the angle brackets and the ampersand of an event title have to
    // arrive as entities.
    m_item->setToolTip(
        QStringLiteral("Monday, March 4\nNext: <b>Pay</b> & <a href=x>go</a> in 5m"));
    const auto tip = itemPropertyAs<SniToolTip>(QStringLiteral("ToolTip"));
    EXPECT_EQ(tip.title, QStringLiteral("Monday, March 4"));
    EXPECT_EQ(
        tip.description,
        QStringLiteral("Next: &lt;b&gt;Pay&lt;/b&gt; &amp; &lt;a href=x&gt;go&lt;/a&gt; in 5m"));
}

// A block in the middle of a 19 by 17 point icon.
StatusIcon blockIcon() {
    QPainterPath block;
    // Covers 4 to 15 across and 4 to 13 down, so its middle (9.5, 8.5) is that of the icon. The
    // centre pixel is therefore inside the shape and the corner outside it at any size.
    block.addRect(4, 4, 11, 9);
    return StatusIcon(QStringLiteral("test-block"), QSizeF(19, 17), block, QStringLiteral("Block"));
}

TEST_F(StatusNotifierItemTest, IconIsTheTemplateShapeInTheTintAtSeveralSizes) {
    m_item->setImage(blockIcon(), QColor(255, 69, 58));

    const auto pixmaps = itemPropertyAs<SniIconPixmapList>(QStringLiteral("IconPixmap"));
    // Stops the test on a mismatch, because the loop uses the same index for the pixmaps and for
    // kIconSizes. The pixmaps have to come in the order of that list.
    ASSERT_EQ(pixmaps.size(), qsizetype(std::size(StatusNotifierItem::kIconSizes)));
    for (qsizetype i = 0; i < pixmaps.size(); ++i) {
        const QImage image = pixmaps.at(i).toImage();
        ASSERT_EQ(image.width(), StatusNotifierItem::kIconSizes[i]);
        ASSERT_EQ(image.height(), StatusNotifierItem::kIconSizes[i]);
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 69, 58));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }

    // Tinted, the icon is the pixmaps alone: a host's recolouring would lose the tint.
    EXPECT_EQ(itemProperty(QStringLiteral("IconName")).toString(), QString());

    // An empty icon has to remove the old pixmaps, not leave them standing.
    m_item->setImage(StatusIcon());
    EXPECT_TRUE(itemPropertyAs<SniIconPixmapList>(QStringLiteral("IconPixmap")).isEmpty());
}

TEST_F(StatusNotifierItemTest, UntintedIconIsAlsoASymbolicIconTheHostCanRecolour) {
    listenTo(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
             QStringLiteral("/StatusNotifierItem"));
    m_item->setImage(blockIcon());

    EXPECT_EQ(itemProperty(QStringLiteral("IconName")).toString(),
              QStringLiteral("test-block-symbolic"));
    EXPECT_EQ(itemProperty(QStringLiteral("IconThemePath")).toString(), m_icons.path());
    // The host loads the icon by name from the published theme path, so the file has to be in the
    // directory given to the constructor by the time the name can be read.
    QFile file(m_icons.filePath(QStringLiteral("test-block-symbolic.svg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), blockIcon().symbolicSvg());
    // The pixmaps stay for hosts that take no names.
    EXPECT_EQ(itemPropertyAs<SniIconPixmapList>(QStringLiteral("IconPixmap")).size(),
              qsizetype(std::size(StatusNotifierItem::kIconSizes)));
    EXPECT_TRUE(waitUntil([&] { return !m_signals.messages.isEmpty(); }));
    // The signal carries the interface name, the changed properties and the invalidated names, so
    // the map is argument 1.
    const QVariantMap changed =
        qdbus_cast<QVariantMap>(m_signals.messages.constLast().arguments().at(1));
    EXPECT_EQ(changed.value(QStringLiteral("IconName")).toString(),
              QStringLiteral("test-block-symbolic"));

    // A tint given later withdraws both the name and the path, so that a host which prefers names
    // falls back to the coloured pixmaps.
    m_item->setImage(blockIcon(), QColor(255, 69, 58));
    EXPECT_EQ(itemProperty(QStringLiteral("IconName")).toString(), QString());
    EXPECT_EQ(itemProperty(QStringLiteral("IconThemePath")).toString(), QString());
}

TEST_F(StatusNotifierItemTest, ActivateIsALeftClickAtThePoint) {
    QList<StatusItemClick> clicks;
    QObject::connect(m_item.get(), &StatusItem::clicked, [&](const auto &c) { clicks.append(c); });
    itemCall(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
             QStringLiteral("Activate"), {120, 8});
    ASSERT_TRUE(waitUntil([&] { return clicks.size() == 1; }));
    const StatusItemClick click = clicks.at(0);
    EXPECT_EQ(click.button, Qt::LeftButton);
    EXPECT_EQ(click.point, QPoint(120, 8));
    // The host tells only a point, never the icon's bounds, so the button's place is taken as a
    // one-pixel rectangle at the last click.
    EXPECT_EQ(m_item->buttonGeometry(), QRect(120, 8, 1, 1));
}

TEST_F(StatusNotifierItemTest, ContextMenuIsARightClickOnlyWithoutAMenu) {
    QList<StatusItemClick> clicks;
    QObject::connect(m_item.get(), &StatusItem::clicked, [&](const auto &c) { clicks.append(c); });
    itemCall(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
             QStringLiteral("ContextMenu"), {5, 6});
    ASSERT_TRUE(waitUntil([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks.at(0).button, Qt::RightButton);

    int built = 0;
    // From here on the same call has to build the menu and emit no click.
    m_item->setMenuProvider([&] {
        ++built;
        return StatusMenu{};
    });
    // Read after setMenuProvider(), which may already have built the menu, so that only the build
    // caused by ContextMenu is counted.
    const int before = built;
    itemCall(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
             QStringLiteral("ContextMenu"), {5, 6});
    ASSERT_TRUE(waitUntil([&] { return built == before + 1; }));
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(StatusNotifierItemTest, ClickPointsAreMovedOntoTheScreens) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The expected corners come from the primary screen alone; with a second screen, a far point
    // could land on that one.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QList<StatusItemClick> clicks;
    QObject::connect(m_item.get(), &StatusItem::clicked, [&](const auto &c) { clicks.append(c); });
    // Points outside move to the nearest edge, each axis by itself: (-40, 30) keeps its 30.
    // QRect's right() and bottom() are the last pixels inside, so a screen 1920 wide that starts
    // at 0 ends at 1919. The extreme integers would also show an overflow in the arithmetic.
    const struct {
        QPoint sent;
        QPoint expected;
    } cases[] = {
        {{120, 8}, {120, 8}},
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
         {screen.right(), screen.top()}},
        {{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
         {screen.left(), screen.bottom()}},
        {{-40, 30}, {screen.left(), 30}},
    };
    // ContextMenu arrives as a click here because this test sets no menu provider.
    for (const QString &method : {QStringLiteral("Activate"), QStringLiteral("ContextMenu")}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(method.toStdString() + " " + std::to_string(c.sent.x()) + "," +
                         std::to_string(c.sent.y()));
            // Emptied for each case, so that a size of 1 below means this call's click and not an
            // earlier one.
            clicks.clear();
            itemCall(QStringLiteral("/StatusNotifierItem"),
                     QStringLiteral("org.kde.StatusNotifierItem"), method,
                     {c.sent.x(), c.sent.y()});
            ASSERT_TRUE(waitUntil([&] { return clicks.size() == 1; }));
            EXPECT_EQ(clicks.at(0).point, c.expected);
            EXPECT_EQ(m_item->buttonGeometry(), QRect(c.expected, QSize(1, 1)));
        }
    }
}

TEST_F(StatusNotifierItemTest, EventsForDisabledItemsDoNothing) {
    QStringList runs;
    m_item->setMenuProvider([&] {
        // The action copies the pointer to the name, which stays valid because the names are
        // string literals.
        auto item = [&](const char *name, bool enabled) {
            auto command = StatusMenuItem::command(QString::fromLatin1(name),
                                                   [&runs, name] { runs.append(name); });
            command.enabled = enabled;
            return command;
        };
        auto submenu =
            StatusMenuItem::submenu(QStringLiteral("Sub"), {item("insideDisabled", true)});
        // The submenu is disabled while the item inside says enabled, so the item can be blocked
        // only through its parent.
        submenu.enabled = false;
        return StatusMenu{item("disabled", false), submenu, item("enabled", true)};
    });
    // The answer tells the host whether it has to read the menu again.
    EXPECT_FALSE(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool());
    const DBusMenuLayoutItem root = menuLayout();
    ASSERT_EQ(root.children.size(), 3);
    ASSERT_EQ(root.children.at(1).children.size(), 1);
    // A missing property means enabled in this protocol, hence the default of true: the exporter
    // has to state false on the inner item too.
    EXPECT_FALSE(root.children.at(1)
                     .children.at(0)
                     .properties.value(QStringLiteral("enabled"), true)
                     .toBool());
    // The clicks are sent although a host would normally hold them back. The enabled item comes
    // last, so its run shows that the earlier events have already been delivered.
    for (const int id :
         {root.children.at(0).id, root.children.at(1).children.at(0).id, root.children.at(2).id})
        menuCall(QStringLiteral("Event"),
                 {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_TRUE(waitUntil([&] { return !runs.isEmpty(); }));
    // Leaves time for a wrong run that comes late; the condition is false throughout, so this just
    // runs the event loop for 50 ms.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(runs, QStringList(QStringLiteral("enabled")));
}

TEST_F(StatusNotifierItemTest, HostWalksTheExportedMenuAndActivatesAnItem) {
    int settingsRuns = 0;
    int builds = 0;
    QString styleLabel = QStringLiteral("Next up");
    // The provider captures by reference, so a later change to styleLabel shows up in the next
    // build.
    m_item->setMenuProvider([&] {
        ++builds;
        auto settings = StatusMenuItem::command(
            QStringLiteral("Settings…"), [&] { ++settingsRuns; }, Qt::CTRL | Qt::Key_Comma);
        auto style =
            StatusMenuItem::submenu(QStringLiteral("Status Item Shows"),
                                    {StatusMenuItem::choice(styleLabel, true, {}),
                                     StatusMenuItem::choice(QStringLiteral("Date"), false, {})});
        // Two conversions at once: the doubled ampersand stands for a single one, and the
        // underscore is doubled because a single one would mark a mnemonic, giving "R&D__team".
        auto quit = StatusMenuItem::command(QStringLiteral("R&&D_team"), {});
        return StatusMenu{settings, style, StatusMenuItem::separator(), quit};
    });

    EXPECT_FALSE(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool());
    const DBusMenuLayoutItem root = menuLayout();
    ASSERT_EQ(root.children.size(), 4);
    const auto &settings = root.children.at(0);
    EXPECT_EQ(settings.properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("Settings…"));
    const auto shortcut = qdbus_cast<QList<QStringList>>(
        settings.properties.value(QStringLiteral("shortcut")).value<QDBusArgument>());
    // One chord is one inner list. The key names are the protocol's: Control for Qt's Ctrl, and
    // the word comma for the character.
    EXPECT_EQ(shortcut, (QList<QStringList>{{QStringLiteral("Control"), QStringLiteral("comma")}}));

    const auto &style = root.children.at(1);
    EXPECT_EQ(style.properties.value(QStringLiteral("children-display")).toString(),
              QStringLiteral("submenu"));
    ASSERT_EQ(style.children.size(), 2);
    EXPECT_EQ(style.children.at(0).properties.value(QStringLiteral("toggle-type")).toString(),
              QStringLiteral("checkmark"));
    EXPECT_EQ(style.children.at(0).properties.value(QStringLiteral("toggle-state")).toInt(), 1);
    EXPECT_EQ(style.children.at(1).properties.value(QStringLiteral("toggle-state")).toInt(), 0);
    EXPECT_EQ(root.children.at(2).properties.value(QStringLiteral("type")).toString(),
              QStringLiteral("separator"));
    EXPECT_EQ(root.children.at(3).properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("R&D__team"));

    menuCall(QStringLiteral("Event"),
             {settings.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    // Only a clicked event may run the action, so the count has to stay at 1 after both events.
    menuCall(QStringLiteral("Event"),
             {settings.id, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_TRUE(waitUntil([&] { return settingsRuns == 1; }));
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(settingsRuns, 1);

    // A changed label on the same items is sent as changed properties, and the host is
    // told to read the menu again.
    listenTo(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("LayoutUpdated"),
             QStringLiteral("/MenuBar"));
    listenTo(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("ItemsPropertiesUpdated"),
             QStringLiteral("/MenuBar"));
    // Changes what the provider will return, but nothing tells the exporter; it finds out at the
    // next AboutToShow, which builds the menu once more and compares.
    styleLabel = QStringLiteral("Calendar icon");
    const int buildsBefore = builds;
    EXPECT_TRUE(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool());
    EXPECT_EQ(builds, buildsBefore + 1);
    ASSERT_TRUE(
        waitUntil([&] { return m_signals.count(QStringLiteral("ItemsPropertiesUpdated")) == 1; }));
    // Argument 0 lists the items with changed properties. It holds one item with only its label,
    // not the whole menu.
    const auto updated = qdbus_cast<DBusMenuItemPropertiesList>(
        m_signals.messages.back().arguments().value(0).value<QDBusArgument>());
    ASSERT_EQ(updated.size(), 1);
    // The rebuilt item keeps its id, which lets the host match the update with the item it already
    // shows.
    EXPECT_EQ(updated.front().id, style.children.at(0).id);
    EXPECT_EQ(updated.front().properties,
              (QVariantMap{{QStringLiteral("label"), QStringLiteral("Calendar icon")}}));
    // The items and their order are the same, so the layout itself must not be announced as new.
    EXPECT_EQ(m_signals.count(QStringLiteral("LayoutUpdated")), 0);
    EXPECT_EQ(menuLayout().children.at(1).children.at(0).properties.value(QStringLiteral("label")),
              QStringLiteral("Calendar icon"));
}

// XFCE's and Plasma's trays show and click through the group calls alone.
TEST_F(StatusNotifierItemTest, HostsGroupCallsShowAndActivateItems) {
    QStringList runs;
    QString chosen = QStringLiteral("Next up");
    bool withQuit = false;
    m_item->setMenuProvider([&] {
        auto choice = [&](const QString &title) {
            // The title is copied because the action runs long after this call's parameter is
            // gone; chosen and runs are the test's own variables and are shared.
            return StatusMenuItem::choice(title, chosen == title, [&, title] {
                chosen = title;
                runs.append(title);
            });
        };
        StatusMenu menu{StatusMenuItem::submenu(
            QStringLiteral("Menu Bar Shows"),
            {choice(QStringLiteral("Next up")), choice(QStringLiteral("Date"))})};
        if (withQuit) menu.append(StatusMenuItem::command(QStringLiteral("Quit Tarvel"), {}));
        return menu;
    });
    listenTo(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("LayoutUpdated"),
             QStringLiteral("/MenuBar"));
    listenTo(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("ItemsPropertiesUpdated"),
             QStringLiteral("/MenuBar"));
    // Answers two lists: the ids whose menus have to be read again, and the ids that the exporter
    // does not know.
    const auto showGroup = [&](const QList<int> &ids) {
        const QDBusMessage reply =
            menuCall(QStringLiteral("AboutToShowGroup"), {QVariant::fromValue(ids)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return std::pair{qdbus_cast<QList<int>>(reply.arguments().value(0).value<QDBusArgument>()),
                         qdbus_cast<QList<int>>(reply.arguments().value(1).value<QDBusArgument>())};
    };
    const DBusMenuLayoutItem root = menuLayout();
    ASSERT_EQ(root.children.size(), 1);
    ASSERT_EQ(root.children.front().children.size(), 2);
    const int submenu = root.children.front().id;
    const int date = root.children.front().children.at(1).id;
    // Nothing has changed yet, so no id needs an update, and the unknown 999 is reported without
    // failing the call for the other two.
    EXPECT_EQ(showGroup({0, submenu, 999}), (std::pair{QList<int>{}, QList<int>{999}}));

    // One known and one unknown id in the same group: the unknown one is handed back, and the
    // click on the known one still has to run.
    const DBusMenuEventList events{{date, QStringLiteral("clicked"), QDBusVariant(0), 0u},
                                   {999, QStringLiteral("clicked"), QDBusVariant(0), 0u}};
    const QDBusMessage reply =
        menuCall(QStringLiteral("EventGroup"), {QVariant::fromValue(events)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0).value<QDBusArgument>()),
              QList<int>{999});
    ASSERT_TRUE(waitUntil([&] { return !runs.isEmpty(); }));
    EXPECT_EQ(runs, QStringList{QStringLiteral("Date")});

    // The check mark moves: the next showing sends both items' new state.
    EXPECT_EQ(showGroup({0}).first, QList<int>{0});
    ASSERT_TRUE(
        waitUntil([&] { return m_signals.count(QStringLiteral("ItemsPropertiesUpdated")) == 1; }));
    QMap<int, int> states;
    for (const auto &item : qdbus_cast<DBusMenuItemPropertiesList>(
             m_signals.messages.back().arguments().value(0).value<QDBusArgument>()))
        states.insert(item.id, item.properties.value(QStringLiteral("toggle-state")).toInt());
    // Siblings get consecutive ids, so date - 1 is "Next up". It loses its mark (0) while "Date"
    // gains it (1).
    EXPECT_EQ(states, (QMap<int, int>{{date - 1, 0}, {date, 1}}));

    // A new item is a new layout.
    withQuit = true;
    // The new item sits in the root, yet asking about the submenu alone has to notice it, and the
    // answer names the id that was asked for.
    EXPECT_EQ(showGroup({submenu}).first, QList<int>{submenu});
    EXPECT_TRUE(waitUntil([&] { return m_signals.count(QStringLiteral("LayoutUpdated")) == 1; }));
    EXPECT_EQ(menuLayout().children.size(), 2);
}

TEST_F(StatusNotifierItemTest, RegistersAgainWhenTheWatcherComesBack) {
    stopWatcher();
    // The item has to notice the loss first; if the watcher came back before that, there would be
    // no change to react to.
    ASSERT_TRUE(waitUntil([&] { return !m_item->isShown(); }));
    startWatcher();
    ASSERT_TRUE(waitUntil([&] { return m_item->isShown(); }));
    // Two entries with the same name: the item keeps its bus name when it registers again.
    EXPECT_EQ(m_watcher.registered, (QStringList{m_item->serviceName(), m_item->serviceName()}));
}

TEST_F(StatusNotifierItemTest, FollowingItemShowsTheTrayIconWhileNoWatcherTakesIt) {
    // The fixture has already started a watcher, so it is stopped to let the new item begin
    // without one.
    stopWatcher();
    FollowingStatusItem following(m_bus.connect(QStringLiteral("following")), nullptr,
                                  m_icons.path());
    // Set before the tray icon is known to exist; the icon has to carry it whenever it appears.
    following.setToolTip(QStringLiteral("Monday"));
    ASSERT_TRUE(waitUntil([&] { return following.trayIcon() != nullptr; }))
        << "no watcher at start: the XEmbed icon";
    // Looks the icon up on each call, because the tray item is destroyed and made anew as watchers
    // come and go. It needs trayIcon() to be non-null.
    const auto trayToolTip = [&] {
        const auto *tray = following.trayIcon()->findChild<QSystemTrayIcon *>();
        return tray ? tray->toolTip() : QString();
    };
    EXPECT_EQ(trayToolTip(), QStringLiteral("<qt>Monday</qt>"));

    startWatcher();
    ASSERT_TRUE(waitUntil([&] { return following.notifierItem().isShown(); }))
        << "a watcher appears: the item registers";
    EXPECT_EQ(following.trayIcon(), nullptr) << "and the XEmbed icon goes";

    // No tray icon exists at this moment, so the text has to be remembered for the next one, which
    // must not come back with "Monday".
    following.setToolTip(QStringLiteral("Tuesday"));
    stopWatcher();
    ASSERT_TRUE(waitUntil([&] { return following.trayIcon() != nullptr; }))
        << "the watcher goes: the XEmbed icon comes back";
    EXPECT_EQ(trayToolTip(), QStringLiteral("<qt>Tuesday</qt>"));
    // Compared instead of expected to be true, since whether the tray icon shows depends on the
    // desktop that runs the test.
    EXPECT_EQ(following.isShown(), following.trayIcon()->isShown());

    startWatcher();
    EXPECT_TRUE(waitUntil([&] { return following.trayIcon() == nullptr; }));
    EXPECT_TRUE(following.isShown());
}

struct LabelCase {
    const char *name;
    const char *mnemonicText;
    const char *label;
};
// Qt marks a mnemonic with an ampersand, the menu protocol with an underscore. So "&Quit" becomes
// "_Quit", a literal underscore is doubled, a doubled ampersand becomes a single one, and an
// ampersand with nothing after it disappears.
const LabelCase kLabelCases[] = {
    {"Plain", "Open Calendar", "Open Calendar"},
    {"LiteralAmpersand", "Tom && Jerry", "Tom & Jerry"},
    {"Mnemonic", "&Quit", "_Quit"},
    {"LiteralUnderscore", "team_sync", "team__sync"},
    {"TrailingAmpersandDropped", "Odd&", "Odd"},
};
class DBusMenuLabelTest : public ::testing::TestWithParam<LabelCase> {};
TEST_P(DBusMenuLabelTest, FollowsTheUnderscoreConvention) {
    EXPECT_EQ(DBusMenuExporter::labelFromMnemonicText(QString::fromUtf8(GetParam().mnemonicText))
                  .toStdString(),
              GetParam().label);
}
INSTANTIATE_TEST_SUITE_P(Cases, DBusMenuLabelTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel

#include "StatusNotifierItemTest.moc"
