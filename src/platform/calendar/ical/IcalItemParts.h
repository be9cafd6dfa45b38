#pragma once

// What reading an item file (IcalItem.cpp) and working out its occurrences
// (IcalItemOccurrences.cpp) share: the budget of recurrence steps, which a load spends on
// the walks of its COUNT rules and a query on its expansion, and the measures of a
// component both take from its times.

#include "platform/calendar/ZoneOffsets.h"
#include "platform/calendar/ical/IcalItem.h"

namespace tarvel {

// Steps through recurrence rules, taken from this budget and from its parent's.
struct IcalItem::StepBudget {
    qint64 left = 0;
    StepBudget *parent = nullptr;
    bool take(qint64 steps = 1) {
        if (left <= 0 || (parent != nullptr && !parent->take(steps))) return false;
        left -= steps;
        return true;
    }
    // Before a step of libical's, whose cost is known only once it returns.
    [[nodiscard]] bool spent() const { return left <= 0 || (parent != nullptr && parent->spent()); }
};

namespace IcalItemParts {

inline constexpr qint64 kSecondsPerDay = 86'400;
// libical steps one file may take at load to walk its COUNT series to their ends.
inline constexpr int kItemStepsAtLoad = 50'000;

// How long an item lasts with every day counted as 24 hours: within an hour of the real
// length, which is what alarms relative to the end and the search windows need.
[[nodiscard]] qint64 nominalSpan(const IcalItem::Component &c);
// Where the series' occurrences may lie; its COUNT rules are walked within the budget.
void computeSpan(IcalItem::Series &s, const ZoneOffsets &userZone, IcalItem::StepBudget &budget);

} // namespace IcalItemParts

} // namespace tarvel
