/*
 * Runs a whole AppDelegate over a fake status item, a recording desktop, fake shortcut keys and a
 * clock set by hand, and checks what the user would meet. A test first sets the fixture's members,
 * then calls launch(), which reads them, and after that acts through the fake item or the keys and
 * looks at the panel and its toast. Two kinds of time are in play: the harness clock moves only
 * when a test sets it, while the first-launch hint runs on real time and has to be waited for.
 */
#include "app/AppDelegate.h"

#include "PanelTestSupport.h"
#include "QtTestPrinters.h"
#include "ShellTestSupport.h"
#include "app/FloatingPanel.h"
#include "app/MenuBarController.h"
#include "core/calendar/CalendarStore.h"
#include "models/PanelModel.h"
#include "models/Updater.h"
#include "platform/shortcuts/DefaultsShortcutStorage.h"
#include "platform/shortcuts/GlobalShortcuts.h"
#include "platform/shortcuts/HotKeyName.h"
#include "platform/updates/DefaultsUpdateStorage.h"
#include "platform/updates/UpdateChecker.h"
#include "views/panel/HelpOverlay.h"
#include "views/panel/PanelView.h"
#include "views/settings/SettingsView.h"
#include "views/settings/SettingsWindow.h"
#include "views/settings/UpdateWindow.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace tarvel {
namespace {

using test::berlin;

class AppDelegateTest : public ::testing::Test {
protected:
    // The delegate was given references to the other members, so it ends before them.
    ~AppDelegateTest() override { delegate.reset(); }

    // Launches the delegate over the harness; `launchedBefore` writes the flag first.
    AppDelegate &launch(bool launchedBefore = true) {
        // Has to be written before the delegate launches; without the flag the launch counts as
        // the first and the hint follows.
        if (launchedBefore) h.defaults.setBool(QStringLiteral("hasLaunchedBefore"), true);
        delegate = std::make_unique<AppDelegate>(AppDelegate::Platform{
            .eventStore = h.eventStore,
            .defaults = h.defaults,
            .settings = h.settings,
            .workspace = desktop,
            .clock = h.clock,
            .calendar = h.calendar,
            .makeStatusItem =
                [this] {
                    auto item = std::make_unique<test::FakeStatusItem>();
                    // Read once, when the item is made. A test that hides the icon after launch
                    // must change fake->shown instead.
                    item->shown = iconShown;
                    // The item's ownership passes on with the return, so this pointer is good only
                    // while the launched delegate lives.
                    fake = item.get();
                    return item;
                },
            .shortcuts = &shortcuts,
            .appearance = nullptr,
            .sleepMonitor = nullptr,
            .updateChecker = updateChecker,
            .panelServices = panelServices,
        });
        delegate->applicationDidFinishLaunching();
        test::spin();
        return *delegate;
    }
    [[nodiscard]] bool panelShown() const {
        // The panel is null until the delegate has launched, which counts as not shown.
        return delegate->panel() && delegate->panel()->isShown();
    }
    [[nodiscard]] std::optional<QString> toast() const { return delegate->model()->toast(); }

    test::ShellHarness h;
    test::RecordingDesktop desktop;
    DefaultsShortcutStorage shortcutStorage{h.defaults};
    // Owned by `shortcuts` below, which takes it into a unique_ptr. Members are initialised in the
    // order they are declared, so this one and the storage must stay above it.
    test::FakeShortcutBackend *keys = new test::FakeShortcutBackend;
    GlobalShortcuts shortcuts{std::unique_ptr<ShortcutBackend>(keys), shortcutStorage};
    bool iconShown = true;
    // The third service counts beeps and the others do nothing. A test that wants the delegate's
    // own settings window empties the first ones before launch.
    PanelController::Services panelServices{[] {}, [] {}, [this] { ++beeps; }, [] {}};
    test::FakeStatusItem *fake = nullptr;
    int beeps = 0;
    UpdateChecker *updateChecker = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, LaunchRegistersThePanelModelsListenerBeforeTheStatusItems) {
    launch();
    // Looked at when the status item first shows the new event, in the same bump.
    std::optional<bool> agendaHadIt;
    fake->onTitle = [&] {
        // Only the first title that names the event is looked at; later ones would find the agenda
        // rebuilt in any case.
        if (agendaHadIt || !fake->title.startsWith(QStringLiteral("Standup"))) return;
        // Three outcomes are kept apart: no value means the title never came, false that it came
        // before the agenda had the event, true that the agenda was first.
        agendaHadIt = false;
        for (const PanelModel::AgendaDay &day : delegate->model()->agenda())
            for (const PanelModel::AgendaRow &row : day.rows)
                if (row.event() && row.event()->title() == QStringLiteral("Standup"))
                    agendaHadIt = true;
    };
    // The harness clock stands at 9:00, so an event at 9:30 must read "in 30m".
    h.addEvent(QStringLiteral("standup"), QStringLiteral("Standup"), berlin(2026, 3, 10, 9, 30),
               30);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fake->title == QStringLiteral("Standup in 30m"); }, 5000))
        << fake->title.toStdString();
    EXPECT_EQ(agendaHadIt, true) << "the status item rendered before the agenda was rebuilt";
}

TEST_F(AppDelegateTest, TheSettingsWindowIsTheDelegatesOwnAndEndsWithIt) {
    panelServices.openSettings = {};
    panelServices.editSets = {};
    launch();
    delegate->panel()->perform(PanelAction{PanelActions::OpenSettings{}});
    // A QPointer turns null when the window is destroyed, which is what the last check relies on.
    const QPointer<QWidget> window = delegate->settingsWindow().window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Moved off the sets tab first, so that the check below proves editSets() switched to it.
    delegate->settingsWindow().view()->setTab(SettingsTab::general);
    delegate->panel()->view()->editSets();
    EXPECT_EQ(delegate->settingsWindow().window(), window) << "one window for both openers";
    EXPECT_EQ(delegate->settingsWindow().view()->tab(), SettingsTab::sets);

    // Its views hold the delegate's store, so it must not outlive it.
    delegate.reset();
    EXPECT_FALSE(window);
}

TEST_F(AppDelegateTest, LaunchBindsBothShortcutsWithTheirDefaults) {
    launch();
    EXPECT_EQ(keys->bound.value(HotKeyName::togglePanel), HotKeyName::togglePanelDefault);
    EXPECT_EQ(keys->bound.value(HotKeyName::joinNextCall), HotKeyName::joinNextCallDefault);
}

TEST_F(AppDelegateTest, FirstLaunchWritesTheFlagAtOnceAndShowsTheHintAboutASecondLater) {
    QElapsedTimer elapsed;
    // Started before the launch, so the measured time can only be longer than the hint's own
    // delay, never shorter.
    elapsed.start();
    launch(false);
    // On disk already, before the delay.
    EXPECT_EQ(
        FileUserDefaults(h.defaults.filePath()).boolValue(QStringLiteral("hasLaunchedBefore")),
        true);
    EXPECT_FALSE(panelShown());

    ASSERT_TRUE(QTest::qWaitFor([&] { return panelShown(); }, 5000));
    // Qt's coarse timers may fire up to 5% early, so a delay of 1000 ms can end after 950.
    EXPECT_GE(elapsed.elapsed(), 950);
    EXPECT_EQ(toast(), QStringLiteral("Open anytime: Ctrl+Alt+C"));
}

TEST_F(AppDelegateTest, LaterLaunchShowsNothing) {
    launch(true);
    // Longer than the hint's delay of about a second, or the absence of a panel would prove
    // nothing.
    QTest::qWait(1300);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(toast(), std::nullopt);
}

TEST_F(AppDelegateTest, DelegateGoneBeforeTheHintShowsNothing) {
    launch(false);
    delegate.reset();
    QTest::qWait(1200); // would crash or show a panel if the callback outlived its target
    SUCCEED();
}

TEST_F(AppDelegateTest, ReopenWithTheIconShownShowsThePanelWithoutAHint) {
    launch();
    EXPECT_FALSE(delegate->isStatusIconHidden());
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(toast(), std::nullopt);
}

TEST_F(AppDelegateTest, ReopenWithTheIconHiddenShowsTheHint) {
    iconShown = false;
    launch();
    // The hidden icon is the only difference from the test before, and it alone brings the toast.
    EXPECT_TRUE(delegate->isStatusIconHidden());
    delegate->applicationShouldHandleReopen(false);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(toast(), QStringLiteral("Icon hidden · Ctrl+Alt+C"));
}

TEST_F(AppDelegateTest, ReopenWhileShownKeepsThePlaceButStillShowsTheHint) {
    launch();
    delegate->showPanel();
    FloatingPanel *panel = delegate->panel()->panel();
    const QPoint placed = panel->pos();
    // The icon moves so that placing the panel again would give another position; hiding it next
    // makes the hint due.
    fake->geometry = QRect(200, 0, 24, 24);
    fake->shown = false;
    delegate->applicationShouldHandleReopen(true);
    EXPECT_EQ(panel->pos(), placed);
    EXPECT_EQ(toast(), QStringLiteral("Icon hidden · Ctrl+Alt+C"));
}

TEST_F(AppDelegateTest, ReopenBeforeLaunchDoesNothing) {
    // Built without applicationDidFinishLaunching(), so there is no panel or status item yet, and
    // a missing item counts as a hidden icon.
    delegate = std::make_unique<AppDelegate>(AppDelegate::Platform{
        .eventStore = h.eventStore,
        .defaults = h.defaults,
        .settings = h.settings,
        .workspace = desktop,
        .clock = h.clock,
        .calendar = h.calendar,
        .makeStatusItem = {},
    });
    EXPECT_TRUE(delegate->isStatusIconHidden());
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(delegate->panel(), nullptr);
}

TEST_F(AppDelegateTest, ClearedShortcutTurnsEveryHintIntoTheSettingsPointer) {
    h.defaults.setString(HotKeyName::togglePanel, QString()); // the user cleared it
    iconShown = false;
    launch(false);
    // The pointer to the settings replaces the whole hint, prefix included.
    EXPECT_EQ(delegate->hotKeyHint(QStringLiteral("Open anytime:")),
              QStringLiteral("Set a hotkey in Settings"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelShown(); }, 5000));
    EXPECT_EQ(toast(), QStringLiteral("Set a hotkey in Settings"));
    // With a shortcut set, this call would have said "Icon hidden" instead, so both hints are
    // covered.
    delegate->applicationShouldHandleReopen(false);
    EXPECT_EQ(toast(), QStringLiteral("Set a hotkey in Settings"));
}

TEST_F(AppDelegateTest, ChangedShortcutIsNamedInTheHint) {
    // Set before launch, so the hint must name the user's choice and not the default; Qt's META
    // key is written as Super.
    shortcuts.setShortcut(HotKeyName::togglePanel, Qt::META | Qt::SHIFT | Qt::Key_K);
    launch();
    EXPECT_EQ(delegate->hotKeyHint(QStringLiteral("Icon hidden ·")),
              QStringLiteral("Icon hidden · Super+Shift+K"));
}

TEST_F(AppDelegateTest, TheHelpSheetNamesTheShortcutsAsTheyAreNow) {
    shortcuts.setShortcut(HotKeyName::togglePanel, Qt::META | Qt::SHIFT | Qt::Key_K);
    launch();
    // Fetches the sheet's last section anew at each call, so the checks after a change show that
    // it follows the shortcuts without another launch.
    const auto anywhere = [&] {
        QStringList keys;
        for (const HelpOverlay::Row &row :
             delegate->panel()->view()->helpOverlay()->sections().last().rows)
            keys.append(row.keys);
        return keys;
    };
    EXPECT_EQ(anywhere(), (QStringList{"Super+Shift+K", "Ctrl+Alt+J"}));
    shortcuts.setShortcut(HotKeyName::joinNextCall, std::nullopt);
    EXPECT_EQ(anywhere(), (QStringList{"Super+Shift+K", "Not set"}));
    shortcuts.setShortcut(HotKeyName::togglePanel, Qt::CTRL | Qt::ALT | Qt::Key_C);
    EXPECT_EQ(anywhere(), (QStringList{"Ctrl+Alt+C", "Not set"}));
}

struct ToggleCase {
    const char *name;
    bool byShortcut;
};

class AppDelegateToggle : public AppDelegateTest, public ::testing::WithParamInterface<ToggleCase> {
protected:
    // Runs the same steps through either way of toggling, so both must obey the same pause.
    void toggle() {
        if (GetParam().byShortcut)
            keys->press(HotKeyName::togglePanel);
        else
            fake->click(Qt::LeftButton);
    }
};

TEST_P(AppDelegateToggle, ClosesWhenShownAndReopensOnlyAfterAQuarterSecond) {
    launch();
    toggle();
    ASSERT_TRUE(panelShown());
    toggle();
    ASSERT_FALSE(panelShown());

    // The pause is measured on the harness clock, so the steps of 200, 250 and 300 ms are exact
    // and need no waiting.
    h.clock.set(h.clock.now().addMSecs(200));
    toggle();
    EXPECT_FALSE(panelShown()) << "0.2 s after closing";
    h.clock.set(h.clock.now().addMSecs(50));
    toggle();
    EXPECT_FALSE(panelShown()) << "exactly 0.25 s after closing";
    // Now 300 ms after closing but only 50 after the last refused toggle, so this also shows that
    // a refused toggle does not start the pause again.
    h.clock.set(h.clock.now().addMSecs(50));
    toggle();
    EXPECT_TRUE(panelShown()) << "0.3 s after closing";
}

INSTANTIATE_TEST_SUITE_P(Both, AppDelegateToggle,
                         ::testing::Values(ToggleCase{"StatusItemClick", false},
                                           ToggleCase{"Shortcut", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, JoinShortcutWithoutACallBeeps) {
    launch();
    // The harness holds no events here, so there is no call to join.
    keys->press(HotKeyName::joinNextCall);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(AppDelegateTest, JoinShortcutOpensTheNextCallWithoutThePanel) {
    // Starts two minutes after the harness clock's 9:00, and is added before launch so it is there
    // when the key is pressed.
    h.addEvent(QStringLiteral("call"), QStringLiteral("Call"), berlin(2026, 3, 10, 9, 2), 30,
               "URL:https://meet.google.com/abc-defg-hij\r\n");
    launch();
    keys->press(HotKeyName::joinNextCall);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(desktop.opened,
              QList<QUrl>{QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"))});
    EXPECT_FALSE(panelShown());
}

struct OpenCalendarCase {
    const char *name;
    bool hasCalendarApp;
    std::optional<QString> toast; // the panel shows when there is one
};

// GoogleTest finds this by its name and namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const OpenCalendarCase &c, std::ostream *out) {
    *out << c.name;
}

class AppDelegateOpenCalendar : public AppDelegateTest,
                                public ::testing::WithParamInterface<OpenCalendarCase> {};

TEST_P(AppDelegateOpenCalendar, StartsTheCalendarAppOrSaysInThePanelThatNoneIsSet) {
    desktop.hasCalendarApp = GetParam().hasCalendarApp;
    launch();
    const StatusMenu menu = fake->menuProvider();
    // The entry is picked by position, so its title is asserted first; a reordered menu then stops
    // the test before a wrong action runs.
    ASSERT_EQ(menu.at(1).title, QStringLiteral("Open Calendar"));
    menu.at(1).action();
    // The attempt is recorded in both cases; only the toast and the panel differ.
    EXPECT_EQ(desktop.launched, QList{Workspace::Application::calendar});
    EXPECT_EQ(panelShown(), GetParam().toast.has_value());
    EXPECT_EQ(toast(), GetParam().toast);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, AppDelegateOpenCalendar,
    ::testing::Values(OpenCalendarCase{"WithACalendarApp", true, std::nullopt},
                      OpenCalendarCase{"WithoutOne", false,
                                       QStringLiteral("No calendar app set for text/calendar")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, CheckForUpdatesFromTheStatusMenuOpensTheUpdateWindow) {
    DefaultsUpdateStorage storage(h.defaults);
    // Nothing listens on the discard port of this machine: the check fails fast.
    UpdateChecker checker(storage, QUrl(QStringLiteral("http://127.0.0.1:9/feed")),
                          QStringLiteral("1.0.0"));
    // The checker and its storage are local to this test, while the fixture ends the delegate only
    // after the body has returned, hence the reset at the end.
    updateChecker = &checker;
    launch();
    ASSERT_NE(delegate->updater(), nullptr);
    const StatusMenu menu = fake->menuProvider();
    ASSERT_EQ(menu.at(2).title, QStringLiteral("Check for Updates…"));
    menu.at(2).action();
    // Checked without waiting: the window must open when the check starts, not when it has a
    // result.
    EXPECT_TRUE(delegate->updateWindow()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return delegate->updater()->state() == Updater::State::failed; }, 10'000));
    delegate.reset(); // before the checker it was given
}

} // namespace
} // namespace tarvel
