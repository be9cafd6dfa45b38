/*
 * Runs DateDetector over short English phrases at a given moment and compares each match it
 * returns: the words it covers, the instant, and the flags that come with it. The table kCases
 * feeds one parameterized test, which builds a calendar for the row, checks the number of matches
 * and then walks them in parallel with the expected ones. Separate tests look at what the table
 * does not compare: raw UTF-16 offsets, hasDay, and the typed day and clock kept beside an instant
 * that daylight saving has moved. The tests share only constants, and an expected date holds only
 * for the now, zone and first weekday it is paired with.
 */
#include "core/entry/DateDetector.h"

#include "DateTestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvel {
namespace {

using test::iso;
using test::kNewYork;
using test::kTuesdayMorning;
using test::moment;

// One match as a row expects it. The defaults describe a plain day without a clock, and the
// initializers are positional, so a row that needs a late field has to spell out those before it:
// "friday" passes false and 0 to reach fromWeekday. A field inserted in the middle would shift the
// values of the rows after it.
struct Expected {
    const char *phrase; // the matched text
    // Compared as text with what iso() returns, so the offset has to follow New York's daylight
    // saving: in OrdinalSkipsShortMonths "the 30th" passes over February and lands on March 30
    // 2027 at -04:00, although its now is at -05:00.
    const char *date;
    // Tells a filled-in noon from a typed one. "today" and "noon" both stand at 12:00 on Dec 22,
    // but only the second one has a time. A meal beside a day counts as a time too: "lunch
    // tomorrow" is true.
    bool hasTime = false;
    // Minutes here, seconds in the match. A day range counts elapsed time and not 24 hours per
    // day: Mar 7 to 9, 2026 includes the 23-hour Mar 8, so 24 + 23 + 24 = 71 hours, while Jan
    // 20-22 is 3 * 1440 minutes. With a clock beside it, as in "Jan 20-22 at 9am", the range is
    // expected to carry 0.
    int durationMinutes = 0;
    // Set where a weekday's name alone decides the day, with or without "this" or "next". "Monday,
    // Dec 28" expects false, because there the calendar date decides.
    bool fromWeekday = false;
    // Does not say that the hours in date are still as typed. "tomorrow 2-4" gives 02:00, but in
    // "tonight 7-9" the word has already moved the start to 19:00, and the flag is set for both.
    // "9:30-10" is no such span, since its start has minutes.
    bool bareHourSpan = false;
};

// A phrase with its complete result. An empty matches list is a claim of its own: the detector
// must find nothing in that text. Since now stands before firstWeekday, a row that wants Monday
// weeks has to give its now as well.
struct DetectCase {
    const char *name;
    const char *text;
    std::vector<Expected> matches;
    // The anchor of the relative phrases, and also what picks a missing year or month: on Dec 22
    // "Dec 3" has passed and goes to 2027, "dec 22" is today and stays in 2026, and "the 1st"
    // becomes Jan 1.
    const char *now = kTuesdayMorning;
    // Decides which week "next" means. Sunday Dec 27 2026 opens a week when weeks start on Sunday,
    // so its own Friday is Jan 1 and "next friday" is Jan 8. With Monday first the same Sunday
    // closes its week, and "next friday" is Jan 1.
    Qt::DayOfWeek firstWeekday = Qt::Sunday;
};

// Dates without a time stand at noon. Worked out by hand from Tuesday Dec 22 2026, 10:00.
const DetectCase kCases[] = {
    // Relative days.
    {"Today", "today", {{"today", "2026-12-22T12:00:00-05:00"}}},
    {"Tomorrow", "see you tomorrow!", {{"tomorrow", "2026-12-23T12:00:00-05:00"}}},
    {"Yesterday", "Yesterday", {{"Yesterday", "2026-12-21T12:00:00-05:00"}}},
    {"Tonight", "tonight", {{"tonight", "2026-12-22T20:00:00-05:00", true}}},
    {"InDays", "in 3 days", {{"in 3 days", "2026-12-25T12:00:00-05:00"}}},
    {"InWeeks", "in 2 weeks", {{"in 2 weeks", "2027-01-05T12:00:00-05:00"}}},
    {"InAWeek", "in a week", {{"in a week", "2026-12-29T12:00:00-05:00"}}},
    {"InDaysSpeltOut", "in two days", {{"in two days", "2026-12-24T12:00:00-05:00"}}},
    {"DayAfterTomorrow",
     "the day after tomorrow",
     {{"the day after tomorrow", "2026-12-24T12:00:00-05:00"}}},
    {"DayBeforeYesterday",
     "day before yesterday",
     {{"day before yesterday", "2026-12-20T12:00:00-05:00"}}},
    {"WeekFromToday", "a week from today", {{"a week from today", "2026-12-29T12:00:00-05:00"}}},
    {"DaysFromTomorrow",
     "3 days from tomorrow",
     {{"3 days from tomorrow", "2026-12-26T12:00:00-05:00"}}},
    {"CountWithoutFromIsNoDay", "two weeks", {}},
    {"ThisEvening", "this evening", {{"this evening", "2026-12-22T12:00:00-05:00"}}},
    {"ThisEveningReadsBareClock",
     "this evening at 7:00",
     {{"this evening at 7:00", "2026-12-22T19:00:00-05:00", true}}},
    {"ThisAlone", "this", {}},

    // Weekdays: the coming one, today's a week ahead; "next" is next week's.
    {"Weekday", "friday", {{"friday", "2026-12-25T12:00:00-05:00", false, 0, true}}},
    {"TodaysWeekdayIsAWeekAhead",
     "Tuesday",
     {{"Tuesday", "2026-12-29T12:00:00-05:00", false, 0, true}}},
    {"ThisWeekday", "this friday", {{"this friday", "2026-12-25T12:00:00-05:00", false, 0, true}}},
    {"NextWeekday", "next friday", {{"next friday", "2027-01-01T12:00:00-05:00", false, 0, true}}},
    {"NextWeekdayFromSundayInSundayWeeks",
     "next friday",
     {{"next friday", "2027-01-08T12:00:00-05:00", false, 0, true}},
     "2026-12-27T10:00:00-05:00"},
    {"NextWeekdayFromSundayInMondayWeeks",
     "next friday",
     {{"next friday", "2027-01-01T12:00:00-05:00", false, 0, true}},
     "2026-12-27T10:00:00-05:00",
     Qt::Monday},
    {"WeekdayWithDate", "Monday, Dec 28", {{"Monday, Dec 28", "2026-12-28T12:00:00-05:00"}}},

    // Calendar dates; without a year, the next such day.
    {"MonthDayPassedIsNextYear", "Dec 3", {{"Dec 3", "2027-12-03T12:00:00-05:00"}}},
    {"MonthDayTodayIsToday", "dec 22", {{"dec 22", "2026-12-22T12:00:00-05:00"}}},
    {"MonthDayAhead", "Jan 5", {{"Jan 5", "2027-01-05T12:00:00-05:00"}}},
    {"DayMonth", "3 Dec", {{"3 Dec", "2027-12-03T12:00:00-05:00"}}},
    {"DayOfMonth", "the 3rd of December", {{"the 3rd of December", "2027-12-03T12:00:00-05:00"}}},
    {"FullMonthOrdinal", "December 31st", {{"December 31st", "2026-12-31T12:00:00-05:00"}}},
    {"MonthWithDot", "Dec. 24", {{"Dec. 24", "2026-12-24T12:00:00-05:00"}}},
    {"WithYear", "Dec 3 2025", {{"Dec 3 2025", "2025-12-03T12:00:00-05:00"}}},
    {"WithCommaYear", "December 3rd, 2026", {{"December 3rd, 2026", "2026-12-03T12:00:00-05:00"}}},
    {"LeapDayWithoutYear", "Feb 29", {{"Feb 29", "2028-02-29T12:00:00-05:00"}}},
    {"NumericMonthFirst", "12/3", {{"12/3", "2027-12-03T12:00:00-05:00"}}},
    {"NumericAhead", "1/2", {{"1/2", "2027-01-02T12:00:00-05:00"}}},
    {"NumericWithYear", "12/3/2026", {{"12/3/2026", "2026-12-03T12:00:00-05:00"}}},
    {"NumericWithShortYear", "12/3/26", {{"12/3/26", "2026-12-03T12:00:00-05:00"}}},
    {"Iso", "2026-12-03", {{"2026-12-03", "2026-12-03T12:00:00-05:00"}}},
    {"OrdinalLaterThisMonth", "on the 31st", {{"the 31st", "2026-12-31T12:00:00-05:00"}}},
    {"OrdinalTodayIsToday", "the 22nd", {{"the 22nd", "2026-12-22T12:00:00-05:00"}}},
    {"OrdinalPassedIsNextMonth", "the 1st", {{"the 1st", "2027-01-01T12:00:00-05:00"}}},
    {"OrdinalSkipsShortMonths",
     "the 30th",
     {{"the 30th", "2027-03-30T12:00:00-04:00"}},
     "2027-01-31T10:00:00-05:00"},
    {"OrdinalNeedsItsEnding", "the 5 of us", {}},

    // Day ranges of one month carry their days.
    {"DayRange", "Jan 20-22", {{"Jan 20-22", "2027-01-20T12:00:00-05:00", false, 3 * 1440}}},
    {"DayRangeSpaced",
     "dec 28 - 30",
     {{"dec 28 - 30", "2026-12-28T12:00:00-05:00", false, 3 * 1440}}},
    {"DayRangeWithYear",
     "Mar 7 to 9, 2026",
     {{"Mar 7 to 9, 2026", "2026-03-07T12:00:00-05:00", false, 71 * 60}}},
    {"DayRangeWithTime",
     "Jan 20-22 at 9am",
     {{"Jan 20-22 at 9am", "2027-01-20T09:00:00-05:00", true}}},
    {"DayRangeBackwards", "dec 30-2", {}},
    {"DayRangePastTheMonth", "Feb 27-30", {}},

    // Times alone are today, past or not.
    {"Clock", "12:30", {{"12:30", "2026-12-22T12:30:00-05:00", true}}},
    {"ClockWithSeconds", "12:30:15", {{"12:30:15", "2026-12-22T12:30:00-05:00", true}}},
    {"Am", "9am", {{"9am", "2026-12-22T09:00:00-05:00", true}}},
    {"SpacedAm", "9 AM", {{"9 AM", "2026-12-22T09:00:00-05:00", true}}},
    {"Pm", "9:30pm", {{"9:30pm", "2026-12-22T21:30:00-05:00", true}}},
    {"ShortA", "9a", {{"9a", "2026-12-22T09:00:00-05:00", true}}},
    {"ShortP", "9p", {{"9p", "2026-12-22T21:00:00-05:00", true}}},
    {"DottedAm", "9 a.m.", {{"9 a.m.", "2026-12-22T09:00:00-05:00", true}}},
    {"DottedPm", "9:15p.m.", {{"9:15p.m.", "2026-12-22T21:15:00-05:00", true}}},
    {"Noon", "noon", {{"noon", "2026-12-22T12:00:00-05:00", true}}},
    {"Midnight", "midnight", {{"midnight", "2026-12-22T00:00:00-05:00", true}}},
    {"TwelveAm", "12am", {{"12am", "2026-12-22T00:00:00-05:00", true}}},
    {"TwelvePm", "12pm", {{"12pm", "2026-12-22T12:00:00-05:00", true}}},
    {"AtClock", "at 3:00", {{"3:00", "2026-12-22T03:00:00-05:00", true}}},
    {"AtSignClock", "@ 3:00", {{"3:00", "2026-12-22T03:00:00-05:00", true}}},
    {"TwentyFourHour", "18:45", {{"18:45", "2026-12-22T18:45:00-05:00", true}}},
    {"DottedWithHalf", "10.30am", {{"10.30am", "2026-12-22T10:30:00-05:00", true}}},
    {"DottedWithoutHalf", "10.30", {}},

    // Day and time, either order.
    {"WeekdayClock",
     "tuesday 12:30",
     {{"tuesday 12:30", "2026-12-29T12:30:00-05:00", true, 0, true}}},
    {"TomorrowAt", "tomorrow at 5pm", {{"tomorrow at 5pm", "2026-12-23T17:00:00-05:00", true}}},
    {"TimeThenDay", "5pm tomorrow", {{"5pm tomorrow", "2026-12-23T17:00:00-05:00", true}}},
    {"TimeOnWeekday",
     "5pm on friday",
     {{"5pm on friday", "2026-12-25T17:00:00-05:00", true, 0, true}}},
    {"NextWeekdayTime",
     "next friday 9am",
     {{"next friday 9am", "2027-01-01T09:00:00-05:00", true, 0, true}}},
    {"DateYearTime",
     "Dec 3 2025 9:30AM",
     {{"Dec 3 2025 9:30AM", "2025-12-03T09:30:00-05:00", true}}},
    {"DateCommaTime", "Dec 24, 7pm", {{"Dec 24, 7pm", "2026-12-24T19:00:00-05:00", true}}},
    {"TonightAtBareClock",
     "tonight at 8:00",
     {{"tonight at 8:00", "2026-12-22T20:00:00-05:00", true}}},
    {"ClockTonight", "7pm tonight", {{"7pm tonight", "2026-12-22T19:00:00-05:00", true}}},
    {"UpperCase", "TOMORROW AT 5PM", {{"TOMORROW AT 5PM", "2026-12-23T17:00:00-05:00", true}}},
    {"PartOfDay",
     "saturday night",
     {{"saturday night", "2026-12-26T12:00:00-05:00", false, 0, true}}},
    {"EveningReadsBareClock",
     "friday evening at 7:00",
     {{"friday evening at 7:00", "2026-12-25T19:00:00-05:00", true, 0, true}}},
    {"MorningKeepsBareClock",
     "tomorrow morning 7:00",
     {{"tomorrow morning 7:00", "2026-12-23T07:00:00-05:00", true}}},

    // Spans carry their length.
    {"SpanSharedPm", "2-4pm", {{"2-4pm", "2026-12-22T14:00:00-05:00", true, 120}}},
    {"SpanFromTo", "from 2 to 4pm", {{"2 to 4pm", "2026-12-22T14:00:00-05:00", true, 120}}},
    {"SpanClocks", "10:00-11:30", {{"10:00-11:30", "2026-12-22T10:00:00-05:00", true, 90}}},
    {"SpanBothHalves",
     "9am to 10:15am",
     {{"9am to 10:15am", "2026-12-22T09:00:00-05:00", true, 75}}},
    {"SpanAcrossNoon", "11-1pm", {{"11-1pm", "2026-12-22T11:00:00-05:00", true, 120}}},
    {"SpanAcrossMidnight", "10pm-1am", {{"10pm-1am", "2026-12-22T22:00:00-05:00", true, 180}}},
    {"SpanEndFollowsStart", "9am-5:30", {{"9am-5:30", "2026-12-22T09:00:00-05:00", true, 510}}},
    {"SpanEndsOnBareHour", "9:30-10", {{"9:30-10", "2026-12-22T09:30:00-05:00", true, 30}}},
    {"SpanEndsOnBareHourAfterHalf", "9am-5", {{"9am-5", "2026-12-22T09:00:00-05:00", true, 480}}},
    {"SpacedSpanEndsOnBareHour",
     "9:30 - 10",
     {{"9:30 - 10", "2026-12-22T09:30:00-05:00", true, 30}}},
    {"SpanToBareHourPastMidnight",
     "22:00 to 1",
     {{"22:00 to 1", "2026-12-22T22:00:00-05:00", true, 180}}},
    // Two bare hours beside a day, as typed: the parser reads their half of the day.
    {"BareHoursDashAfterDay",
     "tomorrow 2-4",
     {{"tomorrow 2-4", "2026-12-23T02:00:00-05:00", true, 120, false, true}}},
    {"BareHoursFromBeforeDay",
     "from 2 to 4 on friday",
     {{"2 to 4 on friday", "2026-12-25T02:00:00-05:00", true, 120, true, true}}},
    {"BareHoursAfterTonight",
     "tonight 7-9",
     {{"tonight 7-9", "2026-12-22T19:00:00-05:00", true, 120, false, true}}},
    {"BareHoursToNeedFrom", "tomorrow 2 to 4", {{"tomorrow", "2026-12-23T12:00:00-05:00"}}},
    {"BareHoursWithoutDay", "from 2 to 4", {}},
    {"ClockThenDayThenPart",
     "7:00 tomorrow evening",
     {{"7:00 tomorrow evening", "2026-12-23T19:00:00-05:00", true}}},
    {"SpanWithDayAndDash",
     "tomorrow 2\u20134pm",
     {{"tomorrow 2\u20134pm", "2026-12-23T14:00:00-05:00", true, 120}}},

    // Meals lead a day.
    {"LunchTomorrow", "lunch tomorrow", {{"lunch tomorrow", "2026-12-23T12:00:00-05:00", true}}},
    {"DinnerOnFriday",
     "Dinner on friday",
     {{"Dinner on friday", "2026-12-25T19:00:00-05:00", true, 0, true}}},
    {"MealWithTime",
     "lunch tomorrow at 1pm",
     {{"lunch tomorrow at 1pm", "2026-12-23T13:00:00-05:00", true}}},
    {"MealAlone", "lunch", {}},
    {"DinnerAtBareClockIsEvening",
     "dinner at 7:00",
     {{"dinner at 7:00", "2026-12-22T19:00:00-05:00", true}}},
    {"LunchAtClockThenDay",
     "lunch 1:30 tomorrow",
     {{"lunch 1:30 tomorrow", "2026-12-23T13:30:00-05:00", true}}},
    {"BreakfastKeepsMorning",
     "breakfast at 7:30",
     {{"breakfast at 7:30", "2026-12-22T07:30:00-05:00", true}}},
    {"DinnerWithHalfOfDay",
     "dinner at 6am",
     {{"dinner at 6am", "2026-12-22T06:00:00-05:00", true}}},

    // Left alone.
    {"Names", "Jorv Grits Green Door", {}},
    {"MonthNameAlone", "Lunch with May", {}},
    {"MonthNameBeforeTime", "Call Jan 5pm", {{"5pm", "2026-12-22T17:00:00-05:00", true}}},
    {"Versions", "v2.3 and 1.2.3", {}},
    {"Percent", "50%", {}},
    {"ImpossibleDate", "Feb 30", {}},
    {"ImpossibleDateWithYear", "Feb 29 2027", {}},
    {"ImpossibleTime", "25:12", {}},
    {"ImpossibleMinutes", "12:60", {}},
    {"ImpossibleNumericDate", "13/45 24/7", {}},
    {"PhoneNumber", "555-1234", {}},
    {"BareNumbers", "room 5 a", {}},
    {"BareSpan", "1-2 people", {}},
    {"WeekdayInApostropheWords", "c'monday friday's o\u2019sunday", {}},
    {"DateInsidePath", "a/12/3/b", {}},
    {"HugeOffset", "in 99999 days", {}},

    // Several in text order, with UTF-16 positions.
    {"TwoMatches",
     "Dec 3 and 5pm",
     {{"Dec 3", "2027-12-03T12:00:00-05:00"}, {"5pm", "2026-12-22T17:00:00-05:00", true}}},
    {"AfterSurrogatePair", "\U0001F600 tomorrow", {{"tomorrow", "2026-12-23T12:00:00-05:00"}}},
};

class DateDetectorTest : public ::testing::TestWithParam<DetectCase> {};

// The count is asserted before the loop, so an extra match fails the case and c.matches[i] cannot
// run past its end. Comparing by position also demands text order: "Dec 3 and 5pm" expects the
// date first and the time second.
TEST_P(DateDetectorTest, FindsTheDates) {
    const DetectCase &c = GetParam();
    const UserCalendar calendar(QTimeZone(kNewYork), c.firstWeekday, QStringLiteral("en_US"));
    const QString text = QString::fromUtf8(c.text);
    const QList<DateDetector::Match> found = DateDetector(moment(c.now), calendar).matches(text);
    ASSERT_EQ(found.size(), qsizetype(c.matches.size()));
    for (qsizetype i = 0; i < found.size(); ++i) {
        const DateDetector::Match &match = found[i];
        const Expected &want = c.matches[size_t(i)];
        // Cutting the text checks start and length together and shows which small words belong to
        // a match. The "at" of "at 3:00" and the "from" of "from 2 to 4pm" stay outside, while the
        // "at" inside "tomorrow at 5pm" is covered.
        EXPECT_EQ(text.mid(match.start, match.length).toStdString(), want.phrase);
        // iso() converts to New York time first, so this compares instants whatever zone the match
        // carries. It returns a std::string, which makes the comparison one of characters and not
        // of pointers. Typed seconds are expected to be dropped: "12:30:15" gives 12:30:00.
        EXPECT_EQ(iso(match.date, kNewYork), want.date);
        EXPECT_EQ(match.hasTime, want.hasTime);
        EXPECT_EQ(match.durationSeconds, want.durationMinutes * 60LL);
        EXPECT_EQ(match.fromWeekday, want.fromWeekday);
        EXPECT_EQ(match.bareHourSpan, want.bareHourSpan);
    }
}

// The lambda puts the row's name into the test name, as in
// Phrases/DateDetectorTest.FindsTheDates/Tonight. Without it the rows would be numbered, and the
// numbers would move with each inserted row. googletest accepts only unique names made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Phrases, DateDetectorTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The table checks positions only through the text they cut out; here the numbers themselves are
// pinned. Counting code points would give a start of 2, counting UTF-8 bytes a start of 5.
TEST(DateDetectorRangeTest, CountsUtf16CodeUnits) {
    const UserCalendar calendar(QTimeZone(kNewYork), Qt::Sunday, QStringLiteral("en_US"));
    const QString text = QStringLiteral("\U0001F600 tomorrow");
    const auto found = DateDetector(moment(kTuesdayMorning), calendar).matches(text);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].start, 3); // the emoji is two code units, then a space
    EXPECT_EQ(found[0].length, 8);
}

// A time in the spring-forward gap moves forward, as the user's calendar places it; the day
// and the clock stay as typed. Santiago's daylight saving starts at midnight.
TEST(DateDetectorDaylightSavingTest, TimeInTheGapMovesForward) {
    // Here date is the instant after the move, while day and time hold what was typed. New York
    // skips from 2:00 to 3:00 on Mar 8 2026, so 2:30 becomes 3:30 at -04:00, the same instant as
    // 2:30 at -05:00 would be, and time stays 2:30.
    struct GapCase {
        const char *zone;
        const char *now;
        const char *text;
        const char *date;
        QDate day;
        QTime time;
    };
    // In Santiago the gap swallows the start of the day: Sep 6 2026 begins at 1:00, so a day
    // cannot be taken to have a midnight there. The braced list lives as long as the loop, which
    // keeps the reference c valid.
    for (const GapCase &c :
         {GapCase{kNewYork, "2026-03-07T10:00:00-05:00", "sunday 2:30am",
                  "2026-03-08T03:30:00-04:00", QDate(2026, 3, 8), QTime(2, 30)},
          GapCase{"America/Santiago", "2026-09-05T10:00:00-04:00", "tomorrow 0:15",
                  "2026-09-06T01:15:00-03:00", QDate(2026, 9, 6), QTime(0, 15)}}) {
        const UserCalendar calendar(QTimeZone(c.zone), Qt::Sunday, QStringLiteral("en_US"));
        const auto found = DateDetector(moment(c.now), calendar).matches(QString::fromUtf8(c.text));
        ASSERT_EQ(found.size(), 1) << c.text;
        EXPECT_EQ(iso(found[0].date, c.zone), c.date) << c.text;
        EXPECT_EQ(found[0].day, c.day) << c.text;
        // The typed clock is what a later step on the wall clock has to start from. In the
        // parser's tests "Call tomorrow 2:30" on this New York day becomes 14:30; twelve hours
        // added to the moved 3:30 would give 15:30.
        EXPECT_EQ(found[0].time, c.time) << c.text;
    }
}

// A lone clock gets today's date, so "5pm" yields the same kind of instant as a phrase that names
// its day. hasDay keeps the two apart, and a time joined to a day counts as having one in either
// order.
TEST(DateDetectorDayTest, TellsATimeAloneFromANamedDay) {
    const UserCalendar calendar(QTimeZone(kNewYork), Qt::Sunday, QStringLiteral("en_US"));
    const DateDetector detector(moment(kTuesdayMorning), calendar);
    // The vector type is written out because a bare nested brace list gives the loop no type to
    // deduce. One detector reads all the phrases in turn, so a reading must not depend on the one
    // before.
    for (const auto &[text, hasDay] :
         std::vector<std::pair<const char *, bool>>{{"5pm", false},
                                                    {"2-4pm", false},
                                                    {"noon", false},
                                                    {"tomorrow", true},
                                                    {"5pm tomorrow", true},
                                                    {"lunch tomorrow", true},
                                                    {"friday at 9am", true},
                                                    {"Dec 3", true}}) {
        const auto found = detector.matches(QString::fromUtf8(text));
        ASSERT_EQ(found.size(), 1) << text;
        EXPECT_EQ(found[0].hasDay, hasDay) << text;
    }
}

// Berlin moves its clocks forward on Mar 29 2026, between now at +01:00 and both results at
// +02:00. "tomorrow 9am" is therefore 22 hours away and not 23; adding 23 elapsed hours would land
// on 10:00.
TEST(DateDetectorDaylightSavingTest, BerlinDatesKeepTheirWallClock) {
    const char *berlin = "Europe/Berlin";
    // The locale is German and weeks start on Monday, yet the English words "tomorrow" and "Mar"
    // are expected to be read all the same.
    const UserCalendar calendar(QTimeZone(berlin), Qt::Monday, QStringLiteral("de_DE"));
    const auto found = DateDetector(moment("2026-03-28T10:00:00+01:00"), calendar)
                           .matches(QStringLiteral("tomorrow 9am, Mar 30"));
    // "tomorrow 9am" already has its day, so "Mar 30" after the comma is a match of its own. It
    // has no clock and stands at noon.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(iso(found[0].date, berlin), "2026-03-29T09:00:00+02:00");
    EXPECT_EQ(iso(found[1].date, berlin), "2026-03-30T12:00:00+02:00");
}

} // namespace
} // namespace tarvel
