#pragma once

#include "core/calendar/UserCalendar.h"
#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace tarvel {

// One line of the agenda: an event on one of its days, or a reminder.
struct AgendaRow {
    using Item = std::variant<EventPtr, ReminderPtr>;
    QDateTime day; // the agenda day the row is listed under
    Item item;

    // "r|<id>" for a reminder; "<day>|<id>|<start>" for an event (timestamp texts).
    [[nodiscard]] QString id() const;
    [[nodiscard]] EventPtr event() const;       // null for a reminder row
    [[nodiscard]] ReminderPtr reminder() const; // null for an event row

    friend bool operator==(const AgendaRow &, const AgendaRow &) = default;
};

struct AgendaDay {
    QDateTime date; // a start of day
    QList<AgendaRow> rows;

    friend bool operator==(const AgendaDay &, const AgendaDay &) = default;
};

// The agenda's days from `firstDay` for `length` days: the first day always, later ones
// only when something falls on them; each day's all-day events, then its reminders, then
// its timed events. `events` are those overlapping the window, in the store's order.
[[nodiscard]] QList<AgendaDay> buildAgenda(const UserCalendar &calendar, const QDateTime &firstDay,
                                           int length, const QDateTime &today,
                                           QList<EventPtr> events,
                                           const QList<ReminderPtr> &reminders);

// An event takes place in [day, next); an instant belongs to the day that holds it. On
// milliseconds since 1970, as builders ask this of every event for every day.
[[nodiscard]] constexpr bool occursBetween(qint64 start, qint64 end, qint64 day, qint64 next) {
    if (start < next && end > day) return true;
    return start == end && start >= day && start < next;
}
[[nodiscard]] bool occursOn(const UserCalendar &calendar, const Event &event, const QDateTime &day);

// The starts of `days` + 1 days from `first`, so that day i is [bounds[i], bounds[i + 1]),
// and the same in milliseconds since 1970.
struct DayBounds {
    QList<QDateTime> starts;
    QList<qint64> msecs;
};
[[nodiscard]] DayBounds dayBounds(const UserCalendar &calendar, const QDateTime &first, int days);

// The day a reminder is listed on: a completed one on its completion day, an open one on
// its due day or today, whichever is later; none without such a day.
[[nodiscard]] std::optional<QDateTime>
reminderDay(const UserCalendar &calendar, const Reminder &reminder, const QDateTime &today);
// Open before completed, then by priority (none last), then by title in code-point order.
[[nodiscard]] bool reminderOrder(const Reminder &a, const Reminder &b);
// An all-day event of a birthday calendar, or with "birthday" in its or its calendar's title.
[[nodiscard]] bool isBirthday(const Event &event);

} // namespace tarvel
