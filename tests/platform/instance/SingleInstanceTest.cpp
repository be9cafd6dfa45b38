#include "platform/instance/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "PrivateBus.h"
#include "WaitUntil.h"

namespace tarvel {
namespace {

using Role = SingleInstance::Role;

using test::waitUntil;

class SingleInstanceTest : public ::testing::Test {
protected:
    QDBusConnection busConnection(const QString &name) { return m_bus.connect(name); }
    QString socketPath() const { return m_dir.filePath(QStringLiteral("tarvel.socket")); }

    test::PrivateBus m_bus;
    QTemporaryDir m_dir;
    const QString m_service = QStringLiteral("app.tarvel.TarvelTest");
};

TEST_F(SingleInstanceTest, TheSecondFindsTheFirstOverTheBusAndAsksItToReopen) {
    ASSERT_TRUE(busConnection(QStringLiteral("first")).isConnected())
        << "dbus-daemon did not start";
    auto first = std::make_unique<SingleInstance>(busConnection(QStringLiteral("first")),
                                                  socketPath(), m_service);
    int reopened = 0;
    QObject::connect(first.get(), &SingleInstance::reopenRequested, [&] { ++reopened; });
    ASSERT_EQ(first->claim(), Role::primary);

    SingleInstance second(busConnection(QStringLiteral("second")), socketPath(), m_service);
    EXPECT_EQ(second.claim(), Role::secondary);
    EXPECT_TRUE(waitUntil([&] { return reopened == 1; }));

    // Once the first has gone, the next start runs as the first.
    first.reset();
    SingleInstance third(busConnection(QStringLiteral("third")), socketPath(), m_service);
    EXPECT_EQ(third.claim(), Role::primary);
}

TEST_F(SingleInstanceTest, WithoutABusALocalSocketDoesTheSame) {
    SingleInstance first(std::nullopt, socketPath(), m_service);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
    ASSERT_EQ(first.claim(), Role::primary);

    // The second runs in another thread, as a second process would: the first has to
    // answer while the second waits.
    Role secondRole = Role::primary;
    std::unique_ptr<QThread> second(QThread::create([&] {
        SingleInstance instance(std::nullopt, socketPath(), m_service);
        secondRole = instance.claim();
    }));
    second->start();
    EXPECT_TRUE(waitUntil([&] { return reopened == 1 && second->isFinished(); }));
    second->wait();
    EXPECT_EQ(secondRole, Role::secondary);
}

TEST_F(SingleInstanceTest, AStaleSocketFileDoesNotBlockTheStart) {
    QFile stale(socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance first(std::nullopt, socketPath(), m_service);
    EXPECT_EQ(first.claim(), Role::primary);
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    EXPECT_TRUE(probe.waitForConnected(1000));
}

TEST_F(SingleInstanceTest, OtherWordsOnTheSocketAreIgnored) {
    SingleInstance first(std::nullopt, socketPath(), m_service);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
    ASSERT_EQ(first.claim(), Role::primary);
    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write("quit\n");
    client.flush();
    waitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }, 1000);
    EXPECT_EQ(reopened, 0);
}

} // namespace
} // namespace tarvel
