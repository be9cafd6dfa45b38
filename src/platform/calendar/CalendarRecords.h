#pragma once

// The store's records: plain values every layer may hold and read. The store interface
// is in EventStore.h.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace tarvel {

// The numbering follows the calendar framework the logic was first written against, so
// stored and logged codes keep their meaning.
enum class EntityType { event = 0, reminder = 1 };

enum class AuthorizationStatus {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    fullAccess = 3,
    writeOnly = 4,
};

enum class EventStatus { none = 0, confirmed = 1, tentative = 2, canceled = 3 };

enum class ParticipantStatus {
    unknown = 0,
    pending = 1,
    accepted = 2,
    declined = 3,
    tentative = 4,
    delegated = 5,
    completed = 6,
    inProcess = 7,
};

enum class CalendarType { local, calDAV, exchange, subscription, birthday };

// Only "this event" is ever used: every edit touches one occurrence.
enum class Span { thisEvent = 0, futureEvents = 1 };

struct StoreError {
    enum class Code { accessDenied, readOnly, noCalendar, conflict, notFound, io, invalid };
    Code code = Code::io;
    QString description; // shown to the user as it stands
    friend bool operator==(const StoreError &, const StoreError &) = default;
};

struct Source {
    QString sourceIdentifier;
    QString title;
    QStringList addresses; // the owner's e-mail addresses (lower case), decide isCurrentUser
    friend bool operator==(const Source &, const Source &) = default;
};
using SourcePtr = std::shared_ptr<const Source>;

struct Calendar {
    QString calendarIdentifier;
    QString title;
    QString color; // "#RRGGBB", empty when the calendar has none
    bool allowsContentModifications = true;
    CalendarType type = CalendarType::local;
    SourcePtr source; // may be null
};
using CalendarPtr = std::shared_ptr<const Calendar>;

struct Participant {
    QString name;
    QUrl url; // usually "mailto:address"
    bool isCurrentUser = false;
    ParticipantStatus participantStatus = ParticipantStatus::unknown;
    friend bool operator==(const Participant &, const Participant &) = default;
};

struct Alarm {
    std::optional<QDateTime> absoluteDate;
    double relativeOffset = 0; // seconds relative to the start; negative is before
    friend bool operator==(const Alarm &, const Alarm &) = default;
};

// Where a record came from, for the store implementation only: the item's file and the
// identity of that file when it was read, so a write never overwrites an outside change.
struct ItemRef {
    QString file;
    QByteArray stamp;
    friend bool operator==(const ItemRef &, const ItemRef &) = default;
};

// What the occurrences of one item (a series, or one moved occurrence of it) share, held
// once by the store and copied into a record only when that record is changed.
struct EventItem : QSharedData {
    QString calendarItemIdentifier; // the item's identity, shared by a series' occurrences
    QString title;                  // null when the item has no SUMMARY
    bool isAllDay = false;
    bool hasRecurrenceRules = false;
    EventStatus status = EventStatus::none;
    QList<Participant> attendees;
    std::optional<Participant> organizer;
    CalendarPtr calendar; // may be null
    QString location;
    QString notes;
    QUrl URL;
    QDateTime lastModifiedDate; // always set for stored events
    QList<Alarm> alarms;
    ItemRef itemRef;
};

// One occurrence of an event: its item's shared part and its own instants (UTC, which Qt
// keeps without an allocation; wall-clock times come from the user's calendar). Records are
// mutable and shared: the panel keeps them across reloads. Change a copy and save it, so a
// refused save leaves the shared record untouched.
class Event {
public:
    Event()
        : d(new EventItem) {}

    [[nodiscard]] const EventItem &item() const { return *d; }

    [[nodiscard]] const QString &calendarItemIdentifier() const {
        return d->calendarItemIdentifier;
    }
    [[nodiscard]] const QString &title() const { return d->title; }
    [[nodiscard]] QDateTime startDate() const { return instant(m_startMs); }
    // All-day: one second before the exclusive end midnight.
    [[nodiscard]] QDateTime endDate() const { return instant(m_endMs); }
    // The same instants as milliseconds since 1970, for code that compares many of them;
    // `noInstant` when the date is not set.
    static constexpr qint64 noInstant = std::numeric_limits<qint64>::min();
    [[nodiscard]] qint64 startMSecs() const { return m_startMs; }
    [[nodiscard]] qint64 endMSecs() const { return m_endMs; }
    [[nodiscard]] bool isAllDay() const { return d->isAllDay; }
    [[nodiscard]] EventStatus status() const { return d->status; }
    [[nodiscard]] const QList<Participant> &attendees() const { return d->attendees; }
    [[nodiscard]] const std::optional<Participant> &organizer() const { return d->organizer; }
    [[nodiscard]] const CalendarPtr &calendar() const { return d->calendar; }
    [[nodiscard]] const QString &location() const { return d->location; }
    [[nodiscard]] const QString &notes() const { return d->notes; }
    [[nodiscard]] const QUrl &URL() const { return d->URL; }
    [[nodiscard]] const QDateTime &lastModifiedDate() const { return d->lastModifiedDate; }
    [[nodiscard]] bool hasRecurrenceRules() const { return d->hasRecurrenceRules; }
    [[nodiscard]] const QList<Alarm> &alarms() const { return d->alarms; }
    // Original start of this occurrence; invalid for a new event.
    [[nodiscard]] QDateTime occurrenceDate() const { return instant(m_occurrenceMs); }
    [[nodiscard]] const ItemRef &ref() const { return d->itemRef; }

    void setCalendarItemIdentifier(const QString &value) { d->calendarItemIdentifier = value; }
    void setTitle(const QString &value) { d->title = value; }
    void setStartDate(const QDateTime &value) { m_startMs = msecs(value); }
    void setEndDate(const QDateTime &value) { m_endMs = msecs(value); }
    void setAllDay(bool value) { d->isAllDay = value; }
    void setStatus(EventStatus value) { d->status = value; }
    void setAttendees(const QList<Participant> &value) { d->attendees = value; }
    void setOrganizer(const std::optional<Participant> &value) { d->organizer = value; }
    void setCalendar(const CalendarPtr &value) { d->calendar = value; }
    void setLocation(const QString &value) { d->location = value; }
    void setNotes(const QString &value) { d->notes = value; }
    void setURL(const QUrl &value) { d->URL = value; }
    void setLastModifiedDate(const QDateTime &value) { d->lastModifiedDate = value; }
    void setHasRecurrenceRules(bool value) { d->hasRecurrenceRules = value; }
    void setAlarms(const QList<Alarm> &value) { d->alarms = value; }
    void setOccurrenceDate(const QDateTime &value) { m_occurrenceMs = msecs(value); }
    void setRef(const ItemRef &value) { d->itemRef = value; }

    // The store's way to make records: the shared part as it stands, then the instants.
    [[nodiscard]] EventItem &editItem() { return *d; }
    void setInstants(qint64 startSeconds, qint64 endSeconds, qint64 occurrenceSeconds) {
        m_startMs = startSeconds * 1000;
        m_endMs = endSeconds * 1000;
        m_occurrenceMs = occurrenceSeconds * 1000;
    }

private:
    [[nodiscard]] static QDateTime instant(qint64 ms) {
        return ms == noInstant ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    [[nodiscard]] static qint64 msecs(const QDateTime &value) {
        return value.isValid() ? value.toMSecsSinceEpoch() : noInstant;
    }

    QSharedDataPointer<EventItem> d;
    // Plain numbers: a query makes tens of thousands of records, and a QDateTime costs a
    // call to make, to compare and to destroy.
    qint64 m_startMs = noInstant;
    qint64 m_endMs = noInstant;
    qint64 m_occurrenceMs = noInstant;
};
using EventPtr = std::shared_ptr<Event>;

// Decides from an item's shared part whether a query expands it at all.
using ItemFilter = std::function<bool(const EventItem &)>;

// The store's events as they were at one moment, for a reader that queries them for a
// while (a search) and must not see later changes. Immutable; safe to hold anywhere.
class EventSnapshot {
public:
    virtual ~EventSnapshot() = default;
    // Every occurrence overlapping [start, end) of the items `accept` takes (all without
    // one), each its own record.
    [[nodiscard]] virtual QList<EventPtr> events(const QDateTime &start, const QDateTime &end,
                                                 const ItemFilter &accept = {}) const = 0;
    // The shared part of every item with occurrences in the snapshot's range, once each.
    virtual void forEachItem(const std::function<void(const EventItem &)> &visit) const = 0;
};
using EventSnapshotPtr = std::shared_ptr<const EventSnapshot>;

// A due date as the user's calendar shows it: a day, and a wall-clock time when the
// reminder has one (times are already in the user's zone).
struct DueDate {
    QDate date;
    std::optional<QTime> time;
    friend bool operator==(const DueDate &, const DueDate &) = default;
};

struct Reminder {
    QString calendarItemIdentifier;
    QString title; // null when none
    CalendarPtr calendar;
    bool isCompleted = false;
    std::optional<QDateTime> completionDate;
    std::optional<DueDate> dueDateComponents;
    int priority = 0; // 0 none, 1 high ... 9 low
    QString notes;
    QDateTime lastModifiedDate;
    ItemRef ref;
};
using ReminderPtr = std::shared_ptr<Reminder>;

struct ReminderPredicate {
    enum class Kind { incomplete, completed };
    Kind kind = Kind::incomplete;
    // incomplete: due date bounds (start may be absent: everything due up to end);
    // completed: completion date bounds.
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
};

} // namespace tarvel
