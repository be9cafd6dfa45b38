/*
 * Talks to the desktop portal over D-Bus without blocking on its replies. start() asks for the
 * interface version; a usable answer makes the backend available and leads to createSession(),
 * whose response leads to bindAll(). Later changes go through bind() and scheduleRebind(), which
 * close the session and run the same path again. m_bindings holds the wanted keys throughout, so
 * names bound before the portal answers are picked up by bindAll(). Activated and Deactivated
 * signals of the current session are paired into released().
 */
#include "platform/shortcuts/PortalShortcutBackend.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QKeySequence>
#include <QMetaType>
#include <QTimer>

#include <limits>
#include <memory>
#include <utility>

namespace tarvel {
namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Newer portals want to know which desktop file a host program belongs to.
const QString kRegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
constexpr uint kResponseSuccess = 0;

// One entry of the BindShortcuts list, on the wire a structure of a string and a string-to-variant
// map. Both operators must keep this field order.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &arg, const PortalShortcut &value) {
    arg.beginStructure();
    arg << value.id << value.properties;
    arg.endStructure();
    return arg;
}

// Nothing here reads the type back, but qDBusRegisterMetaType() needs both operators.
const QDBusArgument &operator>>(const QDBusArgument &arg, PortalShortcut &value) {
    arg.beginStructure();
    arg >> value.id >> value.properties;
    arg.endStructure();
    return arg;
}

} // namespace
} // namespace tarvel

// The macro specializes a template in the global namespace, so tarvel is closed around it.
Q_DECLARE_METATYPE(tarvel::PortalShortcut)

namespace tarvel {

// One portal request: waits for its Response signal, answers once, then goes away.
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(uint, const QVariantMap &)>;

    PortalRequest(QDBusConnection connection, QString path, Handler handler, QObject *parent)
        : QObject(parent)
        , m_connection(std::move(connection))
        , m_path(std::move(path))
        , m_handler(std::move(handler)) {
        m_connection.connect(QString::fromLatin1(PortalShortcutBackend::kPortalService), m_path,
                             kRequestInterface, QStringLiteral("Response"), this,
                             SLOT(respond(uint, QVariantMap)));
    }

public Q_SLOTS:
    void respond(uint response, const QVariantMap &results) {
        // deleteLater() leaves the object alive until the event loop runs, so a second answer can
        // still arrive; the emptied handler makes it do nothing.
        if (!m_handler) return;
        m_connection.disconnect(QString::fromLatin1(PortalShortcutBackend::kPortalService), m_path,
                                kRequestInterface, QStringLiteral("Response"), this,
                                SLOT(respond(uint, QVariantMap)));
        // The member is emptied before the handler runs, so the handler cannot be entered twice.
        std::exchange(m_handler, nullptr)(response, results);
        deleteLater();
    }

private:
    QDBusConnection m_connection;
    QString m_path;
    Handler m_handler;
};

PortalShortcutBackend::PortalShortcutBackend(QDBusConnection connection, QString appId,
                                             QObject *parent)
    : ShortcutBackend(parent)
    , m_connection(std::move(connection))
    , m_appId(std::move(appId)) {
    // QtDBus can marshal the BindShortcuts argument only once both the structure and the list of
    // it are registered.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    const QString service = QString::fromLatin1(kPortalService);
    const QString path = QString::fromLatin1(kPortalPath);
    const QString interface = QString::fromLatin1(kInterface);
    m_connection.connect(service, path, interface, QStringLiteral("Activated"), this,
                         SLOT(onActivated(QDBusMessage)));
    m_connection.connect(service, path, interface, QStringLiteral("Deactivated"), this,
                         SLOT(onDeactivated(QDBusMessage)));
    start();
}

PortalShortcutBackend::~PortalShortcutBackend() {
    // NoBlock sends the message without waiting for an answer, so a slow portal does not hold up
    // destruction.
    if (!m_session.isEmpty())
        m_connection.call(QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
                                                         m_session, kSessionInterface,
                                                         QStringLiteral("Close")),
                          QDBus::NoBlock);
}

void PortalShortcutBackend::start() {
    // Sent first, so that it goes out ahead of the other portal calls on this connection.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath), kRegistryInterface,
        QStringLiteral("Register"));
    registration << m_appId << QVariantMap();
    m_connection.call(registration, QDBus::NoBlock); // older portals do without it

    QDBusMessage version = QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath), kPropertiesInterface,
        QStringLiteral("Get"));
    version << QString::fromLatin1(kInterface) << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(version), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError() || reply.value().variant().toUInt() == 0)
            return; // no portal with global shortcuts: stay unavailable
        // Set before the signal, so that a slot asking isAvailable() sees true.
        m_available = true;
        Q_EMIT availabilityChanged(true);
        // Names bound while the version was still unknown wait in m_bindings for this session.
        createSession();
    });
}

QString PortalShortcutBackend::nextToken() {
    return QStringLiteral("tarvel%1").arg(++m_tokenCounter);
}

void PortalShortcutBackend::request(const QString &method, QVariantList arguments, int optionsIndex,
                                    ResponseHandler handler) {
    // Listen on the request's path before calling, so that a quick answer is not missed.
    const QString token = nextToken();
    // The portal forms the request path from the caller's bus name, without the colon and with
    // dots as underscores, and the token: ":1.42" and "tarvel2" give a path ending in
    // "/1_42/tarvel2".
    QString sender = m_connection.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString requestPath =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // The variant holds the map by value, so the map is taken out, extended and put back.
    // optionsIndex must be a valid index into the arguments.
    QVariantMap options = arguments.at(optionsIndex).toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments[optionsIndex] = options;

    auto *pending = new PortalRequest(m_connection, requestPath, std::move(handler), this);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
                                                       QString::fromLatin1(kPortalPath),
                                                       QString::fromLatin1(kInterface), method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [pending](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                // A failed call brings no Response, so the handler gets a made-up nonzero code.
                // Without it, m_creatingSession would stay true after a failed CreateSession and
                // block every later session.
                if (w->isError()) pending->respond(std::numeric_limits<uint>::max(), {});
            });
}

void PortalShortcutBackend::createSession() {
    if (m_creatingSession) return;
    m_creatingSession = true;
    // This token is drawn before request() draws its own: on a new backend the session gets
    // "tarvel1" and the request "tarvel2".
    const QVariantMap options{{QStringLiteral("session_handle_token"), nextToken()}};
    request(QStringLiteral("CreateSession"), {options}, 0,
            [this](uint response, const QVariantMap &results) {
                m_creatingSession = false;
                const QVariant handle = results.value(QStringLiteral("session_handle"));
                // Takes the handle as an object path or as plain text. A missing one gives an
                // empty string, which counts as a refusal below even with a success code.
                m_session = handle.canConvert<QDBusObjectPath>()
                                ? handle.value<QDBusObjectPath>().path()
                                : handle.toString();
                if (response != kResponseSuccess || m_session.isEmpty()) {
                    // A non-empty m_session means a live session to the other methods, so a handle
                    // that came with a refusal must not stay.
                    m_session.clear();
                    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
                        Q_EMIT failed(it.key(), tr("The desktop refused global shortcuts."));
                    return;
                }
                bindAll();
            });
}

void PortalShortcutBackend::bindAll() {
    QList<PortalShortcut> shortcuts;
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        // Cleared names stay in m_bindings without keys and are left out of the list.
        if (!*it) continue;
        shortcuts.append({it.key(),
                          {{QStringLiteral("description"), it.key()},
                           {QStringLiteral("preferred_trigger"), triggerText(**it)}}});
    }
    // A copy, because the response comes later and a slot of failed() may call bind(), which
    // changes m_bindings during the loop.
    const QStringList names = m_bindings.keys();
    // The options map is the fourth argument, hence index 3 for request().
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
             QString(), QVariantMap()},
            3, [this, names](uint response, const QVariantMap &) {
                if (response == kResponseSuccess) return;
                for (const QString &name : names)
                    Q_EMIT failed(name, tr("The desktop refused the shortcut."));
            });
}

void PortalShortcutBackend::scheduleRebind() {
    if (m_rebindScheduled) return;
    m_rebindScheduled = true;
    // One new session for all changes made together (both shortcuts at launch).
    QTimer::singleShot(0, this, [this] {
        m_rebindScheduled = false;
        // While the version reply or a session response is pending, its success leads to
        // bindAll(), which reads the bindings as they are then. Without a usable portal they are
        // merely remembered.
        if (!m_available || m_creatingSession) return;
        if (!m_session.isEmpty()) {
            // Shortcuts are bound once per session: a change needs a new one.
            m_connection.call(QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
                                                             m_session, kSessionInterface,
                                                             QStringLiteral("Close")),
                              QDBus::NoBlock);
            // With no session set, late signals of the closed one are ignored until the new handle
            // arrives.
            m_session.clear();
        }
        createSession();
    });
}

void PortalShortcutBackend::bind(const QString &name, std::optional<QKeyCombination> keys) {
    m_bindings.insert(name, keys);
    // A press begun with the old keys must not end as a release of the new ones.
    if (m_pressed == name) m_pressed.clear();
    scheduleRebind();
}

bool PortalShortcutBackend::isOurSession(const QDBusMessage &message) const {
    const QVariant session = message.arguments().value(0);
    // The empty check matters: a signal without a session argument gives an empty path, which
    // would match an unset m_session.
    return !m_session.isEmpty() && session.value<QDBusObjectPath>().path() == m_session;
}

void PortalShortcutBackend::onActivated(const QDBusMessage &message) {
    if (!isOurSession(message)) return;
    const QString name = message.arguments().value(1).toString();
    // A name that is unknown or has no keys is not taken as pressed, so its release is ignored
    // too.
    if (m_bindings.value(name)) m_pressed = name;
}

void PortalShortcutBackend::onDeactivated(const QDBusMessage &message) {
    if (!isOurSession(message)) return;
    const QString name = message.arguments().value(1).toString();
    if (name.isEmpty() || name != m_pressed) return;
    // Cleared before the signal, so that a second Deactivated without a new Activated emits
    // nothing.
    m_pressed.clear();
    Q_EMIT released(name);
}

QString PortalShortcutBackend::triggerText(QKeyCombination keys) {
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    if (modifiers & Qt::ControlModifier) parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier) parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier) parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier) parts << QStringLiteral("LOGO");
    const Qt::Key key = keys.key();
    // Letters are written in lower case: for C, Key_C - Key_A is 2 and 'a' + 2 is 'c'. Other keys
    // keep Qt's portable name, so Super+F5 gives "LOGO+F5".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        parts << QString(QChar(u'a' + (key - Qt::Key_A)));
    else
        parts << QKeySequence(key).toString(QKeySequence::PortableText);
    return parts.join(u'+');
}

} // namespace tarvel

#include "PortalShortcutBackend.moc"
