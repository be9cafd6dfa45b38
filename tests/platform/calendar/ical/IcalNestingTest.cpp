/*
 * Checks how deeply the components of an iCalendar text nest, as counted from its bytes. A
 * parameterized test compares the measured depth with a number worked out by hand, and a last test
 * pins the exact depth at which a text is refused.
 */
#include "platform/calendar/ical/IcalNesting.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct NestingCase {
    const char *name;
    QByteArray text;
    int depth;
};

class IcalNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(IcalNestingTest, CountsComponentsOnUnfoldedLines) {
    EXPECT_EQ(IcalNesting::depth(GetParam().text), GetParam().depth);
}

QByteArray repeated(const QByteArray &line, int times) {
    QByteArray text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// The deepest point counts, not the number of BEGIN lines. In FoldedAndLowerCase the folds inside
// BEG/IN and b/egin vanish, so four components stand open and the depth is 4. The text with a NUL
// is given its length, since a QByteArray made from the bare literal would end there.
const NestingCase kCases[] = {
    {"Event",
     "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nBEGIN:VALARM\r\nEND:VALARM\r\nEND:VEVENT\r\n"
     "BEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
     3},
    {"SiblingsDoNotAddUp",
     "BEGIN:VCALENDAR\r\n" + repeated("BEGIN:VEVENT\r\nEND:VEVENT\r\n", 100) + "END:VCALENDAR\r\n",
     2},
    {"FoldedAndLowerCase", "BEGIN:VCALENDAR\r\nBEG\r\n IN:X\r\nb\r\n\tegin:Y\r\nbegin:Z\n", 4},
    {"ValuesAndLongerNamesAreNoComponents",
     "BEGIN:VCALENDAR\r\nSUMMARY:BEGIN:X\r\nBEGINX:Y\r\nDESCRIPTION:a\r\n BEGIN:X\r\n", 1},
    {"ParametersStillCount", "BEGIN;X=1:VCALENDAR\nBEGIN:X\n", 2},
    {"StrayEndsDoNotGoNegative", "END:X\r\nEND:Y\r\nBEGIN:A\r\nBEGIN:B\r\n", 2},
    {"TheParserStopsAtNul", QByteArray("BEGIN:A\nBEGIN:B\n\0BEGIN:C\nBEGIN:D\n", 32), 2},
    {"StopsCountingPastTheLimit", repeated("BEGIN:X\r\n", 300'000), IcalNesting::maxDepth + 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, IcalNestingTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The limit is inclusive: maxDepth open components pass, one more does not.
TEST(IcalNestingLimitTest, RealFilesAreWithinTheLimitAndAHostileOneIsNot) {
    EXPECT_FALSE(IcalNesting::isTooDeep(repeated("BEGIN:X\r\n", IcalNesting::maxDepth)));
    EXPECT_TRUE(IcalNesting::isTooDeep(repeated("BEGIN:X\r\n", IcalNesting::maxDepth + 1)));
}

} // namespace
} // namespace tarvel
