#pragma once

#include "platform/calendar/EventStore.h"

namespace tarvel {

// A snapshot over records already made, for stores that keep every occurrence as a record.
class RecordSnapshot final : public EventSnapshot {
public:
    explicit RecordSnapshot(QList<EventPtr> records);

    [[nodiscard]] QList<EventPtr> events(const QDateTime &start, const QDateTime &end,
                                         const ItemFilter &accept = {}) const override;
    void forEachItem(const std::function<void(const EventItem &)> &visit) const override;

private:
    QList<EventPtr> m_records;
};

} // namespace tarvel
