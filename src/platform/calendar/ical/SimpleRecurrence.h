#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTime>

#include <array>
#include <functional>
#include <optional>

namespace tarvel {

// A daily or weekly rule (INTERVAL, COUNT, UNTIL, plain BYDAY, WKST) expanded by date
// arithmetic. libical's iterator works through ICU calendars at a few microseconds a step,
// and these rules are most of what real calendars hold; any other rule is left to libical.
class SimpleRecurrence {
public:
    // Empty when the rule is not one of these, or DTSTART is not one of its own instances.
    [[nodiscard]] static std::optional<SimpleRecurrence> parse(const QByteArray &rule, QDate start);

    // Instance dates in order, from about `from` (never later than the first instance on or
    // after it) while before `to`; stops early when `visit` returns false. COUNT is applied,
    // UNTIL is the caller's (it needs the time and zone).
    void forEach(QDate from, QDate to, const std::function<bool(QDate)> &visit) const;
    // The last instance of a COUNT rule.
    [[nodiscard]] std::optional<QDate> lastDate() const;

    struct Until {
        QDate date;
        QTime time;
        bool isDate = false;
        bool isUtc = false;
    };
    [[nodiscard]] const std::optional<Until> &until() const { return m_until; }

    // libical's expansion of the same rule: the reference the fast path is tested against.
    [[nodiscard]] static QList<QDate> referenceDates(const QByteArray &rule, QDate start, QDate to);

private:
    [[nodiscard]] QDate dateAt(qint64 period, int slot) const;

    QDate m_start;
    bool m_weekly = false;
    int m_interval = 1;
    int m_count = 0; // 0: no COUNT
    std::optional<Until> m_until;
    QDate m_firstWeek;            // weekly: the week start (WKST) of DTSTART's week
    std::array<int, 7> m_slots{}; // weekly: day offsets from the week start, ascending
    int m_slotCount = 0;
    int m_skippedInFirstWeek = 0; // weekly: slots before DTSTART in its own week
};

} // namespace tarvel
