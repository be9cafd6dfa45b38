/*
 * Checks what the status item shows for a given moment and how it reacts to clicks, store changes,
 * waking and the minute tick. The fixture wires a controller to a fake item, a settable clock and
 * a real calendar store; tests set the clock, trigger a render and read the result from the fake.
 * Events and the clock should be set up before controller() is first called, since that call
 * builds everything. Tests about store notifications must also start the store.
 */
#include "app/MenuBarController.h"

#include "PanelTestSupport.h"
#include "QtTestPrinters.h"
#include "ShellTestSupport.h"
#include "core/calendar/CalendarStore.h"
#include "core/look/Theme.h"
#include "platform/power/SleepMonitor.h"
#include "views/common/MenuBarIcon.h"
#include "views/common/QtColors.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::berlin;
using namespace std::chrono_literals;

// A moment on Tuesday, March 10, 2026 in Berlin. Seconds and milliseconds are added to the whole
// minute, so at(9, 0, 37, 250) is 09:00:37.250.
QDateTime at(int hour, int minute, int second = 0, int msec = 0) {
    QDateTime t = berlin(2026, 3, 10, hour, minute);
    return t.addMSecs(second * 1000 + msec);
}

// Top level only: submenus are not entered, and an item without a title, such as a separator,
// gives an empty string.
QStringList titles(const StatusMenu &menu) {
    QStringList out;
    for (const StatusMenuItem &item : menu)
        out.append(item.title);
    return out;
}

class MenuBarControllerTest : public ::testing::Test {
protected:
    // Runs from 9:45 to 10:45, the times behind the countdowns below.
    MenuBarControllerTest() {
        h.addEvent(QStringLiteral("standup"), QStringLiteral("Standup"), at(9, 45), 60);
    }

    // Made on first use, so that tests write their events and set the clock first.
    MenuBarController &controller() {
        if (!m_controller) {
            // Granted: the store's root exists. Start() is left to the tests that need it.
            store.refreshAccess();
            // The raw pointer is taken before the item is moved into the controller. It stays null
            // until controller() has run once and is for looking only, as the fake no longer
            // belongs to the fixture.
            auto item = std::make_unique<test::FakeStatusItem>();
            fake = item.get();
            m_controller = std::make_unique<MenuBarController>(
                store, std::move(item), h.clock,
                [this](const std::optional<QRect> &button) { clicks.append(button); },
                AppMenus::AppMenuServices{}, &sleep);
        }
        return *m_controller;
    }
    // Renders for a moment of the clock.
    test::FakeStatusItem &renderAt(const QDateTime &now) {
        // The clock is set first because controller() may create the controller here, and that
        // should already happen at the wanted moment.
        h.clock.set(now);
        controller().update();
        return *fake;
    }

    // m_controller is declared after these members and so destroyed before them, which matters
    // because it was given the store, the clock, the sleep monitor and a callback that writes to
    // clicks.
    test::ShellHarness h;
    CalendarStore store{h.eventStore, h.settings, h.clock, h.calendar};
    SleepMonitor sleep;
    test::FakeStatusItem *fake = nullptr;
    QList<std::optional<QRect>> clicks;
    const QColor urgent = QtColors::toQColor(Theme::urgentTint(false));

private:
    std::unique_ptr<MenuBarController> m_controller;
};

// The title and tint expected at one moment, with the standup as the calendar's event.
struct TitleCase {
    const char *name;
    QDateTime now;
    const char *title;
    bool urgent;
};

class MenuBarControllerTitles : public MenuBarControllerTest,
                                public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MenuBarControllerTitles, ShowsTheCountdownAndTintsTheLastFiveMinutes) {
    const TitleCase &c = GetParam();
    const test::FakeStatusItem &item = renderAt(c.now);
    EXPECT_EQ(item.title, QString::fromUtf8(c.title));
    EXPECT_EQ(item.titleColour, c.urgent ? std::optional(urgent) : std::nullopt);
    // No meeting link: no video image, and the calendar symbol keeps the item visible on
    // trays that show no label.
    EXPECT_EQ(item.image, MenuBarIcon::calendarSymbol().value_or(StatusIcon()));
    EXPECT_FALSE(item.image.isNull());
}

// Minutes round up, while the tint goes by the exact time: at 9:39:30 there are 5m30s left, shown
// as 6m without a tint, and at 9:40:30 the 4m30s left show as 5m with it. At 10:41:50 the
// remaining 3m10s read as 4m left.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, MenuBarControllerTitles,
    ::testing::Values(TitleCase{"In45Minutes", at(9, 0), "Standup in 45m", false},
                      TitleCase{"In5m30s", at(9, 39, 30), "Standup in 6m", false},
                      TitleCase{"In4m30s", at(9, 40, 30), "Standup in 5m", true},
                      TitleCase{"In59s", at(9, 44, 1), "Standup in 1m", true},
                      TitleCase{"UnderWay", at(10, 41, 50), "Standup · 4m left", false},
                      TitleCase{"NothingSoonShowsTheDate", at(7, 0), "Tue, Mar 10", false}),
    [](const auto &info) { return std::string(info.param.name); });

// At 9:42 the standup is three minutes away, which is urgent. The icon style puts the tint on the
// image, and the date text stays uncoloured at that same moment.
TEST_F(MenuBarControllerTest, IconStylesShowNoTitleAndTintTheImageWhenUrgent) {
    h.settings.setMenuBarStyle(MenuBarStyle::iconDate);
    test::FakeStatusItem &item = renderAt(at(9, 42));
    EXPECT_EQ(item.title, QString());
    EXPECT_EQ(item.image, MenuBarIcon::dateIcon(10));
    EXPECT_EQ(item.tint, urgent);

    h.settings.setMenuBarStyle(MenuBarStyle::icon);
    // The store has not been started here, so a changed style appears only after an explicit
    // render.
    renderAt(at(9, 0));
    EXPECT_EQ(item.title, QString());
    EXPECT_EQ(item.image, MenuBarIcon::calendarSymbol().value_or(StatusIcon()));
    EXPECT_EQ(item.tint, std::nullopt) << "45 minutes away is not urgent";

    h.settings.setMenuBarStyle(MenuBarStyle::dateText);
    renderAt(at(9, 42));
    EXPECT_EQ(item.title, QStringLiteral("Tue, Mar 10"));
    EXPECT_EQ(item.image, MenuBarIcon::calendarSymbol().value_or(StatusIcon()));
    EXPECT_EQ(item.titleColour, std::nullopt);
}

// The review at 9:20 comes before the standup and is therefore the next event. Its title is cut
// after 21 characters, with an ellipsis, and the angle brackets pass through as plain text. The
// meeting link switches the image to the video one.
TEST_F(MenuBarControllerTest, LongTitleIsCutInTheTitleButWholeInTheToolTip) {
    const QString longTitle = QStringLiteral("Quarterly <b>planning</b> & review");
    h.addEvent(QStringLiteral("review"), longTitle, at(9, 20), 30,
               "URL:https://meet.google.com/abc-defg-hij\r\n");
    const test::FakeStatusItem &item = renderAt(at(9, 0));
    EXPECT_EQ(item.title, QStringLiteral("Quarterly <b>planning… in 20m"));
    EXPECT_EQ(item.toolTip,
              QStringLiteral("Tuesday, March 10\nNext: ") + longTitle + QStringLiteral(" in 20m"));
    EXPECT_EQ(item.image, MenuBarIcon::videoCall().value_or(StatusIcon()));
    EXPECT_FALSE(item.image.isNull());
}

TEST_F(MenuBarControllerTest, StoreChangesRenderThroughTheListener) {
    h.clock.set(at(9, 0));
    controller();
    store.start();
    test::spin();
    ASSERT_EQ(fake->title, QStringLiteral("Standup in 45m"));

    // A preference change bumps the store.
    h.settings.setMenuBarStyle(MenuBarStyle::dateText);
    // No wait is needed, because a settings change renders within the call. The folder change
    // further down is noticed later and has to be awaited.
    EXPECT_EQ(fake->title, QStringLiteral("Tue, Mar 10"));
    h.settings.setMenuBarStyle(MenuBarStyle::nextUp);

    // So does a change in the calendar folder.
    h.addEvent(QStringLiteral("coffee"), QStringLiteral("Coffee"), at(9, 3), 15);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fake->title == QStringLiteral("Coffee in 3m"); }, 5000))
        << fake->title.toStdString();
}

TEST_F(MenuBarControllerTest, WakeRendersAndReArmsTheMinuteTick) {
    renderAt(at(9, 0, 10));
    ASSERT_EQ(fake->title, QStringLiteral("Standup in 45m"));

    // Asleep for a while: the clock moved on, the timer did not.
    h.clock.set(at(9, 30, 15, 500));
    // 14m44.5s remain until 9:45, shown as 15m. The next whole minute is 44.5 seconds away; the
    // lower bound allows for the time that passes before the timer is read.
    emit sleep.woke();
    EXPECT_EQ(fake->title, QStringLiteral("Standup in 15m"));
    EXPECT_LE(controller().nextTickIn(), 44'500ms);
    EXPECT_GT(controller().nextTickIn(), 44'000ms);
}

// The tick has to be aimed at the minute boundary, not at a minute from creation, or the countdown
// would change late. From 9:00:37.250 that is 22.75 seconds.
TEST_F(MenuBarControllerTest, FirstTickFallsOnTheNextWholeMinuteAndTheNextOneAMinuteLater) {
    h.clock.set(at(9, 0, 37, 250));
    controller();
    EXPECT_LE(controller().nextTickIn(), 22'750ms);
    EXPECT_GT(controller().nextTickIn(), 22'000ms);

    // Just before the minute; the tick comes at the minute and renders it.
    renderAt(at(9, 0, 59, 940));
    ASSERT_LE(controller().nextTickIn(), 60ms);
    // The timer runs in real time but the render reads this clock, so it is moved to 9:01 by hand
    // before the event loop gets to run the tick.
    h.clock.set(at(9, 1));
    const int writes = fake->titleWrites;
    // Counts writes instead of comparing titles, so the wait ends on the tick's own render.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake->titleWrites > writes; }, 2000));
    EXPECT_EQ(fake->title, QStringLiteral("Standup in 44m"));
    EXPECT_GT(controller().nextTickIn(), 59'000ms);
    EXPECT_LE(controller().nextTickIn(), 60'000ms);
}

TEST_F(MenuBarControllerTest, LeftClickGoesToTheHandlerWithTheItemsFrame) {
    controller();
    fake->click(Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.front(), QRect(900, 0, 24, 24));
    EXPECT_TRUE(fake->poppedUp.isEmpty());
}

// Right, Meta-left and Control-left clicks all open the menu and none reaches the click handler.
// The item is 24 high, so the menu starts at 24 plus the offset.
TEST_F(MenuBarControllerTest, RightOrModifiedClickOpensTheAppMenuBelowTheItem) {
    controller();
    fake->click(Qt::RightButton);
    fake->click(Qt::LeftButton, Qt::MetaModifier);
    fake->click(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(clicks.isEmpty());
    ASSERT_EQ(fake->poppedUp.size(), 3);
    EXPECT_EQ(titles(fake->poppedUp.front()).first(), QStringLiteral("Settings…"));
    EXPECT_EQ(fake->popUpPoints.front(), QPoint(900, 24 + MenuBarController::kMenuOffset));

    // Where the host tells only the click point, the menu opens there.
    fake->geometry = QRect(905, 10, 1, 1);
    fake->click(Qt::RightButton);
    // A one-pixel frame stands for a bare click point, so no offset is added.
    EXPECT_EQ(fake->popUpPoints.back(), QPoint(905, 10));
}

TEST_F(MenuBarControllerTest, MenuProviderBuildsTheAppMenuAfreshWithTheCurrentStyleChecked) {
    controller();
    ASSERT_TRUE(fake->menuProvider);
    // With the store not yet started nothing re-renders, so the check mark can be right only if
    // the provider reads the settings when it is called.
    h.settings.setMenuBarStyle(MenuBarStyle::iconDate);
    const StatusMenu menu = fake->menuProvider();
    EXPECT_EQ(
        titles(menu),
        (QStringList{QStringLiteral("Settings…"), QStringLiteral("Open Calendar"),
                     QStringLiteral("Check for Updates…"), QStringLiteral("Status Item Shows"),
                     QStringLiteral("Theme"), QString(), QStringLiteral("Quit Tarvel")}));
    const StatusMenu &styles = menu.at(3).children;
    ASSERT_EQ(styles.size(), 4);
    EXPECT_TRUE(styles.at(2).checked);
    EXPECT_FALSE(styles.at(0).checked);

    // Choosing a style from it re-renders through the store's bump once the store runs.
    store.start();
    test::spin();
    // Runs the entry for the date text; the title changes before the call returns.
    styles.at(3).action();
    EXPECT_EQ(h.settings.menuBarStyle(), MenuBarStyle::dateText);
    EXPECT_EQ(fake->title, QStringLiteral("Tue, Mar 10"));
}

} // namespace
} // namespace tarvel
