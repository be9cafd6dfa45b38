#pragma once

#include "platform/calendar/EventStore.h"
#include "platform/calendar/ZoneOffsets.h"
#include "platform/calendar/ical/IcalZone.h"
#include "platform/calendar/ical/SimpleRecurrence.h"
#include "platform/files/FileStamp.h"

#include <QByteArrayList>
#include <QSet>
#include <QTimeZone>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace tarvel {

class RecordBlocks;

// One item file, parsed once into a compact form that keeps no libical tree: the events
// (a series with its overrides) and to-dos it holds. Occurrences are expanded on demand
// for the range asked. Immutable once parsed.
class IcalItem : public std::enable_shared_from_this<IcalItem> {
public:
    struct Context {
        QString calendarIdentifier;
        CalendarPtr calendar;  // the records' calendar; may be null
        QStringList addresses; // the account owner's, lower case
        QTimeZone userZone;
        QString filePath;
        FileStamp stamp;
    };

    // A start, end or recurrence time as the file writes it.
    struct TimeValue {
        enum class Kind { date, floating, utc, zoned };
        Kind kind = Kind::floating;
        QDate date;
        QTime time;
        IcalZone zone; // for zoned

        [[nodiscard]] qint64 toUtc(const ZoneOffsets &userZone) const; // date: its midnight
    };

    struct Component {
        Event base; // the shared part, and the times once they are fixed
        TimeValue start;
        qint64 startUtc = 0;
        qint64 durationSeconds = 0;            // timed: exact seconds after the nominal days
        qint64 durationDays = 1;               // all-day
        qint64 durationNominalDays = 0;        // timed: a DURATION's days and weeks
        std::optional<TimeValue> recurrenceId; // set on an override
        std::optional<qint64> recurrenceKey;
        qint64 endUtc = 0;          // with fixed times
        bool hasFixedTimes = false; // a single event or an override: times made at load
    };

    struct Series {
        QString uid;
        std::optional<Component> master;
        std::vector<Component> overrides;
        QByteArrayList rules;
        std::vector<std::optional<SimpleRecurrence>> simpleRules; // one per rule
        std::vector<TimeValue> extraDates;                        // RDATE
        QSet<qint64> excludedKeys;                                // EXDATE
        QSet<qint64> overriddenKeys;
        int refusedRules = 0; // RRULEs left out: more than a series may have, or unbounded
        // One per rule: the instances of a COUNT rule, walked at load as wall-clock seconds
        // (Julian day * 86400 + seconds of the day), which queries read instead of walking.
        std::vector<std::vector<qint64>> walked;
        int cutRules = 0; // COUNT rules whose walk took more steps than a file may
        qint64 spanStart = 0;
        qint64 spanEnd = 0; // max for a series without end
        [[nodiscard]] bool isRecurring() const { return !rules.isEmpty() || !extraDates.empty(); }
    };

    [[nodiscard]] static std::expected<std::shared_ptr<const IcalItem>, QString>
    parse(const QByteArray &text, const Context &context);

    // Occurrences overlapping [from, to), seconds since 1970, of the components `accept`
    // takes (all when it is empty).
    void appendOccurrences(qint64 from, qint64 to, const ItemFilter &accept,
                           QList<EventPtr> &out) const;
    void appendOccurrences(qint64 from, qint64 to, const ItemFilter &accept,
                           RecordBlocks &out) const;
    // Where its occurrences may lie: none overlaps a range outside [spanStart, spanEnd).
    [[nodiscard]] qint64 spanStart() const { return m_spanStart; }
    [[nodiscard]] qint64 spanEnd() const { return m_spanEnd; }
    // Each component's shared part once.
    void forEachItem(const std::function<void(const EventItem &)> &visit) const;
    // This item with its records in another calendar (itself when already there).
    [[nodiscard]] std::shared_ptr<const IcalItem> withCalendar(const CalendarPtr &calendar) const;
    [[nodiscard]] const CalendarPtr &calendar() const { return m_calendar; }
    // One occurrence, by its series' UID and original start, as a query gives it; null when
    // the item has no such series.
    [[nodiscard]] EventPtr occurrence(const QString &uid, const QDateTime &occurrenceDate,
                                      const CalendarPtr &calendar) const;
    [[nodiscard]] const Series *series(const QString &uid) const;

    [[nodiscard]] const std::vector<Series> &allSeries() const { return m_series; }
    [[nodiscard]] const QList<Reminder> &reminders() const { return m_reminders; }
    [[nodiscard]] const QTimeZone &userZone() const { return m_user->zone(); }

    // The identifier of an item within the store, from its calendar and UID.
    [[nodiscard]] static QString itemIdentifier(const QString &calendarIdentifier,
                                                const QString &uid);
    // The key an occurrence's original start has within its series.
    [[nodiscard]] static qint64 occurrenceKey(const Series &series, const QDateTime &start,
                                              const ZoneOffsets &userZone);

    // The recurrence steps a query or a load may still take.
    struct StepBudget;

private:
    void expandMaster(const Series &series, qint64 from, qint64 to, RecordBlocks &out,
                      StepBudget &itemBudget) const;
    // False once the query has produced as many records as it may.
    [[nodiscard]] bool
    expandSimple(const Series &series, const SimpleRecurrence &rule, qint64 from, qint64 to,
                 qint64 masterKey, StepBudget &budget,
                 const std::function<bool(QDate, QTime, qint64)> &consider) const;
    void fixTimes(Component &component) const;
    [[nodiscard]] EventPtr makeRecord(const Component &component, qint64 startUtc, QDate allDayDate,
                                      std::optional<qint64> occurrenceUtc) const;
    void setTimes(Event &record, const Component &component, qint64 startUtc, QDate allDayDate,
                  std::optional<qint64> occurrenceUtc) const;

    std::shared_ptr<const ZoneOffsets> m_user;
    std::vector<Series> m_series;
    QList<Reminder> m_reminders;
    CalendarPtr m_calendar;
    qint64 m_spanStart = 0; // of all series
    qint64 m_spanEnd = 0;
};

} // namespace tarvel
