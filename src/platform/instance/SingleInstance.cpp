#include "platform/instance/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel {
namespace {

const QByteArray kReopenCommand = QByteArrayLiteral("reopen\n");

// The other end of a local socket runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == ::geteuid();
}

} // namespace

class SingleInstanceAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tarvel.Tarvel")
public:
    explicit SingleInstanceAdaptor(SingleInstance *instance, QObject *host)
        : QDBusAbstractAdaptor(host)
        , m_instance(instance) {}
public Q_SLOTS:
    void Reopen() {
        // After the reply, so that the caller can exit at once.
        QTimer::singleShot(0, m_instance, &SingleInstance::reopenRequested);
    }

private:
    SingleInstance *m_instance;
};

SingleInstance::SingleInstance(QObject *parent)
    : SingleInstance(QDBusConnection::sessionBus(), defaultSocketPath(),
                     QString::fromLatin1(kServiceName), parent) {}

SingleInstance::SingleInstance(std::optional<QDBusConnection> bus, QString socketPath,
                               QString serviceName, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_socketPath(std::move(socketPath))
    , m_serviceName(std::move(serviceName)) {}

SingleInstance::~SingleInstance() {
    if (m_ownsName) {
        m_bus->unregisterObject(QString::fromLatin1(kObjectPath));
        m_bus->unregisterService(m_serviceName);
    }
}

QString SingleInstance::defaultSocketPath() {
    // Qt answers the runtime folder only when it is this user's and private. A shared path
    // in the temporary folder could be taken first by another user, and every start would
    // then give way to it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return privateSocketPath(QDir::tempPath());
    return QDir(folder).filePath(QStringLiteral("tarvel.socket"));
}

QString SingleInstance::privateSocketPath(const QString &base) {
    const QString folder =
        QDir(base).filePath(QStringLiteral("tarvel-%1").arg(qulonglong(::geteuid())));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
    // Opened without following a link, so the folder checked is the one kept.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    const bool ours = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) &&
                      info.st_uid == ::geteuid() &&
                      ((info.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours ? QDir(folder).filePath(QStringLiteral("tarvel.socket")) : QString();
}

SingleInstance::Role SingleInstance::claim(std::chrono::milliseconds timeout) {
    if (m_bus && m_bus->isConnected() && m_bus->interface()) return claimOnBus(timeout);
    return claimOnSocket(timeout);
}

SingleInstance::Role SingleInstance::claimOnBus(std::chrono::milliseconds timeout) {
    auto *host = new QObject(this);
    new SingleInstanceAdaptor(this, host);
    // Register the object first: a second instance may call as soon as the name is ours.
    m_bus->registerObject(QString::fromLatin1(kObjectPath), host, QDBusConnection::ExportAdaptors);
    const auto reply = m_bus->interface()->registerService(
        m_serviceName, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return Role::primary;
    }
    m_bus->unregisterObject(QString::fromLatin1(kObjectPath));
    delete host;

    const QDBusMessage call =
        QDBusMessage::createMethodCall(m_serviceName, QString::fromLatin1(kObjectPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Reopen"));
    // Waits in an event loop of its own, so that a first instance in this same process
    // (as in tests) can answer.
    QDBusPendingCallWatcher watcher(m_bus->asyncCall(call, int(timeout.count())));
    QEventLoop loop;
    connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) loop.exec();
    if (watcher.isError())
        qWarning("tarvel: the running instance did not answer: %s",
                 qPrintable(watcher.error().message()));
    // Even unanswered, the name has an owner: a second copy must not start.
    return Role::secondary;
}

SingleInstance::Role SingleInstance::claimOnSocket(std::chrono::milliseconds timeout) {
    if (m_socketPath.isEmpty()) {
        qWarning("tarvel: no private folder for the single-instance socket");
        return Role::primary;
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(int(timeout.count()))) {
        if (peerIsThisUser(socket.socketDescriptor())) {
            socket.write(kReopenCommand);
            socket.waitForBytesWritten(int(timeout.count()));
            socket.disconnectFromServer();
            return Role::secondary;
        }
        qWarning("tarvel: %s is held by another user", qPrintable(m_socketPath));
        socket.abort();
    }
    // Nobody listens: a socket file left by a crashed instance is in the way.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        qWarning("tarvel: cannot listen on %s: %s", qPrintable(m_socketPath),
                 qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return Role::primary;
}

void SingleInstance::serve() {
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        const auto drop = [client] {
            client->abort();
            client->deleteLater();
        };
        // The server's children are the clients it still serves, this one included.
        const qsizetype served =
            m_server->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly).size();
        if (served > kMaxClients || !peerIsThisUser(client->socketDescriptor())) {
            drop();
            continue;
        }
        client->setReadBufferSize(kReopenCommand.size());
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        QTimer::singleShot(kClientTimeout, client, drop);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            if (!client->canReadLine() && client->bytesAvailable() < kReopenCommand.size())
                return; // more to come
            // Only the one command counts; anything else is dropped.
            if (client->readLine(kReopenCommand.size() + 1) == kReopenCommand)
                Q_EMIT reopenRequested();
            client->disconnectFromServer();
        });
    }
}

} // namespace tarvel

#include "SingleInstance.moc"
