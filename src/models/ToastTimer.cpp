/*
 * Runs a callback once a deadline passes, sleeping in short single-shot steps and measuring the
 * time left anew after each. A stored callback is what marks the timer as active.
 */
#include "models/ToastTimer.h"

#include "core/calendar/Clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvel {

ToastTimer::ToastTimer(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ToastTimer::check);
}

ToastTimer::~ToastTimer() = default;

void ToastTimer::start(double seconds, std::function<void()> onExpiry) {
    // Rounded to whole milliseconds; a negative duration becomes 0 and expires from the event
    // loop, not inside start().
    m_durationMs = std::max<qint64>(0, std::llround(seconds * 1000.0));
    m_deadline = m_clock.now().addMSecs(m_durationMs);
    m_elapsed.start();
    m_onExpiry = std::move(onExpiry);
    arm();
}

void ToastTimer::cancel() {
    m_timer->stop();
    m_onExpiry = nullptr;
}

bool ToastTimer::isActive() const {
    return m_onExpiry != nullptr;
}

void ToastTimer::setCheckInterval(std::chrono::milliseconds interval) {
    m_checkInterval = std::max(interval, std::chrono::milliseconds(1));
    // Rearmed at once, so a shorter interval also cuts the sleep already under way.
    if (isActive()) arm();
}

qint64 ToastTimer::remainingMs() const {
    const qint64 byWallClock = m_clock.now().msecsTo(m_deadline);
    const qint64 awake = m_durationMs - m_elapsed.elapsed();
    // With 5000 ms set and 1000 ms spent awake, a wall clock set back an hour still leaves 4000.
    return std::min(byWallClock, awake);
}

void ToastTimer::arm() {
    const qint64 remaining = std::max<qint64>(0, remainingMs());
    // With 2500 ms left and a 1000 ms interval, the sleeps are about 1000, 1000 and 500.
    m_timer->start(static_cast<int>(std::min<qint64>(remaining, m_checkInterval.count())));
}

void ToastTimer::check() {
    if (!isActive()) return;
    if (remainingMs() > 0) {
        arm();
        return;
    }
    // Cleared before the call, so a callback that starts a new toast is not undone.
    auto onExpiry = std::exchange(m_onExpiry, nullptr);
    onExpiry();
}

} // namespace tarvel
