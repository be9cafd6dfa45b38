/*
 * Covers reading an RGB from a hash sign and six hex digits, writing it back, and comparing
 * components. Reading rejects malformed text by returning no value, whereas writing accepts any
 * component and clamps it first. Two tables pin these rules separately, and the closing tests join
 * both directions.
 */
#include "core/look/RGB.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace tarvel {

// Stands outside the unnamed namespace so that it sits beside RGB, where argument-dependent lookup
// finds it. Scaling by 255 without rounding shows differences that the hex form would hide.
void PrintTo(const RGB &c, std::ostream *os) {
    *os << "RGB(" << c.r * 255 << "/255, " << c.g * 255 << "/255, " << c.b * 255 << "/255)";
}

namespace {

RGB bytes(int r, int g, int b) {
    return RGB{r / 255.0, g / 255.0, b / 255.0};
}

struct HexReadCase {
    const char *name;
    QString text;
    std::optional<RGB> want;
};

class RGBInitHex : public ::testing::TestWithParam<HexReadCase> {};

// The parameter is an optional, so the same comparison covers a colour and a refusal.
TEST_P(RGBInitHex, ReadsAsTheIntegerParserDoes) {
    EXPECT_EQ(RGB::initHex(GetParam().text), GetParam().want);
}

// After the hash come exactly six characters, which may include one leading sign: +FFFFF is
// 0x0FFFFF and gives 15, 255, 255. A minus passes only for zero. The row with the combining mark
// looks seven characters long but holds eight UTF-16 units, and the full-width digits have the
// right length but are not ASCII.
const HexReadCase kHexReadCases[] = {
    // Valid
    {"UpperCase", QStringLiteral("#E8692E"), bytes(232, 105, 46)},
    {"LowerCase", QStringLiteral("#e8692e"), bytes(232, 105, 46)},
    {"White", QStringLiteral("#FFFFFF"), RGB::white()},
    {"Black", QStringLiteral("#000000"), RGB::black()},
    {"ComponentOrder", QStringLiteral("#010203"), bytes(1, 2, 3)},
    {"PlusSign", QStringLiteral("#+FFFFF"), bytes(15, 255, 255)},
    {"MinusSignOnZero", QStringLiteral("#-00000"), RGB::black()},
    // Malformed
    {"MinusSignOnNonZero", QStringLiteral("#-00001"), std::nullopt},
    {"SpaceAndFiveDigits", QStringLiteral("# 12345"), std::nullopt},
    {"HexPrefix", QStringLiteral("#0x1234"), std::nullopt},
    {"TwoSigns", QStringLiteral("#+-0000"), std::nullopt},
    {"SignOnly", QStringLiteral("#+"), std::nullopt},
    {"FiveDigits", QStringLiteral("#12345"), std::nullopt},
    {"NoHashSixDigits", QStringLiteral("E8692E"), std::nullopt},
    {"NoHashSevenDigits", QStringLiteral("E8692E1"), std::nullopt},
    {"EightDigits", QStringLiteral("#E8692E00"), std::nullopt},
    {"NotHex", QStringLiteral("#GGGGGG"), std::nullopt},
    {"TrailingSpace", QStringLiteral("#12345 "), std::nullopt},
    {"Empty", QString(), std::nullopt},
    {"FullWidthDigits", QStringLiteral("#１２３４５６"), std::nullopt},
    {"SevenCharactersWithCombiningMark", QStringLiteral("#12345e\u0301"), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, RGBInitHex, ::testing::ValuesIn(kHexReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct HexWriteCase {
    const char *name;
    RGB colour;
    const char *want;
};

class RGBHex : public ::testing::TestWithParam<HexWriteCase> {};

TEST_P(RGBHex, WritesUpperCaseDigitsRedFirst) {
    EXPECT_EQ(GetParam().colour.hex(), QString::fromLatin1(GetParam().want));
}

// Components are scaled by 255 and rounded: 0.5 gives 127.5 and becomes 80, while 127.49 becomes
// 7F. NaN needs its own row because it fails every ordered comparison, so a plain range check
// would not catch it.
const HexWriteCase kHexWriteCases[] = {
    {"HalfRoundsAwayFromZero", RGB{0.5, 0.5, 0.5}, "#808080"},
    {"JustBelowHalfRoundsDown", RGB{127.49 / 255, 0, 0}, "#7F0000"},
    {"Bytes", bytes(232, 105, 46), "#E8692E"},
    {"ComponentOrder", bytes(1, 2, 3), "#010203"},
    {"White", RGB::white(), "#FFFFFF"},
    {"Black", RGB::black(), "#000000"},
    // Out of range: clamped, so what is written always reads back as a colour.
    {"AboveOneClamps", RGB{1.2, 0, 0}, "#FF0000"},
    {"BelowZeroClamps", RGB{-0.3, 0.5, 1}, "#0080FF"},
    {"NaNIsZero", RGB{std::numeric_limits<double>::quiet_NaN(), 1, 1}, "#00FFFF"},
    {"InfinityClamps", RGB{std::numeric_limits<double>::infinity(), 0, 0}, "#FF0000"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RGBHex, ::testing::ValuesIn(kHexWriteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RGBTest, ReadColourWritesBackSameDigitsInUpperCase) {
    for (const char *text : {"#e8692e", "#00ff7f", "#123abc"}) {
        const std::optional<RGB> colour = RGB::initHex(QString::fromLatin1(text));
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(colour) << text;
        EXPECT_EQ(colour->hex(), QString::fromLatin1(text).toUpper());
    }
}

TEST(RGBTest, EveryWrittenColourReadsBack) {
    // The first colour lies outside the range and is written as FF0040: 2 and -1 are clamped, and
    // 0.25 * 255 = 63.75 rounds to 64. Without clamping the text could grow too long to be read.
    for (const RGB &colour : {RGB{2, -1, 0.25}, RGB{0.999, 0.001, 0.5}})
        EXPECT_TRUE(RGB::initHex(colour.hex()).has_value()) << colour.hex().toStdString();
}

TEST(RGBTest, EqualityIsComponentWise) {
    EXPECT_EQ(RGB::white(), (RGB{1, 1, 1}));
    EXPECT_EQ(RGB::black(), (RGB{0, 0, 0}));
    // There is no tolerance: 0.999 * 255 = 254.7 would be written as FF, just like 1, yet the
    // colours are unequal.
    EXPECT_NE((RGB{1, 1, 1}), (RGB{1, 1, 0.999}));
    EXPECT_NE((RGB{0, 0, 1}), (RGB{1, 0, 0}));
}

} // namespace
} // namespace tarvel
