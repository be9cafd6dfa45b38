#include "platform/calendar/ZoneOffsets.h"

#include <benchmark/benchmark.h>

namespace tarvel {
namespace {

// The ends of a series of events each lasting a thousand years: ten thousand midnights, a
// month or so apart, from now to the year 3041, each in a zone with summer time.
void MidnightsCenturiesAhead(benchmark::State &state) {
    const auto table = ZoneOffsets::of(QTimeZone("Europe/Berlin"));
    std::vector<QDate> days;
    for (int i = 0; i < 10'000; ++i)
        days.push_back(QDate(2026, 1, 1).addDays(i * 37));
    for (auto _ : state) {
        qint64 sum = 0;
        for (const QDate &day : days)
            sum += table->startOfDay(day);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * qint64(days.size()));
}
BENCHMARK(MidnightsCenturiesAhead)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvel
