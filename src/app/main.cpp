// The composition root: the one place that picks the platform's implementations.

#include "app/AppDelegate.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "models/SessionPlatform.h"
#include "platform/appearance/PortalAppearance.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/display/CompositingManager.h"
#include "platform/instance/SingleInstance.h"
#include "platform/login/AutostartLoginItem.h"
#include "platform/power/LogindSleepMonitor.h"
#include "platform/shortcuts/DefaultsShortcutStorage.h"
#include "platform/shortcuts/GlobalShortcuts.h"
#include "platform/shortcuts/ShortcutBackendFactory.h"
#include "platform/statusitem/StatusItemFactory.h"
#include "platform/updates/DefaultsUpdateStorage.h"
#include "platform/updates/UpdateChecker.h"
#include "platform/workspace/XdgWorkspace.h"
#include "views/common/AccessibleItems.h"
#include "views/common/QtColors.h"

#include <QApplication>
#include <QPalette>

#include <cstdio>

using namespace tarvel;

// Starts the program in a fixed order: session check, platform plugin, application object,
// single-instance claim, then the services, and last the delegate that ties them together. The
// services are locals of this function, so they live until the event loop ends and are destroyed
// in reverse order, after the delegate that was given them. A service the delegate is to use
// therefore has to be declared above it.
int main(int argc, char **argv) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Standard error is what the journal keeps of a program the session starts.
    if (const auto message = SessionPlatform::missingXWayland(environment)) {
        // The temporary byte array lives until the end of this statement, so the pointer taken
        // from it stays valid for the whole call.
        std::fprintf(stderr, "%s\n", message->toLocal8Bit().constData());
        return 1;
    }
    // Before the application object: the platform plugin is chosen when it is made.
    const auto platform = SessionPlatform::qpaOverride(environment);
    // Without an override the variable keeps whatever value the session gave it.
    if (platform) qputenv("QT_QPA_PLATFORM", *platform);
    QApplication app(argc, argv);
    // Only for us: the programs we open (a calendar application, the browser) choose their own.
    if (platform) qunsetenv("QT_QPA_PLATFORM");
    accessibility::install();
    QApplication::setApplicationName(QStringLiteral("tarvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
    QApplication::setApplicationVersion(UpdateChecker::builtVersion());
    QApplication::setDesktopFileName(QStringLiteral("tarvel"));
    // An accessory program: it lives in the status area, whatever windows it closes.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    // A second process ends here with a success code, before it has created the settings, the
    // event store or the shortcuts.
    if (instance.claim() == SingleInstance::Role::secondary) return 0;

    FileUserDefaults defaults;
    // Both checks are functions, so the palette and the compositing manager are looked at when a
    // check runs, not once at this point.
    PortalAppearance appearance(PortalAppearance::Checks{
        .paletteIsDark = [] { return QtColors::isDark(QGuiApplication::palette()); },
        .compositing = [] { return compositingManagerRunning(); },
    });
    AppSettings settings(defaults, &appearance);

    FolderStore eventStore;
    XdgWorkspace workspace;
    LogindSleepMonitor sleepMonitor;
    DefaultsShortcutStorage shortcutStorage(defaults);
    // Reads back the desktop file name, so that name must be set before this line.
    GlobalShortcuts shortcuts(makeShortcutBackend(QApplication::desktopFileName()),
                              shortcutStorage);
    DefaultsUpdateStorage updateStorage(defaults);
    UpdateChecker updateChecker(updateStorage, UpdateChecker::defaultFeedUrl(),
                                UpdateChecker::builtVersion());

    AutostartLoginItem loginItem = AutostartLoginItem::standard();

    AppDelegate delegate(AppDelegate::Platform{
        .eventStore = eventStore,
        .defaults = defaults,
        .settings = settings,
        .workspace = workspace,
        .clock = Clock::system(),
        .calendar = UserCalendar::current(),
        .makeStatusItem = [] { return makeStatusItem(); },
        .shortcuts = &shortcuts,
        .appearance = &appearance,
        .sleepMonitor = &sleepMonitor,
        .updateChecker = &updateChecker,
        .loginItem = &loginItem,
    });
    // The delegate is also the connection's context object: Qt drops the connection when it is
    // destroyed, so the lambda cannot run on a dangling reference.
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    delegate.applicationDidFinishLaunching();

    return QApplication::exec();
}
