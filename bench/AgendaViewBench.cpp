#include "ModelWorldSupport.h"

#include "views/panel/AgendaView.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace tarvel;

// The agenda at the panel's size over the generated store, painted into an image at a
// device pixel ratio of 2, as on a high-density screen.
struct AgendaWorld {
    bench::ModelWorld &world = bench::ModelWorld::get();
    QWidget window;
    AgendaView *agenda = nullptr;
    QImage image{QSize(320, 264) * 2, QImage::Format_ARGB32_Premultiplied};

    AgendaWorld() {
        window.resize(320, 264);
        agenda = new AgendaView(*world.model, &window);
        agenda->setGeometry(0, 0, 320, 264);
        image.setDevicePixelRatio(2);
        paint();
    }

    // The queued work after a layout or scroll (the top-day report), then one frame.
    void paint() {
        QCoreApplication::sendPostedEvents(agenda, QEvent::MetaCall);
        image.fill(Qt::transparent);
        agenda->viewport()->render(&image);
    }

    void resetTo14Days() {
        world.model->selectDate(world.clock.now().addDays(1));
        world.model->selectDate(world.clock.now());
    }

    static AgendaWorld &get() {
        static AgendaWorld instance;
        return instance;
    }
};

// The model's rebuild alone, to tell its share from the view's in the next one.
void modelReload(benchmark::State &state) {
    AgendaWorld &w = AgendaWorld::get();
    w.resetTo14Days();
    for (auto _ : state)
        w.world.model->reload();
}
BENCHMARK(modelReload)->Unit(benchmark::kMillisecond);

// A store change: the rebuild, the agenda's layout and its first paint.
void reloadAndFirstPaint(benchmark::State &state) {
    AgendaWorld &w = AgendaWorld::get();
    w.resetTo14Days();
    for (auto _ : state) {
        w.world.model->reload();
        w.paint();
    }
    state.counters["rows"] = double(w.world.model->allRows().size());
}
BENCHMARK(reloadAndFirstPaint)->Unit(benchmark::kMillisecond);

// The view's own share of a change: the layout of every row the model holds, and the
// paint, for the first 14 days and for a year.
void layoutAndPaint(benchmark::State &state) {
    AgendaWorld &w = AgendaWorld::get();
    w.resetTo14Days();
    while (w.world.model->agendaLength() < state.range(0))
        w.world.model->extendAgenda();
    w.paint();
    for (auto _ : state) {
        // Any change the list lays itself out for.
        w.world.model->setShowDetails(!w.world.model->showDetails());
        w.paint();
    }
    state.counters["rows"] = double(w.world.model->allRows().size());
}
BENCHMARK(layoutAndPaint)->Arg(14)->Arg(366)->Unit(benchmark::kMillisecond);

// One frame of a smooth scroll through a year's agenda: 16 points on, the top-day report,
// the paint. A screenful is about 17 such frames.
void scrollFrame(benchmark::State &state) {
    AgendaWorld &w = AgendaWorld::get();
    w.resetTo14Days();
    while (w.world.model->agendaLength() < PanelModel::kMaxAgendaLength)
        w.world.model->extendAgenda();
    w.paint();
    QScrollBar *bar = w.agenda->verticalScrollBar();
    bar->setValue(0);
    for (auto _ : state) {
        bar->setValue(bar->value() + 16 > bar->maximum() ? 0 : bar->value() + 16);
        w.paint();
    }
    state.counters["rows"] = double(w.world.model->allRows().size());
}
BENCHMARK(scrollFrame)->Unit(benchmark::kMillisecond);

// The last growth step, 344 to 366 days, with the layout and paint that follow.
void growTo366AndPaint(benchmark::State &state) {
    AgendaWorld &w = AgendaWorld::get();
    for (auto _ : state) {
        state.PauseTiming();
        w.resetTo14Days();
        while (w.world.model->agendaLength() < 344)
            w.world.model->extendAgenda();
        w.paint();
        state.ResumeTiming();
        w.world.model->extendAgenda();
        w.paint();
    }
    state.counters["rows"] = double(w.world.model->allRows().size());
}
BENCHMARK(growTo366AndPaint)->Unit(benchmark::kMillisecond);

// Every step from 14 to 366 days, each laid out, then painted.
void growFrom14To366AndPaint(benchmark::State &state) {
    AgendaWorld &w = AgendaWorld::get();
    for (auto _ : state) {
        state.PauseTiming();
        w.resetTo14Days();
        w.paint();
        state.ResumeTiming();
        while (w.world.model->agendaLength() < PanelModel::kMaxAgendaLength)
            w.world.model->extendAgenda();
        w.paint();
    }
}
BENCHMARK(growFrom14To366AndPaint)->Unit(benchmark::kMillisecond);

} // namespace
