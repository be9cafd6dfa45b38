#pragma once

#include "core/calendar/Agenda.h"
#include "core/calendar/MonthGrid.h"
#include "core/calendar/UserCalendar.h"
#include "core/entry/ParsedEvent.h"
#include "core/look/RGB.h"
#include "models/PanelAction.h"
#include "models/SearchModel.h"
#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace tarvel {

class CalendarStore;
class Clock;
class ToastTimer;
struct EventDraft;

// The floating panel's state and commands: the selected day, the month grid and its dots,
// the agenda, the quick-entry bar, toasts and invitations; it owns the search. Qt Core only; the
// views read the fields and redraw on the matching `...Changed` signal. Main thread only.
class PanelModel final : public QObject {
    Q_OBJECT
public:
    using AgendaRow = tarvel::AgendaRow;
    using AgendaDay = tarvel::AgendaDay;

    struct EntryMode {
        enum class Kind { newEvent, edit };
        Kind kind = Kind::newEvent;
        EventPtr event; // the event being changed, for `edit`

        [[nodiscard]] static EntryMode makeNew() { return {}; }
        [[nodiscard]] static EntryMode makeEdit(EventPtr event) {
            return {Kind::edit, std::move(event)};
        }
        [[nodiscard]] bool isEdit() const { return kind == Kind::edit; }

        friend bool operator==(const EntryMode &, const EntryMode &) = default;
    };

    static constexpr int kInitialAgendaLength = 14;
    static constexpr int kAgendaGrowth = 30;
    static constexpr int kMaxAgendaLength = 366;
    static constexpr double resultToastSeconds = 3;

    // Registers a store listener (holding the model weakly) and builds the grid and agenda.
    PanelModel(CalendarStore &store, const Clock &clock, UserCalendar calendar,
               QObject *parent = nullptr);
    ~PanelModel() override;
    Q_DISABLE_COPY_MOVE(PanelModel)

    [[nodiscard]] CalendarStore &store() const { return m_store; }
    [[nodiscard]] const Clock &clock() const { return m_clock; }
    // The calendar of the zone the system is in now: read it when drawing, not once.
    // `calendarChanged` tells of a zone change; the agenda and grid follow at once.
    [[nodiscard]] const UserCalendar &calendar() const { return m_calendar; }

    // --- observed fields
    [[nodiscard]] const QDateTime &selectedDate() const { return m_selectedDate; }
    [[nodiscard]] const std::optional<QString> &selectedRowID() const { return m_selectedRowID; }
    // A different selection disarms a pending delete.
    void setSelectedRowID(const std::optional<QString> &id);
    [[nodiscard]] bool showDetails() const { return m_showDetails; }
    void setShowDetails(bool show);
    [[nodiscard]] const std::optional<QString> &popoverRowID() const { return m_popoverRowID; }
    // Clearing it also ends editing in the pop-up.
    void setPopoverRowID(const std::optional<QString> &id);
    [[nodiscard]] bool showHelp() const { return m_showHelp; }
    void setShowHelp(bool show);
    [[nodiscard]] bool isPinned() const { return m_isPinned; }
    void setPinned(bool pinned);
    [[nodiscard]] const std::optional<EntryMode> &entryMode() const { return m_entryMode; }
    void setEntryMode(const std::optional<EntryMode> &mode); // every write notifies
    [[nodiscard]] const QString &entryText() const { return m_entryText; }
    void setEntryText(const QString &text);
    [[nodiscard]] bool editingInPopover() const { return m_editingInPopover; }
    void setEditingInPopover(bool editing);
    [[nodiscard]] const std::optional<QString> &toast() const { return m_toast; }
    [[nodiscard]] const QList<QDateTime> &monthDays() const { return m_grid.days; }
    [[nodiscard]] const QMap<QDateTime, QList<RGB>> &dayDots() const { return m_grid.dots; }
    // How many events each grid day holds (the dots show at most three calendars of them).
    [[nodiscard]] const QMap<QDateTime, int> &dayEventCounts() const { return m_grid.counts; }
    [[nodiscard]] const QDateTime &today() const { return m_today; }
    [[nodiscard]] const QList<AgendaDay> &agenda() const { return m_agenda; }
    [[nodiscard]] const QList<EventPtr> &pendingInvites() const { return m_pendingInvites; }
    [[nodiscard]] int agendaLength() const { return m_agendaLength; }
    // The search's text, scope and results; `beginSearch` and `endSearch` start and end it.
    [[nodiscard]] SearchModel &search() { return m_search; }
    [[nodiscard]] const SearchModel &search() const { return m_search; }
    [[nodiscard]] const std::optional<QDateTime> &scrolledDate() const { return m_scrolledDate; }

    // Not observed: the row armed by a first delete press.
    [[nodiscard]] const std::optional<QString> &pendingDeleteID() const {
        return m_pendingDeleteID;
    }

    // --- state, grid and agenda
    void reload();
    void selectDate(const QDateTime &date);
    void extendAgenda();
    void agendaScrolled(const QDateTime &day);
    // The day whose month the header and the grid show: the scrolled day, else the selected.
    [[nodiscard]] QDateTime shownDate() const;
    // Selects the same day of the month `months` months before or after the shown month
    // (the calendar's answer where that month is shorter).
    void shiftMonth(int months);
    // Selects the day `amount` days, weeks or years away; months step from the month shown,
    // as the header's chevrons do.
    void stepDate(const PanelActions::StepDate &step);
    [[nodiscard]] QList<AgendaRow> allRows() const;
    // The model-side half of closing the panel: help, details, pop-up, entry and search
    // are cleared and a pending delete is disarmed. Leaves pinning to the controller.
    void panelClosed();

    // --- commands and toasts
    // Replaces any toast (and disarms a pending delete); clears after `seconds` of wall-clock
    // time, sleep included.
    void showToast(const QString &text, double seconds);
    void activateSet(int number);
    void beginNewEntry();
    [[nodiscard]] std::optional<ParsedEvent> parsedEntry() const;
    // An edit sentence committed exactly as beginEditingSelected wrote it changes nothing.
    void commitEntry();
    void beginEditingSelected();
    // The event written out as a sentence the quick-entry parser reads back.
    [[nodiscard]] QString entrySentence(const Event &event) const;
    void editSelectedInPopover();
    void saveEdit(const EventPtr &event, const EventDraft &draft);
    void moveSelectedEvent(int minutes, int days);
    // The first press asks; a second one, while the prompt shows, deletes. A press that
    // may not confirm (a held key's repeat) only asks.
    void deleteSelectedEvent(bool mayConfirm = true);
    void moveSelection(int delta);
    [[nodiscard]] std::optional<AgendaRow> selectedRow() const;
    void toggleSelectedReminder();
    void toggleReminder(const ReminderPtr &reminder);
    void showNextInvite();
    void reveal(const EventPtr &event);

    // How often a running toast looks at the clock; after a sleep the toast clears within
    // this time of its deadline.
    void setToastCheckInterval(std::chrono::milliseconds interval);

    // --- search
    // Closes the entry, the details and the help sheet, and begins over the store as it is.
    void beginSearch();
    void endSearch();
    // Null opens the selected result: ends the search and shows the event's day, switching
    // to a set that shows it when the active one does not.
    void openSearchResult(const EventPtr &event = nullptr);

signals:
    void calendarChanged();
    void selectedDateChanged();
    void selectedRowIDChanged();
    void showDetailsChanged();
    void popoverRowIDChanged();
    void showHelpChanged();
    void isPinnedChanged();
    void entryModeChanged();
    void entryTextChanged();
    void editingInPopoverChanged();
    void toastChanged();
    void monthDaysChanged();
    void dayDotsChanged();
    void todayChanged();
    void agendaChanged();
    void pendingInvitesChanged();
    void agendaLengthChanged();
    void scrolledDateChanged();
    // The agenda is to show its first day, the selected one, at its top again.
    void firstDayRequested();

private:
    void setSelectedDate(const QDateTime &date);
    void setToast(const std::optional<QString> &toast);
    void setMonthGrid(MonthGrid grid);
    void setToday(const QDateTime &today);
    void setAgenda(const QList<AgendaDay> &agenda);
    void setPendingInvites(const QList<EventPtr> &invites);
    void setAgendaLength(int length);
    void setScrolledDate(const std::optional<QDateTime> &date);
    void expireToast();
    // The store moved to another zone: the days shown stay the same calendar days.
    void adoptStoreCalendar();
    void closeEntry();
    // Shows the selected day's month and the agenda from its first day again.
    void returnToSelectedDay();
    // Without calendar access: says so and returns true.
    bool refusedWithoutAccess();
    // The selected row when it is an event's; otherwise asks for one and gives none.
    [[nodiscard]] std::optional<AgendaRow> selectedEventRow();
    // When the event cannot be changed: says why and returns true.
    bool refusesEditing(const Event &event);
    [[nodiscard]] QDateTime now() const;
    // The agenda's days from the selected one on, as the store holds them now, or as
    // `fetched` holds them: what the store gave for a range holding the agenda's.
    void rebuildAgenda(const QList<EventPtr> *fetched = nullptr);
    // Rebuilt from `fetched` when given: what the store gave for a range holding the grid's.
    void rebuildMonth(const QList<EventPtr> *fetched = nullptr);

    CalendarStore &m_store;
    const Clock &m_clock;
    UserCalendar m_calendar;

    QDateTime m_selectedDate;
    std::optional<QString> m_selectedRowID;
    bool m_showDetails = false;
    std::optional<QString> m_popoverRowID;
    bool m_showHelp = false;
    bool m_isPinned = false;
    std::optional<EntryMode> m_entryMode;
    QString m_entryText;
    bool m_editingInPopover = false;
    std::optional<QString> m_toast;
    ToastTimer *m_toastTimer = nullptr; // child
    std::optional<QString> m_pendingDeleteID;
    MonthGrid m_grid;
    QDateTime m_today;
    QList<AgendaDay> m_agenda;
    QList<EventPtr> m_pendingInvites;
    qint64 m_inviteCursor = 0;
    int m_agendaLength = kInitialAgendaLength;
    std::optional<QDateTime> m_scrolledDate;
    SearchModel m_search;

    // What beginEditingSelected wrote, so an unchanged commit leaves the event alone.
    QString m_writtenSentence;
};

} // namespace tarvel
