/*
 * Keeps the defaults and the appearance given to the constructor, and reads neither of them. The
 * setters and the save, load and seeding calls leave the object as it was and run no callback, so
 * nothing set here can be read back. The getters answer with an empty or default value.
 */
#include "core/AppSettings.h"

namespace tarvel {

AppSettings::AppSettings(UserDefaults &defaults, const SystemAppearance *appearance,
                         QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_appearance(appearance) {}
AppSettings::~AppSettings() = default;
AppSettings &AppSettings::shared() {
    return *static_cast<AppSettings *>(nullptr);
}
void AppSettings::setShared(AppSettings *) {}
void AppSettings::setSets(const QList<CalendarSet> &) {}
void AppSettings::setActiveSetID(const std::optional<QUuid> &) {}
void AppSettings::setTimeZoneIDs(const QStringList &) {}
void AppSettings::setShowReminders(bool) {}
void AppSettings::setShowCompletedReminders(bool) {}
void AppSettings::setMenuBarStyle(MenuBarStyle) {}
void AppSettings::setTheme(ThemeID) {}
void AppSettings::setMode(LookMode) {}
void AppSettings::setTranslucency(double) {}
void AppSettings::setStrongText(bool) {}
void AppSettings::setAccent(const std::optional<RGB> &) {}
void AppSettings::setOnChange(std::function<void()>) {}
void AppSettings::setOnLookChange(std::function<void()>) {}
void AppSettings::save() {}
void AppSettings::saveLook() {}
// The answer is an empty optional, so a caller has to test it before use.
std::optional<CalendarSet> AppSettings::activeSet() const {
    return {};
}
Look AppSettings::look() const {
    return {};
}
void AppSettings::seedSets(const QList<CalendarPtr> &) {}
QList<AppSettings::SetGroup> AppSettings::defaultSetGroups(const QList<CalendarPtr> &,
                                                           const QString &) {
    return {};
}
void AppSettings::load() {}

} // namespace tarvel
