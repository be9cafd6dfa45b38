#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace tarvel::bench {

// A store shaped like a busy user's: 10,000 events (a tenth of them weekly series, some
// with moved or cancelled occurrences, some all-day, some invitations with attendees and
// alarms) in 20 calendars under 3 accounts, plus 1,000 to-dos, spread over the three years
// from a year before the anchor. Generated the same way on every run.
struct GeneratedStore {
    static constexpr int eventCount = 10'000;
    static constexpr int seriesEvery = 10; // one event in ten is a weekly series
    static constexpr int todoCount = 1'000;
    static constexpr int calendarCount = 20;
    static constexpr int accountCount = 3;

    QTemporaryDir dir;
    QString root;
    QTimeZone zone;
    QDateTime anchor;       // "now" for the benchmarks: the middle of the busy period
    QString sampleItemPath; // one timed single event, for change benchmarks
    QString sampleCalendarIdentifier;
};

[[nodiscard]] std::unique_ptr<GeneratedStore> generateStore();

} // namespace tarvel::bench
