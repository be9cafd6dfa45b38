#include "GeneratedStoreSupport.h"

#include "app/FloatingPanel.h"
#include "app/PanelController.h"
#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "models/PanelModel.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/workspace/Workspace.h"
#include "views/common/ViewLook.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tarvel;

// Nothing is opened from a benchmark.
class IdleWorkspace final : public Workspace {
public:
    [[nodiscard]] bool hasHandler(const QString &) const override { return false; }
    bool openURL(const QUrl &) override { return false; }
    bool launch(Application) override { return false; }
    bool openFolder(const QString &) override { return false; }
};

// The panel over the 10,000-event store, as the program runs it.
struct World {
    std::unique_ptr<bench::GeneratedStore> generated = bench::generateStore();
    QTemporaryDir dir;
    ManualClock clock{generated->anchor};
    UserCalendar calendar{generated->zone, Qt::Sunday, QStringLiteral("en_US")};
    FileUserDefaults defaults{dir.filePath("defaults.json")};
    AppSettings settings{defaults};
    FolderStore eventStore{generated->root, generated->zone};
    CalendarStore store{eventStore, settings, clock, calendar};
    IdleWorkspace workspace;
    std::unique_ptr<PanelModel> model;
    std::unique_ptr<PanelController> controller;

    World() {
        settings.setTimeZoneIDs(
            {QStringLiteral("Asia/Kolkata"), QStringLiteral("America/New_York")});
        model = std::make_unique<PanelModel>(store, clock, calendar);
        controller = std::make_unique<PanelController>(
            *model, workspace, PanelController::Services{[] {}, [] {}, [] {}, [] {}});
        store.start();
        QCoreApplication::processEvents();
        // A first opening reads every file into the store's cache, as the first one after
        // launch does.
        controller->show(std::nullopt);
        controller->close();
        QCoreApplication::processEvents();
    }
};

// From the panel controller showing the panel (access refreshed, the store bumped, today
// selected and the panel placed) to the whole panel drawn once. Argument 0: opened again on
// the same day; 1: on the next day, so that selecting today rebuilds the agenda again.
void showToFirstFrame(benchmark::State &state) {
    World w;
    FloatingPanel *panel = w.controller->panel();
    const bool nextDay = state.range(0) == 1;
    for (auto _ : state) {
        w.controller->show(std::nullopt);
        // Layout requests the show posted, then one complete frame of the window.
        QCoreApplication::sendPostedEvents();
        QImage frame(panel->size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        panel->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());

        state.PauseTiming();
        w.controller->close();
        if (nextDay) w.clock.advance(24 * 60 * 60);
        // The deferred refresh of the folders, and whatever else the opening left queued.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["height"] = panel->height();
}
BENCHMARK(showToFirstFrame)
    ->ArgName("nextDay")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
