/*
 * Lays out the six weeks around a month and marks each day with event colours and a count.
 * monthGridStart finds the first cell, and its result is meant as the gridStart of buildMonthGrid.
 * That filters the events once, then tests every remaining one against each day, so an event
 * lasting several days marks them all.
 */
#include "core/calendar/MonthGrid.h"

#include "core/calendar/Agenda.h"

namespace tarvel {

namespace {

// The platform's neutral grey for events without a calendar colour.
const RGB kSystemGray{142.0 / 255.0, 142.0 / 255.0, 147.0 / 255.0};

bool countsForDots(const Event &event) {
    // Timed events count whatever their calendar; the exclusions below concern all-day events
    // only.
    if (!event.isAllDay()) return true;
    if (isBirthday(event)) return false;
    if (event.calendar()) {
        if (event.calendar()->type == CalendarType::subscription) return false;
        if (event.calendar()->title.contains(QLatin1String("holiday"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

RGB dotColor(const Event &event) {
    if (event.calendar()) {
        // A colour that does not parse falls through to grey, like a missing calendar.
        if (const auto color = RGB::initHex(event.calendar()->color)) return *color;
    }
    return kSystemGray;
}

} // namespace

std::optional<QDateTime> monthGridStart(const UserCalendar &calendar, const QDateTime &shown) {
    const QDate anchorDate = calendar.date(shown);
    if (!anchorDate.isValid()) return std::nullopt;
    const QDateTime monthStart =
        calendar.startOfDay(QDate(anchorDate.year(), anchorDate.month(), 1));
    if (!monthStart.isValid()) return std::nullopt;
    // Qt numbers Monday 1 ... Sunday 7; the weekday arithmetic uses Sunday 1 ... Saturday 7.
    const int firstWeekday = static_cast<int>(calendar.firstWeekday()) % 7 + 1;
    // Adding 7 keeps the remainder from going negative. A month starting on Wednesday (4) with
    // Monday first (2) gives a lead of 2 days.
    const int lead = (calendar.weekday(monthStart) - firstWeekday + 7) % 7;
    return calendar.startOfDayAfter(monthStart, -lead);
}

MonthGrid buildMonthGrid(const UserCalendar &calendar, const QDateTime &gridStart,
                         const QList<EventPtr> &events) {
    DayBounds bounds = dayBounds(calendar, gridStart, MonthGrid::kDays);

    struct Span {
        qint64 start;
        qint64 end;
        RGB color;
    };
    QList<Span> spans;
    spans.reserve(events.size());
    for (const EventPtr &event : events) {
        if (countsForDots(*event))
            spans.append({event->startMSecs(), event->endMSecs(), dotColor(*event)});
    }
    const QList<qint64> &boundsMs = bounds.msecs;

    MonthGrid grid;
    for (int i = 0; i < MonthGrid::kDays; ++i) {
        QList<RGB> colors;
        int count = 0;
        for (const Span &span : std::as_const(spans)) {
            if (!occursBetween(span.start, span.end, boundsMs[i], boundsMs[i + 1])) continue;
            ++count;
            if (colors.size() < MonthGrid::kMaxDots && !colors.contains(span.color))
                colors.append(span.color);
        }
        // Days without events get entries too, an empty list and 0, so each day of the grid has
        // its key.
        grid.dots.insert(bounds.starts[i], colors);
        grid.counts.insert(bounds.starts[i], count);
    }
    // The last start only closes day 42 and is no cell of the grid.
    bounds.starts.removeLast();
    grid.days = std::move(bounds.starts);
    return grid;
}

} // namespace tarvel
