#pragma once

#include "core/calendar/UserCalendar.h"
#include "platform/calendar/EventStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QTimer;

namespace tarvel {

class AppSettings;
class Clock;
class SleepMonitor;
struct EventDraft;
struct ParsedEvent;

// The single gateway to the platform calendar store: access, change listeners, queries and
// edits. Main thread only; the store's worker-thread answers are handed back as queued calls.
class CalendarStore final : public QObject {
    Q_OBJECT
public:
    enum class Access { notDetermined, granted, denied };
    Q_ENUM(Access)

    // A refused edit of an existing event.
    enum class EditError { notYours, readOnly };
    Q_ENUM(EditError)
    [[nodiscard]] static QString description(EditError error);

    // Why an edit failed: our own refusal, or the platform store's error passed on unchanged.
    struct Failure {
        std::variant<EditError, StoreError> reason;
        [[nodiscard]] QString description() const;
        friend bool operator==(const Failure &, const Failure &) = default;
    };

    // The status item's choice: an event under way (`now`) or one to come (`next`).
    struct Headline {
        enum class Kind { now, next };
        Kind kind = Kind::next;
        EventPtr event;
        friend bool operator==(const Headline &, const Headline &) = default;
    };

    struct Interval {
        QDateTime start;
        QDateTime end;
        friend bool operator==(const Interval &, const Interval &) = default;
    };

    CalendarStore(EventStore &eventStore, AppSettings &settings, const Clock &clock,
                  UserCalendar calendar, QObject *parent = nullptr);
    ~CalendarStore() override;
    Q_DISABLE_COPY_MOVE(CalendarStore)

    // --- access, listeners and start

    // Called once at launch, after the listeners are registered.
    void start();
    // Re-reads both authorisation states; offers the calendars for seeding while granted.
    // Does not bump.
    void refreshAccess();
    // Raises the version and runs every listener, in registration order.
    void bump();
    // Asks for events access (start, and the access screen's button); the answer re-reads
    // the states and bumps on the main thread.
    void requestAccess();
    void requestRemindersAccessIfNeeded();
    // Listeners are never removed: a listener holds its owner weakly.
    void addListener(std::function<void()> listener);
    // Re-arms the day-change timer when the machine wakes or the clock jumps, and looks
    // whether the system's zone changed.
    void setSleepMonitor(SleepMonitor *monitor);
    // Where the system's zone is read; by default Qt's system zone, which follows TZ and
    // the target of /etc/localtime. Read at every wake, clock or zone notice and bump.
    using ZoneSource = std::function<QTimeZone()>;
    void setZoneSource(ZoneSource source);

    [[nodiscard]] Access access() const { return m_access; }
    [[nodiscard]] Access remindersAccess() const { return m_remindersAccess; }
    [[nodiscard]] qint64 version() const { return m_version; }
    [[nodiscard]] const QList<ReminderPtr> &reminders() const { return m_reminders; }
    [[nodiscard]] EventStore &eventStore() const { return m_eventStore; }
    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    // The calendar of the zone the system is in now; `calendarChanged` tells when the zone
    // changed (first weekday and locale are kept).
    [[nodiscard]] const UserCalendar &userCalendar() const { return m_calendar; }

    // --- queries

    // The events overlapping [start, end): no cancelled or declined ones, only the active
    // set's calendars unless `allCalendars`, all-day first then by start and title, without
    // copies of one meeting found in several calendars.
    [[nodiscard]] QList<EventPtr> events(const QDateTime &start, const QDateTime &end,
                                         bool allCalendars) const;
    // What the store holds for [start, end) now, for a reader that must not see later
    // changes; null without access.
    [[nodiscard]] EventSnapshotPtr snapshot(const QDateTime &start, const QDateTime &end) const;
    // As above, over a snapshot and only the items `accept` takes. The items sharing a title
    // with a taken one must be taken too, so that copies are told apart as above.
    [[nodiscard]] QList<EventPtr> events(const EventSnapshot &snapshot, const QDateTime &start,
                                         const QDateTime &end, bool allCalendars,
                                         const ItemFilter &accept) const;
    // Invitations of the next 30 days the user has not answered.
    [[nodiscard]] QList<EventPtr> pendingInvites(const QDateTime &now) const;
    // The same, among `fetched`: what `events` gave for a range holding the next 30 days.
    [[nodiscard]] static QList<EventPtr> pendingInvites(const QDateTime &now,
                                                        const QList<EventPtr> &fetched);
    [[nodiscard]] static QDateTime inviteWindowEnd(const QDateTime &now);
    // The records of `fetched` a query for [start, end) gives, in the same order: one query
    // over a range serves several readers of parts of it.
    [[nodiscard]] static QList<EventPtr> within(const QList<EventPtr> &fetched,
                                                const QDateTime &start, const QDateTime &end);
    // Fetches the reminders of the range in the background when the held ones are stale or
    // for another range; `reminders()` changes and the listeners run when it is done.
    void loadReminders(const QDateTime &start, const QDateTime &end, const QDateTime &today);
    [[nodiscard]] std::optional<Headline> menuBarEvent(const QDateTime &now) const;
    // The call the join command opens; null when there is none.
    [[nodiscard]] EventPtr nextCall(const QDateTime &now) const;

    // --- edits: each commits at once, bumps only after the store accepted it, and leaves
    // the shared record as it was when it fails.

    [[nodiscard]] std::optional<EditError> editError(const Event &event) const;
    [[nodiscard]] std::expected<EventPtr, Failure> create(const ParsedEvent &parsed);
    [[nodiscard]] std::expected<void, Failure> update(const EventPtr &event,
                                                      const ParsedEvent &parsed);
    [[nodiscard]] std::expected<void, Failure> save(const EventPtr &event, const EventDraft &draft);
    // Moves by `days` calendar days (wall-clock time and all-day days kept across
    // daylight-saving changes), then by `seconds`.
    [[nodiscard]] std::expected<void, Failure> shift(const EventPtr &event, double seconds,
                                                     int days = 0);
    [[nodiscard]] std::expected<void, Failure> deleteEvent(const EventPtr &event);
    [[nodiscard]] std::expected<void, Failure> toggleCompleted(const ReminderPtr &reminder);

    // Event calendars that allow changes, by title (locale-aware, ignoring case; stable).
    [[nodiscard]] QList<CalendarPtr> writableCalendars() const;
    // The first writable calendar titled exactly `name`; null when none or no name.
    [[nodiscard]] CalendarPtr writableCalendar(const std::optional<QString> &name) const;

signals:
    void accessChanged();
    void remindersAccessChanged();
    void remindersChanged();
    void versionChanged();
    // Emitted before the bump that follows a zone change.
    void calendarChanged();

private:
    [[nodiscard]] QList<EventPtr> shown(QList<EventPtr> found, bool allCalendars) const;
    void setAccess(Access access);
    void setRemindersAccess(Access access);
    void setReminders(QList<ReminderPtr> reminders);
    void setVersion(qint64 version);
    void callListeners();
    void onEventsAccessAnswered();
    void onRemindersAccessAnswered();
    void fetchReminderStep(quint64 generation, QList<ReminderPredicate> predicates, qsizetype index,
                           std::shared_ptr<QList<ReminderPtr>> found);
    void finishReminderFetch(quint64 generation, const QList<ReminderPtr> &found);
    void checkDay();
    void armDayTimer();
    // Takes the system's zone when it changed; true then.
    bool followSystemZone();
    [[nodiscard]] std::expected<void, Failure> commit(const EventPtr &event, Event &&edited);
    // Runs a write of ours; the store's own notice of it then bumps nothing again.
    [[nodiscard]] std::expected<void, StoreError>
    write(const std::function<std::expected<void, StoreError>()> &write);

    EventStore &m_eventStore;
    AppSettings &m_settings;
    const Clock &m_clock;
    UserCalendar m_calendar;
    Access m_access = Access::notDetermined;
    Access m_remindersAccess = Access::notDetermined;
    QList<ReminderPtr> m_reminders;
    std::optional<Interval> m_reminderInterval;
    bool m_remindersDirty = true;
    // Raised at every fetch start, so only the newest fetch may publish.
    quint64 m_reminderGeneration = 0;
    qint64 m_version = 0;
    QList<std::function<void()>> m_listeners;
    QTimer *m_dayTimer = nullptr;
    QDate m_today;
    ZoneSource m_zoneSource;
    QByteArray m_systemZoneID; // as last read from the zone source
    bool m_started = false;
    // From a write of ours until the event loop has delivered the store's notice of it.
    bool m_writeShown = false;
};

} // namespace tarvel
