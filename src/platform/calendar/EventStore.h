#pragma once

#include "platform/calendar/CalendarRecords.h"

#include <QObject>

#include <expected>
#include <functional>
#include <optional>

namespace tarvel {

// The platform calendar store. Calls are made on the main thread; the two completions
// are called once each, on a worker thread. `changed` is emitted on the main thread.
class EventStore : public QObject {
    Q_OBJECT
public:
    using AccessCompletion = std::function<void(bool granted, std::optional<StoreError> error)>;
    using ReminderCompletion = std::function<void(std::optional<QList<ReminderPtr>> reminders)>;

    using QObject::QObject;
    ~EventStore() override = default;

    [[nodiscard]] virtual AuthorizationStatus authorizationStatus(EntityType type) const = 0;
    virtual void requestFullAccess(EntityType type, AccessCompletion completion) = 0;

    [[nodiscard]] virtual QList<CalendarPtr> calendars(EntityType type) const = 0;
    // Every occurrence overlapping [start, end), each its own record.
    [[nodiscard]] virtual QList<EventPtr> events(const QDateTime &start,
                                                 const QDateTime &end) const = 0;
    // What the store holds now for [start, end), kept while it changes.
    [[nodiscard]] virtual EventSnapshotPtr snapshot(const QDateTime &start,
                                                    const QDateTime &end) const = 0;
    virtual void fetchReminders(const ReminderPredicate &predicate,
                                ReminderCompletion completion) = 0;

    [[nodiscard]] virtual EventPtr newEvent() = 0;
    // On success the record is updated with what the store wrote (identifier, stamps).
    [[nodiscard]] virtual std::expected<void, StoreError> saveEvent(Event &event, Span span) = 0;
    [[nodiscard]] virtual std::expected<void, StoreError> removeEvent(const Event &event,
                                                                      Span span) = 0;
    [[nodiscard]] virtual std::expected<void, StoreError> saveReminder(Reminder &reminder) = 0;

    [[nodiscard]] virtual CalendarPtr defaultCalendarForNewEvents() const = 0;
    virtual void refreshSourcesIfNecessary() = 0;
    // The user moved to another zone: floating times and new items follow it.
    virtual void setUserZone(const QTimeZone &zone) { Q_UNUSED(zone); }
    // The folder the records live in, where the user grants or takes back access; empty
    // for a store without one.
    [[nodiscard]] virtual QString folder() const { return {}; }

signals:
    void changed();
};

} // namespace tarvel
