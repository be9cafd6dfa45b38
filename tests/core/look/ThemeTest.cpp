/*
 * Checks the layer that turns a Look and an appearance into colours for drawing: single picks,
 * hairlines, fills, the panel background, shade and tint. The calendar suite goes further and
 * retraces the adjustment of a colour step by step against the surfaces of the same look. The
 * tests start from one constant Look and alter only local copies.
 */
#include "core/look/Theme.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Same settings as the two classic rows at half translucency in LookColorsTest, so the hex strings
// expected below can be compared with those tables.
const Look kClassicHalf{ThemeID::classic, 0.5, false, std::nullopt};

TEST(ThemeTest, OneColourFollowsTheAppearanceItIsDrawnIn) {
    EXPECT_EQ(Theme::color(kClassicHalf, Theme::pickText, false).hex(), "#1B1B1D");
    EXPECT_EQ(Theme::color(kClassicHalf, Theme::pickText, true).hex(), "#F5F5F7");
    EXPECT_EQ(Theme::color(kClassicHalf, Theme::pickBackground, true).hex(), "#1E1E20");
    EXPECT_EQ(Theme::color(kClassicHalf, Theme::pickOnAccent, true).hex(), "#080604");
}

struct StrengthCase {
    const char *name;
    bool strong;
    double hairlineAlpha;
    double hairlineThickness;
    double fillAlpha;
};

const StrengthCase kStrength[] = {
    {"Regular", false, 0.14, 0.5, 0.07},
    {"Strong", true, 0.28, 1.0, 0.10},
};

class ThemeStrength : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(ThemeStrength, HairlinesAndFillsUseTheTextColour) {
    const StrengthCase &c = GetParam();
    Look look = kClassicHalf;
    // Only the strength changes, and the text colour is fetched again for this look, so the
    // expectations hold even where strength alters the text.
    look.strong = c.strong;
    for (bool dark : {false, true}) {
        const RGB text = Theme::color(look, Theme::pickText, dark);
        EXPECT_EQ(Theme::hairlineColor(look, dark), (ThemeColor{text, c.hairlineAlpha}));
        EXPECT_EQ(Theme::subtleFill(look, dark), (ThemeColor{text, c.fillAlpha}));
    }
    EXPECT_EQ(Theme::hairlineThickness(look), c.hairlineThickness);
}

INSTANTIATE_TEST_SUITE_P(Looks, ThemeStrength, ::testing::ValuesIn(kStrength),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ThemeTest, PanelBackgroundOpacityFollowsTranslucency) {
    Look look = kClassicHalf;
    look.translucency = 0;
    // The opacity runs from 1 for an opaque look down to 0.72 at full translucency, so the panel
    // never disappears entirely.
    EXPECT_EQ(Theme::panelBackgroundOpacity(look), 1.0);
    look.translucency = 1;
    EXPECT_DOUBLE_EQ(Theme::panelBackgroundOpacity(look), 0.72);
    const ThemeColor background = Theme::panelBackgroundColor(look, true);
    EXPECT_EQ(background.rgb.hex(), "#1E1E20");
    EXPECT_DOUBLE_EQ(background.alpha, 0.72);
}

TEST(ThemeTest, ShadeIsBlackAtTheShadeBandsAlpha) {
    // The dark appearance takes a much heavier black, 0.18 against 0.035, as a faint shade hardly
    // shows on a dark background.
    EXPECT_EQ(Theme::shade(true), (ThemeColor{RGB::black(), 0.18}));
    EXPECT_EQ(Theme::shade(false), (ThemeColor{RGB::black(), 0.035}));
}

TEST(ThemeTest, UrgentTintPerAppearance) {
    EXPECT_EQ(Theme::urgentTint(true), (RGB{1.0, 0.55, 0.30}));
    EXPECT_EQ(Theme::urgentTint(false), (RGB{0.85, 0.33, 0.08}));
}

// The step i of 0...20 that turned `from` into `to` toward the goal, or -1.
int stepTaken(const RGB &from, const RGB &to, bool dark) {
    // The step is found by repeating the mix and comparing exactly, so it relies on the adjustment
    // using the same i / 20.0 formula. Step 0 compares the colour unmixed.
    const RGB &goal = dark ? RGB::white() : RGB::black();
    for (int i = 0; i <= 20; ++i)
        if ((i == 0 ? from : from.mixed(goal, i / 20.0)) == to) return i;
    // 21 stands for the exact goal when even the full mix differs from it by rounding; -1 means
    // the result is not on the path at all.
    return to == goal ? 21 : -1;
}

// One surface below the ratio is enough to fail, a contrast equal to it passes, and an empty list
// counts as readable.
bool readsOn(const RGB &c, const QList<RGB> &surfaces, double ratio) {
    for (const RGB &s : surfaces)
        if (RGB::contrast(c.luminance(), s.luminance()) < ratio) return false;
    return true;
}

struct CalendarCase {
    const char *name;
    const char *color; // nullptr: a calendar without a colour
    bool dark;
    // Whether the colour has to move at all. The same pale yellow is darkened on light surfaces
    // but kept on dark ones, so it depends on the appearance too.
    bool changes;
};

const CalendarCase kCalendars[] = {
    {"PaleYellowOnLightIsDarkened", "#FFF59D", false, true},
    {"WhiteOnLightIsDarkened", "#FFFFFF", false, true},
    {"DarkBlueOnDarkIsLightened", "#0D1B5E", true, true},
    {"BlackOnDarkIsLightened", "#000000", true, true},
    {"SaturatedRedOnLightKeeps", "#D50000", false, false},
    {"SaturatedBlueOnLightKeeps", "#1E40FF", false, false},
    {"PaleYellowOnDarkKeeps", "#FFF59D", true, false},
    {"NoColourOnLightIsSystemGray", nullptr, false, true},
    {"NoColourOnDarkIsSystemGray", nullptr, true, false},
};

class ThemeCalendarColor : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(ThemeCalendarColor, MadeReadableAgainstEverySurface) {
    const CalendarCase &c = GetParam();
    const std::optional<RGB> given =
        c.color ? RGB::initHex(QString::fromLatin1(c.color)) : std::nullopt;
    // A calendar without a colour starts from the system grey and is then adjusted like any other,
    // which is why it changes on light but not on dark.
    const RGB source = given.value_or(Theme::systemGray());
    const QList<RGB> surfaces = Theme::colors(kClassicHalf, c.dark).surfaces;
    const RGB result = Theme::calendarColor(kClassicHalf, given, c.dark);

    EXPECT_TRUE(readsOn(result, surfaces, 3));
    const int step = stepTaken(source, result, c.dark);
    // Readability alone would accept any dark or light colour; this demands that the result was
    // reached from the source toward the goal.
    ASSERT_GE(step, 0) << "not a step toward " << (c.dark ? "white" : "black");
    EXPECT_EQ(step > 0, c.changes);
    // Checks that the step is the smallest possible: the one before it must fail on some surface.
    // The exact goal, reported as 21, has no such neighbour to test.
    if (step > 0 && step <= 20) {
        const RGB &goal = c.dark ? RGB::white() : RGB::black();
        const RGB previous = step == 1 ? source : source.mixed(goal, (step - 1) / 20.0);
        EXPECT_FALSE(readsOn(previous, surfaces, 3)) << "a smaller step already read";
    }
    // For a colour that is present, both entry points must give the same result.
    EXPECT_EQ(Theme::readable(kClassicHalf, source, c.dark), result);
}

INSTANTIATE_TEST_SUITE_P(Calendars, ThemeCalendarColor, ::testing::ValuesIn(kCalendars),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
