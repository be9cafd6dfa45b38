#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <memory>
#include <mutex>
#include <vector>

namespace tarvel {

// A time zone's UTC offsets as a table of its transitions, for converting many times
// quickly: Qt's zone backend costs a few hundred nanoseconds a conversion, and a three-year
// query converts tens of thousands.
class ZoneOffsets {
public:
    explicit ZoneOffsets(const QTimeZone &zone);

    // One table per zone for the process; safe from any thread.
    [[nodiscard]] static std::shared_ptr<const ZoneOffsets> of(const QTimeZone &zone);

    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }
    [[nodiscard]] int offsetAtUtc(qint64 utcSeconds) const;
    // A wall-clock time to seconds since 1970. A time skipped by a transition moves forward
    // by the gap; a repeated time takes its first occurrence.
    [[nodiscard]] qint64 toUtc(QDate date, QTime time) const;
    [[nodiscard]] qint64 startOfDay(QDate date) const { return toUtc(date, QTime(0, 0)); }
    // The moment with this zone's offset at that moment (Qt::OffsetFromUTC).
    [[nodiscard]] QDateTime dateTime(qint64 utcSeconds) const;
    [[nodiscard]] QDate date(qint64 utcSeconds) const;

private:
    ZoneOffsets(const QTimeZone &zone, int firstYear, int endYear);
    // The table of the 400 years after this one's.
    [[nodiscard]] const ZoneOffsets &later() const;

    struct Transition {
        qint64 at;
        int offset; // from this moment on
    };
    QTimeZone m_zone;
    std::vector<Transition> m_transitions;
    qint64 m_tableStart = 0;
    qint64 m_tableEnd = 0;
    int m_offsetBefore = 0;
    quint64 m_serial = 0; // unique in the process
    mutable std::once_flag m_laterMade;
    mutable std::unique_ptr<const ZoneOffsets> m_later;
};

} // namespace tarvel
