/*
 * Spreads events and reminders over a run of days and orders them within each day. `buildAgenda`
 * takes the day limits from `dayBounds`, files each event under the days it touches and each
 * reminder under the one day `reminderDay` gives, then joins the lists into rows. The limits are
 * kept as dates and as milliseconds at matching indexes, so an index found in one list is valid in
 * the other.
 */
#include "core/calendar/Agenda.h"

#include "core/text/Timestamp.h"

#include <algorithm>
#include <utility>

namespace tarvel {

namespace {

// Code-point order: plain QString comparison orders UTF-16 units, which misplaces characters
// above the surrogate range against those written with surrogate pairs.
bool codePointLess(const QString &a, const QString &b) {
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

int priorityRank(int priority) {
    // Priority 0 stands for none, so it ranks as 10, behind 1 to 9.
    return priority == 0 ? 10 : priority;
}

} // namespace

QString AgendaRow::id() const {
    if (const auto *reminder = std::get_if<ReminderPtr>(&item))
        return QStringLiteral("r|") + (*reminder)->calendarItemIdentifier;
    const EventPtr &event = std::get<EventPtr>(item);
    // The day tells apart the rows of one event that spans several days; the start tells apart
    // events that share an identifier on the same day.
    return timestampText(day) + u'|' + event->calendarItemIdentifier() + u'|' +
           timestampText(event->startDate());
}

EventPtr AgendaRow::event() const {
    const auto *event = std::get_if<EventPtr>(&item);
    return event ? *event : nullptr;
}

ReminderPtr AgendaRow::reminder() const {
    const auto *reminder = std::get_if<ReminderPtr>(&item);
    return reminder ? *reminder : nullptr;
}

QList<AgendaDay> buildAgenda(const UserCalendar &calendar, const QDateTime &firstDay, int length,
                             const QDateTime &today, QList<EventPtr> events,
                             const QList<ReminderPtr> &reminders) {
    const DayBounds window = dayBounds(calendar, firstDay, length);
    const QList<QDateTime> &bounds = window.starts;
    const QList<qint64> &boundsMs = window.msecs;
    const QDate firstDate = calendar.date(firstDay);

    QList<QList<EventPtr>> eventsByDay(length);
    // Records are moved, not copied, into their last day: most have only one.
    for (EventPtr &event : events) {
        const qint64 start = event->startMSecs();
        const qint64 end = event->endMSecs();
        // An event that began earlier and ended by the first midnight is skipped; the second test
        // keeps one without duration that stands exactly on that midnight.
        if (!(end > boundsMs[0] || start >= boundsMs[0])) continue;
        // The first day at or after the start's day: the day bounds are sorted.
        qsizetype first =
            std::upper_bound(boundsMs.begin(), boundsMs.end(), start) - boundsMs.begin() - 1;
        // A start before the window gives -1 and counts from day 0; one at or past the last bound
        // gives `length`, so the loop below does not run.
        first = std::max<qsizetype>(0, first);
        qsizetype last = first;
        while (last < length && occursBetween(start, end, boundsMs[last], boundsMs[last + 1]))
            ++last;
        // `last` is one past the final day. Monday 22:00 to Wednesday 02:00 in a three-day window
        // from Monday gives first 0 and last 3: days 0 and 1 get copies, and day 2 takes the
        // record itself.
        for (qsizetype index = first; index + 1 < last; ++index)
            eventsByDay[index].append(event);
        if (last > first) eventsByDay[last - 1].append(std::move(event));
    }

    QList<QList<ReminderPtr>> remindersByDay(length);
    for (const ReminderPtr &reminder : reminders) {
        const auto day = reminderDay(calendar, *reminder, today);
        if (!day) continue;
        const qint64 index = firstDate.daysTo(calendar.date(*day));
        // `reminderDay` can return `today` unchanged, so `today` must be a start of day in this
        // calendar: with another time of day, the comparison with the bound drops the overdue
        // reminders.
        if (index >= 0 && index < length && bounds[index] == *day)
            remindersByDay[index].append(reminder);
    }

    QList<AgendaDay> agenda;
    for (int i = 0; i < length; ++i) {
        QList<EventPtr> &dayEvents = eventsByDay[i];
        QList<ReminderPtr> &dayReminders = remindersByDay[i];
        if (i > 0 && dayEvents.isEmpty() && dayReminders.isEmpty()) continue;
        std::stable_sort(
            dayReminders.begin(), dayReminders.end(),
            [](const ReminderPtr &a, const ReminderPtr &b) { return reminderOrder(*a, *b); });
        AgendaDay day{bounds[i], {}};
        day.rows.reserve(dayEvents.size() + dayReminders.size());
        for (EventPtr &event : dayEvents) {
            if (event->isAllDay()) day.rows.append(AgendaRow{bounds[i], std::move(event)});
        }
        for (ReminderPtr &reminder : dayReminders)
            day.rows.append(AgendaRow{bounds[i], std::move(reminder)});
        for (EventPtr &event : dayEvents) {
            // The all-day pass moved its records out and left null pointers behind, so the pointer
            // is tested before it is used.
            if (event && !event->isAllDay())
                day.rows.append(AgendaRow{bounds[i], std::move(event)});
        }
        agenda.append(std::move(day));
    }
    return agenda;
}

DayBounds dayBounds(const UserCalendar &calendar, const QDateTime &first, int days) {
    DayBounds bounds;
    bounds.starts.reserve(days + 1);
    bounds.msecs.reserve(days + 1);
    // The limit is inclusive: 7 days give 8 starts, the last one closing day 6, so index + 1 can
    // be read for each day.
    for (int i = 0; i <= days; ++i) {
        bounds.starts.append(calendar.startOfDayAfter(first, i));
        bounds.msecs.append(bounds.starts.constLast().toMSecsSinceEpoch());
    }
    return bounds;
}

bool occursOn(const UserCalendar &calendar, const Event &event, const QDateTime &day) {
    // `day` serves as the lower limit just as it is passed, so it must be a start of day.
    return occursBetween(event.startDate().toMSecsSinceEpoch(), event.endDate().toMSecsSinceEpoch(),
                         day.toMSecsSinceEpoch(),
                         calendar.startOfDayAfter(day, 1).toMSecsSinceEpoch());
}

std::optional<QDateTime> reminderDay(const UserCalendar &calendar, const Reminder &reminder,
                                     const QDateTime &today) {
    if (reminder.isCompleted) {
        if (!reminder.completionDate) return std::nullopt;
        return calendar.startOfDay(*reminder.completionDate);
    }
    if (!reminder.dueDateComponents || !reminder.dueDateComponents->date.isValid())
        return std::nullopt;
    const QDateTime due = calendar.startOfDay(reminder.dueDateComponents->date);
    if (!due.isValid()) return std::nullopt;
    // Due on the 3rd with today the 5th, the reminder is listed on the 5th; due on the 8th, it
    // stays on the 8th.
    return std::max(due, today);
}

bool reminderOrder(const Reminder &a, const Reminder &b) {
    if (a.isCompleted != b.isCompleted) return !a.isCompleted;
    const int rankA = priorityRank(a.priority);
    const int rankB = priorityRank(b.priority);
    if (rankA != rankB) return rankA < rankB;
    return codePointLess(a.title, b.title);
}

bool isBirthday(const Event &event) {
    // A timed event titled "Birthday dinner" ends here, whatever its calendar.
    if (!event.isAllDay()) return false;
    const auto birthday = QLatin1String("birthday");
    if (event.calendar() && event.calendar()->type == CalendarType::birthday) return true;
    if (event.title().contains(birthday, Qt::CaseInsensitive)) return true;
    return event.calendar() && event.calendar()->title.contains(birthday, Qt::CaseInsensitive);
}

} // namespace tarvel
