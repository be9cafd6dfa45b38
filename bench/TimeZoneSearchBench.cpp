/*
 * Times two costs apart: a search over the ready candidate list, for four kinds of query, and the
 * making of one candidate from its zone, a locale and the current moment.
 */
#include "core/zones/TimeZoneSearch.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarvel;

// The settings' editor searches on every keystroke with a limit of 8; the candidate list
// is built once, before timing.
void searchQuery(benchmark::State &state, const char *query) {
    // Decoded once, outside the timed loop, so the conversion is not counted.
    const QString q = QString::fromUtf8(query);
    benchmark::DoNotOptimize(TimeZoneSearch::candidates().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeZoneSearch::search(q, 8));
}

BENCHMARK_CAPTURE(searchQuery, prefix, "new")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(searchQuery, region, "america")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(searchQuery, folded, "ZÜRICH")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(searchQuery, noMatch, "qqqqq")->Unit(benchmark::kMicrosecond);

// The clock is read inside the loop, so its cost is part of each iteration's time.
void oneCandidate(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeZoneSearch::candidate(QStringLiteral("America/New_York"),
                                                           QStringLiteral("en_US"),
                                                           QDateTime::currentDateTime()));
}
BENCHMARK(oneCandidate)->Unit(benchmark::kMicrosecond);

} // namespace
