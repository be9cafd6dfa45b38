#include "core/calendar/SearchIndex.h"

#include "core/calendar/CalendarStore.h"

#include <algorithm>
#include <utility>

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

SearchIndex::SearchIndex(const CalendarStore &store, const QDateTime &start, const QDateTime &end)
    : m_store(&store)
    , m_start(start)
    , m_end(end) {
    m_snapshot = m_store->snapshot(m_start, m_end);
    if (m_snapshot) {
        std::vector<const EventItem *> &items = m_items;
        m_snapshot->forEachItem([&](const EventItem &item) { items.push_back(&item); });
        QHash<QString, qsizetype> firstWithTitle;
        firstWithTitle.reserve(qsizetype(items.size()));
        m_indexOf.reserve(qsizetype(items.size()));
        m_textEnds.reserve(items.size());
        m_titleGroup.reserve(items.size());
        m_text.reserve(qsizetype(items.size()) * 64);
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
            appendSearchText(m_text, item);
            m_textEnds.push_back(m_text.size());
            auto first = firstWithTitle.constFind(item.title);
            if (first == firstWithTitle.cend()) first = firstWithTitle.insert(item.title, index);
            m_titleGroup.push_back(*first);
            m_indexOf.insert(&item, index);
        }
    }
    m_expanded.assign(m_items.size(), 0);
}

const std::vector<char> &SearchIndex::matchingItems(const QStringList &words,
                                                    const std::optional<QString> &scope) {
    if (m_hasMatched && m_words == words && m_scope == scope) return m_matched;
    const bool narrower = m_hasMatched && m_scope == scope && narrows(m_words, words);
    m_matched.resize(m_items.size(), 0);
    const QStringView all(m_text);
    qsizetype from = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const qsizetype to = m_textEnds[i];
        const QStringView text = all.sliced(from, to - from);
        from = to;
        if (narrower && !m_matched[i]) continue;
        const EventItem &item = *m_items[i];
        if (scope && (!item.calendar || item.calendar->calendarIdentifier != *scope)) {
            m_matched[i] = 0;
            continue;
        }
        m_matched[i] = std::all_of(words.begin(), words.end(),
                                   [&](const QString &word) { return text.contains(word); });
    }
    m_words = words;
    m_scope = scope;
    m_hasMatched = true;
    return m_matched;
}

void SearchIndex::expand(std::vector<char> wanted, qint64 windowStart, qint64 windowEnd) {
    const QList<EventPtr> found = m_store->events(
        *m_snapshot, QDateTime::fromMSecsSinceEpoch(windowStart, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(windowEnd, Qt::UTC), true, [&](const EventItem &item) {
            const auto index = m_indexOf.constFind(&item);
            return index != m_indexOf.constEnd() && wanted[size_t(*index)];
        });
    // Start order once, so every listing only filters; stable, so equal starts keep the
    // store's order. Sorting on plain numbers spares many date comparisons.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i)
        order.emplace_back(found[i]->startMSecs(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_events.clear();
    m_events.reserve(found.size());
    m_eventItems.clear();
    m_eventItems.reserve(order.size());
    m_starts.clear();
    m_starts.reserve(order.size());
    m_ends.clear();
    m_ends.reserve(order.size());
    for (const auto &[startMs, index] : order) {
        const EventPtr &event = found[index];
        m_events.append(event);
        m_eventItems.push_back(m_indexOf.value(&event->item(), -1));
        m_starts.push_back(startMs);
        m_ends.push_back(event->endMSecs());
    }
    m_expanded = std::move(wanted);
    m_windowStart = windowStart;
    m_windowEnd = windowEnd;
}

QList<EventPtr> SearchIndex::results(const QStringList &words, const std::optional<QString> &scope,
                                     const QDateTime &now) {
    if (words.isEmpty() && !scope) return {};
    if (!m_snapshot) return {};
    const std::vector<char> &matched = matchingItems(words, scope);

    // Copies of one meeting are told apart by title, so an item is expanded with every item
    // of its title: then the copy kept is the one a search over everything keeps.
    std::vector<char> wanted(matched.size(), 0);
    for (size_t i = 0; i < matched.size(); ++i) {
        if (matched[i]) wanted[size_t(m_titleGroup[i])] = 1;
    }
    bool covered = true;
    for (size_t i = 0; i < wanted.size(); ++i) {
        wanted[i] = wanted[size_t(m_titleGroup[i])];
        covered = covered && (!wanted[i] || m_expanded[i]);
    }

    // The results are the last past matches and the first coming ones, all near now when
    // there are many: the occurrences are made for a window around now, widened until the
    // listing is sure to be the one the whole range gives.
    const qint64 nowMs = now.toSecsSinceEpoch() * 1000; // whole seconds, as the store's
    const qint64 rangeStart = m_start.toMSecsSinceEpoch();
    const qint64 rangeEnd = m_end.toMSecsSinceEpoch();
    auto windowOf = [&](qint64 reach) {
        return std::pair(std::max(rangeStart, nowMs - reach), std::min(rangeEnd, nowMs + reach));
    };
    qint64 reach = kFirstSearchReachMs;
    if (!covered) {
        const auto [from, to] = windowOf(reach);
        expand(wanted, from, to);
    } else {
        reach = std::max({reach, nowMs - m_windowStart, m_windowEnd - nowMs});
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
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            if (coming.size() >= kMaxComingResults && m_starts[size_t(i)] >= nowMs) break;
            const qsizetype item = m_eventItems[size_t(i)];
            if (item < 0 || !matched[size_t(item)]) continue;
            if (m_ends[size_t(i)] < nowMs) {
                past.append(i);
                if (m_starts[size_t(i)] >= m_windowStart) ++pastInWindow;
            } else if (coming.size() < kMaxComingResults) {
                coming.append(i);
            }
        }
        // Whatever lies outside the window starts after every coming result found, or
        // before every past one counted: once there are enough of each, it cannot change
        // the listing.
        const bool comingDone = coming.size() >= kMaxComingResults || m_windowEnd >= rangeEnd;
        const bool pastDone = pastInWindow >= kMaxPastResults || m_windowStart <= rangeStart;
        if (comingDone && pastDone) break;
        reach *= 4;
        const auto [from, to] = windowOf(reach);
        expand(wanted, from, to);
    }

    QList<EventPtr> results;
    results.reserve(std::min<qsizetype>(past.size(), kMaxPastResults) + coming.size());
    for (qsizetype k = std::max<qsizetype>(0, past.size() - kMaxPastResults); k < past.size(); ++k)
        results.append(m_events[past[k]]);
    for (const qsizetype i : std::as_const(coming))
        results.append(m_events[i]);
    return results;
}

} // namespace tarvel
