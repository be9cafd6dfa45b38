/*
 * Runs recurrence rules through RuleBounds and checks two answers: whether a rule may go to
 * libical, and how many instances it has in the year from its start. Rules arrive already parsed
 * by libical, along with the date they start on. The parameterized cases and the zone cases use a
 * new RuleBounds each, while the file test keeps one object, so that the days its walks spend add
 * up until it refuses.
 */
#include "platform/calendar/ical/RuleBounds.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct RuleCase {
    const char *name;
    const char *rule;
    QDate start;
    bool bounded;
};

class RuleBoundsTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleBoundsTest, GivesLibicalOnlyRulesWithAnInstanceSoon) {
    const RuleCase &c = GetParam();
    RuleBounds bounds;
    EXPECT_EQ(bounds.canBound(icalrecurrencetype_from_string(c.rule), c.start), c.bounded);
}

// Some refusals show only when the rule is stepped through. 1 January 2024 is a Monday, so steps
// of 7 days land on Mondays and BYDAY=TU never matches; steps of 4 years from 2023 give 2027 and
// 2031, never a leap year; seconds 0 and 30 make two instances a minute, so position 3 stays
// empty. Among the accepted, 2100 is no leap year, so the leap day after March 2097 comes in 2104.
const RuleCase kRuleCases[] = {
    // Parts no step reaches.
    {"LeapSecond", "FREQ=SECONDLY;BYSECOND=60", QDate(2024, 1, 1), false},
    {"LeapSecondCounted", "FREQ=SECONDLY;BYSECOND=60;COUNT=3", QDate(2024, 1, 1), false},
    {"LeapSecondOfADay", "FREQ=DAILY;BYHOUR=9;BYSECOND=60", QDate(2024, 1, 1), false},
    {"FifthMondayOnThe1st", "FREQ=MONTHLY;BYDAY=5MO;BYMONTHDAY=1", QDate(2024, 1, 1), false},
    {"SeventhMonday", "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=7", QDate(2024, 1, 1), false},
    {"February30", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", QDate(2024, 1, 1), false},
    {"April31", "FREQ=YEARLY;BYMONTH=4,6;BYMONTHDAY=31,-31", QDate(2024, 1, 1), false},
    {"TuesdaysStepsFromAMonday", "FREQ=DAILY;INTERVAL=7;BYDAY=TU", QDate(2024, 1, 1), false},
    {"LeapDaysEveryFourYearsFromACommonYear", "FREQ=YEARLY;INTERVAL=4;BYMONTH=2;BYMONTHDAY=29",
     QDate(2023, 1, 1), false},
    {"Week20InJanuary", "FREQ=YEARLY;BYWEEKNO=20;BYMONTH=1", QDate(2024, 1, 1), false},
    {"SubDailyPosition", "FREQ=MINUTELY;BYSECOND=0,30;BYSETPOS=3", QDate(2024, 1, 1), false},
    {"SecondlyInFebruary", "FREQ=SECONDLY;BYMONTH=2", QDate(2024, 1, 1), false},
    // Parts RFC 5545 forbids for the frequency.
    {"WeekNumberOfAMonthlyRule", "FREQ=MONTHLY;BYWEEKNO=3", QDate(2024, 1, 1), false},
    {"OrdinalDayOfAWeeklyRule", "FREQ=WEEKLY;BYDAY=2MO", QDate(2024, 1, 1), false},
    // Rare, but each has an instance within a few years.
    {"LeapDayFromTheCenturyBefore", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", QDate(2097, 3, 1), true},
    {"FifthMonday", "FREQ=MONTHLY;BYDAY=5MO", QDate(2024, 2, 1), true},
    {"FridayThe13th", "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13", QDate(2024, 1, 1), true},
    {"LastWorkday", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", QDate(2024, 1, 1), true},
    {"FirstMondayOfWeek53", "FREQ=YEARLY;BYWEEKNO=53;BYDAY=MO", QDate(2021, 1, 5), true},
    {"LastDayOfTheYear", "FREQ=YEARLY;BYYEARDAY=-1", QDate(2024, 1, 1), true},
    {"SecondSundayOfMarchAsDaysOfTheMonth",
     "FREQ=YEARLY;BYMONTH=3;BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14", QDate(2024, 1, 1), true},
    {"EveryTwentyYears", "FREQ=YEARLY;INTERVAL=20", QDate(2024, 5, 17), true},
    {"TwiceADay", "FREQ=DAILY;BYHOUR=9,21", QDate(2010, 1, 1), true},
    {"EveryHalfMinute", "FREQ=SECONDLY;BYSECOND=0,30", QDate(2024, 1, 1), true},
    {"HourlyOnTheHalfHour", "FREQ=HOURLY;BYMINUTE=30", QDate(2024, 1, 1), true},
};
INSTANTIATE_TEST_SUITE_P(Cases, RuleBoundsTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A file of many rules that never match costs what our walk may spend on one file: the
// walk then stops judging, and the rules after it are refused too.
TEST(RuleBoundsFileTest, AFileSpendsItsDaysOnce) {
    RuleBounds bounds;
    const icalrecurrencetype never =
        icalrecurrencetype_from_string("FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30");
    const icalrecurrencetype daily = icalrecurrencetype_from_string("FREQ=DAILY");
    int judged = 0;
    // The rule without a match goes first, so its walk is paid for before the daily rule is asked;
    // the loop ends once the daily rule is refused too. The kDaysPerFile limit only keeps the loop
    // finite if that never happens.
    while (judged < RuleBounds::kDaysPerFile && !bounds.canBound(never, QDate(2024, 1, 1)) &&
           bounds.canBound(daily, QDate(2024, 1, 1)))
        ++judged;
    EXPECT_LT(judged, RuleBounds::kDaysPerFile / 365);
    EXPECT_FALSE(bounds.canBound(daily, QDate(2024, 1, 1)));
}

TEST(RuleBoundsZoneTest, AZonePartChangesTheOffsetAFewTimesAYear) {
    const struct {
        const char *rule;
        QDate start;
        // Empty means no count is given, as for the daily and minutely rules; 0 is a real answer,
        // for a rule that matches no date.
        std::optional<int> changes;
    } cases[] = {
        {"FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", QDate(1970, 10, 25), 1},
        {"FREQ=MONTHLY;BYDAY=-1SU", QDate(1970, 1, 1), 12},
        {"FREQ=YEARLY;BYYEARDAY=1,2,3,4,5,6,7,8,9,10,11,12,13", QDate(1970, 1, 1), 13},
        {"FREQ=DAILY", QDate(1970, 1, 1), std::nullopt},
        {"FREQ=MINUTELY", QDate(1601, 1, 1), std::nullopt},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", QDate(1970, 1, 1), 0},
    };
    // The first case starts on its own first instance, Sunday 25 October 1970; the next, 31
    // October 1971, falls outside the year, which leaves 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        RuleBounds bounds;
        EXPECT_EQ(bounds.instancesInFirstYear(icalrecurrencetype_from_string(c.rule), c.start),
                  c.changes);
    }
}

} // namespace
} // namespace tarvel
