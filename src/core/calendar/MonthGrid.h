#pragma once

#include "core/calendar/UserCalendar.h"
#include "core/look/RGB.h"
#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QList>
#include <QMap>

#include <optional>

namespace tarvel {

// The six weeks the month grid shows, with each day's dots and event count.
struct MonthGrid {
    static constexpr int kDays = 42;
    static constexpr int kMaxDots = 3;

    QList<QDateTime> days; // starts of day
    // Up to three calendar colours of the events a day holds, in the events' order.
    QMap<QDateTime, QList<RGB>> dots;
    // How many events each day holds (the dots show at most three calendars of them).
    QMap<QDateTime, int> counts;

    friend bool operator==(const MonthGrid &, const MonthGrid &) = default;
};

// The first day the grid shows for the month holding `shown`: the week's first day on or
// before the first of that month. None when `shown` has no date.
[[nodiscard]] std::optional<QDateTime> monthGridStart(const UserCalendar &calendar,
                                                      const QDateTime &shown);

// The grid from `gridStart` over `events`, those overlapping its six weeks. Birthdays,
// subscribed and holiday calendars' all-day events make no dots.
[[nodiscard]] MonthGrid buildMonthGrid(const UserCalendar &calendar, const QDateTime &gridStart,
                                       const QList<EventPtr> &events);

} // namespace tarvel
