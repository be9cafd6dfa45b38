#include "GeneratedStoreSupport.h"

#include "core/AppSettings.h"
#include "core/CalendarStore.h"
#include "core/Clock.h"
#include "core/UserCalendar.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "shell/PanelModel.h"
#include "views/event/EntryBar.h"
#include "views/event/SearchResultsView.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tarvel;

// One store and model for all benchmarks, with the entry bar and the results list on a
// panel-wide page.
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
    std::unique_ptr<QWidget> page;
    EntryBar *entry = nullptr;
    SearchResultsView *results = nullptr;

    World() {
        defaults = std::make_unique<FileUserDefaults>(dir.filePath("defaults.json"));
        settings = std::make_unique<AppSettings>(*defaults);
        eventStore = std::make_unique<FolderStore>(generated->root, generated->zone);
        store = std::make_unique<CalendarStore>(*eventStore, *settings, clock, calendar);
        model = std::make_unique<PanelModel>(*store, clock, calendar);
        store->start();
        QCoreApplication::processEvents();
        model->reload();
        page = std::make_unique<QWidget>();
        page->resize(320, 600);
        entry = new EntryBar(*model, page.get());
        entry->setGeometry(0, 0, 320, 200);
        results = new SearchResultsView(*model, page.get());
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
// card is rebuilt and the bar painted. Alternates adding and removing the last letter.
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
        paint(*w.entry, image);
    }
    w.model->setEntryMode(std::nullopt);
    w.model->setEntryText(QString());
}
BENCHMARK(entryKeystroke)->Unit(benchmark::kMillisecond);

// One keystroke in the search field once the search has begun: the results are derived
// again from the 10,000-event pool, the list laid out and what is in view painted.
// "event" matches every generated event, the worst case.
void searchKeystroke(benchmark::State &state) {
    World &w = World::get();
    w.model->beginSearch();
    const QString word = QStringLiteral("event 4");
    const QString shorter = word.chopped(1);
    QImage image(w.results->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    w.model->setSearchText(shorter);
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        w.model->setSearchText(longer ? word : shorter);
        paint(*w.results->viewport(), image);
    }
    state.counters["results"] = static_cast<double>(w.results->results().size());
    w.model->endSearch();
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
