/*
 * Fixes the order, raw strings and titles of the themes, the order and raw strings of the light
 * and dark modes, and the equality of Look. Raw strings are checked in both directions, from case
 * to text and back, and a table of near misses must be rejected by both parsers.
 */
#include "core/look/Look.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(LookTest, ThemesInListingOrderWithRawValuesAndTitles) {
    const std::array<ThemeID, 6> &cases = ThemeIDs::allCases();
    const char *raw[] = {"classic", "paper", "midnight", "evergreen", "rosewood", "ink"};
    const char *titles[] = {"Classic", "Paper", "Midnight", "Evergreen", "Rosewood", "Ink"};
    // Guards the loop: the arrays of expected strings hold six entries and are indexed by the size
    // of this list.
    ASSERT_EQ(cases.size(), 6u);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ThemeIDs::rawValue(cases[i]), QString::fromLatin1(raw[i]));
        EXPECT_EQ(ThemeIDs::title(cases[i]), QString::fromLatin1(titles[i]));
        // Reading the string back must give the same case, so no two themes can share a raw value.
        EXPECT_EQ(ThemeIDs::initRawValue(QString::fromLatin1(raw[i])), cases[i]);
    }
}

TEST(LookTest, ModesWithRawValues) {
    const std::array<LookMode, 3> &cases = LookModes::allCases();
    const char *raw[] = {"auto", "light", "dark"};
    ASSERT_EQ(cases[0], LookMode::automatic);
    ASSERT_EQ(cases[1], LookMode::light);
    ASSERT_EQ(cases[2], LookMode::dark);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(LookModes::rawValue(cases[i]), QString::fromLatin1(raw[i]));
        EXPECT_EQ(LookModes::initRawValue(QString::fromLatin1(raw[i])), cases[i]);
    }
}

struct RawValueCase {
    const char *name;
    QString text;
};

class LookTestUnknownRawValue : public ::testing::TestWithParam<RawValueCase> {};

TEST_P(LookTestUnknownRawValue, NamesNoCase) {
    EXPECT_FALSE(ThemeIDs::initRawValue(GetParam().text).has_value());
    EXPECT_FALSE(LookModes::initRawValue(GetParam().text).has_value());
}

// Matching is exact, without trimming or case folding. The row with automatic uses the
// enumerator's name, while its raw value is auto.
const RawValueCase kUnknownRawValues[] = {
    {"CapitalisedTheme", QStringLiteral("Classic")},
    {"CapitalisedMode", QStringLiteral("Dark")},
    {"CaseName", QStringLiteral("automatic")},
    {"Padded", QStringLiteral(" ink")},
    {"Empty", QString()},
};

INSTANTIATE_TEST_SUITE_P(Cases, LookTestUnknownRawValue, ::testing::ValuesIn(kUnknownRawValues),
                         [](const auto &info) { return std::string(info.param.name); });

// Each unequal Look differs from the base in a single field, so a field dropped from the
// comparison makes exactly its own line fail.
TEST(LookTest, EqualityComparesEveryField) {
    const Look base{ThemeID::paper, 0.25, false, std::nullopt};
    EXPECT_EQ(base, (Look{ThemeID::paper, 0.25, false, std::nullopt}));
    EXPECT_NE(base, (Look{ThemeID::ink, 0.25, false, std::nullopt}));
    EXPECT_NE(base, (Look{ThemeID::paper, 0.5, false, std::nullopt}));
    EXPECT_NE(base, (Look{ThemeID::paper, 0.25, true, std::nullopt}));
    EXPECT_NE(base, (Look{ThemeID::paper, 0.25, false, RGB::black()}));
    EXPECT_EQ((Look{ThemeID::paper, 0.25, false, RGB::black()}),
              (Look{ThemeID::paper, 0.25, false, RGB{0, 0, 0}}));
    // Both accents are present here, so it is their values that must differ, not merely whether
    // one is set.
    EXPECT_NE((Look{ThemeID::paper, 0.25, false, RGB::black()}),
              (Look{ThemeID::paper, 0.25, false, RGB::white()}));
}

} // namespace
} // namespace tarvel
