/*
 * Builds the two menus as lists of StatusMenuItem values whose actions are closures run later,
 * when an item is chosen. The style and theme choices hold a reference to the settings, so that
 * object must outlive the menu, while the callbacks are copied in. Names and choice titles pass
 * through menuTitle on the way into an item.
 */
#include "models/AppMenus.h"

#include "core/look/Look.h"
#include "core/look/MenuBarStyle.h"

namespace tarvel::AppMenus {
namespace {

// The digit keys follow one another from Qt::Key_0 to Qt::Key_9, so adding 9 still lands on a
// digit, while adding 10 would give the colon key.
constexpr int kKeyedSets = 9;

// Runs the before-action, then the action, each only when given.
std::function<void()> after(const std::function<void()> &before, std::function<void()> action) {
    // Both functions are held by value, since the closure runs after this call has returned. An
    // empty std::function throws when called, hence the two tests.
    return [before, action = std::move(action)] {
        if (before) before();
        if (action) action();
    };
}

} // namespace

QString menuTitle(const QString &text) {
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    return escaped;
}

StatusMenu makeAppMenu(std::function<void()> beforeAction, AppSettings &settings,
                       const AppMenuServices &services) {
    StatusMenu styles;
    // The style is captured by value because the loop variable is gone by the time an item is
    // chosen.
    for (const MenuBarStyle style : MenuBarStyles::allCases())
        styles.append(StatusMenuItem::choice(
            menuTitle(MenuBarStyles::title(style)), settings.menuBarStyle() == style,
            [&settings, style] { settings.setMenuBarStyle(style); }));
    StatusMenu themes;
    for (const ThemeID theme : ThemeIDs::allCases())
        themes.append(StatusMenuItem::choice(menuTitle(ThemeIDs::title(theme)),
                                             settings.theme() == theme,
                                             [&settings, theme] { settings.setTheme(theme); }));

    // Wrapped in after() below, this gives the order beforeAction, activateApp, checkForUpdates.
    const std::function<void()> activateThenCheck = [services] {
        if (services.activateApp) services.activateApp();
        if (services.checkForUpdates) services.checkForUpdates();
    };
    return {
        StatusMenuItem::command(QStringLiteral("Settings…"),
                                after(beforeAction, services.showSettings),
                                Qt::CTRL | Qt::Key_Comma),
        StatusMenuItem::command(QStringLiteral("Open Calendar"),
                                after(beforeAction, services.openCalendar)),
        StatusMenuItem::command(QStringLiteral("Check for Updates…"),
                                after(beforeAction, activateThenCheck)),
        StatusMenuItem::submenu(QStringLiteral("Status Item Shows"), styles),
        StatusMenuItem::submenu(QStringLiteral("Theme"), themes),
        StatusMenuItem::separator(),
        StatusMenuItem::command(QStringLiteral("Quit Tarvel"), services.quit, Qt::CTRL | Qt::Key_Q),
    };
}

StatusMenu makeSetMenu(const AppSettings &settings, std::function<void(int)> activateSet,
                       std::function<void()> editSets) {
    StatusMenu menu;
    const auto active = settings.activeSet();
    const QList<CalendarSet> &sets = settings.sets();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const int number = int(i) + 1;
        StatusMenuItem item =
            StatusMenuItem::command(menuTitle(sets.at(i).name), [activateSet, number] {
                if (activateSet) activateSet(number);
            });
        // The set at index 2 has number 3 and gets the key 3 without a modifier.
        if (number <= kKeyedSets) item.shortcut = QKeyCombination(Qt::Key(Qt::Key_0 + number));
        item.checkable = true;
        // Compared by id, so another set of the same name stays unchecked; without an active set
        // no item is checked.
        item.checked = active && active->id == sets.at(i).id;
        menu.append(item);
    }
    menu.append(StatusMenuItem::separator());
    menu.append(StatusMenuItem::command(QStringLiteral("Edit Sets…"), std::move(editSets)));
    return menu;
}

} // namespace tarvel::AppMenus
