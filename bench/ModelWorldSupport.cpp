/*
 * Builds the shared ModelWorld on the first get(). Each part is made from earlier ones, so the
 * order matters, and events pending after start() are handled before the model's first reload.
 */
#include "ModelWorldSupport.h"

#include <QCoreApplication>

namespace tarvel::bench {

ModelWorld::ModelWorld() {
    defaults = std::make_unique<FileUserDefaults>(dir.filePath("defaults.json"));
    settings = std::make_unique<AppSettings>(*defaults);
    eventStore = std::make_unique<FolderStore>(generated->root, generated->zone);
    store = std::make_unique<CalendarStore>(*eventStore, *settings, clock, calendar);
    model = std::make_unique<PanelModel>(*store, clock, calendar);
    store->start();
    QCoreApplication::processEvents();
    model->reload();
}

ModelWorld &ModelWorld::get() {
    static ModelWorld world;
    return world;
}

} // namespace tarvel::bench
