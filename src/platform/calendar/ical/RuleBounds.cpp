#include "platform/calendar/ical/RuleBounds.h"

#include <libical/ical.h>

#include <algorithm>

namespace tarvel {

namespace {

constexpr qint64 kSecondsPerDay = 86'400;
// How far our walk looks for an instance: past the eight years between two leap days, and
// over eight of the rule's own periods when they are longer.
constexpr int kSearchYears = 9;
constexpr int kSearchPeriods = 8;

struct Parts {
    const short *values;
    int size;
    [[nodiscard]] bool used() const { return values[0] != ICAL_RECURRENCE_ARRAY_MAX; }
    [[nodiscard]] int count() const {
        int n = 0;
        while (n < size && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
            ++n;
        return n;
    }
    // Whether the value counted from the front, or from the back, is listed.
    [[nodiscard]] bool has(int fromFront, int fromBack) const {
        for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            if (values[i] == fromFront || values[i] == fromBack) return true;
        }
        return false;
    }
    // Values below `limit`: libical reads BYSECOND=60 and never reaches it.
    [[nodiscard]] int below(int limit) const {
        int n = 0;
        for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
            n += values[i] >= 0 && values[i] < limit ? 1 : 0;
        return n;
    }
};

struct RuleParts {
    explicit RuleParts(const icalrecurrencetype &r)
        : second{r.by_second, ICAL_BY_SECOND_SIZE}
        , minute{r.by_minute, ICAL_BY_MINUTE_SIZE}
        , hour{r.by_hour, ICAL_BY_HOUR_SIZE}
        , day{r.by_day, ICAL_BY_DAY_SIZE}
        , monthDay{r.by_month_day, ICAL_BY_MONTHDAY_SIZE}
        , yearDay{r.by_year_day, ICAL_BY_YEARDAY_SIZE}
        , weekNo{r.by_week_no, ICAL_BY_WEEKNO_SIZE}
        , month{r.by_month, ICAL_BY_MONTH_SIZE}
        , setPos{r.by_set_pos, ICAL_BY_SETPOS_SIZE} {}
    Parts second, minute, hour, day, monthDay, yearDay, weekNo, month, setPos;
};

// Qt counts weekdays from Monday (1), libical from Sunday (1).
int icalWeekday(QDate d) {
    return d.dayOfWeek() % 7 + 1;
}

int qtWeekday(int icalWeekday) {
    return icalWeekday == 1 ? 7 : icalWeekday - 1;
}

int weekStartOf(const icalrecurrencetype &r) {
    return r.week_start == ICAL_NO_WEEKDAY ? 1 : qtWeekday(int(r.week_start));
}

QDate weekStart(QDate d, int firstDay) {
    return d.addDays(-((d.dayOfWeek() - firstDay + 7) % 7));
}

// The first day of week 1 of a year: the first week with four of its days in the year.
QDate firstWeekOf(int year, int firstDay) {
    const QDate january1(year, 1, 1);
    const QDate start = weekStart(january1, firstDay);
    return start.daysTo(january1) <= 3 ? start : start.addDays(7);
}

bool inWeek(QDate d, int firstDay, const Parts &weekNo) {
    int year = d.year();
    if (d < firstWeekOf(year, firstDay))
        --year;
    else if (d >= firstWeekOf(year + 1, firstDay))
        ++year;
    const QDate first = firstWeekOf(year, firstDay);
    const int weeks = int(first.daysTo(firstWeekOf(year + 1, firstDay)) / 7);
    const int week = int(first.daysTo(d) / 7) + 1;
    return weekNo.has(week, week - weeks - 1);
}

bool matchesDay(const icalrecurrencetype &r, const RuleParts &p, QDate d, QDate start) {
    if (p.month.used()) {
        bool found = false;
        for (int i = 0; i < p.month.size && p.month.values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
            found = found || icalrecurrencetype_month_month(p.month.values[i]) == d.month();
        if (!found) return false;
    }
    if (p.weekNo.used() && !inWeek(d, weekStartOf(r), p.weekNo)) return false;
    if (p.yearDay.used() && !p.yearDay.has(d.dayOfYear(), d.dayOfYear() - d.daysInYear() - 1))
        return false;
    if (p.monthDay.used() && !p.monthDay.has(d.day(), d.day() - d.daysInMonth() - 1)) return false;
    if (p.day.used()) {
        const bool inMonth = r.freq == ICAL_MONTHLY_RECURRENCE || p.month.used();
        const int place = inMonth ? d.day() : d.dayOfYear();
        const int length = inMonth ? d.daysInMonth() : d.daysInYear();
        const int ordinal = (place - 1) / 7 + 1;
        const int fromEnd = -((length - place) / 7 + 1);
        bool found = false;
        for (int i = 0; i < p.day.size && p.day.values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            const short v = p.day.values[i];
            const int position = icalrecurrencetype_day_position(v);
            found = found || (int(icalrecurrencetype_day_day_of_week(v)) == icalWeekday(d) &&
                              (position == 0 || position == ordinal || position == fromEnd));
        }
        if (!found) return false;
    }
    // What the parts leave open comes from the start.
    const bool dayGiven = p.day.used() || p.monthDay.used() || p.yearDay.used();
    switch (r.freq) {
    case ICAL_WEEKLY_RECURRENCE:
        return p.day.used() || d.dayOfWeek() == start.dayOfWeek();
    case ICAL_MONTHLY_RECURRENCE:
        return dayGiven || d.day() == start.day();
    case ICAL_YEARLY_RECURRENCE:
        if (dayGiven) return true;
        if (p.weekNo.used()) return d.dayOfWeek() == start.dayOfWeek();
        return d.day() == start.day() && (p.month.used() || d.month() == start.month());
    default:
        return true;
    }
}

// The parts RFC 5545 forbids for the rule's frequency: libical's reading of them is not
// ours to guess.
bool hasForbiddenParts(const icalrecurrencetype &r, const RuleParts &p) {
    const bool yearly = r.freq == ICAL_YEARLY_RECURRENCE;
    if (p.weekNo.used() && !yearly) return true;
    if (p.yearDay.used() && !yearly) return true;
    if (p.monthDay.used() && r.freq == ICAL_WEEKLY_RECURRENCE) return true;
    const bool ordinalsAllowed = (yearly && !p.weekNo.used()) || r.freq == ICAL_MONTHLY_RECURRENCE;
    for (int i = 0; i < p.day.size && p.day.values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (icalrecurrencetype_day_position(p.day.values[i]) != 0 && !ordinalsAllowed) return true;
    }
    return false;
}

// The period of the rule's frequency a day lies in, and the one after.
QDate periodStart(const icalrecurrencetype &r, QDate d) {
    switch (r.freq) {
    case ICAL_WEEKLY_RECURRENCE:
        return weekStart(d, weekStartOf(r));
    case ICAL_MONTHLY_RECURRENCE:
        return QDate(d.year(), d.month(), 1);
    case ICAL_YEARLY_RECURRENCE:
        return QDate(d.year(), 1, 1);
    default:
        return d;
    }
}

QDate periodsLater(const icalrecurrencetype &r, QDate d, int periods) {
    switch (r.freq) {
    case ICAL_WEEKLY_RECURRENCE:
        return d.addDays(7LL * periods);
    case ICAL_MONTHLY_RECURRENCE:
        return d.addMonths(periods);
    case ICAL_YEARLY_RECURRENCE:
        return d.addYears(periods);
    default:
        return d.addDays(periods);
    }
}

bool isSubDaily(const icalrecurrencetype &r) {
    return r.freq == ICAL_SECONDLY_RECURRENCE || r.freq == ICAL_MINUTELY_RECURRENCE ||
           r.freq == ICAL_HOURLY_RECURRENCE;
}

// Whether the time parts name a time of day that exists.
bool timesExist(const RuleParts &p) {
    return (!p.second.used() || p.second.below(60) > 0) &&
           (!p.minute.used() || p.minute.below(60) > 0) && (!p.hour.used() || p.hour.below(24) > 0);
}

// A rule finer than a day steps through every second, minute or hour the coarser parts
// filter: "every second in February" steps through the rest of the year a second at a time.
bool canBoundSubDaily(const icalrecurrencetype &r, const RuleParts &p) {
    const bool dayParts =
        p.month.used() || p.monthDay.used() || p.yearDay.used() || p.weekNo.used() || p.day.used();
    if (dayParts || p.setPos.used()) return false;
    switch (r.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return !p.hour.used() && !p.minute.used();
    case ICAL_MINUTELY_RECURRENCE:
        return !p.hour.used();
    default:
        return true;
    }
}

} // namespace

std::optional<int> RuleBounds::instances(const icalrecurrencetype &rule, QDate start, int days,
                                         int enough, int periodsAtLeast) {
    const RuleParts parts(rule);
    if (!start.isValid() || !timesExist(parts) || hasForbiddenParts(rule, parts))
        return std::nullopt;
    const int timesADay = std::max(1, parts.hour.below(24)) * std::max(1, parts.minute.below(60)) *
                          std::max(1, parts.second.below(60));
    const int interval = std::max<int>(1, rule.interval);
    const QDate searchEnd = start.addDays(days);
    int found = 0;
    QDate period = periodStart(rule, start);
    for (int periods = 0; found < enough && (periods < periodsAtLeast || period < searchEnd);
         ++periods) {
        const QDate next = periodsLater(rule, period, 1);
        // The days before the start fill a BYSETPOS period, but hold no instance themselves.
        QDate d = parts.setPos.used() ? period : std::max(period, start);
        int matching = 0;
        const QDate end = periods < periodsAtLeast ? next : std::min(next, searchEnd);
        for (; d < end; d = d.addDays(1)) {
            if (m_daysLeft-- <= 0) return std::nullopt;
            if (!matchesDay(rule, parts, d, start)) continue;
            ++matching;
            if (!parts.setPos.used() && found + matching * timesADay >= enough) break;
        }
        const int set = matching * timesADay;
        if (parts.setPos.used()) {
            for (int i = 0; i < parts.setPos.count(); ++i)
                found += qAbs(int(parts.setPos.values[i])) <= set ? 1 : 0;
        } else {
            found += set;
        }
        period = periodsLater(rule, period, interval);
    }
    return found;
}

bool RuleBounds::canBound(const icalrecurrencetype &rule, QDate start) {
    if (isSubDaily(rule))
        return timesExist(RuleParts(rule)) && canBoundSubDaily(rule, RuleParts(rule));
    const auto found =
        instances(rule, start, int(start.daysTo(start.addYears(kSearchYears))), 1, kSearchPeriods);
    return found && *found > 0;
}

std::optional<int> RuleBounds::instancesInFirstYear(const icalrecurrencetype &rule, QDate start) {
    if (rule.freq != ICAL_YEARLY_RECURRENCE && rule.freq != ICAL_MONTHLY_RECURRENCE)
        return std::nullopt;
    constexpr int kEnough = 1000;
    return instances(rule, start, int(start.daysTo(start.addYears(1))), kEnough, 0);
}

qint64 stepsBetween(const icalrecurrencetype &rule, qint64 fromWallSeconds, qint64 toWallSeconds) {
    // libical's step costs a few nanoseconds for a second and tens of microseconds for a
    // month or year, whose days it expands; a step that returns an instance costs one.
    qint64 unit = kSecondsPerDay;
    qint64 perUnit = 1;
    qint64 perFineUnits = 1;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        unit = 1;
        perFineUnits = 128;
        break;
    case ICAL_MINUTELY_RECURRENCE:
        unit = 60;
        perFineUnits = 128;
        break;
    case ICAL_HOURLY_RECURRENCE:
        unit = 3600;
        perFineUnits = 128;
        break;
    case ICAL_DAILY_RECURRENCE:
        perFineUnits = 2;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        unit = 7 * kSecondsPerDay;
        perUnit = 4;
        break;
    case ICAL_MONTHLY_RECURRENCE:
        unit = 28 * kSecondsPerDay;
        perUnit = 16;
        break;
    default:
        unit = 365 * kSecondsPerDay;
        perUnit = 16;
        break;
    }
    const qint64 units = std::max<qint64>(0, toWallSeconds - fromWallSeconds) / unit /
                         std::max<int>(1, rule.interval);
    return 1 + std::max<qint64>(0, units - 1) * perUnit / perFineUnits;
}

} // namespace tarvel
