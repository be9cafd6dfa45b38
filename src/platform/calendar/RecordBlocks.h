#pragma once

#include "platform/calendar/EventStore.h"

#include <memory>
#include <vector>

namespace tarvel {

// Makes a query's records in blocks: one allocation serves many records instead of one
// each, and a record someone keeps holds on to one small block, not the whole query.
class RecordBlocks {
public:
    explicit RecordBlocks(QList<EventPtr> &out)
        : m_out(out) {}

    // A copy of `prototype`, the shared part and its instants as they are.
    Event &add(const Event &prototype) {
        if (!m_block || m_block->size() == kRecordsPerBlock) {
            m_block = std::make_shared<std::vector<Event>>();
            m_block->reserve(kRecordsPerBlock); // never grows, so records stay put
        }
        Event &record = m_block->emplace_back(prototype);
        m_out.append(EventPtr(m_block, &record));
        return record;
    }

private:
    // About 7 KB: cheap to keep alive for one record, large enough to make allocation rare.
    static constexpr size_t kRecordsPerBlock = 128;

    QList<EventPtr> &m_out;
    std::shared_ptr<std::vector<Event>> m_block;
};

} // namespace tarvel
