/*
 * Turns the panel's commands into calendar store calls and reports their outcome in a toast. Event
 * commands start from the selected agenda row, refuse with a message where nothing can be done,
 * call the store, and on success usually end in reveal, which reloads the agenda and selects the
 * event again. Text entry runs from a begin method that sets the mode and text to commitEntry,
 * which parses the text and creates or updates. Deleting takes two calls, and the armed row ID
 * between them lives only as long as its toast, so each new toast or expiry disarms it. Search
 * commands close the entry bar first and hand a chosen result back to reveal.
 */
#include "models/PanelModel.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/EventDraft.h"
#include "core/settings/AppSettings.h"
#include "core/text/DateText.h"
#include "core/text/KeyLabel.h"
#include "models/ToastTimer.h"

#include <QPointer>
#include <QTimeZone>

#include <algorithm>

namespace tarvel {

namespace {

// How long the delete prompt stays up, and so also how long the second press has to confirm, since
// expiry disarms the delete.
constexpr double kDeletePromptSeconds = 4;

const QString kSelectEventFirst = QStringLiteral("Select an event first (↑ ↓)");
const QString kSelectReminderFirst = QStringLiteral("Select a reminder first (↑ ↓)");

QString quoted(const QString &text) {
    return u'“' + text + u'”';
}

// Used for the calendar tag in entrySentence: the parts there are joined by spaces, so a title
// such as "Team Work" has to become the single word "TeamWork".
QString withoutWhitespace(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) result += c;
    }
    return result;
}

} // namespace

// --- toasts

void PanelModel::showToast(const QString &text, double seconds) {
    setToast(text);
    // Whatever the toast replaced, a delete prompt is no longer on screen.
    m_pendingDeleteID.reset();
    // The callback holds a QPointer, which turns null when the model is destroyed, so a late
    // expiry does not touch a dead object.
    m_toastTimer->start(seconds, [model = QPointer<PanelModel>(this)] {
        if (model) model->expireToast();
    });
}

// Clears the toast and the armed delete together; a press after this shows the prompt again
// instead of deleting.
void PanelModel::expireToast() {
    setToast(std::nullopt);
    m_pendingDeleteID.reset();
}

void PanelModel::setToastCheckInterval(std::chrono::milliseconds interval) {
    m_toastTimer->setCheckInterval(interval);
}

// --- commands

void PanelModel::activateSet(int number) {
    // The number is a position counted from 1 in a list that may be shorter than the keys offer,
    // so it is checked before the lookup. With three sets, 3 picks index 2, while 0 and 4 only
    // show the hint.
    const QList<CalendarSet> sets = m_store.settings().sets();
    if (number < 1 || number > sets.size()) {
        showToast(QStringLiteral("No set %1. Add sets in Settings (%2)")
                      .arg(number)
                      .arg(KeyLabel::text(Qt::CTRL | Qt::Key_Comma)),
                  resultToastSeconds);
        return;
    }
    const CalendarSet set = sets.at(number - 1);
    m_store.settings().setActiveSetID(set.id);
    showToast(QStringLiteral("Showing: ") + set.name, resultToastSeconds);
}

// Resets the mode, the text and the remembered sentence as one, so the next entry starts with
// nothing left of this one.
void PanelModel::closeEntry() {
    setEntryMode(std::nullopt);
    setEntryText(QString());
    m_writtenSentence.clear();
}

void PanelModel::beginNewEntry() {
    // Without access there is no entry bar to type into.
    if (refusedWithoutAccess()) return;
    m_writtenSentence.clear();
    setEntryMode(EntryMode::makeNew());
    setEntryText(QString());
    setShowDetails(false);
}

// Parses the current text afresh against the present time and the writable calendars, so only
// those can be named in an entry. Empty when the parser makes no event of the text.
std::optional<ParsedEvent> PanelModel::parsedEntry() const {
    QStringList titles;
    for (const CalendarPtr &calendar : m_store.writableCalendars())
        titles.append(calendar->title);
    return ParsedEvent::parse(m_entryText, titles, now(), m_calendar);
}

// Closes the entry on success, on unparsable text and on an untouched edit. When the store
// refuses, it returns early with mode and text intact, so the user can correct the entry and try
// again.
void PanelModel::commitEntry() {
    if (!m_entryMode) {
        closeEntry();
        return;
    }
    const EntryMode mode = *m_entryMode;
    if (mode.isEdit() && m_entryText == m_writtenSentence) {
        // Reading the written sentence back may not give the event exactly (a title word
        // the parser takes for a date, a time zone it cannot name); an untouched sentence
        // therefore changes nothing, and the event stands as confirmed.
        showToast(QStringLiteral("Saved"), resultToastSeconds);
        closeEntry();
        return;
    }
    const std::optional<ParsedEvent> parsed = parsedEntry();
    if (!parsed) {
        closeEntry();
        return;
    }
    if (mode.isEdit()) {
        const EventPtr event = mode.event;
        const auto result = m_store.update(event, *parsed);
        if (!result) {
            showToast(result.error().description(), resultToastSeconds);
            return;
        }
        setPopoverRowID(std::nullopt);
        showToast(event->hasRecurrenceRules() ? QStringLiteral("Changed this occurrence")
                                              : QStringLiteral("Saved"),
                  resultToastSeconds);
        reveal(event);
    } else {
        const auto created = m_store.create(*parsed);
        if (!created) {
            showToast(created.error().description(), resultToastSeconds);
            return;
        }
        showToast(QStringLiteral("Added ") + quoted(parsed->title), resultToastSeconds);
        // Selects the event the store returned, which need not lie on the day shown before.
        reveal(*created);
    }
    closeEntry();
}

// Writes an event as one line of text in the form the entry bar takes: title, start, length, then
// place and calendar if present. beginEditingSelected keeps the result, and commitEntry compares
// against it to tell whether anything was typed.
QString PanelModel::entrySentence(const Event &event) const {
    const QTimeZone &zone = m_calendar.timeZone();
    QStringList parts{event.title()}; // a missing title still takes its place
    if (event.isAllDay()) {
        parts.append(DateText::fixed(event.startDate(), QStringLiteral("MMM d yyyy"), zone));
        parts.append(QStringLiteral("all day"));
        const QDate first = m_calendar.date(event.startDate());
        // Counts both the first and the last date. A start on 3 May and an end on 5 May are 2 days
        // apart, so 3 days, written as "72h"; a single day gives 1 and no length. An end before
        // the start is held at 1 day.
        const qint64 days = std::max<qint64>(0, first.daysTo(m_calendar.date(event.endDate()))) + 1;
        if (days >= 2) parts.append(QString::number(days * 24) + u'h');
    } else {
        parts.append(DateText::fixed(event.startDate(), QStringLiteral("MMM d yyyy h:mma"), zone));
        // The label takes seconds: 90 minutes are 5,400,000 ms, passed as 5400.
        parts.append(ParsedEvent::durationLabel(
            static_cast<double>(event.startDate().msecsTo(event.endDate())) / 1000.0));
    }
    if (!event.location().isEmpty()) parts.append(QStringLiteral("at ") + event.location());
    if (event.calendar()) parts.append(u'/' + withoutWhitespace(event.calendar()->title));
    return parts.join(u' ');
}

// Like selectedRow, but a missing selection or a reminder row gives an empty result after telling
// the user, so callers can simply return.
std::optional<PanelModel::AgendaRow> PanelModel::selectedEventRow() {
    std::optional<AgendaRow> row = selectedRow();
    if (row && row->event()) return row;
    showToast(kSelectEventFirst, resultToastSeconds);
    return std::nullopt;
}

// True means the edit is refused and the reason is already on screen; callers must stop without a
// toast of their own, which would replace it.
bool PanelModel::refusesEditing(const Event &event) {
    const auto error = m_store.editError(event);
    if (error) showToast(CalendarStore::description(*error), resultToastSeconds);
    return error.has_value();
}

void PanelModel::beginEditingSelected() {
    const auto row = selectedEventRow();
    if (!row) return;
    const EventPtr event = row->event();
    if (refusesEditing(*event)) return;
    setEntryMode(EntryMode::makeEdit(event));
    // Remembered and shown text must be the same string, or commitEntry would take an untouched
    // entry for a change.
    m_writtenSentence = entrySentence(*event);
    setEntryText(m_writtenSentence);
    setShowDetails(false);
}

// Does nothing, without a message, when no event is selected. The entry bar is closed only once
// editing is allowed, so a refusal leaves typed text alone.
void PanelModel::editSelectedInPopover() {
    const auto row = selectedRow();
    const EventPtr event = row ? row->event() : nullptr;
    if (!event) return;
    if (refusesEditing(*event)) return;
    closeEntry();
    setEditingInPopover(true);
}

void PanelModel::saveEdit(const EventPtr &eventIn, const EventDraft &draft) {
    const EventPtr event = eventIn; // the reload below may drop the caller's copy
    const auto result = m_store.save(event, draft);
    if (!result) {
        showToast(result.error().description(), resultToastSeconds);
        return;
    }
    showToast(event->hasRecurrenceRules() ? QStringLiteral("Changed this occurrence")
                                          : QStringLiteral("Saved"),
              resultToastSeconds);
    // Reached only on success; a failed save returns above and leaves the popover open with the
    // draft.
    setPopoverRowID(std::nullopt);
    reveal(event);
}

// Shifts by minutes or by days, with negative values meaning earlier. The message suits calls
// where one of the two is zero: given both, it names only the days.
void PanelModel::moveSelectedEvent(int minutes, int days) {
    const auto row = selectedEventRow();
    if (!row) return;
    const EventPtr event = row->event();
    if (days == 0 && event->isAllDay()) {
        showToast(QStringLiteral("All-day events move by day (%1 %2)")
                      .arg(KeyLabel::text(Qt::CTRL | Qt::Key_Left),
                           KeyLabel::text(Qt::CTRL | Qt::Key_Right)),
                  resultToastSeconds);
        return;
    }
    // Days move by the calendar, so a move across a daylight-saving change keeps the time.
    const auto result = m_store.shift(event, minutes * 60.0, days);
    if (!result) {
        showToast(result.error().description(), resultToastSeconds);
        return;
    }
    const QString amount = days != 0 ? QString::number(std::abs(days)) + QStringLiteral(" day")
                                     : QString::number(std::abs(minutes)) + QStringLiteral(" min");
    // The sum carries the sign of whichever amount is set: minutes -15 and days 0 give "Moved 15
    // min earlier".
    const QString direction =
        minutes + days > 0 ? QStringLiteral("later") : QStringLiteral("earlier");
    showToast(QStringLiteral("Moved ") + amount + u' ' + direction, resultToastSeconds);
    reveal(event);
}

// The first call for a row shows the prompt and arms its ID; a second call for the same row
// deletes, provided mayConfirm is set. Selecting another row in between makes the IDs differ, so
// that row gets its own prompt.
void PanelModel::deleteSelectedEvent(bool mayConfirm) {
    const auto row = selectedEventRow();
    if (!row) return;
    const EventPtr event = row->event();
    if (refusesEditing(*event)) return;
    const QString rowID = row->id();
    // A call that may not confirm leaves the running prompt as it is, without restarting its time.
    if (m_pendingDeleteID == rowID && !mayConfirm) return;
    if (m_pendingDeleteID != rowID) {
        showToast(QStringLiteral("Press ") + KeyLabel::text(Qt::CTRL | Qt::Key_Backspace) +
                      QStringLiteral(" again to delete ") + quoted(event->title()),
                  kDeletePromptSeconds);
        m_pendingDeleteID = rowID; // after the toast, which disarms whatever it replaces
        return;
    }
    m_pendingDeleteID.reset();
    // Title and recurrence are read before the event is deleted, since the message needs them
    // afterwards.
    const QString title = event->title();
    const bool recurring = event->hasRecurrenceRules();
    const auto result = m_store.deleteEvent(event);
    if (!result) {
        showToast(result.error().description(), resultToastSeconds);
        return;
    }
    showToast(
        (recurring ? QStringLiteral("Deleted this occurrence of ") : QStringLiteral("Deleted ")) +
            quoted(title),
        resultToastSeconds);
}

// Moves by delta rows and stops at either end. Each pass fetches the rows again, because extending
// the agenda changes the list; the loop ends since extending stops at kMaxAgendaLength.
void PanelModel::moveSelection(int delta) {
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
        // Also taken when the selected ID no longer matches a row. Moving down then starts at the
        // first timed event not yet over, moving up at the row before it; with no such event the
        // first row is used.
        if (current < 0) {
            const QDateTime moment = now();
            const auto upcoming = std::find_if(rows.begin(), rows.end(), [&](const AgendaRow &row) {
                const EventPtr event = row.event();
                return event && !event->isAllDay() && event->endDate() > moment;
            });
            qsizetype index = upcoming == rows.end() ? 0 : upcoming - rows.begin();
            if (delta <= 0) index = std::max<qsizetype>(0, index - 1);
            setSelectedRowID(rows[index].id());
            return;
        }
        qsizetype target = current + delta;
        // With 5 rows and the last selected, delta 1 gives target 5, past the end: the agenda
        // grows and the move is tried again. At full length the target is clamped to 4 instead.
        if (target >= rows.size() && m_agendaLength < kMaxAgendaLength) {
            extendAgenda();
            continue;
        }
        target = std::clamp<qsizetype>(target, 0, rows.size() - 1);
        // At either end the row stays the same, and its open details stay too.
        if (target != current) setShowDetails(false);
        setSelectedRowID(rows[target].id());
        return;
    }
}

// Looks the ID up in the current agenda and returns a copy of the row, so the result outlives a
// reload. An ID whose row has gone counts as no selection.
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
        showToast(kSelectReminderFirst, resultToastSeconds);
        return;
    }
    toggleReminder(reminder);
}

void PanelModel::toggleReminder(const ReminderPtr &reminderIn) {
    const ReminderPtr reminder = reminderIn;
    // State and title are taken before the store call, so the message names the state being
    // switched to, whether or not the call alters this object.
    const bool nowCompleted = !reminder->isCompleted;
    const QString title = reminder->title;
    const auto result = m_store.toggleCompleted(reminder);
    if (!result) {
        showToast(result.error().description(), resultToastSeconds);
        return;
    }
    showToast((nowCompleted ? QStringLiteral("Done: ") : QStringLiteral("Not done: ")) + title,
              resultToastSeconds);
}

void PanelModel::showNextInvite() {
    // One snapshot gives both the invitation and the count, so the toast stays consistent
    // when the reveal's reload finds the invitations changed.
    const QList<EventPtr> invites = m_pendingInvites;
    if (invites.isEmpty()) {
        showToast(QStringLiteral("No invites waiting"), resultToastSeconds);
        return;
    }
    const qsizetype count = invites.size();
    // The cursor only grows and is wrapped here, so it stays valid when the number of invitations
    // changes. With 3 invitations and cursor 4, index 1 is shown as "Invite 2 of 3".
    const qsizetype index = m_inviteCursor % count;
    ++m_inviteCursor;
    reveal(invites.at(index));
    // Shown after the reveal, so the count is the last message set here.
    showToast(QStringLiteral("Invite %1 of %2. O opens it in your calendar app to reply")
                  .arg(index + 1)
                  .arg(count),
              resultToastSeconds);
}

// Moves to the event's start date, reloads, then selects the first row with the same item
// identifier. Rows are matched by identifier, not pointer, because the reload may bring new event
// objects. Without a match the selection is cleared rather than left on an unrelated row.
void PanelModel::reveal(const EventPtr &eventIn) {
    const EventPtr event = eventIn; // the reload below replaces the lists callers pass from
    if (!event) return;
    selectDate(event->startDate());
    reload();
    for (const AgendaDay &day : std::as_const(m_agenda)) {
        for (const AgendaRow &row : day.rows) {
            const EventPtr rowEvent = row.event();
            if (rowEvent && rowEvent->calendarItemIdentifier() == event->calendarItemIdentifier()) {
                setSelectedRowID(row.id());
                return;
            }
        }
    }
    setSelectedRowID(std::nullopt);
}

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
    m_search.begin(m_today);
}

void PanelModel::endSearch() {
    m_search.end();
}

// Opens the given event or, if null, the selected result; with neither, the search stays open.
void PanelModel::openSearchResult(const EventPtr &given) {
    // Held before the search ends, which frees the pool the result came from.
    const EventPtr event = given ? given : m_search.selectedSearchResult();
    if (!event) return;
    endSearch();

    AppSettings &settings = m_store.settings();
    const std::optional<CalendarSet> active = settings.activeSet();
    const QStringList shown = active ? active->calendarIDs : QStringList();
    const QString calendarID =
        event->calendar() ? event->calendar()->calendarIdentifier : QString();
    // A set without calendar IDs counts as showing everything. If the active set lists A and B and
    // the event is in C, the first such set is made active; this has to precede reveal, whose
    // reload should already use it.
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
