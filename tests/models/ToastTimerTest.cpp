#include "models/ToastTimer.h"

#include "core/calendar/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tarvel;
using namespace std::chrono_literals;

namespace {

// Runs the event loop for `ms` of real time.
void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class ToastTimerTest : public ::testing::Test {
protected:
    ToastTimerTest()
        : clock(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC))
        , timer(clock) {
        timer.setCheckInterval(2ms);
    }

    ManualClock clock;
    ToastTimer timer;
    int fired = 0;
    std::function<void()> count = [this] { ++fired; };
};

} // namespace

TEST_F(ToastTimerTest, WaitsForItsDeadline) {
    timer.start(3, count);
    spin(30);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer.isActive());
}

// The wall clock jumps ahead the way it does over a suspend, while Qt's timers stood still.
TEST_F(ToastTimerTest, CountsTimeSpentAsleep) {
    timer.start(3, count);
    clock.advance(3);
    spin(30);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(ToastTimerTest, RestartGivesTheNewDeadlineItsFullTime) {
    int first = 0;
    timer.start(3, [&] { ++first; });
    clock.advance(2);
    timer.start(3, count);
    clock.advance(2);
    spin(30);
    EXPECT_EQ(first + fired, 0);
    clock.advance(1);
    spin(30);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(fired, 1);
}

TEST_F(ToastTimerTest, CancelledTimerNeverFires) {
    timer.start(1, count);
    timer.cancel();
    clock.advance(5);
    spin(30);
    EXPECT_EQ(fired, 0);
}

// A clock set back by the user must not keep a toast up for an hour.
TEST_F(ToastTimerTest, ExpiresByTimeAwakeWhenTheClockIsSetBack) {
    timer.start(0.05, count);
    clock.advance(-3600);
    spin(200);
    EXPECT_EQ(fired, 1);
}

TEST_F(ToastTimerTest, CallbackMayStartTheNextToast) {
    timer.start(1, [&] {
        ++fired;
        timer.start(1, count);
    });
    clock.advance(1);
    spin(30);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(timer.isActive());
    clock.advance(1);
    spin(30);
    EXPECT_EQ(fired, 2);
}
