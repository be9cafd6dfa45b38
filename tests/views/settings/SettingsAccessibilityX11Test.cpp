// Every control of the settings window says what it is to a screen reader, and the theme
// cards and accent swatches say which one is chosen.

#include "views/settings/AppearanceTab.h"
#include "views/settings/SettingsView.h"
#include "views/settings/SettingsWindow.h"

#include "AccessibleTree.h"
#include "QtTestPrinters.h"
#include "SettingsFixture.h"

#include <QAbstractButton>
#include <QTabWidget>

namespace tarvel {
namespace {

// Before the application starts, as a screen reader's session sets it.
const bool kBridgeOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

class SettingsAccessibilityTest : public test::SettingsFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kBridgeOn && test::switchOnAccessibility()); }

    SettingsWindow m_window;
};

TEST_F(SettingsAccessibilityTest, EveryControlOfEveryTabHasAName) {
    SettingsWindow &settings = m_window;
    settings.setStore(m_calendarStore.get());
    settings.show();
    ASSERT_NE(settings.window(), nullptr);
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::appearance, SettingsTab::sets}) {
        settings.view()->setTab(tab);
        settle();
        EXPECT_EQ(test::unnamedControls(settings.window()), QStringList()) << "tab " << int(tab);
    }
}

TEST_F(SettingsAccessibilityTest, TheChosenThemeAndAccentAreChecked) {
    m_settings->setTheme(ThemeID::midnight);
    SettingsWindow &settings = m_window;
    settings.setStore(m_calendarStore.get());
    settings.show();
    settings.view()->setTab(SettingsTab::appearance);
    settle();
    QStringList checked;
    test::walkAccessible(QAccessible::queryAccessibleInterface(settings.window()),
                         [&](QAccessibleInterface *node) {
                             if (node->state().checked)
                                 checked.append(node->text(QAccessible::Name));
                         });
    EXPECT_TRUE(checked.contains(AppearanceTab::themeAccessibilityLabel(ThemeID::midnight)))
        << checked.join(" | ").toStdString();
    EXPECT_FALSE(checked.contains(AppearanceTab::themeAccessibilityLabel(ThemeID::classic)));
    EXPECT_TRUE(checked.contains("Theme's own accent")) << checked.join(" | ").toStdString();

    // A click asks; the settings' answer moves the check.
    for (QAbstractButton *button : settings.window()->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() != "Theme's own accent") continue;
        button->click();
        settle();
        EXPECT_TRUE(button->isChecked());
    }
}

} // namespace
} // namespace tarvel
