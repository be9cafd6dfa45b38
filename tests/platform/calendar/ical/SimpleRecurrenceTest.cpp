/*
 * Compares the dates SimpleRecurrence works out itself with those libical gives for the same rule
 * and start, over three years. parse returns either a rule or an empty result, which leaves the
 * rule to libical; the second suite covers that answer. forEach walks a date range and hands its
 * dates to a callback, and the first suite runs it twice, from the start and from a later day.
 */
#include "platform/calendar/ical/SimpleRecurrence.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct RuleCase {
    const char *name;
    const char *rule;
    // Lies on the rule itself in each of kRules, since parse refuses a start off the rule.
    QDate start;
};

// Each rule's dates must match libical's own expansion, from its start to years later.
const RuleCase kRules[] = {
    {"Daily", "FREQ=DAILY", QDate(2024, 2, 27)},
    {"DailyEveryThird", "FREQ=DAILY;INTERVAL=3;COUNT=40", QDate(2024, 2, 27)},
    {"DailyUntil", "FREQ=DAILY;UNTIL=20240310", QDate(2024, 2, 27)},
    {"Weekly", "FREQ=WEEKLY", QDate(2024, 3, 4)},
    {"WeeklyCount", "FREQ=WEEKLY;COUNT=10;BYDAY=MO", QDate(2024, 3, 4)},
    {"WeeklySeveralDaysMidWeek", "FREQ=WEEKLY;COUNT=25;BYDAY=MO,WE,FR", QDate(2024, 3, 6)},
    {"WeeklySundayStartsWeek", "FREQ=WEEKLY;INTERVAL=2;COUNT=30;BYDAY=SU,TU,SA;WKST=SU",
     QDate(2024, 3, 5)},
    {"WeeklyEveryOtherWithMondayStart", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU", QDate(2024, 3, 5)},
    {"WeeklyAcrossYearEnd", "FREQ=WEEKLY;COUNT=8;BYDAY=TH,FR", QDate(2024, 12, 19)},
    {"WeeklyLeapDay", "FREQ=WEEKLY;INTERVAL=3;COUNT=50", QDate(2024, 2, 29)},
};

class SimpleRecurrenceTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SimpleRecurrenceTest, MatchesLibical) {
    const RuleCase &c = GetParam();
    const auto rule = SimpleRecurrence::parse(c.rule, c.start);
    ASSERT_TRUE(rule);
    const QDate end = c.start.addYears(3);
    const QList<QDate> expected = SimpleRecurrence::referenceDates(c.rule, c.start, end);
    ASSERT_FALSE(expected.isEmpty());
    QList<QDate> dates;
    rule->forEach(c.start, end, [&](QDate d) {
        dates.append(d);
        return true;
    });
    // forEach may run past UNTIL, so the dates after it are cut here; COUNT gets no such help and
    // must be kept by the walk itself.
    if (rule->until()) {
        const QDate until = rule->until()->date;
        dates.erase(std::remove_if(dates.begin(), dates.end(), [&](QDate d) { return d > until; }),
                    dates.end());
    }
    EXPECT_EQ(dates, expected);
    // Needs each counted rule to end inside the three years, or expected would stop short of the
    // last date: the longest, 50 dates 3 weeks apart, spans 49 * 21 = 1029 days.
    if (rule->lastDate()) {
        EXPECT_EQ(*rule->lastDate(), expected.last());
    }

    // Seeking into the middle gives the same tail, at most one period early.
    const QDate middle = c.start.addDays(200);
    QList<QDate> tail;
    rule->forEach(middle, end, [&](QDate d) {
        tail.append(d);
        return true;
    });
    QList<QDate> expectedTail;
    for (QDate d : expected) {
        if (d >= middle) expectedTail.append(d);
    }
    // A seek may begin early but not late. COUNT still runs from the rule's start: 40 dates 3 days
    // apart end 117 days in, so nothing may come from day 200 on.
    while (!tail.isEmpty() && tail.first() < middle)
        tail.removeFirst();
    // This tail was not cut at UNTIL, so only rules without one are compared.
    if (!rule->until()) {
        EXPECT_EQ(tail, expectedTail);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, SimpleRecurrenceTest, ::testing::ValuesIn(kRules),
                         [](const auto &info) { return std::string(info.param.name); });

struct OtherCase {
    const char *name;
    const char *rule;
    QDate start;
};

// An unknown frequency gives the same empty result as a valid rule that is too complex. 4 March
// 2024 is a Monday, which puts the start off the Tuesday rule.
const OtherCase kLeftToLibical[] = {
    {"Monthly", "FREQ=MONTHLY;BYMONTHDAY=15", QDate(2024, 3, 15)},
    {"DailyFilteredByDay", "FREQ=DAILY;BYDAY=MO,TU", QDate(2024, 3, 4)},
    {"NumberedWeekday", "FREQ=WEEKLY;BYDAY=2MO", QDate(2024, 3, 4)},
    {"StartOffTheRule", "FREQ=WEEKLY;BYDAY=TU", QDate(2024, 3, 4)},
    {"SetPosition", "FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=1", QDate(2024, 3, 4)},
    {"ByHour", "FREQ=DAILY;BYHOUR=9,17", QDate(2024, 3, 4)},
    {"Garbage", "FREQ=SOMETIMES", QDate(2024, 3, 4)},
};

class SimpleRecurrenceOtherTest : public ::testing::TestWithParam<OtherCase> {};

TEST_P(SimpleRecurrenceOtherTest, IsLeftToLibical) {
    EXPECT_FALSE(SimpleRecurrence::parse(GetParam().rule, GetParam().start));
}

INSTANTIATE_TEST_SUITE_P(Rules, SimpleRecurrenceOtherTest, ::testing::ValuesIn(kLeftToLibical),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
