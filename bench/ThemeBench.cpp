#include "core/look/Theme.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarvel;

// Every dynamic colour resolves the whole set afresh; this is the cost of one.
void BM_ResolveLookColors(benchmark::State &state) {
    const Look look{ThemeID::paper, 0.8, state.range(0) != 0, RGB{1.0, 0.9, 0.5}};
    bool dark = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookColors::resolve(look, dark));
        dark = !dark;
    }
}
BENCHMARK(BM_ResolveLookColors)->Arg(0)->Arg(1);

// A month grid draws up to three dots per day for 42 days.
void BM_ReadableCalendarColor(benchmark::State &state) {
    const Look look{ThemeID::classic, 0.5, false, std::nullopt};
    const RGB paleYellow{1.0, 0.96, 0.62};
    for (auto _ : state)
        benchmark::DoNotOptimize(Theme::readable(look, paleYellow, false));
}
BENCHMARK(BM_ReadableCalendarColor);

} // namespace
