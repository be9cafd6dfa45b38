#include "core/calendar/CalendarStore.h"

#include "core/calendar/Clock.h"
#include "core/calendar/EventDraft.h"
#include "core/calendar/MeetingLinks.h"
#include "core/entry/ParsedEvent.h"
#include "core/settings/AppSettings.h"
#include "core/text/DateText.h"
#include "platform/power/SleepMonitor.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarvel {
namespace {

constexpr qint64 kHalfDay = 43'200;
constexpr qint64 kDay = 86'400;
constexpr qint64 kInviteWindow = 30 * kDay;
// The status item looks 12 hours back and 3 hours ahead; an event starting within 5 minutes
// takes over from one under way, one within an hour shows when nothing is under way.
constexpr qint64 kHeadlineAhead = 3 * 3600;
constexpr qint64 kHeadlineSoon = 300;
constexpr qint64 kHeadlineLater = 3600;
// The join command prefers a call starting within 10 minutes to one under way.
constexpr qint64 kNextCallSoon = 600;

CalendarStore::Access accessFor(AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::fullAccess:
        return CalendarStore::Access::granted;
    case AuthorizationStatus::notDetermined:
        return CalendarStore::Access::notDetermined;
    default:
        return CalendarStore::Access::denied;
    }
}

// Runs `task` on the main thread later, only while `store` still exists. The answers of the
// platform store arrive on its worker threads; the application object outlives them, so it
// is the safe receiver even while the store is being destroyed.
template <typename Task> void onMainThread(const QPointer<CalendarStore> &store, Task task) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [store, task = std::move(task)]() mutable {
            if (store) task(*store);
        },
        Qt::QueuedConnection);
}

const Participant *currentUser(const Event &event) {
    const auto it = std::find_if(event.attendees().begin(), event.attendees().end(),
                                 [](const Participant &p) { return p.isCurrentUser; });
    return it == event.attendees().end() ? nullptr : &*it;
}

bool isDeclined(const Event &event) {
    const Participant *me = currentUser(event);
    return me && me->participantStatus == ParticipantStatus::declined;
}

bool isPendingInvite(const Event &event) {
    const Participant *me = currentUser(event);
    if (!me || me->participantStatus != ParticipantStatus::pending) return false;
    return !event.organizer() || !event.organizer()->isCurrentUser;
}

// An event's sort and identity fields, read once: a query sorts tens of thousands of
// records, and QDateTime comparisons cost far more than integers. Invalid starts precede
// valid ones and equal each other, as QDateTime orders them.
struct SortKey {
    qint64 startMs = 0;
    qint64 endMs = 0;
    const QString *title = nullptr; // the record's, which outlives the key
    quint32 index = 0;
    bool isAllDay = false;
    bool hasStart = false;
};

SortKey sortKey(const Event &event, qsizetype index) {
    const bool hasStart = event.startMSecs() != Event::noInstant;
    const bool hasEnd = event.endMSecs() != Event::noInstant;
    return {hasStart ? event.startMSecs() : 0,
            hasEnd ? event.endMSecs() : 0,
            &event.title(),
            quint32(index),
            event.isAllDay(),
            hasStart};
}

// All-day first, then records without a start, then by start.
bool startPrecedes(const SortKey &a, const SortKey &b) {
    if (a.isAllDay != b.isAllDay) return a.isAllDay;
    if (a.hasStart != b.hasStart) return b.hasStart;
    return a.hasStart && a.startMs < b.startMs;
}

bool sameStart(const SortKey &a, const SortKey &b) {
    return !startPrecedes(a, b) && !startPrecedes(b, a);
}

// All-day first, then by start, equal starts by title (code-unit order, independent of the
// locale). Titles are compared only within a run of equal starts: most starts differ, and
// comparing numbers is far cheaper than comparing texts.
void sortByStartThenTitle(std::vector<SortKey> &keys) {
    std::stable_sort(keys.begin(), keys.end(), startPrecedes);
    for (auto run = keys.begin(); run != keys.end();) {
        auto next = std::next(run);
        while (next != keys.end() && sameStart(*run, *next))
            ++next;
        if (std::distance(run, next) > 1)
            std::stable_sort(
                run, next, [](const SortKey &a, const SortKey &b) { return *a.title < *b.title; });
        run = next;
    }
}

// Instants first: two records are the same event when title, start and end agree, and
// records rarely share both instants, so titles are seldom compared.
bool instantsPrecede(const SortKey &a, const SortKey &b) {
    if (a.startMs != b.startMs) return a.startMs < b.startMs;
    if (a.endMs != b.endMs) return a.endMs < b.endMs;
    return *a.title < *b.title;
}

bool isJoinable(const Event &event, const QDateTime &now) {
    return !event.isAllDay() && event.endDate() > now && MeetingLinks::link(event).has_value();
}

qint64 secondsUntil(const QDateTime &now, const QDateTime &moment) {
    return now.msecsTo(moment);
}

// Among events starting after `now`, the earliest; among the others, the latest start.
// Ties keep the first in list order.
EventPtr soonestUpcoming(const QList<EventPtr> &events, const QDateTime &now) {
    EventPtr best;
    for (const EventPtr &e : events) {
        if (e->startDate() > now && (!best || e->startDate() < best->startDate())) best = e;
    }
    return best;
}

EventPtr latestOngoing(const QList<EventPtr> &events, const QDateTime &now) {
    EventPtr best;
    for (const EventPtr &e : events) {
        if (e->startDate() <= now && (!best || e->startDate() > best->startDate())) best = e;
    }
    return best;
}

bool isSameCalendar(const CalendarPtr &a, const CalendarPtr &b) {
    return a && b && a->calendarIdentifier == b->calendarIdentifier;
}

void apply(const ParsedEvent &parsed, Event &event) {
    event.setTitle(parsed.title);
    event.setAllDay(parsed.isAllDay);
    event.setStartDate(parsed.start);
    event.setEndDate(parsed.end);
    event.setLocation(parsed.location.value_or(QString()));
}

// A link as typed in the edit form: without "://" it is a web address, except a mail link.
QUrl linkFromText(const QString &typed) {
    QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    if (!text.contains(u"://") && !text.startsWith(u"mailto:", Qt::CaseInsensitive))
        text.prepend(u"https://");
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace

QString CalendarStore::description(EditError error) {
    switch (error) {
    case EditError::notYours:
        return QStringLiteral("Someone else organizes this event. Change it in your calendar app.");
    case EditError::readOnly:
        return QStringLiteral("This calendar is read-only.");
    }
    return {};
}

QString CalendarStore::Failure::description() const {
    if (const auto *edit = std::get_if<EditError>(&reason))
        return CalendarStore::description(*edit);
    return std::get<StoreError>(reason).description;
}

CalendarStore::CalendarStore(EventStore &eventStore, AppSettings &settings, const Clock &clock,
                             UserCalendar calendar, QObject *parent)
    : QObject(parent)
    , m_eventStore(eventStore)
    , m_settings(settings)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_dayTimer(new QTimer(this)) {
    setZoneSource([] { return QTimeZone::systemTimeZone(); });
    // A coarse timer may fire minutes off over hours.
    m_dayTimer->setTimerType(Qt::PreciseTimer);
    m_dayTimer->setSingleShot(true);
    connect(m_dayTimer, &QTimer::timeout, this, &CalendarStore::checkDay);
}

CalendarStore::~CalendarStore() = default;

// --- access, listeners and start

void CalendarStore::start() {
    Q_ASSERT(!m_started);
    m_started = true;

    m_settings.setOnChange([store = QPointer(this)] {
        if (!store) return;
        store->m_remindersDirty = true;
        store->bump();
    });
    refreshAccess();
    // `this` as the context: the connection ends with the store.
    connect(&m_eventStore, &EventStore::changed, this, [this] {
        if (m_writeShown) return;
        m_remindersDirty = true;
        bump();
    });
    m_today = m_calendar.date(m_clock.now());
    armDayTimer();

    if (m_access != Access::notDetermined)
        bump();
    else
        requestAccess();
}

void CalendarStore::refreshAccess() {
    setAccess(accessFor(m_eventStore.authorizationStatus(EntityType::event)));
    setRemindersAccess(accessFor(m_eventStore.authorizationStatus(EntityType::reminder)));
    if (m_access == Access::granted) m_settings.seedSets(m_eventStore.calendars(EntityType::event));
}

void CalendarStore::bump() {
    // Opening the panel bumps: a zone changed without any notice is found then.
    followSystemZone();
    setVersion(m_version + 1);
    callListeners();
}

void CalendarStore::callListeners() {
    // A listener may register another; that one runs from the next call on.
    const auto listeners = m_listeners;
    for (const auto &listener : listeners)
        listener();
}

void CalendarStore::addListener(std::function<void()> listener) {
    m_listeners.append(std::move(listener));
}

void CalendarStore::requestAccess() {
    m_eventStore.requestFullAccess(
        EntityType::event, [store = QPointer(this)](bool, const std::optional<StoreError> &) {
            onMainThread(store, [](CalendarStore &s) { s.onEventsAccessAnswered(); });
        });
}

void CalendarStore::onEventsAccessAnswered() {
    const QPointer self(this);
    refreshAccess();
    if (self) bump();
    if (self) requestRemindersAccessIfNeeded();
}

void CalendarStore::requestRemindersAccessIfNeeded() {
    if (!m_settings.showReminders() || m_remindersAccess != Access::notDetermined ||
        m_access != Access::granted)
        return;
    m_eventStore.requestFullAccess(
        EntityType::reminder, [store = QPointer(this)](bool, const std::optional<StoreError> &) {
            onMainThread(store, [](CalendarStore &s) { s.onRemindersAccessAnswered(); });
        });
}

void CalendarStore::onRemindersAccessAnswered() {
    const QPointer self(this);
    refreshAccess();
    if (!self) return;
    m_remindersDirty = true;
    bump();
}

void CalendarStore::setSleepMonitor(SleepMonitor *monitor) {
    if (!monitor) return;
    connect(monitor, &SleepMonitor::woke, this, &CalendarStore::checkDay);
    connect(monitor, &SleepMonitor::clockChanged, this, &CalendarStore::checkDay);
}

void CalendarStore::setZoneSource(ZoneSource source) {
    m_zoneSource = std::move(source);
    m_systemZoneID = m_zoneSource().id();
}

bool CalendarStore::followSystemZone() {
    const QTimeZone zone = m_zoneSource();
    if (!zone.isValid() || zone.id() == m_systemZoneID) return false;
    m_systemZoneID = zone.id();
    m_calendar = UserCalendar(zone, m_calendar.firstWeekday(), m_calendar.localeName());
    m_eventStore.setUserZone(zone);
    // Due days are floating: the same reminders fall on other instants now.
    m_remindersDirty = true;
    m_today = m_calendar.date(m_clock.now());
    if (m_started) armDayTimer();
    emit calendarChanged();
    return true;
}

void CalendarStore::checkDay() {
    const bool zoneChanged = followSystemZone();
    const QDate today = m_calendar.date(m_clock.now());
    const bool dayChanged = m_today.isValid() && today != m_today;
    m_today = today;
    armDayTimer();
    if (zoneChanged || dayChanged) bump();
}

void CalendarStore::armDayTimer() {
    const QDateTime now = m_clock.now();
    const QDateTime midnight = m_calendar.startOfDay(m_calendar.date(now).addDays(1));
    const qint64 wait = std::clamp<qint64>(now.msecsTo(midnight), 0, INT_MAX);
    m_dayTimer->start(static_cast<int>(wait));
}

void CalendarStore::setAccess(Access access) {
    if (access == m_access) return;
    m_access = access;
    emit accessChanged();
}

void CalendarStore::setRemindersAccess(Access access) {
    if (access == m_remindersAccess) return;
    m_remindersAccess = access;
    emit remindersAccessChanged();
}

void CalendarStore::setReminders(QList<ReminderPtr> reminders) {
    // Same records in the same order is no change.
    const bool same = reminders == m_reminders;
    m_reminders = std::move(reminders);
    if (!same) emit remindersChanged();
}

void CalendarStore::setVersion(qint64 version) {
    if (version == m_version) return;
    m_version = version;
    emit versionChanged();
}

// --- queries

QList<EventPtr> CalendarStore::events(const QDateTime &start, const QDateTime &end,
                                      bool allCalendars) const {
    if (m_access != Access::granted) return {};
    return shown(m_eventStore.events(start, end), allCalendars);
}

EventSnapshotPtr CalendarStore::snapshot(const QDateTime &start, const QDateTime &end) const {
    if (m_access != Access::granted) return nullptr;
    return m_eventStore.snapshot(start, end);
}

QList<EventPtr> CalendarStore::events(const EventSnapshot &snapshot, const QDateTime &start,
                                      const QDateTime &end, bool allCalendars,
                                      const ItemFilter &accept) const {
    return shown(snapshot.events(start, end, accept), allCalendars);
}

QList<EventPtr> CalendarStore::shown(QList<EventPtr> found, bool allCalendars) const {
    QStringList calendarIDs;
    if (!allCalendars) {
        if (const auto set = m_settings.activeSet()) calendarIDs = set->calendarIDs;
    }
    // Whether a record is shown depends on its item alone, and a series' occurrences come
    // one after another.
    const EventItem *lastItem = nullptr;
    bool lastShown = false;
    auto isShown = [&](const Event &e) {
        if (&e.item() == lastItem) return lastShown;
        lastItem = &e.item();
        lastShown =
            e.status() != EventStatus::canceled && !isDeclined(e) &&
            (calendarIDs.isEmpty() ||
             calendarIDs.contains(e.calendar() ? e.calendar()->calendarIdentifier : QString()));
        return lastShown;
    };

    // Each record is read once, in the store's order; the sort and the de-duplication
    // then work on the keys alone.
    std::vector<SortKey> order;
    order.reserve(size_t(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (isShown(*found[i])) order.push_back(sortKey(*found[i], i));
    }
    sortByStartThenTitle(order);

    // Copies agree in title, start and end. Sorted, copies of one kind (all-day or timed)
    // are neighbours among the keys of equal start and title; a timed copy of an all-day
    // record is looked up among the all-day ones, which come first.
    QList<EventPtr> result;
    result.reserve(qsizetype(order.size()));
    // The all-day records kept, in instants order once the timed ones begin.
    std::vector<SortKey> allDayKept;
    bool allDaySorted = false;
    for (size_t k = 0; k < order.size(); ++k) {
        const SortKey &key = order[k];
        bool copy = false;
        for (size_t j = k; j-- > 0 && !copy;) {
            const SortKey &before = order[j];
            if (before.isAllDay != key.isAllDay || before.hasStart != key.hasStart ||
                (key.hasStart && before.startMs != key.startMs) || *before.title != *key.title)
                break;
            copy = before.startMs == key.startMs && before.endMs == key.endMs;
        }
        if (!copy && !key.isAllDay && !allDayKept.empty()) {
            if (!allDaySorted) {
                std::sort(allDayKept.begin(), allDayKept.end(), instantsPrecede);
                allDaySorted = true;
            }
            copy = std::binary_search(allDayKept.begin(), allDayKept.end(), key, instantsPrecede);
        }
        if (copy) continue;
        if (key.isAllDay) allDayKept.push_back(key);
        result.append(std::move(found[key.index]));
    }
    return result;
}

QList<EventPtr> CalendarStore::pendingInvites(const QDateTime &now) const {
    QList<EventPtr> invites = events(now, inviteWindowEnd(now), false);
    invites.removeIf([](const EventPtr &e) { return !isPendingInvite(*e); });
    return invites;
}

QList<EventPtr> CalendarStore::pendingInvites(const QDateTime &now,
                                              const QList<EventPtr> &fetched) {
    QList<EventPtr> invites = within(fetched, now, inviteWindowEnd(now));
    invites.removeIf([](const EventPtr &e) { return !isPendingInvite(*e); });
    return invites;
}

QDateTime CalendarStore::inviteWindowEnd(const QDateTime &now) {
    return now.addSecs(kInviteWindow);
}

QList<EventPtr> CalendarStore::within(const QList<EventPtr> &fetched, const QDateTime &start,
                                      const QDateTime &end) {
    // The store's own test, on its whole seconds: an event without duration belongs to the
    // range its start falls in, and an all-day end is one second before the next midnight.
    const qint64 from = start.toSecsSinceEpoch() * 1000;
    const qint64 to = end.toSecsSinceEpoch() * 1000;
    QList<EventPtr> result;
    for (const EventPtr &event : fetched) {
        const qint64 first = event->startMSecs();
        const qint64 last = event->endMSecs() + (event->isAllDay() ? 1000 : 0);
        const bool overlaps =
            last <= first ? first >= from && first < to : first < to && last > from;
        if (overlaps) result.append(event);
    }
    return result;
}

void CalendarStore::loadReminders(const QDateTime &start, const QDateTime &end,
                                  const QDateTime &today) {
    if (!m_settings.showReminders()) {
        if (!m_reminders.isEmpty()) setReminders({});
        return;
    }
    if (m_remindersAccess != Access::granted) {
        requestRemindersAccessIfNeeded();
        return;
    }
    const Interval interval{start, end};
    if (!m_remindersDirty && m_reminderInterval == interval) return;
    m_reminderInterval = interval;
    m_remindersDirty = false;
    const quint64 generation = ++m_reminderGeneration;

    QList<ReminderPredicate> predicates{{ReminderPredicate::Kind::incomplete, start, end}};
    if (start <= today && today <= end)
        predicates.append({ReminderPredicate::Kind::incomplete, std::nullopt, today}); // overdue
    if (m_settings.showCompletedReminders())
        predicates.append({ReminderPredicate::Kind::completed, start, end});

    QMetaObject::invokeMethod(
        this,
        [this, generation, predicates] {
            fetchReminderStep(generation, predicates, 0, std::make_shared<QList<ReminderPtr>>());
        },
        Qt::QueuedConnection);
}

void CalendarStore::fetchReminderStep(quint64 generation, QList<ReminderPredicate> predicates,
                                      qsizetype index, std::shared_ptr<QList<ReminderPtr>> found) {
    // A newer fetch has started: its result is the one that counts.
    if (generation != m_reminderGeneration) return;
    if (index == predicates.size()) {
        finishReminderFetch(generation, *found);
        return;
    }
    const ReminderPredicate predicate = predicates.at(index);
    m_eventStore.fetchReminders(predicate, [store = QPointer(this), generation,
                                            predicates = std::move(predicates), index,
                                            found](std::optional<QList<ReminderPtr>> list) mutable {
        onMainThread(store, [=](CalendarStore &s) mutable {
            if (list) found->append(*list);
            s.fetchReminderStep(generation, std::move(predicates), index + 1, found);
        });
    });
}

void CalendarStore::finishReminderFetch(quint64 generation, const QList<ReminderPtr> &found) {
    // The generation, not only the range: an older fetch of the same range that finishes
    // late would otherwise publish what the newer one already replaced.
    if (generation != m_reminderGeneration) return;
    // One record per identifier; a later copy replaces an earlier one in its place.
    QList<ReminderPtr> unique;
    QHash<QString, qsizetype> index;
    for (const ReminderPtr &r : found) {
        const auto it = index.constFind(r->calendarItemIdentifier);
        if (it != index.constEnd()) {
            unique[*it] = r;
        } else {
            index.insert(r->calendarItemIdentifier, unique.size());
            unique.append(r);
        }
    }
    setReminders(std::move(unique));
    callListeners();
}

std::optional<CalendarStore::Headline> CalendarStore::menuBarEvent(const QDateTime &now) const {
    QList<EventPtr> candidates = events(now.addSecs(-kHalfDay), now.addSecs(kHeadlineAhead), false);
    candidates.removeIf([&](const EventPtr &e) { return e->isAllDay() || e->endDate() <= now; });

    const EventPtr upcoming = soonestUpcoming(candidates, now);
    const EventPtr ongoing = latestOngoing(candidates, now);
    if (upcoming && secondsUntil(now, upcoming->startDate()) <= kHeadlineSoon * 1000)
        return Headline{Headline::Kind::next, upcoming};
    if (ongoing) return Headline{Headline::Kind::now, ongoing};
    if (upcoming && secondsUntil(now, upcoming->startDate()) <= kHeadlineLater * 1000)
        return Headline{Headline::Kind::next, upcoming};
    return std::nullopt;
}

EventPtr CalendarStore::nextCall(const QDateTime &now) const {
    QList<EventPtr> calls = events(now.addSecs(-kHalfDay), now.addSecs(kDay), false);
    calls.removeIf([&](const EventPtr &e) { return !isJoinable(*e, now); });

    const EventPtr upcoming = soonestUpcoming(calls, now);
    if (upcoming && secondsUntil(now, upcoming->startDate()) <= kNextCallSoon * 1000)
        return upcoming;
    if (const EventPtr ongoing = latestOngoing(calls, now)) return ongoing;
    return upcoming;
}

// --- edits

std::optional<CalendarStore::EditError> CalendarStore::editError(const Event &event) const {
    if (!event.calendar() || !event.calendar()->allowsContentModifications)
        return EditError::readOnly;
    if (!event.attendees().isEmpty() && event.organizer() && !event.organizer()->isCurrentUser)
        return EditError::notYours;
    return std::nullopt;
}

std::expected<void, StoreError>
CalendarStore::write(const std::function<std::expected<void, StoreError>()> &write) {
    // The store reads its own write back at once and announces it from the event loop, as
    // any change; the bump after the write shows it, and the panel is rebuilt once. What the
    // store read with it is in that bump too. A failed write's notice (the store found an
    // outside change) still bumps.
    m_writeShown = true;
    auto result = write();
    if (!result) {
        m_writeShown = false;
        return result;
    }
    // Queued after the store's notice, which was posted during the write.
    QMetaObject::invokeMethod(
        this, [this] { m_writeShown = false; }, Qt::QueuedConnection);
    return result;
}

std::expected<void, CalendarStore::Failure> CalendarStore::commit(const EventPtr &event,
                                                                  Event &&edited) {
    if (auto saved = write([&] { return m_eventStore.saveEvent(edited, Span::thisEvent); }); !saved)
        return std::unexpected(Failure{saved.error()});
    *event = std::move(edited);
    bump();
    return {};
}

std::expected<EventPtr, CalendarStore::Failure> CalendarStore::create(const ParsedEvent &parsed) {
    EventPtr event = m_eventStore.newEvent();
    Event edited = *event;
    edited.setCalendar(writableCalendar(parsed.calendarName));
    if (!edited.calendar()) edited.setCalendar(m_eventStore.defaultCalendarForNewEvents());
    apply(parsed, edited);
    if (auto done = commit(event, std::move(edited)); !done) return std::unexpected(done.error());
    return event;
}

std::expected<void, CalendarStore::Failure> CalendarStore::update(const EventPtr &event,
                                                                  const ParsedEvent &parsed) {
    Q_ASSERT(event);
    if (const auto refused = editError(*event)) return std::unexpected(Failure{*refused});
    Event edited = *event;
    apply(parsed, edited);
    if (const CalendarPtr target = writableCalendar(parsed.calendarName);
        target && !isSameCalendar(edited.calendar(), target))
        edited.setCalendar(target);
    return commit(event, std::move(edited));
}

std::expected<void, CalendarStore::Failure> CalendarStore::save(const EventPtr &event,
                                                                const EventDraft &draft) {
    Q_ASSERT(event);
    if (const auto refused = editError(*event)) return std::unexpected(Failure{*refused});
    Event edited = *event;
    // A field is saved only where the user changed what it says: one that differs from the
    // record only by what saving trims keeps the record's text, so a title-only edit of
    // "LOCATION:Room 5\n" or "DESCRIPTION:\n" writes neither.
    const auto trimmed = [](const QString &text) { return text.trimmed(); };
    const auto notes = [](const QString &text) {
        return text.trimmed().isEmpty() ? QString() : text;
    };
    const auto saved = [](const QString &typed, const QString &stored, const auto &normalise) {
        const QString text = normalise(typed);
        return text == normalise(stored) ? stored : text;
    };
    edited.setTitle(saved(draft.title, event->title(), trimmed));
    edited.setAllDay(draft.isAllDay);
    if (draft.isAllDay) {
        edited.setStartDate(m_calendar.startOfDay(draft.start));
        const QDate lastDay = m_calendar.date(std::max(draft.start, draft.end));
        // The last second of the day, also on a day of 23 or 25 hours.
        edited.setEndDate(m_calendar.startOfDay(lastDay.addDays(1)).addSecs(-1));
    } else {
        edited.setStartDate(draft.start);
        edited.setEndDate(draft.end);
    }
    edited.setLocation(saved(draft.location, event->location(), trimmed));
    edited.setNotes(saved(draft.notes, event->notes(), notes));
    const QUrl link = linkFromText(draft.url);
    if (link != linkFromText(EventDraft::init(*event).url)) edited.setURL(link);
    if (draft.calendar && !isSameCalendar(edited.calendar(), draft.calendar))
        edited.setCalendar(draft.calendar);
    return commit(event, std::move(edited));
}

std::expected<void, CalendarStore::Failure> CalendarStore::shift(const EventPtr &event,
                                                                 double seconds, int days) {
    Q_ASSERT(event);
    if (const auto refused = editError(*event)) return std::unexpected(Failure{*refused});
    Event edited = *event;
    if (days != 0) {
        edited.setStartDate(m_calendar.addDays(edited.startDate(), days));
        edited.setEndDate(m_calendar.addDays(edited.endDate(), days));
    }
    const qint64 msecs = std::llround(seconds * 1000.0);
    edited.setStartDate(edited.startDate().addMSecs(msecs));
    edited.setEndDate(edited.endDate().addMSecs(msecs));
    return commit(event, std::move(edited));
}

std::expected<void, CalendarStore::Failure> CalendarStore::deleteEvent(const EventPtr &event) {
    Q_ASSERT(event);
    if (const auto refused = editError(*event)) return std::unexpected(Failure{*refused});
    if (auto removed = write([&] { return m_eventStore.removeEvent(*event, Span::thisEvent); });
        !removed)
        return std::unexpected(Failure{removed.error()});
    bump();
    return {};
}

std::expected<void, CalendarStore::Failure>
CalendarStore::toggleCompleted(const ReminderPtr &reminder) {
    Q_ASSERT(reminder);
    Reminder edited = *reminder;
    edited.isCompleted = !edited.isCompleted;
    edited.completionDate =
        edited.isCompleted ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    if (auto saved = write([&] { return m_eventStore.saveReminder(edited); }); !saved)
        return std::unexpected(Failure{saved.error()});
    *reminder = std::move(edited);
    m_remindersDirty = true;
    bump();
    return {};
}

QList<CalendarPtr> CalendarStore::writableCalendars() const {
    if (m_access != Access::granted) return {};
    QList<CalendarPtr> writable = m_eventStore.calendars(EntityType::event);
    writable.removeIf([](const CalendarPtr &c) { return !c || !c->allowsContentModifications; });
    const QString locale = m_calendar.localeName();
    std::stable_sort(writable.begin(), writable.end(),
                     [&](const CalendarPtr &a, const CalendarPtr &b) {
                         return localizedCaseInsensitiveCompare(a->title, b->title, locale) < 0;
                     });
    return writable;
}

CalendarPtr CalendarStore::writableCalendar(const std::optional<QString> &name) const {
    if (!name) return nullptr;
    const QList<CalendarPtr> writable = writableCalendars();
    const auto it = std::find_if(writable.begin(), writable.end(),
                                 [&](const CalendarPtr &c) { return c->title == *name; });
    return it == writable.end() ? nullptr : *it;
}

} // namespace tarvel
