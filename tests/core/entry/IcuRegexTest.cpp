/*
 * Exercises the IcuRegex wrapper: compile() returns an empty optional for a bad pattern, and a
 * compiled regex then searches, lists or replaces matches. Ranges are half-open and count UTF-16
 * code units, with group 0 as the whole match, so they fit a QString directly.
 */
#include "core/entry/IcuRegex.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(IcuRegexTest, InvalidPatternDoesNotCompile) {
    EXPECT_FALSE(IcuRegex::compile(QStringLiteral("(unclosed")).has_value());
    // The brackets balance here, but the lower repeat bound is above the upper one, which is an
    // error too.
    EXPECT_FALSE(IcuRegex::compile(QStringLiteral("a{2,1}")).has_value());
}

TEST(IcuRegexTest, GroupsCarryUtf16Ranges) {
    // (x)? takes no part in "12 h". Its slot stays as an empty optional, so (h) keeps index 3.
    const auto regex = IcuRegex::compile(QStringLiteral(R"((\d+)(x)?\s*(h))"));
    ASSERT_TRUE(regex.has_value());
    // The emoji takes two code units, as in QString.
    const auto match = regex->firstMatch(QStringLiteral("\U0001F600 12 h and 3h"));
    ASSERT_TRUE(match.has_value());
    ASSERT_EQ(match->groups.size(), 4);
    EXPECT_EQ(match->whole(), (IcuRegex::Group{3, 7, QStringLiteral("12 h")}));
    EXPECT_EQ(match->groups[1], (IcuRegex::Group{3, 5, QStringLiteral("12")}));
    EXPECT_FALSE(match->groups[2].has_value());
    EXPECT_EQ(match->groups[3], (IcuRegex::Group{6, 7, QStringLiteral("h")}));
}

TEST(IcuRegexTest, CaseIsAFlag) {
    const auto insensitive = IcuRegex::compile(QStringLiteral("[A-Z]at"));
    const auto sensitive = IcuRegex::compile(QStringLiteral("[A-Z]at"), IcuRegex::Case::Sensitive);
    ASSERT_TRUE(insensitive && sensitive);
    EXPECT_TRUE(insensitive->isFoundIn(QStringLiteral("the cat")));
    EXPECT_FALSE(sensitive->isFoundIn(QStringLiteral("the cat")));
    EXPECT_TRUE(sensitive->isFoundIn(QStringLiteral("the Cat")));
}

// ICU syntax the parser relies on: \uXXXX escapes, lookahead, simple word boundaries.
TEST(IcuRegexTest, ReadsIcuSyntax) {
    const auto marker = IcuRegex::compile(QStringLiteral(R"(@\s*([^\u2063]+?)\s*(?=\u2063|$))"));
    ASSERT_TRUE(marker.has_value());
    const auto match = marker->firstMatch(QStringLiteral("a @ cafe luna \u2063 rest"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->groups[1]->text, QStringLiteral("cafe luna"));

    const auto word = IcuRegex::compile(QStringLiteral(R"(\btue\b)"));
    ASSERT_TRUE(word.has_value());
    EXPECT_TRUE(word->isFoundIn(QStringLiteral("tue.")));
    EXPECT_FALSE(word->isFoundIn(QStringLiteral("tuesday")));
}

TEST(IcuRegexTest, ReplacesWithTemplate) {
    // The (?!:) spares "at 5:30", which already has minutes. $1 keeps the typed case, and the two
    // spaces after "AT" shrink to the template's one.
    const auto regex = IcuRegex::compile(QStringLiteral(R"(\b(at|@)\s+(\d{1,2})\b(?!:))"));
    ASSERT_TRUE(regex.has_value());
    EXPECT_EQ(
        regex->replaceAll(QStringLiteral("at 3 or AT  4 or at 5:30"), QStringLiteral("$1 $2:00")),
        QStringLiteral("at 3:00 or AT 4:00 or at 5:30"));
    EXPECT_EQ(regex->replaceAll(QStringLiteral("nothing"), QStringLiteral("$1")),
              QStringLiteral("nothing"));
}

TEST(IcuRegexTest, AllMatchesInOrder) {
    const auto regex = IcuRegex::compile(QStringLiteral(R"(\d+)"));
    ASSERT_TRUE(regex.has_value());
    const auto matches = regex->allMatches(QStringLiteral("1 22 333"));
    ASSERT_EQ(matches.size(), 3);
    EXPECT_EQ(matches[2].whole(), (IcuRegex::Group{5, 8, QStringLiteral("333")}));
    EXPECT_TRUE(regex->allMatches(QStringLiteral("none")).isEmpty());
}

} // namespace
} // namespace tarvel
