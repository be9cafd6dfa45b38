/*
 * Drives a real SearchBar in a shown window and compares it with the search model it was built on.
 * The fixture puts calendars and events in place, and the first call of bar() begins the search,
 * then builds and shows the bar. Control runs both ways: keys, clicks and menu actions must change
 * the model, and changes made in the model must show in the field, the clear button and the scope
 * label.
 */
#include "views/event/SearchBar.h"

#include "../panel/PanelViewFixture.h"
#include "QtTestPrinters.h"
#include "WaitUntil.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// Adds to the "Work" calendar that the base fixture brings. Both events have "sync" in their
// titles, so that word finds both until a scope narrows the search.
class SearchBarTest : public PanelViewFixture {
protected:
    // Each calendar covers a special case: the "&" in "R&D" has to be escaped in a menu, and
    // "Birthdays" has no colour for its swatch. Only event b is put in "rd", so that scope finds
    // it alone.
    SearchBarTest() {
        addCalendar(QStringLiteral("rd"), QStringLiteral("R&D"), QStringLiteral("#0000FF"));
        addCalendar(QStringLiteral("bare"), QStringLiteral("Birthdays")); // no colour
        addTimed(QStringLiteral("a"), QStringLiteral("Alpha sync"), ny(2026, 3, 5, 9), 30);
        addTimed(QStringLiteral("b"), QStringLiteral("Beta sync"), ny(2026, 3, 6, 9), 30, {},
                 QStringLiteral("rd"));
    }

    // Built on first use, so a test can still add calendars before the bar exists. The search is
    // begun before the bar is constructed, and later calls return the same bar.
    SearchBar &bar() {
        if (!m_bar) {
            model().beginSearch();
            QWidget &host = window({320, 100});
            m_bar = new SearchBar(model(), &host);
            m_bar->setGeometry(0, 0, 320, m_bar->sizeHint().height());
            host.show();
            host.activateWindow();
        }
        return *m_bar;
    }

    [[nodiscard]] QStringList menuTexts() {
        QStringList texts;
        for (QAction *action : bar().scopeMenu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        return texts;
    }

    // Compares the raw action text, so a caller has to write "R&&D" with the doubled ampersand.
    QAction *menuItem(const QString &text) {
        for (QAction *action : bar().scopeMenu()->actions())
            if (action->text() == text) return action;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // Not owned here: the host window is its Qt parent and deletes it.
    SearchBar *m_bar = nullptr;
};

TEST_F(SearchBarTest, TheFieldTakesTheFocusOnceTheBarIsShown) {
    // The field is the window's focus as soon as the bar shows, active or not.
    EXPECT_EQ(bar().window()->focusWidget(), bar().field());
    // hasFocus() also needs the window to be active, which the platform grants some time after the
    // request, so this is polled.
    EXPECT_TRUE(test::waitUntil([&] { return bar().field()->hasFocus(); }));
    EXPECT_EQ(bar().field()->placeholderText(), u"Find an event");
    EXPECT_EQ(SearchBar::hintText(), u"\u2191\u2193 \u00B7 Return to go \u00B7 Esc");
}

TEST_F(SearchBarTest, TheClearButtonComesWithAnyTextAndEmptiesIt) {
    EXPECT_TRUE(bar().clearButtonRect().isEmpty());
    // A lone space counts as text, so the button must appear for it as well.
    QTest::keyClicks(bar().field(), QStringLiteral(" "));
    EXPECT_EQ(model().search().searchText(), u" ");
    ASSERT_FALSE(bar().clearButtonRect().isEmpty());
    // The field gives the button its room.
    EXPECT_LE(bar().field()->geometry().right(), bar().clearButtonRect().left());

    // Text, scope and a chosen result are all set first, to show that clearing drops the text and
    // the choice but keeps the scope.
    model().search().setSearchText(QStringLiteral("sync"));
    model().search().setSearchCalendarID(calendarID(QStringLiteral("Work")));
    model().search().moveSearchSelection(1);
    ASSERT_TRUE(model().search().selectedResultID());
    // The rectangle is in the coordinates of the field's parent, so the click is sent to that
    // widget.
    QTest::mouseClick(bar().field()->parentWidget(), Qt::LeftButton, Qt::NoModifier,
                      bar().clearButtonRect().center().toPoint());
    EXPECT_EQ(model().search().searchText(), QString());
    EXPECT_EQ(bar().field()->text(), QString());
    EXPECT_FALSE(model().search().selectedResultID());
    EXPECT_EQ(model().search().searchCalendarID(), calendarID(QStringLiteral("Work")));
    EXPECT_TRUE(bar().clearButtonRect().isEmpty());
}

TEST_F(SearchBarTest, TheMenuOffersAllCalendarsThenEachCalendarByTitle) {
    // The order is by title, not by adding: "R&D" was added before "Birthdays". A single "&" would
    // mark a shortcut letter in a menu, so it is doubled here.
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("All calendars"), QStringLiteral("--"),
                                        QStringLiteral("Birthdays"), QStringLiteral("R&&D"),
                                        QStringLiteral("Work")}));
    // Swatches in each calendar's own colour, grey without one.
    const QImage red = menuItem(QStringLiteral("Work"))->icon().pixmap(10, 10).toImage();
    EXPECT_EQ(red.size(), QSize(10, 10));
    EXPECT_EQ(test::pixel(red, {5, 5}), QColor(0xFF, 0, 0));
    EXPECT_EQ(test::pixel(red, {0, 0}).alpha(), 0); // the 1-point inset
    const QImage grey = menuItem(QStringLiteral("Birthdays"))->icon().pixmap(10, 10).toImage();
    // The fallback grey, for the calendar that was added without a colour.
    EXPECT_EQ(test::pixel(grey, {5, 5}), QColor(142, 142, 147));
}

TEST_F(SearchBarTest, ChoosingAScopeStoresItAndTheLabelFollows) {
    // Called for its effect: it begins the search and builds the bar before the model is read.
    bar();
    EXPECT_EQ(SearchBar::scopeName(model().search().searchCalendarID(),
                                   model().search().searchCalendars()),
              u"All calendars");
    model().search().setSearchText(QStringLiteral("sync"));
    menuItem(QStringLiteral("R&&D"))->trigger();
    EXPECT_EQ(model().search().searchCalendarID(), calendarID(QStringLiteral("R&D")));
    EXPECT_EQ(SearchBar::scopeName(model().search().searchCalendarID(),
                                   model().search().searchCalendars()),
              u"R&D");
    // "sync" matches both events, and the scope leaves only the one in "rd".
    ASSERT_EQ(model().search().searchResults().size(), 1);
    EXPECT_EQ(model().search().searchResults().front()->title(), u"Beta sync");

    // The same scope again still clears the chosen result.
    model().search().moveSearchSelection(1);
    ASSERT_TRUE(model().search().selectedResultID());
    menuItem(QStringLiteral("R&&D"))->trigger();
    EXPECT_FALSE(model().search().selectedResultID());

    menuItem(QStringLiteral("All calendars"))->trigger();
    EXPECT_EQ(model().search().searchCalendarID(), std::nullopt);
    EXPECT_EQ(model().search().searchResults().size(), 2);

    // The scope outlives the search.
    menuItem(QStringLiteral("Work"))->trigger();
    model().endSearch();
    model().beginSearch();
    EXPECT_EQ(SearchBar::scopeName(model().search().searchCalendarID(),
                                   model().search().searchCalendars()),
              u"Work");
}

TEST_F(SearchBarTest, ALongScopeNameIsCutBeforeTheKeyHint) {
    const QString longName =
        QStringLiteral("Parish council, allotment society and the school run rota");
    // Added before the first call of bar(), so the calendar is there when the search begins.
    addCalendar(QStringLiteral("long"), longName);
    bar();
    model().search().setSearchCalendarID(calendarID(longName));
    EXPECT_TRUE(bar().shownScopeName().endsWith(u'\u2026')) << bar().shownScopeName().toStdString();
    // Without its last character, the ellipsis, the label must be an exact beginning of the full
    // name.
    EXPECT_TRUE(longName.startsWith(bar().shownScopeName().chopped(1)));
    EXPECT_LT(bar().scopeButtonRect().right(), bar().hintRect().left());
    EXPECT_LE(bar().hintRect().right(), bar().width() - SearchBar::kSidePadding);
    // A short name fits again, so the label must return whole, without an ellipsis.
    model().search().setSearchCalendarID(calendarID(QStringLiteral("R&D")));
    EXPECT_EQ(bar().shownScopeName(), u"R&D");
}

TEST_F(SearchBarTest, AScopeWhoseCalendarWentAwaySearchesAllCalendarsAsItsLabelSays) {
    bar();
    model().search().setSearchCalendarID(calendarID(QStringLiteral("R&D")));
    model().endSearch();
    // The folder goes while no search is running, and the change is reported and settled before
    // the next search begins.
    QDir(accountPath() + QStringLiteral("/rd")).removeRecursively();
    filesChanged();
    settle();
    model().beginSearch();
    model().search().setSearchText(QStringLiteral("sync"));
    EXPECT_EQ(SearchBar::scopeName(model().search().searchCalendarID(),
                                   model().search().searchCalendars()),
              u"All calendars");
    // searchCalendarID() keeps the stored choice, while searchScope() is the one in effect;
    // std::nullopt there means all calendars. Beta sync went with its calendar, which leaves one
    // match.
    EXPECT_EQ(model().search().searchScope(), std::nullopt);
    ASSERT_EQ(model().search().searchResults().size(), 1);
    EXPECT_EQ(model().search().searchResults().front()->title(), u"Alpha sync");
    // Still remembered, should the calendar come back.
    EXPECT_TRUE(model().search().searchCalendarID());
}

} // namespace
