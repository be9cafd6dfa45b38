#pragma once

#include "core/UserCalendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarvel {

// Finds the dates and times people type into a calendar, in English, case-insensitively:
// days ("today", "tomorrow", "tonight", "friday", "next friday", "in 2 weeks", "Dec 3",
// "3rd of December 2026", "12/3", "2026-12-03", "the 1st"), times ("12:30", "9am", "9a",
// "9 p.m.", "10.30am", "noon", "midnight"), spans ("2-4pm", "2 to 4pm", "10:00-11:30"), and
// either joined in either order ("tomorrow at 5pm", "5pm on friday"), led by a meal
// ("lunch tomorrow") or followed by a part of the day ("friday evening at 7:00").
// A date without a year is the next such day, today included; a weekday alone the coming one,
// one to seven days ahead; "next friday" the Friday of next week; a time alone is today.
// Names ("May", "Jorv"), versions ("1.2.3"), percentages and impossible dates ("Feb 30",
// "25:12") are left alone.
class DateDetector {
public:
    struct Match {
        qsizetype start = 0; // UTF-16 code units
        qsizetype length = 0;
        QDateTime date; // at noon when no time was given
        bool hasTime = false;
        // The day was counted from a weekday name ("friday", "next friday"), not written as
        // a calendar date ("Mon Dec 28") or an offset ("in 7 days").
        bool fromWeekday = false;
        qint64 durationSeconds = 0; // a span such as "2-4pm"; 0 when none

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
