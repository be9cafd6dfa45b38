#pragma once

#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvel {

class CalendarStore;

// What one search looks through: a snapshot of the store over its range, every item's text
// up front, occurrences only of the items the words have matched, kept while further words
// only narrow the match. Made when a search begins and dropped when it ends.
class SearchIndex final {
public:
    static constexpr int kMaxPastResults = 40;
    static constexpr int kMaxComingResults = 80;

    // Matches nothing.
    SearchIndex() = default;
    // Over what `store` holds for [start, end) now; matches nothing without access.
    SearchIndex(const CalendarStore &store, const QDateTime &start, const QDateTime &end);

    // The occurrences whose searchable text (title, location, notes and calendar title,
    // lower case) holds every word, of the `scope` calendar only when given: the last
    // kMaxPastResults that ended before `now` and the first kMaxComingResults others, in
    // start order. `words` are lower case.
    [[nodiscard]] QList<EventPtr>
    results(const QStringList &words, const std::optional<QString> &scope, const QDateTime &now);

private:
    // The items matching the words and the calendar filter, by index.
    [[nodiscard]] const std::vector<char> &matchingItems(const QStringList &words,
                                                         const std::optional<QString> &scope);
    // Fills `events` with the occurrences of the wanted items in [windowStart, windowEnd).
    void expand(std::vector<char> wanted, qint64 windowStart, qint64 windowEnd);

    const CalendarStore *m_store = nullptr;
    EventSnapshotPtr m_snapshot;
    QDateTime m_start;
    QDateTime m_end;
    std::vector<const EventItem *> m_items;
    // Every item's searchable text, one after another: item i's ends at m_textEnds[i] and
    // starts where the one before it ends.
    QString m_text;
    std::vector<qsizetype> m_textEnds;
    std::vector<qsizetype> m_titleGroup; // the first item with the same title
    QHash<const EventItem *, qsizetype> m_indexOf;
    // The last listing's words and the items they matched: words that only add letters
    // match among those alone.
    QStringList m_words;
    std::optional<QString> m_scope;
    std::vector<char> m_matched;
    bool m_hasMatched = false;
    std::vector<char> m_expanded; // the items whose occurrences `m_events` holds
    qint64 m_windowStart = 0;     // and the range it holds them for, ms since 1970
    qint64 m_windowEnd = 0;
    QList<EventPtr> m_events;            // in start order
    std::vector<qsizetype> m_eventItems; // each event's item
    std::vector<qint64> m_starts;        // each event's start, ms since 1970
    std::vector<qint64> m_ends;          // and its end
};

} // namespace tarvel
