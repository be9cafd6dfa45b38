/*
 * Compares each theme's light and dark palette with a table of hex strings, then checks the
 * offered accent presets. The same table drives two tests: one compares the written form of five
 * colours, the other reads the strings back and compares unrounded components. Theme::palette must
 * return the same palette as Palette::of.
 */
#include "core/look/Palette.h"
#include "core/look/Theme.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct PaletteCase {
    const char *name;
    ThemeID theme;
    bool dark;
    const char *background;
    const char *text;
    const char *text2;
    const char *text3;
    const char *accent;
};

// Two rows per theme, light then dark. A new theme needs both, since the tests visit just the rows
// listed here and do not walk ThemeIDs::allCases.
const PaletteCase kPalettes[] = {
    {"ClassicLight", ThemeID::classic, false, "#F6F6F7", "#1B1B1D", "#48484E", "#5C5C63",
     "#C2410C"},
    {"ClassicDark", ThemeID::classic, true, "#1E1E20", "#F5F5F7", "#C7C7CC", "#A9A9B0", "#FF9A62"},
    {"PaperLight", ThemeID::paper, false, "#F3EDE2", "#1C1A16", "#4A4338", "#5F574A", "#B23A0A"},
    {"PaperDark", ThemeID::paper, true, "#25211B", "#F5EFE4", "#D2C9BA", "#B3A999", "#FF9A62"},
    {"MidnightLight", ThemeID::midnight, false, "#E8EFFA", "#0F1B33", "#364563", "#4B5A78",
     "#2456C7"},
    {"MidnightDark", ThemeID::midnight, true, "#0E1730", "#E9EFFB", "#BBC8E2", "#99A8C8",
     "#7FB0FF"},
    {"EvergreenLight", ThemeID::evergreen, false, "#E7F0E8", "#12241A", "#355040", "#48604F",
     "#1B663F"},
    {"EvergreenDark", ThemeID::evergreen, true, "#10211A", "#E6F2EA", "#B8CFC1", "#97B2A3",
     "#6FD3A0"},
    {"RosewoodLight", ThemeID::rosewood, false, "#F9EBEC", "#2B1318", "#5A3A41", "#6E4E55",
     "#A8274B"},
    {"RosewoodDark", ThemeID::rosewood, true, "#2A141A", "#F9EAED", "#DCC0C6", "#BFA0A8",
     "#FF8FA8"},
    {"InkLight", ThemeID::ink, false, "#FFFFFF", "#000000", "#303030", "#4A4A4A", "#8A4B00"},
    {"InkDark", ThemeID::ink, true, "#000000", "#FFFFFF", "#D6D6D6", "#B4B4B4", "#FFC94A"},
};

class PaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTest, HoldsTheThemesColours) {
    const PaletteCase &c = GetParam();
    const Palette p = Palette::of(c.theme, c.dark);
    EXPECT_EQ(p.background.hex().toStdString(), c.background);
    EXPECT_EQ(p.text.hex().toStdString(), c.text);
    EXPECT_EQ(p.text2.hex().toStdString(), c.text2);
    EXPECT_EQ(p.text3.hex().toStdString(), c.text3);
    EXPECT_EQ(p.accent.hex().toStdString(), c.accent);
}

// Writing hex rounds to whole bytes, so the test above would accept a slightly different
// component. Here the string is parsed into byte / 255 and must match exactly, for instance 246 /
// 255 for F6.
TEST_P(PaletteTest, ComponentsAreBytesOver255Exactly) {
    const PaletteCase &c = GetParam();
    const Palette p = Palette::of(c.theme, c.dark);
    EXPECT_EQ(p.background, RGB::initHex(QString::fromLatin1(c.background)));
    EXPECT_EQ(p.accent, RGB::initHex(QString::fromLatin1(c.accent)));
    EXPECT_EQ(Theme::palette(c.theme, c.dark), p);
}

INSTANTIATE_TEST_SUITE_P(Themes, PaletteTest, ::testing::ValuesIn(kPalettes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AccentPresetsTest, OfferedInOrder) {
    const QList<AccentPreset> &presets = Theme::accentPresets();
    const std::pair<const char *, const char *> expected[] = {
        {"Orange", "#E8692E"}, {"Gold", "#D9A21B"},   {"Green", "#2E9E63"},
        {"Blue", "#3B7DED"},   {"Purple", "#8E5BE0"}, {"Pink", "#E0568A"},
    };
    // Must hold before the loop, which indexes the expected array by the size of the preset list.
    ASSERT_EQ(presets.size(), std::size(expected));
    for (qsizetype i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].name.toStdString(), expected[i].first);
        EXPECT_EQ(presets[i].color, RGB::initHex(QString::fromLatin1(expected[i].second)));
    }
    // Compares addresses: repeated calls must hand out the same list, not a fresh copy, so a
    // reference taken earlier refers to the same object.
    EXPECT_EQ(&Theme::accentPresets(), &presets);
}

} // namespace
} // namespace tarvel
