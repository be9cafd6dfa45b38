/*
 * Keeps the selected day, the month grid, the agenda and the pending invitations in step with the
 * store and the clock. reload is the central path: it rolls the day, queries the store for a
 * combined range and hands the result to the rebuild methods. Date commands end in selectDate,
 * which resets what belonged to the old day before it reloads. A scrolled day, while set, decides
 * the month shown but never where the agenda starts. Setters write the field before they emit, so
 * a slot reads the new value.
 */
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

// Compares calendar dates rather than instants, and the year as well, so June of one year does not
// match June of the next.
bool sameMonth(const UserCalendar &calendar, const QDateTime &a, const QDateTime &b) {
    const QDate da = calendar.date(a);
    const QDate db = calendar.date(b);
    return da.year() == db.year() && da.month() == db.month();
}

} // namespace

// --- construction

PanelModel::PanelModel(CalendarStore &store, const Clock &clock, UserCalendar calendar,
                       QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_toastTimer(new ToastTimer(clock, this))
    , m_search(store, clock, m_calendar) {
    // Both days start equal, so the reload below sees no day change unless midnight passes in
    // between, and only builds.
    m_selectedDate = m_calendar.startOfDay(now());
    m_today = m_selectedDate;
    // The destructor does not remove this listener; once the model is gone the QPointer is null
    // and the call does nothing.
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
    // Copied before the new calendar replaces it, because the stored midnights can only be read
    // back as dates in the old zone.
    const UserCalendar previous = m_calendar;
    m_calendar = m_store.userCalendar();
    // Goes from old midnight to date to new midnight. Midnight of 10 June in Berlin is 18:00 on 9
    // June in New York, so taking the instant's day in the new zone would slip the selection back
    // a day.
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
    // Stands outside the check above, so clearing an id that is already clear still ends editing.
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

void PanelModel::setMonthGrid(MonthGrid grid) {
    // Both comparisons must come before the move below, which overwrites the old grid. Counts
    // share the signal of the dots, and both signals wait until the whole grid is in place.
    const bool daysChanged = grid.days != m_grid.days;
    const bool dotsChanged = grid.dots != m_grid.dots || grid.counts != m_grid.counts;
    m_grid = std::move(grid);
    if (daysChanged) emit monthDaysChanged();
    if (dotsChanged) emit dayDotsChanged();
}

void PanelModel::setToday(const QDateTime &today) {
    if (today == m_today) return;
    m_today = today;
    emit todayChanged();
}

void PanelModel::setAgenda(const QList<AgendaDay> &agenda) {
    // Not compared with the old agenda, so every rebuild notifies.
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
    // Stored even when equal, so the model holds the latest records; only the signal is held back.
    // Lists of different lengths compare as unequal.
    m_pendingInvites = invites;
    if (!equal) emit pendingInvitesChanged();
}

void PanelModel::setAgendaLength(int length) {
    if (length == m_agendaLength) return;
    m_agendaLength = length;
    emit agendaLengthChanged();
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
        // Must be tested before setToday overwrites the old day. With the clock moving from 9 to
        // 10 June, a selection on the 9th follows to the 10th, while one on the 12th stays.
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
    // The range starts as the agenda's and is widened to hold the grid too. Without a grid start
    // it stays as it is, and rebuildMonth keeps the old grid.
    QDateTime from = m_selectedDate;
    QDateTime to = m_calendar.startOfDayAfter(m_selectedDate, m_agendaLength);
    if (const std::optional<QDateTime> gridStart = monthGridStart(m_calendar, shownDate())) {
        from = std::min(from, *gridStart);
        to = std::max(to, m_calendar.startOfDayAfter(*gridStart, MonthGrid::kDays));
    }
    const QDateTime invitesEnd = CalendarStore::inviteWindowEnd(moment);
    // Tests whether two ranges with exclusive ends overlap. Widening over a gap would fetch
    // everything between, for example from a January grid to invitations in June, so separate
    // ranges get their own query.
    const bool invitesMeet = moment < to && invitesEnd > from;
    if (invitesMeet) {
        from = std::min(from, moment);
        to = std::max(to, invitesEnd);
    }
    const QList<EventPtr> fetched = m_store.events(from, to, false);
    // The fetched range may be wider than either view needs; each rebuild cuts out its own window.
    rebuildMonth(&fetched);
    rebuildAgenda(&fetched);
    setPendingInvites(invitesMeet ? CalendarStore::pendingInvites(moment, fetched)
                                  : m_store.pendingInvites(moment));
    // A selection that selectedRow no longer resolves is dropped, which also disarms a pending
    // delete.
    if (m_selectedRowID && !selectedRow()) setSelectedRowID(std::nullopt);
}

void PanelModel::rebuildAgenda(const QList<EventPtr> *fetched) {
    const QDateTime windowEnd = m_calendar.startOfDayAfter(m_selectedDate, m_agendaLength);
    QList<EventPtr> events = fetched ? CalendarStore::within(*fetched, m_selectedDate, windowEnd)
                                     : m_store.events(m_selectedDate, windowEnd, false);
    // Takes m_today, so callers settle a day change first. The load is requested even when the
    // setting hides reminders; the setting only decides what enters the agenda.
    m_store.loadReminders(m_selectedDate, windowEnd, m_today);
    const QList<ReminderPtr> reminders =
        m_store.settings().showReminders() ? m_store.reminders() : QList<ReminderPtr>();
    setAgenda(buildAgenda(m_calendar, m_selectedDate, m_agendaLength, m_today, std::move(events),
                          reminders));
}

void PanelModel::rebuildMonth(const QList<EventPtr> *fetched) {
    const std::optional<QDateTime> start = monthGridStart(m_calendar, shownDate());
    // Leaves the previous grid in place and emits nothing.
    if (!start) return;
    const QDateTime end = m_calendar.startOfDayAfter(*start, MonthGrid::kDays);
    const QList<EventPtr> events =
        fetched ? CalendarStore::within(*fetched, *start, end) : m_store.events(*start, end, false);
    setMonthGrid(buildMonthGrid(m_calendar, *start, events));
}

void PanelModel::selectDate(const QDateTime &date) {
    // Stored days are midnights, so the given time of day is stripped before comparing.
    const QDateTime day = m_calendar.startOfDay(date);
    if (day == m_selectedDate) {
        // The same day again (Today, reopening) still brings a scrolled agenda back to it.
        if (m_scrolledDate) returnToSelectedDay();
        // Leaves the selected row, the details and the agenda length as they are.
        return;
    }
    // All of this precedes the single reload, which reads the selected day, the scrolled day and
    // the length. A scrolled day left set would keep the grid on its month.
    setSelectedDate(day);
    setSelectedRowID(std::nullopt);
    setShowDetails(false);
    setScrolledDate(std::nullopt);
    setAgendaLength(kInitialAgendaLength);
    reload();
}

void PanelModel::extendAgenda() {
    if (m_agendaLength >= kMaxAgendaLength) return;
    // Grows 14, 44, 74 and so on up to 344, then stops at 366 instead of 374.
    setAgendaLength(std::min(m_agendaLength + kAgendaGrowth, kMaxAgendaLength));
    // Growing the list changes neither the grid nor the invitations: only a new day does.
    if (m_calendar.startOfDay(now()) != m_today) {
        reload();
        return;
    }
    // Passes no events, so the store is queried for the agenda's range alone.
    rebuildAgenda();
}

void PanelModel::agendaScrolled(const QDateTime &day) {
    // The selected day at the top counts as not scrolled and is stored as no value.
    const std::optional<QDateTime> scrolled =
        day == m_selectedDate ? std::nullopt : std::optional<QDateTime>(day);
    if (scrolled == m_scrolledDate) return;
    // Read before the scrolled day changes, since shownDate depends on it. The grid is then
    // rebuilt only when the month differs: from 30 June to 1 July, but not within June.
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
    // Months from the selected day to the month shown. Selected 15 December 2024 with February
    // 2025 shown gives 12 - 10 = 2, so a step of +1 lands on 15 March 2025.
    const int offset = (shown.year() - from.year()) * 12 + (shown.month() - from.month());
    // Added in one call from the selected day, so a short month in between cannot shorten it: 31
    // January plus two months does not pass through February's end.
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
    // Clears the scrolled day and rebuilds the grid if that changes the month.
    agendaScrolled(m_selectedDate);
    // Else the agenda, still scrolled, would report its top day again at its next layout.
    emit firstDayRequested();
}

void PanelModel::stepDate(const PanelActions::StepDate &step) {
    using Unit = PanelActions::StepDate::Unit;
    QDateTime to;
    switch (step.unit) {
    case Unit::day:
        to = m_calendar.addDays(m_selectedDate, step.amount);
        break;
    case Unit::week:
        to = m_calendar.addDays(m_selectedDate, 7 * step.amount);
        break;
    case Unit::month:
        // Returns at once because shiftMonth makes the selection itself. The other units count
        // from the selected day, even when the agenda is scrolled elsewhere.
        shiftMonth(step.amount);
        return;
    case Unit::year:
        to = m_calendar.addYears(m_selectedDate, step.amount);
        break;
    }
    // A step the calendar cannot answer leaves the selection alone.
    if (to.isValid()) selectDate(to);
}

QList<PanelModel::AgendaRow> PanelModel::allRows() const {
    // Rows keep the agenda's order, and days without rows add nothing.
    QList<AgendaRow> rows;
    for (const AgendaDay &day : m_agenda)
        rows.append(day.rows);
    return rows;
}

void PanelModel::panelClosed() {
    setShowHelp(false);
    setShowDetails(false);
    // Also ends editing in the pop-up, through the setter.
    setPopoverRowID(std::nullopt);
    closeEntry();
    endSearch();
    // Needed because the selected row is not cleared here, so the disarming in setSelectedRowID
    // cannot be relied on.
    m_pendingDeleteID.reset();
}

} // namespace tarvel
