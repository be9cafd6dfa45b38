#include "ModelWorldSupport.h"

#include "core/calendar/EventDraft.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace tarvel;

using World = bench::ModelWorld;

// The month grid, the 14-day agenda and the invitations.
void reload(benchmark::State &state) {
    World &w = World::get();
    w.model->selectDate(w.clock.now());
    for (auto _ : state)
        w.model->reload();
    state.counters["rows"] = static_cast<double>(w.model->allRows().size());
}
BENCHMARK(reload)->Unit(benchmark::kMillisecond);

// The agenda list's last growth step, 344 to 366 days: the largest rebuild.
void extendAgendaTo366(benchmark::State &state) {
    World &w = World::get();
    for (auto _ : state) {
        state.PauseTiming();
        w.model->selectDate(w.clock.now().addDays(1));
        w.model->selectDate(w.clock.now());
        while (w.model->agendaLength() < 344)
            w.model->extendAgenda();
        state.ResumeTiming();
        w.model->extendAgenda();
    }
    state.counters["rows"] = static_cast<double>(w.model->allRows().size());
}
BENCHMARK(extendAgendaTo366)->Unit(benchmark::kMillisecond);

// Every step from 14 days to 366, as scrolling to the end of a year asks for them.
void growAgendaFrom14To366(benchmark::State &state) {
    World &w = World::get();
    for (auto _ : state) {
        state.PauseTiming();
        w.model->selectDate(w.clock.now().addDays(1));
        w.model->selectDate(w.clock.now());
        state.ResumeTiming();
        while (w.model->agendaLength() < PanelModel::kMaxAgendaLength)
            w.model->extendAgenda();
    }
}
BENCHMARK(growAgendaFrom14To366)->Unit(benchmark::kMillisecond);

// Command-F, then a word typed letter by letter with the results listed after each.
void beginSearchAndType(benchmark::State &state) {
    World &w = World::get();
    // "event" matches every generated event, the worst case for the listing.
    const QString word = QStringLiteral("event 42");
    for (auto _ : state) {
        w.model->beginSearch();
        for (qsizetype i = 1; i <= word.size(); ++i) {
            w.model->search().setSearchText(word.left(i));
            benchmark::DoNotOptimize(w.model->search().searchResults());
        }
        state.PauseTiming();
        w.model->endSearch();
        state.ResumeTiming();
    }
}
BENCHMARK(beginSearchAndType)->Unit(benchmark::kMillisecond);

// The store's own share of the numbers above: the search pool and a year's agenda query.
void storeQueryThreeYears(benchmark::State &state) {
    World &w = World::get();
    const QDateTime now = w.clock.now();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.store->events(now.addYears(-1), now.addYears(2), true));
}
BENCHMARK(storeQueryThreeYears)->Unit(benchmark::kMillisecond);

void storeQueryYear(benchmark::State &state) {
    World &w = World::get();
    const QDateTime now = w.clock.now();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.store->events(now, now.addDays(366), false));
}
BENCHMARK(storeQueryYear)->Unit(benchmark::kMillisecond);

// The three store queries one 14-day reload makes: the grid's six weeks, the agenda window
// and the invitations.
void storeQueriesOfAReload(benchmark::State &state) {
    World &w = World::get();
    w.model->selectDate(w.clock.now());
    const QDateTime gridStart = w.model->monthDays().constFirst();
    const QDateTime day = w.model->selectedDate();
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.store->events(gridStart, gridStart.addDays(42), false));
        benchmark::DoNotOptimize(w.store->events(day, day.addDays(14), false));
        benchmark::DoNotOptimize(w.store->pendingInvites(w.clock.now()));
    }
}
BENCHMARK(storeQueriesOfAReload)->Unit(benchmark::kMillisecond);

// One edit of an event saved: the file written and read back, the panel rebuilt, and the
// store's notice of the write delivered by the event loop (it rebuilds nothing more).
void saveAnEdit(benchmark::State &state) {
    World &w = World::get();
    w.model->selectDate(w.clock.now());
    EventPtr event;
    for (const auto &row : w.model->allRows()) {
        if (row.event() && !row.event()->hasRecurrenceRules() && !row.event()->isAllDay() &&
            w.store->editError(*row.event()) == std::nullopt) {
            event = row.event();
            break;
        }
    }
    if (!event) {
        state.SkipWithError("no editable event");
        return;
    }
    const QString title = event->title();
    int round = 0;
    for (auto _ : state) {
        EventDraft draft = EventDraft::init(*event);
        draft.title = title + (++round % 2 ? QStringLiteral(" (moved)") : QString());
        if (!w.store->save(event, draft)) {
            state.SkipWithError("the save failed");
            return;
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(saveAnEdit)->Unit(benchmark::kMillisecond);

} // namespace
