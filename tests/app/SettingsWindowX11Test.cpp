/*
 * Shows the settings window on an X server and checks that it carries its own title and that
 * Escape and Ctrl+W each close it. The test body runs once for each CloseKeys value: it shows the
 * window, reads the title back from the server, sends the keys, waits for the window to hide and
 * shows it again.
 */
#include "views/settings/SettingsWindow.h"

#include "PanelTestSupport.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

namespace tarvel {
namespace {

// X keysyms, not Qt::Key values; 0x77 is the lower-case w, so no Shift is needed.
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kControl = 0xffe3;
constexpr uint32_t kKeyW = 0x77;

struct CloseKeys {
    const char *name;
    std::vector<uint32_t> keysyms; // pressed in order, let go of in reverse
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CloseKeys.
void PrintTo(const CloseKeys &keys, std::ostream *out) {
    *out << keys.name;
}

class SettingsWindowX11Test : public ::testing::TestWithParam<CloseKeys> {
protected:
    void SetUp() override {
        if (!X11Test::available()) GTEST_SKIP() << "needs the xcb platform";
        // As the program names itself.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
        m_window.setStore(&m_harness.store);
    }

    // Shown, mapped and holding the keyboard.
    QWidget *showWindow() {
        m_window.show();
        QWidget *window = m_window.window();
        if (!window) return nullptr;
        const bool ready = X11Test::waitFor([&] {
            return window->windowHandle() && window->windowHandle()->isExposed() &&
                   window->isActiveWindow();
        });
        // The window manager hands over the keyboard a moment after Qt calls it active.
        X11Test::wait(300);
        return ready ? window : nullptr;
    }

    // Declared before the window, and so destroyed after it, because the window is given a pointer
    // to the harness's store.
    test::PanelHarness m_harness;
    SettingsWindow m_window;
};

TEST_P(SettingsWindowX11Test, TheTitleIsItsOwnAndTheKeysCloseIt) {
    QWidget *window = showWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(X11Test::utf8Property(window->windowHandle(), "_NET_WM_NAME"),
              QStringLiteral("Tarvel Settings"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Tarvel"))
        << "the program's own name is back for the windows after it";

    for (const uint32_t keysym : GetParam().keysyms)
        X11Test::pressKey(keysym);
    // For Ctrl+W this lets go of W, then Control. Releasing comes before the check so that no key
    // stays held down for the next test if the window fails to close.
    for (auto key = GetParam().keysyms.rbegin(); key != GetParam().keysyms.rend(); ++key)
        X11Test::releaseKey(*key);
    EXPECT_TRUE(X11Test::waitFor([&] { return !window->isVisible(); }));

    // Closing only hides it: the same window comes back with its title.
    EXPECT_EQ(showWindow(), window);
    EXPECT_EQ(X11Test::utf8Property(window->windowHandle(), "_NET_WM_NAME"),
              QStringLiteral("Tarvel Settings"));
}

// The names become part of the test names, which take only letters, digits and underscores, hence
// "CtrlW" without a plus sign.
INSTANTIATE_TEST_SUITE_P(Keys, SettingsWindowX11Test,
                         ::testing::Values(CloseKeys{"Escape", {kEscape}},
                                           CloseKeys{"CtrlW", {kControl, kKeyW}}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
