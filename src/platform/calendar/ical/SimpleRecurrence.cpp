/*
 * Turns a rule text and a start date into day arithmetic: parsing reduces a weekly rule to a first
 * week, a list of day offsets and a count of offsets that precede the start. Walking the dates and
 * finding the last one both number instances through those same fields, so a change to the
 * numbering must be made in both. Parsing gives nothing for a rule it cannot express exactly. The
 * reference expansion shares none of this and asks libical's iterator instead.
 */
#include "platform/calendar/ical/SimpleRecurrence.h"

#include <libical/ical.h>

#include <algorithm>

namespace tarvel {

namespace {

constexpr int kDaysPerWeek = 7;

// libical numbers weekdays from Sunday = 1; Qt from Monday = 1.
int qtWeekday(int icalWeekday) {
    return icalWeekday == ICAL_SUNDAY_WEEKDAY ? 7 : icalWeekday - 1;
}

bool unused(const short *parts) {
    return parts[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// Rounds towards minus infinity where C++ division rounds towards zero: -1 by 7 gives -1, not 0.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::optional<SimpleRecurrence> SimpleRecurrence::parse(const QByteArray &ruleText, QDate start) {
    const icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.constData());
    if (!start.isValid() ||
        (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE))
        return std::nullopt;
    // Each of these parts would add or filter instances in ways the fields below cannot hold, so
    // one of them is enough to refuse the rule.
    if (rule.rscale != nullptr || !unused(rule.by_second) || !unused(rule.by_minute) ||
        !unused(rule.by_hour) || !unused(rule.by_month_day) || !unused(rule.by_year_day) ||
        !unused(rule.by_week_no) || !unused(rule.by_month) || !unused(rule.by_set_pos) ||
        rule.interval < 1)
        return std::nullopt;

    SimpleRecurrence r;
    r.m_start = start;
    r.m_weekly = rule.freq == ICAL_WEEKLY_RECURRENCE;
    r.m_interval = rule.interval;
    r.m_count = qMax(rule.count, 0);
    if (!icaltime_is_null_time(rule.until)) {
        Until until;
        until.date = QDate(rule.until.year, rule.until.month, rule.until.day);
        until.isDate = rule.until.is_date != 0;
        // QTime has no second 60, so a leap second becomes 59 rather than an invalid time.
        if (!until.isDate)
            until.time = QTime(rule.until.hour, rule.until.minute, qMin(rule.until.second, 59));
        until.isUtc = icaltime_is_utc(rule.until) != 0;
        if (!until.date.isValid()) return std::nullopt;
        r.m_until = until;
    }
    if (!r.m_weekly) {
        if (!unused(rule.by_day)) return std::nullopt; // a daily rule filtered by weekday
        return r;
    }

    const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? 1 : qtWeekday(rule.week_start);
    auto offsetOf = [weekStart](int qtDay) {
        return (qtDay - weekStart + kDaysPerWeek) % kDaysPerWeek;
    };
    // Indexed by days since the week start, so a weekday listed twice counts once and the slots
    // come out ascending whatever order BYDAY has.
    std::array<bool, kDaysPerWeek> used{};
    if (unused(rule.by_day)) {
        used[size_t(offsetOf(start.dayOfWeek()))] = true;
    } else {
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                return std::nullopt; // "2MO" has no meaning in a weekly rule we expand
            used[size_t(offsetOf(qtWeekday(icalrecurrencetype_day_day_of_week(rule.by_day[i]))))] =
                true;
        }
    }
    const int startOffset = offsetOf(start.dayOfWeek());
    if (!used[size_t(startOffset)])
        return std::nullopt; // DTSTART off the rule: libical's reading applies
    // With a Monday week start, BYDAY=MO,WE,FR and a Wednesday start, the slots are 0, 2, 4 and
    // one is skipped.
    for (int offset = 0; offset < kDaysPerWeek; ++offset) {
        if (!used[size_t(offset)]) continue;
        if (offset < startOffset) ++r.m_skippedInFirstWeek;
        r.m_slots[size_t(r.m_slotCount++)] = offset;
    }
    r.m_firstWeek = start.addDays(-startOffset);
    return r;
}

QDate SimpleRecurrence::dateAt(qint64 period, int slot) const {
    return m_firstWeek.addDays(period * kDaysPerWeek * m_interval + m_slots[size_t(slot)]);
}

void SimpleRecurrence::forEach(QDate from, QDate to,
                               const std::function<bool(QDate)> &visit) const {
    if (!m_weekly) {
        // Rounding down may begin one instance before `from`: with an interval of 3 and `from` 5
        // days after the start, k is 1, which is day 3. The clamp keeps k from going before the
        // start.
        qint64 k = qMax<qint64>(0, floorDiv(m_start.daysTo(from), m_interval));
        for (;; ++k) {
            if (m_count > 0 && k >= m_count) return;
            const QDate date = m_start.addDays(k * m_interval);
            if (date >= to || !visit(date)) return;
        }
    }
    const qint64 periodDays = qint64(kDaysPerWeek) * m_interval;
    // Begins at the whole period holding `from`, so earlier slots of that period are visited too.
    qint64 period = qMax<qint64>(0, floorDiv(m_firstWeek.daysTo(from), periodDays));
    for (;; ++period) {
        for (int slot = 0; slot < m_slotCount; ++slot) {
            if (period == 0 && slot < m_skippedInFirstWeek) continue;
            // Numbers instances from 0 at the start date. With three slots and one skipped, period
            // 1 slot 0 is 3 + 0 - 1 = 2, the third instance.
            const qint64 index = period * m_slotCount + slot - m_skippedInFirstWeek;
            if (m_count > 0 && index >= m_count) return;
            const QDate date = dateAt(period, slot);
            if (date >= to || !visit(date)) return;
        }
    }
}

std::optional<QDate> SimpleRecurrence::lastDate() const {
    if (m_count <= 0) return std::nullopt;
    if (!m_weekly) return m_start.addDays(qint64(m_count - 1) * m_interval);
    // The inverse of the index in `forEach`: for COUNT=4 with three slots and one skipped,
    // position 4 is period 1, slot 1.
    const qint64 position = qint64(m_count - 1) + m_skippedInFirstWeek;
    return dateAt(position / m_slotCount, int(position % m_slotCount));
}

QList<QDate> SimpleRecurrence::referenceDates(const QByteArray &ruleText, QDate start, QDate to) {
    QList<QDate> dates;
    const icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.constData());
    const QByteArray startText = start.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const icaltimetype dtstart = icaltime_from_string(startText.constData());
    icalrecur_iterator *it = icalrecur_iterator_new(rule, dtstart);
    if (it == nullptr) return dates;
    // The iterator applies COUNT and UNTIL itself, unlike `forEach`, which leaves UNTIL out. A
    // rule with neither ends only through `to`.
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(it)) {
        const QDate date(t.year, t.month, t.day);
        if (date >= to) break;
        dates.append(date);
    }
    icalrecur_iterator_free(it);
    return dates;
}

} // namespace tarvel
