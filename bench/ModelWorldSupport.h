#pragma once

#include "GeneratedStoreSupport.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "models/PanelModel.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QTemporaryDir>

#include <memory>

namespace tarvel::bench {

// The generated store behind a real calendar store and panel model, warmed by a first
// reload. One per benchmark program.
struct ModelWorld {
    std::unique_ptr<GeneratedStore> generated = generateStore();
    QTemporaryDir dir;
    ManualClock clock{generated->anchor};
    UserCalendar calendar{generated->zone, Qt::Sunday, QStringLiteral("en_US")};
    std::unique_ptr<FileUserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<FolderStore> eventStore;
    std::unique_ptr<CalendarStore> store;
    std::unique_ptr<PanelModel> model;

    ModelWorld();
    static ModelWorld &get();
};

} // namespace tarvel::bench
