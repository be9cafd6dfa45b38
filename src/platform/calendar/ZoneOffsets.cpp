#include "platform/calendar/ZoneOffsets.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace tarvel {

namespace {

// Calendars rarely hold anything outside these years. The zone database records no change before
// the first year, so the table's first offset holds for every earlier time: asking the zone costs
// microseconds a time, and a series walked from the year 1013 asks it ten thousand times a query.
constexpr int kFirstTableYear = 1800;
constexpr int kLastTableYear = 2100;
// After the table, the zone's last rule holds, which follows months and weekdays: it
// repeats with the calendar, every 400 years (146,097 days, whole weeks). So a second table
// of one cycle, made when first asked, answers every later time, which a series of events
// lasting a thousand years asks for tens of thousands of times a query.
constexpr int kCycleYears = 400;
constexpr qint64 kCycleSeconds = 146'097 * qint64(86'400);
constexpr qint64 kSecondsPerDay = 86'400;
// Wider than any UTC offset, so a wall-clock time's candidates lie on both sides of it.
constexpr qint64 kOffsetProbe = 16 * 3600;
const qint64 kJulianDayOf1970 = QDate(1970, 1, 1).toJulianDay();

std::atomic<quint64> tableCount = 0;

qint64 wallSeconds(QDate date, QTime time) {
    return (date.toJulianDay() - kJulianDayOf1970) * kSecondsPerDay +
           time.msecsSinceStartOfDay() / 1000;
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

ZoneOffsets::ZoneOffsets(const QTimeZone &zone)
    : ZoneOffsets(zone, kFirstTableYear, kLastTableYear) {}

ZoneOffsets::ZoneOffsets(const QTimeZone &zone, int firstYear, int endYear)
    : m_zone(zone)
    , m_serial(++tableCount) {
    const QDateTime start(QDate(firstYear, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime end(QDate(endYear, 1, 1), QTime(0, 0), Qt::UTC);
    m_tableStart = start.toSecsSinceEpoch();
    m_tableEnd = end.toSecsSinceEpoch();
    m_offsetBefore = zone.offsetFromUtc(start);
    for (const QTimeZone::OffsetData &t : zone.transitions(start, end))
        m_transitions.push_back({t.atUtc.toSecsSinceEpoch(), t.offsetFromUtc});
}

const ZoneOffsets &ZoneOffsets::later() const {
    std::call_once(m_laterMade, [this] {
        m_later.reset(new ZoneOffsets(m_zone, kLastTableYear, kLastTableYear + kCycleYears));
    });
    return *m_later;
}

std::shared_ptr<const ZoneOffsets> ZoneOffsets::of(const QTimeZone &zone) {
    // A table, once made, is never replaced: each thread keeps the ones it was given, so
    // the threads of a first load do not queue for the lock file after file.
    thread_local QHash<QByteArray, std::shared_ptr<const ZoneOffsets>> known;
    const QByteArray id = zone.id();
    if (const auto found = known.constFind(id); found != known.constEnd()) return *found;
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const ZoneOffsets>> tables;
    QMutexLocker lock(&mutex);
    auto &table = tables[id];
    if (!table) table = std::make_shared<ZoneOffsets>(zone);
    known.insert(id, table);
    return table;
}

int ZoneOffsets::offsetAtUtc(qint64 utcSeconds) const {
    if (utcSeconds < m_tableStart) return m_offsetBefore;
    if (utcSeconds >= m_tableEnd)
        return later().offsetAtUtc(m_tableEnd + (utcSeconds - m_tableEnd) % kCycleSeconds);
    // Queries ask for times close together, mostly between the same two transitions: the
    // last interval found on this thread answers them without a search. Tables are told
    // apart by serial number, as a freed table's address may be reused.
    struct Interval {
        quint64 table = 0;
        qint64 from = 0;
        qint64 to = 0;
        int offset = 0;
    };
    thread_local Interval last;
    if (last.table == m_serial && utcSeconds >= last.from && utcSeconds < last.to)
        return last.offset;
    last.table = m_serial;
    const auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), utcSeconds,
                                        [](qint64 at, const Transition &t) { return at < t.at; });
    last.from = after == m_transitions.begin() ? m_tableStart : std::prev(after)->at;
    last.to = after == m_transitions.end() ? m_tableEnd : after->at;
    last.offset = after == m_transitions.begin() ? m_offsetBefore : std::prev(after)->offset;
    return last.offset;
}

qint64 ZoneOffsets::toUtc(QDate date, QTime time) const {
    const qint64 local = wallSeconds(date, time);
    const int before = offsetAtUtc(local - kOffsetProbe);
    const int after = offsetAtUtc(local + kOffsetProbe);
    const qint64 first = local - before;
    if (offsetAtUtc(first) == before) return first;
    const qint64 second = local - after;
    if (offsetAtUtc(second) == after) return second;
    return first; // in a gap: read with the offset before it, which lands after the gap
}

QDateTime ZoneOffsets::dateTime(qint64 utcSeconds) const {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::OffsetFromUTC, offsetAtUtc(utcSeconds));
}

QDate ZoneOffsets::date(qint64 utcSeconds) const {
    const qint64 local = utcSeconds + offsetAtUtc(utcSeconds);
    return QDate::fromJulianDay(floorDiv(local, kSecondsPerDay) + kJulianDayOf1970);
}

} // namespace tarvel
