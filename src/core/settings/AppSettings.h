#pragma once

#include "core/calendar/CalendarSet.h"
#include "core/look/Look.h"
#include "core/look/MenuBarStyle.h"
#include "core/look/RGB.h"
#include "platform/defaults/UserDefaults.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarvel {

class SystemAppearance;
struct Calendar;
using CalendarPtr = std::shared_ptr<const Calendar>;

// Every preference of the program, loaded from the user defaults at construction. Each
// assignment, also of an equal value, writes its whole group of keys (the settings group or
// the look group) and then calls that group's callback; only a different value emits the
// field's change signal. Loading writes nothing and calls nothing. Main thread only.
class AppSettings : public QObject {
    Q_OBJECT
public:
    // An account's calendars as the default sets and the set editor group them.
    using SetGroup = std::pair<QString, QStringList>; // (name, calendar identifiers)

    // `appearance` gives the system's reduce-transparency and increase-contrast flags;
    // null means both are off.
    explicit AppSettings(UserDefaults &defaults, const SystemAppearance *appearance = nullptr,
                         QObject *parent = nullptr);
    ~AppSettings() override;

    // Settings group.
    [[nodiscard]] const QList<CalendarSet> &sets() const { return m_sets; }
    void setSets(const QList<CalendarSet> &sets);
    [[nodiscard]] std::optional<QUuid> activeSetID() const { return m_activeSetID; }
    void setActiveSetID(const std::optional<QUuid> &id);
    [[nodiscard]] const QStringList &timeZoneIDs() const { return m_timeZoneIDs; }
    void setTimeZoneIDs(const QStringList &ids);
    [[nodiscard]] bool showReminders() const { return m_showReminders; }
    void setShowReminders(bool show);
    [[nodiscard]] bool showCompletedReminders() const { return m_showCompletedReminders; }
    void setShowCompletedReminders(bool show);
    [[nodiscard]] MenuBarStyle menuBarStyle() const { return m_menuBarStyle; }
    void setMenuBarStyle(MenuBarStyle style);

    // Look group.
    [[nodiscard]] ThemeID theme() const { return m_theme; }
    void setTheme(ThemeID theme);
    [[nodiscard]] LookMode mode() const { return m_mode; }
    void setMode(LookMode mode);
    [[nodiscard]] double translucency() const { return m_translucency; }
    void setTranslucency(double translucency);
    [[nodiscard]] bool strongText() const { return m_strongText; }
    void setStrongText(bool strong);
    [[nodiscard]] std::optional<RGB> accent() const { return m_accent; }
    void setAccent(const std::optional<RGB> &accent);

    // Each holds at most one callback; a later one replaces it. Called at the end of
    // save() and saveLook().
    void setOnChange(std::function<void()> callback);
    void setOnLookChange(std::function<void()> callback);

    // Write the settings group (then onChange) or the look group (then onLookChange).
    void save();
    void saveLook();

    // The set named by activeSetID, else the first set; none when there are no sets.
    [[nodiscard]] std::optional<CalendarSet> activeSet() const;
    // Made afresh at each read, with the system's accessibility flags applied.
    [[nodiscard]] Look look() const;

    // Makes the default sets ("Everything", then one per account) when there are none, or
    // when the sets are untouched defaults of an earlier seeding scheme.
    void seedSets(const QList<CalendarPtr> &calendars);
    // One (name, identifiers) pair per account, sorted by name for the locale (the
    // default locale when empty), ignoring case.
    [[nodiscard]] static QList<SetGroup> defaultSetGroups(const QList<CalendarPtr> &calendars,
                                                          const QString &localeName = {});

signals:
    void setsChanged();
    void activeSetIDChanged();
    void timeZoneIDsChanged();
    void showRemindersChanged();
    void showCompletedRemindersChanged();
    void menuBarStyleChanged();
    void themeChanged();
    void modeChanged();
    void translucencyChanged();
    void strongTextChanged();
    void accentChanged();

private:
    void load();

    UserDefaults &m_defaults;
    const SystemAppearance *m_appearance = nullptr;

    QList<CalendarSet> m_sets;
    std::optional<QUuid> m_activeSetID;
    QStringList m_timeZoneIDs;
    bool m_showReminders = true;
    bool m_showCompletedReminders = true;
    MenuBarStyle m_menuBarStyle = MenuBarStyle::nextUp;
    ThemeID m_theme = ThemeID::classic;
    LookMode m_mode = LookMode::automatic;
    double m_translucency = 0.5;
    bool m_strongText = false;
    std::optional<RGB> m_accent;

    std::function<void()> m_onChange;
    std::function<void()> m_onLookChange;
    bool m_loading = false;
    bool m_seeding = false;
    // A stored "calendarSets" value that did not decode, kept aside by the next save.
    std::optional<UserDefaults::Value> m_unreadableSets;
};

} // namespace tarvel
