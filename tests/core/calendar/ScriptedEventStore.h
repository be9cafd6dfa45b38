/*
 * Plays the platform's event store under the control of a test. Access requests and reminder
 * fetches only park their completions; answerAccess and finishFetch later run them on a
 * short-lived worker thread and wait for it, so their effects on that thread are done when the
 * call returns. Event reads and all writes answer at once from the public fields, which the test
 * sets beforehand and inspects afterwards.
 */
#pragma once

#include "platform/calendar/EventStore.h"
#include "platform/calendar/RecordSnapshot.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <thread>

namespace tarvel {

// An event store whose access answers and reminder fetches the test releases one by one,
// from a worker thread as the platform store does. Used where the order of answers
// matters; the folder store covers reading and writing real files.
class ScriptedEventStore final : public EventStore {
public:
    AuthorizationStatus eventStatus = AuthorizationStatus::notDetermined;
    AuthorizationStatus reminderStatus = AuthorizationStatus::notDetermined;
    QList<CalendarPtr> calendarList;
    QList<EventPtr> stored;
    CalendarPtr defaultCalendar;
    std::optional<StoreError> failWrites; // every write fails with this while set

    // A history of requests in order; answering one doesn't remove it.
    QList<EntityType> accessRequests;
    struct Fetch {
        ReminderPredicate predicate;
        ReminderCompletion completion;
    };
    // Entries stay after they are finished, so an index keeps naming the same fetch and fetches
    // can be finished in any order.
    QList<Fetch> fetches;
    int writes = 0;

    // Answers the oldest open access request of a type from another thread.
    void answerAccess(EntityType type, AuthorizationStatus status) {
        (type == EntityType::event ? eventStatus : reminderStatus) = status;
        // The status is already set by now, so a completion that asks for it sees the new value.
        // With no open request, only the status changes.
        const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                     [&](const auto &p) { return p.first == type; });
        if (it == m_pending.end()) return;
        auto completion = it->second;
        // Removed before the completion runs, so that a new request made from inside it is
        // appended to a consistent list.
        m_pending.erase(it);
        // The join blocks the calling thread; a completion that waits for that thread would
        // deadlock.
        std::thread([completion] { completion(true, std::nullopt); }).join();
    }

    void finishFetch(qsizetype index, std::optional<QList<ReminderPtr>> reminders) {
        // Copied so that it survives if the completion starts another fetch and the list
        // reallocates. The index must exist.
        auto completion = fetches.at(index).completion;
        std::thread([completion, reminders] { completion(reminders); }).join();
    }

    [[nodiscard]] AuthorizationStatus authorizationStatus(EntityType type) const override {
        return type == EntityType::event ? eventStatus : reminderStatus;
    }
    void requestFullAccess(EntityType type, AccessCompletion completion) override {
        accessRequests.append(type);
        m_pending.append({type, std::move(completion)});
    }
    [[nodiscard]] QList<CalendarPtr> calendars(EntityType) const override { return calendarList; }
    [[nodiscard]] QList<EventPtr> events(const QDateTime &start,
                                         const QDateTime &end) const override {
        QList<EventPtr> found;
        for (const EventPtr &e : stored) {
            // Touching isn't overlapping: for a range from 10:00 to 11:00, an event that ends at
            // 10:00 or starts at 11:00 is left out.
            if (e->startDate() < end && e->endDate() > start) found.append(e);
        }
        return found;
    }
    [[nodiscard]] EventSnapshotPtr snapshot(const QDateTime &start,
                                            const QDateTime &end) const override {
        return std::make_shared<RecordSnapshot>(events(start, end));
    }
    void fetchReminders(const ReminderPredicate &predicate,
                        ReminderCompletion completion) override {
        fetches.append({predicate, std::move(completion)});
    }
    [[nodiscard]] EventPtr newEvent() override { return std::make_shared<Event>(); }
    // Checks failWrites first, so a scripted error hides a missing calendar. Failed saves leave
    // both the event and the counter alone, and a successful one doesn't add the event to stored.
    [[nodiscard]] std::expected<void, StoreError> saveEvent(Event &event, Span) override {
        if (failWrites) return std::unexpected(*failWrites);
        if (!event.calendar())
            return std::unexpected(
                StoreError{StoreError::Code::noCalendar, QStringLiteral("No calendar.")});
        ++writes;
        if (event.calendarItemIdentifier().isEmpty())
            event.setCalendarItemIdentifier(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Moves the event's own stamp on by one second instead of reading the clock, which keeps
        // results repeatable.
        event.setLastModifiedDate(event.lastModifiedDate().addSecs(1));
        return {};
    }
    [[nodiscard]] std::expected<void, StoreError> removeEvent(const Event &event, Span) override {
        if (failWrites) return std::unexpected(*failWrites);
        ++writes;
        // Matches by address, so an equal copy removes nothing, yet the call still counts as a
        // write and succeeds.
        stored.removeIf([&](const EventPtr &e) { return e.get() == &event; });
        return {};
    }
    [[nodiscard]] std::expected<void, StoreError> saveReminder(Reminder &) override {
        if (failWrites) return std::unexpected(*failWrites);
        ++writes;
        return {};
    }
    [[nodiscard]] CalendarPtr defaultCalendarForNewEvents() const override {
        return defaultCalendar;
    }
    void refreshSourcesIfNecessary() override {}

private:
    QList<std::pair<EntityType, AccessCompletion>> m_pending;
};

} // namespace tarvel
