// What a screen reader finds in the panel: the painted header, month grid, agenda and
// footer read through Qt's accessibility interfaces, as the AT-SPI bridge reads them. On
// X11 with the bridge switched on.

#include "views/common/AccessibleItems.h"
#include "views/event/SearchResultsView.h"
#include "views/panel/AgendaView.h"
#include "views/panel/HelpOverlay.h"
#include "views/panel/MonthGridView.h"
#include "views/panel/PanelFooter.h"
#include "views/panel/PanelHeader.h"
#include "views/panel/PanelView.h"
#include "views/panel/TimeZoneBar.h"

#include "AccessibleTree.h"
#include "PanelViewFixture.h"

#include <QAccessible>

#include <numeric>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// Before the application starts, as a screen reader's session sets it.
const bool kBridgeOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

// The events the views sent, as the platform bridge would get them.
struct SentEvent {
    QAccessible::Event type;
    // Compared with a view's address and never dereferenced, so an entry may outlast its object.
    QObject *object;
    // The position among the object's accessible children, the same number that indexOfChild()
    // gives.
    int child;
};
// One list for the whole suite, created on first use. It keeps growing across tests, so a test
// clears it just before the step whose events it checks.
QList<SentEvent> &sent() {
    static QList<SentEvent> events;
    return events;
}
// The event belongs to its sender and may not outlive this call, so its fields are copied and the
// pointer is not kept.
void record(QAccessibleEvent *event) {
    sent().append({event->type(), event->object(), event->child()});
}

class PanelAccessibilityTest : public PanelViewFixture {
protected:
    // Runs once, in this order: the base set-up, then the application's own accessible interfaces,
    // then the switch that makes Qt send updates. The handler comes last and receives the updates
    // in place of the platform bridge.
    static void SetUpTestSuite() {
        PanelViewFixture::SetUpTestSuite();
        accessibility::install();
        // Reading the flag checks that the environment variable really was set when the program
        // started.
        ASSERT_TRUE(kBridgeOn);
        ASSERT_TRUE(test::switchOnAccessibility());
        QAccessible::installUpdateHandler(record);
    }
    // Takes the handler out again, so that events of later suites are not added to the list.
    static void TearDownTestSuite() { QAccessible::installUpdateHandler(nullptr); }

    // Builds the panel on first use, sizes it to its hint, fits the window round it and shows it.
    // It has to be shown because the tests read screen positions and visibility. Later calls
    // return the same panel.
    PanelView &view() {
        if (!m_view) {
            PanelView::Actions actions;
            // The menu itself is empty; the footer test needs only the request to open it.
            actions.appMenu = [](std::function<void()>) { return StatusMenu{}; };
            // Counts the request instead of opening a menu, which could hold up the test while it
            // waits for a choice.
            actions.popUpMenu = [this](const StatusMenu &, QPoint) { ++m_menus; };
            m_view = new PanelView(model(), std::move(actions), &window({PanelView::kWidth, 800}));
            m_view->adjustSize();
            m_view->resize(m_view->sizeHint());
            m_window->resize(m_view->size());
            m_window->show();
            settle(30);
        }
        return *m_view;
    }

    // Qt keeps the interface in its own cache, so callers must not delete it.
    static QAccessibleInterface *of(QWidget *widget) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        EXPECT_NE(iface, nullptr);
        return iface;
    }

    // A name with ICU's narrow space before "AM" and "PM" as a plain one.
    static QString plain(QString name) { return name.replace(QChar(0x202F), u' '); }
    // The child named `name`, or null.
    static QAccessibleInterface *named(QAccessibleInterface *parent, const QString &name) {
        // Null children are passed over and the first exact match wins. Names are compared after
        // plain(), so a test can write an ordinary space before AM or PM.
        for (int i = 0; i < parent->childCount(); ++i)
            if (QAccessibleInterface *c = parent->child(i);
                c && plain(c->text(QAccessible::Name)) == name)
                return c;
        return nullptr;
    }
    // Keeps the order of the children, so tests can compare positions as well as names. Each child
    // must exist, as no null is skipped here.
    static QStringList names(QAccessibleInterface *parent) {
        QStringList all;
        for (int i = 0; i < parent->childCount(); ++i)
            all.append(plain(parent->child(i)->text(QAccessible::Name)));
        return all;
    }
    // Runs the first action the item offers, as a screen reader would for a plain activation. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    static void press(QAccessibleInterface *item) {
        ASSERT_NE(item->actionInterface(), nullptr);
        const QStringList actions = item->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        item->actionInterface()->doAction(actions.first());
    }

    PanelView *m_view = nullptr;
    int m_menus = 0;
};

TEST_F(PanelAccessibilityTest, HeaderNamesTheMonthAndItsButtons) {
    QAccessibleInterface *header = of(view().header());
    EXPECT_EQ(header->role(), QAccessible::ToolBar);
    // Child 0 is the month title; the buttons are looked up by name, so their order is left open.
    EXPECT_EQ(header->child(0)->text(QAccessible::Name), "March 2026");
    EXPECT_EQ(header->child(0)->role(), QAccessible::StaticText);

    struct Case {
        const char *name;
        PanelHeader::Button button;
    };
    for (const Case &c : {Case{"Search", PanelHeader::Button::search},
                          Case{"Previous month", PanelHeader::Button::previousMonth},
                          Case{"Today", PanelHeader::Button::today},
                          Case{"Next month", PanelHeader::Button::nextMonth}}) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *button = named(header, c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        // The description is the tooltip's text, so a screen reader gets the same hint as a
        // pointer.
        EXPECT_EQ(button->text(QAccessible::Description), PanelHeader::toolTip(c.button));
        // Where a pointer would click it.
        const QRect expected(view().header()->mapToGlobal(
                                 view().header()->buttonRect(c.button).toAlignedRect().topLeft()),
                             view().header()->buttonRect(c.button).toAlignedRect().size());
        // Accessible rectangles are in screen coordinates, so the button's corner is mapped to the
        // screen. The fractional rectangle is first widened to whole pixels: a button from 10.5 to
        // 30.5 becomes 10 to 31.
        EXPECT_EQ(button->rect(), expected);
    }

    press(named(header, "Next month"));
    settle(20);
    // The child is asked for again, so the name read is the one after the month changed.
    EXPECT_EQ(header->child(0)->text(QAccessible::Name), "April 2026");
}

TEST_F(PanelAccessibilityTest, MonthGridIsATableOfNamedDays) {
    addTimed("a", "Standup", ny(2026, 3, 5, 9), 15);
    // A second event on the 5th, so that its cell has a number above one to report.
    addTimed("b", "Review", ny(2026, 3, 5, 14), 60);
    QAccessibleInterface *grid = of(view().monthGrid());
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface *table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->columnCount(), 7);
    // 6 times 7: only the days are children. The weekday names are reached through each cell's
    // column headers.
    EXPECT_EQ(grid->childCount(), 42);

    // March 2026 starts on a Sunday: the first row is 1 to 7 March, with the weeks first
    // day (Sunday) on the left.
    struct Case {
        int row, column;
        const char *name;
        const char *description;
    };
    // A cell's date is 1 March plus 7 times the row plus the column. Row 4, column 3 is 31 days
    // on, so it is 1 April and belongs to another month. A day with nothing to tell has an empty
    // description.
    for (const Case &c : {Case{0, 3, "Wednesday, March 4, 2026", "today, selected"},
                          Case{0, 4, "Thursday, March 5, 2026", "2 events"},
                          Case{0, 0, "Sunday, March 1, 2026", ""},
                          Case{4, 3, "Wednesday, April 1, 2026", "not in this month"}}) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *cell = table->cellAt(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), c.name);
        EXPECT_EQ(cell->text(QAccessible::Description), c.description);
        ASSERT_NE(cell->tableCellInterface(), nullptr);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), c.row);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c.column);
        const QList<QAccessibleInterface *> headers =
            cell->tableCellInterface()->columnHeaderCells();
        // Stops here if there is no header, as first() on an empty list is not allowed.
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers.first()->text(QAccessible::Name),
                  QStringList({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                               "Saturday"})[c.column]);
    }
    EXPECT_TRUE(table->cellAt(0, 3)->state().selected);
    EXPECT_EQ(table->selectedCellCount(), 1);

    // Column 5 of the first row is Friday 6 March. The press has to reach the model, and the
    // selected state must then move with it, leaving the old cell.
    press(table->cellAt(0, 5));
    settle(20);
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 6));
    EXPECT_TRUE(table->cellAt(0, 5)->state().selected);
    EXPECT_FALSE(table->cellAt(0, 3)->state().selected);
}

TEST_F(PanelAccessibilityTest, AgendaRowsReadAsAPersonWouldSayThem) {
    // This one event carries every part a row can mention here. They are expected in a fixed
    // order: time, title, calendar, place, call, invitation. The link is read as "video call" and
    // never spelled out.
    addTimed("call", "Design review", ny(2026, 3, 4, 11), 60,
             QStringList{"LOCATION:Room 4.12", "URL:https://meet.google.com/abc-defg-hij"} +
                 invitation());
    // Over by 8:30, before the fixture's time of 10:00, which is why its description is "past".
    addTimed("early", "Breakfast", ny(2026, 3, 4, 8), 30);
    addAllDay("trip", "Offsite", QDate(2026, 3, 5));
    addTodo("todo", "Send the slides", QDate(2026, 3, 4));
    // Already completed at 9:00, so it is listed only because of the setting on the next line.
    addTodo("done", "Book a room", QDate(2026, 3, 4), 0, ny(2026, 3, 4, 9));
    settings().setShowCompletedReminders(true);
    QAccessibleInterface *agenda = of(view().agenda());
    EXPECT_EQ(agenda->role(), QAccessible::List);
    EXPECT_EQ(agenda->text(QAccessible::Name), "Agenda");

    const QStringList all = names(agenda);
    // Either the short or the full form of the date passes, so the test doesn't depend on which
    // one the heading uses.
    EXPECT_TRUE(all.contains("Today, Wed, Mar 4") || all.contains("Today, Wednesday, March 4"))
        << all.join(" | ").toStdString();

    struct Case {
        const char *name;
        QAccessible::Role role;
        const char *description;
    };
    for (const Case &c : {
             Case{"11:00 AM to 12:00 PM, Design review, Work, Room 4.12, video call, invitation "
                  "waiting for a reply",
                  QAccessible::ListItem, ""},
             Case{"8:00 AM to 8:30 AM, Breakfast, Work", QAccessible::ListItem, "past"},
             Case{"All day, Offsite, Work", QAccessible::ListItem, ""},
             Case{"1 invite waiting for a reply", QAccessible::Button,
                  "Shows the next invitation (I)"},
         }) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *item = named(agenda, c.name);
        ASSERT_NE(item, nullptr) << all.join(" | ").toStdString();
        EXPECT_EQ(item->role(), c.role);
        EXPECT_EQ(item->text(QAccessible::Description), c.description);
        // Checks the link in both directions: the row names the agenda as its parent, and the
        // agenda finds the row among its children.
        EXPECT_EQ(item->parent(), agenda);
        EXPECT_EQ(agenda->indexOfChild(item) >= 0, true);
    }

    // A reminder is named by its title alone, with no time or calendar, and its checked state
    // tells whether it is done.
    QAccessibleInterface *todo = named(agenda, "Send the slides");
    ASSERT_NE(todo, nullptr);
    EXPECT_EQ(todo->role(), QAccessible::CheckBox);
    EXPECT_TRUE(todo->state().checkable);
    EXPECT_FALSE(todo->state().checked);
    QAccessibleInterface *done = named(agenda, "Book a room");
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->state().checked);
    // Its action is the check box's click.
    press(todo);
    // The message shows that the press completed the reminder in the model and didn't merely
    // change the accessible state.
    EXPECT_EQ(model().toast(), "Done: Send the slides");
}

TEST_F(PanelAccessibilityTest, SelectionMovesTheFocusAScreenReaderFollows) {
    addTimed("a", "Alpha", ny(2026, 3, 4, 11), 30);
    addTimed("b", "Beta", ny(2026, 3, 4, 12), 30);
    QAccessibleInterface *agenda = of(view().agenda());
    // Holds the Alpha row at first, to show that it isn't selected before the change; Beta is
    // looked up further down.
    QAccessibleInterface *beta = named(agenda, "11:00 AM to 11:30 AM, Alpha, Work");
    ASSERT_NE(beta, nullptr);
    EXPECT_FALSE(beta->state().selected);

    // Drops what was sent while the panel was built, so that only events caused by the new
    // selection are left.
    sent().clear();
    // The selection is set in the model, not by a click, so the agenda has to notice the change
    // and announce it itself.
    model().setSelectedRowID(row("Beta").id());
    settle(30);
    // Looked up afresh, so the states read belong to the row as it is after the change.
    beta = named(agenda, "12:00 PM to 12:30 PM, Beta, Work");
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(beta->state().selected);
    EXPECT_TRUE(beta->state().focused);
    EXPECT_EQ(agenda->focusChild(), beta);
    const int index = agenda->indexOfChild(beta);
    bool focus = false, selection = false;
    for (const SentEvent &e : sent()) {
        // Skips events of other views and other rows, since a focus event for the wrong child
        // would send the reader elsewhere.
        if (e.object != view().agenda() || e.child != index) continue;
        // Collected over the whole list, so the two kinds may come in either order and be mixed
        // with others.
        focus |= e.type == QAccessible::Focus;
        selection |= e.type == QAccessible::Selection;
    }
    EXPECT_TRUE(focus);
    EXPECT_TRUE(selection);
    EXPECT_FALSE(named(agenda, "11:00 AM to 11:30 AM, Alpha, Work")->state().selected);
}

TEST_F(PanelAccessibilityTest, FooterButtonsAndAToastThatSaysItself) {
    QAccessibleInterface *footer = of(view().footer());
    EXPECT_EQ(footer->role(), QAccessible::ToolBar);
    // The status item is there before any message and is marked invisible, so it keeps its place
    // as child 0 when a toast appears.
    QAccessibleInterface *status = footer->child(0);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_TRUE(status->state().invisible);
    ASSERT_NE(named(footer, "Shortcuts"), nullptr);
    // The name is built from the footer's current set, so the test doesn't depend on what that set
    // is called.
    QAccessibleInterface *sets = named(footer, "Calendar set: " + view().footer()->setName());
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->role(), QAccessible::ButtonMenu);
    press(sets);
    // The press came out at the popUpMenu action given to the panel, which only adds to this
    // count.
    EXPECT_EQ(m_menus, 1);

    sent().clear();
    model().showToast(QStringLiteral("Deleted “Standup”"), 3);
    settle(30);
    EXPECT_EQ(footer->child(0)->text(QAccessible::Name), "Deleted “Standup”");
    EXPECT_FALSE(footer->child(0)->state().invisible);
    // Without a NameChanged event for child 0, a reader would have no sign that the text had
    // changed, as the focus doesn't move to it.
    EXPECT_TRUE(std::any_of(sent().cbegin(), sent().cend(), [&](const SentEvent &e) {
        return e.type == QAccessible::NameChanged && e.object == view().footer() && e.child == 0;
    }));
}

TEST_F(PanelAccessibilityTest, SearchResultsAreAListWithTheNowDivider) {
    addTimed("old", "Planning", ny(2026, 3, 2, 9), 30);
    addTimed("new", "Planning review", ny(2026, 3, 9, 14), 60, {"LOCATION:Room 2"});
    QWidget &host = window({320, int(SearchResultsView::kHeight)});
    // Uses a results view on its own in a bare window, not the one inside the panel. It shares the
    // model, so the search text set there reaches it.
    auto *results = new SearchResultsView(model(), &host);
    results->setGeometry(0, 0, 320, int(SearchResultsView::kHeight));
    host.show();
    model().beginSearch();
    // Matches neither title, so the list has a single child that carries the "nothing found" text.
    model().search().setSearchText(QStringLiteral("zebra"));
    settle(30);
    QAccessibleInterface *list = of(results);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name),
              SearchResultsView::emptyText(QStringLiteral("zebra"), std::nullopt));

    // Matches both titles. The three children are the past result, the divider and the coming
    // result.
    model().search().setSearchText(QStringLiteral("plan"));
    settle(30);
    const QStringList all = names(list);
    // Must hold before all[0] to all[2] are read.
    ASSERT_EQ(all.size(), 3) << all.join(" | ").toStdString();
    EXPECT_TRUE(all[0].contains("9:00 AM, Planning, Work")) << all[0].toStdString();
    // The fixture's today is 4 March: the event on the 2nd is past, and the one on the 9th is
    // still to come.
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), "past");
    EXPECT_EQ(list->child(1)->role(), QAccessible::Separator);
    EXPECT_TRUE(all[2].contains("Planning review, Work")) << all[2].toStdString();
    EXPECT_TRUE(all[2].contains("Room 2"));
    // The first coming result is where the list opens, selected.
    EXPECT_TRUE(list->child(2)->state().selected);

    sent().clear();
    // Result IDs leave out the divider while children count it. The first result is child 0 in
    // both, but the second result is child 2.
    model().search().setSelectedResultID(results->resultIDs().first());
    settle(30);
    EXPECT_TRUE(list->child(0)->state().selected);
    EXPECT_TRUE(std::any_of(sent().cbegin(), sent().cend(), [&](const SentEvent &e) {
        return e.type == QAccessible::Focus && e.object == results && e.child == 0;
    }));
}

TEST_F(PanelAccessibilityTest, HelpSheetIsATableOfKeysAndMeanings) {
    int dismissed = 0;
    // Built with the same two shortcuts as the real sheet would take, and with a callback that
    // only counts.
    auto *help = new HelpOverlay(
        [&] { ++dismissed; },
        PanelView::helpSections(QStringLiteral("Ctrl+Alt+C"), QStringLiteral("Ctrl+Alt+J")),
        &window({320, 480}));
    help->setGeometry(0, 0, 320, 480);
    m_window->show();
    settle(20);
    QAccessibleInterface *sheet = of(help);
    EXPECT_EQ(sheet->role(), QAccessible::Table);
    QAccessibleTableInterface *table = sheet->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->columnDescription(0), "Key");
    const HelpOverlay::Section &first = help->sections().first();
    // Added up from the sheet's own sections, so the test still holds when shortcuts are added.
    // Section titles are not rows of the table.
    EXPECT_EQ(table->rowCount(), std::accumulate(help->sections().cbegin(), help->sections().cend(),
                                                 0, [](int n, const HelpOverlay::Section &s) {
                                                     return n + int(s.rows.size());
                                                 }));
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), first.rows.first().keys);
    // The section title is given as the key cell's description, which is how a reader learns which
    // group the row belongs to.
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Description), first.title);
    EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name), first.rows.first().description);
    // The global shortcut is read as the help sheet shows it.
    bool anywhere = false;
    // Searches the whole key column, so the row may stand anywhere in the table.
    for (int row = 0; row < table->rowCount(); ++row)
        anywhere |= table->cellAt(row, 0)->text(QAccessible::Name) == "Ctrl+Alt+C";
    EXPECT_TRUE(anywhere);

    // The button comes after all the table's cells, as the last child.
    QAccessibleInterface *done = sheet->child(sheet->childCount() - 1);
    EXPECT_EQ(done->role(), QAccessible::Button);
    EXPECT_EQ(done->text(QAccessible::Name), "Done");
    press(done);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(PanelAccessibilityTest, EachOtherZoneIsALabelOfItsOwn) {
    // The text after the bar is a label of the user's own and replaces the city:
    // "Europe/London|Office" is read as "Office", while "Asia/Tokyo" is read as "Tokyo".
    settings().setTimeZoneIDs(
        {QStringLiteral("Asia/Tokyo"), QStringLiteral("Europe/London|Office")});
    auto *bar = new TimeZoneBar(model(), &window({320, 40}));
    bar->setGeometry(0, 0, 320, 30);
    m_window->show();
    settle(20);
    // 10:00 in New York on 4 March is midnight in Tokyo and 15:00 in London.
    EXPECT_EQ(names(of(bar)), QStringList({"Tokyo, 12:00 AM", "Office, 3:00 PM"}));
}

} // namespace
