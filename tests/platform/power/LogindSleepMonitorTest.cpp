/*
 * Plays the sleep signals of logind on a bus and counts how often the monitor reports a wake-up.
 * The fixture takes the logind name, hands its own connection to the monitor and sends
 * PrepareForSleep over it. Delivery is asynchronous, so the test lets the event loop run after
 * each step before it checks the count.
 */
#include "platform/power/LogindSleepMonitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

// logind is played on the session bus (scripts/test runs a private one), under its own
// name, so the monitor's sender match is exercised too.
class LogindSleepMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bus = QDBusConnection::sessionBus();
        if (!m_bus.isConnected()) GTEST_SKIP() << "no session bus";
        if (!m_bus.registerService(QStringLiteral("org.freedesktop.login1")))
            GTEST_SKIP() << "cannot own the logind name on this bus";
    }
    // GoogleTest also runs this after SetUp has skipped the test, so there may be no connection.
    void TearDown() override {
        if (m_bus.isConnected()) m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
    }

    // logind sends true before going to sleep and false after waking.
    void prepareForSleep(bool sleeping) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                                 QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        ASSERT_TRUE(m_bus.send(signal));
    }

    // Runs the event loop for the given time. A plain sleep would leave the signals undelivered.
    static void spin(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // QDBusConnection has no default constructor; SetUp assigns the real one.
    QDBusConnection m_bus{QString()};
};

TEST_F(LogindSleepMonitorTest, WokeOnlyWhenSleepEnds) {
    LogindSleepMonitor monitor(m_bus);
    int woke = 0;
    QObject::connect(&monitor, &SleepMonitor::woke, [&] { ++woke; });
    spin(50); // the match rule reaches the bus
    prepareForSleep(true);
    spin(100);
    EXPECT_EQ(woke, 0);
    prepareForSleep(false);
    spin(100);
    EXPECT_EQ(woke, 1);
}

TEST(LogindSleepMonitorNoBus, QuietlyAbsentWithoutABus) {
    const QDBusConnection none(QStringLiteral("tarvel-no-bus"));
    ASSERT_FALSE(none.isConnected());
    LogindSleepMonitor monitor(none);
    int notices = 0;
    QObject::connect(&monitor, &SleepMonitor::woke, [&] { ++notices; });
    QObject::connect(&monitor, &SleepMonitor::clockChanged, [&] { ++notices; });
    EXPECT_EQ(notices, 0);
}

} // namespace
} // namespace tarvel
