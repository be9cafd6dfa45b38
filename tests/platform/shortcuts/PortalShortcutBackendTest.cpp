/*
 * Runs PortalShortcutBackend against a fake desktop portal on a private bus. The backend creates a
 * session, binds its shortcuts in it and later hears key signals for it. FakePortal answers these
 * calls, records the sessions and the bound triggers, and can send key presses. Portal and backend
 * use separate connections to the same bus, so everything between them is asynchronous and the
 * tests wait for the recorded state before they check it.
 */
#include "platform/shortcuts/PortalShortcutBackend.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "PrivateBus.h"
#include "WaitUntil.h"

namespace tarvel {
namespace {

using test::waitUntil;

// The desktop portal's side, with only the GlobalShortcuts interface.
class FakePortal final : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection connection)
        : m_connection(std::move(connection)) {}

    QString introspect(const QString &) const override { return {}; }

    // Calls are told apart by member name alone, whatever their interface. Returning false leaves
    // the call to QtDBus, which answers it with an error.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override {
        const QString member = message.member();
        if (member == QStringLiteral("Get")) {
            // A property is returned as a variant, so the number is wrapped in QDBusVariant before
            // it goes into the argument list.
            reply(message, {QVariant::fromValue(QDBusVariant(1u))});
        } else if (member == QStringLiteral("Register")) {
            reply(message, {});
        } else if (member == QStringLiteral("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(0));
            ++sessions;
            // The path is made of the caller's bus name and its token: caller :1.5 with token abc
            // gets .../session/1_5/abc.
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(sender(message), options.value("session_handle_token").toString());
            respond(message, options, {{QStringLiteral("session_handle"), session}});
        } else if (member == QStringLiteral("BindShortcuts")) {
            // Each call replaces the whole set, so a shortcut left out of the new call is no
            // longer bound.
            bound.clear();
            // The shortcuts are an array of structures, each with an id and a property map. QtDBus
            // hands it over undecoded, so it has to be read in exactly this order, with each begin
            // matched by its end.
            const auto shortcuts = message.arguments().at(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                bound.insert(id, properties.value(QStringLiteral("preferred_trigger")).toString());
            }
            shortcuts.endArray();
            // The options come last, after the session, the shortcuts and the parent window.
            respond(message, qdbus_cast<QVariantMap>(message.arguments().at(3)), {});
        } else if (member == QStringLiteral("Close")) {
            reply(message, {});
        } else {
            return false;
        }
        return true;
    }

    // Sends a full key press, down and then up. The session is a parameter so that a test can also
    // send a press meant for another session.
    void press(const QString &id, const QString &inSession) {
        for (const char *signal : {"Activated", "Deactivated"}) {
            QDBusMessage m =
                QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                           QString::fromLatin1(signal));
            // The receiver matches on argument types, so the session must be an object path and
            // the timestamp a 64-bit unsigned number.
            m << QVariant::fromValue(QDBusObjectPath(inSession)) << id << quint64(0)
              << QVariantMap();
            m_connection.send(m);
        }
    }

    int sessions = 0;
    QString session;
    QHash<QString, QString> bound;

private:
    // Turns a unique bus name into a path element: :1.42 loses its colon and becomes 1_42.
    static QString sender(const QDBusMessage &message) {
        QString s = message.service().mid(1);
        return s.replace(u'.', u'_');
    }

    void reply(const QDBusMessage &message, const QVariantList &arguments) {
        m_connection.send(message.createReply(arguments));
    }

    // Answers with the request's path, then sends its Response, as the portal does.
    void respond(const QDBusMessage &message, const QVariantMap &options,
                 const QVariantMap &results) {
        // The caller can work out this path from its own name and token, and so listen for the
        // Response before it makes the call.
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender(message), options.value("handle_token").toString());
        reply(message, {QVariant::fromValue(QDBusObjectPath(path))});
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // In a portal Response 0 stands for success, and the results follow it.
        response << 0u << results;
        m_connection.send(response);
    }

    QDBusConnection m_connection;
};

class PortalShortcutBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_desktop.isConnected()) << "dbus-daemon did not start";
        // The object is registered before the name is taken, so whoever sees the name also finds
        // the object. TearDown gives them up in reverse.
        ASSERT_TRUE(m_desktop.registerVirtualObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal));
        ASSERT_TRUE(m_desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void TearDown() override {
        m_desktop.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_desktop.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }

    // Keep this order: members are initialised as declared, and each of these needs the one before
    // it.
    test::PrivateBus m_bus;
    QDBusConnection m_desktop = m_bus.connect(QStringLiteral("desktop"));
    FakePortal m_portal{m_desktop};
};

TEST_F(PortalShortcutBackendTest, BindsBothShortcutsInOneSessionAndFiresOnDeactivated) {
    PortalShortcutBackend backend(m_bus.connect(QStringLiteral("app")), QStringLiteral("tarvel"));
    // The event loop doesn't run between the two calls, and they are expected to share one
    // session.
    backend.bind(QStringLiteral("togglePanel"), Qt::CTRL | Qt::ALT | Qt::Key_C);
    backend.bind(QStringLiteral("joinNextCall"), Qt::CTRL | Qt::ALT | Qt::Key_J);
    ASSERT_TRUE(waitUntil([&] { return m_portal.bound.size() == 2; }));
    EXPECT_TRUE(backend.isAvailable());
    EXPECT_EQ(m_portal.sessions, 1);
    EXPECT_EQ(m_portal.bound.value(QStringLiteral("togglePanel")), QStringLiteral("CTRL+ALT+c"));

    QStringList released;
    QObject::connect(&backend, &ShortcutBackend::released,
                     [&](const QString &name) { released.append(name); });
    // The press for the foreign session goes first, so if it were accepted, it would show up in
    // released before the real one.
    m_portal.press(QStringLiteral("togglePanel"), QStringLiteral("/some/other/session"));
    m_portal.press(QStringLiteral("togglePanel"), m_portal.session);
    ASSERT_TRUE(waitUntil([&] { return !released.isEmpty(); }));
    // The condition is never true, so this just runs for 100 ms and gives an unwanted second
    // release time to arrive.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(released, QStringList{QStringLiteral("togglePanel")});
}

TEST_F(PortalShortcutBackendTest, AChangeBindsAgainInANewSession) {
    PortalShortcutBackend backend(m_bus.connect(QStringLiteral("app")), QStringLiteral("tarvel"));
    backend.bind(QStringLiteral("togglePanel"), Qt::CTRL | Qt::ALT | Qt::Key_C);
    ASSERT_TRUE(waitUntil([&] { return m_portal.bound.size() == 1; }));
    backend.bind(QStringLiteral("togglePanel"), std::nullopt);
    // Both conditions are needed: sessions goes up at CreateSession, but bound is emptied only by
    // the BindShortcuts that follows.
    ASSERT_TRUE(waitUntil([&] { return m_portal.sessions == 2 && m_portal.bound.isEmpty(); }));
}

TEST(PortalShortcutBackendAbsentTest, IsUnavailableWithoutThePortal) {
    test::PrivateBus bus;
    PortalShortcutBackend backend(bus.connect(QStringLiteral("app")), QStringLiteral("tarvel"));
    // Gives the backend time to find out that nobody on this bus owns the portal's name.
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(backend.isAvailable());
}

} // namespace
} // namespace tarvel
