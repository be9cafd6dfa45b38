/*
 * Checks the month grid, colour dots, agenda, selection, month stepping and change signals of the
 * panel model against calendars laid out as real files. A test writes its files first and then
 * calls model(), which loads them; later changes reach the model through store().bump(). Reminders
 * are fetched in the background, so tests that look at them call settle() before reading rows.
 * Parameterised suites that need another zone or first weekday replace m_calendar before the model
 * exists. Unless a test moves the clock, today is Wednesday 4 March 2026 at 10:00, and the agenda
 * starts there.
 */
#include "PanelModelFixture.h"

#include "core/text/Timestamp.h"

using namespace tarvel;
using namespace tarvel::testing;

namespace {

class PanelModelTest : public PanelModelFixture {};

// Counts how often the signal fires while the action runs. Sender and context are the same object,
// so the lambda is called directly and the count is final when the action returns. The lambda
// refers to a local variable, so the connection must be cut before returning.
int countSignal(PanelModel &model, void (PanelModel::*signal)(),
                const std::function<void()> &action) {
    int count = 0;
    const auto connection = QObject::connect(&model, signal, &model, [&] { ++count; });
    action();
    QObject::disconnect(connection);
    return count;
}

// --- month grid

struct GridCase {
    const char *name;
    Qt::DayOfWeek firstWeekday;
    QDate shown;
    QDate gridStart;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in place of
// raw bytes.
void PrintTo(const GridCase &c, std::ostream *os) {
    *os << c.name;
}

class PanelModelGrid : public PanelModelFixture, public ::testing::WithParamInterface<GridCase> {};

// The grid starts on the last first-weekday on or before the 1st. 1 June 2026 is a Monday, so
// Sunday weeks start on 31 May and Monday weeks on 1 June itself. 1 March is a Sunday, so Monday
// weeks reach back six days to 23 February.
const GridCase kGridCases[] = {
    {"MonthBeginsOnFirstWeekday", Qt::Sunday, QDate(2026, 3, 18), QDate(2026, 3, 1)},
    {"MonthBeginsOneDayLater", Qt::Sunday, QDate(2026, 6, 10), QDate(2026, 5, 31)},
    {"MondayWeeks", Qt::Monday, QDate(2026, 6, 10), QDate(2026, 6, 1)},
    {"MondayWeeksSundayFirst", Qt::Monday, QDate(2026, 3, 4), QDate(2026, 2, 23)},
    {"NovemberAcrossDaylightSavingEnd", Qt::Sunday, QDate(2026, 11, 20), QDate(2026, 11, 1)},
};

} // namespace

TEST_P(PanelModelGrid, HoldsSixWeeksFromTheFirstWeekday) {
    const GridCase &c = GetParam();
    // This has to come before the first model() call, which hands the calendar to the stores and
    // the model.
    m_calendar = UserCalendar(newYork(), c.firstWeekday, QStringLiteral("en_US"));
    // A time in the afternoon shows that just the date counts for the grid.
    model().selectDate(QDateTime(c.shown, QTime(15, 0), newYork()));
    const QList<QDateTime> &days = model().monthDays();
    ASSERT_EQ(days.size(), 42);
    // addDays() keeps the wall-clock time, so each expected day is a midnight. Adding 24 hours
    // instead would turn 1 November 00:00 into 23:00 on the same day, when daylight saving ends.
    for (int i = 0; i < days.size(); ++i)
        EXPECT_EQ(days[i],
                  ny(c.gridStart.year(), c.gridStart.month(), c.gridStart.day()).addDays(i))
            << "day " << i;
    // Days without events have an entry too, with an empty list.
    EXPECT_EQ(model().dayDots().size(), 42);
}

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, PanelModelGrid, ::testing::ValuesIn(kGridCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, DotsShowAtMostThreeDistinctColours) {
    addCalendar("home", "Home", "#00FF00");
    addCalendar("gym", "Gym", "#0000FF");
    addCalendar("club", "Club", "#FFFF00");
    addCalendar("red", "Red Too", "#FF0000");
    addCalendar("plain", "Plain");
    // The 10th has four colours, of which the latest event's, yellow, is dropped. The 11th has two
    // calendars with the same red, which share one dot. The 12th has a calendar without a colour
    // file, which still gets a dot, but not the red of "work".
    addTimed("a", "Work", ny(2026, 3, 10, 9), 30);
    addTimed("b", "Home", ny(2026, 3, 10, 10), 30, {}, "home");
    addTimed("c", "Gym", ny(2026, 3, 10, 11), 30, {}, "gym");
    addTimed("d", "Club", ny(2026, 3, 10, 12), 30, {}, "club");
    addTimed("e", "Same red", ny(2026, 3, 11, 9), 30, {}, "red");
    addTimed("f", "Work", ny(2026, 3, 11, 10), 30);
    addTimed("g", "No colour", ny(2026, 3, 12, 9), 30, {}, "plain");

    const auto &dots = model().dayDots();
    const RGB red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    EXPECT_EQ(dots.value(ny(2026, 3, 10)), (QList<RGB>{red, green, blue}));
    EXPECT_EQ(dots.value(ny(2026, 3, 11)), QList<RGB>{red});
    ASSERT_EQ(dots.value(ny(2026, 3, 12)).size(), 1);
    EXPECT_NE(dots.value(ny(2026, 3, 12)).front(), red);
    EXPECT_TRUE(dots.value(ny(2026, 3, 13)).isEmpty());
}

// The all-day events here give no dot: one titled as a birthday in an ordinary calendar, one in a
// subscription and one in a holiday calendar. The timed event in that same holiday calendar does
// give its green dot, so the calendar alone does not decide.
TEST_F(PanelModelTest, BirthdaysAndHolidaysGiveNoDotButAreListed) {
    addCalendar("hol", "US Holidays", "#00FF00");
    addCalendar("sub", "Sports", "#0000FF", "subscription");
    addAllDay("game", "Big game", QDate(2026, 3, 6), 1, "sub");
    addAllDay("bd", "Ana's Birthday", QDate(2026, 3, 5));
    addAllDay("hd", "Some Holiday", QDate(2026, 3, 6), 1, "hol");
    addTimed("ht", "Timed in holidays", ny(2026, 3, 7, 9), 60, {}, "hol");

    const auto &dots = model().dayDots();
    EXPECT_TRUE(dots.value(ny(2026, 3, 5)).isEmpty());
    EXPECT_TRUE(dots.value(ny(2026, 3, 6)).isEmpty());
    EXPECT_EQ(dots.value(ny(2026, 3, 7)), QList<RGB>{RGB(0, 1, 0)});
    EXPECT_EQ(rowTitles(),
              (QStringList{"Ana's Birthday", "Big game", "Some Holiday", "Timed in holidays"}));
}

// --- agenda

TEST_F(PanelModelTest, EmptyDaysAreLeftOutExceptTheFirst) {
    addTimed("a", "Later", ny(2026, 3, 9, 9), 60);
    const auto &agenda = model().agenda();
    // The agenda starts on the selected day, here today, and keeps it although it is empty. The
    // 5th to the 8th drop out.
    ASSERT_EQ(agenda.size(), 2);
    EXPECT_EQ(agenda[0].date, ny(2026, 3, 4));
    EXPECT_TRUE(agenda[0].rows.isEmpty());
    EXPECT_EQ(agenda[1].date, ny(2026, 3, 9));
}

TEST_F(PanelModelTest, EventsAreListedOnEveryDayTheyTouch) {
    // "Overnight" runs until 02:00 on the 6th and so belongs to two days. "Still running" lasts 16
    // hours, until noon today, while "Already over" ended at 21:00 yesterday. "Instant" has no
    // length and sits exactly on today's midnight, yet counts as today's.
    addTimed("night", "Overnight", ny(2026, 3, 5, 22), 240);
    addTimed("midnight", "Ends at midnight", ny(2026, 3, 6, 23), 60);
    addEvent("work", {"instant", "Instant", ny(2026, 3, 4), ny(2026, 3, 4), {}});
    addTimed("running", "Still running", ny(2026, 3, 3, 20), 16 * 60);
    addTimed("over", "Already over", ny(2026, 3, 3, 20), 60);

    const auto &agenda = model().agenda();
    ASSERT_EQ(agenda.size(), 3); // nothing on the 7th: an end at midnight stays on the 6th
    QStringList titles;
    for (const auto &row : agenda[0].rows)
        titles += row.event()->title();
    // The order follows the real start, which for "Still running" lies on the day before.
    EXPECT_EQ(titles, (QStringList{"Still running", "Instant"}));
    EXPECT_EQ(agenda[1].date, ny(2026, 3, 5));
    EXPECT_EQ(agenda[2].date, ny(2026, 3, 6));
    ASSERT_EQ(agenda[2].rows.size(), 2);
    EXPECT_EQ(agenda[2].rows[0].event()->title(), "Overnight");
    EXPECT_EQ(agenda[2].rows[1].event()->title(), "Ends at midnight");
    // One event listed on two days needs two row identities, or selecting one row would select
    // both. The day is therefore the first part of the identity, followed by the item and the
    // event's own start.
    const QString first = agenda[1].rows[0].id();
    const QString second = agenda[2].rows[0].id();
    EXPECT_NE(first, second);
    const EventPtr event = agenda[1].rows[0].event();
    EXPECT_EQ(first, timestampText(ny(2026, 3, 5)) + u'|' + event->calendarItemIdentifier() + u'|' +
                         timestampText(ny(2026, 3, 5, 22)));
}

TEST_F(PanelModelTest, RowIdentities) {
    auto reminder = std::make_shared<Reminder>();
    reminder->calendarItemIdentifier = QStringLiteral("R1");
    auto event = std::make_shared<Event>();
    event->setCalendarItemIdentifier(QStringLiteral("E1"));
    // Times are written as seconds with at least one decimal and no further trailing zeros:
    // 1700000000250 ms gives 1700000000.25, and a whole second ends in ".0". A reminder's identity
    // leaves out the day, and so does that of a search result.
    event->setStartDate(QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC));
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1699999200, Qt::UTC);
    EXPECT_EQ((PanelModel::AgendaRow{day, reminder}.id()), "r|R1");
    EXPECT_EQ((PanelModel::AgendaRow{day, event}.id()), "1699999200.0|E1|1700000000.25");
    EXPECT_EQ(SearchModel::searchResultID(*event), "E1|1700000000.25");
}

TEST_F(PanelModelTest, DayListsAllDayThenRemindersThenTimed) {
    // The files are written in another order than the one expected, so the result has to come from
    // sorting. "Standup" ended at 09:15, before the current time, and is still listed because it
    // is on today.
    addTimed("t", "Standup", ny(2026, 3, 4, 9), 15);
    addAllDay("b", "B all day", QDate(2026, 3, 4));
    addAllDay("a", "A all day", QDate(2026, 3, 4));
    addTodo("r", "Pay rent", QDate(2026, 3, 4));
    model();
    settle();
    EXPECT_EQ(rowTitles(), (QStringList{"A all day", "B all day", "Pay rent", "Standup"}));
}

TEST_F(PanelModelTest, RemindersAreListedUnderTheirDisplayDay) {
    // An overdue reminder moves to today. A completed one belongs to the day it was completed, 3
    // March, and not to its due date of 1 February, so it is outside an agenda that starts today.
    // One without a date is not listed.
    addTodo("overdue", "Overdue", QDate(2026, 3, 1));
    addTodo("later", "Later", QDate(2026, 3, 6));
    addTodo("done", "Done yesterday", QDate(2026, 2, 1), 0, ny(2026, 3, 3, 18));
    addTodo("undated", "Someday", std::nullopt);
    model();
    settle();
    const auto &agenda = model().agenda();
    ASSERT_EQ(agenda.size(), 2);
    ASSERT_EQ(agenda[0].rows.size(), 1);
    EXPECT_EQ(agenda[0].rows[0].reminder()->title, "Overdue");
    EXPECT_EQ(agenda[1].date, ny(2026, 3, 6));
    EXPECT_EQ(rowTitles(), (QStringList{"Overdue", "Later"}));

    // From yesterday on, the completed one shows on its day; the overdue one stays on today.
    model().selectDate(ny(2026, 3, 3));
    settle();
    EXPECT_EQ(rowTitles(), (QStringList{"Done yesterday", "Overdue", "Later"}));
    // After today the overdue reminder is nowhere.
    model().selectDate(ny(2026, 3, 5));
    settle();
    EXPECT_EQ(rowTitles(), QStringList{"Later"});

    settings().setShowReminders(false);
    settle();
    EXPECT_TRUE(rowTitles().isEmpty());
}

// Zones whose daylight saving starts at midnight: that day begins at 01:00, the next
// ones at 00:00 again.
struct MidnightGapCase {
    const char *name;
    const char *zone;
    QDate gapDay;
};

class PanelModelMidnightGap : public PanelModelFixture,
                              public ::testing::WithParamInterface<MidnightGapCase> {};

TEST_P(PanelModelMidnightGap, EveryDayStartsAtItsMidnight) {
    const QTimeZone zone(GetParam().zone);
    const QDate gap = GetParam().gapDay;
    // Calendar and clock are both moved to the tested zone before the model is built. The TZ
    // variable still says New York, so a day computed in the process's zone would show up as a
    // wrong one.
    m_calendar = UserCalendar(zone, Qt::Sunday, QStringLiteral("en_US"));
    m_clock.set(QDateTime(gap, QTime(12, 0), zone));
    // Guards the premise: if the installed zone data had no gap on this date, the rest would prove
    // nothing.
    ASSERT_EQ(m_calendar.hour(m_calendar.startOfDay(gap)), 1) << "the day starts late";

    // Stepping by days from a start at 01:00 would give 01:00 for the following days as well. An
    // event at 00:30 or 00:10 would then fall before its own day's start and land on the day
    // before.
    addTimed("early", "Early", QDateTime(gap.addDays(1), QTime(0, 30), zone), 20);
    addTimed("night", "Night owl", QDateTime(gap.addDays(3), QTime(0, 10), zone), 30);
    addTodo("due", "Due", gap.addDays(2));
    model();
    settle();

    ASSERT_EQ(model().selectedDate(), m_calendar.startOfDay(gap));
    QMap<QString, QDateTime> dayOf;
    for (const PanelModel::AgendaDay &day : model().agenda()) {
        // Going from the moment to its date and back to the start of that date must change
        // nothing, which a day carried at 01:00 by mistake would fail.
        EXPECT_EQ(day.date, m_calendar.startOfDay(m_calendar.date(day.date)));
        for (const PanelModel::AgendaRow &row : day.rows)
            dayOf.insert(row.event() ? row.event()->title() : row.reminder()->title, day.date);
    }
    EXPECT_EQ(dayOf.value(QStringLiteral("Early")), m_calendar.startOfDay(gap.addDays(1)));
    EXPECT_EQ(dayOf.value(QStringLiteral("Due")), m_calendar.startOfDay(gap.addDays(2)));
    EXPECT_EQ(dayOf.value(QStringLiteral("Night owl")), m_calendar.startOfDay(gap.addDays(3)));
    for (const QDateTime &day : model().monthDays())
        EXPECT_EQ(day, m_calendar.startOfDay(m_calendar.date(day)));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, PanelModelMidnightGap,
    ::testing::Values(MidnightGapCase{"Santiago", "America/Santiago", QDate(2026, 9, 6)},
                      MidnightGapCase{"Cairo", "Africa/Cairo", QDate(2026, 4, 24)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, AgendaGrowsByThirtyDaysUpToAYear) {
    model();
    // The agenda starts with 14 days: the first two steps give 44 and 74, the eleventh 344. The
    // twelfth would give 374 and is held at 366, and from there on extending changes nothing and
    // sends no signal.
    QList<int> lengths;
    for (int i = 0; i < 13; ++i) {
        model().extendAgenda();
        lengths += model().agendaLength();
    }
    EXPECT_EQ(lengths.mid(0, 2), (QList<int>{44, 74}));
    EXPECT_EQ(lengths.mid(10), (QList<int>{344, 366, 366}));
    EXPECT_EQ(countSignal(model(), &PanelModel::agendaChanged, [&] { model().extendAgenda(); }), 0);
}

TEST_F(PanelModelTest, SelectingADay) {
    addTimed("a", "Meeting", ny(2026, 3, 4, 11), 60);
    // Extended to 44 days first, so that the return to 14 below is visible.
    model().extendAgenda();
    selectEvent("a");
    model().setShowDetails(true);
    // 18:30 on the day already selected is the same selection, so the chosen row stays and nobody
    // is notified.
    EXPECT_EQ(countSignal(model(), &PanelModel::agendaChanged,
                          [&] { model().selectDate(ny(2026, 3, 4, 18, 30)); }),
              0);
    EXPECT_TRUE(model().selectedRowID());

    model().agendaScrolled(ny(2026, 3, 20));
    // A different day starts afresh: the time of day is cut off, and the length, the chosen row,
    // the details and the scroll position are reset.
    model().selectDate(ny(2026, 3, 9, 8));
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 9));
    EXPECT_EQ(model().agendaLength(), 14);
    EXPECT_FALSE(model().selectedRowID());
    EXPECT_FALSE(model().showDetails());
    EXPECT_FALSE(model().scrolledDate());
    EXPECT_EQ(model().agenda().front().date, ny(2026, 3, 9));
}

TEST_F(PanelModelTest, ScrollingTheAgendaMovesTheGridAcrossMonths) {
    model().selectDate(ny(2026, 1, 30));
    model().extendAgenda();
    EXPECT_EQ(model().monthDays().front(), ny(2025, 12, 28));
    // January's grid starts on Sunday 28 December. Scrolling within January keeps it, and reaching
    // 2 February switches to the grid of February, whose 1st is a Sunday.
    model().agendaScrolled(ny(2026, 1, 31));
    EXPECT_EQ(model().scrolledDate(), ny(2026, 1, 31));
    EXPECT_EQ(model().monthDays().front(), ny(2025, 12, 28));
    model().agendaScrolled(ny(2026, 2, 2));
    EXPECT_EQ(model().monthDays().front(), ny(2026, 2, 1));
    // Scrolling back to the selected day clears the scroll position instead of storing an equal
    // date. The agenda still starts on 30 January, as scrolling never moved the selection.
    model().agendaScrolled(ny(2026, 1, 30));
    EXPECT_FALSE(model().scrolledDate());
    EXPECT_EQ(model().monthDays().front(), ny(2025, 12, 28));
    EXPECT_EQ(model().agenda().front().date, ny(2026, 1, 30));
}

struct MonthStepCase {
    const char *name;
    QDate selected;
    // No value means that the agenda is not scrolled and the shown month is the selected one.
    std::optional<QDate> scrolled;
    int months;
    QDate want;
};

void PrintTo(const MonthStepCase &c, std::ostream *os) {
    *os << c.name;
}

// The month is counted from the shown one, while the day comes from the selected date and is cut
// to the month's length. Selected 20 January, shown 1 April, one back: 20 March. Selected 31
// January, one forward: 28 February.
const MonthStepCase kMonthStepCases[] = {
    {"NextFromTheSelectedMonth", QDate(2026, 3, 4), std::nullopt, 1, QDate(2026, 4, 4)},
    {"PreviousAcrossTheYear", QDate(2026, 1, 15), std::nullopt, -1, QDate(2025, 12, 15)},
    {"EndOfJanuaryToEndOfFebruary", QDate(2026, 1, 31), std::nullopt, 1, QDate(2026, 2, 28)},
    // The header shows March: "next" is April, on the selected day of the month.
    {"NextFromTheScrolledMonth", QDate(2026, 1, 31), QDate(2026, 3, 2), 1, QDate(2026, 4, 30)},
    {"PreviousFromTheScrolledMonth", QDate(2026, 1, 20), QDate(2026, 4, 1), -1, QDate(2026, 3, 20)},
    {"ScrolledIntoTheNextYear", QDate(2026, 12, 28), QDate(2027, 1, 2), 1, QDate(2027, 2, 28)},
    // Back to the selected day itself: the scroll ends and the grid shows its month again.
    {"BackToTheSelectedMonth", QDate(2026, 3, 10), QDate(2026, 4, 2), -1, QDate(2026, 3, 10)},
};

class PanelModelMonthStep : public PanelModelFixture,
                            public ::testing::WithParamInterface<MonthStepCase> {};

// The last check reads grid index 21. The 1st lies at index 0 to 6, so index 21 is the 22nd down
// to the 16th, which is in the shown month wherever its first week starts.
TEST_P(PanelModelMonthStep, StepsFromTheSelectedDayToTheMonthBesideTheShownOne) {
    const MonthStepCase &c = GetParam();
    const auto day = [](QDate d) { return ny(d.year(), d.month(), d.day()); };
    model().selectDate(day(c.selected));
    // Two extensions give 74 days, needed by the case that scrolls from 20 January to 1 April, 71
    // days on; one would end after 44.
    model().extendAgenda();
    model().extendAgenda();
    if (c.scrolled) model().agendaScrolled(day(*c.scrolled));

    model().shiftMonth(c.months);

    EXPECT_EQ(model().selectedDate(), day(c.want));
    EXPECT_FALSE(model().scrolledDate());
    EXPECT_EQ(model().shownDate(), day(c.want));
    // The grid holds the new month: its middle week lies in it.
    EXPECT_EQ(m_calendar.date(model().monthDays().at(21)).month(), c.want.month());
}

INSTANTIATE_TEST_SUITE_P(Steps, PanelModelMonthStep, ::testing::ValuesIn(kMonthStepCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, MidnightMovesATodaySelectionOnly) {
    addTimed("a", "Meeting", ny(2026, 3, 4, 11), 60);
    selectEvent("a");
    // Moving the clock tells nobody; the model takes up the new day with the bump() that follows.
    // The selection was on the old today, so it moves along and the chosen row is dropped.
    m_clock.set(ny(2026, 3, 5, 0, 1));
    store().bump();
    EXPECT_EQ(model().today(), ny(2026, 3, 5));
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 5));
    EXPECT_FALSE(model().selectedRowID());

    // A selection on another day stays where it is when the day changes.
    model().selectDate(ny(2026, 3, 10));
    m_clock.set(ny(2026, 3, 6, 0, 1));
    store().bump();
    EXPECT_EQ(model().today(), ny(2026, 3, 6));
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 10));
}

TEST_F(PanelModelTest, ASelectionThatVanishesIsDropped) {
    addTimed("a", "Keep", ny(2026, 3, 4, 11), 60);
    addTimed("b", "Drop", ny(2026, 3, 4, 12), 60);
    selectEvent("b");
    // The event is removed behind the calendar store's back, so the model learns of it with the
    // bump().
    ASSERT_TRUE(m_eventStore->removeEvent(*model().selectedRow()->event(), Span::thisEvent));
    store().bump();
    EXPECT_FALSE(model().selectedRowID());
    // The counterpart: a reload that still contains the row must keep it selected.
    selectEvent("a");
    store().bump();
    EXPECT_TRUE(model().selectedRowID());
}

// --- observation

TEST_F(PanelModelTest, EqualWritesNotifyNobody) {
    // The invitation gives the pending list some content, so that the check below compares a
    // filled list with its reloaded equal and not two empty ones.
    addTimed("i", "Invite", ny(2026, 3, 5, 9), 30, invitation());
    model().setShowHelp(true);
    EXPECT_EQ(
        countSignal(model(), &PanelModel::showHelpChanged, [&] { model().setShowHelp(true); }), 0);
    model().setEntryText("x");
    EXPECT_EQ(
        countSignal(model(), &PanelModel::entryTextChanged, [&] { model().setEntryText("x"); }), 0);
    EXPECT_EQ(countSignal(model(), &PanelModel::monthDaysChanged, [&] { store().bump(); }), 0);
    EXPECT_EQ(countSignal(model(), &PanelModel::dayDotsChanged, [&] { store().bump(); }), 0);
    ASSERT_EQ(model().pendingInvites().size(), 1);
    EXPECT_EQ(countSignal(model(), &PanelModel::pendingInvitesChanged, [&] { store().bump(); }), 0);
    // The agenda and the entry mode notify on every write.
    EXPECT_EQ(countSignal(model(), &PanelModel::agendaChanged, [&] { store().bump(); }), 1);
    EXPECT_EQ(countSignal(model(), &PanelModel::entryModeChanged,
                          [&] { model().setEntryMode(std::nullopt); }),
              1);
}

TEST_F(PanelModelTest, AfterWriteRules) {
    model().search().setSelectedResultID("x");
    model().search().setSearchCalendarID(std::nullopt); // same value, still clears
    EXPECT_FALSE(model().search().selectedResultID());

    model().search().setSelectedResultID("x");
    // Writing an equal text leaves the chosen result alone, unlike writing an equal calendar just
    // above; a changed text clears it.
    model().search().setSearchText(QString());
    EXPECT_EQ(model().search().selectedResultID(), "x");
    model().search().setSearchText("team");
    EXPECT_FALSE(model().search().selectedResultID());

    model().setPopoverRowID("row");
    model().setEditingInPopover(true);
    // Writing the same row again must not end an edit in progress, whereas closing the popover
    // does.
    model().setPopoverRowID("row");
    EXPECT_TRUE(model().editingInPopover());
    model().setPopoverRowID(std::nullopt);
    EXPECT_FALSE(model().editingInPopover());
}

// The grid, the agenda and the invitations share one query: cut to a part of its range it
// must give what a query for that part gives, at the edges too.
TEST_F(PanelModelTest, APartOfAWideQueryIsWhatItsOwnQueryGives) {
    // The events sit on the edges of the ranges below: one ends exactly at the start of 9 March,
    // one without length lies on it, one starts exactly at the end of that day and one runs across
    // it. The weekly series adds occurrences, one of them on Monday 9 March.
    addAllDay("day", "All day", QDate(2026, 3, 9));
    addAllDay("days", "Three days", QDate(2026, 3, 7), 3);
    addTimed("edge", "Ends at midnight", ny(2026, 3, 8, 23), 60);
    addTimed("zero", "Reminder at midnight", ny(2026, 3, 9, 0), 0);
    addTimed("late", "Starts at midnight", ny(2026, 3, 10, 0), 30);
    addTimed("over", "Overnight", ny(2026, 3, 9, 22), 240);
    addTimed("weekly", "Weekly", ny(2026, 2, 2, 10), 45, {"RRULE:FREQ=WEEKLY"});
    // Events are compared by title and start, in order, because two queries need not return the
    // same objects.
    auto lines = [](const QList<EventPtr> &events) {
        QStringList out;
        for (const EventPtr &e : events)
            out += e->title() + u' ' + e->startDate().toString(Qt::ISODate);
        return out;
    };
    const QList<EventPtr> wide = store().events(ny(2026, 2, 1, 0), ny(2026, 5, 1, 0), false);
    // Besides whole days, among them the 23-hour 8 March, the ranges include the single last
    // second of 9 March, thirty days from an odd second, and the full width of the query, where
    // cutting must remove nothing.
    const std::pair<QDateTime, QDateTime> parts[] = {
        {ny(2026, 3, 9, 0), ny(2026, 3, 10, 0)},
        {ny(2026, 3, 8, 0), ny(2026, 3, 9, 0)},
        {ny(2026, 3, 10, 0), ny(2026, 3, 11, 0)},
        {ny(2026, 3, 9, 23, 59).addSecs(59), ny(2026, 3, 10, 0)},
        {ny(2026, 3, 4, 10, 0).addSecs(17), ny(2026, 4, 3, 10, 0).addSecs(17)},
        {ny(2026, 2, 1, 0), ny(2026, 5, 1, 0)},
    };
    for (const auto &[from, to] : parts)
        EXPECT_EQ(lines(CalendarStore::within(wide, from, to)),
                  lines(store().events(from, to, false)))
            << from.toString(Qt::ISODate).toStdString();
}
