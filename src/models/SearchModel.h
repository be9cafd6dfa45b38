#pragma once

#include "core/calendar/SearchIndex.h"
#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tarvel {

class CalendarStore;
class Clock;
class UserCalendar;

// The panel's search: the typed text, the calendar it is limited to, the chosen result and
// the results. The panel model owns it and begins and ends it; the views read the fields
// and redraw on the matching `...Changed` signal. Qt Core only; main thread only.
class SearchModel final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPastResults = SearchIndex::kMaxPastResults;
    static constexpr int kMaxComingResults = SearchIndex::kMaxComingResults;

    // `calendar` is the owner's, read whenever a search begins or sorts.
    SearchModel(CalendarStore &store, const Clock &clock, const UserCalendar &calendar);
    ~SearchModel() override;
    Q_DISABLE_COPY_MOVE(SearchModel)

    // From a year before `today` to two years after it, over what the store holds now.
    void begin(const QDateTime &today);
    void end();

    [[nodiscard]] bool isSearching() const { return m_isSearching; }
    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    // A different text clears the chosen result.
    void setSearchText(const QString &text);
    [[nodiscard]] const std::optional<QString> &searchCalendarID() const {
        return m_searchCalendarID;
    }
    // Every write clears the chosen result, also of the same identifier.
    void setSearchCalendarID(const std::optional<QString> &id);
    [[nodiscard]] const std::optional<QString> &selectedResultID() const {
        return m_selectedResultID;
    }
    void setSelectedResultID(const std::optional<QString> &id);

    // The event calendars, by title in the user's locale; none without access.
    [[nodiscard]] QList<CalendarPtr> searchCalendars() const;
    // The search calendar while the store still has it; a calendar that went away (deleted,
    // its account removed) limits nothing, as the scope menu then reads "All calendars".
    [[nodiscard]] std::optional<QString> searchScope() const;
    // Nothing until a word is typed or a calendar chosen.
    [[nodiscard]] QList<EventPtr> searchResults() const;
    // The first result that has not ended, else the last.
    [[nodiscard]] EventPtr defaultSearchResult(const QList<EventPtr> &results) const;
    [[nodiscard]] EventPtr selectedSearchResult() const;
    [[nodiscard]] static QString searchResultID(const Event &event);
    void moveSearchSelection(int delta);
    [[nodiscard]] static bool searchResultOrder(const Event &a, const Event &b);

signals:
    void isSearchingChanged();
    void searchTextChanged();
    void searchCalendarIDChanged();
    void selectedResultIDChanged();

private:
    void setSearching(bool searching);
    // The chosen result among `results`, else the default one.
    [[nodiscard]] EventPtr selectedAmong(const QList<EventPtr> &results) const;

    CalendarStore &m_store;
    const Clock &m_clock;
    const UserCalendar &m_calendar;
    bool m_isSearching = false;
    QString m_searchText;
    std::optional<QString> m_searchCalendarID;
    std::optional<QString> m_selectedResultID;
    // Listing caches what the words matched, so it changes even in a const listing.
    mutable SearchIndex m_index;
};

} // namespace tarvel
