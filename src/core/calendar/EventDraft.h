#pragma once

#include "core/calendar/UserCalendar.h"
#include "platform/calendar/EventStore.h"

#include <QDateTime>
#include <QString>

namespace tarvel {

// The edit form's working copy of one event.
struct EventDraft {
    QString title;
    bool isAllDay = false;
    QDateTime start;
    // All-day: a moment inside the last day, not the midnight after it.
    QDateTime end;
    QString location;
    QString url;
    QString notes;
    CalendarPtr calendar; // the event's calendar, or the one to move it to; may be null

    friend bool operator==(const EventDraft &, const EventDraft &) = default;

    [[nodiscard]] static EventDraft init(const Event &event);
    [[nodiscard]] bool isValid(const UserCalendar &calendar) const;
};

} // namespace tarvel
