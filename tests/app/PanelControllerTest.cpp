/*
 * Drives a PanelController through a test harness: tests add events, change settings or move the
 * clock, then send keys to handleKey, commands to perform, or call show, close, toggle and
 * joinNextCall directly. Results are read from the shared model, the FloatingPanel and the
 * harness's records of opened links, launched applications, beeps and quits. The clock stands at
 * 9:00 on 10 March 2026 in Berlin until a test moves it, so today and the next call are fixed.
 * Showing and resizing go through the event loop and are awaited with waitUntil; model state is
 * checked at once.
 */
#include "app/PanelController.h"

#include "PanelTestSupport.h"
#include "WaitUntil.h"
#include "app/FloatingPanel.h"
#include "views/panel/PanelFooter.h"
#include "views/panel/PanelView.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::berlin;
using namespace PanelActions;

PanelKey key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier, const char *text = "") {
    return PanelKey::make(code, mods, QString::fromUtf8(text), 0);
}

class PanelControllerTest : public ::testing::Test {
protected:
    test::PanelHarness h;
    // These references point into h, so h must stay declared above them: members are initialised
    // in order of declaration.
    PanelModel &model = *h.model;
    PanelController &controller = *h.controller;
    // A status item along the top of the screen.
    const QRect item{600, 0, 24, 24};
};

TEST_F(PanelControllerTest, ShowRefreshesTheStoreSelectsTodayAndPlacesUnderTheItem) {
    model.selectDate(berlin(2026, 4, 2));
    const qint64 version = h.store.version();
    controller.show(item);

    EXPECT_TRUE(controller.isShown());
    // Once the panel is on screen.
    EXPECT_TRUE(test::waitUntil([&] { return h.events.sourceRefreshes == 1; }));
    EXPECT_GT(h.store.version(), version);
    EXPECT_EQ(model.selectedDate(), berlin(2026, 3, 10));
    // The platform decides the work area. The panel is 320 wide, so centred on x = 612 it spans
    // 452 to 772. The std::max below covers a work area that starts lower than the item's bottom
    // edge at 24.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(work.width(), 612 + 160 + 8) << "the offscreen screen is wide enough";
    // Centred under the item's middle (612), 6 below its bottom edge.
    EXPECT_EQ(controller.panel()->pos(), QPoint(612 - 160, std::max(24, work.top()) + 6));
    EXPECT_EQ(controller.panel()->width(), FloatingPanel::kContentWidth);
}

TEST_F(PanelControllerTest, ATwoLineToastGrowsTheShownPanelUntilItFades) {
    controller.show(item);
    ASSERT_TRUE(test::waitUntil([&] { return controller.panel()->isVisible(); }));
    const QPoint at = controller.panel()->pos();
    const int height = controller.panel()->height();
    const QString text =
        QStringLiteral("Someone else organizes this event. Change it in your calendar app.");
    model.showToast(text, 0.4);
    EXPECT_TRUE(test::waitUntil([&] { return controller.panel()->height() > height; }));
    EXPECT_EQ(controller.view()->footer()->shownToast(), text);
    // The top left corner stays put, so the toast's extra line makes the panel grow downwards,
    // away from the item.
    EXPECT_EQ(controller.panel()->pos(), at);
    EXPECT_TRUE(test::waitUntil([&] { return controller.panel()->height() == height; }));
}

TEST_F(PanelControllerTest, CloseClearsThePanelStateAndUnpinsButKeepsTheSelectedDay) {
    controller.show(item);
    model.selectDate(berlin(2026, 3, 20));
    controller.setPinned(true);
    model.setShowHelp(true);
    model.setShowDetails(true);
    model.beginNewEntry();
    model.setEntryText(QStringLiteral("Lunch"));
    // Moves the clock between show() and close(), so lastClosed() can match only if it holds the
    // time of closing.
    h.clock.set(berlin(2026, 3, 10, 9, 5));

    controller.close();

    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(model.showHelp());
    EXPECT_FALSE(model.showDetails());
    EXPECT_FALSE(model.entryMode().has_value());
    EXPECT_EQ(model.entryText(), QString());
    EXPECT_FALSE(model.isPinned());
    EXPECT_FALSE(controller.panel()->isMovable());
    EXPECT_EQ(controller.lastClosed(), berlin(2026, 3, 10, 9, 5));
    EXPECT_EQ(model.selectedDate(), berlin(2026, 3, 20));
}

TEST_F(PanelControllerTest, CloseOfAHiddenPanelDoesNothing) {
    controller.close();
    EXPECT_FALSE(controller.lastClosed().isValid());
}

TEST_F(PanelControllerTest, ClosingEndsTheSearch) {
    controller.show(item);
    model.beginSearch();
    ASSERT_TRUE(model.search().isSearching());
    controller.close();
    EXPECT_FALSE(model.search().isSearching());
}

// After a close, toggle() does not open the panel until more than 250 ms have passed. With a close
// at time t, a toggle at t + 250 ms is ignored and one at t + 251 ms shows the panel.
TEST_F(PanelControllerTest, ToggleWaitsAQuarterSecondAfterAClose) {
    controller.show(item);
    controller.toggle(item);
    ASSERT_FALSE(controller.isShown());

    h.clock.set(h.clock.now().addMSecs(250));
    controller.toggle(item);
    EXPECT_FALSE(controller.isShown()) << "0.25 s or less after a close does nothing";

    // One more millisecond is enough only because the ignored toggle did not restart the pause.
    h.clock.set(h.clock.now().addMSecs(1));
    controller.toggle(item);
    EXPECT_TRUE(controller.isShown());
}

TEST_F(PanelControllerTest, PinningMakesThePanelMovable) {
    controller.show(item);
    EXPECT_TRUE(controller.handleKey(key(Qt::Key_P, Qt::NoModifier, "p")));
    EXPECT_TRUE(model.isPinned());
    EXPECT_TRUE(controller.panel()->isMovable());
    EXPECT_TRUE(controller.handleKey(key(Qt::Key_P, Qt::NoModifier, "p")));
    EXPECT_FALSE(model.isPinned());
    EXPECT_FALSE(controller.panel()->isMovable());
}

// Each Escape undoes one layer, in the order pop-up, help, panel. After the first, showHelp() must
// still be true, which shows that the key does not clear both at once. The pin does not hold off
// the last Escape, and closing lifts it.
TEST_F(PanelControllerTest, EscapeClosesPopoverThenHelpThenThePanelEvenPinned) {
    const EventPtr event = h.events.addEvent("a", "Standup", berlin(2026, 3, 10, 11), 30);
    controller.show(item);
    controller.setPinned(true);
    const auto row = h.rowID(event);
    ASSERT_TRUE(row.has_value());
    model.setSelectedRowID(row);
    model.setPopoverRowID(row);
    model.setShowHelp(true);

    const PanelKey escape = key(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    ASSERT_TRUE(controller.handleKey(escape));
    EXPECT_FALSE(model.popoverRowID().has_value());
    EXPECT_TRUE(model.showHelp());
    ASSERT_TRUE(controller.handleKey(escape));
    EXPECT_FALSE(model.showHelp());
    EXPECT_TRUE(controller.isShown());
    ASSERT_TRUE(controller.handleKey(escape));
    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(model.isPinned());
}

// A false return tells the caller that the key was not taken, so the focused widget can still have
// it. Modifiers count too: T together with Meta is left alone.
TEST_F(PanelControllerTest, KeysTheMapLeavesAloneChangeNothing) {
    controller.show(item);
    const QDateTime day = model.selectedDate();
    EXPECT_FALSE(controller.handleKey(key(Qt::Key_A, Qt::NoModifier, "a")));
    EXPECT_FALSE(controller.handleKey(key(Qt::Key_T, Qt::MetaModifier, "t")));
    EXPECT_EQ(model.selectedDate(), day);
    EXPECT_TRUE(controller.isShown());
}

TEST_F(PanelControllerTest, EntryEscapeLeavesEntryAndClearsItsText) {
    controller.show(item);
    model.beginNewEntry();
    model.setEntryText(QStringLiteral("Lunch tue"));
    ASSERT_TRUE(controller.handleKey(key(Qt::Key_Escape)));
    EXPECT_FALSE(model.entryMode().has_value());
    EXPECT_EQ(model.entryText(), QString());
    EXPECT_TRUE(controller.isShown());
}

TEST_F(PanelControllerTest, CommandQQuits) {
    // The panel is never shown here, so the shortcut works while it is hidden too.
    EXPECT_TRUE(controller.handleKey(key(Qt::Key_Q, Qt::ControlModifier, "\x11")));
    EXPECT_EQ(h.quits, 1);
}

TEST_F(PanelControllerTest, HostsThePanelViewAtItsPreferredSize) {
    // An empty list removes the time-zone bar, so the first size is measured without it and the
    // zone added below makes a difference.
    h.settings.setTimeZoneIDs({});
    PanelView *view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.panel()->content(), view);
    controller.show(item);
    EXPECT_EQ(controller.panel()->size(), view->sizeHint());
    EXPECT_EQ(controller.panel()->width(), PanelView::kWidth);

    // The panel follows its content: a time-zone bar makes it taller.
    const int before = controller.panel()->height();
    h.settings.setTimeZoneIDs({QStringLiteral("Asia/Kolkata")});
    EXPECT_TRUE(test::waitUntil([&] { return controller.panel()->height() > before; }));
    EXPECT_EQ(controller.panel()->size(), view->sizeHint());
    // The help sheet names the global shortcuts as the shortcut component writes them.
    const HelpOverlay::Section &anywhere = view->helpOverlay()->sections().last();
    EXPECT_EQ(anywhere.rows.first().keys, QStringLiteral("Ctrl+Alt+C"));
    EXPECT_EQ(anywhere.rows.last().keys, QStringLiteral("Ctrl+Alt+J"));
}

// The name becomes the last part of the test's name, so it must be a plain word without spaces and
// must not repeat within the table.
struct PrivacyCase {
    const char *name;
    bool pinned;
};

// PanelControllerTest already derives from testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class PanelControllerPrivacy : public PanelControllerTest,
                               public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(PanelControllerPrivacy, OpenPrivacySettingsShowsTheCalendarFolderAndCloses) {
    h.events.folderPath = QStringLiteral("/home/someone/.local/share/calendars");
    controller.show(item);
    controller.setPinned(GetParam().pinned);
    controller.view()->openPrivacySettings();
    EXPECT_EQ(h.desktop.folders, QStringList{h.events.folderPath});
    EXPECT_FALSE(controller.isShown());
}

INSTANTIATE_TEST_SUITE_P(Pinning, PanelControllerPrivacy,
                         ::testing::Values(PrivacyCase{"Unpinned", false},
                                           PrivacyCase{"Pinned", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelControllerTest, AStoreWithoutAFolderOpensNothingButStillCloses) {
    controller.show(item);
    controller.view()->openPrivacySettings();
    EXPECT_TRUE(h.desktop.folders.isEmpty());
    EXPECT_FALSE(controller.isShown());
}

// The selection is 31 January, but scrolling to 2 March makes March the month in the header. One
// month on from March keeps the 31 as far as the month allows, giving 30 April; a step from the
// selected day would give 28 February.
TEST_F(PanelControllerTest, TheMonthKeysStepFromTheMonthTheHeaderShows) {
    model.selectDate(berlin(2026, 1, 31));
    model.extendAgenda();
    model.extendAgenda();
    model.agendaScrolled(berlin(2026, 3, 2));
    controller.perform(StepDate{StepDate::Unit::month, +1});
    EXPECT_EQ(model.selectedDate(), berlin(2026, 4, 30));
}

struct StepCase {
    const char *name;
    QDateTime from;
    StepDate step;
    QDateTime to;
};

// Steps go by the calendar, not by spans of hours. Berlin loses an hour on 29 March 2026, so the
// week from 25 March has 167 hours, and adding 168 would miss midnight on 1 April. Months and
// years keep the day number and fall back to the month's last day when it does not exist: 31
// January plus a month is 28 February, or 29 in leap year 2028, and 29 February 2028 minus a year
// is 28 February 2027.
const StepCase kStepCases[] = {
    {"DayBack", berlin(2026, 3, 1), {StepDate::Unit::day, -1}, berlin(2026, 2, 28)},
    {"WeekOn", berlin(2026, 1, 31), {StepDate::Unit::week, +1}, berlin(2026, 2, 7)},
    {"WeekAcrossDaylightSaving",
     berlin(2026, 3, 25),
     {StepDate::Unit::week, +1},
     berlin(2026, 4, 1)},
    {"MonthFromJanuary31", berlin(2026, 1, 31), {StepDate::Unit::month, +1}, berlin(2026, 2, 28)},
    {"MonthIntoLeapFebruary",
     berlin(2028, 1, 31),
     {StepDate::Unit::month, +1},
     berlin(2028, 2, 29)},
    {"YearBackFromLeapDay", berlin(2028, 2, 29), {StepDate::Unit::year, -1}, berlin(2027, 2, 28)},
};

class PanelControllerStepTest : public PanelControllerTest,
                                public ::testing::WithParamInterface<StepCase> {};

// The panel is never shown here: a step needs only the model's selection, not an open window.
TEST_P(PanelControllerStepTest, StepsTheSelectedDayByTheCalendar) {
    model.selectDate(GetParam().from);
    controller.perform(GetParam().step);
    EXPECT_EQ(model.selectedDate(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelControllerStepTest, ::testing::ValuesIn(kStepCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ClosingCase {
    const char *name;
    PanelAction action;
    bool pinned;
    bool staysOpen;
};

// Opening the settings respects the pin, handing over to another application closes even a pinned
// panel, and help leaves the panel open. The pinned field is the state before the command,
// staysOpen the one expected after it.
const ClosingCase kClosingCases[] = {
    {"SettingsCloseUnpinned", OpenSettings{}, false, false},
    {"SettingsLeavePinnedOpen", OpenSettings{}, true, true},
    {"CalendarClosesUnpinned", OpenInCalendar{}, false, false},
    {"CalendarClosesEvenPinned", OpenInCalendar{}, true, false},
    {"RemindersClosesEvenPinned", OpenRemindersApp{}, true, false},
    {"HelpLeavesOpen", ToggleHelp{}, false, true},
};

class PanelControllerClosingTest : public PanelControllerTest,
                                   public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(PanelControllerClosingTest, ClosesAsTheCommandSays) {
    controller.show(item);
    controller.setPinned(GetParam().pinned);
    controller.perform(GetParam().action);
    EXPECT_EQ(controller.isShown(), GetParam().staysOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelControllerClosingTest, ::testing::ValuesIn(kClosingCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each of these commands closes the unpinned panel, so it is shown again before the next one. The
// launched applications are compared in order.
TEST_F(PanelControllerTest, OpenCommandsReachTheApplications) {
    controller.show(item);
    controller.perform(OpenSettings{});
    controller.show(item);
    controller.perform(OpenInCalendar{});
    controller.show(item);
    controller.perform(OpenRemindersApp{});
    EXPECT_EQ(h.settingsShown, 1);
    EXPECT_EQ(h.desktop.launched,
              (QList<Workspace::Application>{Workspace::Application::calendar,
                                             Workspace::Application::reminders}));
}

class PanelControllerJoinTest : public PanelControllerTest {
protected:
    void SetUp() override {
        // The next call starts in five minutes; the selected event is later in the day.
        next = h.events.addEvent("next", "Standup", berlin(2026, 3, 10, 9, 5), 15,
                                 QUrl("https://zoom.us/j/111"));
        later = h.events.addEvent("later", "Review", berlin(2026, 3, 10, 14), 60,
                                  QUrl("https://meet.google.com/abc-defg-hij"));
        plain = h.events.addEvent("plain", "Lunch", berlin(2026, 3, 10, 12), 60);
    }
    // Returns void because the ASSERT macros need it. A failed one leaves only this helper, and
    // the calling test goes on.
    void select(const EventPtr &event) {
        const auto row = h.rowID(event);
        ASSERT_TRUE(row.has_value());
        model.setSelectedRowID(row);
    }
    EventPtr next, later, plain;
};

TEST_F(PanelControllerJoinTest, JoinsTheSelectedEventsCallAndCloses) {
    controller.show(item);
    select(later);
    controller.joinNextCall();
    EXPECT_EQ(h.desktop.opened, QList<QUrl>{QUrl("https://meet.google.com/abc-defg-hij")});
    EXPECT_FALSE(controller.isShown());
}

// The 12:00 event has no link, so joining falls back to the call at 9:05, not to the 14:00 one
// that follows the selected event.
TEST_F(PanelControllerJoinTest, SelectedEventWithoutALinkJoinsTheNextCall) {
    controller.show(item);
    select(plain);
    controller.setPinned(true);
    controller.joinNextCall();
    EXPECT_EQ(h.desktop.opened, QList<QUrl>{QUrl("https://zoom.us/j/111")});
    EXPECT_TRUE(controller.isShown()) << "a pinned panel stays open";
}

// close() leaves the selected row in the model, as the assertion below confirms. joinNextCall()
// must therefore heed the selection only while the panel is shown; otherwise the 14:00 call would
// open instead of the one at 9:05.
TEST_F(PanelControllerJoinTest, ClosedPanelIgnoresTheLeftoverSelection) {
    controller.show(item);
    select(later);
    controller.close();
    ASSERT_TRUE(model.selectedRowID().has_value());
    controller.joinNextCall();
    EXPECT_EQ(h.desktop.opened, QList<QUrl>{QUrl("https://zoom.us/j/111")});
    EXPECT_FALSE(controller.isShown());
}

// J counts as handled even with no call to join, so handleKey returns true. The panel stays open
// although it is not pinned.
TEST_F(PanelControllerTest, NoCallBeepsAndLeavesThePanel) {
    h.events.addEvent("plain", "Lunch", berlin(2026, 3, 10, 12), 60);
    controller.show(item);
    EXPECT_TRUE(controller.handleKey(key(Qt::Key_J, Qt::NoModifier, "j")));
    EXPECT_EQ(h.beeps, 1);
    EXPECT_TRUE(h.desktop.opened.isEmpty());
    EXPECT_TRUE(controller.isShown());
}

// The new mode reaches the panel as soon as the setting changes, without show() and without
// waiting for the event loop.
TEST_F(PanelControllerTest, LookChangesReapplyTheAppearance) {
    EXPECT_EQ(controller.panel()->appearance(), LookMode::automatic);
    h.settings.setMode(LookMode::dark);
    EXPECT_EQ(controller.panel()->appearance(), LookMode::dark);
    h.settings.setMode(LookMode::light);
    EXPECT_EQ(controller.panel()->appearance(), LookMode::light);
}

} // namespace
} // namespace tarvel
