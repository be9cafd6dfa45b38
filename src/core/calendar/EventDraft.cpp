#include "core/calendar/EventDraft.h"

namespace tarvel {

EventDraft EventDraft::init(const Event &event) {
    EventDraft draft;
    draft.title = event.title();
    draft.isAllDay = event.isAllDay();
    draft.start = event.startDate();
    // One second back, so the end falls inside the last day and not on the next midnight.
    draft.end = event.isAllDay() ? event.endDate().addSecs(-1) : event.endDate();
    draft.location = event.location();
    // Fully encoded, so "%20" and "%2F" read back as the same link when the draft is saved.
    draft.url = event.URL().isEmpty() ? QString() : event.URL().toString(QUrl::FullyEncoded);
    draft.notes = event.notes();
    draft.calendar = event.calendar();
    return draft;
}

bool EventDraft::isValid(const UserCalendar &calendar) const {
    if (title.trimmed().isEmpty()) return false;
    if (isAllDay) return calendar.startOfDay(end) >= calendar.startOfDay(start);
    return end > start;
}

} // namespace tarvel
