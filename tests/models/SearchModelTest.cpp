/*
 * Drives the panel's search from calendar items to listed results, then checks the selection and
 * what opening a result does to the rest of the panel. An open search answers from a pool of
 * events gathered earlier, so typing on and starting afresh are different paths, and the search()
 * helper takes the first whenever it can. The expected dates rest on a present of 4 March 2026,
 * 10:00, which divides past from coming results. The last test compares the listing with one
 * worked out directly from the store's events.
 */
#include "PanelModelFixture.h"

#include "core/calendar/CalendarSet.h"

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// Base of both the plain and the parameterised tests here, so they type and read results in the
// same way.
class PanelModelTest : public PanelModelFixture {
protected:
    [[nodiscard]] QStringList resultTitles() {
        QStringList titles;
        for (const EventPtr &event : model().search().searchResults())
            titles += event->title();
        return titles;
    }
    // Begins a search only if none is open. A second call therefore replaces the text within the
    // same search and keeps its pool and calendar filter; a test that needs a new pool has to call
    // endSearch() first.
    void search(const QString &text) {
        if (!model().search().isSearching()) model().beginSearch();
        model().search().setSearchText(text);
    }
};

} // namespace

// Empty text lists nothing by itself, but with a calendar chosen it lists that calendar's events.
// The filter still holds for the last search, so "Work thing" is left out although its title
// matches.
TEST_F(PanelModelTest, NothingToLookForListsNothing) {
    addCalendar("home", "Home");
    addTimed("a", "Work thing", ny(2026, 3, 5, 9), 60);
    addTimed("b", "Home thing", ny(2026, 3, 6, 9), 60, {}, "home");
    search("");
    EXPECT_TRUE(model().search().searchResults().isEmpty());
    model().search().setSearchCalendarID(calendarID("Home"));
    EXPECT_EQ(resultTitles(), QStringList{"Home thing"});
    search("work");
    EXPECT_TRUE(model().search().searchResults().isEmpty());
}

struct WordsCase {
    const char *name;
    const char *text;
    bool found;
};

// Lets a failure show the case by name; without it GoogleTest would dump the bytes of the struct.
void PrintTo(const WordsCase &c, std::ostream *os) {
    *os << c.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PanelModelWords : public PanelModelTest, public ::testing::WithParamInterface<WordsCase> {};

// Words are split at spaces only and may match in different fields: "team lunch" takes one word
// from the calendar and one from the title. Two spaces leave no empty word behind, while a tab
// makes "lunch\tteam" a single word that no field contains. Case is ignored but accents are not.
const WordsCase kWords[] = {
    {"TitleAndCalendar", "team lunch", true},
    {"AnyOrder", "lunch team", true},
    {"DoubleSpace", "lunch  team", true},
    {"LetterCase", "LUNCH", true},
    {"Location", "grits", true},
    {"Notes", "bring", true},
    {"EveryWordMustMatch", "lunch dinner", false},
    {"AccentsMatchAsTyped", "cafe", false},
    {"AccentTyped", "café", true},
    {"TabStaysInsideTheWord", "lunch\tteam", false},
};

TEST_P(PanelModelWords, MatchesEveryWordAnywhere) {
    addCalendar("team", "Team");
    addTimed("a", "Lunch at Café", ny(2026, 3, 5, 12), 60,
             {"LOCATION:Grits", "DESCRIPTION:Bring cash"}, "team");
    // The literals are UTF-8, and "café" matches only if it is decoded as such.
    search(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(resultTitles().size(), GetParam().found ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Words, PanelModelWords, ::testing::ValuesIn(kWords),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, PlainAsciiTextMatchesInAnyLetterCase) {
    addCalendar("team", "Team");
    addTimed("a", "Budget REVIEW", ny(2026, 3, 5, 12), 60, {"LOCATION:Room Z-9 [@]"}, "team");
    for (const char *typed : {"budget", "Review", "room z-9", "TEAM", "[@]"}) {
        search(QString::fromUtf8(typed));
        EXPECT_EQ(resultTitles().size(), 1) << typed;
    }
    // In ASCII, "[" and "{" differ by the same single bit as "A" and "a", and so do "@" and "`".
    // Folding case by setting that bit on every character would make these two match "[@]", so
    // only letters may be folded.
    for (const char *typed : {"{@}", "[`]"}) {
        search(QString::fromUtf8(typed));
        EXPECT_EQ(resultTitles().size(), 0) << typed;
    }
}

// Both series are longer than their limit, 100 days against 40 and 200 against 80, so each side is
// cut. Past results fill indexes 0 to 39 and coming ones 40 to 119, both in order of time.
TEST_F(PanelModelTest, ListsTheFortyLatestPastAndTheEightyNextComing) {
    addTimed("past", "Gym", ny(2025, 11, 24, 7), 60, {"RRULE:FREQ=DAILY;COUNT=100"});
    addTimed("coming", "Gym", ny(2026, 3, 5, 7), 60, {"RRULE:FREQ=DAILY;COUNT=200"});
    search("gym");
    const QList<EventPtr> results = model().search().searchResults();
    ASSERT_EQ(results.size(), 120);
    // The past series' last day is 3 March; the 40 latest begin on 23 January.
    EXPECT_EQ(results.front()->startDate(), ny(2026, 1, 23, 7));
    EXPECT_EQ(results[39]->startDate(), ny(2026, 3, 3, 7));
    EXPECT_EQ(results[40]->startDate(), ny(2026, 3, 5, 7));
    // Written in UTC, the series keeps its UTC time across daylight saving.
    EXPECT_EQ(m_calendar.date(results.back()->startDate()), QDate(2026, 5, 23));
    EXPECT_TRUE(
        std::is_sorted(results.begin(), results.end(), [](const EventPtr &a, const EventPtr &b) {
            return SearchModel::searchResultOrder(*a, *b);
        }));
    // The default is the first coming result, not the first in the list.
    EXPECT_EQ(model().search().defaultSearchResult(results), results[40]);
}

// "Call now" runs from 9:30 to 10:30 and so spans the present. It began in the past, but what
// counts is that it hasn't ended.
TEST_F(PanelModelTest, AnEventUnderWayIsTheDefaultResult) {
    addTimed("a", "Call earlier", ny(2026, 3, 4, 8), 60);
    addTimed("b", "Call now", ny(2026, 3, 4, 9, 30), 60);
    addTimed("c", "Call later", ny(2026, 3, 4, 15), 60);
    search("call");
    EXPECT_EQ(resultTitles(), (QStringList{"Call earlier", "Call now", "Call later"}));
    // Nothing has been selected yet, so this returns the default result.
    EXPECT_EQ(model().search().selectedSearchResult()->title(), "Call now");
}

TEST_F(PanelModelTest, WithOnlyPastResultsTheLatestIsTheDefault) {
    addTimed("a", "Old one", ny(2026, 1, 4, 8), 60);
    addTimed("b", "Old two", ny(2026, 2, 4, 8), 60);
    search("old");
    EXPECT_EQ(model().search().selectedSearchResult()->title(), "Old two");
}

// The selection starts from the default, "Sync B", the first one coming. It stops at both ends
// instead of wrapping: the second step down stays on C, and three steps up go through B to A and
// stay there.
TEST_F(PanelModelTest, MovingTheSelectionThroughResults) {
    addTimed("a", "Sync A", ny(2026, 3, 1, 8), 60);
    addTimed("b", "Sync B", ny(2026, 3, 5, 8), 60);
    addTimed("c", "Sync C", ny(2026, 3, 6, 8), 60);
    search("sync");
    model().search().moveSearchSelection(1);
    EXPECT_EQ(model().search().selectedSearchResult()->title(), "Sync C");
    model().search().moveSearchSelection(1);
    EXPECT_EQ(model().search().selectedSearchResult()->title(), "Sync C");
    model().search().moveSearchSelection(-1);
    model().search().moveSearchSelection(-1);
    model().search().moveSearchSelection(-1);
    EXPECT_EQ(model().search().selectedSearchResult()->title(), "Sync A");
    EXPECT_EQ(model().search().selectedResultID(),
              SearchModel::searchResultID(*model().search().selectedSearchResult()));
    // The added space changes no word, yet setting the text drops the chosen ID, and the selection
    // falls back to the default.
    model().search().setSearchText("sync ");
    EXPECT_FALSE(model().search().selectedResultID());
    EXPECT_EQ(model().search().selectedSearchResult()->title(), "Sync B");
}

TEST_F(PanelModelTest, TheCalendarFilterOutlivesTheSearch) {
    model().beginNewEntry();
    model().setShowHelp(true);
    // Beginning a search closes both the new entry and the help opened above.
    search("x");
    EXPECT_TRUE(model().search().isSearching());
    EXPECT_FALSE(model().entryMode());
    EXPECT_FALSE(model().showHelp());
    model().search().setSearchCalendarID(calendarID("Work"));
    model().endSearch();
    EXPECT_FALSE(model().search().isSearching());
    model().beginSearch();
    // The text starts empty in the new search, while the calendar chosen in the previous one is
    // still set.
    EXPECT_TRUE(model().search().searchText().isEmpty());
    EXPECT_EQ(model().search().searchCalendarID(), calendarID("Work"));
}

// The range runs from the start of 4 March 2025 up to the start of 4 March 2028. An event at 9:00
// on the first day is in, and one at 9:00 on the last date is out.
TEST_F(PanelModelTest, ThePoolSpansAYearBackAndTwoAhead) {
    addTimed("a", "Edge too old", ny(2025, 3, 3, 9), 60);
    addTimed("b", "Edge oldest", ny(2025, 3, 4, 9), 60);
    addTimed("c", "Edge farthest", ny(2028, 3, 3, 9), 60);
    addTimed("d", "Edge too far", ny(2028, 3, 4, 9), 60);
    search("edge");
    EXPECT_EQ(resultTitles(), (QStringList{"Edge oldest", "Edge farthest"}));
    // A snapshot: an event added meanwhile is found only by the next search.
    addTimed("e", "Edge new", ny(2026, 3, 9, 9), 60);
    filesChanged();
    EXPECT_EQ(resultTitles().size(), 2);
    // "e" would match the new event too, but the search is still open and its pool was gathered
    // before the event was added.
    model().search().setSearchText(QStringLiteral("e"));
    EXPECT_EQ(resultTitles().size(), 2);
    model().endSearch();
    search("edge");
    EXPECT_EQ(resultTitles().size(), 3);
}

TEST_F(PanelModelTest, NarrowerAndWiderWordsFindWhatTheyMatch) {
    addCalendar("team", "Team");
    addTimed("a", "Lunch", ny(2026, 3, 5, 12), 60, {"RRULE:FREQ=WEEKLY;COUNT=3"}, "team");
    addTimed("b", "Lunch", ny(2026, 3, 6, 12), 60);
    addTimed("c", "Dinner", ny(2026, 3, 6, 19), 60);
    // The order matters: going from "lunch team" to "lunch" has to bring back an event the
    // narrower words had dropped, so an earlier result list can't simply be filtered again. "n"
    // finds the four lunches and the dinner.
    const std::pair<const char *, qsizetype> steps[] = {
        {"lunch team", 3}, {"lunch", 4}, {"dinner", 1}, {"lunch team", 3}, {"n", 5}, {"zzz", 0},
    };
    for (const auto &[typed, count] : steps) {
        search(QString::fromUtf8(typed));
        EXPECT_EQ(resultTitles().size(), count) << typed;
    }
}

TEST_F(PanelModelTest, ACopyInTwoCalendarsIsFoundOnce) {
    addCalendar("home", "Home");
    addTimed("standup", "Standup", ny(2026, 3, 5, 9), 15);
    addTimed("standup", "Standup", ny(2026, 3, 5, 9), 15, {}, "home");
    search("standup");
    EXPECT_EQ(resultTitles().size(), 1);
    // The copy listed is the same whatever the words: the other calendar's name finds none.
    search("standup home");
    const qsizetype byHome = resultTitles().size();
    search("standup work");
    // Exactly one of the two calendar names may find the event. The sum checks that without fixing
    // which copy is listed.
    EXPECT_EQ(byHome + resultTitles().size(), 1);
}

// Case is ignored in the order: by character code "Work" would come before "banana".
TEST_F(PanelModelTest, SearchCalendarsAreSortedByTitle) {
    addCalendar("b", "banana");
    addCalendar("a", "Apple");
    addCalendar("c", "cherry");
    QStringList titles;
    for (const CalendarPtr &calendar : model().search().searchCalendars())
        titles += calendar->title;
    EXPECT_EQ(titles, (QStringList{"Apple", "banana", "cherry", "Work"}));
}

TEST_F(PanelModelTest, OpeningAResultOutsideTheSetSwitchesToAllCalendars) {
    addCalendar("home", "Home");
    addTimed("a", "Dentist", ny(2026, 3, 12, 9), 60, {}, "home");
    model();
    const CalendarSet work{QUuid::createUuid(), "Work only", {calendarID("Work")}};
    // An empty list of calendars stands for all of them, which makes this the set to switch to.
    const CalendarSet all{QUuid::createUuid(), "All of them", {}};
    settings().setSets({work, all});
    settings().setActiveSetID(work.id);
    // The search finds the event although the active set leaves its calendar out: sets limit what
    // the panel shows, not what can be found.
    search("dentist");
    model().openSearchResult();
    EXPECT_FALSE(model().search().isSearching());
    EXPECT_EQ(settings().activeSetID(), all.id);
    EXPECT_EQ(model().toast(), "Switched to All of them to show it");
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 12));
    // Stops the test here if no row is selected, since the next line dereferences it.
    ASSERT_TRUE(model().selectedRow());
    EXPECT_EQ(model().selectedRow()->event()->title(), "Dentist");
}

// The panel still goes to the day of the event, but no row is selected, because the active set
// hides the event there.
TEST_F(PanelModelTest, WithoutAnAllCalendarsSetTheActiveSetStaysAndTheToastSaysWhy) {
    addCalendar("home", "Home");
    addTimed("a", "Dentist", ny(2026, 3, 12, 9), 60, {}, "home");
    model();
    const CalendarSet work{QUuid::createUuid(), "Work only", {calendarID("Work")}};
    settings().setSets({work});
    search("dentist");
    model().openSearchResult();
    EXPECT_EQ(settings().activeSet()->id, work.id);
    EXPECT_EQ(model().toast(), "Not shown in Work only");
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 12));
    EXPECT_FALSE(model().selectedRowID());
}

TEST_F(PanelModelTest, OpeningWithNoResultsKeepsTheSearchOpen) {
    search("nothing here");
    model().openSearchResult();
    EXPECT_TRUE(model().search().isSearching());
}

TEST_F(PanelModelTest, SearchAndNewEntryNeedCalendarAccess) {
    // No store folder yet, and nobody has asked for access.
    QDir(rootPath()).removeRecursively();
    m_startStore = false;
    model().beginSearch();
    EXPECT_FALSE(model().search().isSearching());
    EXPECT_EQ(model().toast(), "Allow calendar access first");
    EXPECT_TRUE(model().search().searchCalendars().isEmpty());

    // N and Tab: no entry mode without the bar to type in.
    model().showToast("before", 3);
    // The toast was just set to "before", so the message checked below must come from this call
    // and not from the earlier beginSearch().
    model().beginNewEntry();
    EXPECT_FALSE(model().entryMode());
    EXPECT_EQ(model().toast(), "Allow calendar access first");
}

// The listing looks near now first and widens only as far as it must; whatever the words,
// it must be the listing the whole year back and two ahead give.
TEST_F(PanelModelTest, ResultsAreThoseOfTheWholeRangeWhateverTheWords) {
    // The series and single events are spread so that different words need different reaches: some
    // match close to the present, others only near the ends of the range.
    addCalendar("home", "Home");
    addTimed("daily", "Daily standup", ny(2025, 3, 10, 9), 15, {"RRULE:FREQ=DAILY;COUNT=400"});
    addTimed("weekly", "Weekly review", ny(2025, 6, 2, 14), 60, {"RRULE:FREQ=WEEKLY"});
    addTimed("weekly", "Weekly review", ny(2025, 6, 2, 14), 60, {"RRULE:FREQ=WEEKLY"}, "home");
    // A series whose one moved occurrence has a title of its own, in one file.
    writeItem("work", "planning",
              {"BEGIN:VEVENT", "UID:planning", "DTSTAMP:20260101T000000Z",
               "DTSTART:" + utc(ny(2025, 9, 1, 11)), "DTEND:" + utc(ny(2025, 9, 1, 12)),
               "SUMMARY:Planning", "RRULE:FREQ=MONTHLY", "END:VEVENT", "BEGIN:VEVENT",
               "UID:planning", "DTSTAMP:20260101T000000Z",
               "RECURRENCE-ID:" + utc(ny(2026, 2, 1, 11)), "DTSTART:" + utc(ny(2026, 2, 3, 15)),
               "DTEND:" + utc(ny(2026, 2, 3, 16)), "SUMMARY:Budget offsite", "END:VEVENT"});
    // Fifty days in minutes, from 20 January into March. It is still running at the present, so it
    // counts as coming despite its early start.
    addTimed("trip", "Long trip", ny(2026, 1, 20, 8), 60 * 24 * 50);
    // This and the next event lie 14 days either side of 4 March, and this one has no length.
    addTimed("before", "Edge before", ny(2026, 2, 18, 10), 0);
    addTimed("after", "Edge after", ny(2026, 3, 18, 10), 30);
    addTimed("past", "Far past", ny(2025, 4, 1, 9), 60);
    addTimed("future", "Far future", ny(2027, 12, 1, 9), 60);
    addAllDay("holiday", "Far holiday", QDate(2028, 2, 1), 2, "home");
    // Plenty coming right now, little behind: the past side must look much further back.
    addTimed("block", "Sprint block", ny(2026, 3, 4, 11), 60,
             {"RRULE:FREQ=HOURLY;INTERVAL=2;COUNT=100"});
    // All twelve occurrences are over by the present, the last on 20 February. The block above
    // fills its 80 places within a week, so "sprint" must give 12 past results and 80 coming.
    addTimed("retro", "Sprint retro", ny(2025, 3, 20, 15), 60, {"RRULE:FREQ=MONTHLY;COUNT=12"});
    // One note every 30 days from May 2025 to September 2027, on both sides of the present. "note
    // 2" is two words, so it also finds "Note 12" besides "Note 2" and 20 to 29.
    for (int i = 0; i < 30; ++i)
        addTimed(QStringLiteral("note%1").arg(i), QStringLiteral("Note %1").arg(i),
                 ny(2025, 5, 1, 9).addDays(i * 30), 30);

    const QDateTime now = ny(2026, 3, 4, 10, 0);
    const QDateTime today = m_calendar.startOfDay(now);
    const QList<EventPtr> everything =
        store().events(m_calendar.addYears(today, -1), m_calendar.addYears(today, 2), true);
    // Works out the listing the plain way, filtering the whole range for each text without any
    // pool, so that it can serve as the reference.
    auto expected = [&](const QString &typed) {
        const QStringList words = typed.toLower().split(u' ', Qt::SkipEmptyParts);
        QList<EventPtr> matching;
        for (const EventPtr &event : everything) {
            const QString text =
                QStringList{event->title(), event->location(), event->notes(),
                            event->calendar() ? event->calendar()->title : QString()}
                    .join(u' ')
                    .toLower();
            if (std::all_of(words.begin(), words.end(),
                            [&](const QString &w) { return text.contains(w); }))
                matching.append(event);
        }
        // Stable, so events that start together keep the order the store gave them, and the
        // model's listing has to show the same order.
        std::stable_sort(
            matching.begin(), matching.end(),
            [](const EventPtr &a, const EventPtr &b) { return a->startDate() < b->startDate(); });
        QStringList past;
        QStringList coming;
        for (const EventPtr &event : matching) {
            const QString line = event->title() + u' ' + event->startDate().toString(Qt::ISODate);
            // The end decides the side: an event ending exactly now still counts as coming.
            if (event->endDate() < now)
                past += line;
            else if (coming.size() < SearchModel::kMaxComingResults)
                coming += line;
        }
        // Keeps the latest past lines: 100 of them would be cut from index 60 on, while 12 are
        // kept whole because the start can't go below 0. Past lines come first even where a
        // running event began before them.
        return past.mid(std::max<qsizetype>(0, past.size() - SearchModel::kMaxPastResults)) +
               coming;
    };
    // Typed one after another, so the pool of one listing serves the next where it can.
    for (const char *typed :
         {"e", "ed", "edge", "far", "f", "d", "daily", "weekly", "review", "e", "note 2", "note",
          "long", "o", "weekly home", "sprint", "offsite", "planning", "zzz"}) {
        search(QString::fromUtf8(typed));
        QStringList listed;
        for (const EventPtr &event : model().search().searchResults())
            listed += event->title() + u' ' + event->startDate().toString(Qt::ISODate);
        // Compares titles, start times and order, not just the number of results.
        EXPECT_EQ(listed, expected(QString::fromUtf8(typed))) << typed;
        if (QByteArray(typed) == "e") {
            // 40 past and 80 coming: shows that "e" reaches both limits, so the comparison covers
            // the cutting as well.
            EXPECT_EQ(listed.size(), 120);
        }
    }
}
