#pragma once

#include <QObject>

namespace tarvel {

// Tells when the machine woke from sleep or the wall clock jumped, so timers armed for a
// wall-clock moment (the next midnight) can be armed again.
class SleepMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SleepMonitor() override = default;

signals:
    void woke();
    // The wall clock was set, or the system time zone changed.
    void clockChanged();
};

} // namespace tarvel
