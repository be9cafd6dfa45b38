/*
 * Hands out one shared clock that reads the machine's time afresh, in UTC, at each call.
 */
#include "core/calendar/Clock.h"

namespace tarvel {

namespace {
class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};
} // namespace

const Clock &Clock::system() {
    static const SystemClock clock;
    return clock;
}

} // namespace tarvel
