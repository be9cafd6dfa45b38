/*
 * Builds the application around the services it is given and joins the parts at launch. The
 * constructor makes only the store and the settings window; applicationDidFinishLaunching makes
 * the model, panel and menu bar, wires the shortcuts, starts the store and then hands the settings
 * window its services. Menus, shortcuts and the status item reach the panel through callbacks
 * holding guarded pointers, which do nothing once their target is gone. The first-launch hint, a
 * reopen and a missing calendar app all go through showPanel, which has no effect before launch.
 */
#include "app/AppDelegate.h"

#include "app/FloatingPanel.h"
#include "app/LookFeed.h"
#include "app/MenuBarController.h"
#include "core/calendar/CalendarStore.h"
#include "core/calendar/MeetingLinks.h"
#include "core/settings/AppSettings.h"
#include "models/PanelModel.h"
#include "models/Updater.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/display/KeyboardHold.h"
#include "platform/shortcuts/GlobalShortcuts.h"
#include "platform/shortcuts/HotKeyName.h"
#include "platform/shortcuts/ShortcutRecorder.h"
#include "platform/statusitem/StatusItem.h"
#include "platform/workspace/Workspace.h"
#include "views/common/ViewLook.h"
#include "views/settings/SettingsWindow.h"
#include "views/settings/UpdateWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tarvel {

// m_platform is declared before m_store and so is initialised first; the store is built from the
// member because the parameter has been moved from by then.
AppDelegate::AppDelegate(Platform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_store(std::make_unique<CalendarStore>(m_platform.eventStore, m_platform.settings,
                                              m_platform.clock, m_platform.calendar))
    , m_settingsWindow(std::make_unique<SettingsWindow>()) {
    m_store->setSleepMonitor(m_platform.sleepMonitor);
}

// Defined here, where the types held by unique_ptr are complete; the header only declares most of
// them.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    m_settingsWindow->setStore(m_store.get());
    SettingsWindow *settingsWindow = m_settingsWindow.get();
    PanelController::Services panelServices = m_platform.panelServices;
    // Filled in only where the platform left an action empty, so one it supplied wins.
    if (!panelServices.openSettings)
        panelServices.openSettings = [settingsWindow] { settingsWindow->show(); };
    if (!panelServices.editSets)
        panelServices.editSets = [settingsWindow] { settingsWindow->show(SettingsTab::sets); };

    // The model's store listener comes first, so the status item renders after the
    // agenda it summarises has been rebuilt.
    auto model = std::make_unique<PanelModel>(*m_store, m_platform.clock, m_platform.calendar);
    auto panel =
        std::make_unique<PanelController>(*model, m_platform.workspace, std::move(panelServices));
    m_lookFeed =
        std::make_unique<LookFeed>(m_platform.settings, m_platform.appearance, ViewLook::shared());

    AppMenus::AppMenuServices menuServices{
        .showSettings = [settingsWindow] { settingsWindow->show(); },
        .openCalendar =
            [delegate = QPointer<AppDelegate>(this)] {
                // A true result ends it here; only a false one brings up the panel with the
                // message.
                if (!delegate || MeetingLinks::openCalendarApp(delegate->m_platform.workspace))
                    return;
                // Otherwise the item does nothing at all: the panel says why.
                delegate->showPanel(QStringLiteral("No calendar app set for text/calendar"),
                                    kNoCalendarAppSeconds);
            },
        // The update window brings itself forward when it opens.
        .activateApp = {},
        .checkForUpdates =
            [delegate = QPointer<AppDelegate>(this)] {
                // Looked up when the item is chosen: the window is made further down, and stays
                // null without an update checker.
                if (delegate && delegate->m_updateWindow)
                    delegate->m_updateWindow->checkForUpdates();
            },
        .quit = m_platform.panelServices.quit,
    };
    // Copied here and moved into the menu bar next, so both menus run the same actions. Swapping
    // the two steps would leave the panel with moved-from services.
    panel->setAppMenuServices(menuServices);
    auto menuBar = std::make_unique<MenuBarController>(
        *m_store, m_platform.makeStatusItem(), m_platform.clock,
        [panel = QPointer<PanelController>(panel.get())](const std::optional<QRect> &button) {
            if (panel) panel->toggle(button);
        },
        std::move(menuServices), m_platform.sleepMonitor, m_platform.appearance);

    // Moving the owners leaves the objects where they are, so the guarded pointers captured above
    // still point to them.
    m_model = std::move(model);
    m_panel = std::move(panel);
    m_menuBar = std::move(menuBar);

    if (GlobalShortcuts *shortcuts = m_platform.shortcuts) {
        shortcuts->define(HotKeyName::togglePanel, HotKeyName::togglePanelDefault);
        shortcuts->define(HotKeyName::joinNextCall, HotKeyName::joinNextCallDefault);
        m_panel->followShortcuts(*shortcuts);
        // Keys typed right behind the shortcut reach the opening panel, in order.
        m_keyboardHold = std::make_unique<KeyboardHold>();
        // The press only starts the hold, and only if a toggle would open the panel; the toggle
        // itself waits for the release.
        shortcuts->onKeyDown(HotKeyName::togglePanel,
                             [panel = QPointer<PanelController>(m_panel.get()),
                              hold = QPointer<KeyboardHold>(m_keyboardHold.get())] {
                                 if (panel && hold && panel->wouldOpen())
                                     hold->start(panel->panel());
                             });
        shortcuts->onKeyUp(
            HotKeyName::togglePanel, [panel = QPointer<PanelController>(m_panel.get()),
                                      menuBar = QPointer<MenuBarController>(m_menuBar.get()),
                                      hold = QPointer<KeyboardHold>(m_keyboardHold.get())] {
                if (!panel) return;
                panel->toggle(menuBar ? menuBar->item().buttonGeometry() : std::nullopt);
                // A toggle that leaves the panel hidden gives the held keys nowhere to go, so the
                // hold ends.
                if (hold && !panel->isShown()) hold->stop();
            });
        shortcuts->onKeyUp(HotKeyName::joinNextCall,
                           [panel = QPointer<PanelController>(m_panel.get())] {
                               if (panel) panel->joinNextCall();
                           });
    }

    // Started after the model and the menu bar are made, so whatever the store reports first finds
    // both in place.
    m_store->start();

    if (UpdateChecker *checker = m_platform.updateChecker) {
        m_updater = std::make_unique<Updater>(
            *checker,
            [workspace = &m_platform.workspace](const QUrl &page) { workspace->openURL(page); });
        m_updateWindow = std::make_unique<UpdateWindow>(*m_updater);
        // The updater and its window exist before the first check begins.
        checker->checkIfDue();
    }

    SettingsServices settingsServices{
        .updater = m_updater.get(),
        .checkForUpdates = {},
        .loginItem = m_platform.loginItem,
        .makeShortcutRecorder = {},
        .version = QStringLiteral(TARVEL_VERSION),
        .build = QStringLiteral(TARVEL_BUILD_NUMBER),
        .clock = &m_platform.clock,
    };
    if (m_updateWindow) {
        settingsServices.checkForUpdates = [window = m_updateWindow.get()] {
            window->checkForUpdates();
        };
    }
    if (GlobalShortcuts *shortcuts = m_platform.shortcuts) {
        // Asked when the window is made: a portal may say only after a while.
        settingsServices.makeShortcutRecorder = [shortcuts](const QString &name,
                                                            QWidget *parent) -> QWidget * {
            if (!shortcuts->isAvailable()) return nullptr;
            return new ShortcutRecorder(*shortcuts, name, parent);
        };
    }
    // Handed over this late because the updater and the update window are made just above. Without
    // a checker the updater is null and checkForUpdates stays empty.
    m_settingsWindow->setServices(std::move(settingsServices));

    UserDefaults &defaults = m_platform.defaults;
    const QString launchedKey = QString::fromLatin1(kHasLaunchedBeforeKey);
    // An absent key counts as a first launch. Later launches end here, so nothing that must run
    // each time may go below.
    if (defaults.boolValue(launchedKey).value_or(false)) return;
    // Written before the delay, so a program that ends within it never shows the hint.
    defaults.setBool(launchedKey, true);
    // With this as context, the call is dropped if the delegate is destroyed first. The hint's
    // text is made when the timer fires, so it shows the shortcut set at that moment.
    QTimer::singleShot(kFirstLaunchHintDelay, this,
                       [this] { showPanel(hotKeyHint(QStringLiteral("Open anytime:"))); });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    Q_UNUSED(hasVisibleWindows);
    // With the icon visible the panel opens without a toast.
    showPanel(isStatusIconHidden() ? std::optional(hotKeyHint(QStringLiteral("Icon hidden ·")))
                                   : std::nullopt);
    return false;
}

void AppDelegate::showPanel(const std::optional<QString> &hint, double seconds) {
    if (!m_panel) return;
    if (!m_panel->isShown()) {
        m_panel->show(statusButton());
    } else {
        // A panel already on screen keeps its place, which the user may have chosen by dragging;
        // it is only brought forward.
        FloatingPanel *window = m_panel->panel();
        window->raise();
        window->activateWindow();
    }
    if (hint && m_model) m_model->showToast(*hint, seconds);
}

QString AppDelegate::hotKeyHint(const QString &prefix) const {
    const std::optional<QKeyCombination> keys =
        m_platform.shortcuts ? m_platform.shortcuts->shortcut(HotKeyName::togglePanel)
                             : std::nullopt;
    // Having no shortcut service and having no key set both end here, and the prefix is dropped.
    if (!keys) return QStringLiteral("Set a hotkey in Settings");
    return prefix + u' ' + GlobalShortcuts::displayText(*keys);
}

bool AppDelegate::isStatusIconHidden() const {
    // Also true before launch, when there is no menu bar yet.
    return !m_menuBar || !m_menuBar->item().isShown();
}

std::optional<QRect> AppDelegate::statusButton() const {
    return m_menuBar ? m_menuBar->item().buttonGeometry() : std::nullopt;
}

} // namespace tarvel
