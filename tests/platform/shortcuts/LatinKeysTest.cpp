/*
 * Checks which Latin character a physical key stands for under a list of keyboard layouts. Each
 * case names the layouts in order, an XKB key code and the character expected, or none.
 */
#include "platform/shortcuts/LatinKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvel {
namespace {

// XKB key codes of a PC keyboard (evdev code + 8): the keys a US keyboard labels
// Q, Y, A, N and comma, and Return.
constexpr quint32 kQ = 24, kY = 29, kA = 38, kN = 57, kComma = 59, kReturn = 36;

struct LatinCase {
    const char *name;
    const char *layouts;
    quint32 keycode;
    std::optional<char16_t> latin;
};
// A Latin layout decides by its own letters: code 29 is Y on a US keyboard but z in German, and
// code 24 is Q there but a in French. Russian or Greek alone fall back to the US place of the key.
const LatinCase kCases[] = {
    {"RussianAloneUsesTheUsPlace", "ru", kN, u'n'}, {"RussianWithUsSecond", "ru,us", kN, u'n'},
    {"UsWithRussianSecond", "us,ru", kQ, u'q'},     {"GermanFollowsItsLayout", "de", kY, u'z'},
    {"FrenchFollowsItsLayout", "fr", kQ, u'a'},     {"GreekAloneUsesTheUsPlace", "gr", kA, u'a'},
    {"RussianCommaKey", "ru", kComma, u','},        {"ReturnHasNone", "ru", kReturn, std::nullopt},
};

class LatinKeysTest : public ::testing::TestWithParam<LatinCase> {};

TEST_P(LatinKeysTest, FindsTheLatinCharacterOfThePhysicalKey) {
    const auto found = LatinKeys::inLayouts(QString::fromLatin1(GetParam().layouts).split(u','),
                                            GetParam().keycode);
    // Turned into a plain code unit so that it compares directly with the table's type, a missing
    // character included.
    const std::optional<char16_t> got =
        found ? std::optional<char16_t>(found->unicode()) : std::nullopt;
    EXPECT_EQ(got, GetParam().latin);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LatinKeysTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
