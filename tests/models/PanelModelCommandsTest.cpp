/*
 * Drives the panel model's commands through the fixture's stores, settings and clock, then checks
 * the toast, the selection and the stored events. Commands act on the selected row, so a typical
 * test adds items, selects one by its ID and calls the command. Refusals and confirmations both
 * surface as toasts, and deletion also depends on its prompt toast still showing. Two
 * parameterized suites run one test body over a table of callbacks, and a third compares events
 * with the sentences written for them.
 */
#include "PanelModelFixture.h"

#include "core/calendar/CalendarSet.h"
#include "core/calendar/EventDraft.h"

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// The helpers are public because the callbacks in kDisarm are not members and still call
// expireToast() on the test object.
class PanelModelTest : public PanelModelFixture {
public:
    [[nodiscard]] QString toast() { return model().toast().value_or(QStringLiteral("<none>")); }
    // Lets the toast's deadline pass on the wall clock, as it does over a sleep.
    void expireToast(int seconds) {
        // The clock jumps before settle(), so whatever settle() lets run already sees the later
        // time.
        m_clock.advance(seconds);
        settle(20);
    }
};

} // namespace

// --- toasts

TEST_F(PanelModelTest, ANewerToastGetsItsFullTime) {
    model().showToast("first", 3);
    m_clock.advance(2);
    // Two seconds in, this moves the deadline from 3 to 5. At 4 the first toast's time is over,
    // yet the second must still show; at 5 it goes.
    model().showToast("second", 3);
    expireToast(2);
    EXPECT_EQ(toast(), "second");
    expireToast(1);
    EXPECT_FALSE(model().toast());
}

TEST_F(PanelModelTest, ActivatingSetsByNumber) {
    // After this call the model exists, so the sets stored below must reach one that is already
    // running.
    model();
    const CalendarSet everything{QUuid::createUuid(), "Everything", {}};
    const CalendarSet work{QUuid::createUuid(), "Work only", {calendarID("Work")}};
    settings().setSets({everything, work});
    // Numbers count from 1 in the order given to setSets(), so 2 is the work set.
    model().activateSet(2);
    EXPECT_EQ(settings().activeSetID(), work.id);
    EXPECT_EQ(toast(), "Showing: Work only");
    model().activateSet(1);
    EXPECT_EQ(settings().activeSetID(), everything.id);
    // With two sets stored, 3 gives a hint and leaves the active set as it was.
    model().activateSet(3);
    EXPECT_EQ(toast(), "No set 3. Add sets in Settings (Ctrl+,)");
    EXPECT_EQ(settings().activeSetID(), everything.id);
}

// --- commands that need a selected event

struct NeedsEventCase {
    const char *name;
    // Takes the model as an argument because the table is built before any test has one.
    std::function<void(PanelModel &)> command;
};

// A std::function has no readable form, so the name alone stands for the case in GoogleTest's
// output.
void PrintTo(const NeedsEventCase &c, std::ostream *os) {
    *os << c.name;
}

// PanelModelTest already derives from ::testing::Test, so WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class PanelModelNeedsEvent : public PanelModelTest,
                             public ::testing::WithParamInterface<NeedsEventCase> {};

// Every entry must give the same refusal text as the others in the three tests below.
const NeedsEventCase kNeedsEvent[] = {
    {"MoveByMinutes", [](PanelModel &m) { m.moveSelectedEvent(15, 0); }},
    {"MoveByDays", [](PanelModel &m) { m.moveSelectedEvent(0, 1); }},
    {"Delete", [](PanelModel &m) { m.deleteSelectedEvent(); }},
    {"EditAsSentence", [](PanelModel &m) { m.beginEditingSelected(); }},
};

TEST_P(PanelModelNeedsEvent, RefusesWithoutAnEventRow) {
    addTodo("r", "Reminder", QDate(2026, 3, 4));
    model();
    settle();
    // Run first with nothing selected and later with a reminder row selected; both count as having
    // no event.
    GetParam().command(model());
    EXPECT_EQ(toast(), "Select an event first (↑ ↓)");
    // front() on an empty list is undefined, so the test has to stop here if the reminder was not
    // loaded.
    ASSERT_FALSE(model().allRows().isEmpty());
    model().setSelectedRowID(model().allRows().front().id());
    GetParam().command(model());
    EXPECT_EQ(toast(), "Select an event first (↑ ↓)");
    // Matters for the edit command: the refusal must come before the entry bar opens.
    EXPECT_FALSE(model().entryMode());
}

TEST_P(PanelModelNeedsEvent, ShowsTheGuardsRefusal) {
    addTimed("inv", "Their meeting", ny(2026, 3, 4, 15), 60, invitation());
    selectEvent("inv");
    GetParam().command(model());
    EXPECT_EQ(toast(), "Someone else organizes this event. Change it in your calendar app.");
    // A refused delete must not arm the confirmation, or the next press would count as the second
    // one.
    EXPECT_FALSE(model().pendingDeleteID());
    EXPECT_FALSE(model().entryMode());
    // The move commands must leave the stored start at 15:00, not just show the refusal.
    EXPECT_EQ(findEvent("Their meeting", ny(2026, 3, 4), ny(2026, 3, 5))->startDate(),
              ny(2026, 3, 4, 15));
}

TEST_P(PanelModelNeedsEvent, ShowsTheReadOnlyRefusal) {
    // The closing true makes the calendar read-only, so the refusal comes from the calendar and
    // not from the event.
    addCalendar("shared", "Shared", {}, {}, true);
    addTimed("ro", "Fixed", ny(2026, 3, 4, 15), 60, {}, "shared");
    selectEvent("ro");
    GetParam().command(model());
    EXPECT_EQ(toast(), "This calendar is read-only.");
    EXPECT_FALSE(model().pendingDeleteID());
}

INSTANTIATE_TEST_SUITE_P(Commands, PanelModelNeedsEvent, ::testing::ValuesIn(kNeedsEvent),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, MovingByMinutes) {
    addTimed("a", "Standup", ny(2026, 3, 4, 11), 30);
    selectEvent("a");
    model().moveSelectedEvent(15, 0);
    EXPECT_EQ(toast(), "Moved 15 min later");
    EXPECT_EQ(findEvent("Standup", ny(2026, 3, 4), ny(2026, 3, 5))->startDate(),
              ny(2026, 3, 4, 11, 15));
    // The selection has to follow the event to its new start, because the move back acts on
    // whatever row is selected.
    ASSERT_TRUE(model().selectedRow());
    EXPECT_EQ(model().selectedRow()->event()->startDate(), ny(2026, 3, 4, 11, 15));
    // The sign turns into a word in the toast: -15 reads "15 min earlier".
    model().moveSelectedEvent(-15, 0);
    EXPECT_EQ(toast(), "Moved 15 min earlier");
}

// A day move keeps the wall-clock time across the change to daylight saving on 8 March.
TEST_F(PanelModelTest, MovingByADayKeepsTheTimeAcrossDaylightSaving) {
    addTimed("a", "Yoga", ny(2026, 3, 7, 10), 60);
    model().selectDate(ny(2026, 3, 7));
    selectEvent("a");
    // From 10:00 on 7 March to 10:00 on 8 March is 23 hours, as the clocks skip one that night;
    // adding 24 hours would land on 11:00.
    model().moveSelectedEvent(0, 1);
    EXPECT_EQ(toast(), "Moved 1 day later");
    const EventPtr moved = findEvent("Yoga", ny(2026, 3, 8), ny(2026, 3, 9));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->startDate(), ny(2026, 3, 8, 10));
    // The selected date follows the event to its new day.
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 8));
    EXPECT_EQ(model().selectedRow()->event()->title(), "Yoga");
}

TEST_F(PanelModelTest, AllDayEventsMoveOnlyByDays) {
    addAllDay("d", "Offsite", QDate(2026, 3, 4));
    selectEvent("d");
    // An all-day event has no time of day to shift, so minutes are refused with a hint that names
    // the keys for moving by days.
    model().moveSelectedEvent(15, 0);
    EXPECT_EQ(toast(), "All-day events move by day (Ctrl+← Ctrl+→)");
    model().moveSelectedEvent(0, -1);
    EXPECT_EQ(toast(), "Moved 1 day earlier");
    // The range stops at midnight before 4 March, so an event still on its old day would not be
    // found.
    EXPECT_TRUE(findEvent("Offsite", ny(2026, 3, 3), ny(2026, 3, 4, 0)));
}

// --- delete

TEST_F(PanelModelTest, DeleteNeedsASecondPressWhileThePromptShows) {
    addTimed("a", "Standup", ny(2026, 3, 4, 11), 30);
    selectEvent("a");
    // The first press just arms the deletion: it sets pendingDeleteID and shows the prompt.
    model().deleteSelectedEvent();
    EXPECT_EQ(toast(), "Press Ctrl+Backspace again to delete “Standup”");
    EXPECT_TRUE(model().pendingDeleteID());
    // The prompt still shows for the same event, so the same call now deletes.
    model().deleteSelectedEvent();
    EXPECT_EQ(toast(), "Deleted “Standup”");
    EXPECT_FALSE(findEvent("Standup", ny(2026, 3, 4), ny(2026, 3, 5)));
    // The selection is cleared along with the row, as its ID would name an event that is gone.
    EXPECT_FALSE(model().selectedRowID());
}

TEST_F(PanelModelTest, AHeldKeysRepeatAsksButNeverConfirms) {
    addTimed("a", "Standup", ny(2026, 3, 4, 11), 30);
    selectEvent("a");
    // false marks a key repeat: it may raise the prompt but cannot stand for the second press.
    model().deleteSelectedEvent(false);
    EXPECT_EQ(toast(), "Press Ctrl+Backspace again to delete “Standup”");
    model().deleteSelectedEvent(false);
    EXPECT_TRUE(model().pendingDeleteID());
    EXPECT_TRUE(findEvent("Standup", ny(2026, 3, 4), ny(2026, 3, 5)));
    // Without an argument the call is a real press, and the prompt raised by the repeat is enough
    // for it to confirm.
    model().deleteSelectedEvent();
    EXPECT_EQ(toast(), "Deleted “Standup”");
}

struct DisarmCase {
    const char *name;
    // Runs between two presses. It gets the test as well as the model because the expiry case has
    // to move the clock.
    std::function<void(PanelModelTest &, PanelModel &)> between;
};

void PrintTo(const DisarmCase &c, std::ostream *os) {
    *os << c.name;
}

class PanelModelDisarm : public PanelModelTest, public ::testing::WithParamInterface<DisarmCase> {};

// Four ways for a prompt to stop applying. showNextInvite() serves as the other toast, since with
// no invitations it just reports that none are waiting.
const DisarmCase kDisarm[] = {
    {"PromptExpired", [](PanelModelTest &t, PanelModel &) { t.expireToast(4); }},
    {"PromptReplacedByAnotherToast", [](PanelModelTest &, PanelModel &m) { m.showNextInvite(); }},
    {"SelectionMovedAway",
     [](PanelModelTest &, PanelModel &m) {
         // Ends on the row it began with, so the disarming has to come from the move itself and
         // not from comparing rows at the next press.
         m.moveSelection(1);
         m.moveSelection(-1);
     }},
    {"PanelClosed", [](PanelModelTest &, PanelModel &m) { m.panelClosed(); }},
};

TEST_P(PanelModelDisarm, ALaterPressPromptsAgain) {
    addTimed("a", "Standup", ny(2026, 3, 4, 11), 30);
    // A second event gives moveSelection(1) a row to go to.
    addTimed("b", "Review", ny(2026, 3, 4, 12), 30);
    selectEvent("a");
    model().deleteSelectedEvent();
    GetParam().between(*this, model());
    EXPECT_FALSE(model().pendingDeleteID());
    // Selected again so that the later press starts from the same row, whatever the callback did
    // to the selection.
    selectEvent("a");
    model().deleteSelectedEvent();
    EXPECT_EQ(toast(), "Press Ctrl+Backspace again to delete “Standup”");
    EXPECT_TRUE(findEvent("Standup", ny(2026, 3, 4), ny(2026, 3, 5)));
}

INSTANTIATE_TEST_SUITE_P(Delete, PanelModelDisarm, ::testing::ValuesIn(kDisarm),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, DeletingOneOccurrenceOfASeries) {
    addTimed("s", "Daily", ny(2026, 3, 4, 9), 15, {"RRULE:FREQ=DAILY;COUNT=5"});
    // The date picks the second of the five occurrences.
    selectEvent("s", ny(2026, 3, 5));
    model().deleteSelectedEvent();
    model().deleteSelectedEvent();
    EXPECT_EQ(toast(), "Deleted this occurrence of “Daily”");
    // One of five is gone. Deleting the whole series would leave 0, and ending it at 5 March would
    // leave 1.
    EXPECT_EQ(store().events(ny(2026, 3, 4), ny(2026, 3, 10), true).size(), 4);
}

// --- entry

TEST_F(PanelModelTest, NewEntryCreatesAndSelectsTheEvent) {
    model().beginNewEntry();
    EXPECT_TRUE(model().entryMode() && !model().entryMode()->isEdit());
    // The parts land in their own fields: fri becomes 6 March, 12:30 the start, Grits the place,
    // and what remains is the title.
    model().setEntryText("Lunch with Jo fri 12:30 at Grits 1h");
    model().commitEntry();
    EXPECT_EQ(toast(), "Added “Lunch with Jo”");
    EXPECT_FALSE(model().entryMode());
    EXPECT_TRUE(model().entryText().isEmpty());
    const EventPtr created = findEvent("Lunch with Jo", ny(2026, 3, 6), ny(2026, 3, 7));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->startDate(), ny(2026, 3, 6, 12, 30));
    EXPECT_EQ(created->location(), "Grits");
    // The event's day becomes the selected date and its row the selection, so the new event is at
    // hand for the next command.
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 6));
    ASSERT_TRUE(model().selectedRow());
    EXPECT_EQ(model().selectedRow()->event()->title(), "Lunch with Jo");
}

TEST_F(PanelModelTest, BlankEntryClosesTheBar) {
    model().beginNewEntry();
    // Spaces count as blank, so committing acts like a cancel: no toast and nothing stored in the
    // whole month.
    model().setEntryText("   ");
    model().commitEntry();
    EXPECT_FALSE(model().entryMode());
    EXPECT_FALSE(model().toast());
    EXPECT_TRUE(store().events(ny(2026, 3, 1), ny(2026, 4, 1), true).isEmpty());
}

struct SentenceCase {
    const char *name;
    QString title;
    bool allDay;
    QDateTime start;
    // For all-day events this is the last second of the last day, 23:59:59.
    QDateTime end;
    QString location;
    QString calendarTitle;
    QString sentence;
};

void PrintTo(const SentenceCase &c, std::ostream *os) {
    *os << c.name;
}

class PanelModelSentence : public PanelModelTest,
                           public ::testing::WithParamInterface<SentenceCase> {};

// The order is title, date, time, length, place, calendar. The calendar title loses its space to
// become one word, /TeamWork. An all-day event states its length when it spans several days: 9 to
// 11 March gives 72h. Without a title the space before the date stays. 03:00 UTC on 10 March is
// written as 11:00PM on the 9th, the user's own day.
const SentenceCase kSentences[] = {
    {"TimedWithLocationAndCalendar", "Design review", false, ny(2026, 3, 2, 14, 30),
     ny(2026, 3, 2, 16), "Room 4", "Team Work",
     "Design review Mar 2 2026 2:30PM 1h30m at Room 4 /TeamWork"},
    {"OneAllDay", "Offsite", true, ny(2026, 3, 9), ny(2026, 3, 9, 23, 59).addSecs(59), "", "",
     "Offsite Mar 9 2026 all day"},
    {"ThreeDaysAllDay", "Trip", true, ny(2026, 3, 9), ny(2026, 3, 11, 23, 59).addSecs(59), "", "",
     "Trip Mar 9 2026 all day 72h"},
    {"NoTitle", QString(), false, ny(2026, 3, 9, 9), ny(2026, 3, 9, 9, 45), "", "",
     " Mar 9 2026 9:00AM 45m"},
    {"InTheUsersZone", "Late", false, QDateTime(QDate(2026, 3, 10), QTime(3, 0), Qt::UTC),
     QDateTime(QDate(2026, 3, 10), QTime(4, 0), Qt::UTC), "", "", "Late Mar 9 2026 11:00PM 1h"},
};

TEST_P(PanelModelSentence, WritesTheEventOut) {
    const SentenceCase &c = GetParam();
    Event event;
    event.setTitle(c.title);
    event.setAllDay(c.allDay);
    event.setStartDate(c.start);
    event.setEndDate(c.end);
    event.setLocation(c.location);
    // An empty calendar title in the table means an event without a calendar, whose sentence must
    // have no slash part.
    if (!c.calendarTitle.isEmpty()) {
        auto calendar = std::make_shared<Calendar>();
        calendar->title = c.calendarTitle;
        event.setCalendar(calendar);
    }
    EXPECT_EQ(model().entrySentence(event), c.sentence);
}

INSTANTIATE_TEST_SUITE_P(Sentences, PanelModelSentence, ::testing::ValuesIn(kSentences),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, AnUntouchedSentenceChangesNothingAndSaysSaved) {
    // "Tue" in the title would read back as a date.
    addTimed("a", "Plan Tue offsite", ny(2026, 3, 4, 14), 60, {"LOCATION:HQ"});
    selectEvent("a");
    model().beginEditingSelected();
    ASSERT_TRUE(model().entryMode() && model().entryMode()->isEdit());
    EXPECT_EQ(model().entryText(), "Plan Tue offsite Mar 4 2026 2:00PM 1h at HQ /Work");
    // No edit comes before this, so the commit must leave title, start and place alone and still
    // confirm.
    model().commitEntry();
    EXPECT_FALSE(model().entryMode());
    EXPECT_EQ(toast(), "Saved");
    const EventPtr event = findEvent("Plan Tue offsite", ny(2026, 3, 4), ny(2026, 3, 5));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startDate(), ny(2026, 3, 4, 14));
    EXPECT_EQ(event->location(), "HQ");
}

TEST_F(PanelModelTest, AnEditedSentenceSavesTheEvent) {
    addTimed("a", "Review", ny(2026, 3, 4, 14), 60, {"LOCATION:HQ"});
    selectEvent("a");
    model().beginEditingSelected();
    // Day, start and place differ from the event. Length and /Work are repeated because the
    // sentence describes the whole event, not just the changes.
    model().setEntryText("Review Mar 5 2026 3:00PM 1h at Lab /Work");
    model().commitEntry();
    EXPECT_EQ(toast(), "Saved");
    EXPECT_FALSE(model().entryMode());
    const EventPtr event = findEvent("Review", ny(2026, 3, 5), ny(2026, 3, 6));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startDate(), ny(2026, 3, 5, 15));
    EXPECT_EQ(event->location(), "Lab");
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 5));
}

TEST_F(PanelModelTest, ARefusedEditKeepsTheEntryOpen) {
    addTimed("a", "Review", ny(2026, 3, 4, 14), 60);
    selectEvent("a");
    model().beginEditingSelected();
    // Gone behind the panel's back, so the store refuses the change.
    ASSERT_TRUE(m_eventStore->removeEvent(*model().selectedRow()->event(), Span::thisEvent));
    model().setEntryText("Review Mar 5 2026 3:00PM 1h");
    model().commitEntry();
    EXPECT_TRUE(model().toast());
    EXPECT_NE(toast(), "Saved");
    // The bar stays in edit mode with the typed text, so a refused change can be corrected or sent
    // again without retyping.
    ASSERT_TRUE(model().entryMode());
    EXPECT_TRUE(model().entryMode()->isEdit());
    EXPECT_EQ(model().entryText(), "Review Mar 5 2026 3:00PM 1h");
}

TEST_F(PanelModelTest, SavingTheEditForm) {
    addTimed("a", "Review", ny(2026, 3, 4, 14), 60);
    selectEvent("a");
    // Opens the pop-up on the selected row first; the edit form is then shown inside it.
    model().setPopoverRowID(model().selectedRowID());
    model().editSelectedInPopover();
    EXPECT_TRUE(model().editingInPopover());
    const EventPtr event = model().selectedRow()->event();
    // The draft starts from the event's own values, so one field can be changed without filling in
    // the rest.
    EventDraft draft = EventDraft::init(*event);
    draft.title = "Review 2";
    model().saveEdit(event, draft);
    EXPECT_EQ(toast(), "Saved");
    // A successful save closes the pop-up and the form together.
    EXPECT_FALSE(model().popoverRowID());
    EXPECT_FALSE(model().editingInPopover());
    EXPECT_TRUE(findEvent("Review 2", ny(2026, 3, 4), ny(2026, 3, 5)));
}

// --- selection

TEST_F(PanelModelTest, FirstMoveStartsAtTheNextTimedEvent) {
    addAllDay("d", "All day", QDate(2026, 3, 4));
    addTimed("p", "Past", ny(2026, 3, 4, 8), 60);
    addTimed("n", "Next", ny(2026, 3, 4, 11), 60);
    // With nothing selected, a move forward skips the all-day row and the event that ended at 9:00
    // and starts at the one at 11:00. A move back, tried next, starts one row above that.
    model().moveSelection(1);
    EXPECT_EQ(model().selectedRow()->event()->title(), "Next");
    model().setSelectedRowID(std::nullopt);
    model().moveSelection(-1);
    EXPECT_EQ(model().selectedRow()->event()->title(), "Past");
    // Details belong to the row they were opened for, so the next move must close them.
    model().setShowDetails(true);
    model().moveSelection(-1);
    EXPECT_EQ(model().selectedRow()->event()->title(), "All day");
    EXPECT_FALSE(model().showDetails());
    // Already at the first row: the selection stays there and does not wrap to the end.
    model().moveSelection(-1);
    EXPECT_EQ(model().selectedRow()->event()->title(), "All day");
}

TEST_F(PanelModelTest, MovingPastTheLastRowGrowsTheAgenda) {
    addTimed("a", "Soon", ny(2026, 3, 5, 9), 60);
    addTimed("b", "Far", ny(2026, 5, 20, 9), 60);
    selectEvent("a");
    // Far lies 76 days after Soon and is not yet in the agenda, so the move lengthens the agenda
    // until a further row turns up.
    model().moveSelection(1);
    EXPECT_EQ(model().agendaLength(), 104);
    EXPECT_EQ(model().selectedRow()->event()->title(), "Far");
    // Nothing follows Far, so the agenda grows to 366, finds no other row and keeps the selection.
    model().moveSelection(1);
    EXPECT_EQ(model().agendaLength(), 366);
    EXPECT_EQ(model().selectedRow()->event()->title(), "Far");
}

TEST_F(PanelModelTest, TogglingReminders) {
    addTimed("a", "Meeting", ny(2026, 3, 4, 11), 60);
    addTodo("r", "Buy milk", QDate(2026, 3, 4));
    model();
    settle();
    selectEvent("a");
    model().toggleSelectedReminder();
    EXPECT_EQ(toast(), "Select a reminder first (↑ ↓)");
    const ReminderPtr milk = model().allRows().front().reminder();
    ASSERT_TRUE(milk);
    // A row's ID comes from its day and its item, so a temporary AgendaRow yields the ID of the
    // real one.
    model().setSelectedRowID(PanelModel::AgendaRow{model().today(), milk}.id());
    model().toggleSelectedReminder();
    EXPECT_EQ(toast(), "Done: Buy milk");
    // The pointer taken before the toggle sees the change, so the record itself was updated and
    // not replaced.
    EXPECT_TRUE(milk->isCompleted);
    // The reminder row's check box passes the row's record.
    model().toggleReminder(milk);
    EXPECT_EQ(toast(), "Not done: Buy milk");
    settle();
    EXPECT_EQ(rowTitles(), (QStringList{"Buy milk", "Meeting"}));
}

// --- invitations and reveal

TEST_F(PanelModelTest, InvitesCycleInOrder) {
    model().showNextInvite();
    EXPECT_EQ(toast(), "No invites waiting");
    addTimed("i1", "One", ny(2026, 3, 5, 9), 30, invitation());
    addTimed("i2", "Two", ny(2026, 3, 6, 9), 30, invitation());
    addTimed("i3", "Three", ny(2026, 3, 7, 9), 30, invitation());
    // The model is already running after the first call, so it has to be told about the added
    // invitations.
    filesChanged();
    QStringList seen;
    // Four steps for three invitations, so the last has to wrap round to the first.
    for (int i = 0; i < 4; ++i) {
        model().showNextInvite();
        ASSERT_TRUE(model().selectedRow());
        seen += toast() + " / " + model().selectedRow()->event()->title();
    }
    EXPECT_EQ(seen, (QStringList{"Invite 1 of 3. O opens it in your calendar app to reply / One",
                                 "Invite 2 of 3. O opens it in your calendar app to reply / Two",
                                 "Invite 3 of 3. O opens it in your calendar app to reply / Three",
                                 "Invite 1 of 3. O opens it in your calendar app to reply / One"}));
}

// The count comes from the list the invitation was taken from, even when the reveal's
// reload finds the invitations gone.
TEST_F(PanelModelTest, InviteCountStaysConsistentWhenInvitesVanish) {
    addTimed("i1", "One", ny(2026, 3, 5, 9), 30, invitation());
    model();
    // The model must have loaded the invitation before it is removed; otherwise there would be no
    // outdated list to test.
    ASSERT_EQ(model().pendingInvites().size(), 1);
    // Straight through the platform store: the model hears of it only on its next reload.
    ASSERT_TRUE(m_eventStore->removeEvent(*model().pendingInvites().front(), Span::thisEvent));
    model().showNextInvite();
    EXPECT_EQ(toast(), "Invite 1 of 1. O opens it in your calendar app to reply");
    EXPECT_TRUE(model().pendingInvites().isEmpty());
}

TEST_F(PanelModelTest, RevealSelectsTheFirstRowOfTheEventOnItsDay) {
    // An occurrence runs from 22:00 to 01:00, so 11 March holds the tail of the first as well as
    // the start of the second.
    addTimed("s", "Series", ny(2026, 3, 10, 22), 180, {"RRULE:FREQ=DAILY;COUNT=3"});
    // The range begins at noon, past the first occurrence's end at 01:00, so the second one is
    // found.
    const EventPtr second = findEvent("Series", ny(2026, 3, 11, 12), ny(2026, 3, 12));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->startDate(), ny(2026, 3, 11, 22));
    // The day comes from the given occurrence, but the row is the first one of the same event on
    // that day, here the earlier occurrence.
    model().reveal(second);
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 11));
    // The first occurrence still runs after midnight on the 11th.
    EXPECT_EQ(model().selectedRow()->event()->startDate(), ny(2026, 3, 10, 22));
}
