#include "ModelWorldSupport.h"

#include "models/PanelModel.h"
#include "views/event/EntryBar.h"
#include "views/event/SearchResultsView.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tarvel;

// The shared model world, with the entry bar and the results list on a panel-wide page.
struct World {
    bench::ModelWorld &world = bench::ModelWorld::get();
    PanelModel *model = world.model.get();
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    EntryBar *entry = new EntryBar(*model, page.get());
    SearchResultsView *results = new SearchResultsView(*model, page.get());

    World() {
        page->resize(320, 600);
        entry->setGeometry(0, 0, 320, 200);
        results->setGeometry(0, 200, 320, int(SearchResultsView::kHeight));
        page->show();
        QCoreApplication::processEvents();
    }

    static World &get() {
        static World world;
        return world;
    }
};

// What a widget shows after the change, painted as the screen would get it.
void paint(QWidget &widget, QImage &image) {
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

// One keystroke in the entry field: the text changes, the sentence is parsed, the preview
// card is rebuilt and (argument 1) the bar painted. Alternates adding and removing the last
// letter.
void entryKeystroke(benchmark::State &state) {
    World &w = World::get();
    w.model->endSearch();
    w.model->beginNewEntry();
    const QString full = QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h /calendar07");
    const QString shorter = full.chopped(1);
    QImage image(w.entry->size(), QImage::Format_ARGB32_Premultiplied);
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        w.model->setEntryText(longer ? full : shorter);
        if (state.range(0)) paint(*w.entry, image);
    }
    w.model->setEntryMode(std::nullopt);
    w.model->setEntryText(QString());
}
BENCHMARK(entryKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One keystroke in the search field once the search has begun: the results are derived
// again from the 10,000-event pool, the list laid out and what is in view painted.
// "event" matches every generated event, the worst case.
void searchKeystroke(benchmark::State &state) {
    World &w = World::get();
    w.model->beginSearch();
    const QString word = QStringLiteral("event 4");
    const QString shorter = word.chopped(1);
    QImage image(w.results->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    w.model->search().setSearchText(shorter);
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        w.model->search().setSearchText(longer ? word : shorter);
        paint(*w.results->viewport(), image);
    }
    state.counters["results"] = static_cast<double>(w.results->results().size());
    w.model->endSearch();
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
