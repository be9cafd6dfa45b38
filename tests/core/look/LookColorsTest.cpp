/*
 * Checks the colours that LookColors::resolve derives from a Look and a light or dark appearance.
 * One parameterised suite compares chosen members with worked hex strings, and single tests each
 * probe one rule on unrounded components. A second suite sweeps combinations of theme, appearance,
 * strength, translucency and accent, and measures contrast against the resolved surfaces. Each
 * test builds its own Look and reads only the returned value, so no state is shared and the order
 * of tests does not matter.
 */
#include "core/look/LookColors.h"

#include "core/look/Palette.h"
#include "core/look/Theme.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarvel {
namespace {

// Returns std::string so that EXPECT_EQ against a const char pointer compares characters, not
// addresses, and prints both colours on failure.
std::string hex(const RGB &c) {
    return c.hex().toStdString();
}

// The worked values: colours as RGB.hex writes them; null where none is given.
struct WorkedCase {
    // Becomes the last part of the test name, so it must be unique and hold only letters, digits
    // or underscores.
    const char *name;
    ThemeID theme;
    bool dark;
    double translucency;
    // Give all four or none: the test looks only at the first entry to decide whether to compare
    // the rest. An empty initialiser leaves all four null.
    const char *surfaces[4];
    const char *text;
    const char *text2;
    const char *text3;
    const char *faint;
    const char *accent;
    const char *warning;
    const char *onAccent;
};

// In ClassicLightHalf the third surface is the first under black at 0.035: 246 * 0.965 = 237.39,
// written ED. The fourth is the second treated alike: 227 * 0.965 = 219.06, written DB. The accent
// is the palette's C2410C moved three twentieths toward black: 194 * 0.85 = 164.9, written A5.
const WorkedCase kWorked[] = {
    {"ClassicLightHalf",
     ThemeID::classic,
     false,
     0.5,
     {"#F6F6F7", "#E3E3E4", "#EDEDEE", "#DBDBDC"},
     "#1B1B1D",
     "#48484E",
     "#535359",
     "#75757A",
     "#A5370A",
     "#994708",
     "#FFFFFF"},
    {"PaperLightHalf",
     ThemeID::paper,
     false,
     0.5,
     {},
     nullptr,
     nullptr,
     "#564E43",
     "#767066",
     "#A03409",
     "#904207",
     nullptr},
    {"ClassicDarkHalf",
     ThemeID::classic,
     true,
     0.5,
     {},
     "#F5F5F7",
     "#C7C7CC",
     "#A9A9B0",
     "#7F7F85",
     "#FF9A62",
     "#FFB454",
     "#080604"},
    {"InkDarkOpaque",
     ThemeID::ink,
     true,
     0,
     {"#000000", "#000000", "#000000", "#000000"},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {"InkLightOpaque",
     ThemeID::ink,
     false,
     0,
     {"#FFFFFF", "#FFFFFF", "#F6F6F6", "#F6F6F6"},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of
// WorkedCase. Without it a failure would dump the raw bytes of the struct.
void PrintTo(const WorkedCase &c, std::ostream *out) {
    *out << c.name;
}

class LookColorsWorked : public ::testing::TestWithParam<WorkedCase> {};

TEST_P(LookColorsWorked, MatchesTheWorkedValues) {
    const WorkedCase &c = GetParam();
    const Look look{c.theme, c.translucency, false, std::nullopt};
    const LookColors colors = LookColors::resolve(look, c.dark);
    if (c.surfaces[0]) {
        // An assertion rather than an expectation, because the loop below indexes four entries and
        // must not run on a shorter list.
        ASSERT_EQ(colors.surfaces.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(hex(colors.surfaces[i]), c.surfaces[i]) << "surface " << i + 1;
    }
    const std::pair<const char *, RGB> members[] = {
        {c.text, colors.text},         {c.text2, colors.text2},   {c.text3, colors.text3},
        {c.faint, colors.faint},       {c.accent, colors.accent}, {c.warning, colors.warning},
        {c.onAccent, colors.onAccent},
    };
    for (const auto &[want, got] : members) {
        // The null must be skipped before the comparison, since a std::string cannot be compared
        // with a null pointer.
        if (!want) continue;
        EXPECT_EQ(hex(got), want);
    }
    // Checked for every row, with or without worked surfaces: the background is taken over from
    // the palette without any adjustment.
    EXPECT_EQ(colors.background, Palette::of(c.theme, c.dark).background);
}

INSTANTIATE_TEST_SUITE_P(Worked, LookColorsWorked, ::testing::ValuesIn(kWorked),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LookColorsTest, UnchangedMembersAreThePalettesOwnBits) {
    // Passing at step 0 returns the palette colour itself, not a rounded copy.
    const Palette p = Palette::of(ThemeID::classic, false);
    // text3 is left out here because this look does change it: 5C5C63 moves two twentieths toward
    // black, 92 * 0.9 = 82.8, and becomes 535359.
    const LookColors colors = LookColors::resolve(Look{ThemeID::classic, 0.5, false, {}}, false);
    EXPECT_EQ(colors.text, p.text);
    EXPECT_EQ(colors.text2, p.text2);
    EXPECT_EQ(colors.onAccent, RGB::white());
}

TEST(LookColorsTest, OnAccentIsTheExactNearBlackOnALightAccent) {
    const LookColors colors = LookColors::resolve(Look{ThemeID::classic, 0.5, false, {}}, true);
    // Compares the components themselves. The worked string 080604 would also accept a neighbour
    // that merely rounds to the same bytes.
    EXPECT_EQ(colors.onAccent, (RGB{8 / 255.0, 6 / 255.0, 4 / 255.0}));
}

TEST(LookColorsTest, OpaqueLookRepeatsTheBackgroundExactly) {
    for (ThemeID theme : ThemeIDs::allCases())
        for (bool dark : {false, true}) {
            // With translucency 0 nothing shows through, so the second surface equals the first
            // and the fourth equals the third. The pairs still differ from each other where the
            // shade is visible, as in ink light with FFFFFF and F6F6F6.
            const LookColors colors = LookColors::resolve(Look{theme, 0, false, {}}, dark);
            EXPECT_EQ(colors.surfaces[1], colors.surfaces[0]);
            EXPECT_EQ(colors.surfaces[3], colors.surfaces[2]);
        }
}

TEST(LookColorsTest, StrongStartsFromDarkerPaletteColours) {
    // Classic dark: every strong start colour already reads, so it comes back unadjusted.
    const LookColors strong = LookColors::resolve(Look{ThemeID::classic, 0.5, true, {}}, true);
    // text2 halfway from C7C7CC to F5F5F7.
    EXPECT_NEAR(strong.text2.r, 222 / 255.0, 1e-12);
    // Blue lies between CC and F7: (204 + 247) / 2 = 225.5. That is not a whole byte, so a hex
    // comparison would hide the half.
    EXPECT_NEAR(strong.text2.b, 225.5 / 255.0, 1e-12);
    // text3 starts from the palette's text2.
    EXPECT_EQ(hex(strong.text3), "#C7C7CC");
    // faint: text3 a tenth toward the background, A9A9B0 -> 1E1E20.
    EXPECT_NEAR(strong.faint.r, (169 + (30 - 169) * 0.1) / 255, 1e-12);
    // The expected values are 155.1 for red and 161.6 for blue, both over 255. The start is the
    // palette's own text3, not the stronger text3 checked above.
    EXPECT_NEAR(strong.faint.b, (176 + (32 - 176) * 0.1) / 255, 1e-12);
}

TEST(LookColorsTest, CustomAccentReplacesThePalettesBeforeAdjusting) {
    const RGB paleYellow{1.0, 0.95, 0.6};
    const LookColors colors =
        LookColors::resolve(Look{ThemeID::classic, 0.5, false, paleYellow}, false);
    EXPECT_NE(colors.accent, paleYellow);
    // Darkened toward black: every component shrinks by the same factor.
    EXPECT_LT(colors.accent.r, paleYellow.r);
    // Mixing toward black multiplies each component by the same 1 - i/20, so green over red stays
    // 0.95. Pure black would fail here, as 0 / 0 is not a number.
    EXPECT_NEAR(colors.accent.g / colors.accent.r, paleYellow.g / paleYellow.r, 1e-12);
    for (const RGB &s : colors.surfaces)
        EXPECT_GE(RGB::contrast(colors.accent.luminance(), s.luminance()), 4.5);
}

TEST(LookColorsTest, SurfacesAloneMatchTheFullResolution) {
    for (ThemeID theme : ThemeIDs::allCases())
        for (bool dark : {false, true}) {
            const Look look{theme, 0.3, false, std::nullopt};
            // Whole lists are compared, so length, order and exact components must agree between
            // the two routes.
            EXPECT_EQ(LookColors::surfacesOf(look, dark), LookColors::resolve(look, dark).surfaces);
        }
}

TEST(LookColorsTest, EqualInputsGiveEqualOutputs) {
    const Look look{ThemeID::rosewood, 0.7, true, RGB{0.2, 0.5, 0.9}};
    EXPECT_EQ(LookColors::resolve(look, true), LookColors::resolve(look, true));
}

// Every theme, appearance, strength, translucency and accent keeps its contrast targets.
struct TargetCase {
    ThemeID theme;
    bool dark;
    bool strong;
    double translucency;
    std::optional<RGB> accent;
};

std::vector<TargetCase> allTargetCases() {
    // No accent means the theme keeps its own; white and black are the extremes. With the six
    // presets that makes 9 accents, and 6 themes * 2 * 2 * 3 * 9 gives 648 cases.
    std::vector<std::optional<RGB>> accents{std::nullopt, RGB::white(), RGB::black()};
    for (const AccentPreset &preset : Theme::accentPresets())
        accents.push_back(preset.color);
    std::vector<TargetCase> cases;
    for (ThemeID theme : ThemeIDs::allCases())
        for (bool dark : {false, true})
            for (bool strong : {false, true})
                for (double translucency : {0.0, 0.5, 1.0})
                    for (const auto &accent : accents)
                        cases.push_back({theme, dark, strong, translucency, accent});
    return cases;
}

// Leaves out the accent, which the generated test name already carries.
void PrintTo(const TargetCase &c, std::ostream *out) {
    *out << ThemeIDs::rawValue(c.theme).toStdString() << (c.dark ? " dark" : " light")
         << (c.strong ? " strong" : "") << " translucency " << c.translucency;
}

class LookColorsTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(LookColorsTargets, MetOverEverySurface) {
    const TargetCase &c = GetParam();
    const LookColors colors =
        LookColors::resolve(Look{c.theme, c.translucency, c.strong, c.accent}, c.dark);
    // Colours are pushed away from the surfaces: toward white in the dark appearance, toward black
    // in the light one.
    const RGB goal = c.dark ? RGB::white() : RGB::black();
    const std::pair<const char *, std::pair<RGB, double>> members[] = {
        {"text", {colors.text, ContrastTargets::text}},
        {"text2", {colors.text2, ContrastTargets::text2}},
        {"text3", {colors.text3, ContrastTargets::text3}},
        {"faint", {colors.faint, ContrastTargets::faint}},
        {"accent", {colors.accent, ContrastTargets::accent}},
        {"warning", {colors.warning, ContrastTargets::warning}},
    };
    for (const auto &[name, member] : members) {
        const auto &[color, target] = member;
        // This also passes over colours that start at the goal, such as the black text of ink in
        // the light appearance.
        if (color == goal) continue; // the fallback when nothing reaches the target
        for (const RGB &s : colors.surfaces)
            EXPECT_GE(RGB::contrast(color.luminance(), s.luminance()), target) << name;
    }
    const double onAccent = RGB::contrast(colors.onAccent.luminance(), colors.accent.luminance());
    // Rebuilds the candidate that was not chosen, so that the two contrasts with the accent can be
    // compared.
    const double other = RGB::contrast(
        (colors.onAccent == RGB::white() ? RGB{8 / 255.0, 6 / 255.0, 4 / 255.0} : RGB::white())
            .luminance(),
        colors.accent.luminance());
    // The chosen colour must contrast strictly more than the other one; on an exact tie white has
    // to win.
    EXPECT_TRUE(onAccent > other || (onAccent == other && colors.onAccent == RGB::white()));
}

INSTANTIATE_TEST_SUITE_P(Looks, LookColorsTargets, ::testing::ValuesIn(allTargetCases()),
                         [](const auto &info) {
                             // Test names allow no dot or hash sign, so translucency is written in
                             // tenths and the first character of the hex string is dropped.
                             // Classic, dark, strong, 0.5 and E8692E give
                             // classicDarkStrongT5AccentE8692E.
                             const TargetCase &c = info.param;
                             std::string name = ThemeIDs::rawValue(c.theme).toStdString() +
                                                (c.dark ? "Dark" : "Light") +
                                                (c.strong ? "Strong" : "") + "T" +
                                                std::to_string(int(c.translucency * 10));
                             name += c.accent ? "Accent" + c.accent->hex().mid(1).toStdString()
                                              : "OwnAccent";
                             return name;
                         });

} // namespace
} // namespace tarvel
