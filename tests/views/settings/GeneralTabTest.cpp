/*
 * Exercises the general settings tab through its widgets and checks the results in the settings,
 * in the autostart folder and in the drawn pixels. Rule tests call the static text functions
 * directly; view tests build a tab over the fixture's settings plus a small bundle of services.
 * Changes are made from both sides, by clicking in the tab and by altering the settings or the
 * autostart entry behind it, because the tab has to write its choices and also follow the real
 * state.
 */
#include "views/settings/GeneralTab.h"

#include "core/look/RGB.h"
#include "platform/login/AutostartLoginItem.h"
#include "views/common/QtColors.h"

#include "SettingsFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <ostream>

namespace tarvel {
namespace {

class GeneralTabView : public test::SettingsFixture {
protected:
    // Carries pointers to the login item and the fixture's clock, so both must outlive the tab.
    // The tests declare the login item before the tab, which makes it the later one to be
    // destroyed. Without an argument the login item is null, and fields not set here keep their
    // defaults.
    SettingsServices services(LoginItem *login = nullptr) {
        SettingsServices result;
        result.loginItem = login;
        result.version = QStringLiteral("0.1.0");
        result.build = QStringLiteral("212");
        result.clock = &m_clock;
        return result;
    }
};

// Each missing part is replaced by its own question mark, so a known version still shows beside an
// unknown build.
TEST(GeneralTabRules, VersionTextMarksWhatIsUnknown) {
    EXPECT_EQ(GeneralTab::versionText(QStringLiteral("1.2.0"), QStringLiteral("42")),
              QStringLiteral("1.2.0 (build 42)"));
    EXPECT_EQ(GeneralTab::versionText(QStringLiteral("1.2.0"), {}),
              QStringLiteral("1.2.0 (build ?)"));
    EXPECT_EQ(GeneralTab::versionText({}, {}), QStringLiteral("? (build ?)"));
}

TEST(GeneralTabRules, LastCheckedIsRelativeToNow) {
    // The same moment serves as base and as "now", so the differences are exact and do not depend
    // on how long the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(GeneralTab::lastCheckedText(std::nullopt, now), QStringLiteral("Not checked yet"));
    EXPECT_EQ(GeneralTab::lastCheckedText(now.addSecs(-5 * 60), now),
              QStringLiteral("Last checked 5 minutes ago"));
    EXPECT_EQ(GeneralTab::lastCheckedText(now.addDays(-3), now),
              QStringLiteral("Last checked 3 days ago"));
}

TEST_F(GeneralTabView, TheSectionsNameWhatALinuxDesktopShows) {
    GeneralTab tab(*m_settings, services());
    // Size and show the tab before reading positions, since the order below depends on the
    // finished layout.
    tab.resize(520, 1400);
    tab.show();
    // Section headers are the tab's bold labels, top to bottom.
    QList<QLabel *> headers;
    for (QLabel *label : tab.findChildren<QLabel *>())
        if (label->font().weight() == QFont::DemiBold) headers.append(label);
    // findChildren follows the object tree, not the screen. A label's own position is relative to
    // its parent, so each one is mapped into the tab before the heights are compared.
    std::ranges::sort(headers, {}, [&](QLabel *label) { return label->mapTo(&tab, QPoint()).y(); });
    QStringList texts;
    for (const QLabel *label : headers)
        texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"Keyboard shortcuts (work from any app)", "Status item",
                                  "Startup", "Other time zones", "Reminders", "About & updates"}));
}

TEST_F(GeneralTabView, TheStyleChoiceWritesAndFollowsTheMenu) {
    GeneralTab tab(*m_settings, services());
    tab.show();
    EXPECT_EQ(tab.styleGroup()->checkedId(), 0);
    // The button ids stand for styles: 1 is icon, 2 is iconDate and 3 is dateText. The click lands
    // near the left edge instead of at the centre, QTest's default.
    QTest::mouseClick(tab.styleGroup()->button(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_settings->menuBarStyle(), MenuBarStyle::iconDate);
    // The app menu's "Status Item Shows" changes it while the window is open.
    m_settings->setMenuBarStyle(MenuBarStyle::dateText);
    EXPECT_EQ(tab.styleGroup()->checkedId(), 3);
}

TEST_F(GeneralTabView, AChangeReachesTheStoresListenersAtOnce) {
    int reloads = 0;
    // No settle() follows the clicks below, so a notice that was merely queued would leave the
    // count behind. The exact counts also catch a change that is announced twice.
    m_calendarStore->addListener([&] { ++reloads; });
    GeneralTab tab(*m_settings, services());
    tab.show();
    tab.remindersToggle()->click();
    EXPECT_EQ(reloads, 1) << "the panel and the status item reload before the click returns";
    QTest::mouseClick(tab.styleGroup()->button(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(m_settings->menuBarStyle(), MenuBarStyle::icon);
}

TEST_F(GeneralTabView, CompletedRemindersWaitForRemindersAndKeepTheirValue) {
    GeneralTab tab(*m_settings, services());
    tab.show();
    // Set to false up front so that the round trip can show a loss: switching reminders off
    // disables the second toggle but must not change its stored value, and switching them on again
    // must not tick it.
    m_settings->setShowCompletedReminders(false);
    tab.remindersToggle()->click();
    EXPECT_FALSE(m_settings->showReminders());
    EXPECT_FALSE(tab.completedToggle()->isEnabled());
    tab.remindersToggle()->click();
    EXPECT_TRUE(tab.completedToggle()->isEnabled());
    EXPECT_FALSE(tab.completedToggle()->isChecked());
    EXPECT_FALSE(m_settings->showCompletedReminders());
}

TEST_F(GeneralTabView, OpenAtLoginWritesTheAutostartEntry) {
    AutostartLoginItem login = AutostartLoginItem::standard();
    GeneralTab tab(*m_settings, services(&login));
    tab.show();
    EXPECT_FALSE(tab.loginToggle()->isChecked());
    tab.loginToggle()->click();
    // The entry's presence on disk is the state being checked: the first click creates the file
    // and the second deletes it.
    EXPECT_TRUE(QFile::exists(login.entryPath()));
    EXPECT_TRUE(tab.loginError().isEmpty());
    tab.loginToggle()->click();
    EXPECT_FALSE(QFile::exists(login.entryPath()));
}

TEST_F(GeneralTabView, AFailedLoginChangeShowsWhyAndTheRealState) {
    // A file where the autostart folder belongs: the entry cannot be written.
    QFile blocker(m_home.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartLoginItem login = AutostartLoginItem::standard();
    GeneralTab tab(*m_settings, services(&login));
    tab.show();
    tab.loginToggle()->click();
    // The click ticked the box, but the write failed, so the tab has to put the box back to what
    // is really in force.
    EXPECT_FALSE(tab.loginToggle()->isChecked());
    EXPECT_TRUE(tab.loginError().startsWith(QStringLiteral("Couldn't change the login item")))
        << tab.loginError().toStdString();

    // A success afterwards takes the red text away.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    // With the blocking file gone, the same click can now succeed on the same tab.
    tab.loginToggle()->click();
    EXPECT_TRUE(tab.loginToggle()->isChecked());
    EXPECT_TRUE(tab.loginError().isEmpty());
}

TEST_F(GeneralTabView, OpenAtLoginIsReadAgainEachTimeTheTabShows) {
    AutostartLoginItem login = AutostartLoginItem::standard();
    GeneralTab tab(*m_settings, services(&login));
    tab.show();
    EXPECT_FALSE(tab.loginToggle()->isChecked());
    tab.hide();
    // Turned on elsewhere: the desktop's own autostart settings write the same entry.
    ASSERT_TRUE(AutostartLoginItem::standard().setEnabled(true));
    tab.show();
    EXPECT_TRUE(tab.loginToggle()->isChecked());
    tab.hide();
    ASSERT_TRUE(QFile::remove(login.entryPath()));
    tab.show();
    EXPECT_FALSE(tab.loginToggle()->isChecked());
}

struct ErrorPalette {
    const char *name;
    QColor window, base, text;
};

// GoogleTest finds this by argument lookup and prints the palette's name in failure messages
// instead of raw bytes.
void PrintTo(const ErrorPalette &palette, std::ostream *out) {
    *out << palette.name;
}

class GeneralTabErrorColour : public GeneralTabView,
                              public ::testing::WithParamInterface<ErrorPalette> {
protected:
    // The palette belongs to the whole application, so it is put back to the default for the tests
    // that run afterwards.
    ~GeneralTabErrorColour() override { QApplication::setPalette(QPalette()); }
};

// The red error text's pixels over the box it sits on, and the best contrast among them.
struct RedInk {
    // A contrast of 1 means equal luminance, the lowest possible ratio. It remains when no red
    // pixel is found, so the contrast check then fails too.
    int pixels = 0;
    double contrast = 1;
};
RedInk redInk(QLabel *label, const QColor &base) {
    const QImage image = test::render(*label, 1, base);
    RedInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Hue is a circle with red at 0, so both ends count: up to 20 and from 340. Greys
            // report hue -1 and would pass that test, so the saturation limit drops them. It also
            // drops pale edge pixels: pure red has saturation 255, but half blended with white it
            // has about 127.
            if (c.hsvSaturation() < 140 || (c.hsvHue() > 20 && c.hsvHue() < 340)) continue;
            ++ink.pixels;
            // The best pixel stands for the solid stroke, as smoothed edges blend towards the
            // background and have less contrast.
            ink.contrast = std::max(ink.contrast, RGB::contrast(QtColors::toRGB(c).luminance(),
                                                                QtColors::toRGB(base).luminance()));
        }
    return ink;
}

TEST_P(GeneralTabErrorColour, TheLoginErrorIsRedAndReadableAndFollowsTheDesktop) {
    QPalette start;
    QApplication::setPalette(start);
    QFile blocker(m_home.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartLoginItem login = AutostartLoginItem::standard();
    GeneralTab tab(*m_settings, services(&login));
    tab.resize(520, 1400);
    tab.show();
    // The error has to be on screen before the palette changes, so that an existing label must
    // recolour and not just a newly made one.
    tab.loginToggle()->click();
    ASSERT_FALSE(tab.loginError().isEmpty());

    // The desktop turns light or dark while the window is open.
    QPalette palette;
    palette.setColor(QPalette::Window, GetParam().window);
    palette.setColor(QPalette::Base, GetParam().base);
    palette.setColor(QPalette::WindowText, GetParam().text);
    palette.setColor(QPalette::Text, GetParam().text);
    QApplication::setPalette(palette);
    settle();
    QLabel *error = nullptr;
    // The label is found by its text, which must equal the tab's current error.
    for (QLabel *label : tab.findChildren<QLabel *>())
        if (label->text() == tab.loginError()) error = label;
    ASSERT_NE(error, nullptr);
    const RedInk ink = redInk(error, GetParam().base);
    // Guards the contrast check, which could otherwise rest on a few stray pixels.
    EXPECT_GT(ink.pixels, 20) << "the text is drawn in red";
    EXPECT_GE(ink.contrast, 4.4) << "and reads on the section's box";
}

INSTANTIATE_TEST_SUITE_P(Desktops, GeneralTabErrorColour,
                         ::testing::Values(ErrorPalette{"Light", QColor("#efefef"),
                                                        QColor("#ffffff"), Qt::black},
                                           ErrorPalette{"Dark", QColor("#2a2e32"),
                                                        QColor("#1b1e20"), QColor("#fcfcfc")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GeneralTabView, WithoutAnUpdaterNothingFails) {
    GeneralTab tab(*m_settings, services());
    tab.show();
    EXPECT_EQ(tab.lastCheckedLabel()->text(), QStringLiteral("Not checked yet"));
    EXPECT_FALSE(tab.automaticChecksToggle()->isEnabled());
    // No expectation follows: the test passes here if the call simply returns when the services
    // name no updater.
    tab.checkNow();
}

} // namespace
} // namespace tarvel
