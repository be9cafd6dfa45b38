/*
 * Answers range queries by scanning a list of finished records, and visits each item behind them
 * once, though several records may share it.
 */
#include "platform/calendar/RecordSnapshot.h"

#include <QSet>

namespace tarvel {

RecordSnapshot::RecordSnapshot(QList<EventPtr> records)
    : m_records(std::move(records)) {}

QList<EventPtr> RecordSnapshot::events(const QDateTime &start, const QDateTime &end,
                                       const ItemFilter &accept) const {
    QList<EventPtr> found;
    // Both bounds are strict: a record ending exactly at `start` or beginning exactly at `end` is
    // left out.
    for (const EventPtr &e : m_records) {
        if (e->startDate() < end && e->endDate() > start && (!accept || accept(e->item())))
            found.append(e);
    }
    return found;
}

void RecordSnapshot::forEachItem(const std::function<void(const EventItem &)> &visit) const {
    QSet<const EventItem *> seen;
    for (const EventPtr &e : m_records) {
        const EventItem *item = &e->item();
        if (seen.contains(item)) continue;
        seen.insert(item);
        visit(*item);
    }
}

} // namespace tarvel
