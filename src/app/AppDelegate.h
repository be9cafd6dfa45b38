#pragma once

#include "app/PanelController.h"
#include "core/calendar/UserCalendar.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarvel {

class AppSettings;
class CalendarStore;
class Clock;
class EventStore;
class GlobalShortcuts;
class KeyboardHold;
class LoginItem;
class LookFeed;
class MenuBarController;
class PanelModel;
class SettingsWindow;
class SleepMonitor;
class StatusItem;
class SystemAppearance;
class UpdateChecker;
class Updater;
class UpdateWindow;
class UserDefaults;
class Workspace;

// The application's delegate: makes the long-lived objects in their fixed order at
// launch, wires the status item and the global shortcuts to the panel, starts the store
// and the update checks, shows the first-launch hint, and answers a reopen. Main thread
// only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // The services the delegate is given; the program passes the desktop's, tests real
    // ones over temporary folders or fakes. Optional ones may be null.
    struct Platform {
        EventStore &eventStore;
        UserDefaults &defaults;
        AppSettings &settings;
        Workspace &workspace;
        const Clock &clock;
        UserCalendar calendar;
        std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
        GlobalShortcuts *shortcuts = nullptr;
        const SystemAppearance *appearance = nullptr;
        SleepMonitor *sleepMonitor = nullptr;
        UpdateChecker *updateChecker = nullptr;
        LoginItem *loginItem = nullptr;
        PanelController::Services panelServices = PanelController::Services::standard();
    };

    // "Bool; absent reads as false".
    static constexpr auto kHasLaunchedBeforeKey = "hasLaunchedBefore";
    static constexpr std::chrono::milliseconds kFirstLaunchHintDelay{1000};
    static constexpr double kHintSeconds = 8.0;
    static constexpr double kNoCalendarAppSeconds = 3.0;

    // Creates the store; nothing else until launch.
    explicit AppDelegate(Platform platform, QObject *parent = nullptr);
    ~AppDelegate() override;
    Q_DISABLE_COPY_MOVE(AppDelegate)

    void applicationDidFinishLaunching();
    // The program was started again while running. Always answers false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows = false);

    // Shows the panel (placing it only when hidden), then the hint as a toast, for eight
    // seconds unless told otherwise.
    void showPanel(const std::optional<QString> &hint = std::nullopt,
                   double seconds = kHintSeconds);
    // The prefix, a space and the open/close shortcut, or "Set a hotkey in Settings".
    [[nodiscard]] QString hotKeyHint(const QString &prefix) const;
    // No status item, or no desktop host shows it.
    [[nodiscard]] bool isStatusIconHidden() const;

    [[nodiscard]] CalendarStore &store() const { return *m_store; }
    [[nodiscard]] PanelModel *model() const { return m_model.get(); }
    [[nodiscard]] MenuBarController *menuBar() const { return m_menuBar.get(); }
    [[nodiscard]] PanelController *panel() const { return m_panel.get(); }
    [[nodiscard]] Updater *updater() const { return m_updater.get(); }
    [[nodiscard]] UpdateWindow *updateWindow() const { return m_updateWindow.get(); }
    [[nodiscard]] SettingsWindow &settingsWindow() const { return *m_settingsWindow; }

private:
    [[nodiscard]] std::optional<QRect> statusButton() const;

    Platform m_platform;
    std::unique_ptr<CalendarStore> m_store;
    // Made at launch; declared so that the menu bar and the panel go before the model.
    std::unique_ptr<PanelModel> m_model;
    std::unique_ptr<PanelController> m_panel;
    std::unique_ptr<MenuBarController> m_menuBar;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<UpdateWindow> m_updateWindow;
    std::unique_ptr<LookFeed> m_lookFeed;
    std::unique_ptr<KeyboardHold> m_keyboardHold;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
};

} // namespace tarvel
