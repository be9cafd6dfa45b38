#pragma once

#include "core/calendar/UserCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace tarvel {

// Finds the dates and times people type into a calendar, in English, case-insensitively:
// days ("today", "tomorrow", "tonight", "this evening", "the day after tomorrow", "friday",
// "next friday", "in 2 weeks", "in two days", "a week from today", "Dec 3",
// "the 3rd of December 2026", "12/3", "2026-12-03", "the 1st", "Jan 20-22"), times
// ("12:30", "9am", "9a", "9 p.m.", "10.30am", "noon", "midnight"), spans ("2-4pm",
// "2 to 4pm", "10:00-11:30", "9:30-10", and two bare hours beside a day: "tomorrow 2-4",
// "from 2 to 4 on friday"), and either joined in either order ("tomorrow at 5pm", "5pm on
// friday"), led by a meal ("lunch tomorrow") or followed by a part of the day ("friday
// evening at 7:00"). At each position the longest phrase wins: "day after tomorrow" is not
// "tomorrow".
// A date without a year is the next such day, today included; a weekday alone the coming one,
// one to seven days ahead; "next friday" the Friday of next week; a time alone is today.
// Names ("May", "Jorv"), versions ("1.2.3"), percentages, impossible dates ("Feb 30",
// "25:12") and weekdays inside a word with an apostrophe ("c'monday") are left alone.
class DateDetector {
public:
    struct Match {
        qsizetype start = 0; // UTF-16 code units
        qsizetype length = 0;
        QDateTime date; // at noon when no time was given
        // The day and the wall-clock time as read; `date` differs from them only where the
        // time falls into a daylight-saving gap and moves forward.
        QDate day;
        QTime time;
        bool hasTime = false;
        // The phrase names its day; a time alone ("5pm") is today.
        bool hasDay = false;
        // The day was counted from a weekday name ("friday", "next friday"), not written as
        // a calendar date ("Mon Dec 28") or an offset ("in 7 days").
        bool fromWeekday = false;
        // A span such as "2-4pm", or the days of "Jan 20-22"; 0 when none.
        qint64 durationSeconds = 0;
        // The time is a span of two bare hours beside the day ("tomorrow from 2 to 4",
        // "fri 2-4"): nothing in the text marks it as a clock, its hours are as typed.
        bool bareHourSpan = false;

        friend bool operator==(const Match &, const Match &) = default;
    };

    DateDetector(QDateTime now, UserCalendar calendar);

    // In text order; matches never overlap.
    [[nodiscard]] QList<Match> matches(const QString &text) const;

private:
    QDateTime m_now;
    UserCalendar m_calendar;
};

} // namespace tarvel
