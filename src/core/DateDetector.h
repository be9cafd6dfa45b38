#pragma once

#include "core/UserCalendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarvel {

// Finds the dates and times people type into a calendar, in English, case-insensitively:
// "tomorrow at 5pm", "next friday 9am", "Dec 3 2025 9:30AM", "12/3", "2026-12-03",
// "in 2 weeks", "2-4pm", "from 2 to 4pm", "lunch tomorrow". Dates without a year mean
// the next such day (today included); a weekday alone means the coming one, one to seven
// days ahead; a time alone means today. Names ("May", "Jorv"), versions ("1.2.3"),
// percentages and impossible dates ("Feb 30", "25:12") are left alone.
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
