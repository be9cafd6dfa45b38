#pragma once

#include "core/settings/AppSettings.h"
#include "platform/statusitem/StatusMenuItem.h"

#include <functional>

namespace tarvel {

// The program's pop-up menus, built afresh each time one is shown, as item lists the
// status item and the panel turn into menus. Check marks are read when a menu is built.
namespace AppMenus {

// What the app menu's items do beyond the preferences.
struct AppMenuServices {
    std::function<void()> showSettings;    // SettingsWindow::show
    std::function<void()> openCalendar;    // MeetingLinks::openCalendarApp
    std::function<void()> activateApp;     // before the update check
    std::function<void()> checkForUpdates; // Updater::checkForUpdates
    std::function<void()> quit;
};

// A title for a menu: a literal "&" doubled, so that names never make mnemonics.
[[nodiscard]] QString menuTitle(const QString &text);

// "Settings…", "Open Calendar", "Check for Updates…", "Status Item Shows" and "Theme" with
// their choices, a separator, "Quit Tarvel". Only the first three run `beforeAction`.
[[nodiscard]] StatusMenu makeAppMenu(std::function<void()> beforeAction, AppSettings &settings,
                                     const AppMenuServices &services);

// One item per calendar set, keyed "1" to "9" for the first nine, the active one checked,
// then a separator and "Edit Sets…". `activateSet` takes the 1-based number.
[[nodiscard]] StatusMenu makeSetMenu(const AppSettings &settings,
                                     std::function<void(int)> activateSet,
                                     std::function<void()> editSets);

} // namespace AppMenus
} // namespace tarvel
