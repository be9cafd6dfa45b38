/*
 * Checks the list of search results against a fixed present: which rows it shows, where it opens
 * and scrolls, what a click does, and how rows are painted and worded. A test adds events, calls
 * search(), which passes the text through the model, and reads rows, rectangles and offsets back
 * from the view. Ended events come first, and the first one not yet ended is the default result,
 * or the last row if all have ended. Rectangles are in list coordinates, so the scroll offset is
 * subtracted before a click or a pixel lookup.
 */
#include "views/event/SearchResultsView.h"

#include "core/text/DateText.h"

#include "../panel/PanelViewFixture.h"
#include "QtTestPrinters.h"
#include "WaitUntil.h"

#include <QScrollBar>
#include <QTest>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// Now is Wednesday 4 March 2026, 10:00 in New York.
class SearchResultsViewTest : public PanelViewFixture {
protected:
    // Made on first use and kept for the rest of the test. The host window is the parent and
    // deletes it.
    SearchResultsView &view() {
        if (!m_view) {
            QWidget &host = window({320, int(SearchResultsView::kHeight)});
            m_view = new SearchResultsView(model(), &host);
            m_view->setGeometry(0, 0, 320, int(SearchResultsView::kHeight));
            host.show();
        }
        return *m_view;
    }

    // Begins a search only when none is running, so a second call changes the text of the same
    // search. The view is made before the text is set, so it has to react to the change and not
    // merely start out with the results.
    void search(const QString &text) {
        if (!model().search().isSearching()) model().beginSearch();
        view();
        model().search().setSearchText(text);
    }

    // "<uid>" of each shown result, in order.
    [[nodiscard]] QStringList shownUids() {
        QStringList uids;
        // An identifier ends in "/" and the uid, so its last section is the uid.
        for (const EventPtr &event : view().results())
            uids.append(event->calendarItemIdentifier().section(u'/', -1));
        return uids;
    }

    // Looks only among the results shown at this moment, so it has to be called while the event is
    // listed. The "/" in the comparison keeps a uid from matching the tail of a longer one.
    [[nodiscard]] QString idOf(const QString &uid) {
        for (const EventPtr &event : view().results())
            if (event->calendarItemIdentifier().endsWith(u'/' + uid))
                return SearchModel::searchResultID(*event);
        ADD_FAILURE() << uid.toStdString();
        return {};
    }

    // A block is the row together with the divider, if one stands above it. The top is rounded to
    // compare with the whole-number scroll offset; -1 means that there is no such block.
    [[nodiscard]] int blockTop(const QString &uid) {
        const auto rect = view().blockRect(idOf(uid));
        return rect ? int(std::lround(rect->top())) : -1;
    }

    // Following is the eased scroll towards a newly selected row. An offset read before it ends
    // could be a position on the way.
    void waitForFollow() {
        EXPECT_TRUE(test::waitUntil([&] { return !view().isFollowing(); }));
    }

    // Several ended meetings, one under way and a few to come.
    void addMeetings() {
        // All titles hold "plan", so that word finds all seven. "sync" leaves out o1 and "review"
        // finds o1 alone. With now at 10:00 on 4 March, p1 to p4 have ended.
        addTimed(QStringLiteral("p1"), QStringLiteral("Plan sync"), ny(2026, 2, 2, 9), 30);
        addTimed(QStringLiteral("p2"), QStringLiteral("Plan sync"), ny(2026, 2, 9, 9), 30);
        addTimed(QStringLiteral("p3"), QStringLiteral("Plan sync"), ny(2026, 2, 16, 9), 30);
        addTimed(QStringLiteral("p4"), QStringLiteral("Plan sync"), ny(2026, 3, 3, 9), 30);
        // Started before now, ends after it: not ended.
        addTimed(QStringLiteral("o1"), QStringLiteral("Plan review"), ny(2026, 3, 4, 9, 30), 60);
        addTimed(QStringLiteral("f1"), QStringLiteral("Plan sync"), ny(2026, 3, 5, 9), 30);
        addTimed(QStringLiteral("f2"), QStringLiteral("Plan sync"), ny(2026, 3, 12, 9), 30);
    }

    SearchResultsView *m_view = nullptr;
};

TEST_F(SearchResultsViewTest, NothingTypedAndNoScopeAsksForWords) {
    addMeetings();
    search(QString());
    EXPECT_TRUE(view().results().isEmpty());
    EXPECT_EQ(view().topID(), std::nullopt);
    EXPECT_FALSE(view().dividerRect());
    EXPECT_FALSE(view().hasTail());
    EXPECT_EQ(SearchResultsView::emptyText(QString(), std::nullopt),
              u"Type to search titles, places, notes, and calendar names");
    // A single space counts as typed text, and a scope counts as a search even without words. Both
    // therefore get the "no match" wording and not the invitation to type.
    EXPECT_EQ(SearchResultsView::emptyText(QStringLiteral(" "), std::nullopt),
              u"No matching events");
    EXPECT_EQ(SearchResultsView::emptyText(QString(), QStringLiteral("acct/work")),
              u"No matching events");
    search(QStringLiteral("zebra"));
    EXPECT_TRUE(view().results().isEmpty());
}

TEST_F(SearchResultsViewTest, EndedResultsStandAboveTheDividerAndTheListOpensAtIt) {
    addMeetings();
    search(QStringLiteral("plan"));
    EXPECT_EQ(shownUids(), (QStringList{"p1", "p2", "p3", "p4", "o1", "f1", "f2"}));
    EXPECT_EQ(view().upcomingID(), idOf(QStringLiteral("o1")));
    // The divider opens the under-way meeting's block; the tail lets that block reach the top.
    const auto divider = view().dividerRect();
    ASSERT_TRUE(divider);
    EXPECT_EQ(int(divider->top()), blockTop(QStringLiteral("o1")));
    EXPECT_TRUE(view().hasTail());
    EXPECT_EQ(view().topID(), idOf(QStringLiteral("o1")));
    EXPECT_EQ(view().scrollOffset(), blockTop(QStringLiteral("o1")));
    // Nothing chosen: the default result is the selection.
    EXPECT_EQ(view().selectedID(), idOf(QStringLiteral("o1")));
}

TEST_F(SearchResultsViewTest, OnlyComingResultsOpenAtTheTopWithoutDivider) {
    addMeetings();
    // The one match is still under way, so no ended row stands above it to be divided off.
    search(QStringLiteral("review"));
    EXPECT_EQ(shownUids(), QStringList{"o1"});
    EXPECT_FALSE(view().dividerRect());
    EXPECT_FALSE(view().hasTail());
    EXPECT_EQ(view().scrollOffset(), 0);
}

TEST_F(SearchResultsViewTest, WhenEverythingHasEndedNoDividerStandsButTheListOpensAtTheLastRow) {
    addTimed(QStringLiteral("p1"), QStringLiteral("Old one"), ny(2026, 2, 2, 9), 30);
    addTimed(QStringLiteral("p2"), QStringLiteral("Old one"), ny(2026, 2, 9, 9), 30);
    search(QStringLiteral("old"));
    ASSERT_EQ(shownUids(), (QStringList{"p1", "p2"}));
    // Nothing is still to come, so nothing is marked "NOW"; the last row still opens at the top.
    EXPECT_EQ(view().upcomingID(), idOf(QStringLiteral("p2")));
    EXPECT_FALSE(view().dividerRect());
    // With no divider above it, the row fills its whole block.
    EXPECT_EQ(view().rowRect(idOf(QStringLiteral("p2"))),
              view().blockRect(idOf(QStringLiteral("p2"))));
    // The tail is still needed, since the last row could not reach the top without space below it.
    EXPECT_TRUE(view().hasTail());
    EXPECT_EQ(view().scrollOffset(), blockTop(QStringLiteral("p2")));

    // A single ended result: neither divider nor tail.
    addTimed(QStringLiteral("p3"), QStringLiteral("Lone"), ny(2026, 2, 2, 9), 30);
    // The new event reaches the list only by way of a reload, so the old search is ended and the
    // change settled before the next one.
    model().endSearch();
    filesChanged();
    settle();
    search(QStringLiteral("lone"));
    ASSERT_EQ(shownUids(), QStringList{"p3"});
    EXPECT_FALSE(view().dividerRect());
    EXPECT_FALSE(view().hasTail());
}

TEST_F(SearchResultsViewTest, ArrowMovesScrollEachNewlySelectedRowToTheTop) {
    addMeetings();
    search(QStringLiteral("plan"));
    // Kept as a copy, to show below that moving the selection leaves the default result where it
    // was.
    const QString divider = *view().upcomingID();

    // Nothing is chosen yet, so the move starts from the default result: one step down from o1 is
    // f1, not p1.
    model().search().moveSearchSelection(+1);
    EXPECT_EQ(view().selectedID(), idOf(QStringLiteral("f1")));
    EXPECT_TRUE(view().isFollowing()); // eased, not a jump
    waitForFollow();
    EXPECT_EQ(view().topID(), idOf(QStringLiteral("f1")));
    EXPECT_EQ(view().scrollOffset(), blockTop(QStringLiteral("f1")));
    // The divider stays with the default result.
    EXPECT_EQ(view().upcomingID(), divider);

    // Five steps lead from f1 up to p1. The other five must have no effect; if the selection
    // wrapped round, it would end on p3.
    for (int i = 0; i < 10; ++i)
        model().search().moveSearchSelection(-1);
    waitForFollow();
    EXPECT_EQ(view().selectedID(), idOf(QStringLiteral("p1")));
    EXPECT_EQ(view().scrollOffset(), 0);
    // Six steps reach f2 and the remaining four must stop there.
    for (int i = 0; i < 10; ++i)
        model().search().moveSearchSelection(+1);
    waitForFollow();
    EXPECT_EQ(view().selectedID(), idOf(QStringLiteral("f2")));
    // The last row may be unable to reach the top, so the end of the scroll range is accepted as
    // well.
    EXPECT_EQ(view().scrollOffset(),
              std::min(blockTop(QStringLiteral("f2")), view().verticalScrollBar()->maximum()));
}

TEST_F(SearchResultsViewTest, TypingThatKeepsTheSameResultsDoesNotScroll) {
    addMeetings();
    search(QStringLiteral("plan"));
    model().search().moveSearchSelection(+1);
    waitForFollow();
    // An offset that lines up with no row, so any scrolling by the view itself would show.
    view().verticalScrollBar()->setValue(3); // by hand
    // "pla" finds the same seven events. The typing drops the chosen result, and the selection
    // falls back to the default one, yet the offset has to stay.
    model().search().setSearchText(QStringLiteral("pla"));
    EXPECT_EQ(view().scrollOffset(), 3);
    EXPECT_FALSE(model().search().selectedResultID());
    EXPECT_EQ(view().selectedID(), view().upcomingID());
    // Other results: the list opens at the default result again.
    model().search().setSearchText(QStringLiteral("sync"));
    // "sync" leaves out o1, which makes f1 the first result not yet ended.
    EXPECT_EQ(view().scrollOffset(), blockTop(QStringLiteral("f1")));
}

TEST_F(SearchResultsViewTest, AClickOnARowOpensItInTheAgendaButOnTheDividerDoesNothing) {
    addMeetings();
    search(QStringLiteral("plan"));
    const QRectF divider = *view().dividerRect();
    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier,
                      (divider.center() - QPointF(0, view().scrollOffset())).toPoint());
    EXPECT_TRUE(model().search().isSearching());

    const QRectF row = *view().rowRect(idOf(QStringLiteral("f1")));
    // The row's empty right end counts.
    const QPointF at(row.right() - 3, row.center().y() - view().scrollOffset());
    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    // Opening a result ends the search, which also empties the list, and selects the event's row
    // in the agenda.
    EXPECT_FALSE(model().search().isSearching());
    const auto selected = model().selectedRow();
    ASSERT_TRUE(selected && selected->event());
    EXPECT_TRUE(selected->event()->calendarItemIdentifier().endsWith(u"/f1"));
    EXPECT_TRUE(view().results().isEmpty());
}

TEST_F(SearchResultsViewTest, AReleaseOpensOnlyTheResultPressedOnWhenItIsStillUnderThePointer) {
    struct Case {
        const char *pressedUid;
        QString typedBetween;
        bool opens;
    };
    // Typing between press and release rebuilds the list under the pointer.
    const Case cases[] = {
        {"f5", QStringLiteral("plan review"), false}, // one result left, far above the press
        {"f1", QStringLiteral("plan review"), true},  // the same result in the same place
        {"f2", QStringLiteral("plan review"), false}, // the place is empty now
        {"f2", QStringLiteral("sync"), false},        // another result in its place
        {"f5", QStringLiteral("plan"), true},         // the same results
    };
    addTimed(QStringLiteral("f1"), QStringLiteral("Plan review"), ny(2026, 3, 5, 9), 30);
    // f2 to f6 fall on 7 to 11 March, after f1, so the rows stand in the order of their numbers.
    // Only f1 matches "plan review". With "sync" f1 drops out and the others move up one row, so
    // f3 lies where f2 was pressed.
    for (int i = 2; i <= 6; ++i)
        addTimed(QStringLiteral("f%1").arg(i), QStringLiteral("Plan sync"), ny(2026, 3, 5 + i, 9),
                 30);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pressedUid) + " then " + c.typedBetween.toStdString());
        search(QStringLiteral("plan"));
        ASSERT_EQ(view().results().size(), 6);
        const QRectF row = *view().rowRect(idOf(QString::fromLatin1(c.pressedUid)));
        // Worked out once, before the typing, so press and release hit the same point even when
        // the rows have moved.
        const QPoint at =
            QPointF(row.center().x(), row.center().y() - view().scrollOffset()).toPoint();
        QTest::mousePress(view().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        model().search().setSearchText(c.typedBetween);
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Opening a result ends the search, so a search still running means that the release did
        // nothing.
        EXPECT_EQ(!model().search().isSearching(), c.opens);
        if (c.opens) {
            const auto selected = model().selectedRow();
            ASSERT_TRUE(selected && selected->event());
            EXPECT_TRUE(selected->event()->calendarItemIdentifier().endsWith(
                u'/' + QString::fromLatin1(c.pressedUid)));
        }
        // Where nothing opened, the search is still running; ending it lets the next case begin a
        // fresh one.
        model().endSearch();
    }
}

TEST_F(SearchResultsViewTest, ADateFromAnotherYearStaysInsideItsColumn) {
    // A date in another year carries its year as well, as in "Sep 30, 27", which makes it a long
    // label for the column.
    addTimed(QStringLiteral("y1"), QStringLiteral("Far off"), ny(2027, 9, 30, 9), 30);
    search(QStringLiteral("far"));
    ASSERT_EQ(shownUids(), QStringList{"y1"});
    const QImage image = renderWindow();
    const QRectF row = *view().rowRect(idOf(QStringLiteral("y1")));
    // Left of the date column lies only the row's own padding, untouched by any text.
    const int columnLeft = int(row.left() + SearchResultsView::kRowPadding);
    // The only result is also the default one and so is drawn as selected; its bare background is
    // this tint.
    const QColor tint = tinted(Theme::pickAccent, SearchResultsView::kSelectedOpacity);
    // The margins of a few pixels keep the row's own edges out of the comparison.
    for (int y = int(row.top()) + 2; y < int(row.bottom()) - 2; ++y) {
        for (int x = int(row.left()) + 4; x < columnLeft - 1; ++x) {
            const QColor seen = test::pixel(image, QPoint(x, y - view().scrollOffset()));
            ASSERT_TRUE(test::near(seen, tint, 3))
                << x << "," << y << " " << seen.name().toStdString();
        }
    }
}

TEST_F(SearchResultsViewTest, TheSelectedRowIsTintedAndEndedTitlesAreDimmed) {
    addMeetings();
    search(QStringLiteral("plan"));
    const QImage image = renderWindow();
    const QRectF selected = *view().rowRect(idOf(QStringLiteral("o1")));
    // A point close to the right end of the row, to read the background and not the text.
    const QPoint inside(int(selected.right() - 4),
                        int(selected.center().y()) - view().scrollOffset());
    EXPECT_TRUE(test::near(test::pixel(image, inside),
                           tinted(Theme::pickAccent, SearchResultsView::kSelectedOpacity), 3))
        << test::pixel(image, inside).name().toStdString();

    const QDateTime now = ny(2026, 3, 4, 10);
    // A time before now dims the title, unless the last argument is true. 10:30 is when o1 ends,
    // so a meeting under way keeps the full colour.
    EXPECT_EQ(SearchResultsView::titleColor(ny(2026, 3, 3, 9), now, false), Theme::pickText3);
    EXPECT_EQ(SearchResultsView::titleColor(ny(2026, 3, 3, 9), now, true), Theme::pickText);
    EXPECT_EQ(SearchResultsView::titleColor(ny(2026, 3, 4, 10, 30), now, false), Theme::pickText);
}

TEST_F(SearchResultsViewTest, RowTextsFollowTheirRules) {
    addTimed(QStringLiteral("y1"), QStringLiteral("Next year"), ny(2027, 1, 10, 9), 30,
             {QStringLiteral("LOCATION:Room 4")});
    addAllDay(QStringLiteral("d1"), QStringLiteral("Holiday"), QDate(2026, 3, 20));
    // Given no title, so that the placeholder has to step in; the word "untitled" stands only in
    // the notes.
    addTimed(QStringLiteral("n1"), QString(), ny(2026, 3, 6, 14), 30,
             {QStringLiteral("DESCRIPTION:untitled thing")});
    // This begins the search and makes the view. The text is then cleared and a scope set, which
    // lists the whole calendar without any words.
    search(QStringLiteral("e"));
    model().search().setSearchText(QString());
    model().search().setSearchCalendarID(calendarID(QStringLiteral("Work")));
    // Ordered by start and not by adding: 6 March, 20 March, then January 2027.
    ASSERT_EQ(shownUids(), (QStringList{"n1", "d1", "y1"}));
    // These refer to events from the list, so the search is left alone while they are in use.
    const Event &untitled = *view().results()[0];
    const Event &holiday = *view().results()[1];
    const Event &later = *view().results()[2];
    const QDateTime now = ny(2026, 3, 4, 10);

    // The year, in two digits, is added only when it differs from the year of now.
    EXPECT_EQ(SearchResultsView::dateLabel(later.startDate(), now, m_calendar), u"Jan 10, 27");
    EXPECT_EQ(SearchResultsView::dateLabel(holiday.startDate(), now, m_calendar), u"Mar 20");
    EXPECT_EQ(SearchResultsView::timeText(holiday, m_calendar), u"All day");
    EXPECT_EQ(SearchResultsView::timeText(later, m_calendar),
              DateText::shortTime(later.startDate(), m_calendar));
    EXPECT_EQ(SearchResultsView::titleText(untitled), u"(No title)");
    EXPECT_EQ(SearchResultsView::titleText(later), u"Next year");
    // The place follows the calendar name after a dot; without a place the name stands alone.
    EXPECT_EQ(SearchResultsView::detailText(later), u"Work \u00B7 Room 4");
    EXPECT_EQ(SearchResultsView::detailText(holiday), u"Work");
}

} // namespace
