/*
 * Checks the calendar set editor at two levels: static rule functions called on plain values, then
 * a live tab over the fixture's settings and calendar store. The view tests act through clicks,
 * keystrokes or the tab's own calls, then read back the stored list and what the widgets show, so
 * an edit has to travel to the settings and return. They lean on the default list Everything,
 * Home, Work and pick sets from it by position, but hold on to ids where the list is about to
 * change.
 */
#include "views/settings/CalendarSetsTab.h"

#include "platform/calendar/EventStore.h"

#include "SettingsFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tarvel {
namespace {

using Tab = CalendarSetsTab;

// Fills in just the name and the calendar ids; the set's own id stays as CalendarSet makes it,
// which is why the results are compared by name.
CalendarSet set(const QString &name, const QStringList &ids = {}) {
    CalendarSet result;
    result.name = name;
    result.calendarIDs = ids;
    return result;
}

QStringList names(const QList<CalendarSet> &sets) {
    QStringList result;
    for (const CalendarSet &s : sets)
        result.append(s.name);
    return result;
}

CalendarPtr calendar(const QString &id, const QString &title, const QString &account = {}) {
    auto result = std::make_shared<Calendar>();
    result->calendarIdentifier = id;
    result->title = title;
    // The account string serves as both source id and title. Without one the source pointer stays
    // null, the case that lands a calendar under "Other".
    if (!account.isEmpty()) {
        auto source = std::make_shared<Source>();
        source->sourceIdentifier = account;
        source->title = account;
        result->source = source;
    }
    return result;
}

// The argument is the count before adding, so 8 still allows a ninth set. A list already past the
// limit, such as 12, must refuse as well.
TEST(CalendarSetsRules, AddingStopsAtNineAndTheLastSetStays) {
    EXPECT_TRUE(Tab::canAddSet(0));
    EXPECT_TRUE(Tab::canAddSet(8));
    EXPECT_FALSE(Tab::canAddSet(9));
    EXPECT_FALSE(Tab::canAddSet(12));
    const QUuid id = QUuid::createUuid();
    EXPECT_FALSE(Tab::canRemoveSet(id, 1));
    EXPECT_TRUE(Tab::canRemoveSet(id, 2));
    // With no selection there is nothing to remove, however many sets exist.
    EXPECT_FALSE(Tab::canRemoveSet(std::nullopt, 5));
}

// The caption sees identifiers alone and cannot tell whether a calendar still exists, so two
// vanished ids and one live one read as 3. An empty list stands for every calendar, not for none.
TEST(CalendarSetsRules, CaptionCountsStoredIdentifiers) {
    EXPECT_EQ(Tab::countCaption({}), QStringLiteral("Nothing ticked = every calendar."));
    EXPECT_EQ(Tab::countCaption({QStringLiteral("a")}), QStringLiteral("1 calendar"));
    EXPECT_EQ(
        Tab::countCaption({QStringLiteral("gone"), QStringLiteral("gone2"), QStringLiteral("a")}),
        QStringLiteral("3 calendars"));
}

// The list goes [A], [A, B], [B], [B, A]: ticking again appends and does not restore the old
// place.
TEST(CalendarSetsRules, TickingPutsTheCalendarLast) {
    QStringList ids = Tab::toggled({}, QStringLiteral("A"), true);
    ids = Tab::toggled(ids, QStringLiteral("B"), true);
    ids = Tab::toggled(ids, QStringLiteral("A"), false);
    ids = Tab::toggled(ids, QStringLiteral("A"), true);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_TRUE(Tab::toggled({QStringLiteral("A")}, QStringLiteral("A"), false).isEmpty());
}

// The destination is a gap in the list as it stood before the move, from 0 to the list's size. Row
// 0 to gap 2 puts A before C, giving B, A, C, D, and gap 4 is the end. Rows 1 and 2 travel
// together and keep their order. The gaps on either side of a row, 2 and 3 for row 2, leave the
// list unchanged.
TEST(CalendarSetsRules, MovingPlacesRowsBeforeTheDestination) {
    const QList<CalendarSet> sets{set("A"), set("B"), set("C"), set("D")};
    struct Case {
        QList<qsizetype> rows;
        qsizetype destination;
        QStringList expected;
    };
    const Case cases[] = {
        {{0}, 2, {"B", "A", "C", "D"}}, {{0}, 4, {"B", "C", "D", "A"}},
        {{3}, 0, {"D", "A", "B", "C"}}, {{1, 2}, 4, {"A", "D", "B", "C"}},
        {{2}, 2, {"A", "B", "C", "D"}}, {{2}, 3, {"A", "B", "C", "D"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(Tab::moved(sets, c.rows, c.destination)), c.expected)
            << c.expected.join(',').toStdString();
}

TEST(CalendarSetsRules, SectionsByAccountWithCapitalsFirstAndTiesInGroupOrder) {
    const QList<CalendarPtr> calendars{
        calendar("1", "zeta", "Home"),  calendar("2", "Beta", "Home"),
        calendar("3", "alpha", "Home"), calendar("4", "Same", "Home"),
        calendar("5", "Same", "Home"),  calendar("6", "Loose"),
    };
    // Two calendars share the title "Same", so ids 4 and 5 show that equal titles keep their input
    // order.
    const auto sections = Tab::editorSections(calendars);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].name, QStringLiteral("Home"));
    QStringList order;
    for (const CalendarPtr &c : sections[0].calendars)
        order.append(c->calendarIdentifier);
    // "Beta", "Same", "Same" (as grouped), then the small letters.
    EXPECT_EQ(order, (QStringList{"2", "4", "5", "3", "1"}));
    EXPECT_EQ(sections[1].name, QStringLiteral("Other"));
    EXPECT_TRUE(Tab::editorSections({}).isEmpty());
}

class CalendarSetsTabView : public test::SettingsFixture {
protected:
    // The store hands out the identifiers, so tests look them up by title. The first match wins,
    // and an unknown title gives an empty string.
    QString calendarID(const QString &title) {
        for (const CalendarPtr &c : m_eventStore->calendars(EntityType::event))
            if (c->title == title) return c->calendarIdentifier;
        return {};
    }
};

TEST_F(CalendarSetsTabView, OpensOnTheActiveSetAndListsCalendarsByAccount) {
    // An ASSERT, because the lines below index into this list.
    ASSERT_EQ(names(m_settings->sets()),
              (QStringList{QStringLiteral("Everything"), QStringLiteral("Home"),
                           QStringLiteral("Work")}));
    // Must come before the tab is built: the tab takes its first selection from the active set.
    m_settings->setActiveSetID(m_settings->sets()[1].id);
    CalendarSetsTab tab(*m_calendarStore, *m_settings);
    tab.show();
    EXPECT_EQ(tab.selection(), m_settings->sets()[1].id);
    EXPECT_EQ(tab.nameField()->text(), QStringLiteral("Home"));
    EXPECT_EQ(tab.captionText(), QStringLiteral("2 calendars"));
    // Chores precedes family although the fixture adds family first, since capitals sort ahead.
    // Team carries no tick because it is not in the Home set.
    EXPECT_EQ(tab.sectionTexts(), (QStringList{QStringLiteral("Home: ✓Chores, ✓family"),
                                               QStringLiteral("Work: Team")}));
}

TEST_F(CalendarSetsTabView, AddSelectsTheNewSetAndRemovingTheActiveOneActivatesTheFirst) {
    CalendarSetsTab tab(*m_calendarStore, *m_settings);
    tab.show();
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    ASSERT_EQ(m_settings->sets().size(), 4);
    // A copy, so its id stays usable after the set has been removed.
    const CalendarSet added = m_settings->sets().last();
    EXPECT_EQ(added.name, QStringLiteral("New Set"));
    EXPECT_EQ(tab.selection(), added.id);
    EXPECT_EQ(tab.captionText(), QStringLiteral("Nothing ticked = every calendar."));

    // The new set is now both selected and active. Removing it hands the active role to the first
    // set but leaves the selection empty, which in turn disables the remove button even with three
    // sets left.
    m_settings->setActiveSetID(added.id);
    QTest::mouseClick(tab.removeButton(), Qt::LeftButton);
    EXPECT_EQ(m_settings->sets().size(), 3);
    EXPECT_EQ(m_settings->activeSetID(), m_settings->sets().first().id);
    EXPECT_EQ(tab.selection(), std::nullopt);
    EXPECT_TRUE(tab.showsPlaceholder());
    EXPECT_FALSE(tab.removeButton()->isEnabled());
}

TEST_F(CalendarSetsTabView, TypingANameStoresOncePerKeystroke) {
    CalendarSetsTab tab(*m_calendarStore, *m_settings);
    tab.select(m_settings->sets()[2].id);
    tab.show();
    // Created after the selection, so it counts the typing alone: "J", "Jo" and "Job" make three
    // signals. Each store also notifies while the user is still typing, and the field must keep
    // its text through that.
    QSignalSpy stored(m_settings.get(), &AppSettings::setsChanged);
    tab.nameField()->setFocus();
    tab.nameField()->selectAll();
    QTest::keyClicks(tab.nameField(), QStringLiteral("Job"));
    EXPECT_EQ(stored.count(), 3);
    EXPECT_EQ(m_settings->sets()[2].name, QStringLiteral("Job"));
    EXPECT_EQ(tab.nameField()->text(), QStringLiteral("Job"));
    EXPECT_EQ(tab.setList()->item(2)->text(), QStringLiteral("Job"));
}

TEST_F(CalendarSetsTabView, TogglesEditTheSetTheyWereMadeFor) {
    CalendarSetsTab tab(*m_calendarStore, *m_settings);
    const QUuid work = m_settings->sets()[2].id;
    tab.select(work);
    // The edit names its set by id instead of using the current selection. The new calendar goes
    // after Team, following the rule for ticking.
    tab.toggleCalendar(work, calendarID(QStringLiteral("family")), true);
    EXPECT_EQ(
        m_settings->sets()[2].calendarIDs,
        (QStringList{calendarID(QStringLiteral("Team")), calendarID(QStringLiteral("family"))}));

    // The list is replaced elsewhere (seeding): an edit for the vanished set changes nothing,
    // and the editor shows the placeholder.
    const QList<CalendarSet> replaced{set(QStringLiteral("Only"))};
    m_settings->setSets(replaced);
    EXPECT_TRUE(tab.showsPlaceholder());
    // Both calls still carry the old id. Falling back on a position or on the first set would
    // rename or retick "Only".
    tab.toggleCalendar(work, calendarID(QStringLiteral("Team")), false);
    tab.renameSet(work, QStringLiteral("Gone"));
    EXPECT_EQ(names(m_settings->sets()), QStringList{QStringLiteral("Only")});
    EXPECT_TRUE(m_settings->sets().first().calendarIDs.isEmpty());
}

TEST_F(CalendarSetsTabView, MovingKeepsTheSelection) {
    CalendarSetsTab tab(*m_calendarStore, *m_settings);
    const QUuid home = m_settings->sets()[1].id;
    tab.select(home);
    // Gap 3 is the end of a three-row list, so Home goes from row 1 to row 2. The selection
    // follows the id, and the list's current row has to follow it.
    tab.moveSets({1}, 3);
    EXPECT_EQ(names(m_settings->sets()),
              (QStringList{QStringLiteral("Everything"), QStringLiteral("Work"),
                           QStringLiteral("Home")}));
    EXPECT_EQ(tab.selection(), home);
    EXPECT_EQ(tab.setList()->currentRow(), 2);
}

class CalendarSetsTabActiveMove : public CalendarSetsTabView,
                                  public ::testing::WithParamInterface<std::optional<QUuid>> {};

TEST_P(CalendarSetsTabActiveMove, MovingNeverSwitchesTheActiveSet) {
    // Stored ids that name no set: the first set is active.
    m_settings->setActiveSetID(GetParam());
    ASSERT_EQ(m_settings->activeSet()->name, QStringLiteral("Everything"));
    CalendarSetsTab tab(*m_calendarStore, *m_settings);
    tab.show();
    // Everything was active merely by being first. Once Home takes the first place, that fallback
    // alone would make Home active, so the move has to keep Everything active itself.
    tab.moveSets({0}, 3);
    ASSERT_EQ(names(m_settings->sets()),
              (QStringList{QStringLiteral("Home"), QStringLiteral("Work"),
                           QStringLiteral("Everything")}));
    EXPECT_EQ(m_settings->activeSet()->name, QStringLiteral("Everything"));
    // A second move, giving Work, Home, Everything, shows that the choice holds beyond the first
    // one.
    tab.moveSets({1}, 0);
    EXPECT_EQ(m_settings->activeSet()->name, QStringLiteral("Everything"));
}

INSTANTIATE_TEST_SUITE_P(StoredIDs, CalendarSetsTabActiveMove,
                         ::testing::Values(std::nullopt, QUuid::createUuid()),
                         [](const auto &info) {
                             // Tests whether the optional holds an id, so the random id stays out
                             // of the test's name.
                             return std::string(info.param ? "NamesNoSet" : "None");
                         });

} // namespace
} // namespace tarvel
