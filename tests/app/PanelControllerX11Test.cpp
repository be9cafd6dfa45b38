/*
 * Runs the panel on a real X11 display and checks what closes it, which needs true keyboard focus
 * and pointer events. Tests show the panel, then send keys and clicks through X11Test or activate
 * another window, and the controller reacts through the event loop. A closing is polled with
 * waitFor; staying open can only be checked after a fixed wait, once a wrong closing would have
 * had time to happen.
 */
#include "app/PanelController.h"

#include "PanelTestSupport.h"
#include "X11TestSupport.h"
#include "app/FloatingPanel.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kKeyP = 0x70;
constexpr int kLeftButton = 1;

class PanelControllerX11Test : public test::PanelOnX11 {
protected:
    // Another top-level window, as another application's would be.
    void activateOther(QWidget &other) {
        other.setGeometry(100, 600, 200, 150);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(X11Test::waitFor([&] { return other.isActiveWindow(); }));
    }

    // Like a dock or a tray bar at the bottom of the screen: a click there moves no focus.
    void showDock() {
        dock.setAttribute(Qt::WA_ShowWithoutActivating);
        dock.setGeometry(0, 950, 1600, 50);
        dock.show();
        // Until the dock is on the screen, a click would go to whatever lies at that point, so the
        // test must wait for it.
        ASSERT_TRUE(X11Test::waitFor([&] { return dock.windowHandle()->isExposed(); }));
    }

    // The window manager does not manage this window, so it stays where it is put and takes no
    // focus.
    QWidget dock{nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                              Qt::WindowDoesNotAcceptFocus};
};

TEST_F(PanelControllerX11Test, ShownPanelHasTheKeyboardAndEscapeClosesIt) {
    showPanel();
    EXPECT_TRUE(X11Test::waitFor([&] { return controller.panel()->geometry().top() == 24 + 6; }))
        << controller.panel()->geometry().top();
    X11Test::tapKey(kEscape);
    EXPECT_TRUE(X11Test::waitFor([&] { return !controller.isShown(); }));
}

TEST_F(PanelControllerX11Test, AnotherWindowTakingTheKeyboardClosesAnUnpinnedPanel) {
    showPanel();
    QWidget other;
    activateOther(other);
    EXPECT_TRUE(X11Test::waitFor([&] { return !controller.isShown(); }));
}

TEST_F(PanelControllerX11Test, PinnedPanelStaysWhenAnotherWindowTakesTheKeyboard) {
    showPanel();
    X11Test::tapKey(kKeyP);
    // The pin must be in force before the other window takes the keyboard, or the panel would
    // close.
    ASSERT_TRUE(X11Test::waitFor([&] { return model.isPinned(); }));
    QWidget other;
    activateOther(other);
    X11Test::wait(200);
    EXPECT_TRUE(controller.isShown());
}

// A Qt::Tool window parented to the panel is a window of its own, yet losing the keyboard to it
// must not count as leaving the panel.
TEST_F(PanelControllerX11Test, ItsOwnChildWindowTakingTheKeyboardLeavesItOpen) {
    showPanel();
    QWidget child(controller.panel(), Qt::Tool);
    activateOther(child);
    X11Test::wait(200);
    EXPECT_TRUE(controller.isShown());
}

struct ClickCase {
    const char *name;
    bool pinned;
    bool staysOpen;
};

class PanelControllerClickX11Test : public PanelControllerX11Test,
                                    public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PanelControllerClickX11Test, ClickInAWindowThatTakesNoFocusClosesUnlessPinned) {
    // Like a dock or a tray bar: the click moves no keyboard focus, so only the pointer
    // watch can see it.
    showDock();

    showPanel();
    // Pinning first and then setting the wanted state makes the unpinned case show that the
    // pointer watch works again after a pin is lifted.
    controller.setPinned(true);
    controller.setPinned(GetParam().pinned);
    // The point (40, 970) lies in the dock, which covers y from 950 to 999, well below the panel's
    // top at 30.
    X11Test::movePointer(QPoint(40, 970));
    X11Test::wait(60);
    X11Test::pressButton(kLeftButton);
    X11Test::wait(120);
    X11Test::releaseButton(kLeftButton);
    X11Test::wait(200);
    EXPECT_EQ(controller.isShown(), GetParam().staysOpen);
}

const ClickCase kClickCases[] = {
    {"UnpinnedAgain", false, false},
    {"Pinned", true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PanelControllerClickX11Test, ::testing::ValuesIn(kClickCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelControllerX11Test, AClickFasterThanAnySamplingIsSeen) {
    showDock();

    showPanel();
    X11Test::movePointer(QPoint(40, 970));
    X11Test::wait(60);
    // Press and release reach the server back to back: the button is never seen down.
    X11Test::pressButton(kLeftButton);
    X11Test::releaseButton(kLeftButton);
    EXPECT_TRUE(X11Test::waitFor([&] { return !controller.isShown(); }));
}

TEST_F(PanelControllerX11Test, ClickInsideThePanelLeavesItOpen) {
    showPanel();
    X11Test::movePointer(controller.panel()->geometry().center());
    X11Test::wait(60);
    X11Test::pressButton(kLeftButton);
    X11Test::wait(120);
    X11Test::releaseButton(kLeftButton);
    X11Test::wait(200);
    EXPECT_TRUE(controller.isShown());
}

} // namespace
} // namespace tarvel
