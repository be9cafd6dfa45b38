/*
 * Holds the state of one search and turns it into results through an index built when the search
 * begins. A listing passes the lowercased words, the calendar limit and the current time to that
 * index. The chosen result is kept as an identifier and looked up in a new listing each time, so
 * one that no longer matches falls back to the default result. Call begin() before listing, since
 * end() leaves an empty index behind.
 */
#include "models/SearchModel.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"
#include "core/text/Timestamp.h"

#include <algorithm>

namespace tarvel {

SearchModel::SearchModel(CalendarStore &store, const Clock &clock, const UserCalendar &calendar)
    : m_store(store)
    , m_clock(clock)
    , m_calendar(calendar) {}

SearchModel::~SearchModel() = default;

void SearchModel::begin(const QDateTime &today) {
    m_index = {}; // before the next is made: each holds a snapshot of the whole range
    m_index = SearchIndex(m_store, m_calendar.addYears(today, -1), m_calendar.addYears(today, 2));
    setSearchText(QString());
    setSelectedResultID(std::nullopt);
    // Set last, so a listener to isSearchingChanged finds the new index and cleared text in place.
    // The calendar limit is not reset here or in end(), so it carries over to the next search.
    setSearching(true);
}

void SearchModel::end() {
    setSearching(false);
    setSearchText(QString());
    setSelectedResultID(std::nullopt);
    m_index = {};
}

void SearchModel::setSearching(bool searching) {
    if (searching == m_isSearching) return;
    m_isSearching = searching;
    emit isSearchingChanged();
}

void SearchModel::setSearchText(const QString &text) {
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
    setSelectedResultID(std::nullopt);
}

void SearchModel::setSearchCalendarID(const std::optional<QString> &id) {
    if (id != m_searchCalendarID) {
        m_searchCalendarID = id;
        emit searchCalendarIDChanged();
    }
    setSelectedResultID(std::nullopt);
}

void SearchModel::setSelectedResultID(const std::optional<QString> &id) {
    if (id == m_selectedResultID) return;
    m_selectedResultID = id;
    emit selectedResultIDChanged();
}

QList<CalendarPtr> SearchModel::searchCalendars() const {
    if (m_store.access() != CalendarStore::Access::granted) return {};
    QList<CalendarPtr> calendars = m_store.eventStore().calendars(EntityType::event);
    const QString &locale = m_calendar.localeName();
    // Stable, so calendars whose titles compare equal keep the order the store gave them.
    std::stable_sort(calendars.begin(), calendars.end(),
                     [&](const CalendarPtr &a, const CalendarPtr &b) {
                         return localizedCaseInsensitiveCompare(a->title, b->title, locale) < 0;
                     });
    return calendars;
}

std::optional<QString> SearchModel::searchScope() const {
    if (!m_searchCalendarID) return std::nullopt;
    // Looked up on each call while m_searchCalendarID stays set, so the limit applies again if the
    // calendar comes back.
    const QList<CalendarPtr> calendars = m_store.eventStore().calendars(EntityType::event);
    const bool exists = std::any_of(calendars.begin(), calendars.end(), [&](const CalendarPtr &c) {
        return c->calendarIdentifier == *m_searchCalendarID;
    });
    return exists ? m_searchCalendarID : std::nullopt;
}

QList<EventPtr> SearchModel::searchResults() const {
    // Runs of spaces yield no empty words: " Team  lunch" becomes "team" and "lunch", and spaces
    // alone give an empty list.
    const QStringList words = m_searchText.toLower().split(u' ', Qt::SkipEmptyParts);
    return m_index.results(words, searchScope(), m_clock.now());
}

EventPtr SearchModel::defaultSearchResult(const QList<EventPtr> &results) const {
    if (results.isEmpty()) return nullptr;
    const QDateTime moment = m_clock.now();
    const auto coming = std::find_if(results.begin(), results.end(), [&](const EventPtr &event) {
        // An event ending at this very moment still counts as coming.
        return event->endDate() >= moment;
    });
    return coming != results.end() ? *coming : results.constLast();
}

EventPtr SearchModel::selectedSearchResult() const {
    return selectedAmong(searchResults());
}

EventPtr SearchModel::selectedAmong(const QList<EventPtr> &results) const {
    if (results.isEmpty()) return nullptr;
    if (m_selectedResultID) {
        for (const EventPtr &event : results) {
            if (searchResultID(*event) == *m_selectedResultID) return event;
        }
    }
    return defaultSearchResult(results);
}

QString SearchModel::searchResultID(const Event &event) {
    // The start tells apart occurrences that share an item identifier. It also means that an event
    // moved to another time gets a new ID, and a choice made before the move no longer matches.
    return event.calendarItemIdentifier() + u'|' + timestampText(event.startDate());
}

void SearchModel::moveSearchSelection(int delta) {
    const QList<EventPtr> results = searchResults();
    if (results.isEmpty()) return;
    // The selected result is one of these records, so it is found by identity.
    const auto at = std::find(results.begin(), results.end(), selectedAmong(results));
    const qsizetype current = at != results.end() ? at - results.begin() : 0;
    // Stops at both ends instead of wrapping: with 5 results, +1 from index 4 stays at 4. With
    // nothing chosen, the step counts from the default result.
    const qsizetype target = std::clamp<qsizetype>(current + delta, 0, results.size() - 1);
    setSelectedResultID(searchResultID(*results[target]));
}

bool SearchModel::searchResultOrder(const Event &a, const Event &b) {
    return a.startDate() < b.startDate();
}

} // namespace tarvel
