#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace tarvel {

class Clock;

// A one-shot deadline that keeps counting while the machine sleeps. Qt's timers run on a
// clock that stops during suspend, so the timer only wakes to look at the wall clock (and,
// in case the wall clock is set back, at the time elapsed while awake); whichever says the
// time is up first ends it. Starting again replaces the running deadline.
class ToastTimer final : public QObject {
    Q_OBJECT
public:
    explicit ToastTimer(const Clock &clock, QObject *parent = nullptr);
    ~ToastTimer() override;
    Q_DISABLE_COPY_MOVE(ToastTimer)

    // `onExpiry` runs once, on the main thread, unless the timer is cancelled or restarted.
    void start(double seconds, std::function<void()> onExpiry);
    void cancel();
    [[nodiscard]] bool isActive() const;
    // The longest sleep between two looks at the clock.
    void setCheckInterval(std::chrono::milliseconds interval);

private:
    void check();
    void arm();
    [[nodiscard]] qint64 remainingMs() const;

    const Clock &m_clock;
    QTimer *m_timer = nullptr; // child
    std::chrono::milliseconds m_checkInterval{1000};
    QDateTime m_deadline;
    QElapsedTimer m_elapsed;
    qint64 m_durationMs = 0;
    std::function<void()> m_onExpiry;
};

} // namespace tarvel
