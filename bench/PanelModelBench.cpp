#include "GeneratedStoreSupport.h"

#include "core/AppSettings.h"
#include "core/CalendarStore.h"
#include "core/Clock.h"
#include "core/UserCalendar.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "shell/PanelModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tarvel;

// One store and model for all benchmarks, warmed by a first reload.
struct World {
    std::unique_ptr<bench::GeneratedStore> generated = bench::generateStore();
    QTemporaryDir dir;
    ManualClock clock{generated->anchor};
    UserCalendar calendar{generated->zone, Qt::Sunday, QStringLiteral("en_US")};
    std::unique_ptr<FileUserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<FolderStore> eventStore;
    std::unique_ptr<CalendarStore> store;
    std::unique_ptr<PanelModel> model;

    World() {
        defaults = std::make_unique<FileUserDefaults>(dir.filePath("defaults.json"));
        settings = std::make_unique<AppSettings>(*defaults);
        eventStore = std::make_unique<FolderStore>(generated->root, generated->zone);
        store = std::make_unique<CalendarStore>(*eventStore, *settings, clock, calendar);
        model = std::make_unique<PanelModel>(*store, clock, calendar);
        store->start();
        QCoreApplication::processEvents();
        model->reload();
    }

    static World &get() {
        static World world;
        return world;
    }
};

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
            w.model->setSearchText(word.left(i));
            benchmark::DoNotOptimize(w.model->searchResults());
        }
        w.model->endSearch();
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

} // namespace
