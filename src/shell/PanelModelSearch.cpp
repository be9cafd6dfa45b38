/*
 * Collects a span of events when a search starts and then answers each query from memory.
 * beginSearch sorts them by start and fills four lists that share one index: event, lower-cased
 * text, start and end. searchResults filters these by the typed words and the calendar scope, and
 * the selection methods run it afresh instead of keeping a result list. The selection is stored as
 * an ID and looked up again among the current results. endSearch empties the four lists, so an
 * event needed afterwards must be held by its own pointer.
 */
#include "shell/PanelModel.h"

#include "core/AppSettings.h"
#include "core/CalendarStore.h"
#include "core/DateText.h"
#include "core/Timestamp.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tarvel {

namespace {

// Title, location, notes and calendar title, those present, joined by single spaces.
QString joinedFields(const Event &event) {
    // The same four fields as in fieldsIdentity: one added here but not there would let events
    // with different texts share a cached text.
    const QString *fields[] = {&event.title, &event.location, &event.notes,
                               event.calendar ? &event.calendar->title : nullptr};
    qsizetype length = 0;
    for (const QString *field : fields) {
        // The extra 1 leaves room for separators and may overshoot a little. Title Lunch, no
        // location, notes Bring cake and calendar Home reserve 6 + 1 + 11 + 5 = 23 for the 21
        // characters of the joined text.
        if (field) length += field->size() + 1;
    }
    QString text;
    text.reserve(length);
    bool first = true;
    for (const QString *field : fields) {
        if (!field || field->isNull()) continue; // an empty field is present, a null one not
        // searchResults splits the query at spaces, so no word holds one and none can match across
        // the joint of two fields.
        if (!first) text += u' ';
        text += *field;
        first = false;
    }
    return text;
}

// The same as QString::toLower, faster for the common text that is all ASCII: there only
// A to Z change.
QString lowerCased(const QString &text) {
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii || text.isEmpty()) return text.toLower();
    QString lowered(text.size(), Qt::Uninitialized);
    // Adds 32 to capitals, so T (0x54) becomes t (0x74). Each character is written, as the
    // uninitialised string needs.
    std::transform(text.cbegin(), text.cend(), lowered.begin(), [](QChar c) {
        const char16_t u = c.unicode();
        return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    });
    return lowered;
}

// Which storage the searchable fields of an event use. Equal identities mean equal texts:
// the records compared are alive together, so their storage cannot have been reused.
struct FieldsIdentity {
    std::array<const QChar *, 4> data{};
    std::array<qsizetype, 4> size{}; // -1 for a null field
    friend bool operator==(const FieldsIdentity &, const FieldsIdentity &) = default;
};

// Hashing the raw bytes works because the struct has no padding: pointers and qsizetype are
// equally wide. A member that left gaps could make equal identities hash differently.
size_t qHash(const FieldsIdentity &identity, size_t seed = 0) {
    return qHashBits(&identity, sizeof identity, seed);
}

FieldsIdentity fieldsIdentity(const Event &event) {
    const QString *fields[] = {&event.title, &event.location, &event.notes,
                               event.calendar ? &event.calendar->title : nullptr};
    FieldsIdentity identity;
    for (size_t i = 0; i < std::size(fields); ++i) {
        const QString *field = fields[i];
        // Null and empty must stay apart (-1 against 0), since joinedFields writes a separator for
        // an empty field and none for a null one.
        const bool absent = !field || field->isNull();
        identity.data[i] = absent ? nullptr : field->constData();
        identity.size[i] = absent ? -1 : field->size();
    }
    return identity;
}

} // namespace

// --- search

void PanelModel::beginSearch() {
    if (m_store.access() != CalendarStore::Access::granted) {
        showToast(QStringLiteral("Allow calendar access first"), resultToastSeconds);
        return;
    }
    closeEntry();
    setShowDetails(false);
    setShowHelp(false);
    // The pool reaches from one year before m_today to two years after it and is not refilled by
    // typing.
    const QDateTime start = m_calendar.addYears(m_today, -1);
    const QDateTime end = m_calendar.addYears(m_today, 2);
    const QList<EventPtr> found = m_store.events(start, end, true);
    // Start order once, so every listing only filters; stable, so equal starts keep the
    // store's order. Sorting on plain numbers spares 10,000 date comparisons.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(found.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        order.emplace_back(found[i]->startDate.toMSecsSinceEpoch(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QHash<FieldsIdentity, QString> loweredTexts;
    m_searchPool.clear();
    m_searchPool.reserve(found.size());
    m_searchTexts.clear();
    m_searchTexts.reserve(found.size());
    m_searchStarts.clear();
    m_searchStarts.reserve(found.size());
    m_searchEnds.clear();
    m_searchEnds.reserve(found.size());
    for (const auto &[startMs, index] : order) {
        const EventPtr &event = found[index];
        m_searchPool.append(event);
        // A series' occurrences share their texts' storage: join and lower-case them once.
        const FieldsIdentity identity = fieldsIdentity(*event);
        auto lowered = loweredTexts.constFind(identity);
        if (lowered == loweredTexts.cend())
            lowered = loweredTexts.insert(identity, lowerCased(joinedFields(*event)));
        m_searchTexts.append(*lowered);
        m_searchStarts.push_back(startMs);
        m_searchEnds.push_back(event->endDate.toMSecsSinceEpoch());
    }
    setSearchText(QString());
    setSelectedResultID(std::nullopt);
    // Turned on last, when the four lists are complete; endSearch turns it off first, before it
    // empties them.
    setSearching(true);
}

void PanelModel::endSearch() {
    setSearching(false);
    setSearchText(QString());
    setSelectedResultID(std::nullopt);
    m_searchPool.clear();
    m_searchTexts.clear();
    m_searchStarts.clear();
    m_searchEnds.clear();
}

// Sorted by title in the locale's order; equal titles keep the store's order. Empty without
// calendar access.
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

// Checks the chosen calendar against the store on each call: once it is gone, the search runs
// without a scope instead of matching nothing.
std::optional<QString> PanelModel::searchScope() const {
    if (!m_searchCalendarID) return std::nullopt;
    const QList<CalendarPtr> calendars = m_store.eventStore().calendars(EntityType::event);
    const bool exists = std::any_of(calendars.begin(), calendars.end(), [&](const CalendarPtr &c) {
        return c->calendarIdentifier == *m_searchCalendarID;
    });
    return exists ? m_searchCalendarID : std::nullopt;
}

QString PanelModel::searchableText(const Event &event) {
    return joinedFields(event).toLower();
}

bool PanelModel::matchesSearch(const Event &event, const QStringList &words) const {
    return matchesSearch(event, searchableText(event), words, searchScope());
}

// Each word must occur somewhere in the text, in any order and also inside a longer word. The
// words must already be lower-case, as the text is. An empty list matches, which is how a scope
// alone lists a whole calendar.
bool PanelModel::matchesSearch(const Event &event, const QString &text, const QStringList &words,
                               const std::optional<QString> &scope) {
    if (scope && (!event.calendar || event.calendar->calendarIdentifier != *scope)) return false;
    return std::all_of(words.begin(), words.end(),
                       [&](const QString &word) { return text.contains(word); });
}

bool PanelModel::searchResultOrder(const Event &a, const Event &b) {
    return a.startDate < b.startDate;
}

QList<EventPtr> PanelModel::searchResults() const {
    const QStringList words = m_searchText.toLower().split(u' ', Qt::SkipEmptyParts);
    const std::optional<QString> scope = searchScope();
    if (words.isEmpty() && !scope) return {};
    const QDateTime moment = now();
    // The pool is in start order (beginSearch), so matches come out sorted. Past events
    // start before now, so once the coming list is full the rest of the pool can only add
    // coming events beyond the limit.
    const qint64 nowMs = moment.toMSecsSinceEpoch();
    QList<qsizetype> past;
    QList<qsizetype> coming;
    for (qsizetype i = 0; i < m_searchPool.size(); ++i) {
        // A full coming list is not enough to stop: entries that started before now may still be
        // past matches, so the loop runs on until the starts reach now.
        if (coming.size() >= kMaxComingResults && m_searchStarts[i] >= nowMs) break;
        if (!matchesSearch(*m_searchPool[i], m_searchTexts[i], words, scope)) continue;
        // The end decides: at 12:00 an event from 11:00 to 13:00 is coming, one that ended at
        // 11:59 is past.
        if (m_searchEnds[i] < nowMs)
            past.append(i);
        else if (coming.size() < kMaxComingResults)
            coming.append(i);
    }
    QList<EventPtr> results;
    results.reserve(std::min<qsizetype>(past.size(), kMaxPastResults) + coming.size());
    // Keeps the past matches that started last: with 12 of them and a limit of 5, k would run from
    // 7 to 11.
    for (qsizetype k = std::max<qsizetype>(0, past.size() - kMaxPastResults); k < past.size(); ++k)
        results.append(m_searchPool[past[k]]);
    for (const qsizetype i : std::as_const(coming))
        results.append(m_searchPool[i]);
    return results;
}

EventPtr PanelModel::defaultSearchResult(const QList<EventPtr> &results) const {
    if (results.isEmpty()) return nullptr;
    const QDateTime moment = now();
    // Past matches come first in the results, so this finds the first event not yet over. If all
    // are over, the last one, which started latest, is taken.
    const auto coming = std::find_if(results.begin(), results.end(), [&](const EventPtr &event) {
        return event->endDate >= moment;
    });
    return coming != results.end() ? *coming : results.constLast();
}

EventPtr PanelModel::selectedSearchResult() const {
    const QList<EventPtr> results = searchResults();
    if (results.isEmpty()) return nullptr;
    // A stored ID that is no longer among the results, say after more typing, is passed over but
    // not cleared.
    if (m_selectedResultID) {
        for (const EventPtr &event : results) {
            if (searchResultID(*event) == *m_selectedResultID) return event;
        }
    }
    return defaultSearchResult(results);
}

// The start tells apart entries with the same item identifier. An event whose start changes gets a
// new ID, and a selection stored under the old one falls back to the default.
QString PanelModel::searchResultID(const Event &event) {
    return event.calendarItemIdentifier + u'|' + timestampText(event.startDate);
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
    // With no ID stored, the step begins at the default result. The clamp stops at the ends: from
    // index 2 of 3 results, a delta of 1 stays at 2 and a delta of -5 goes to 0.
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
    const QString calendarID = event->calendar ? event->calendar->calendarIdentifier : QString();
    // An empty list of IDs stands for all calendars, so then nothing is hidden and no switch is
    // needed.
    if (!shown.isEmpty() && !shown.contains(calendarID)) {
        const QList<CalendarSet> sets = settings.sets();
        const auto everything = std::find_if(sets.begin(), sets.end(), [](const CalendarSet &set) {
            return set.calendarIDs.isEmpty();
        });
        // Without a set that shows everything the active set stays, and the event is revealed all
        // the same.
        if (everything != sets.end()) {
            const CalendarSet set = *everything;
            settings.setActiveSetID(set.id);
            showToast(QStringLiteral("Switched to ") + set.name + QStringLiteral(" to show it"),
                      resultToastSeconds);
        }
    }
    reveal(event);
}

} // namespace tarvel
