/*
 * Starts several SingleInstance objects side by side and checks which one becomes the primary, and
 * that a later start makes the first one emit reopenRequested. The fixture gives every test a
 * private bus, a temporary folder for the socket and one service name, so the instances of a test
 * compete only with each other. Passing a connection takes the way over the bus, passing
 * std::nullopt the way over the local socket. The parameterised suite at the end covers the folder
 * that privateSocketPath makes or refuses.
 */
#include "platform/instance/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

    // The instances are locals of the test bodies, so they are gone before the bus and the folder
    // are torn down.
    test::PrivateBus m_bus;
    QTemporaryDir m_dir;
    const QString m_service = QStringLiteral("app.tarvel.TarvelTest");
};

TEST_F(SingleInstanceTest, TheSecondFindsTheFirstOverTheBusAndAsksItToReopen) {
    ASSERT_TRUE(busConnection(QStringLiteral("first")).isConnected())
        << "dbus-daemon did not start";
    // Held by pointer so that the test can end this instance half way through with reset().
    auto first = std::make_unique<SingleInstance>(busConnection(QStringLiteral("first")),
                                                  socketPath(), m_service);
    int reopened = 0;
    QObject::connect(first.get(), &SingleInstance::reopenRequested, [&] { ++reopened; });
    ASSERT_EQ(first->claim(), Role::primary);

    // A bus name belongs to one connection, so each instance gets a connection of its own, as
    // separate processes would have.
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
    // The lambda writes secondRole by reference, so the variable may only be read after the thread
    // has ended. It starts out as primary, so a thread that never got to claim() fails the check
    // below.
    std::unique_ptr<QThread> second(QThread::create([&] {
        SingleInstance instance(std::nullopt, socketPath(), m_service);
        secondRole = instance.claim();
    }));
    second->start();
    // Waiting here keeps this thread's events running, which the first needs to answer. A bare
    // second->wait() would block both sides.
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
    // The role alone doesn't show that the first is listening, so a real connection is made over
    // the path where the plain file was.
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
    // The result is left unused: the test gives the word up to a second to have an effect and then
    // looks only at the count.
    waitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }, 1000);
    EXPECT_EQ(reopened, 0);
}

TEST_F(SingleInstanceTest, IdleClientsAreDroppedAndOnlyAFewAreServedAtOnce) {
    SingleInstance first(std::nullopt, socketPath(), m_service);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
    ASSERT_EQ(first.claim(), Role::primary);
    const auto connected = [](QLocalSocket &s) {
        return s.state() == QLocalSocket::ConnectedState;
    };
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // The <= makes one client more than kMaxClients, and that last one is the surplus client.
    for (int i = 0; i <= SingleInstance::kMaxClients; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(socketPath());
        // This holds for the surplus client too, because the system completes the connection
        // before the server gets to turn it away.
        ASSERT_TRUE(idle.back()->waitForConnected(1000));
    }
    // The one too many goes at once, the others when their time is up.
    const int timeout = int(SingleInstance::kClientTimeout.count());
    // Half the timeout is too short for the idle limit to be the cause, so a drop in this time
    // must come from the limit on clients.
    EXPECT_TRUE(waitUntil([&] { return !connected(*idle.back()); }, timeout / 2));
    for (int i = 0; i < SingleInstance::kMaxClients; ++i)
        EXPECT_TRUE(connected(*idle[size_t(i)])) << i;
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::none_of(idle.begin(), idle.end(), [&](auto &s) { return connected(*s); });
        },
        timeout * 2));

    // A client that speaks is still heard afterwards.
    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write("reopen\n");
    client.flush();
    EXPECT_TRUE(waitUntil([&] { return reopened == 1; }));
}

// One state of the folder before the call. The name becomes part of the test's name, so it has to
// be unique and without spaces or punctuation.
struct FolderCase {
    const char *name;
    std::function<void(const QString &folder)> prepare;
    bool usable;
};

class SingleInstanceFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SingleInstanceFolderTest, TheSocketLivesInAPrivateFolderOfOurOwn) {
    QTemporaryDir base;
    // The folder carries the effective user id, so user 1000 gets tarvel-1000 below the base.
    const QString folder = base.filePath(QStringLiteral("tarvel-%1").arg(::geteuid()));
    GetParam().prepare(folder);
    const QString path = SingleInstance::privateSocketPath(base.path());
    if (!GetParam().usable) {
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
        return;
    }
    EXPECT_EQ(path, folder + QStringLiteral("/tarvel.socket"));
    // lstat doesn't follow links, so a link to a folder would not pass as a folder here.
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask leaves only the permission bits. A folder made beforehand with 0777, or 0755 under
    // a umask of 022, must also end up as 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

const FolderCase kFolderCases[] = {
    {"Made", [](const QString &) {}, true},
    {"OursButOpenIsClosed",
     [](const QString &folder) { ::mkdir(QFile::encodeName(folder).constData(), 0777); }, true},
    {"ALinkIsRefused",
     [](const QString &folder) {
         // The link points to a real folder, so a refusal can't be put down to a missing target.
         QDir().mkpath(folder + QStringLiteral(".elsewhere"));
         QFile::link(folder + QStringLiteral(".elsewhere"), folder);
     },
     false},
    {"AFileIsRefused",
     [](const QString &folder) {
         QFile file(folder);
         (void)file.open(QIODevice::WriteOnly);
     },
     false},
};
INSTANTIATE_TEST_SUITE_P(Cases, SingleInstanceFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
