/*
 * Checks the arithmetic beneath the readable colours: luminance, contrast between two luminances,
 * linear mixing, and the adjustment that combines them. The adjustment tests rebuild its
 * candidates with mixed and measure them with contrast, so they depend on the earlier groups being
 * right. Its arguments are the surfaces, whether to move toward white, and the ratio to reach.
 */
#include "core/look/RGB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvel {
namespace {

TEST(RGBLuminanceTest, FollowsWcagTransfer) {
    EXPECT_DOUBLE_EQ(RGB::white().luminance(), 1.0);
    EXPECT_DOUBLE_EQ(RGB::black().luminance(), 0.0);
    // At the threshold the linear segment applies.
    EXPECT_DOUBLE_EQ((RGB{0.04045, 0.04045, 0.04045}).luminance(), 0.04045 / 12.92);
    // Above the threshold the power curve applies. For a grey the three weights add up to 1, so
    // its luminance is simply the converted component.
    const double above = std::pow((0.5 + 0.055) / 1.055, 2.4);
    EXPECT_DOUBLE_EQ((RGB{0.5, 0.5, 0.5}).luminance(), above);
    // The pure primaries isolate the weight of each channel, which also catches swapped
    // components.
    EXPECT_DOUBLE_EQ((RGB{1, 0, 0}).luminance(), 0.2126);
    EXPECT_DOUBLE_EQ((RGB{0, 1, 0}).luminance(), 0.7152);
    EXPECT_DOUBLE_EQ((RGB{0, 0, 1}).luminance(), 0.0722);
}

TEST(RGBContrastTest, IsSymmetricAndAtLeastOne) {
    // The lighter luminance goes on top whatever the argument order: (1 + 0.05) / (0 + 0.05) = 21.
    // The added 0.05 also keeps black against black at 1 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(RGB::contrast(1, 0), 21.0);
    EXPECT_DOUBLE_EQ(RGB::contrast(0, 1), 21.0);
    EXPECT_DOUBLE_EQ(RGB::contrast(0.3, 0.3), 1.0);
    EXPECT_DOUBLE_EQ(RGB::contrast(0, 0), 1.0);
}

TEST(RGBMixedTest, IsLinearAndUnclamped) {
    const RGB a{0.2, 0.4, 0.6};
    EXPECT_EQ(a.mixed(RGB::white(), 0), a);
    EXPECT_EQ(a.mixed(RGB::white(), 1), RGB::white());
    // The amount is not limited to 0...1: 0.2 + (0 - 0.2) * 2 = -0.2. Bringing components back
    // into range is left to the hex writer.
    const RGB beyond = a.mixed(RGB::black(), 2);
    EXPECT_DOUBLE_EQ(beyond.r, -0.2);
    EXPECT_DOUBLE_EQ(beyond.b, -0.6);
    const RGB half = a.mixed(RGB{1, 0, 0}, 0.5);
    EXPECT_DOUBLE_EQ(half.r, 0.6);
    EXPECT_DOUBLE_EQ(half.g, 0.2);
    EXPECT_DOUBLE_EQ(half.b, 0.3);
}

TEST(RGBAdjustedTest, NoSurfacesKeepsTheColour) {
    const RGB white = RGB::white();
    EXPECT_EQ(white.adjusted({}, false, 7), white); // no contrast with anything, still kept
}

TEST(RGBAdjustedTest, ColourThatPassesComesBackBitForBit) {
    const RGB odd{0.1234567891, 0.0987654321, 0.05};
    // The components are not whole bytes, so any rounding on the way through would show.
    EXPECT_EQ(odd.adjusted({RGB::white()}, false, 4.5), odd);
}

TEST(RGBAdjustedTest, UnreachableRatioGivesExactGoal) {
    const RGB grey{0.5, 0.5, 0.5};
    // Contrast cannot exceed 21, so 22 fails at every step and the result must be the goal itself,
    // not a nearly black or white mix.
    EXPECT_EQ(grey.adjusted({RGB::white()}, false, 22), RGB::black());
    EXPECT_EQ(grey.adjusted({RGB::black()}, true, 22), RGB::white());
}

TEST(RGBAdjustedTest, RatioEqualToTargetPasses) {
    const RGB c{0.5, 0.5, 0.5};
    const double exact = RGB::contrast(c.luminance(), RGB::white().luminance());
    // The comparison must include equality; a strict one would darken a colour that already meets
    // the target.
    EXPECT_EQ(c.adjusted({RGB::white()}, false, exact), c);
}

TEST(RGBAdjustedTest, TakesFirstPassingTwentieth) {
    // 0.6 grey on white needs a darker step; each candidate is 0.6 * (1 - i/20).
    const RGB c{0.6, 0.6, 0.6};
    const RGB result = c.adjusted({RGB::white()}, false, 4.5);
    // Recovers the step by repeating the same mix and comparing exactly. Here it is 5: 0.6 * 0.75
    // = 0.45 reaches about 4.76 on white, while step 4 with 0.48 reaches only about 4.27.
    int step = -1;
    for (int i = 0; i <= 20; ++i)
        if (c.mixed(RGB::black(), i / 20.0) == result) step = i;
    ASSERT_GT(step, 0);
    const double white = RGB::white().luminance();
    EXPECT_GE(RGB::contrast(result.luminance(), white), 4.5);
    EXPECT_LT(RGB::contrast(c.mixed(RGB::black(), (step - 1) / 20.0).luminance(), white), 4.5);
}

TEST(RGBAdjustedTest, FirstFailingSurfaceEndsTheCandidate) {
    // Passing the first surface is not enough: the second one decides.
    const RGB c{0.45, 0.45, 0.45};
    // On white 0.45 grey already has about 4.76, but on the 0.8 grey only about 2.96, so the
    // colour must move although its first check passes.
    const QList<RGB> surfaces{RGB::white(), RGB{0.8, 0.8, 0.8}};
    const RGB result = c.adjusted(surfaces, false, 4.5);
    for (const RGB &s : surfaces)
        EXPECT_GE(RGB::contrast(result.luminance(), s.luminance()), 4.5);
    EXPECT_NE(result, c);
}

} // namespace
} // namespace tarvel
