/*
 * Keeps the state behind a calendar panel (month grid with dots, agenda rows, one-line entry,
 * search, toast) and turns user commands into CalendarStore calls. reload() is the centre: it
 * reads the store for the window given by m_selectedDate and m_agendaLength, then replaces month,
 * agenda and invitations; it runs at construction, on store notifications and when the day or
 * length changes. Editing commands write to the store, report the outcome as a toast and, when the
 * event still exists, call reveal() to find its new row. Selection is kept as text ids rather than
 * record pointers, because a rebuild replaces the rows. Search works on its own snapshot, filled
 * by beginSearch() and emptied by endSearch().
 */
#include "shell/PanelModel.h"

#include "core/AppSettings.h"
#include "core/CalendarStore.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/EventDraft.h"
#include "core/Timestamp.h"
#include "shell/ToastTimer.h"

#include <QHash>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tarvel {

namespace {

constexpr double kResultToastSeconds = 3;
// Also the time allowed for the confirming second press, since expireToast() disarms the delete
// together with its prompt.
constexpr double kDeletePromptSeconds = 4;

// The platform's neutral grey for events without a calendar colour.
const RGB kSystemGray{142.0 / 255.0, 142.0 / 255.0, 147.0 / 255.0};

const QString kSelectEventFirst = QStringLiteral("Select an event first (↑ ↓)");
const QString kSelectReminderFirst = QStringLiteral("Select a reminder first (↑ ↓)");

QString quoted(const QString &text) {
    return u'“' + text + u'”';
}

// Code-point order: plain QString comparison orders UTF-16 units, which misplaces characters
// above the surrogate range against those written with surrogate pairs.
bool codePointLess(const QString &a, const QString &b) {
    // For example U+1F600 is stored as D83D DE00, so by units it would sort before U+FF21; as code
    // points 1F600 is larger and sorts after it.
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// Lower ranks sort first, so 0 becomes 10 and falls behind priorities 1 to 9.
int priorityRank(int priority) {
    return priority == 0 ? 10 : priority;
}

// The year is compared too, or March of one year would pass for March of the next.
bool sameMonth(const UserCalendar &calendar, const QDateTime &a, const QDateTime &b) {
    const QDate da = calendar.date(a);
    const QDate db = calendar.date(b);
    return da.year() == db.year() && da.month() == db.month();
}

// An event takes place in [day, next); an instant belongs to the day that holds it. On
// milliseconds since 1970, because the builders ask this of every event for every day.
bool occursBetween(qint64 start, qint64 end, qint64 day, qint64 next) {
    // Both comparisons are strict, so an event from 22:00 to midnight stays off the next day: its
    // end equals that day's start.
    if (start < next && end > day) return true;
    // Catches the zero-length event exactly at the day's start, which the test above rejects
    // because its end is not after day. It belongs to this day and not to the one before, where
    // start < next fails.
    return start == end && start >= day && start < next;
}

bool occursBetween(const Event &event, const QDateTime &day, const QDateTime &next) {
    return occursBetween(event.startDate.toMSecsSinceEpoch(), event.endDate.toMSecsSinceEpoch(),
                         day.toMSecsSinceEpoch(), next.toMSecsSinceEpoch());
}

QList<qint64> msecsOf(const QList<QDateTime> &moments) {
    QList<qint64> result;
    result.reserve(moments.size());
    for (const QDateTime &moment : moments)
        result.append(moment.toMSecsSinceEpoch());
    return result;
}

// Title, location, notes and calendar title, those present, joined by single spaces.
QString joinedFields(const Event &event) {
    const QString *fields[] = {&event.title, &event.location, &event.notes,
                               event.calendar ? &event.calendar->title : nullptr};
    // An upper bound that counts one separator per field, so the appends below need no second
    // allocation.
    qsizetype length = 0;
    for (const QString *field : fields) {
        if (field) length += field->size() + 1;
    }
    QString text;
    text.reserve(length);
    // A flag rather than a test for empty text, since an empty title still earns a separator: an
    // empty title with location "Rome" gives " Rome", a null title gives "Rome".
    bool first = true;
    for (const QString *field : fields) {
        if (!field || field->isNull()) continue; // an empty field is present, a null one not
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
    // The storage starts out uninitialised; the transform below writes each position before
    // anything reads it.
    QString lowered(text.size(), Qt::Uninitialized);
    std::transform(text.cbegin(), text.cend(), lowered.begin(), [](QChar c) {
        const char16_t u = c.unicode();
        return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    });
    return lowered;
}

// Which storage the searchable fields of an event use. Equal identities mean equal texts:
// the records compared are alive together, so their storage cannot have been reused.
struct FieldsIdentity {
    // Start of each field's characters, in the order title, location, notes, calendar title. The
    // sizes below use the same indexes.
    std::array<const QChar *, 4> data{};
    std::array<qsizetype, 4> size{}; // -1 for a null field
    friend bool operator==(const FieldsIdentity &, const FieldsIdentity &) = default;
};

size_t qHash(const FieldsIdentity &identity, size_t seed = 0) {
    // Hashing raw bytes is valid only while the struct has no padding, which holds because both
    // arrays have pointer-sized elements. A smaller member added later could give equal identities
    // different hashes.
    return qHashBits(&identity, sizeof identity, seed);
}

// Must list the same fields in the same order as joinedFields(). A field added only there would
// let two events that differ in it share one cached search text.
FieldsIdentity fieldsIdentity(const Event &event) {
    const QString *fields[] = {&event.title, &event.location, &event.notes,
                               event.calendar ? &event.calendar->title : nullptr};
    FieldsIdentity identity;
    for (size_t i = 0; i < std::size(fields); ++i) {
        const QString *field = fields[i];
        // Null and empty are kept apart (size -1 against 0) because joinedFields() treats them
        // differently, so their joined texts differ too.
        const bool absent = !field || field->isNull();
        identity.data[i] = absent ? nullptr : field->constData();
        identity.size[i] = absent ? -1 : field->size();
    }
    return identity;
}

// Decides whether an event earns a dot in the month grid. Timed events do; all-day ones drop out
// when they are birthdays, come from a subscription, or sit in a calendar whose title contains
// "holiday" in any letter case, such as "Public Holidays". An all-day event without a calendar
// still counts unless its title marks it as a birthday.
bool countsForDots(const Event &event) {
    if (!event.isAllDay) return true;
    if (PanelModel::isBirthday(event)) return false;
    if (event.calendar) {
        if (event.calendar->type == CalendarType::subscription) return false;
        if (event.calendar->title.contains(QLatin1String("holiday"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

RGB dotColor(const Event &event) {
    if (event.calendar) {
        if (const auto color = RGB::initHex(event.calendar->color)) return *color;
    }
    // Reached both without a calendar and when the calendar's colour text does not parse.
    return kSystemGray;
}

QString withoutWhitespace(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) result += c;
    }
    return result;
}

} // namespace

// --- rows

QString PanelModel::AgendaRow::id() const {
    // A reminder is placed on a single day by displayDay(), so its identifier is enough. The
    // prefix keeps it apart from event ids.
    if (const auto *reminder = std::get_if<ReminderPtr>(&item))
        return QStringLiteral("r|") + (*reminder)->calendarItemIdentifier;
    const EventPtr &event = std::get<EventPtr>(item);
    // An event spanning three days has three rows, so the day is part of the id; the start
    // separates occurrences that share an identifier. Moving an event in time therefore changes
    // its row id, and the moving commands have to select it again through reveal().
    return timestampText(day) + u'|' + event->calendarItemIdentifier + u'|' +
           timestampText(event->startDate);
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
    // Assigned directly, without signals, and before the first reload(), which reads both dates.
    // Being equal to the current day, they keep that reload from taking the start for a change of
    // day.
    m_selectedDate = m_calendar.startOfDay(now());
    m_today = m_selectedDate;
    // The store holds this callback on its own, so it captures a QPointer: once the model is
    // destroyed the pointer is null and a late notification does nothing.
    m_store.addListener([model = QPointer<PanelModel>(this)] {
        if (model) model->reload();
    });
    reload();
}

PanelModel::~PanelModel() = default;

QDateTime PanelModel::now() const {
    return m_clock.now();
}

// --- observed fields

void PanelModel::setSelectedDate(const QDateTime &date) {
    // The early return on an equal value, repeated in most setters below, keeps change signals to
    // real changes and stops observers that write back the same value from looping.
    if (date == m_selectedDate) return;
    m_selectedDate = date;
    emit selectedDateChanged();
}

void PanelModel::setSelectedRowID(const std::optional<QString> &id) {
    // Setting the row that is already selected returns here and so leaves an armed delete in
    // place.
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
    // Outside the comparison above, so closing the popover ends editing even if the id was already
    // null.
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
    // Has no equality check: observers are notified on each call, also when closeEntry() runs with
    // no entry open.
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

void PanelModel::setDayDots(const QMap<QDateTime, QList<RGB>> &dots) {
    if (dots == m_dayDots) return;
    m_dayDots = dots;
    emit dayDotsChanged();
}

void PanelModel::setToday(const QDateTime &today) {
    if (today == m_today) return;
    m_today = today;
    emit todayChanged();
}

void PanelModel::setAgenda(const QList<AgendaDay> &agenda) {
    // Emits on each rebuild without comparing, because the new rows may hold fresh records even
    // where the ids are the same.
    m_agenda = agenda;
    emit agendaChanged();
}

void PanelModel::setPendingInvites(const QList<EventPtr> &invites) {
    // Every query hands out fresh records, so equal means the same occurrences unchanged.
    const bool equal =
        std::equal(invites.begin(), invites.end(), m_pendingInvites.begin(), m_pendingInvites.end(),
                   [](const EventPtr &a, const EventPtr &b) {
                       return a == b || (a->calendarItemIdentifier == b->calendarItemIdentifier &&
                                         a->startDate == b->startDate &&
                                         a->lastModifiedDate == b->lastModifiedDate);
                   });
    // Stored even when nothing changed, so the model holds the newest records; only the signal
    // depends on the comparison.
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
    // A result picked for the old text may not match the new one. Without an explicit pick,
    // selectedSearchResult() falls back to defaultSearchResult().
    setSelectedResultID(std::nullopt);
}

void PanelModel::setSearchCalendarID(const std::optional<QString> &id) {
    if (id != m_searchCalendarID) {
        m_searchCalendarID = id;
        emit searchCalendarIDChanged();
    }
    // Drops the picked result even when the same calendar is chosen again, unlike a repeated
    // search text.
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
    // Rebuilds everything derived from the store. Callers set the selected date, scrolled date and
    // agenda length first, because this reads them but changes the selection only when the day has
    // turned or a row has vanished.
    const QDateTime currentDay = m_calendar.startOfDay(now());
    if (currentDay != m_today) {
        // Compared with the old m_today, so this has to come before setToday(). If the day turns
        // from 5 to 6 March, a selection on the 5th moves along to the 6th, while one on the 10th
        // stays.
        if (m_selectedDate == m_today) {
            setSelectedDate(currentDay);
            setSelectedRowID(std::nullopt);
            setShowDetails(false);
        }
        setToday(currentDay);
    }

    rebuildMonth();

    // Day boundaries of the window, one past its end, so each day's interval is [i, i + 1).
    QList<QDateTime> bounds;
    bounds.reserve(m_agendaLength + 1);
    for (int i = 0; i <= m_agendaLength; ++i)
        bounds.append(m_calendar.addDays(m_selectedDate, i));
    // A reference into bounds, so nothing may be appended to or removed from that list while it is
    // in use.
    const QDateTime &windowEnd = bounds.constLast();
    const QDate firstDate = m_calendar.date(m_selectedDate);

    const QList<EventPtr> events = m_store.events(m_selectedDate, windowEnd, false);
    // Requested whatever the showReminders setting says; the setting only decides whether the
    // result is listed.
    m_store.loadReminders(m_selectedDate, windowEnd, m_today);
    const QList<ReminderPtr> reminders =
        m_store.settings().showReminders() ? m_store.reminders() : QList<ReminderPtr>();

    const QList<qint64> boundsMs = msecsOf(bounds);
    QList<QList<EventPtr>> eventsByDay(m_agendaLength);
    for (const EventPtr &event : events) {
        const qint64 start = event->startDate.toMSecsSinceEpoch();
        const qint64 end = event->endDate.toMSecsSinceEpoch();
        // Skips events that were over when the window began. The second half keeps a zero-length
        // event exactly at the window's start, whose end is not after it.
        if (!(end > boundsMs[0] || start >= boundsMs[0])) continue;
        // The first day at or after the start's day: the day bounds are sorted.
        qsizetype index =
            std::upper_bound(boundsMs.begin(), boundsMs.end(), start) - boundsMs.begin() - 1;
        // An event begun before the window gives -1 and is raised to the first day. With bounds at
        // 0, 24 and 48 hours, a start at 30 finds 48 at position 2 and gives day 1; a start at -5
        // gives -1, so day 0. A start at or after the last bound gives m_agendaLength, and the
        // loop below does not run.
        index = std::max<qsizetype>(0, index);
        // Puts the event into consecutive days until one no longer touches it: Monday 10:00 to
        // Wednesday 09:00 lands in three. The index test comes first because it keeps index + 1
        // within boundsMs, which has one entry more than there are days.
        while (index < m_agendaLength &&
               occursBetween(start, end, boundsMs[index], boundsMs[index + 1])) {
            eventsByDay[index].append(event);
            ++index;
        }
    }

    QList<QList<ReminderPtr>> remindersByDay(m_agendaLength);
    for (const ReminderPtr &reminder : reminders) {
        const auto day = displayDay(*reminder);
        if (!day) continue;
        const qint64 index = firstDate.daysTo(m_calendar.date(*day));
        // The range test must precede the lookup in bounds. Comparing the instants then confirms
        // that the day count and the window's own day starts agree.
        if (index >= 0 && index < m_agendaLength && bounds[index] == *day)
            remindersByDay[index].append(reminder);
    }

    QList<AgendaDay> agenda;
    for (int i = 0; i < m_agendaLength; ++i) {
        const QList<EventPtr> &dayEvents = eventsByDay[i];
        QList<ReminderPtr> &dayReminders = remindersByDay[i];
        // The selected day is kept even when empty, later empty days are dropped. An entry's
        // position in m_agenda is therefore not its day offset; use the date it carries.
        if (i > 0 && dayEvents.isEmpty() && dayReminders.isEmpty()) continue;
        // Stable, so reminders that tie on completion, priority and title stay in the store's
        // order.
        std::stable_sort(
            dayReminders.begin(), dayReminders.end(),
            [](const ReminderPtr &a, const ReminderPtr &b) { return reminderOrder(*a, *b); });
        AgendaDay day{bounds[i], {}};
        day.rows.reserve(dayEvents.size() + dayReminders.size());
        // Rows run all-day events, then reminders, then timed events, hence the two passes over
        // the same list. Within each pass events keep the order the store gave them.
        for (const EventPtr &event : dayEvents) {
            if (event->isAllDay) day.rows.append(AgendaRow{bounds[i], event});
        }
        for (const ReminderPtr &reminder : dayReminders)
            day.rows.append(AgendaRow{bounds[i], reminder});
        for (const EventPtr &event : dayEvents) {
            if (!event->isAllDay) day.rows.append(AgendaRow{bounds[i], event});
        }
        agenda.append(std::move(day));
    }
    setAgenda(agenda);

    setPendingInvites(m_store.pendingInvites(now()));

    // Has to follow setAgenda(), because selectedRow() looks the id up in the new rows. Clearing
    // the selection also disarms a pending delete, so it cannot apply to a row that is gone.
    if (m_selectedRowID && !selectedRow()) setSelectedRowID(std::nullopt);
}

void PanelModel::rebuildMonth() {
    // The grid follows the day scrolled to in the agenda, and the selected day when nothing is
    // scrolled.
    const QDateTime anchor = m_scrolledDate.value_or(m_selectedDate);
    const QDate anchorDate = m_calendar.date(anchor);
    // An invalid date leaves the grid and dots as they were.
    if (!anchorDate.isValid()) return;
    const QDateTime monthStart =
        m_calendar.startOfDay(QDate(anchorDate.year(), anchorDate.month(), 1));
    if (!monthStart.isValid()) return;
    // Qt numbers Monday 1 ... Sunday 7; the weekday arithmetic uses Sunday 1 ... Saturday 7.
    const int firstWeekday = static_cast<int>(m_calendar.firstWeekday()) % 7 + 1;
    // Number of days from the previous month shown before the 1st, from 0 to 6; adding 7 keeps the
    // remainder from going negative. With weeks starting on Monday (2), a month starting on
    // Wednesday (4) gives (4 - 2 + 7) % 7 = 2, and one starting on Sunday (1) gives 6.
    const int lead = (m_calendar.weekday(monthStart) - firstWeekday + 7) % 7;
    const QDateTime gridStart = m_calendar.addDays(monthStart, -lead);

    QList<QDateTime> bounds;
    // One bound beyond the grid, so the last day has an end as well; it is removed before the list
    // is published.
    bounds.reserve(kMonthGridDays + 1);
    for (int i = 0; i <= kMonthGridDays; ++i)
        bounds.append(m_calendar.addDays(gridStart, i));

    QList<EventPtr> counting = m_store.events(gridStart, bounds.constLast(), false);
    // Filtered once here, so the test for birthdays and holidays is not repeated for each grid
    // day.
    counting.removeIf([](const EventPtr &event) { return !countsForDots(*event); });

    // What the day loop needs of an event, converted once: the dates as numbers and the colour
    // already parsed.
    struct Span {
        qint64 start;
        qint64 end;
        RGB color;
    };
    QList<Span> spans;
    spans.reserve(counting.size());
    for (const EventPtr &event : std::as_const(counting))
        spans.append({event->startDate.toMSecsSinceEpoch(), event->endDate.toMSecsSinceEpoch(),
                      dotColor(*event)});
    const QList<qint64> boundsMs = msecsOf(bounds);

    QMap<QDateTime, QList<RGB>> dots;
    for (int i = 0; i < kMonthGridDays; ++i) {
        QList<RGB> colors;
        for (const Span &span : std::as_const(spans)) {
            // The limit counts distinct colours, not events: red, red, blue makes two dots. Once
            // it is reached the remaining events cannot change this day.
            if (colors.size() == kMaxDots) break;
            if (!occursBetween(span.start, span.end, boundsMs[i], boundsMs[i + 1])) continue;
            if (!colors.contains(span.color)) colors.append(span.color);
        }
        // Days without events are entered too, with an empty list, so each day of the grid has a
        // key.
        dots.insert(bounds[i], colors);
    }
    bounds.removeLast();
    setMonthDays(bounds);
    setDayDots(dots);
}

bool PanelModel::occurs(const Event &event, const QDateTime &day) const {
    // The end is the calendar's next day rather than 24 hours later, because days around a clock
    // change are shorter or longer.
    return occursBetween(event, day, m_calendar.addDays(day, 1));
}

// Picks the one day a reminder is listed under, or none. A completed reminder goes to its
// completion day whatever its due date; an open one without a valid due date is not listed.
std::optional<QDateTime> PanelModel::displayDay(const Reminder &reminder) const {
    if (reminder.isCompleted) {
        if (!reminder.completionDate) return std::nullopt;
        return m_calendar.startOfDay(*reminder.completionDate);
    }
    if (!reminder.dueDateComponents || !reminder.dueDateComponents->date.isValid())
        return std::nullopt;
    const QDateTime due = m_calendar.startOfDay(reminder.dueDateComponents->date);
    if (!due.isValid()) return std::nullopt;
    // Overdue reminders move up to today: due on 3 March with today the 6th shows on the 6th, due
    // on the 9th stays on the 9th. The result depends on m_today, so reload() updates that first.
    return std::max(due, m_today);
}

// Open reminders come before completed ones, then by priority rank, then by title. Open reminders
// with priorities 0, 5 and 1 come out as 1, 5, 0.
bool PanelModel::reminderOrder(const Reminder &a, const Reminder &b) {
    if (a.isCompleted != b.isCompleted) return !a.isCompleted;
    const int rankA = priorityRank(a.priority);
    const int rankB = priorityRank(b.priority);
    if (rankA != rankB) return rankA < rankB;
    return codePointLess(a.title, b.title);
}

bool PanelModel::isBirthday(const Event &event) {
    // Timed events are ruled out first, so a dinner at 19:00 with "birthday" in its title is
    // treated as an ordinary event.
    if (!event.isAllDay) return false;
    const auto birthday = QLatin1String("birthday");
    if (event.calendar && event.calendar->type == CalendarType::birthday) return true;
    if (event.title.contains(birthday, Qt::CaseInsensitive)) return true;
    return event.calendar && event.calendar->title.contains(birthday, Qt::CaseInsensitive);
}

void PanelModel::selectDate(const QDateTime &date) {
    const QDateTime day = m_calendar.startOfDay(date);
    // Returns without a reload when the day is already selected; a caller that needs fresh data
    // must call reload() itself, as reveal() does.
    if (day == m_selectedDate) return;
    setSelectedDate(day);
    setSelectedRowID(std::nullopt);
    setShowDetails(false);
    // Scroll position and agenda length are reset before reload(), which would otherwise build the
    // old month and a window of the old length.
    setScrolledDate(std::nullopt);
    setAgendaLength(kInitialAgendaLength);
    reload();
}

void PanelModel::extendAgenda() {
    if (m_agendaLength >= kMaxAgendaLength) return;
    // The last step is cut to the maximum, so the length cannot overshoot it. The selected day and
    // row are left alone.
    setAgendaLength(std::min(m_agendaLength + kAgendaGrowth, kMaxAgendaLength));
    reload();
}

void PanelModel::agendaScrolled(const QDateTime &day) {
    // Null means that the grid follows the selected day, so scrolling back to that day clears the
    // value instead of storing it.
    const std::optional<QDateTime> scrolled =
        day == m_selectedDate ? std::nullopt : std::optional<QDateTime>(day);
    if (scrolled == m_scrolledDate) return;
    // Read before the setter replaces it, as it tells which month the grid shows now.
    const QDateTime prior = m_scrolledDate.value_or(m_selectedDate);
    setScrolledDate(scrolled);
    // Scrolling within a month costs no store query: 30 to 31 March only updates the date, while
    // going on to 1 April rebuilds the grid.
    if (!sameMonth(m_calendar, day, prior)) rebuildMonth();
}

QList<PanelModel::AgendaRow> PanelModel::allRows() const {
    QList<AgendaRow> rows;
    for (const AgendaDay &day : m_agenda)
        rows.append(day.rows);
    return rows;
}

void PanelModel::panelClosed() {
    // Closes what is temporary. The selected day, selected row, pin state and any toast are left
    // as they are.
    setShowHelp(false);
    setShowDetails(false);
    setPopoverRowID(std::nullopt);
    closeEntry();
    endSearch();
    m_pendingDeleteID.reset();
}

// --- toasts

void PanelModel::showToast(const QString &text, double seconds) {
    setToast(text);
    // Whatever the toast replaced, a delete prompt is no longer on screen.
    m_pendingDeleteID.reset();
    // Started on each call, even if the text is the same and setToast() emits nothing. The
    // QPointer covers a callback that runs after the model is gone.
    m_toastTimer->start(seconds, [model = QPointer<PanelModel>(this)] {
        if (model) model->expireToast();
    });
}

void PanelModel::expireToast() {
    setToast(std::nullopt);
    m_pendingDeleteID.reset();
}

void PanelModel::setToastCheckInterval(std::chrono::milliseconds interval) {
    m_toastTimer->setCheckInterval(interval);
}

// --- commands

void PanelModel::activateSet(int number) {
    const QList<CalendarSet> sets = m_store.settings().sets();
    // Numbers count from 1 as the user sees them: with two sets, 1 and 2 are valid and map to
    // positions 0 and 1.
    if (number < 1 || number > sets.size()) {
        showToast(QStringLiteral("No set %1. Add sets in Settings (⌘,)").arg(number),
                  kResultToastSeconds);
        return;
    }
    const CalendarSet set = sets.at(number - 1);
    m_store.settings().setActiveSetID(set.id);
    showToast(QStringLiteral("Showing: ") + set.name, kResultToastSeconds);
}

void PanelModel::closeEntry() {
    setEntryMode(std::nullopt);
    setEntryText(QString());
    // Belongs to the edit just ended; leaving it could make commitEntry() take a later text for an
    // untouched one.
    m_writtenSentence.clear();
}

void PanelModel::beginNewEntry() {
    m_writtenSentence.clear();
    setEntryMode(EntryMode::makeNew());
    setEntryText(QString());
    setShowDetails(false);
}

std::optional<ParsedEvent> PanelModel::parsedEntry() const {
    // Only writable calendars are offered to the parser, so a sentence is matched against
    // calendars that can take the event.
    QStringList titles;
    for (const CalendarPtr &calendar : m_store.writableCalendars())
        titles.append(calendar->title);
    return ParsedEvent::parse(m_entryText, titles, now(), m_calendar);
}

void PanelModel::commitEntry() {
    if (!m_entryMode) {
        closeEntry();
        return;
    }
    // A copy, which keeps the edited event alive and the mode steady whatever happens to
    // m_entryMode during the store call and its notifications.
    const EntryMode mode = *m_entryMode;
    if (mode.isEdit() && m_entryText == m_writtenSentence) {
        // Reading the written sentence back may not give the event exactly (a title word
        // the parser takes for a date, a time zone it cannot name); an untouched sentence
        // therefore changes nothing.
        closeEntry();
        return;
    }
    const std::optional<ParsedEvent> parsed = parsedEntry();
    // Text that gives no event closes the entry without a message and without touching the store.
    if (!parsed) {
        closeEntry();
        return;
    }
    if (mode.isEdit()) {
        const EventPtr event = mode.event;
        const auto result = m_store.update(event, *parsed);
        // A refused change returns before closeEntry(), so the typed sentence stays for another
        // try. Creating an event below does the same.
        if (!result) {
            showToast(result.error().description(), kResultToastSeconds);
            return;
        }
        setPopoverRowID(std::nullopt);
        showToast(event->hasRecurrenceRules ? QStringLiteral("Changed this occurrence")
                                            : QStringLiteral("Saved"),
                  kResultToastSeconds);
        // The sentence may have given the event another day or start, and so another row id;
        // revealing it moves the selection there.
        reveal(event);
    } else {
        const auto created = m_store.create(*parsed);
        if (!created) {
            showToast(created.error().description(), kResultToastSeconds);
            return;
        }
        showToast(QStringLiteral("Added ") + quoted(parsed->title), kResultToastSeconds);
        reveal(*created);
    }
    closeEntry();
}

// Writes an event as a sentence in the form the entry field takes: title, date, length, location,
// calendar. commitEntry() compares the field with this text to tell whether the user changed
// anything.
QString PanelModel::entrySentence(const Event &event) const {
    const QTimeZone &zone = m_calendar.timeZone();
    QStringList parts{event.title}; // a missing title still takes its place
    if (event.isAllDay) {
        parts.append(DateText::fixed(event.startDate, QStringLiteral("MMM d yyyy"), zone));
        parts.append(QStringLiteral("all day"));
        const QDate first = m_calendar.date(event.startDate);
        // Counts both the first and the last day: 5 to 7 March is 2 + 1 = 3 days, written as
        // "72h". An end before the start counts as one day, and a single day gets no length.
        const qint64 days = std::max<qint64>(0, first.daysTo(m_calendar.date(event.endDate))) + 1;
        if (days >= 2) parts.append(QString::number(days * 24) + u'h');
    } else {
        // The label takes seconds: 12:00 to 13:30 is 5,400,000 ms and is passed as 5400.0.
        parts.append(DateText::fixed(event.startDate, QStringLiteral("MMM d yyyy h:mma"), zone));
        parts.append(ParsedEvent::durationLabel(
            static_cast<double>(event.startDate.msecsTo(event.endDate)) / 1000.0));
    }
    if (!event.location.isEmpty()) parts.append(QStringLiteral("at ") + event.location);
    // Spaces are removed so that the calendar stays one word after the slash: "Team Plans" becomes
    // "/TeamPlans".
    if (event.calendar) parts.append(u'/' + withoutWhitespace(event.calendar->title));
    return parts.join(u' ');
}

void PanelModel::beginEditingSelected() {
    const auto row = selectedRow();
    const EventPtr event = row ? row->event() : nullptr;
    if (!event) {
        showToast(kSelectEventFirst, kResultToastSeconds);
        return;
    }
    // Checked before the entry opens, so the user learns of an event that cannot be edited before
    // typing.
    if (const auto error = m_store.editError(*event)) {
        showToast(CalendarStore::description(*error), kResultToastSeconds);
        return;
    }
    setEntryMode(EntryMode::makeEdit(event));
    // Kept beside the field's text as the reference for the untouched test in commitEntry().
    m_writtenSentence = entrySentence(*event);
    setEntryText(m_writtenSentence);
    setShowDetails(false);
}

void PanelModel::editSelectedInPopover() {
    const auto row = selectedRow();
    const EventPtr event = row ? row->event() : nullptr;
    // Without a selected event this does nothing, where beginEditingSelected() shows a hint.
    if (!event) return;
    if (const auto error = m_store.editError(*event)) {
        showToast(CalendarStore::description(*error), kResultToastSeconds);
        return;
    }
    // Ends a one-line entry first, so the two ways of editing are not open together.
    closeEntry();
    setEditingInPopover(true);
}

void PanelModel::saveEdit(const EventPtr &eventIn, const EventDraft &draft) {
    const EventPtr event = eventIn; // the reload below may drop the caller's copy
    const auto result = m_store.save(event, draft);
    // The popover is left open on failure, so the draft can be corrected and saved again.
    if (!result) {
        showToast(result.error().description(), kResultToastSeconds);
        return;
    }
    showToast(event->hasRecurrenceRules ? QStringLiteral("Changed this occurrence")
                                        : QStringLiteral("Saved"),
              kResultToastSeconds);
    // Clearing the popover's row also ends editing, through setPopoverRowID().
    setPopoverRowID(std::nullopt);
    reveal(event);
}

void PanelModel::moveSelectedEvent(int minutes, int days) {
    const auto row = selectedRow();
    const EventPtr event = row ? row->event() : nullptr;
    if (!event) {
        showToast(kSelectEventFirst, kResultToastSeconds);
        return;
    }
    // An all-day event has no time of day to shift, so a move by minutes alone is refused before
    // the store is asked.
    if (days == 0 && event->isAllDay) {
        showToast(QStringLiteral("All-day events move by day (⌘← ⌘→)"), kResultToastSeconds);
        return;
    }
    // Days move by the calendar, so a move across a daylight-saving change keeps the time.
    const auto result = m_store.shift(event, minutes * 60.0, days);
    if (!result) {
        showToast(result.error().description(), kResultToastSeconds);
        return;
    }
    const QString amount = days != 0 ? QString::number(std::abs(days)) + QStringLiteral(" day")
                                     : QString::number(std::abs(minutes)) + QStringLiteral(" min");
    // The sum carries the sign of whichever amount is non-zero: -15 minutes and 0 days reads "15
    // min earlier", 0 minutes and 1 day reads "1 day later".
    const QString direction =
        minutes + days > 0 ? QStringLiteral("later") : QStringLiteral("earlier");
    showToast(QStringLiteral("Moved ") + amount + u' ' + direction, kResultToastSeconds);
    // The new start gives the row a new id, so the old selection would no longer match.
    reveal(event);
}

// Deletes in two steps. The first press arms the selected row and shows the prompt; a second press
// on that row while it is still armed deletes. Another toast, a changed selection, the prompt's
// expiry or closing the panel disarms it.
void PanelModel::deleteSelectedEvent() {
    const auto row = selectedRow();
    const EventPtr event = row ? row->event() : nullptr;
    if (!event) {
        showToast(kSelectEventFirst, kResultToastSeconds);
        return;
    }
    if (const auto error = m_store.editError(*event)) {
        showToast(CalendarStore::description(*error), kResultToastSeconds);
        return;
    }
    const QString rowID = row->id();
    // Compared by row id, so a press on another row arms that row instead of deleting it. With
    // nothing armed the optional is empty and differs from any id.
    if (m_pendingDeleteID != rowID) {
        showToast(QStringLiteral("Press ⌘⌫ again to delete ") + quoted(event->title),
                  kDeletePromptSeconds);
        m_pendingDeleteID = rowID; // after the toast, which disarms whatever it replaces
        return;
    }
    // Disarmed before the attempt, so after a failed delete the user has to confirm again.
    m_pendingDeleteID.reset();
    // Title and recurrence are read while the event still exists, for the message after it is
    // gone.
    const QString title = event->title;
    const bool recurring = event->hasRecurrenceRules;
    const auto result = m_store.deleteEvent(event);
    if (!result) {
        showToast(result.error().description(), kResultToastSeconds);
        return;
    }
    showToast(
        (recurring ? QStringLiteral("Deleted this occurrence of ") : QStringLiteral("Deleted ")) +
            quoted(title),
        kResultToastSeconds);
}

void PanelModel::moveSelection(int delta) {
    // Repeats only after the agenda has grown. Each round lengthens the window until
    // kMaxAgendaLength, so the loop ends; rows are fetched again because the reload replaced them.
    for (;;) {
        const QList<AgendaRow> rows = allRows();
        if (rows.isEmpty()) return;
        qsizetype current = -1;
        if (m_selectedRowID) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i].id() == *m_selectedRowID) {
                    current = i;
                    break;
                }
            }
        }
        // With nothing selected, start near the present: forwards picks the first timed event that
        // has not ended, backwards the row before it. For rows A (over), B (coming), C, a delta of
        // 1 selects B and -1 selects A. If no timed event is left, it is the first row.
        if (current < 0) {
            const QDateTime moment = now();
            const auto upcoming = std::find_if(rows.begin(), rows.end(), [&](const AgendaRow &row) {
                const EventPtr event = row.event();
                return event && !event->isAllDay && event->endDate > moment;
            });
            qsizetype index = upcoming == rows.end() ? 0 : upcoming - rows.begin();
            if (delta <= 0) index = std::max<qsizetype>(0, index - 1);
            setSelectedRowID(rows[index].id());
            return;
        }
        qsizetype target = current + delta;
        // Growing the window may add only empty days, which get no rows, so the target is tested
        // again after each extension. Only when the maximum is reached does the selection stop at
        // the last row.
        if (target >= rows.size() && m_agendaLength < kMaxAgendaLength) {
            extendAgenda();
            continue;
        }
        target = std::clamp<qsizetype>(target, 0, rows.size() - 1);
        // At either end the target can equal the current row; the details then stay open.
        if (target != current) setShowDetails(false);
        setSelectedRowID(rows[target].id());
        return;
    }
}

// Returns a copy of the row, which stays usable when a store change rebuilds m_agenda during a
// command. An id with no row gives nullopt, and reload() uses that to drop a stale selection.
std::optional<PanelModel::AgendaRow> PanelModel::selectedRow() const {
    if (!m_selectedRowID) return std::nullopt;
    for (const AgendaDay &day : m_agenda) {
        for (const AgendaRow &row : day.rows) {
            if (row.id() == *m_selectedRowID) return row;
        }
    }
    return std::nullopt;
}

void PanelModel::toggleSelectedReminder() {
    const auto row = selectedRow();
    const ReminderPtr reminder = row ? row->reminder() : nullptr;
    if (!reminder) {
        showToast(kSelectReminderFirst, kResultToastSeconds);
        return;
    }
    toggleReminder(reminder);
}

void PanelModel::toggleReminder(const ReminderPtr &reminderIn) {
    // Own reference, as the store call may lead to a reload that replaces the list the argument
    // came from.
    const ReminderPtr reminder = reminderIn;
    // Worked out before the toggle, so the message does not depend on the record's state
    // afterwards.
    const bool nowCompleted = !reminder->isCompleted;
    const QString title = reminder->title;
    const auto result = m_store.toggleCompleted(reminder);
    if (!result) {
        showToast(result.error().description(), kResultToastSeconds);
        return;
    }
    showToast((nowCompleted ? QStringLiteral("Done: ") : QStringLiteral("Not done: ")) + title,
              kResultToastSeconds);
}

void PanelModel::showNextInvite() {
    // One snapshot gives both the invitation and the count, so the toast stays consistent
    // when the reveal's reload finds the invitations changed.
    const QList<EventPtr> invites = m_pendingInvites;
    if (invites.isEmpty()) {
        showToast(QStringLiteral("No invites waiting"), kResultToastSeconds);
        return;
    }
    const qsizetype count = invites.size();
    // The cursor keeps counting and the remainder wraps it: with 3 invitations, cursor 4 gives
    // index 1, shown as "Invite 2 of 3". It also stays in range when the list has shrunk since the
    // last call.
    const qsizetype index = m_inviteCursor % count;
    ++m_inviteCursor;
    reveal(invites.at(index));
    showToast(QStringLiteral("Invite %1 of %2. O opens it in Calendar to reply")
                  .arg(index + 1)
                  .arg(count),
              kResultToastSeconds);
}

void PanelModel::reveal(const EventPtr &eventIn) {
    const EventPtr event = eventIn; // the reload below replaces the lists callers pass from
    if (!event) return;
    selectDate(event->startDate);
    // Needed because selectDate() returns early when the event's day is already selected, and a
    // just created or changed event must be in m_agenda before the search below.
    reload();
    for (const AgendaDay &day : std::as_const(m_agenda)) {
        for (const AgendaRow &row : day.rows) {
            const EventPtr rowEvent = row.event();
            // Matches the identifier, not the full row id. The window starts on the event's first
            // day, so the first match is normally its row there.
            if (rowEvent && rowEvent->calendarItemIdentifier == event->calendarItemIdentifier) {
                setSelectedRowID(row.id());
                return;
            }
        }
    }
    // The event has no row in the window, for instance because its calendar is not shown; no
    // selection is better than one left on an unrelated row.
    setSelectedRowID(std::nullopt);
}

// --- search

void PanelModel::beginSearch() {
    if (m_store.access() != CalendarStore::Access::granted) {
        showToast(QStringLiteral("Allow calendar access first"), kResultToastSeconds);
        return;
    }
    closeEntry();
    setShowDetails(false);
    setShowHelp(false);
    // The snapshot covers one year back and two years ahead of today. It is taken once here;
    // reload() does not refresh it during a search.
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
    // Lives only for this call: its keys are storage addresses, which mean something only while
    // found keeps the records alive.
    QHash<FieldsIdentity, QString> loweredTexts;
    // The four lists are parallel, one index standing for one event in all of them, so they must
    // be cleared, filled and freed together.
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
        // The copy shares its characters with the cached string, so a long series holds its
        // lower-cased text once.
        m_searchTexts.append(*lowered);
        m_searchStarts.push_back(startMs);
        m_searchEnds.push_back(event->endDate.toMSecsSinceEpoch());
    }
    setSearchText(QString());
    // Needed besides the line above, which returns early when the text is already empty and then
    // leaves an old pick in place.
    setSelectedResultID(std::nullopt);
    setSearching(true);
}

// Also called when no search is open, where it has no effect on the lists. The calendar filter is
// kept for the next search. Results still needed afterwards must be held by the caller before this
// frees the pool.
void PanelModel::endSearch() {
    setSearching(false);
    setSearchText(QString());
    setSelectedResultID(std::nullopt);
    m_searchPool.clear();
    m_searchTexts.clear();
    m_searchStarts.clear();
    m_searchEnds.clear();
}

QList<CalendarPtr> PanelModel::searchCalendars() const {
    // Without access the list is empty and the event store is not asked.
    if (m_store.access() != CalendarStore::Access::granted) return {};
    QList<CalendarPtr> calendars = m_store.eventStore().calendars(EntityType::event);
    const QString &locale = m_calendar.localeName();
    std::stable_sort(calendars.begin(), calendars.end(),
                     [&](const CalendarPtr &a, const CalendarPtr &b) {
                         return localizedCaseInsensitiveCompare(a->title, b->title, locale) < 0;
                     });
    return calendars;
}

QString PanelModel::searchableText(const Event &event) {
    return joinedFields(event).toLower();
}

// For a single event: builds the text on the spot. searchResults() uses the other overload with
// the texts cached by beginSearch().
bool PanelModel::matchesSearch(const Event &event, const QStringList &words) const {
    return matchesSearch(event, searchableText(event), words);
}

bool PanelModel::matchesSearch(const Event &event, const QString &text,
                               const QStringList &words) const {
    // The cheap calendar test goes first. An event without a calendar fails any calendar filter.
    if (m_searchCalendarID &&
        (!event.calendar || event.calendar->calendarIdentifier != *m_searchCalendarID))
        return false;
    // Words may match in any order, in any field and inside longer words: "ann" and "lunch" both
    // match "lunch with anna". They must already be lower case. An empty list matches everything,
    // which is how a calendar filter alone lists its events.
    return std::all_of(words.begin(), words.end(),
                       [&](const QString &word) { return text.contains(word); });
}

bool PanelModel::searchResultOrder(const Event &a, const Event &b) {
    return a.startDate < b.startDate;
}

// Filters the snapshot anew on each call. Past matches come first, then running and coming ones,
// each group in start order and cut to its own limit.
QList<EventPtr> PanelModel::searchResults() const {
    const QStringList words = m_searchText.toLower().split(u' ', Qt::SkipEmptyParts);
    // Neither words nor a calendar means no search yet, so nothing is listed rather than the whole
    // pool.
    if (words.isEmpty() && !m_searchCalendarID) return {};
    const QDateTime moment = now();
    // The pool is in start order (beginSearch), so matches come out sorted. Past events
    // start before now, so once the coming list is full the rest of the pool can only add
    // coming events beyond the limit.
    const qint64 nowMs = moment.toMSecsSinceEpoch();
    QList<qsizetype> past;
    QList<qsizetype> coming;
    for (qsizetype i = 0; i < m_searchPool.size(); ++i) {
        if (coming.size() >= kMaxComingResults && m_searchStarts[i] >= nowMs) break;
        if (!matchesSearch(*m_searchPool[i], m_searchTexts[i], words)) continue;
        // Past is decided by the end: an event that began an hour ago and is still running counts
        // as coming. When the coming list is full, the scan goes on for past matches and drops
        // further running ones.
        if (m_searchEnds[i] < nowMs)
            past.append(i);
        else if (coming.size() < kMaxComingResults)
            coming.append(i);
    }
    QList<EventPtr> results;
    results.reserve(std::min<qsizetype>(past.size(), kMaxPastResults) + coming.size());
    // Keeps the past matches nearest to now, which are at the back of the list. If the limit were
    // 20, 25 matches would start at position 5; fewer than the limit start at 0.
    for (qsizetype k = std::max<qsizetype>(0, past.size() - kMaxPastResults); k < past.size(); ++k)
        results.append(m_searchPool[past[k]]);
    for (const qsizetype i : std::as_const(coming))
        results.append(m_searchPool[i]);
    return results;
}

EventPtr PanelModel::defaultSearchResult(const QList<EventPtr> &results) const {
    if (results.isEmpty()) return nullptr;
    const QDateTime moment = now();
    const auto coming = std::find_if(results.begin(), results.end(), [&](const EventPtr &event) {
        return event->endDate >= moment;
    });
    // The first result that has not ended, or when all are over the last one, which is the most
    // recent by start.
    return coming != results.end() ? *coming : results.constLast();
}

EventPtr PanelModel::selectedSearchResult() const {
    const QList<EventPtr> results = searchResults();
    if (results.isEmpty()) return nullptr;
    // A picked id that is no longer among the results is ignored, and the default takes over
    // without changing m_selectedResultID.
    if (m_selectedResultID) {
        for (const EventPtr &event : results) {
            if (searchResultID(*event) == *m_selectedResultID) return event;
        }
    }
    return defaultSearchResult(results);
}

QString PanelModel::searchResultID(const Event &event) {
    // Needs no day part, unlike a row id, because an event spanning several days appears once in
    // the results.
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
    // Counts from the result in effect, so the first key press moves on from the default even if
    // nothing was picked.
    const qsizetype current = selected ? selectedResultIndex(*selected, results).value_or(0) : 0;
    // Stops at the ends instead of wrapping: at the last of 3 results, index 2 plus 1 is brought
    // back to 2.
    const qsizetype target = std::clamp<qsizetype>(current + delta, 0, results.size() - 1);
    setSelectedResultID(searchResultID(*results[target]));
}

void PanelModel::openSearchResult(const EventPtr &given) {
    // Held before the search ends, which frees the pool the result came from.
    const EventPtr event = given ? given : selectedSearchResult();
    // A null argument stands for the result currently in effect; with no results either, the
    // search stays open.
    if (!event) return;
    endSearch();

    AppSettings &settings = m_store.settings();
    const std::optional<CalendarSet> active = settings.activeSet();
    const QStringList shown = active ? active->calendarIDs : QStringList();
    const QString calendarID = event->calendar ? event->calendar->calendarIdentifier : QString();
    // An empty list means that the active set does not restrict calendars. An event without a
    // calendar has an empty id, which a restricted set does not normally contain, so it also leads
    // to the switch.
    if (!shown.isEmpty() && !shown.contains(calendarID)) {
        const QList<CalendarSet> sets = settings.sets();
        const auto everything = std::find_if(sets.begin(), sets.end(), [](const CalendarSet &set) {
            return set.calendarIDs.isEmpty();
        });
        // If no set shows all calendars, the active one stays; reveal() then selects the day but
        // may find no row.
        if (everything != sets.end()) {
            const CalendarSet set = *everything;
            settings.setActiveSetID(set.id);
            showToast(QStringLiteral("Switched to ") + set.name + QStringLiteral(" to show it"),
                      kResultToastSeconds);
        }
    }
    // Comes after the switch, so that its reload reads the store with the new set active.
    reveal(event);
}

} // namespace tarvel
