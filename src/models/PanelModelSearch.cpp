#include "models/PanelModel.h"

#include "core/calendar/CalendarStore.h"
#include "core/settings/AppSettings.h"
#include "core/text/DateText.h"
#include "core/text/Timestamp.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tarvel {

namespace {

// Appends the lower-case form of `field`: ASCII in one pass, anything else through toLower.
void appendLowerCased(QString &out, const QString &field) {
    const qsizetype at = out.size();
    // Grown by doubling: one search's texts are a few megabytes.
    if (out.capacity() < at + field.size()) out.reserve(std::max(at + field.size(), 2 * at));
    out.resize(at + field.size());
    char16_t seen = 0;
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + at;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        seen |= u;
        *to++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    if (seen >= 0x80) {
        out.truncate(at);
        out += field.toLower();
    }
}

// Title, location, notes and calendar title, those present, joined by single spaces and
// lower case, appended to `out`.
void appendSearchText(QString &out, const EventItem &event) {
    const QString *fields[] = {&event.title, &event.location, &event.notes,
                               event.calendar ? &event.calendar->title : nullptr};
    bool first = true;
    for (const QString *field : fields) {
        if (!field || field->isNull()) continue; // an empty field is present, a null one not
        if (!first) out += u' ';
        appendLowerCased(out, *field);
        first = false;
    }
}

// Whether every word of `before` is part of a word of `after`: then `after` matches only
// what `before` matched.
bool narrows(const QStringList &before, const QStringList &after) {
    return std::all_of(before.begin(), before.end(), [&](const QString &old) {
        return std::any_of(after.begin(), after.end(),
                           [&](const QString &word) { return word.contains(old); });
    });
}

// The first window a listing looks in, on each side of now; each further one is four times
// as wide, up to the whole search range.
constexpr qint64 kFirstSearchReachMs = 14 * qint64(24 * 60 * 60 * 1000);

} // namespace

// --- search

bool PanelModel::refusedWithoutAccess() {
    if (m_store.access() == CalendarStore::Access::granted) return false;
    showToast(QStringLiteral("Allow calendar access first"), resultToastSeconds);
    return true;
}

void PanelModel::beginSearch() {
    if (refusedWithoutAccess()) return;
    closeEntry();
    setShowDetails(false);
    setShowHelp(false);
    m_search = {};
    m_search.start = m_calendar.addYears(m_today, -1);
    m_search.end = m_calendar.addYears(m_today, 2);
    m_search.snapshot = m_store.snapshot(m_search.start, m_search.end);
    if (m_search.snapshot) {
        std::vector<const EventItem *> &items = m_search.items;
        m_search.snapshot->forEachItem([&](const EventItem &item) { items.push_back(&item); });
        QHash<QString, qsizetype> firstWithTitle;
        firstWithTitle.reserve(qsizetype(items.size()));
        m_search.indexOf.reserve(qsizetype(items.size()));
        m_search.textEnds.reserve(items.size());
        m_search.titleGroup.reserve(items.size());
        m_search.text.reserve(qsizetype(items.size()) * 64);
        // The items' texts lie all over the heap: fetching a few items ahead lets the
        // memory work on several at once instead of one after another.
        constexpr size_t kItemsAhead = 16;
        constexpr size_t kTextsAhead = 8;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i + kItemsAhead < items.size()) {
                // Only addresses: the fields holding the texts span several cache lines.
                const EventItem *ahead = items[i + kItemsAhead];
                __builtin_prefetch(&ahead->title);
                __builtin_prefetch(&ahead->location);
                __builtin_prefetch(&ahead->notes);
                __builtin_prefetch(&ahead->calendar);
            }
            if (i + kTextsAhead < items.size()) {
                const EventItem &ahead = *items[i + kTextsAhead];
                __builtin_prefetch(ahead.title.constData());
                __builtin_prefetch(ahead.location.constData());
                __builtin_prefetch(ahead.notes.constData());
            }
            const EventItem &item = *items[i];
            const auto index = qsizetype(i);
            appendSearchText(m_search.text, item);
            m_search.textEnds.push_back(m_search.text.size());
            auto first = firstWithTitle.constFind(item.title);
            if (first == firstWithTitle.cend()) first = firstWithTitle.insert(item.title, index);
            m_search.titleGroup.push_back(*first);
            m_search.indexOf.insert(&item, index);
        }
    }
    m_search.expanded.assign(m_search.items.size(), 0);
    setSearchText(QString());
    setSelectedResultID(std::nullopt);
    setSearching(true);
}

void PanelModel::endSearch() {
    setSearching(false);
    setSearchText(QString());
    setSelectedResultID(std::nullopt);
    m_search = {};
}

QList<CalendarPtr> PanelModel::searchCalendars() const {
    if (m_store.access() != CalendarStore::Access::granted) return {};
    QList<CalendarPtr> calendars = m_store.eventStore().calendars(EntityType::event);
    const QString &locale = m_calendar.localeName();
    std::stable_sort(calendars.begin(), calendars.end(),
                     [&](const CalendarPtr &a, const CalendarPtr &b) {
                         return localizedCaseInsensitiveCompare(a->title, b->title, locale) < 0;
                     });
    return calendars;
}

std::optional<QString> PanelModel::searchScope() const {
    if (!m_searchCalendarID) return std::nullopt;
    const QList<CalendarPtr> calendars = m_store.eventStore().calendars(EntityType::event);
    const bool exists = std::any_of(calendars.begin(), calendars.end(), [&](const CalendarPtr &c) {
        return c->calendarIdentifier == *m_searchCalendarID;
    });
    return exists ? m_searchCalendarID : std::nullopt;
}

QString PanelModel::searchableText(const Event &event) {
    QString text;
    appendSearchText(text, event.item());
    return text;
}

bool PanelModel::matchesSearch(const Event &event, const QStringList &words) const {
    return matchesSearch(event, searchableText(event), words, searchScope());
}

bool PanelModel::matchesSearch(const Event &event, const QString &text, const QStringList &words,
                               const std::optional<QString> &scope) {
    if (scope && (!event.calendar() || event.calendar()->calendarIdentifier != *scope))
        return false;
    return std::all_of(words.begin(), words.end(),
                       [&](const QString &word) { return text.contains(word); });
}

bool PanelModel::searchResultOrder(const Event &a, const Event &b) {
    return a.startDate() < b.startDate();
}

const std::vector<char> &PanelModel::matchingItems(const QStringList &words,
                                                   const std::optional<QString> &scope) const {
    SearchPool &pool = m_search;
    if (pool.hasMatched && pool.words == words && pool.scope == scope) return pool.matched;
    const bool narrower = pool.hasMatched && pool.scope == scope && narrows(pool.words, words);
    pool.matched.resize(pool.items.size(), 0);
    const QStringView all(pool.text);
    qsizetype from = 0;
    for (size_t i = 0; i < pool.items.size(); ++i) {
        const qsizetype to = pool.textEnds[i];
        const QStringView text = all.sliced(from, to - from);
        from = to;
        if (narrower && !pool.matched[i]) continue;
        const EventItem &item = *pool.items[i];
        if (scope && (!item.calendar || item.calendar->calendarIdentifier != *scope)) {
            pool.matched[i] = 0;
            continue;
        }
        pool.matched[i] = std::all_of(words.begin(), words.end(),
                                      [&](const QString &word) { return text.contains(word); });
    }
    pool.words = words;
    pool.scope = scope;
    pool.hasMatched = true;
    return pool.matched;
}

void PanelModel::expandSearch(std::vector<char> wanted, qint64 windowStart,
                              qint64 windowEnd) const {
    const QList<EventPtr> found = m_store.events(
        *m_search.snapshot, QDateTime::fromMSecsSinceEpoch(windowStart, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(windowEnd, Qt::UTC), true, [&](const EventItem &item) {
            const auto index = m_search.indexOf.constFind(&item);
            return index != m_search.indexOf.constEnd() && wanted[size_t(*index)];
        });
    // Start order once, so every listing only filters; stable, so equal starts keep the
    // store's order. Sorting on plain numbers spares many date comparisons.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i)
        order.emplace_back(found[i]->startMSecs(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_search.events.clear();
    m_search.events.reserve(found.size());
    m_search.eventItems.clear();
    m_search.eventItems.reserve(order.size());
    m_search.starts.clear();
    m_search.starts.reserve(order.size());
    m_search.ends.clear();
    m_search.ends.reserve(order.size());
    for (const auto &[startMs, index] : order) {
        const EventPtr &event = found[index];
        m_search.events.append(event);
        m_search.eventItems.push_back(m_search.indexOf.value(&event->item(), -1));
        m_search.starts.push_back(startMs);
        m_search.ends.push_back(event->endMSecs());
    }
    m_search.expanded = std::move(wanted);
    m_search.windowStart = windowStart;
    m_search.windowEnd = windowEnd;
}

QList<EventPtr> PanelModel::searchResults() const {
    const QStringList words = m_searchText.toLower().split(u' ', Qt::SkipEmptyParts);
    const std::optional<QString> scope = searchScope();
    if (words.isEmpty() && !scope) return {};
    if (!m_search.snapshot) return {};
    const std::vector<char> &matched = matchingItems(words, scope);

    // Copies of one meeting are told apart by title, so an item is expanded with every item
    // of its title: then the copy kept is the one a search over everything keeps.
    std::vector<char> wanted(matched.size(), 0);
    for (size_t i = 0; i < matched.size(); ++i) {
        if (matched[i]) wanted[size_t(m_search.titleGroup[i])] = 1;
    }
    bool covered = true;
    for (size_t i = 0; i < wanted.size(); ++i) {
        wanted[i] = wanted[size_t(m_search.titleGroup[i])];
        covered = covered && (!wanted[i] || m_search.expanded[i]);
    }

    // The results are the last past matches and the first coming ones, all near now when
    // there are many: the occurrences are made for a window around now, widened until the
    // listing is sure to be the one the whole range gives.
    const qint64 nowMs = now().toSecsSinceEpoch() * 1000; // whole seconds, as the store's
    const qint64 rangeStart = m_search.start.toMSecsSinceEpoch();
    const qint64 rangeEnd = m_search.end.toMSecsSinceEpoch();
    auto windowOf = [&](qint64 reach) {
        return std::pair(std::max(rangeStart, nowMs - reach), std::min(rangeEnd, nowMs + reach));
    };
    qint64 reach = kFirstSearchReachMs;
    if (!covered) {
        const auto [from, to] = windowOf(reach);
        expandSearch(wanted, from, to);
    } else {
        reach = std::max({reach, nowMs - m_search.windowStart, m_search.windowEnd - nowMs});
    }

    QList<qsizetype> past;
    QList<qsizetype> coming;
    for (;;) {
        // The pool is in start order, so matches come out sorted. Past events start before
        // now, so once the coming list is full the rest of the pool can only add coming
        // events beyond the limit.
        past.clear();
        coming.clear();
        qsizetype pastInWindow = 0;
        for (qsizetype i = 0; i < m_search.events.size(); ++i) {
            if (coming.size() >= kMaxComingResults && m_search.starts[size_t(i)] >= nowMs) break;
            const qsizetype item = m_search.eventItems[size_t(i)];
            if (item < 0 || !matched[size_t(item)]) continue;
            if (m_search.ends[size_t(i)] < nowMs) {
                past.append(i);
                if (m_search.starts[size_t(i)] >= m_search.windowStart) ++pastInWindow;
            } else if (coming.size() < kMaxComingResults) {
                coming.append(i);
            }
        }
        // Whatever lies outside the window starts after every coming result found, or
        // before every past one counted: once there are enough of each, it cannot change
        // the listing.
        const bool comingDone =
            coming.size() >= kMaxComingResults || m_search.windowEnd >= rangeEnd;
        const bool pastDone = pastInWindow >= kMaxPastResults || m_search.windowStart <= rangeStart;
        if (comingDone && pastDone) break;
        reach *= 4;
        const auto [from, to] = windowOf(reach);
        expandSearch(wanted, from, to);
    }

    QList<EventPtr> results;
    results.reserve(std::min<qsizetype>(past.size(), kMaxPastResults) + coming.size());
    for (qsizetype k = std::max<qsizetype>(0, past.size() - kMaxPastResults); k < past.size(); ++k)
        results.append(m_search.events[past[k]]);
    for (const qsizetype i : std::as_const(coming))
        results.append(m_search.events[i]);
    return results;
}

EventPtr PanelModel::defaultSearchResult(const QList<EventPtr> &results) const {
    if (results.isEmpty()) return nullptr;
    const QDateTime moment = now();
    const auto coming = std::find_if(results.begin(), results.end(), [&](const EventPtr &event) {
        return event->endDate() >= moment;
    });
    return coming != results.end() ? *coming : results.constLast();
}

EventPtr PanelModel::selectedSearchResult() const {
    const QList<EventPtr> results = searchResults();
    if (results.isEmpty()) return nullptr;
    if (m_selectedResultID) {
        for (const EventPtr &event : results) {
            if (searchResultID(*event) == *m_selectedResultID) return event;
        }
    }
    return defaultSearchResult(results);
}

QString PanelModel::searchResultID(const Event &event) {
    return event.calendarItemIdentifier() + u'|' + timestampText(event.startDate());
}

std::optional<qsizetype> PanelModel::selectedResultIndex(const Event &event,
                                                         const QList<EventPtr> &results) {
    const QString id = searchResultID(event);
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (searchResultID(*results[i]) == id) return i;
    }
    return std::nullopt;
}

void PanelModel::moveSearchSelection(int delta) {
    const QList<EventPtr> results = searchResults();
    if (results.isEmpty()) return;
    const EventPtr selected = selectedSearchResult();
    const qsizetype current = selected ? selectedResultIndex(*selected, results).value_or(0) : 0;
    const qsizetype target = std::clamp<qsizetype>(current + delta, 0, results.size() - 1);
    setSelectedResultID(searchResultID(*results[target]));
}

void PanelModel::openSearchResult(const EventPtr &given) {
    // Held before the search ends, which frees the pool the result came from.
    const EventPtr event = given ? given : selectedSearchResult();
    if (!event) return;
    endSearch();

    AppSettings &settings = m_store.settings();
    const std::optional<CalendarSet> active = settings.activeSet();
    const QStringList shown = active ? active->calendarIDs : QStringList();
    const QString calendarID =
        event->calendar() ? event->calendar()->calendarIdentifier : QString();
    if (!shown.isEmpty() && !shown.contains(calendarID)) {
        const QList<CalendarSet> sets = settings.sets();
        const auto everything = std::find_if(sets.begin(), sets.end(), [](const CalendarSet &set) {
            return set.calendarIDs.isEmpty();
        });
        if (everything != sets.end()) {
            const CalendarSet set = *everything;
            settings.setActiveSetID(set.id);
            showToast(QStringLiteral("Switched to ") + set.name + QStringLiteral(" to show it"),
                      resultToastSeconds);
        } else {
            // The day is shown, but not the event: say why rather than nothing.
            showToast(QStringLiteral("Not shown in ") + active->name, resultToastSeconds);
        }
    }
    reveal(event);
}

} // namespace tarvel
