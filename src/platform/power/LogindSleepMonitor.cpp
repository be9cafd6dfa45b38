/*
 * Turns D-Bus signals and a kernel timer into the two signals of SleepMonitor. The D-Bus signals
 * arrive at slots connected by name, and a socket notifier watches the timer's descriptor from the
 * Qt event loop. The clock watch serves for one event at a time: armClockWatch() sets it up,
 * onClockWatch() reads the outcome and arms it again. If the timer cannot be created, the D-Bus
 * signals still work.
 */
#include "platform/power/LogindSleepMonitor.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tarvel {
namespace {

constexpr auto kLogindService = "org.freedesktop.login1";
constexpr auto kLogindPath = "/org/freedesktop/login1";
constexpr auto kLogindManager = "org.freedesktop.login1.Manager";
constexpr auto kTimeDateService = "org.freedesktop.timedate1";
constexpr auto kTimeDatePath = "/org/freedesktop/timedate1";
constexpr auto kPropertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace

LogindSleepMonitor::LogindSleepMonitor(QObject *parent)
    : LogindSleepMonitor(QDBusConnection::systemBus(), parent) {}

LogindSleepMonitor::LogindSleepMonitor(const QDBusConnection &bus, QObject *parent)
    : SleepMonitor(parent)
    , m_bus(bus) {
    if (m_bus.isConnected()) {
        m_bus.connect(QLatin1String(kLogindService), QLatin1String(kLogindPath),
                      QLatin1String(kLogindManager), QStringLiteral("PrepareForSleep"), this,
                      SLOT(onPrepareForSleep(bool)));
        m_bus.connect(QLatin1String(kTimeDateService), QLatin1String(kTimeDatePath),
                      QLatin1String(kPropertiesInterface), QStringLiteral("PropertiesChanged"),
                      this, SLOT(onTimeDatePropertiesChanged(QString)));
    }
    m_clockFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockFd >= 0) {
        m_clockNotifier = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
        connect(m_clockNotifier, &QSocketNotifier::activated, this,
                &LogindSleepMonitor::onClockWatch);
        armClockWatch();
    }
}

LogindSleepMonitor::~LogindSleepMonitor() {
    // The notifier goes before the descriptor is closed, so that it never watches a closed one.
    delete m_clockNotifier;
    if (m_clockFd >= 0) ::close(m_clockFd);
}

void LogindSleepMonitor::onPrepareForSleep(bool sleeping) {
    if (!sleeping) emit woke();
}

void LogindSleepMonitor::onTimeDatePropertiesChanged(const QString &interface) {
    // The slot takes just the first argument of PropertiesChanged, the interface name, so a change
    // to any timedated property counts, not only the zone.
    if (interface == QLatin1String(kTimeDateService)) emit clockChanged();
}

void LogindSleepMonitor::armClockWatch() {
    // An absolute expiry years ahead that never comes in practice; setting the clock
    // cancels it, which is what the watch is for.
    constexpr time_t kTenYears = 10 * 365 * 86'400;
    itimerspec spec{};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    spec.it_value.tv_sec = now.tv_sec + kTenYears;
    // The cancel flag works with an absolute CLOCK_REALTIME timer; the zero interval in spec makes
    // it a single expiry.
    timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void LogindSleepMonitor::onClockWatch() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(m_clockFd, &expirations, sizeof expirations);
    // Setting the clock makes the read fail with ECANCELED. Other failures, such as EAGAIN when
    // nothing is pending, neither arm nor signal.
    const bool jumped = n < 0 && errno == ECANCELED;
    // Armed again before the signal, with an expiry counted from the new time.
    if (jumped || n > 0) armClockWatch();
    if (jumped) emit clockChanged();
}

} // namespace tarvel
