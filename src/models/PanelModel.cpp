#include "models/PanelModel.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/settings/AppSettings.h"
#include "core/text/Timestamp.h"
#include "models/ToastTimer.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace tarvel {

namespace {

// The platform's neutral grey for events without a calendar colour.
const RGB kSystemGray{142.0 / 255.0, 142.0 / 255.0, 147.0 / 255.0};

// Code-point order: plain QString comparison orders UTF-16 units, which misplaces characters
// above the surrogate range against those written with surrogate pairs.
bool codePointLess(const QString &a, const QString &b) {
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

int priorityRank(int priority) {
    return priority == 0 ? 10 : priority;
}

bool sameMonth(const UserCalendar &calendar, const QDateTime &a, const QDateTime &b) {
    const QDate da = calendar.date(a);
    const QDate db = calendar.date(b);
    return da.year() == db.year() && da.month() == db.month();
}

// An event takes place in [day, next); an instant belongs to the day that holds it. On
// milliseconds since 1970, because the builders ask this of every event for every day.
bool occursBetween(qint64 start, qint64 end, qint64 day, qint64 next) {
    if (start < next && end > day) return true;
    return start == end && start >= day && start < next;
}

bool occursBetween(const Event &event, const QDateTime &day, const QDateTime &next) {
    return occursBetween(event.startDate().toMSecsSinceEpoch(), event.endDate().toMSecsSinceEpoch(),
                         day.toMSecsSinceEpoch(), next.toMSecsSinceEpoch());
}

QList<qint64> msecsOf(const QList<QDateTime> &moments) {
    QList<qint64> result;
    result.reserve(moments.size());
    for (const QDateTime &moment : moments)
        result.append(moment.toMSecsSinceEpoch());
    return result;
}

bool countsForDots(const Event &event) {
    if (!event.isAllDay()) return true;
    if (PanelModel::isBirthday(event)) return false;
    if (event.calendar()) {
        if (event.calendar()->type == CalendarType::subscription) return false;
        if (event.calendar()->title.contains(QLatin1String("holiday"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

RGB dotColor(const Event &event) {
    if (event.calendar()) {
        if (const auto color = RGB::initHex(event.calendar()->color)) return *color;
    }
    return kSystemGray;
}

} // namespace

// --- rows

QString PanelModel::AgendaRow::id() const {
    if (const auto *reminder = std::get_if<ReminderPtr>(&item))
        return QStringLiteral("r|") + (*reminder)->calendarItemIdentifier;
    const EventPtr &event = std::get<EventPtr>(item);
    return timestampText(day) + u'|' + event->calendarItemIdentifier() + u'|' +
           timestampText(event->startDate());
}

EventPtr PanelModel::AgendaRow::event() const {
    const auto *event = std::get_if<EventPtr>(&item);
    return event ? *event : nullptr;
}

ReminderPtr PanelModel::AgendaRow::reminder() const {
    const auto *reminder = std::get_if<ReminderPtr>(&item);
    return reminder ? *reminder : nullptr;
}

// --- construction

PanelModel::PanelModel(CalendarStore &store, const Clock &clock, UserCalendar calendar,
                       QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_toastTimer(new ToastTimer(clock, this)) {
    m_selectedDate = m_calendar.startOfDay(now());
    m_today = m_selectedDate;
    m_store.addListener([model = QPointer<PanelModel>(this)] {
        if (model) model->reload();
    });
    // The store bumps right after, which rebuilds and rolls the day.
    connect(&m_store, &CalendarStore::calendarChanged, this, &PanelModel::adoptStoreCalendar);
    reload();
}

PanelModel::~PanelModel() = default;

QDateTime PanelModel::now() const {
    return m_clock.now();
}

void PanelModel::adoptStoreCalendar() {
    const UserCalendar previous = m_calendar;
    m_calendar = m_store.userCalendar();
    const auto sameDay = [&](const QDateTime &day) {
        return m_calendar.startOfDay(previous.date(day));
    };
    setSelectedDate(sameDay(m_selectedDate));
    setToday(sameDay(m_today));
    if (m_scrolledDate) setScrolledDate(sameDay(*m_scrolledDate));
    emit calendarChanged();
}

// --- observed fields

void PanelModel::setSelectedDate(const QDateTime &date) {
    if (date == m_selectedDate) return;
    m_selectedDate = date;
    emit selectedDateChanged();
}

void PanelModel::setSelectedRowID(const std::optional<QString> &id) {
    if (id == m_selectedRowID) return;
    m_selectedRowID = id;
    // A delete armed on another row must not go off after the selection moved.
    m_pendingDeleteID.reset();
    emit selectedRowIDChanged();
}

void PanelModel::setShowDetails(bool show) {
    if (show == m_showDetails) return;
    m_showDetails = show;
    emit showDetailsChanged();
}

void PanelModel::setPopoverRowID(const std::optional<QString> &id) {
    if (id != m_popoverRowID) {
        m_popoverRowID = id;
        emit popoverRowIDChanged();
    }
    if (!m_popoverRowID && m_editingInPopover) setEditingInPopover(false);
}

void PanelModel::setShowHelp(bool show) {
    if (show == m_showHelp) return;
    m_showHelp = show;
    emit showHelpChanged();
}

void PanelModel::setPinned(bool pinned) {
    if (pinned == m_isPinned) return;
    m_isPinned = pinned;
    emit isPinnedChanged();
}

void PanelModel::setEntryMode(const std::optional<EntryMode> &mode) {
    m_entryMode = mode;
    emit entryModeChanged();
}

void PanelModel::setEntryText(const QString &text) {
    if (text == m_entryText) return;
    m_entryText = text;
    emit entryTextChanged();
}

void PanelModel::setEditingInPopover(bool editing) {
    if (editing == m_editingInPopover) return;
    m_editingInPopover = editing;
    emit editingInPopoverChanged();
}

void PanelModel::setToast(const std::optional<QString> &toast) {
    if (toast == m_toast) return;
    m_toast = toast;
    emit toastChanged();
}

void PanelModel::setMonthDays(const QList<QDateTime> &days) {
    if (days == m_monthDays) return;
    m_monthDays = days;
    emit monthDaysChanged();
}

void PanelModel::setDayDots(const QMap<QDateTime, QList<RGB>> &dots,
                            const QMap<QDateTime, int> &counts) {
    if (dots == m_dayDots && counts == m_dayEventCounts) return;
    m_dayDots = dots;
    m_dayEventCounts = counts;
    emit dayDotsChanged();
}

void PanelModel::setToday(const QDateTime &today) {
    if (today == m_today) return;
    m_today = today;
    emit todayChanged();
}

void PanelModel::setAgenda(const QList<AgendaDay> &agenda) {
    m_agenda = agenda;
    emit agendaChanged();
}

void PanelModel::setPendingInvites(const QList<EventPtr> &invites) {
    // Every query hands out fresh records, so equal means the same occurrences unchanged.
    const bool equal = std::equal(
        invites.begin(), invites.end(), m_pendingInvites.begin(), m_pendingInvites.end(),
        [](const EventPtr &a, const EventPtr &b) {
            return a == b || (a->calendarItemIdentifier() == b->calendarItemIdentifier() &&
                              a->startDate() == b->startDate() &&
                              a->lastModifiedDate() == b->lastModifiedDate());
        });
    m_pendingInvites = invites;
    if (!equal) emit pendingInvitesChanged();
}

void PanelModel::setAgendaLength(int length) {
    if (length == m_agendaLength) return;
    m_agendaLength = length;
    emit agendaLengthChanged();
}

void PanelModel::setSearching(bool searching) {
    if (searching == m_isSearching) return;
    m_isSearching = searching;
    emit isSearchingChanged();
}

void PanelModel::setSearchText(const QString &text) {
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
    setSelectedResultID(std::nullopt);
}

void PanelModel::setSearchCalendarID(const std::optional<QString> &id) {
    if (id != m_searchCalendarID) {
        m_searchCalendarID = id;
        emit searchCalendarIDChanged();
    }
    setSelectedResultID(std::nullopt);
}

void PanelModel::setSelectedResultID(const std::optional<QString> &id) {
    if (id == m_selectedResultID) return;
    m_selectedResultID = id;
    emit selectedResultIDChanged();
}

void PanelModel::setScrolledDate(const std::optional<QDateTime> &date) {
    if (date == m_scrolledDate) return;
    m_scrolledDate = date;
    emit scrolledDateChanged();
}

// --- rebuild

void PanelModel::reload() {
    const QDateTime currentDay = m_calendar.startOfDay(now());
    if (currentDay != m_today) {
        if (m_selectedDate == m_today) {
            setSelectedDate(currentDay);
            setSelectedRowID(std::nullopt);
            setShowDetails(false);
        }
        setToday(currentDay);
    }

    // One query serves the grid, the agenda and the invitations where their ranges meet,
    // as they do unless another month is shown.
    const QDateTime moment = now();
    QDateTime from = m_selectedDate;
    QDateTime to = m_calendar.startOfDayAfter(m_selectedDate, m_agendaLength);
    if (const std::optional<QDateTime> gridStart = monthGridStart()) {
        from = std::min(from, *gridStart);
        to = std::max(to, m_calendar.startOfDayAfter(*gridStart, kMonthGridDays));
    }
    const QDateTime invitesEnd = CalendarStore::inviteWindowEnd(moment);
    const bool invitesMeet = moment < to && invitesEnd > from;
    if (invitesMeet) {
        from = std::min(from, moment);
        to = std::max(to, invitesEnd);
    }
    const QList<EventPtr> fetched = m_store.events(from, to, false);
    rebuildMonth(&fetched);
    rebuildAgenda(&fetched);
    setPendingInvites(invitesMeet ? CalendarStore::pendingInvites(moment, fetched)
                                  : m_store.pendingInvites(moment));
    if (m_selectedRowID && !selectedRow()) setSelectedRowID(std::nullopt);
}

void PanelModel::rebuildAgenda(const QList<EventPtr> *fetched) {
    // Day boundaries of the window, one past its end, so each day's interval is [i, i + 1).
    QList<QDateTime> bounds;
    bounds.reserve(m_agendaLength + 1);
    for (int i = 0; i <= m_agendaLength; ++i)
        bounds.append(m_calendar.startOfDayAfter(m_selectedDate, i));
    const QDateTime &windowEnd = bounds.constLast();
    const QDate firstDate = m_calendar.date(m_selectedDate);

    QList<EventPtr> events = fetched ? CalendarStore::within(*fetched, m_selectedDate, windowEnd)
                                     : m_store.events(m_selectedDate, windowEnd, false);
    m_store.loadReminders(m_selectedDate, windowEnd, m_today);
    const QList<ReminderPtr> reminders =
        m_store.settings().showReminders() ? m_store.reminders() : QList<ReminderPtr>();

    const QList<qint64> boundsMs = msecsOf(bounds);
    QList<QList<EventPtr>> eventsByDay(m_agendaLength);
    // Records are moved, not copied, into their last day: most have only one.
    for (EventPtr &event : events) {
        const qint64 start = event->startMSecs();
        const qint64 end = event->endMSecs();
        if (!(end > boundsMs[0] || start >= boundsMs[0])) continue;
        // The first day at or after the start's day: the day bounds are sorted.
        qsizetype first =
            std::upper_bound(boundsMs.begin(), boundsMs.end(), start) - boundsMs.begin() - 1;
        first = std::max<qsizetype>(0, first);
        qsizetype last = first;
        while (last < m_agendaLength &&
               occursBetween(start, end, boundsMs[last], boundsMs[last + 1]))
            ++last;
        for (qsizetype index = first; index + 1 < last; ++index)
            eventsByDay[index].append(event);
        if (last > first) eventsByDay[last - 1].append(std::move(event));
    }

    QList<QList<ReminderPtr>> remindersByDay(m_agendaLength);
    for (const ReminderPtr &reminder : reminders) {
        const auto day = displayDay(*reminder);
        if (!day) continue;
        const qint64 index = firstDate.daysTo(m_calendar.date(*day));
        if (index >= 0 && index < m_agendaLength && bounds[index] == *day)
            remindersByDay[index].append(reminder);
    }

    QList<AgendaDay> agenda;
    for (int i = 0; i < m_agendaLength; ++i) {
        QList<EventPtr> &dayEvents = eventsByDay[i];
        QList<ReminderPtr> &dayReminders = remindersByDay[i];
        if (i > 0 && dayEvents.isEmpty() && dayReminders.isEmpty()) continue;
        std::stable_sort(
            dayReminders.begin(), dayReminders.end(),
            [](const ReminderPtr &a, const ReminderPtr &b) { return reminderOrder(*a, *b); });
        AgendaDay day{bounds[i], {}};
        day.rows.reserve(dayEvents.size() + dayReminders.size());
        for (EventPtr &event : dayEvents) {
            if (event->isAllDay()) day.rows.append(AgendaRow{bounds[i], std::move(event)});
        }
        for (ReminderPtr &reminder : dayReminders)
            day.rows.append(AgendaRow{bounds[i], std::move(reminder)});
        for (EventPtr &event : dayEvents) {
            if (event && !event->isAllDay())
                day.rows.append(AgendaRow{bounds[i], std::move(event)});
        }
        agenda.append(std::move(day));
    }
    setAgenda(agenda);
}

std::optional<QDateTime> PanelModel::monthGridStart() const {
    const QDate anchorDate = m_calendar.date(shownDate());
    if (!anchorDate.isValid()) return std::nullopt;
    const QDateTime monthStart =
        m_calendar.startOfDay(QDate(anchorDate.year(), anchorDate.month(), 1));
    if (!monthStart.isValid()) return std::nullopt;
    // Qt numbers Monday 1 ... Sunday 7; the weekday arithmetic uses Sunday 1 ... Saturday 7.
    const int firstWeekday = static_cast<int>(m_calendar.firstWeekday()) % 7 + 1;
    const int lead = (m_calendar.weekday(monthStart) - firstWeekday + 7) % 7;
    return m_calendar.startOfDayAfter(monthStart, -lead);
}

void PanelModel::rebuildMonth(const QList<EventPtr> *fetched) {
    const std::optional<QDateTime> start = monthGridStart();
    if (!start) return;
    const QDateTime &gridStart = *start;

    QList<QDateTime> bounds;
    bounds.reserve(kMonthGridDays + 1);
    for (int i = 0; i <= kMonthGridDays; ++i)
        bounds.append(m_calendar.startOfDayAfter(gridStart, i));

    QList<EventPtr> counting = fetched
                                   ? CalendarStore::within(*fetched, gridStart, bounds.constLast())
                                   : m_store.events(gridStart, bounds.constLast(), false);
    counting.removeIf([](const EventPtr &event) { return !countsForDots(*event); });

    struct Span {
        qint64 start;
        qint64 end;
        RGB color;
    };
    QList<Span> spans;
    spans.reserve(counting.size());
    for (const EventPtr &event : std::as_const(counting))
        spans.append({event->startMSecs(), event->endMSecs(), dotColor(*event)});
    const QList<qint64> boundsMs = msecsOf(bounds);

    QMap<QDateTime, QList<RGB>> dots;
    QMap<QDateTime, int> counts;
    for (int i = 0; i < kMonthGridDays; ++i) {
        QList<RGB> colors;
        int count = 0;
        for (const Span &span : std::as_const(spans)) {
            if (!occursBetween(span.start, span.end, boundsMs[i], boundsMs[i + 1])) continue;
            ++count;
            if (colors.size() < kMaxDots && !colors.contains(span.color)) colors.append(span.color);
        }
        dots.insert(bounds[i], colors);
        counts.insert(bounds[i], count);
    }
    bounds.removeLast();
    setMonthDays(bounds);
    setDayDots(dots, counts);
}

bool PanelModel::occurs(const Event &event, const QDateTime &day) const {
    return occursBetween(event, day, m_calendar.startOfDayAfter(day, 1));
}

std::optional<QDateTime> PanelModel::displayDay(const Reminder &reminder) const {
    if (reminder.isCompleted) {
        if (!reminder.completionDate) return std::nullopt;
        return m_calendar.startOfDay(*reminder.completionDate);
    }
    if (!reminder.dueDateComponents || !reminder.dueDateComponents->date.isValid())
        return std::nullopt;
    const QDateTime due = m_calendar.startOfDay(reminder.dueDateComponents->date);
    if (!due.isValid()) return std::nullopt;
    return std::max(due, m_today);
}

bool PanelModel::reminderOrder(const Reminder &a, const Reminder &b) {
    if (a.isCompleted != b.isCompleted) return !a.isCompleted;
    const int rankA = priorityRank(a.priority);
    const int rankB = priorityRank(b.priority);
    if (rankA != rankB) return rankA < rankB;
    return codePointLess(a.title, b.title);
}

bool PanelModel::isBirthday(const Event &event) {
    if (!event.isAllDay()) return false;
    const auto birthday = QLatin1String("birthday");
    if (event.calendar() && event.calendar()->type == CalendarType::birthday) return true;
    if (event.title().contains(birthday, Qt::CaseInsensitive)) return true;
    return event.calendar() && event.calendar()->title.contains(birthday, Qt::CaseInsensitive);
}

void PanelModel::selectDate(const QDateTime &date) {
    const QDateTime day = m_calendar.startOfDay(date);
    if (day == m_selectedDate) {
        // The same day again (Today, reopening) still brings a scrolled agenda back to it.
        if (m_scrolledDate) returnToSelectedDay();
        return;
    }
    setSelectedDate(day);
    setSelectedRowID(std::nullopt);
    setShowDetails(false);
    setScrolledDate(std::nullopt);
    setAgendaLength(kInitialAgendaLength);
    reload();
}

void PanelModel::extendAgenda() {
    if (m_agendaLength >= kMaxAgendaLength) return;
    setAgendaLength(std::min(m_agendaLength + kAgendaGrowth, kMaxAgendaLength));
    // Growing the list changes neither the grid nor the invitations: only a new day does.
    if (m_calendar.startOfDay(now()) != m_today) {
        reload();
        return;
    }
    rebuildAgenda();
}

void PanelModel::agendaScrolled(const QDateTime &day) {
    const std::optional<QDateTime> scrolled =
        day == m_selectedDate ? std::nullopt : std::optional<QDateTime>(day);
    if (scrolled == m_scrolledDate) return;
    const QDateTime prior = shownDate();
    setScrolledDate(scrolled);
    if (!sameMonth(m_calendar, day, prior)) rebuildMonth();
}

QDateTime PanelModel::shownDate() const {
    return m_scrolledDate.value_or(m_selectedDate);
}

void PanelModel::shiftMonth(int months) {
    // The selected day's day of the month is kept, but "next" is the month after the one
    // the header and grid show, which follows the agenda's scroll.
    const QDate from = m_calendar.date(m_selectedDate);
    const QDate shown = m_calendar.date(shownDate());
    const int offset = (shown.year() - from.year()) * 12 + (shown.month() - from.month());
    const QDateTime to = m_calendar.addMonths(m_selectedDate, offset + months);
    if (!to.isValid()) return;
    // Back to the selected day's own month: the header, the grid and the agenda leave the
    // scrolled month together.
    if (m_calendar.isSameDay(to, m_selectedDate))
        returnToSelectedDay();
    else
        selectDate(to);
}

void PanelModel::returnToSelectedDay() {
    agendaScrolled(m_selectedDate);
    // Else the agenda, still scrolled, would report its top day again at its next layout.
    emit firstDayRequested();
}

QList<PanelModel::AgendaRow> PanelModel::allRows() const {
    QList<AgendaRow> rows;
    for (const AgendaDay &day : m_agenda)
        rows.append(day.rows);
    return rows;
}

void PanelModel::panelClosed() {
    setShowHelp(false);
    setShowDetails(false);
    setPopoverRowID(std::nullopt);
    closeEntry();
    endSearch();
    m_pendingDeleteID.reset();
}

} // namespace tarvel
