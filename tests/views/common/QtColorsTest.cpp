/*
 * Checks conversion between QColor and RGB, whose channels run from 0 to 1, and the test for a
 * dark palette.
 */
#include "views/common/QtColors.h"

#include "ViewTestSupport.h"

#include <QPalette>

namespace tarvel {
namespace {

struct ToRGBCase {
    const char *name;
    QColor color;
    RGB want;
};

void PrintTo(const ToRGBCase &c, std::ostream *out) {
    *out << c.name;
}

// The odd inputs each have a fixed answer: alpha is ignored, hue 0 at full saturation becomes red,
// 1.5 and -0.25 are clamped to 1 and 0, and an invalid colour gives mid grey.
const ToRGBCase kToRGB[] = {
    {"Bytes", QColor(232, 105, 46), RGB{232 / 255.0, 105 / 255.0, 46 / 255.0}},
    {"AlphaIsDropped", QColor(255, 0, 0, 10), RGB{1, 0, 0}},
    {"HsvConverts", QColor::fromHsvF(0, 1, 1), RGB{1, 0, 0}},
    {"ExtendedIsClamped", QColor::fromRgbF(1.5f, -0.25f, 0.5f), RGB{1, 0, 0.5}},
    {"InvalidIsPlainGrey", QColor(), RGB{0.5, 0.5, 0.5}},
};

class QtColorsToRGB : public ::testing::TestWithParam<ToRGBCase> {};

TEST_P(QtColorsToRGB, ClampsToSrgb) {
    const RGB got = QtColors::toRGB(GetParam().color);
    // QColor keeps 16 bits per channel, a step of about 0.000015, so 1e-4 leaves room for
    // rounding.
    EXPECT_NEAR(got.r, GetParam().want.r, 1e-4);
    EXPECT_NEAR(got.g, GetParam().want.g, 1e-4);
    EXPECT_NEAR(got.b, GetParam().want.b, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Colors, QtColorsToRGB, ::testing::ValuesIn(kToRGB),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QtColorsTest, RoundTripsThemeColoursToTheByte) {
    const RGB accent = *RGB::initHex(QStringLiteral("#C2410C"));
    EXPECT_EQ(QtColors::toQColor(accent).name(), "#c2410c");
    EXPECT_EQ(QtColors::toRGB(QtColors::toQColor(accent)).hex(), "#C2410C");
    // Half of 255 is 127.5, which comes out as 128.
    EXPECT_EQ(QtColors::toQColor(ThemeColor{accent, 0.5}).alpha(), 128);
}

TEST(QtColorsTest, DarkPaletteHasTheDarkerWindow) {
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    EXPECT_FALSE(QtColors::isDark(light));
    QPalette dark;
    // Light text on a dark window; both roles are set so that the application's palette has no say
    // in them.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    EXPECT_TRUE(QtColors::isDark(dark));
}

} // namespace
} // namespace tarvel
