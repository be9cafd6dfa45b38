// The occurrences of an item: the times of its records, the span its series may reach,
// and the expansion of a recurring series over a query's range (rules, RDATE, EXDATE and
// overrides), within a budget of steps.

#include "platform/calendar/ical/IcalItem.h"

#include "platform/calendar/RecordBlocks.h"
#include "platform/calendar/ical/IcalItemParts.h"
#include "platform/calendar/ical/RuleBounds.h"

#include <libical/ical.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace tarvel {

using namespace IcalItemParts;

namespace {

constexpr qint64 kNoEnd = std::numeric_limits<qint64>::max();
constexpr qint64 kSecondsPerHour = 3'600;
// libical steps one query may take for one series, and for all series of one file: a
// series is walked from its start to the asked range when libical cannot seek (a COUNT
// rule), and a hostile rule (every second, for years) stops here rather than hang the panel.
// A series takes no more steps than the records it may produce.
constexpr int kSeriesStepsPerQuery = 10'000;
constexpr int kItemStepsPerQuery = 20'000;
// Steps of a rule moving by fixed seconds a query seeks before its range.
constexpr qint64 kSlackSteps = 100;
// Records one query may produce for one series: a rule "every minute" in a three-year
// range would otherwise allocate over a million of them.
constexpr int kMaxOccurrencesPerQuery = 10'000;

bool used(const short *parts) {
    return parts[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

icaltimetype wallTime(const IcalItem::TimeValue &v) {
    icaltimetype t = icaltime_null_time();
    t.year = v.date.year();
    t.month = v.date.month();
    t.day = v.date.day();
    if (v.kind == IcalItem::TimeValue::Kind::date) {
        t.is_date = 1;
    } else {
        t.hour = v.time.hour();
        t.minute = v.time.minute();
        t.second = v.time.second();
    }
    return t;
}

// A wall-clock time as one number, to sort and compare; no such day is after every day.
qint64 wallSeconds(const icaltimetype &t) {
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid()) return kNoEnd;
    return date.toJulianDay() * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + qMin(t.second, 59);
}

icaltimetype wallTimeOf(qint64 wall, bool isDate) {
    const QDate date = QDate::fromJulianDay(wall / kSecondsPerDay);
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = isDate ? 1 : 0;
    if (!isDate) {
        const qint64 second = wall % kSecondsPerDay;
        t.hour = int(second / 3600);
        t.minute = int(second / 60 % 60);
        t.second = int(second % 60);
    }
    return t;
}

IcalItem::TimeValue withWallTime(const IcalItem::TimeValue &pattern, const icaltimetype &t) {
    IcalItem::TimeValue v = pattern;
    v.date = QDate(t.year, t.month, t.day);
    if (pattern.kind != IcalItem::TimeValue::Kind::date)
        v.time = QTime(t.hour, t.minute, qMin(t.second, 59));
    return v;
}

// The wall-clock time, in the series' own zone, of a moment.
IcalItem::TimeValue wallAt(const IcalItem::TimeValue &pattern, qint64 utc,
                           const ZoneOffsets &userZone) {
    IcalItem::TimeValue v = pattern;
    switch (pattern.kind) {
    case IcalItem::TimeValue::Kind::date:
        v.date = userZone.date(utc);
        break;
    case IcalItem::TimeValue::Kind::floating: {
        const QDateTime local = userZone.dateTime(utc);
        v.date = local.date();
        v.time = local.time();
        break;
    }
    case IcalItem::TimeValue::Kind::utc: {
        const QDateTime u = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
        v.date = u.date();
        v.time = u.time();
        break;
    }
    case IcalItem::TimeValue::Kind::zoned: {
        const auto w = pattern.zone.wallClock(utc);
        v.date = w.date;
        v.time = w.time;
        break;
    }
    }
    return v;
}

qint64 startOf(const IcalItem::TimeValue &v, const ZoneOffsets &userZone) {
    return v.toUtc(userZone);
}

// A pattern's wall-clock time moved to another date and time, to seconds since 1970,
// without copying the pattern (its zone is shared and counted).
qint64 toUtcOn(const IcalItem::TimeValue &pattern, QDate date, QTime time,
               const ZoneOffsets &userZone) {
    switch (pattern.kind) {
    case IcalItem::TimeValue::Kind::date:
        return userZone.startOfDay(date);
    case IcalItem::TimeValue::Kind::floating:
        return userZone.toUtc(date, time);
    case IcalItem::TimeValue::Kind::utc:
        return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    case IcalItem::TimeValue::Kind::zoned:
        return pattern.zone.toUtc(date, time);
    }
    return 0;
}

// The end of an occurrence starting on `date` at `time` of the pattern's clock, at startUtc.
qint64 endOn(const IcalItem::Component &c, const IcalItem::TimeValue &pattern, QDate date,
             QTime time, qint64 startUtc, const ZoneOffsets &userZone) {
    if (pattern.kind == IcalItem::TimeValue::Kind::date)
        return userZone.startOfDay(date.addDays(c.durationDays));
    if (c.durationNominalDays == 0) return startUtc + c.durationSeconds;
    return toUtcOn(pattern, date.addDays(c.durationNominalDays), time, userZone) +
           c.durationSeconds;
}

qint64 endOf(const IcalItem::Component &c, const IcalItem::TimeValue &start,
             const ZoneOffsets &userZone) {
    return endOn(c, start, start.date, start.time, start.toUtc(userZone), userZone);
}

// The end of a timed occurrence starting at an instant.
qint64 endAt(const IcalItem::Component &c, qint64 startUtc, const ZoneOffsets &userZone) {
    if (c.durationNominalDays == 0) return startUtc + c.durationSeconds;
    return endOf(c, wallAt(c.start, startUtc, userZone), userZone);
}

bool overlaps(qint64 start, qint64 end, qint64 from, qint64 to) {
    // An event without duration belongs to the range its start falls in.
    if (end <= start) return start >= from && start < to;
    return start < to && end > from;
}

// The length of each step of a rule that moves by whole seconds, minutes or hours and
// filters nothing; 0 for any other rule.
qint64 fixedStepSeconds(const icalrecurrencetype &rule) {
    for (const short *parts :
         {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
          rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (used(parts)) return 0;
    }
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return 1;
    case ICAL_MINUTELY_RECURRENCE:
        return 60;
    case ICAL_HOURLY_RECURRENCE:
        return 3600;
    default:
        return 0;
    }
}

EventPtr inCalendar(EventPtr event, const CalendarPtr &calendar) {
    if (event->calendar() != calendar) event->setCalendar(calendar);
    return event;
}

} // namespace

namespace IcalItemParts {

// How long an item lasts with every day counted as 24 hours: within an hour of the real
// length, which is what alarms relative to the end and the search windows need.
qint64 nominalSpan(const IcalItem::Component &c) {
    if (c.base.isAllDay()) return c.durationDays * kSecondsPerDay;
    return c.durationNominalDays * kSecondsPerDay + c.durationSeconds;
}

void computeSpan(IcalItem::Series &s, const ZoneOffsets &userZone, IcalItem::StepBudget &budget) {
    qint64 spanStart = kNoEnd;
    qint64 spanEnd = std::numeric_limits<qint64>::min();
    auto include = [&](const IcalItem::Component &c, const IcalItem::TimeValue &start) {
        spanStart = qMin(spanStart, startOf(start, userZone));
        spanEnd = qMax(spanEnd, qMax(endOf(c, start, userZone), startOf(start, userZone) + 1));
    };
    for (const auto &o : s.overrides)
        include(o, o.start);
    if (s.master) {
        const IcalItem::Component &m = *s.master;
        include(m, m.start);
        s.walked.assign(size_t(s.rules.size()), {});
        for (const auto &d : s.extraDates)
            include(m, withWallTime(m.start, wallTime(d)));
        for (size_t i = 0; i < size_t(s.rules.size()); ++i) {
            const std::optional<SimpleRecurrence> &simple = s.simpleRules[i];
            if (simple && !simple->until() && simple->lastDate()) {
                IcalItem::TimeValue last = m.start;
                last.date = *simple->lastDate();
                spanEnd = qMax(spanEnd, endOf(m, last, userZone) + 1);
                continue;
            }
            const QByteArray &ruleText = s.rules[qsizetype(i)];
            const icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.constData());
            if (rule.freq == ICAL_NO_RECURRENCE) continue;
            if (!icaltime_is_null_time(rule.until)) {
                IcalItem::TimeValue until = m.start;
                until.date = QDate(rule.until.year, rule.until.month, rule.until.day);
                // No such day ("20270631"): the rule's walk finds where the series ends.
                if (!until.date.isValid()) {
                    spanEnd = kNoEnd;
                    continue;
                }
                if (rule.until.is_date == 0 && m.start.kind != IcalItem::TimeValue::Kind::date)
                    until.time =
                        QTime(rule.until.hour, rule.until.minute, qMin(rule.until.second, 59));
                // UNTIL in UTC against a zoned start: a day of slack covers any offset.
                spanEnd = qMax(spanEnd, endOf(m, until, userZone) + kSecondsPerDay);
                continue;
            }
            if (rule.count <= 0) {
                spanEnd = kNoEnd;
                continue;
            }
            if (const qint64 unit = fixedStepSeconds(rule); unit > 0) {
                // Wall-clock steps: a day of slack covers the offset changes on the way.
                const qint64 last = qint64(rule.count - 1) * qMax(rule.interval, short(1)) * unit;
                spanEnd = qMax(spanEnd, endOf(m, m.start, userZone) + last + kSecondsPerDay);
                continue;
            }
            // A COUNT rule cannot seek: it is walked once, here, and queries read the walk.
            std::vector<qint64> &walk = s.walked[i];
            icalrecur_iterator *it = icalrecur_iterator_new(rule, wallTime(m.start));
            if (it == nullptr) continue;
            qint64 previous = wallSeconds(wallTime(m.start));
            for (;;) {
                if (budget.spent()) {
                    ++s.cutRules;
                    break;
                }
                const icaltimetype t = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(t) || !QDate(t.year, t.month, t.day).isValid()) break;
                const qint64 wall = wallSeconds(t);
                budget.take(stepsBetween(rule, previous, wall));
                previous = wall;
                walk.push_back(wall);
            }
            icalrecur_iterator_free(it);
            if (!walk.empty())
                spanEnd = qMax(
                    spanEnd,
                    endOf(m, withWallTime(m.start, wallTimeOf(walk.back(), false)), userZone) + 1);
        }
    }
    s.spanStart = spanStart;
    s.spanEnd = spanEnd;
}

} // namespace IcalItemParts

qint64 IcalItem::TimeValue::toUtc(const ZoneOffsets &userZone) const {
    return toUtcOn(*this, date, time, userZone);
}

qint64 IcalItem::occurrenceKey(const Series &series, const QDateTime &start,
                               const ZoneOffsets &userZone) {
    const TimeValue *pattern = series.master ? &series.master->start : nullptr;
    if (pattern == nullptr && !series.overrides.empty())
        pattern = &*series.overrides.front().recurrenceId;
    if (pattern != nullptr && pattern->kind == TimeValue::Kind::date)
        return userZone.date(start.toSecsSinceEpoch()).toJulianDay();
    return start.toSecsSinceEpoch();
}

void IcalItem::fixTimes(Component &c) const {
    const QDateTime &occurrence = c.base.occurrenceDate();
    c.base = *makeRecord(c, c.startUtc, c.start.date,
                         occurrence.isValid() ? std::optional(occurrence.toSecsSinceEpoch())
                                              : std::nullopt);
    c.endUtc = endOf(c, c.start, *m_user);
    c.hasFixedTimes = true;
}

EventPtr IcalItem::makeRecord(const Component &component, qint64 startUtc, QDate allDayDate,
                              std::optional<qint64> occurrenceUtc) const {
    auto e = std::make_shared<Event>(component.base);
    setTimes(*e, component, startUtc, allDayDate, occurrenceUtc);
    return e;
}

void IcalItem::setTimes(Event &e, const Component &component, qint64 startUtc, QDate allDayDate,
                        std::optional<qint64> occurrenceUtc) const {
    qint64 start = startUtc;
    qint64 end = 0;
    if (component.base.isAllDay()) {
        start = m_user->startOfDay(allDayDate);
        // DTEND is exclusive; the store reports an all-day end one second before it.
        end = m_user->startOfDay(allDayDate.addDays(component.durationDays)) - 1;
    } else {
        end = endAt(component, startUtc, *m_user);
    }
    e.setInstants(start, end, occurrenceUtc.value_or(start));
}

bool IcalItem::expandSimple(const Series &s, const SimpleRecurrence &rule, qint64 from, qint64 to,
                            qint64 masterKey, StepBudget &budget,
                            const std::function<bool(QDate, QTime, qint64)> &consider) const {
    const Component &m = *s.master;
    const bool allDay = m.base.isAllDay();
    const qint64 span = nominalSpan(m);
    // Dates in the series' own zone; a day of slack on each side covers any offset.
    const QDate first = wallAt(m.start, from - span, *m_user).date.addDays(-1);
    const QDate last = wallAt(m.start, to, *m_user).date.addDays(2);
    std::optional<qint64> untilUtc;
    std::optional<QDate> untilDate;
    if (const auto &until = rule.until()) {
        if (until->isDate) {
            untilDate = until->date;
        } else {
            TimeValue u = m.start;
            u.kind = until->isUtc ? TimeValue::Kind::utc : m.start.kind;
            u.date = until->date;
            u.time = until->time;
            if (allDay)
                untilDate = until->isUtc ? m_user->date(u.toUtc(*m_user)) : until->date;
            else
                untilUtc = u.toUtc(*m_user);
        }
    }
    bool keepGoing = true;
    rule.forEach(first, last, [&](QDate date) {
        if (!budget.take() || (untilDate && date > *untilDate)) return false;
        const qint64 startUtc = toUtcOn(m.start, date, m.start.time, *m_user);
        if (startUtc >= to || (untilUtc && startUtc > *untilUtc)) return false;
        const qint64 key = allDay ? date.toJulianDay() : startUtc;
        if (key == masterKey) return true;
        keepGoing = consider(date, m.start.time, startUtc);
        return keepGoing;
    });
    return keepGoing;
}

void IcalItem::expandMaster(const Series &s, qint64 from, qint64 to, RecordBlocks &out,
                            StepBudget &itemBudget) const {
    const Component &m = *s.master;
    StepBudget budget{kSeriesStepsPerQuery, &itemBudget};
    // Date arithmetic costs little: its steps count for the series alone.
    StepBudget arithmetic{kSeriesStepsPerQuery};
    const bool allDay = m.base.isAllDay();
    int produced = 0;
    QSet<qint64> seen;
    const bool needsSeen = s.rules.size() + qsizetype(s.extraDates.size()) > 1;

    // Returns false once this query has produced enough records for the series.
    // The occurrence on `date` at the series' wall-clock `time`, starting at startUtc.
    const std::function<bool(QDate, QTime, qint64)> consider = [&](QDate date, QTime time,
                                                                   qint64 startUtc) {
        const qint64 key = allDay ? date.toJulianDay() : startUtc;
        if (needsSeen) {
            if (seen.contains(key)) return true;
            seen.insert(key);
        }
        if (s.excludedKeys.contains(key) || s.overriddenKeys.contains(key)) return true;
        if (!overlaps(startUtc, endOn(m, m.start, date, time, startUtc, *m_user), from, to))
            return true;
        setTimes(out.add(m.base), m, startUtc, date, std::nullopt);
        return ++produced < kMaxOccurrencesPerQuery;
    };

    const qint64 masterKey = allDay ? m.start.date.toJulianDay() : m.startUtc;
    if (needsSeen) seen.insert(masterKey);
    if (!s.excludedKeys.contains(masterKey) && !s.overriddenKeys.contains(masterKey) &&
        overlaps(m.startUtc, endOf(m, m.start, *m_user), from, to)) {
        setTimes(out.add(m.base), m, m.startUtc, m.start.date, std::nullopt);
        ++produced;
    }
    for (const TimeValue &d : s.extraDates) {
        if (!arithmetic.take()) return;
        TimeValue start = withWallTime(m.start, wallTime(d));
        if (d.kind != TimeValue::Kind::date && m.start.kind != TimeValue::Kind::date)
            start = wallAt(m.start, d.toUtc(*m_user), *m_user);
        const qint64 key = allDay ? start.date.toJulianDay() : start.toUtc(*m_user);
        if (key == masterKey) continue;
        if (!consider(start.date, start.time, start.toUtc(*m_user))) return;
    }

    const qint64 span = nominalSpan(m);
    for (size_t i = 0; i < size_t(s.rules.size()); ++i) {
        if (const std::optional<SimpleRecurrence> &simple = s.simpleRules[i]) {
            if (!expandSimple(s, *simple, from, to, masterKey, arithmetic, consider)) return;
            continue;
        }
        // The occurrence at a wall-clock time of the rule's.
        enum class Next { instance, ruleDone, queryDone };
        const auto take = [&](const icaltimetype &t) {
            const TimeValue start = withWallTime(m.start, t);
            if (!start.date.isValid()) return Next::ruleDone;
            const qint64 startUtc = start.toUtc(*m_user);
            if (startUtc >= to) return Next::ruleDone;
            const qint64 key = allDay ? start.date.toJulianDay() : startUtc;
            if (key == masterKey || consider(start.date, start.time, startUtc))
                return Next::instance;
            return Next::queryDone;
        };
        const QByteArray &ruleText = s.rules[qsizetype(i)];
        icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.constData());
        if (rule.freq == ICAL_NO_RECURRENCE) continue;
        const qint64 fixedStep = fixedStepSeconds(rule);
        // Slack before the range covers the wall-clock hour a change of offset repeats. A
        // day of it is cheap for a daily rule; a rule of hours, minutes or seconds would
        // spend a query's steps on it.
        const bool subDaily = rule.freq == ICAL_SECONDLY_RECURRENCE ||
                              rule.freq == ICAL_MINUTELY_RECURRENCE ||
                              rule.freq == ICAL_HOURLY_RECURRENCE;
        const qint64 slack = fixedStep > 0 ? qMin(kSecondsPerDay, kSlackSteps * fixedStep)
                             : subDaily    ? kSecondsPerHour
                                           : kSecondsPerDay;
        const qint64 hintUtc = from - span - slack;
        const qint64 hintWall = wallSeconds(wallTime(wallAt(m.start, hintUtc, *m_user)));
        if (rule.count > 0 && icaltime_is_null_time(rule.until) && fixedStep == 0) {
            const std::vector<qint64> &walk = s.walked[i];
            for (auto w = std::lower_bound(walk.begin(), walk.end(), hintWall);
                 w != walk.end() && arithmetic.take(); ++w) {
                const Next next = take(wallTimeOf(*w, allDay));
                if (next == Next::queryDone) return;
                if (next == Next::ruleDone) break;
            }
            continue;
        }
        const qint64 startWall = wallSeconds(wallTime(m.start));
        if (rule.count > 0 && fixedStep > 0) {
            // Steps of a fixed length end where arithmetic says, and so may seek.
            rule.until = wallTimeOf(startWall + qint64(rule.count - 1) *
                                                    qMax(rule.interval, short(1)) * fixedStep,
                                    allDay);
            rule.count = 0;
        }
        // libical tests UNTIL at each of its steps: a rule ending with the range walks no
        // further than the range to an instance, however rare its instances are.
        const qint64 limitWall =
            wallSeconds(wallTime(wallAt(m.start, to, *m_user))) + kSecondsPerDay;
        if (rule.count == 0 &&
            (icaltime_is_null_time(rule.until) || wallSeconds(rule.until) > limitWall))
            rule.until = wallTimeOf(limitWall, allDay);
        if (budget.spent()) return;
        icalrecur_iterator *it = icalrecur_iterator_new(rule, wallTime(m.start));
        if (it == nullptr) continue;
        qint64 previous = startWall;
        // Seek near the range unless COUNT forbids it.
        if (rule.count == 0 && hintUtc > m.startUtc) {
            icalrecur_iterator_set_start(it, wallTimeOf(hintWall, allDay));
            previous = hintWall;
        }
        while (!budget.spent()) {
            const icaltimetype t = icalrecur_iterator_next(it);
            // A walk that found nothing more went as far as the range: that, too, is paid.
            const qint64 wall = icaltime_is_null_time(t) ? limitWall : wallSeconds(t);
            budget.take(stepsBetween(rule, previous, wall));
            if (icaltime_is_null_time(t)) break;
            previous = wall;
            const Next next = take(t);
            if (next == Next::queryDone) {
                icalrecur_iterator_free(it);
                return;
            }
            if (next == Next::ruleDone) break;
        }
        icalrecur_iterator_free(it);
    }
}

void IcalItem::appendOccurrences(qint64 from, qint64 to, const ItemFilter &accept,
                                 QList<EventPtr> &out) const {
    RecordBlocks records(out);
    appendOccurrences(from, to, accept, records);
}

void IcalItem::appendOccurrences(qint64 from, qint64 to, const ItemFilter &accept,
                                 RecordBlocks &out) const {
    auto taken = [&](const Component &c) { return !accept || accept(c.base.item()); };
    StepBudget budget{kItemStepsPerQuery};
    for (const Series &s : m_series) {
        if (s.spanEnd <= from || s.spanStart >= to) continue;
        if (s.master && taken(*s.master)) {
            if (s.isRecurring())
                expandMaster(s, from, to, out, budget);
            else if (overlaps(s.master->startUtc, s.master->endUtc, from, to))
                out.add(s.master->base);
        }
        for (const Component &o : s.overrides) {
            if (s.master && s.excludedKeys.contains(*o.recurrenceKey)) continue;
            if (overlaps(o.startUtc, o.endUtc, from, to) && taken(o)) out.add(o.base);
        }
    }
}

EventPtr IcalItem::occurrence(const QString &uid, const QDateTime &occurrenceDate,
                              const CalendarPtr &calendar) const {
    const Series *s = series(uid);
    if (s == nullptr) return nullptr;
    if (occurrenceDate.isValid()) {
        const qint64 key = occurrenceKey(*s, occurrenceDate, *m_user);
        for (const Component &o : s->overrides) {
            if (o.recurrenceKey == key)
                return inCalendar(std::make_shared<Event>(o.base), calendar);
        }
    }
    if (!s->master) return nullptr;
    const Component &m = *s->master;
    if (!s->isRecurring() || !occurrenceDate.isValid())
        return inCalendar(makeRecord(m, m.startUtc, m.start.date, std::nullopt), calendar);
    const qint64 startUtc = occurrenceDate.toSecsSinceEpoch();
    const QDate day = m_user->date(startUtc);
    return inCalendar(makeRecord(m, startUtc, day, std::nullopt), calendar);
}

} // namespace tarvel
