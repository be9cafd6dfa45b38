/*
 * Drives the updater model over a real checker, with only its surroundings replaced: settings live
 * in memory, the feed comes from an HTTP server on the loopback interface, and opened pages are
 * collected in a list. Each test sets the stored setting first, then builds the checker and the
 * updater on top of it, because the updater reads the setting at construction. Results that need
 * the network arrive through the event loop, so those tests wait on the updater's state or on a
 * signal count.
 */
#include "models/Updater.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "WaitUntil.h"

namespace tarvel {
namespace {

class MemoryUpdateStorage final : public UpdateStorage {
public:
    std::optional<bool> automaticallyChecks() const override { return enabled; }
    void setAutomaticallyChecks(bool value) override {
        enabled = value;
        // Counted apart from the value, so a test can tell an untouched store from one that was
        // written with the value it already had.
        ++writes;
    }
    // With no date to report, and new dates dropped below, an automatic check is due as soon as
    // checks are turned on, even after a manual check in the same test.
    std::optional<QDateTime> lastCheckDate() const override { return std::nullopt; }
    void setLastCheckDate(const QDateTime &) override {}
    std::optional<bool> enabled;
    int writes = 0;
};

// Answers every request with one feed naming version 9.0.
class OneFeedServer final : public QObject {
public:
    OneFeedServer() {
        // No port is given, so the system picks a free one; url() asks the server for it
        // afterwards.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray body =
                        R"({"version":"9.0","notes":"New","url":"https://tarvel.example/get"})";
                    socket->readAll();
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending reply has been written; the disconnected
                    // signal then deletes the socket.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
};

// The checker goes through a real local HTTP server, so give it time.
constexpr int kNetworkWaitMs = 10'000;

bool waitUntil(const std::function<bool()> &condition) {
    return test::waitUntil(condition, kNetworkWaitMs);
}

class UpdaterTest : public ::testing::Test {
protected:
    // Fixture members outlive the test body, so the checker and updater built there are destroyed
    // before the storage, server and list they refer to.
    MemoryUpdateStorage m_storage;
    OneFeedServer m_server;
    QList<QUrl> m_opened;
    Updater::OpenPage opener() {
        return [this](const QUrl &url) { m_opened.append(url); };
    }
};

TEST_F(UpdaterTest, ReadsTheCheckersSettingAtConstruction) {
    m_storage.enabled = false;
    UpdateChecker checker(m_storage, m_server.url(), "1.0");
    Updater updater(checker, opener());
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_EQ(m_storage.writes, 0);
}

TEST_F(UpdaterTest, TurningChecksOnWritesTheSettingAtOnce) {
    m_storage.enabled = false;
    UpdateChecker checker(m_storage, m_server.url(), "1.0");
    Updater updater(checker, opener());
    int notified = 0;
    QObject::connect(&updater, &Updater::automaticallyChecksChanged, [&] { ++notified; });
    updater.setAutomaticallyChecks(true);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(m_storage.enabled, true);
}

TEST_F(UpdaterTest, AnEqualValueNotifiesNobodyButStillSyncsTheChecker) {
    m_storage.enabled = false;
    UpdateChecker checker(m_storage, m_server.url(), "1.0");
    Updater updater(checker, opener());
    m_storage.enabled = true; // changed behind the model's back
    int notified = 0;
    QObject::connect(&updater, &Updater::automaticallyChecksChanged, [&] { ++notified; });
    updater.setAutomaticallyChecks(false);
    EXPECT_EQ(notified, 0);
    // The updater still held false from construction, so the call changed nothing in the model,
    // yet the true in the storage had to be overwritten.
    EXPECT_EQ(m_storage.enabled, false);
}

TEST_F(UpdaterTest, AScheduledUpdateAsksForActivationAManualOneDoesNot) {
    m_storage.enabled = false;
    UpdateChecker checker(m_storage, m_server.url(), "1.0");
    Updater updater(checker, opener());
    int activations = 0;
    QObject::connect(&updater, &Updater::activationRequested, [&] { ++activations; });

    updater.checkForUpdates();
    // Checked before the event loop has run again, so the state must change within the call
    // itself.
    EXPECT_EQ(updater.state(), Updater::State::checking);
    EXPECT_EQ(updater.statusText(), QStringLiteral("Checking for updates…"));
    ASSERT_TRUE(waitUntil([&] { return updater.state() == Updater::State::updateAvailable; }));
    // One more pass of the event loop gives a late activation signal the chance to arrive before
    // the count is expected to be zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(updater.statusText(), QStringLiteral("Tarvel 9.0 is available."));

    // Leaves the found update behind, so the updateAvailable state further down can come only from
    // the scheduled check.
    updater.dismiss();
    updater.setAutomaticallyChecks(true); // never checked: due at once
    EXPECT_EQ(updater.state(), Updater::State::idle) << "a scheduled check runs unseen";
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }));
    EXPECT_EQ(updater.state(), Updater::State::updateAvailable);
}

TEST_F(UpdaterTest, OpensOnlyTheFoundPage) {
    UpdateChecker checker(m_storage, m_server.url(), "1.0");
    Updater updater(checker, opener());
    // Before any check there is no page to open, so the call must leave the list empty.
    updater.openDownloadPage();
    EXPECT_TRUE(m_opened.isEmpty());
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return updater.state() == Updater::State::updateAvailable; }));
    updater.openDownloadPage();
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://tarvel.example/get"))});
    EXPECT_EQ(updater.state(), Updater::State::idle);
}

TEST_F(UpdaterTest, AManualFailureIsShownAScheduledOneStaysQuiet) {
    UpdateChecker checker(m_storage, QUrl(QStringLiteral("http://insecure.example/f")), "1.0");
    Updater updater(checker, opener());
    updater.checkForUpdates();
    // No event loop runs between the call and this line, so the refusal of this address has to be
    // immediate and needs no network.
    EXPECT_EQ(updater.state(), Updater::State::failed);
    EXPECT_FALSE(updater.statusText().isEmpty());
    updater.dismiss();
    updater.setAutomaticallyChecks(true);
    EXPECT_EQ(updater.state(), Updater::State::idle);
}

} // namespace
} // namespace tarvel
