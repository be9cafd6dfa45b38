/*
 * Checks that a LookFeed keeps a ViewLook in step with the settings and with a fake desktop
 * appearance. Each test creates the feed over the fixture's objects, changes one side and reads
 * the look straight away. No event loop runs in between, so a change has to pass through during
 * the call that makes it.
 */
#include "app/LookFeed.h"

#include "core/settings/AppSettings.h"
#include "platform/appearance/SystemAppearance.h"
#include "platform/defaults/FileUserDefaults.h"
#include "views/common/ViewLook.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

class FakeAppearance final : public SystemAppearance {
public:
    bool dark = false;
    bool contrast = false;
    [[nodiscard]] bool prefersDark() const override { return dark; }
    [[nodiscard]] bool increaseContrast() const override { return contrast; }
    [[nodiscard]] bool reduceTransparency() const override { return false; }
    // The value is stored before the signal goes out, so a listener that reads it back sees the
    // new one.
    void setDark(bool value) {
        dark = value;
        emit prefersDarkChanged();
    }
    void setContrast(bool value) {
        contrast = value;
        emit increaseContrastChanged();
    }
};

class LookFeedTest : public ::testing::Test {
protected:
    // Order matters: defaults needs the directory's path, and settings is built from defaults and
    // appearance.
    QTemporaryDir dir;
    FileUserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeAppearance appearance;
    AppSettings settings{defaults, &appearance};
    ViewLook look;
};

TEST_F(LookFeedTest, FollowsTheModeAndTheDesktopForAuto) {
    LookFeed feed(settings, &appearance, look);
    EXPECT_FALSE(look.isDark());
    appearance.setDark(true);
    EXPECT_TRUE(look.isDark()) << "auto follows the desktop";
    settings.setMode(LookMode::light);
    EXPECT_FALSE(look.isDark());
    // Dark is chosen while the desktop turns light, which shows that an explicit mode outranks the
    // desktop in both directions.
    settings.setMode(LookMode::dark);
    appearance.setDark(false);
    EXPECT_TRUE(look.isDark());
}

TEST_F(LookFeedTest, PassesTheLookWithTheDesktopsAccessibilityFlags) {
    LookFeed feed(settings, &appearance, look);
    settings.setTheme(ThemeID::midnight);
    settings.setTranslucency(0.8);
    EXPECT_EQ(look.look(), settings.look());
    EXPECT_EQ(look.look().theme, ThemeID::midnight);
    ASSERT_FALSE(look.look().strong);
    appearance.setContrast(true);
    EXPECT_TRUE(look.look().strong) << "the desktop's increased contrast makes the text strong";
}

} // namespace
} // namespace tarvel
