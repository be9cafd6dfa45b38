#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QLocalServer;

namespace tarvel {

// Keeps one Tarvel per user session: a second start asks the first to reopen (show its
// panel) and then exits. Finds the first over the session bus, by a well-known name, or
// through a local socket in the runtime folder where there is no bus.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr auto kServiceName = "app.tarvel.Tarvel";
    static constexpr auto kObjectPath = "/app/tarvel/Tarvel";
    static constexpr auto kInterface = "app.tarvel.Tarvel";
    static constexpr std::chrono::milliseconds kDefaultTimeout{3000};
    // A client of the local socket has this long to send its one line, and only this many
    // are served at once.
    static constexpr std::chrono::milliseconds kClientTimeout{2000};
    static constexpr int kMaxClients = 4;

    enum class Role {
        primary,   // this is the running instance; reopenRequested arrives here
        secondary, // another instance runs and was asked to reopen: exit
    };

    // The session bus and the user's runtime folder.
    explicit SingleInstance(QObject *parent = nullptr);
    // For tests: a given bus connection (none for the socket only) and socket path.
    SingleInstance(std::optional<QDBusConnection> bus, QString socketPath, QString serviceName,
                   QObject *parent = nullptr);
    ~SingleInstance() override;

    [[nodiscard]] Role claim(std::chrono::milliseconds timeout = kDefaultTimeout);
    // In the runtime folder, else in a folder of our own below the temporary folder; empty
    // when neither is private to this user.
    [[nodiscard]] static QString defaultSocketPath();
    // "tarvel-<uid>/tarvel.socket" below `base`, the folder made or kept 0700 and ours;
    // empty when what is there is not a folder of ours.
    [[nodiscard]] static QString privateSocketPath(const QString &base);

Q_SIGNALS:
    void reopenRequested();

private:
    [[nodiscard]] Role claimOnBus(std::chrono::milliseconds timeout);
    [[nodiscard]] Role claimOnSocket(std::chrono::milliseconds timeout);
    void serve();

    std::optional<QDBusConnection> m_bus;
    QString m_socketPath;
    QString m_serviceName;
    QLocalServer *m_server = nullptr;
    bool m_ownsName = false;
};

} // namespace tarvel
