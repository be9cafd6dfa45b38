/*
 * Checks the appearance settings at three levels: the tab's static rules without any widget, the
 * tab's controls against real settings, and single theme cards by their rendered pixels. The
 * controls write to the settings and the tests read the result there; a change made in the
 * settings has to move the controls in turn. The colour dialog writes while the user is still
 * picking, so cancelling has to restore what was stored before.
 */
#include "views/settings/AppearanceTab.h"

#include "core/look/Theme.h"
#include "views/common/QtColors.h"
#include "views/common/ViewLook.h"
#include "views/settings/ThemeCard.h"

#include "SettingsFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace tarvel {
namespace {

TEST(AppearanceRules, NamesDescriptionsAndDarkness) {
    EXPECT_EQ(AppearanceTab::themeName(ThemeID::evergreen), QStringLiteral("Evergreen"));
    EXPECT_EQ(AppearanceTab::themeName(ThemeID::ink), QStringLiteral("Ink"));
    EXPECT_EQ(AppearanceTab::themeAccessibilityLabel(ThemeID::midnight),
              QStringLiteral("Midnight. Deep navy and pale blue"));
    // The second argument says whether the system is dark. It counts only in automatic mode; the
    // two fixed modes are tried against a system that disagrees.
    EXPECT_TRUE(AppearanceTab::isDark(LookMode::dark, false));
    EXPECT_FALSE(AppearanceTab::isDark(LookMode::light, true));
    EXPECT_TRUE(AppearanceTab::isDark(LookMode::automatic, true));
    EXPECT_FALSE(AppearanceTab::isDark(LookMode::automatic, false));
}

TEST(AppearanceRules, APresetIsSelectedOnlyByItsExactColour) {
    const AccentPreset &blue = Theme::accentPresets()[3];
    EXPECT_FALSE(AppearanceTab::isPresetSelected(std::nullopt, blue));
    EXPECT_TRUE(AppearanceTab::isPresetSelected(blue.color, blue));
    RGB near = blue.color;
    // Moves the blue by the smallest step there is, so the comparison has to be exact and without
    // tolerance. This needs a preset whose blue is above zero, since nextafter(0, 0) stays 0.
    near.b = std::nextafter(near.b, 0.0);
    EXPECT_FALSE(AppearanceTab::isPresetSelected(near, blue));
    // Without an accent the picker shows the theme's own base colour.
    EXPECT_EQ(AppearanceTab::customAccent(std::nullopt, ThemeID::paper, true),
              Palette::of(ThemeID::paper, true).accent);
    EXPECT_EQ(AppearanceTab::customAccent(near, ThemeID::paper, true), near);
}

class AppearanceTabView : public test::SettingsFixture {
protected:
    // The shared look outlives a single test, so it is put back to light for each one.
    void SetUp() override { ViewLook::shared().setDark(false); }
    // A property that was never set reads as false, so a swatch without it counts as not selected.
    bool selected(AppearanceTab &tab, qsizetype swatch) {
        return tab.swatches()[swatch]->property("selectedSwatch").toBool();
    }
};

TEST_F(AppearanceTabView, SwatchesStoreTheirColourAndOnlyOneIsSelected) {
    AppearanceTab tab(*m_settings);
    tab.show();
    // The first swatch stands for the theme's own colour, which shifts the presets by one: swatch
    // 2 below stores preset 1.
    ASSERT_EQ(tab.swatches().size(), 1 + Theme::accentPresets().size());
    EXPECT_TRUE(selected(tab, 0));
    QTest::mouseClick(tab.swatches()[2], Qt::LeftButton);
    EXPECT_EQ(m_settings->accent(), Theme::accentPresets()[1].color);
    for (qsizetype i = 0; i < tab.swatches().size(); ++i)
        EXPECT_EQ(selected(tab, i), i == 2) << i;

    // A custom colour off every preset selects none; changing the theme keeps the accent.
    tab.setCustomAccent(QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    for (qsizetype i = 0; i < tab.swatches().size(); ++i)
        EXPECT_FALSE(selected(tab, i)) << i;
    QTest::mouseClick(tab.cards()[4], Qt::LeftButton);
    EXPECT_EQ(m_settings->theme(), ThemeID::rosewood);
    ASSERT_TRUE(m_settings->accent());
    // The 0.4 has passed through a float on its way, so it is compared with a tolerance and not
    // for equality.
    EXPECT_NEAR(m_settings->accent()->g, 0.4, 1e-6);

    QTest::mouseClick(tab.swatches()[0], Qt::LeftButton);
    EXPECT_EQ(m_settings->accent(), std::nullopt);
}

class AppearanceTabCustomColour : public AppearanceTabView,
                                  public ::testing::WithParamInterface<std::optional<RGB>> {
protected:
    // The dialog's own button, as the user clicks it.
    static void press(QColorDialog *dialog, QDialogButtonBox::StandardButton which) {
        // ASSERT leaves only the function it stands in, so this helper has to return void, and a
        // failure here does not end the test that called it.
        auto *box = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->button(which), nullptr);
        box->button(which)->click();
    }
};

TEST_P(AppearanceTabCustomColour, CancelPutsBackTheAccentFromBeforeAndOKKeepsThePick) {
    m_settings->setAccent(GetParam());
    AppearanceTab tab(*m_settings);
    tab.show();
    const QColor picked(0x12, 0x9a, 0x56);

    tab.customButton()->click();
    QColorDialog *dialog = tab.colorDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(picked);
    EXPECT_EQ(m_settings->accent(), QtColors::toRGB(picked)) << "the look follows live";
    press(dialog, QDialogButtonBox::Cancel);
    // Without an accent before, the setting must become empty again and not be filled with the
    // theme's base colour.
    EXPECT_EQ(m_settings->accent(), GetParam());

    tab.customButton()->click();
    // The pointer from the first opening is used again, so the tab has to keep one dialog and
    // reopen it.
    dialog->setCurrentColor(picked);
    press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(m_settings->accent(), QtColors::toRGB(picked));
    // The next Cancel goes back to that pick, not to the first accent.
    tab.customButton()->click();
    dialog->setCurrentColor(Qt::magenta);
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(m_settings->accent(), QtColors::toRGB(picked));
}

INSTANTIATE_TEST_SUITE_P(Accents, AppearanceTabCustomColour,
                         ::testing::Values(std::nullopt, Theme::accentPresets()[3].color),
                         [](const auto &info) {
                             // The parameter is itself an optional: an empty one is the case in
                             // which the theme's own accent applies.
                             return std::string(info.param ? "Preset" : "ThemesOwn");
                         });

TEST_F(AppearanceTabView, ModeSliderAndToggleWriteTheLook) {
    AppearanceTab tab(*m_settings);
    tab.show();
    tab.modeButtons()[2]->click();
    EXPECT_EQ(m_settings->mode(), LookMode::dark);
    EXPECT_EQ(tab.modeButtons()[0]->text(), QStringLiteral("Match System"));
    // The two ends of the slider have to map to exactly 0 and 1, whatever its maximum is.
    tab.translucencySlider()->setValue(0);
    EXPECT_EQ(m_settings->translucency(), 0.0);
    tab.translucencySlider()->setValue(tab.translucencySlider()->maximum());
    EXPECT_EQ(m_settings->translucency(), 1.0);
    tab.strongToggle()->click();
    EXPECT_TRUE(m_settings->strongText());
    // A change elsewhere moves the controls.
    m_settings->setTranslucency(0.25);
    // Whole-number division: with a maximum of 100, a translucency of 0.25 puts the slider at 25.
    EXPECT_EQ(tab.translucencySlider()->value(), tab.translucencySlider()->maximum() / 4);
}

TEST_F(AppearanceTabView, EveryCardShowsTheUsersLookInItsOwnTheme) {
    m_settings->setAccent(Theme::accentPresets()[5].color);
    AppearanceTab tab(*m_settings);
    tab.resize(520, 600);
    tab.show();
    for (ThemeCard *card : tab.cards()) {
        // Each card keeps its own theme but takes over the user's accent, and only the card of the
        // stored theme is selected.
        EXPECT_EQ(card->look().theme, card->theme());
        EXPECT_EQ(card->look().accent, m_settings->accent());
        EXPECT_EQ(card->isSelected(), card->theme() == m_settings->theme());
    }
}

class ThemeCardRender : public test::ViewTest {};

TEST_F(ThemeCardRender, DrawsTheResolvedColours) {
    for (const bool dark : {false, true}) {
        for (const ThemeID theme : {ThemeID::classic, ThemeID::midnight, ThemeID::ink}) {
            ThemeCard card(theme);
            Look look;
            look.theme = theme;
            card.setLook(look);
            card.setDark(dark);
            card.resize(150, card.sizeHint().height());
            const QImage image = test::render(card);
            const LookColors colors = Theme::colors(look, dark);
            // Inside the card, clear of its text: the background.
            const QPoint inside = card.cardRect().bottomRight().toPoint() - QPoint(12, 6);
            EXPECT_TRUE(
                test::near(test::pixel(image, inside), QtColors::toQColor(colors.background), 2))
                << int(theme) << dark;
            // Beside the "16" in its circle: the accent.
            const QRectF circle = card.highlightRect();
            // Two below the top of the circle is inside it but above the digits. The tolerance is
            // wider here than for the flat background, because smoothed edges may mix in.
            const QPoint rim(int(circle.center().x()), int(circle.top() + 2));
            EXPECT_TRUE(test::near(test::pixel(image, rim), QtColors::toQColor(colors.accent), 24))
                << int(theme) << dark;
        }
    }
}

TEST_F(ThemeCardRender, OnlyTheSelectedCardWearsTheRing) {
    ThemeCard card(ThemeID::paper);
    card.resize(150, card.sizeHint().height());
    // The middle of the top edge, one pixel down, lies on the ring. It has to be fully clear while
    // the card is not selected.
    const QPoint ringPoint(int(card.width() / 2), 1);
    EXPECT_EQ(test::pixel(test::render(card), ringPoint).alpha(), 0);
    card.setSelected(true);
    const QColor ring = test::pixel(test::render(card), ringPoint);
    EXPECT_TRUE(test::near(ring, card.palette().color(QPalette::WindowText), 40));
}

} // namespace
} // namespace tarvel
