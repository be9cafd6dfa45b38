/*
 * Checks ParsedEvent, which turns one typed sentence into a title, a start and an end, and perhaps
 * a place and a calendar. Most rules are pinned by the table kCorpus, where a row gives a
 * sentence, the now, zone and calendar names it is read with, and the fields expected back. The
 * other tests take what a table shows badly: text that the editor writes and the parser reads
 * again, enormous numbers, several threads at once, and the static helpers for durations, names,
 * abbreviations and cutting out a match. A reading depends on the now that is passed in, so the
 * expected dates are constant.
 */
#include "core/entry/ParsedEvent.h"

#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"

#include "DateTestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace tarvel {
namespace {

using test::iso;
using test::kNewYork;
using test::kTuesdayMorning;
using test::moment;

constexpr const char *kBerlin = "Europe/Berlin";

// Week start and locale are the same for all cases, which leaves the zone as the one thing a row
// can change in its calendar. The name has to be one that the system's time zone data knows, since
// QTimeZone is invalid otherwise.
UserCalendar calendarIn(const char *zone) {
    return UserCalendar(QTimeZone(zone), Qt::Sunday, QStringLiteral("en_US"));
}

// Makes a missing value and an empty one differ in a comparison: nullopt becomes (none), an empty
// string becomes a pair of quotes. "Lunch @" depends on this, because it expects an empty place
// and not an absent one. The quotes also keep a place that is really called (none) from passing as
// missing.
std::string text(const std::optional<QString> &value) {
    return value ? "\"" + value->toStdString() + "\"" : "(none)";
}

// One sentence and its expected reading. The rows use designated initializers, which C++ requires
// in the order of the fields, so moving a field here means reordering the rows that name it. What
// a row leaves out is still checked against its default: a timed event with an explicit date, no
// place and no calendar, read in New York on kTuesdayMorning.
struct ParseCase {
    const char *name;
    // The parts may stand in different orders, with the all-day words before or after the day, for
    // instance. In "Review Dec 3 2026 9:30AM 1h at Place /Work" the date, the clock, the duration,
    // the place and the calendar are each taken out, and the one word left is the title.
    const char *text;
    // Without a date or clock this is the next whole hour strictly after now: 10:25:30 and
    // 10:00:00 both give 11:00. A meal or a part of the day can overrule the bare-hour rule in
    // either direction. "Call 7:00" stays in the morning but "Dinner at 7" is 19:00, and "Call
    // 3:00" moves to 15:00 but "Breakfast at 6:30" stays at 6:30.
    const char *start;
    // For a timed event the length is the typed duration, else that of the span, else one hour:
    // "Sync 2-4pm 30m" ends at 14:30 and not at 16:00. An all-day event ends at 23:59:59 of its
    // last day, so it does not touch the day after. Its length is rounded up to whole days and is
    // at least one: 25h gives two days, 0m gives one.
    const char *end;
    // What remains once the recognized parts are gone, together with the connector in front of
    // them: the "by" of "by 5pm", or both the comma and the "on" of "Call Bob, on friday". A meal
    // word gives its hour and still stays, so "Dinner on friday" is at 19:00 and titled "Dinner".
    // If nothing remains, as with "tomorrow" alone, the title is "New Event".
    const char *title;
    // True for the all-day words, which win over a clock as in "Offsite all-day fri 9am", and also
    // for a day that comes with no hour at all. "Drinks tonight" and "Lunch Dec 3" are timed,
    // because "tonight" brings 20:00 and lunch brings 12:00.
    bool isAllDay = false;
    // Tells a start that was read from one that was filled in. A clock alone is enough to make it
    // true, as in "Call 3:00". "Holiday all day" and "Trip all day 48h" expect false: they fall on
    // today only because no day was named.
    bool hasExplicitDate = true;
    // After "at", a place that stands before the date needs capitals: "at Green Door tomorrow"
    // gives a place, while "at green door tomorrow" stays in the title. "@" asks for no capitals,
    // so "@ cafe luna" is a place.
    const char *location = nullptr; // nullptr: none
    // Spelt as in the list of calendars and not as typed: "/work" gives "Work". A token that fits
    // no calendar leaves this empty and is still taken out of the title, as "Gym /nothing" shows.
    const char *calendarName = nullptr;
    // Decides whether today's weekday still counts. "tue 12:30" is today at 10:00 and even at
    // exactly 12:30, but a week later once it is 14:00. The detector alone answers "Tuesday" with
    // the 29th, so the parser has to step back a week where the time is still ahead. A weekday
    // without a clock is today even in the afternoon.
    const char *now = kTuesdayMorning;
    // Goes both to the calendar that reads the sentence and to iso(), which writes the result, so
    // the expected texts show the wall clock of the place where the sentence was typed.
    const char *zone = kNewYork;
    // The order matters. "/wo" begins both names and takes Workouts, the first; "/work" also
    // begins Workouts, but the equal name Work wins from second place. "/!!" holds no letter or
    // number, so nothing of it is left to compare, and an empty text begins any name: it takes the
    // first calendar, unless another name, such as a lone star, is just as empty and therefore
    // equal.
    std::vector<const char *> calendars = {"Workouts", "Work"};
};

// Every expected date below is worked out by hand from `now` (a Tuesday unless said).
const ParseCase kCorpus[] = {
    // The placeholder: "tue" is spelt out, "1h" is the duration, "at Grits" the place.
    {.name = "WorkedExample",
     .text = "Lunch w Jorv tue 12:30 at Grits 1h",
     .start = "2026-12-22T12:30:00-05:00",
     .end = "2026-12-22T13:30:00-05:00",
     .title = "Lunch w Jorv",
     .location = "Grits"},
    {.name = "WorkedExampleTheDayBefore",
     .text = "Lunch w Jorv tue 12:30 at Grits 1h",
     .start = "2026-12-22T12:30:00-05:00",
     .end = "2026-12-22T13:30:00-05:00",
     .title = "Lunch w Jorv",
     .location = "Grits",
     .now = "2026-12-21T09:00:00-05:00"},
    {.name = "WorkedExampleExactlyAtTheTime",
     .text = "Lunch w Jorv tue 12:30 at Grits 1h",
     .start = "2026-12-22T12:30:00-05:00",
     .end = "2026-12-22T13:30:00-05:00",
     .title = "Lunch w Jorv",
     .location = "Grits",
     .now = "2026-12-22T12:30:00-05:00"},
    {.name = "WorkedExampleAfterTheTime",
     .text = "Lunch w Jorv tue 12:30 at Grits 1h",
     .start = "2026-12-29T12:30:00-05:00",
     .end = "2026-12-29T13:30:00-05:00",
     .title = "Lunch w Jorv",
     .location = "Grits",
     .now = "2026-12-22T14:00:00-05:00"},

    // No date: the next whole hour, for an hour.
    {.name = "NoDateStartsAtNextWholeHour",
     .text = "Dentist",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Dentist",
     .hasExplicitDate = false,
     .now = "2026-12-22T10:25:30-05:00"},
    {.name = "NoDateOnTheHourMovesToTheNext",
     .text = "Dentist",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Dentist",
     .hasExplicitDate = false},
    // Lord Howe Island falls back half an hour at 2:00: 1:45 is followed by 1:30 again, and
    // the next whole hour is 2:00 in standard time.
    {.name = "NoDateOverAHalfHourShift",
     .text = "Dentist",
     .start = "2026-04-05T02:00:00+10:30",
     .end = "2026-04-05T03:00:00+10:30",
     .title = "Dentist",
     .hasExplicitDate = false,
     .now = "2026-04-05T01:45:00+11:00",
     .zone = "Australia/Lord_Howe"},
    {.name = "OnlyADatePhrase",
     .text = "tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "New Event",
     .isAllDay = true},

    // Calendar tokens, against Workouts then Work.
    {.name = "CalendarTokenMatchingNothing",
     .text = "Gym /nothing",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Gym",
     .hasExplicitDate = false},
    {.name = "CalendarEqualNameWins",
     .text = "Gym /work",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Gym",
     .hasExplicitDate = false,
     .calendarName = "Work"},
    {.name = "CalendarBeginning",
     .text = "Gym /wo",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Gym",
     .hasExplicitDate = false,
     .calendarName = "Workouts"},
    {.name = "CalendarContaining",
     .text = "Gym /kout",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Gym",
     .hasExplicitDate = false,
     .calendarName = "Workouts"},
    {.name = "CalendarPunctuationTakesFirst",
     .text = "Gym /!!",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Gym",
     .hasExplicitDate = false,
     .calendarName = "Workouts"},
    {.name = "CalendarPunctuationTakesEmptyName",
     .text = "Gym /!!",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Gym",
     .hasExplicitDate = false,
     .calendarName = "\u2605",
     .calendars = {"Work", "\u2605"}},
    {.name = "CalendarTokenWithoutCalendars",
     .text = "Gym /work",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Gym",
     .hasExplicitDate = false,
     .calendars = {}},

    // All day.
    {.name = "AllDayDropsTheTime",
     .text = "Offsite all-day fri 9am",
     .start = "2026-12-25T00:00:00-05:00",
     .end = "2026-12-25T23:59:59-05:00",
     .title = "Offsite",
     .isAllDay = true},
    {.name = "AllDayWithoutDateIsToday",
     .text = "Holiday all day",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-22T23:59:59-05:00",
     .title = "Holiday",
     .isAllDay = true,
     .hasExplicitDate = false},
    {.name = "AllDay48HoursIsTwoDays",
     .text = "Trip all day 48h",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Trip",
     .isAllDay = true,
     .hasExplicitDate = false},
    {.name = "AllDay25HoursRoundsUp",
     .text = "Trip allday 25h",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Trip",
     .isAllDay = true,
     .hasExplicitDate = false},
    {.name = "AllDayZeroMinutesIsOneDay",
     .text = "Trip all day 0m",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-22T23:59:59-05:00",
     .title = "Trip",
     .isAllDay = true,
     .hasExplicitDate = false},
    {.name = "AllDayOverSpringForward",
     .text = "Trip tomorrow all day 48h",
     .start = "2026-03-08T00:00:00-05:00",
     .end = "2026-03-09T23:59:59-04:00",
     .title = "Trip",
     .isAllDay = true,
     .now = "2026-03-07T10:00:00-05:00"},

    // Durations: 9000 s three ways, and 5400 s.
    {.name = "HoursAndMinutes",
     .text = "Workshop tomorrow 9am 2h30m",
     .start = "2026-12-23T09:00:00-05:00",
     .end = "2026-12-23T11:30:00-05:00",
     .title = "Workshop"},
    {.name = "HoursAndMinutesInWords",
     .text = "Workshop tomorrow 9am 2 hours 30 minutes",
     .start = "2026-12-23T09:00:00-05:00",
     .end = "2026-12-23T11:30:00-05:00",
     .title = "Workshop"},
    {.name = "ForMinutes",
     .text = "Workshop tomorrow 9am for 150 min",
     .start = "2026-12-23T09:00:00-05:00",
     .end = "2026-12-23T11:30:00-05:00",
     .title = "Workshop"},
    {.name = "DecimalHours",
     .text = "Workshop tomorrow 9am 1.5h",
     .start = "2026-12-23T09:00:00-05:00",
     .end = "2026-12-23T10:30:00-05:00",
     .title = "Workshop"},
    // Digits of other scripts count by their values, never as a number too large to read.
    {.name = "FullWidthHours",
     .text = "Focus \uFF12h",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T13:00:00-05:00",
     .title = "Focus",
     .hasExplicitDate = false},
    {.name = "FullWidthHoursAndMinutes",
     .text = "Focus \uFF11h\uFF13\uFF10m",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:30:00-05:00",
     .title = "Focus",
     .hasExplicitDate = false},
    {.name = "ArabicIndicMinutes",
     .text = "Focus \u0664\u0665 min",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T11:45:00-05:00",
     .title = "Focus",
     .hasExplicitDate = false},
    {.name = "DevanagariDecimalHours",
     .text = "Focus \u0967.\u096Bh",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:30:00-05:00",
     .title = "Focus",
     .hasExplicitDate = false},
    {.name = "MathematicalDigitHours",
     .text = "Focus \U0001D7D0h tomorrow 9am",
     .start = "2026-12-23T09:00:00-05:00",
     .end = "2026-12-23T11:00:00-05:00",
     .title = "Focus"},

    // Hours 1 to 6 without a half of day are the afternoon.
    {.name = "BareThreeIsAfternoon",
     .text = "Call 3:00",
     .start = "2026-12-22T15:00:00-05:00",
     .end = "2026-12-22T16:00:00-05:00",
     .title = "Call"},
    {.name = "ThreeAmStays",
     .text = "Call 3:00 am",
     .start = "2026-12-22T03:00:00-05:00",
     .end = "2026-12-22T04:00:00-05:00",
     .title = "Call"},
    {.name = "SevenStays",
     .text = "Call 7:00",
     .start = "2026-12-22T07:00:00-05:00",
     .end = "2026-12-22T08:00:00-05:00",
     .title = "Call"},
    {.name = "AtBareHour",
     .text = "Dentist at 3",
     .start = "2026-12-22T15:00:00-05:00",
     .end = "2026-12-22T16:00:00-05:00",
     .title = "Dentist"},
    {.name = "AtSignBareHour",
     .text = "Call @ 3",
     .start = "2026-12-22T15:00:00-05:00",
     .end = "2026-12-22T16:00:00-05:00",
     .title = "Call"},
    // A morning meal is not moved to the evening.
    {.name = "BreakfastKeepsTheMorning",
     .text = "Breakfast at 6:30",
     .start = "2026-12-22T06:30:00-05:00",
     .end = "2026-12-22T07:30:00-05:00",
     .title = "Breakfast"},
    {.name = "BreakfastTomorrowKeepsTheMorning",
     .text = "Breakfast tomorrow 6:30",
     .start = "2026-12-23T06:30:00-05:00",
     .end = "2026-12-23T07:30:00-05:00",
     .title = "Breakfast"},
    {.name = "BareSpanIsAfternoon",
     .text = "Sync 3:00-4:00",
     .start = "2026-12-22T15:00:00-05:00",
     .end = "2026-12-22T16:00:00-05:00",
     .title = "Sync"},

    // Today's weekday.
    {.name = "SameWeekdayStillAhead",
     .text = "Standup tuesday 11:00",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Standup"},
    {.name = "SameWeekdayPassed",
     .text = "Standup tuesday 11:00",
     .start = "2026-12-29T11:00:00-05:00",
     .end = "2026-12-29T12:00:00-05:00",
     .title = "Standup",
     .now = "2026-12-22T14:00:00-05:00"},
    {.name = "SameWeekdayNext",
     .text = "Standup next tuesday 11:00",
     .start = "2026-12-29T11:00:00-05:00",
     .end = "2026-12-29T12:00:00-05:00",
     .title = "Standup"},
    {.name = "SameWeekdayWithoutTimeIsToday",
     .text = "Review tuesday",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-22T23:59:59-05:00",
     .title = "Review",
     .isAllDay = true,
     .now = "2026-12-22T14:00:00-05:00"},
    {.name = "ThisWeekdayIsToday",
     .text = "Review this tuesday",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-22T23:59:59-05:00",
     .title = "Review",
     .isAllDay = true},
    {.name = "WeekdayWithDateKeepsTheDate",
     .text = "Party monday dec 28",
     .start = "2026-12-28T00:00:00-05:00",
     .end = "2026-12-28T23:59:59-05:00",
     .title = "Party",
     .isAllDay = true,
     .now = "2026-12-21T09:00:00-05:00"},
    {.name = "InSevenDaysIsAWeekAhead",
     .text = "Review in 7 days",
     .start = "2026-12-29T00:00:00-05:00",
     .end = "2026-12-29T23:59:59-05:00",
     .title = "Review",
     .isAllDay = true},
    {.name = "ApostropheWordIsNoWeekday",
     .text = "C'mon team",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "C'mon team",
     .hasExplicitDate = false},
    {.name = "CurlyApostropheWordIsNoWeekday",
     .text = "Sat\u2019s notes",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Sat\u2019s notes",
     .hasExplicitDate = false},

    // A time and a day apart in one sentence are read together; both leave the title.
    {.name = "DayAndTimeApart",
     .text = "Dinner sat at Chez Panisse at 8",
     .start = "2026-12-26T20:00:00-05:00",
     .end = "2026-12-26T21:00:00-05:00",
     .title = "Dinner",
     .location = "Chez Panisse"},
    {.name = "MealTimeAndDayApart",
     .text = "Dinner at 7 with Ana friday",
     .start = "2026-12-25T19:00:00-05:00",
     .end = "2026-12-25T20:00:00-05:00",
     .title = "Dinner with Ana"},
    {.name = "TimeAndDayApart",
     .text = "Call Bob at 3 about the lease tomorrow",
     .start = "2026-12-23T15:00:00-05:00",
     .end = "2026-12-23T16:00:00-05:00",
     .title = "Call Bob about the lease"},
    {.name = "DayAndSpanApart",
     .text = "Offsite friday in room 4 from 9am to 5",
     .start = "2026-12-25T09:00:00-05:00",
     .end = "2026-12-25T17:00:00-05:00",
     .title = "Offsite in room 4"},
    {.name = "TimeApartFromTodaysWeekday",
     .text = "Standup tuesday with Ana at 11:00",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Standup with Ana"},

    // Locations.
    {.name = "CapitalisedPlaceBeforeDate",
     .text = "Coffee at Green Door tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Coffee",
     .isAllDay = true,
     .location = "Green Door"},
    {.name = "LowerCasePlaceBeforeDateStaysInTitle",
     .text = "Coffee at green door tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Coffee at green door",
     .isAllDay = true},
    {.name = "AtSignTakesLowerCase",
     .text = "Meet @ cafe luna",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Meet",
     .hasExplicitDate = false,
     .location = "cafe luna"},
    {.name = "AtSignBeforeDate",
     .text = "Drinks @ The Pub tomorrow 6pm",
     .start = "2026-12-23T18:00:00-05:00",
     .end = "2026-12-23T19:00:00-05:00",
     .title = "Drinks",
     .location = "The Pub"},
    {.name = "AtSignAtTheEndIsEmptyLocation",
     .text = "Lunch @",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Lunch",
     .hasExplicitDate = false,
     .location = ""},

    // Connectors.
    {.name = "TrailingConnector",
     .text = "Call the bank on",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Call the bank",
     .hasExplicitDate = false},
    {.name = "ConnectorGoesWithTheDate",
     .text = "Dentist on friday at 3pm",
     .start = "2026-12-25T15:00:00-05:00",
     .end = "2026-12-25T16:00:00-05:00",
     .title = "Dentist"},
    {.name = "ByGoesWithTheDate",
     .text = "Submit report by 5pm",
     .start = "2026-12-22T17:00:00-05:00",
     .end = "2026-12-22T18:00:00-05:00",
     .title = "Submit report"},
    {.name = "CommaGoesWithTheDate",
     .text = "Call Bob, tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Call Bob",
     .isAllDay = true},
    {.name = "CommaAndConnectorGoWithTheDate",
     .text = "Call Bob, on friday",
     .start = "2026-12-25T00:00:00-05:00",
     .end = "2026-12-25T23:59:59-05:00",
     .title = "Call Bob",
     .isAllDay = true},

    // Meals lead a day and stay in the title.
    {.name = "DinnerOnFriday",
     .text = "Dinner on friday",
     .start = "2026-12-25T19:00:00-05:00",
     .end = "2026-12-25T20:00:00-05:00",
     .title = "Dinner"},
    {.name = "DinnerAtSeven",
     .text = "Dinner at 7",
     .start = "2026-12-22T19:00:00-05:00",
     .end = "2026-12-22T20:00:00-05:00",
     .title = "Dinner"},
    {.name = "EveningAtSeven",
     .text = "Party friday evening at 7",
     .start = "2026-12-25T19:00:00-05:00",
     .end = "2026-12-25T20:00:00-05:00",
     .title = "Party"},
    {.name = "PayOnTheFirst",
     .text = "Pay rent on the 1st",
     .start = "2027-01-01T00:00:00-05:00",
     .end = "2027-01-01T23:59:59-05:00",
     .title = "Pay rent",
     .isAllDay = true},
    {.name = "LunchOnAPassedDateIsNextYear",
     .text = "Lunch Dec 3",
     .start = "2027-12-03T12:00:00-05:00",
     .end = "2027-12-03T13:00:00-05:00",
     .title = "Lunch"},

    // Spans.
    {.name = "SpanFromTo",
     .text = "Sync from 2 to 4pm",
     .start = "2026-12-22T14:00:00-05:00",
     .end = "2026-12-22T16:00:00-05:00",
     .title = "Sync"},
    {.name = "SpanTomorrow",
     .text = "Sync tomorrow 10:00-11:30",
     .start = "2026-12-23T10:00:00-05:00",
     .end = "2026-12-23T11:30:00-05:00",
     .title = "Sync"},
    {.name = "TypedDurationBeatsSpan",
     .text = "Sync 2-4pm 30m",
     .start = "2026-12-22T14:00:00-05:00",
     .end = "2026-12-22T14:30:00-05:00",
     .title = "Sync"},
    // A span may end on a bare hour as it may start on one.
    {.name = "SpanStartingOnBareHour",
     .text = "Call 9-10:30",
     .start = "2026-12-22T09:00:00-05:00",
     .end = "2026-12-22T10:30:00-05:00",
     .title = "Call"},
    {.name = "SpanEndingOnBareHour",
     .text = "Call 9:30-10",
     .start = "2026-12-22T09:30:00-05:00",
     .end = "2026-12-22T10:00:00-05:00",
     .title = "Call"},
    {.name = "SpanEndingOnBareHourIsAfternoon",
     .text = "Call 2:30-3",
     .start = "2026-12-22T14:30:00-05:00",
     .end = "2026-12-22T15:00:00-05:00",
     .title = "Call"},
    {.name = "SpacedSpanEndingOnBareHour",
     .text = "Call 9:30 - 10",
     .start = "2026-12-22T09:30:00-05:00",
     .end = "2026-12-22T10:00:00-05:00",
     .title = "Call"},
    {.name = "SpanToBareHour",
     .text = "Call 9:30 to 10",
     .start = "2026-12-22T09:30:00-05:00",
     .end = "2026-12-22T10:00:00-05:00",
     .title = "Call"},
    {.name = "BareHoursAloneAreNoSpan",
     .text = "Table for 9-10 people",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Table for 9-10 people",
     .hasExplicitDate = false},

    // Two bare hours beside a day are a span, read by the bare-hour rule (1 to 6 is the
    // afternoon); joined by "to" only after "from". Numbers in titles stay text.
    {.name = "BareHoursFromToAfterDay",
     .text = "Meet tomorrow from 2 to 4",
     .start = "2026-12-23T14:00:00-05:00",
     .end = "2026-12-23T16:00:00-05:00",
     .title = "Meet"},
    {.name = "BareHoursDashAfterDay",
     .text = "Meet tomorrow 2-4",
     .start = "2026-12-23T14:00:00-05:00",
     .end = "2026-12-23T16:00:00-05:00",
     .title = "Meet"},
    {.name = "BareHoursFromToBeforeDay",
     .text = "Meet from 2 to 4 tomorrow",
     .start = "2026-12-23T14:00:00-05:00",
     .end = "2026-12-23T16:00:00-05:00",
     .title = "Meet"},
    {.name = "BareHoursDashBeforeWeekday",
     .text = "Review 9-11 fri",
     .start = "2026-12-25T09:00:00-05:00",
     .end = "2026-12-25T11:00:00-05:00",
     .title = "Review"},
    {.name = "BareHoursAcrossNoon",
     .text = "Workshop fri from 11 until 1",
     .start = "2026-12-25T11:00:00-05:00",
     .end = "2026-12-25T13:00:00-05:00",
     .title = "Workshop"},
    {.name = "BareHoursToWithoutFromStayText",
     .text = "Move 2 to 4 tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Move 2 to 4",
     .isAllDay = true},
    {.name = "BareHoursFromToWithoutDayStayText",
     .text = "Grow the team from 2 to 4",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Grow the team from 2 to 4",
     .hasExplicitDate = false},
    {.name = "BareHoursBeforeAWordStayText",
     .text = "Grow from 2 to 4 people tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Grow from 2 to 4 people",
     .isAllDay = true},
    {.name = "NumberInTitleStaysText",
     .text = "Sprint 12 review tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Sprint 12 review",
     .isAllDay = true},
    {.name = "CountInTitleStaysText",
     .text = "Buy 2 coffees tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Buy 2 coffees",
     .isAllDay = true},
    {.name = "RangeInTitleStaysText",
     .text = "1-2 people tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "1-2 people",
     .isAllDay = true},

    // The longest phrase naming another day wins over the shorter one inside it.
    {.name = "DayAfterTomorrow",
     .text = "Dentist day after tomorrow",
     .start = "2026-12-24T00:00:00-05:00",
     .end = "2026-12-24T23:59:59-05:00",
     .title = "Dentist",
     .isAllDay = true},
    {.name = "TheDayAfterTomorrowAtBareHour",
     .text = "Dentist the day after tomorrow at 3",
     .start = "2026-12-24T15:00:00-05:00",
     .end = "2026-12-24T16:00:00-05:00",
     .title = "Dentist"},
    {.name = "InDaysSpeltOut",
     .text = "Call mom in two days",
     .start = "2026-12-24T00:00:00-05:00",
     .end = "2026-12-24T23:59:59-05:00",
     .title = "Call mom",
     .isAllDay = true},
    {.name = "AWeekFromToday",
     .text = "Review a week from today",
     .start = "2026-12-29T00:00:00-05:00",
     .end = "2026-12-29T23:59:59-05:00",
     .title = "Review",
     .isAllDay = true},
    // Counted from the coming Friday, the 25th; today's weekday rule is the weekday's own.
    {.name = "WeeksFromAWeekday",
     .text = "Retro two weeks from friday",
     .start = "2027-01-08T00:00:00-05:00",
     .end = "2027-01-08T23:59:59-05:00",
     .title = "Retro",
     .isAllDay = true},
    {.name = "DaysFromNow",
     .text = "Pay rent 3 days from now at 9am",
     .start = "2026-12-25T09:00:00-05:00",
     .end = "2026-12-25T10:00:00-05:00",
     .title = "Pay rent"},

    // Parts of the day name their day and leave the title. Only "tonight" carries an hour
    // of its own: a part of the day without a clock is all day on that day.
    {.name = "ThisEvening",
     .text = "Drinks this evening",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-22T23:59:59-05:00",
     .title = "Drinks",
     .isAllDay = true},
    {.name = "ThisAfternoon",
     .text = "Call the bank this afternoon",
     .start = "2026-12-22T00:00:00-05:00",
     .end = "2026-12-22T23:59:59-05:00",
     .title = "Call the bank",
     .isAllDay = true},
    {.name = "TomorrowMorning",
     .text = "Run tomorrow morning",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Run",
     .isAllDay = true},
    {.name = "TonightWithoutTime",
     .text = "Drinks tonight",
     .start = "2026-12-22T20:00:00-05:00",
     .end = "2026-12-22T21:00:00-05:00",
     .title = "Drinks"},
    {.name = "ThisEveningAtBareHour",
     .text = "Drinks this evening at 7",
     .start = "2026-12-22T19:00:00-05:00",
     .end = "2026-12-22T20:00:00-05:00",
     .title = "Drinks"},
    {.name = "ThisEveningBareHours",
     .text = "Gig this evening 8-11",
     .start = "2026-12-22T20:00:00-05:00",
     .end = "2026-12-22T23:00:00-05:00",
     .title = "Gig"},
    {.name = "ClockBeforeDayAndPart",
     .text = "Dinner 7:00 tomorrow evening",
     .start = "2026-12-23T19:00:00-05:00",
     .end = "2026-12-23T20:00:00-05:00",
     .title = "Dinner"},
    {.name = "PartOfDayInApostropheWordStaysText",
     .text = "Plan this evening's menu",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Plan this evening's menu",
     .hasExplicitDate = false},

    // A day range is one date phrase; the event is its first day.
    {.name = "DayRange",
     .text = "Conference in Austin Jan 20-22",
     .start = "2027-01-20T00:00:00-05:00",
     .end = "2027-01-20T23:59:59-05:00",
     .title = "Conference in Austin",
     .isAllDay = true},
    {.name = "DayRangeLowerCase",
     .text = "Trip dec 28-30",
     .start = "2026-12-28T00:00:00-05:00",
     .end = "2026-12-28T23:59:59-05:00",
     .title = "Trip",
     .isAllDay = true},

    // Other date forms.
    {.name = "NumericDateWithTime",
     .text = "Party 12/31 9pm",
     .start = "2026-12-31T21:00:00-05:00",
     .end = "2026-12-31T22:00:00-05:00",
     .title = "Party"},
    {.name = "IsoDate",
     .text = "Launch 2027-01-15",
     .start = "2027-01-15T00:00:00-05:00",
     .end = "2027-01-15T23:59:59-05:00",
     .title = "Launch",
     .isAllDay = true},
    {.name = "MonthWithDay",
     .text = "Party May 3",
     .start = "2027-05-03T00:00:00-04:00",
     .end = "2027-05-03T23:59:59-04:00",
     .title = "Party",
     .isAllDay = true},
    {.name = "DayOfMonthWithThe",
     .text = "Gala the 3rd of December",
     .start = "2027-12-03T00:00:00-05:00",
     .end = "2027-12-03T23:59:59-05:00",
     .title = "Gala",
     .isAllDay = true},
    {.name = "OnDayOfMonthWithThe",
     .text = "Gala on the 3rd of December",
     .start = "2027-12-03T00:00:00-05:00",
     .end = "2027-12-03T23:59:59-05:00",
     .title = "Gala",
     .isAllDay = true},

    // Not dates.
    {.name = "MayAsAName",
     .text = "Lunch with May",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Lunch with May",
     .hasExplicitDate = false},
    {.name = "VersionsAndPercentages",
     .text = "Ship v2.3 and 1.2.3 at 50%",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Ship v2.3 and 1.2.3 at 50%",
     .hasExplicitDate = false},
    {.name = "ImpossibleDateAndTime",
     .text = "Plan Feb 30 25:12",
     .start = "2026-12-22T11:00:00-05:00",
     .end = "2026-12-22T12:00:00-05:00",
     .title = "Plan Feb 30 25:12",
     .hasExplicitDate = false},

    // "at 50" is rewritten as "at 50:00" for the date detector, but not in the title.
    {.name = "BareHourRewriteLeavesTheTitleAsTyped",
     .text = "Sale at 50% tomorrow",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Sale at 50%",
     .isAllDay = true},

    // A typed invisible separator is not taken for the cut.
    {.name = "TypedCutMarkerIsIgnored",
     .text = "Drinks tomorrow at the\u2063 pub",
     .start = "2026-12-23T00:00:00-05:00",
     .end = "2026-12-23T23:59:59-05:00",
     .title = "Drinks",
     .isAllDay = true,
     .location = "the pub"},

    // Daylight saving: the 12-hour shift and the week back are wall-clock steps.
    {.name = "ShiftOverSpringForwardNewYork",
     .text = "Prep sunday 1:30",
     .start = "2026-03-08T13:30:00-04:00",
     .end = "2026-03-08T14:30:00-04:00",
     .title = "Prep",
     .now = "2026-03-07T10:00:00-05:00"},
    {.name = "ShiftOverFallBackNewYork",
     .text = "Prep sunday 1:30",
     .start = "2026-11-01T13:30:00-05:00",
     .end = "2026-11-01T14:30:00-05:00",
     .title = "Prep",
     .now = "2026-10-31T10:00:00-04:00"},
    {.name = "ShiftOverSpringForwardBerlin",
     .text = "Prep sunday 1:30",
     .start = "2026-03-29T13:30:00+02:00",
     .end = "2026-03-29T14:30:00+02:00",
     .title = "Prep",
     .now = "2026-03-28T10:00:00+01:00",
     .zone = kBerlin},
    // A clock typed into the spring-forward gap is shifted as typed, then placed.
    {.name = "ShiftOfAClockInTheGapNewYork",
     .text = "Call tomorrow 2:30",
     .start = "2026-03-08T14:30:00-04:00",
     .end = "2026-03-08T15:30:00-04:00",
     .title = "Call",
     .now = "2026-03-07T10:00:00-05:00"},
    {.name = "ShiftOfAClockInTheGapBerlin",
     .text = "Call tomorrow 2:30",
     .start = "2026-03-29T14:30:00+02:00",
     .end = "2026-03-29T15:30:00+02:00",
     .title = "Call",
     .now = "2026-03-28T10:00:00+01:00",
     .zone = kBerlin},
    // Daylight saving starts at midnight: 0:30 is in the gap and is no afternoon hour.
    {.name = "MidnightGapIsNoAfternoonSantiago",
     .text = "Call tomorrow 0:30",
     .start = "2026-09-06T01:30:00-03:00",
     .end = "2026-09-06T02:30:00-03:00",
     .title = "Call",
     .now = "2026-09-05T10:00:00-04:00",
     .zone = "America/Santiago"},
    {.name = "MidnightGapIsNoAfternoonCairo",
     .text = "Call fri 0:30",
     .start = "2026-04-24T01:30:00+03:00",
     .end = "2026-04-24T02:30:00+03:00",
     .title = "Call",
     .now = "2026-04-23T10:00:00+02:00",
     .zone = "Africa/Cairo"},
    // The week back from the gap keeps the typed clock.
    {.name = "WeekBackFromTheGapNewYork",
     .text = "Call sunday 2:30am",
     .start = "2026-03-01T02:30:00-05:00",
     .end = "2026-03-01T03:30:00-05:00",
     .title = "Call",
     .now = "2026-03-01T01:00:00-05:00"},
    {.name = "WeekBackOverSpringForwardNewYork",
     .text = "Tennis saturday 3pm",
     .start = "2026-03-07T15:00:00-05:00",
     .end = "2026-03-07T16:00:00-05:00",
     .title = "Tennis",
     .now = "2026-03-07T10:00:00-05:00"},
    {.name = "WeekBackOverFallBackNewYork",
     .text = "Tennis saturday 3pm",
     .start = "2026-10-31T15:00:00-04:00",
     .end = "2026-10-31T16:00:00-04:00",
     .title = "Tennis",
     .now = "2026-10-31T10:00:00-04:00"},
    {.name = "WeekBackOverSpringForwardBerlin",
     .text = "Tennis saturday 3pm",
     .start = "2026-03-28T15:00:00+01:00",
     .end = "2026-03-28T16:00:00+01:00",
     .title = "Tennis",
     .now = "2026-03-28T10:00:00+01:00",
     .zone = kBerlin},

    // What edit-in-entry writes back ("MMM d yyyy h:mma", "MMM d yyyy" + "all day").
    {.name = "EditTextTimed",
     .text = "Review Dec 3 2026 9:30AM 1h at Place /Work",
     .start = "2026-12-03T09:30:00-05:00",
     .end = "2026-12-03T10:30:00-05:00",
     .title = "Review",
     .location = "Place",
     .calendarName = "Work"},
    {.name = "EditTextAllDay",
     .text = "Review Dec 3 2026 all day",
     .start = "2026-12-03T00:00:00-05:00",
     .end = "2026-12-03T23:59:59-05:00",
     .title = "Review",
     .isAllDay = true},
    {.name = "EditTextThreeDays",
     .text = "Trip Dec 3 2026 all day 72h",
     .start = "2026-12-03T00:00:00-05:00",
     .end = "2026-12-05T23:59:59-05:00",
     .title = "Trip",
     .isAllDay = true},
};

class ParsedEventCorpus : public ::testing::TestWithParam<ParseCase> {};

// The optional is asserted first because the lines after it dereference it. The field checks are
// EXPECTs, so one run shows everything that is wrong with a sentence: a phrase that was not
// recognized tends to show up in the start, the title and hasExplicitDate together.
TEST_P(ParsedEventCorpus, ReadsTheSentence) {
    const ParseCase &c = GetParam();
    QStringList calendars;
    // Keeps the order of the row, on which the choice between two fitting calendars depends.
    for (const char *title : c.calendars)
        calendars.append(QString::fromUtf8(title));
    // now carries only a fixed offset such as -05:00, and the named zone comes with the calendar.
    // That zone is what puts "Prep sunday 1:30" at 13:30-04:00 although it was typed the day
    // before at -05:00.
    const auto event =
        ParsedEvent::parse(QString::fromUtf8(c.text), calendars, moment(c.now), calendarIn(c.zone));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(iso(event->start, c.zone), c.start);
    EXPECT_EQ(iso(event->end, c.zone), c.end);
    EXPECT_EQ(event->title.toStdString(), c.title);
    EXPECT_EQ(event->isAllDay, c.isAllDay);
    EXPECT_EQ(event->hasExplicitDate, c.hasExplicitDate);
    // nullptr has to become nullopt before the conversion. QString::fromUtf8(nullptr) is an empty
    // string, which text() would write as a pair of quotes, so each row without a place would then
    // demand an empty one.
    EXPECT_EQ(text(event->location),
              text(c.location ? std::optional(QString::fromUtf8(c.location)) : std::nullopt));
    EXPECT_EQ(
        text(event->calendarName),
        text(c.calendarName ? std::optional(QString::fromUtf8(c.calendarName)) : std::nullopt));
}

// A single sentence can be run by its name, as in
// Corpus/ParsedEventCorpus.ReadsTheSentence/DinnerAtSeven. Two rows with the same name, or a name
// with a space or a dash in it, make googletest refuse the suite.
INSTANTIATE_TEST_SUITE_P(Corpus, ParsedEventCorpus, ::testing::ValuesIn(kCorpus),
                         [](const auto &info) { return std::string(info.param.name); });

// Gives the tests below one ordinary moment and calendar. googletest builds a new fixture for each
// test, so nothing carries over from one to the next. Both members are const, and the threads test
// reads them from all its threads without copying them.
class ParsedEventTest : public ::testing::Test {
protected:
    const UserCalendar m_calendar = calendarIn(kNewYork);
    const QDateTime m_now = moment(kTuesdayMorning);
};

// Text counts as blank when nothing is left after spaces, tabs, line breaks and U+2063, the
// invisible separator that the parser uses to mark a cut. A typed one is ignored, so a text made
// only of it is as empty as QString(). This is not the same as a sentence without a title:
// "tomorrow" alone does give an event.
TEST_F(ParsedEventTest, BlankTextIsNone) {
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral(" \t\n "),
                                 QStringLiteral("\u2063"), QStringLiteral(" \u2063 ")})
        EXPECT_FALSE(ParsedEvent::parse(blank, {}, m_now, m_calendar).has_value())
            << blank.toStdString();
}

// What the panel writes when the user edits an event in the entry reads back to that event.
TEST_F(ParsedEventTest, EditInEntryTextReadsBackToTheSameTimes) {
    // The sentence has to be written in the zone in which m_calendar reads it. The text names no
    // zone, so with another one here the clock would come back shifted by the difference.
    const QTimeZone zone(kNewYork);
    // Midnight, noon and late evening are here, and so are 1:45 and 3:15, hours that would move to
    // the afternoon without their AM: 3:15AM must not come back as 15:15. Some days lie before now
    // and some after it, so the written year has to hold against the rule of the next such day.
    // "Dec 3" alone would be read as 2027.
    const QStringList starts = {"2026-12-03T09:30:00-05:00", "2026-12-03T00:00:00-05:00",
                                "2026-12-03T12:00:00-05:00", "2026-12-03T03:15:00-05:00",
                                "2027-03-08T01:45:00-05:00", "2026-11-01T23:05:00-05:00"};
    // Seconds, and whole minutes each, because the label holds nothing finer: 3570 would be
    // written as 1h and come back as 3600. Zero is written as 0m and has to give an end equal to
    // the start, not the hour that stands in when no duration is typed.
    const QList<qint64> durations = {3600, 5400, 45 * 60, 9 * 3600 + 60, 0};
    for (const QString &startText : starts) {
        for (const qint64 seconds : durations) {
            const QDateTime start = QDateTime::fromString(startText, Qt::ISODate);
            // The first pair gives "Title Dec 3 2026 9:30AM 1h at Place". Date, clock and duration
            // follow each other with only spaces between them, so the parser has to tell the year,
            // the hour and the length apart without any punctuation.
            const QString sentence =
                QStringLiteral("Title ") +
                DateText::fixed(start, QStringLiteral("MMM d yyyy h:mma"), zone) + u' ' +
                ParsedEvent::durationLabel(double(seconds)) + QStringLiteral(" at Place");
            const auto event = ParsedEvent::parse(sentence, {}, m_now, m_calendar);
            ASSERT_TRUE(event.has_value()) << sentence.toStdString();
            // start has a fixed offset from its ISO text, while the event is read with a named
            // zone. Writing both through iso() in New York time compares the instants and shows a
            // readable date when they differ.
            EXPECT_EQ(iso(event->start, kNewYork), iso(start, kNewYork)) << sentence.toStdString();
            // addSecs steps in elapsed time and crosses midnight where needed: 23:05 on Nov 1 plus
            // nine hours and a minute ends at 8:06 on Nov 2.
            EXPECT_EQ(iso(event->end, kNewYork), iso(start.addSecs(seconds), kNewYork))
                << sentence.toStdString();
            EXPECT_EQ(event->title, QStringLiteral("Title")) << sentence.toStdString();
            EXPECT_EQ(event->location, QStringLiteral("Place")) << sentence.toStdString();
            EXPECT_FALSE(event->isAllDay) << sentence.toStdString();
        }
    }
}

TEST_F(ParsedEventTest, EditInEntryAllDayTextReadsBackToTheSameDays) {
    const QTimeZone zone(kNewYork);
    // Clocks change in New York on Mar 14 2027, so 1, 2 and 3 days end before the change and 10
    // days run across it. The ten days are written as 240h. Counted as elapsed time from Mar 6
    // they would reach 1:00 on Mar 16, but the event has to end on Mar 15, so the hours must be
    // turned into days and the days counted on the calendar.
    for (const int days : {1, 2, 3, 10}) {
        const QDateTime start = moment("2027-03-06T00:00:00-05:00"); // over spring forward
        QString sentence = QStringLiteral("Trip ") +
                           DateText::fixed(start, QStringLiteral("MMM d yyyy"), zone) +
                           QStringLiteral(" all day");
        // A single day is written without a length, since "all day" alone already means one day.
        // From two on, the length is 24 hours for each day, so three days read "all day 72h".
        if (days >= 2) sentence += u' ' + QString::number(days * 24) + u'h';
        const auto event = ParsedEvent::parse(sentence, {}, m_now, m_calendar);
        ASSERT_TRUE(event.has_value());
        EXPECT_TRUE(event->isAllDay);
        EXPECT_EQ(iso(event->start, kNewYork), "2027-03-06T00:00:00-05:00");
        // One less than days, because the end lies inside the last day and not at the start of the
        // one after it: three days from Mar 6 end on Mar 8. The end is converted to the zone
        // first, as its date and clock depend on it.
        EXPECT_EQ(event->end.toTimeZone(zone).date(), QDate(2027, 3, 6).addDays(days - 1))
            << sentence.toStdString();
        EXPECT_EQ(event->end.toTimeZone(zone).time(), QTime(23, 59, 59));
    }
}

// The typed number has no upper bound; the parser must neither overflow nor fail.
TEST_F(ParsedEventTest, HugeDurationsAreBounded) {
    // Four hundred nines are far beyond the largest double, about 1.8e308, so no finite number can
    // come out of converting them.
    const QString digits(400, u'9');
    // Three ways to run out of range: hours alone, hours and minutes that are added together, and
    // twenty nines, which fit a double but not a 64-bit integer even before the minutes are turned
    // into seconds.
    for (const QString &typed :
         {QStringLiteral("Marathon tomorrow 9am ") + digits + u'h',
          QStringLiteral("Marathon tomorrow 9am ") + digits + QStringLiteral("h ") + digits + u'm',
          QStringLiteral("Marathon tomorrow 9am 99999999999999999999 minutes")}) {
        const auto event = ParsedEvent::parse(typed, {}, m_now, m_calendar);
        ASSERT_TRUE(event.has_value());
        // Only the length is limited. The day and the clock before it have to be read as they
        // would be with an ordinary duration.
        EXPECT_EQ(iso(event->start, kNewYork), "2026-12-23T09:00:00-05:00");
        // Checked before secsTo, which returns 0 for an invalid date. An end that left QDateTime's
        // range would otherwise look like an event of no length.
        ASSERT_TRUE(event->end.isValid());
        const qint64 seconds = event->start.secsTo(event->end);
        // Rules out a sum that wrapped to a negative number and a length that fell back to zero.
        // The upper limit is 100 * 366 * 86400 = 3162240000 seconds, or 878400 hours. That is more
        // than a 32-bit int can hold, which is why the product below starts from a qint64.
        EXPECT_GT(seconds, 0);
        // A century at most.
        EXPECT_LE(seconds, qint64(100) * 366 * 86400);
        EXPECT_FALSE(ParsedEvent::durationLabel(double(seconds)).isEmpty());
    }
    // An all-day event goes another way, from hours to whole days and then to a date on the
    // calendar, so it needs a check of its own. Its end is 23:59:59 of the last day: a length of
    // 36600 days would end 36599 days after the start, within the limit below.
    const auto allDay = ParsedEvent::parse(QStringLiteral("Sabbatical all day ") + digits + u'h',
                                           {}, m_now, m_calendar);
    ASSERT_TRUE(allDay.has_value());
    ASSERT_TRUE(allDay->end.isValid());
    EXPECT_GT(allDay->end, allDay->start);
    EXPECT_LE(allDay->start.daysTo(allDay->end), 100 * 366);
}

// The compiled patterns are shared; parsing from several threads at once gives each the same
// reading.
TEST_F(ParsedEventTest, ParsesFromSeveralThreads) {
    const auto expected = ParsedEvent::parse(QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h"),
                                             {}, m_now, m_calendar);
    // Needed for the comparison to mean anything: two empty optionals are equal, so if this
    // sentence gave no event, the threads would agree with it and the test would pass.
    ASSERT_TRUE(expected.has_value());
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    // One counter for each thread. No two threads write to the same element, so the counters need
    // neither a lock nor an atomic. The vector has its full size before the threads start and does
    // not move while they run.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it while the thread runs. The other
        // variables are captured by reference, which holds because the threads are joined before
        // this scope ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Compares whole optionals, so a parse that gives no event counts as a mismatch
                // just as a wrong field does. The loops make 4 * 50 = 200 readings in all.
                if (ParsedEvent::parse(QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h"), {},
                                       m_now, m_calendar) != expected)
                    ++mismatches[size_t(t)];
            }
        });
    }
    // Has to come before the counters are read, since joining is what makes the other threads'
    // writes visible here. A std::thread that is destroyed while still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    // Comparing the vectors whole shows on failure which threads differed and how often.
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

struct LabelCase {
    const char *name;
    // A double, so that not-a-number and infinity can be passed. The value is rounded to whole
    // minutes before it is split into hours: 3570 seconds are 59.5 minutes, which round to 60 and
    // give 1h, neither 59m nor 60m. Half a minute rounds up, so 29 gives 0m and 30 gives 1m.
    double seconds;
    // A part that is zero is left out, as in 2h and 45m, except that a length of nothing still
    // reads 0m. There is no unit above the hour, so three days are 72h. The parser reads the same
    // form back.
    const char *label;
};

// Values that are no usable length have a definite label too. A negative one and not-a-number
// count as zero, and infinity is cut to 878400h, the hours in 100 years of 366 days, which is also
// the limit that HugeDurationsAreBounded allows.
const LabelCase kLabels[] = {
    {"Zero", 0, "0m"},
    {"TwentyNineSecondsRoundDown", 29, "0m"},
    {"ThirtySecondsRoundUp", 30, "1m"},
    {"FortyFiveMinutes", 45 * 60, "45m"},
    {"AlmostAnHourRoundsToOne", 3570, "1h"},
    {"HourAndAHalf", 5400, "1h30m"},
    {"TwoHours", 7200, "2h"},
    {"ThreeDays", 72 * 3600, "72h"},
    {"NegativeIsZero", -90, "0m"},
    {"NotANumberIsZero", std::numeric_limits<double>::quiet_NaN(), "0m"},
    {"InfinityIsBounded", std::numeric_limits<double>::infinity(), "878400h"},
};

class ParsedEventDurationLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ParsedEventDurationLabel, WritesHoursAndMinutes) {
    EXPECT_EQ(ParsedEvent::durationLabel(GetParam().seconds).toStdString(), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Labels, ParsedEventDurationLabel, ::testing::ValuesIn(kLabels),
                         [](const auto &info) { return std::string(info.param.name); });

// Every label the parser writes reads back as the same number of minutes.
TEST_F(ParsedEventTest, DurationLabelsReadBack) {
    // The numbers lie on both sides of the hour, 59, 60 and 61, and go beyond a day: 1439 is one
    // minute short of it and 4320 is three days. A value such as 90 is written with two parts,
    // 1h30m, and the parser has to add them up rather than stop after the hour.
    for (const int minutes : {1, 45, 59, 60, 61, 90, 119, 600, 1439, 4320}) {
        const QString label = ParsedEvent::durationLabel(minutes * 60.0);
        // The 9am matters. With a day and no clock the event would be all day, its end would be
        // 23:59:59, and the minutes of the label could not be read off it.
        const auto event =
            ParsedEvent::parse(QStringLiteral("Talk tomorrow 9am ") + label, {}, m_now, m_calendar);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->start.secsTo(event->end), minutes * 60LL) << label.toStdString();
    }
}

// takeFirstMatch() changes the text it is given and returns the groups, with the whole match at
// index 0. It puts one space where the match was, so the words on either side cannot run together:
// "a 12 b" keeps its own two spaces and gains a third. The second number stays, so taking out more
// matches needs more calls.
TEST_F(ParsedEventTest, TakeFirstMatchCutsTheFirstMatchOut) {
    QString text = QStringLiteral("a 12 b 34 c");
    const auto groups = ParsedEvent::takeFirstMatch(QStringLiteral(R"((\d)(\d)|(x))"), text);
    ASSERT_TRUE(groups.has_value());
    // The whole match and three groups, although the branch with (x) was not the one that matched.
    // A group's index depends only on the pattern, and a caller has to test the optional before
    // reading it.
    ASSERT_EQ(groups->size(), 4);
    EXPECT_EQ((*groups)[0], QStringLiteral("12"));
    EXPECT_EQ((*groups)[1], QStringLiteral("1"));
    EXPECT_EQ((*groups)[2], QStringLiteral("2"));
    EXPECT_FALSE((*groups)[3].has_value()); // took no part
    EXPECT_EQ(text, QStringLiteral("a   b 34 c"));
}

TEST_F(ParsedEventTest, TakeFirstMatchLeavesTextAloneWithoutMatch) {
    QString text = QStringLiteral("Lunch AT noon");
    // The third argument makes the search case-sensitive, so "at" is not found in "AT". The calls
    // in this test share one text, and the check further down shows that neither failed call
    // touched it.
    EXPECT_FALSE(ParsedEvent::takeFirstMatch(QStringLiteral("at"), text, true).has_value());
    // A pattern that does not compile ends like one that is not found: an empty result and an
    // unchanged text. The caller cannot tell the two apart from what it gets back.
    EXPECT_FALSE(ParsedEvent::takeFirstMatch(QStringLiteral("(unclosed"), text).has_value());
    EXPECT_EQ(text, QStringLiteral("Lunch AT noon"));
    // Case-insensitive unless asked otherwise.
    EXPECT_TRUE(ParsedEvent::takeFirstMatch(QStringLiteral(R"(\bat\b)"), text).has_value());
    EXPECT_EQ(text, QStringLiteral("Lunch   noon"));
}

// Names are reduced to lower-case letters and numbers, so spacing, brackets and dashes make no
// difference when two of them are compared: "Work (Team-2)" and "workteam2" come out the same.
TEST_F(ParsedEventTest, NormalizedNameKeepsLettersAndNumbers) {
    EXPECT_EQ(ParsedEvent::normalizedName(QStringLiteral("Work (Team-2)")),
              QStringLiteral("workteam2"));
    // Lower case goes beyond ASCII: the capital umlaut is kept as a letter and lowered, while the
    // ampersand, the spaces and the dot are dropped.
    EXPECT_EQ(ParsedEvent::normalizedName(QStringLiteral("Ärzte & Co.")),
              QStringLiteral("ärzteco"));
    // U+1D400 is a letter outside the basic plane and takes two code units in a QString. Neither
    // half is a letter by itself, so a filter that went QChar by QChar would drop it and return
    // "bc".
    EXPECT_EQ(ParsedEvent::normalizedName(QStringLiteral("\U0001D400bc")),
              QStringLiteral("\U0001D400bc"));
    // A name made only of symbols comes out empty, and Qt treats an empty and a null string as
    // equal. The corpus has such a calendar, a lone star, which "/!!" selects.
    EXPECT_EQ(ParsedEvent::normalizedName(QStringLiteral("!! \u2605")), QString());
}

// The rows form an ordered list, so their positions are checked along with their contents. "tues?"
// covers both "tue" and "tues", and "thu(?:rs?)?" covers "thu", "thur" and "thurs". The patterns
// checked here have no word boundaries of their own: used bare, "tues?" would also match the start
// of "tuesday" and turn it into "tuesdayday".
TEST_F(ParsedEventTest, AbbreviationsSpellOutWeekdaysInOrder) {
    const QList<ParsedEvent::Abbreviation> &rows = ParsedEvent::abbreviations();
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[1],
              (ParsedEvent::Abbreviation{QStringLiteral("tues?"), QStringLiteral("tuesday")}));
    EXPECT_EQ(rows[3].pattern, QStringLiteral("thu(?:rs?)?"));
    EXPECT_EQ(rows[8],
              (ParsedEvent::Abbreviation{QStringLiteral("tmw"), QStringLiteral("tomorrow")}));
}

// Each sentence is the title, one short word for a day, and a clock with am. The am keeps the
// bare-hour rule out, so the day in start depends on the word. The two Tuesday rows say 11am where
// the others say 9am: now is 10:00, and a Tuesday 9am has already passed and would be read as Dec
// 29.
struct WeekdayWordCase {
    const char *name;
    const char *text;
    const char *start;
};

// Now is Tuesday Dec 22; each word names the coming day, "tue" today.
const WeekdayWordCase kWeekdayWords[] = {
    {"Mon", "Gym mon 9am", "2026-12-28T09:00:00-05:00"},
    {"Tue", "Gym tue 11am", "2026-12-22T11:00:00-05:00"},
    {"Tues", "Gym tues 11am", "2026-12-22T11:00:00-05:00"},
    {"WedWithDot", "Gym wed. 9am", "2026-12-23T09:00:00-05:00"},
    {"Weds", "Gym weds 9am", "2026-12-23T09:00:00-05:00"},
    {"Thu", "Gym thu 9am", "2026-12-24T09:00:00-05:00"},
    {"Thur", "Gym thur 9am", "2026-12-24T09:00:00-05:00"},
    {"Thurs", "Gym THURS 9am", "2026-12-24T09:00:00-05:00"},
    {"Fri", "Gym fri 9am", "2026-12-25T09:00:00-05:00"},
    {"Sat", "Gym sat 9am", "2026-12-26T09:00:00-05:00"},
    {"Sun", "Gym sun 9am", "2026-12-27T09:00:00-05:00"},
    {"Tmrw", "Gym tmrw 9am", "2026-12-23T09:00:00-05:00"},
    {"Tmw", "Gym tmw 9am", "2026-12-23T09:00:00-05:00"},
};

class ParsedEventWeekdayWord : public ::testing::TestWithParam<WeekdayWordCase> {};

// The title is checked as well as the date, because the short word has to leave it completely,
// with the dot of "wed." and whatever its case, as in "THURS".
TEST_P(ParsedEventWeekdayWord, IsSpeltOut) {
    const auto event = ParsedEvent::parse(QString::fromUtf8(GetParam().text), {},
                                          moment(kTuesdayMorning), calendarIn(kNewYork));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(iso(event->start, kNewYork), GetParam().start);
    EXPECT_EQ(event->title, QStringLiteral("Gym"));
}

INSTANTIATE_TEST_SUITE_P(Words, ParsedEventWeekdayWord, ::testing::ValuesIn(kWeekdayWords),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
