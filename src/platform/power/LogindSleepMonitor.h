#pragma once

#include "platform/power/SleepMonitor.h"

#include <QDBusConnection>

class QSocketNotifier;

namespace tarvel {

// Wake from logind's PrepareForSleep(false) and zone changes from timedated, both on the
// system bus; clock jumps from a timer file descriptor that the kernel cancels when the
// wall clock is set. Without a system bus only the clock watch works.
class LogindSleepMonitor final : public SleepMonitor {
    Q_OBJECT
public:
    explicit LogindSleepMonitor(QObject *parent = nullptr);
    // For tests: listen on another bus.
    LogindSleepMonitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~LogindSleepMonitor() override;
    Q_DISABLE_COPY_MOVE(LogindSleepMonitor)

private slots:
    void onPrepareForSleep(bool sleeping);
    void onTimeDatePropertiesChanged(const QString &interface);

private:
    void armClockWatch();
    void onClockWatch();

    QDBusConnection m_bus;
    int m_clockFd = -1;
    QSocketNotifier *m_clockNotifier = nullptr;
};

} // namespace tarvel
