/*
 * Keeps the user's settings in memory, reads them from the defaults store once at construction and
 * writes them back from the setters. The fields form two groups: sets, zones, reminders and menu
 * bar style go through save, while theme, mode, translucency, strong text and accent go through
 * saveLook. Each group is written whole and has its own change callback. seedSets makes the first
 * calendar sets from the accounts, and look combines the stored look with the system's
 * accessibility options.
 */
#include "core/settings/AppSettings.h"

#include "core/text/DateText.h"
#include "platform/appearance/SystemAppearance.h"
#include "platform/calendar/EventStore.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvel {

namespace {

// The stored keys, each with its stored form; the fields' defaults follow them.

// Settings group.
const QString kSetsKey = QStringLiteral("calendarSets");           // data: UTF-8 JSON array of sets
const QString kActiveSetIDKey = QStringLiteral("activeSetID");     // UUID text; removed when none
const QString kTimeZonesKey = QStringLiteral("timeZones");         // list of zone-entry texts
const QString kShowRemindersKey = QStringLiteral("showReminders"); // Boolean
const QString kShowCompletedRemindersKey = QStringLiteral("showCompletedReminders"); // Boolean
const QString kMenuBarStyleKey = QStringLiteral("menuBarStyle");                     // raw value

// Look group.
const QString kThemeKey = QStringLiteral("theme");               // raw value
const QString kLookModeKey = QStringLiteral("lookMode");         // raw value
const QString kTranslucencyKey = QStringLiteral("translucency"); // double
const QString kStrongTextKey = QStringLiteral("strongText");     // Boolean
const QString kAccentKey = QStringLiteral("accent");             // "#RRGGBB"; removed when none

// Seeding state, written only by seedSets and the sets' setter.
const QString kSetsSeedVersionKey = QStringLiteral("setsSeedVersion"); // integer, 0 when absent
const QString kSetsAreDefaultsKey = QStringLiteral("setsAreDefaults"); // Boolean, false when absent
// Read once at construction, never written: the look before themes existed.
const QString kLegacyHighContrastKey = QStringLiteral("highContrast"); // Boolean
// A stored "calendarSets" value that did not decode, kept when the sets are next written
// so the user's sets can still be recovered.
const QString kUnreadableSetsKey = QStringLiteral("calendarSetsUnreadable");

// Used only while no list is stored; a stored list replaces these instead of adding to them.
const QStringList kDefaultTimeZoneIDs{QStringLiteral("America/New_York"),
                                      QStringLiteral("America/Los_Angeles")};
constexpr bool kDefaultShowReminders = true;
constexpr bool kDefaultShowCompletedReminders = true;
constexpr MenuBarStyle kDefaultMenuBarStyle = MenuBarStyle::nextUp;
constexpr ThemeID kDefaultTheme = ThemeID::classic;
constexpr LookMode kDefaultMode = LookMode::automatic;
constexpr double kDefaultTranslucency = 0.5;
constexpr bool kDefaultStrongText = false;

// Seeding schemes before this one made other default sets; their untouched sets are
// replaced once.
constexpr qint64 kSetsSeedVersion = 2;
// "Everything" and eight accounts: the digit keys reach nine sets.
constexpr qsizetype kMaxSeededSets = 9;

const QString kEverythingName = QStringLiteral("Everything");
const QString kNoSourceName = QStringLiteral("Other");

// Stores the value and says whether it differed. Doubles compare numerically, so a NaN
// always counts as a change.
template <typename T> bool assign(T &field, const T &value) {
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

// The fields start at their defaults because load overwrites only what is stored and readable. The
// appearance may be null; look then treats both system options as off.
AppSettings::AppSettings(UserDefaults &defaults, const SystemAppearance *appearance,
                         QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_appearance(appearance)
    , m_timeZoneIDs(kDefaultTimeZoneIDs)
    , m_showReminders(kDefaultShowReminders)
    , m_showCompletedReminders(kDefaultShowCompletedReminders)
    , m_menuBarStyle(kDefaultMenuBarStyle)
    , m_theme(kDefaultTheme)
    , m_mode(kDefaultMode)
    , m_translucency(kDefaultTranslucency)
    , m_strongText(kDefaultStrongText) {
    load();
}

AppSettings::~AppSettings() = default;

// Assigns the fields directly instead of calling the setters, so construction emits no signals,
// runs no callbacks and writes nothing back.
void AppSettings::load() {
    m_loading = true;

    // A missing key leaves the sets empty. A value of the wrong type, or bytes that do not decode,
    // also leaves them empty, but the raw value is held in m_unreadableSets until save moves it to
    // its own key.
    if (const std::optional<UserDefaults::Value> stored = m_defaults.value(kSetsKey)) {
        const QByteArray *bytes = std::get_if<QByteArray>(&*stored);
        std::optional<QList<CalendarSet>> sets;
        if (bytes) sets = CalendarSet::decodeList(*bytes);
        if (sets)
            m_sets = std::move(*sets);
        else
            m_unreadableSets = *stored;
    }

    // An ID that belongs to no loaded set is not rejected here; activeSet falls back to the first
    // set.
    if (const std::optional<QString> text = m_defaults.stringValue(kActiveSetIDKey))
        m_activeSetID = CalendarSet::parseUuid(*text);

    if (std::optional<QStringList> ids = m_defaults.stringListValue(kTimeZonesKey))
        m_timeZoneIDs = std::move(*ids);

    // The key is checked first because the default is true, while reading a missing Boolean gives
    // false.
    if (m_defaults.contains(kShowRemindersKey))
        m_showReminders = m_defaults.boolReading(kShowRemindersKey);
    if (m_defaults.contains(kShowCompletedRemindersKey))
        m_showCompletedReminders = m_defaults.boolReading(kShowCompletedRemindersKey);

    if (const std::optional<QString> text = m_defaults.stringValue(kMenuBarStyleKey))
        if (const std::optional<MenuBarStyle> style = MenuBarStyles::initRawValue(*text))
            m_menuBarStyle = *style;

    // A recognised theme is the sign that a look was stored in the present form. Without one, the
    // stored translucency and strong text are ignored and only the old high-contrast flag counts.
    const std::optional<QString> themeText = m_defaults.stringValue(kThemeKey);
    if (const std::optional<ThemeID> theme =
            themeText ? ThemeIDs::initRawValue(*themeText) : std::nullopt) {
        m_theme = *theme;
        // With a theme stored, a missing translucency means opaque. A NaN or an infinity
        // counts as missing: it would compare unequal to itself and poison every colour.
        double translucency = m_defaults.doubleReading(kTranslucencyKey);
        if (!std::isfinite(translucency)) translucency = 0;
        // Runs after the finite check: clamping alone would turn positive infinity into 1, fully
        // translucent, instead of 0. A stored 1.7 becomes 1.
        m_translucency = std::clamp(translucency, 0.0, 1.0);
        m_strongText = m_defaults.boolReading(kStrongTextKey);
    } else if (m_defaults.boolReading(kLegacyHighContrastKey)) {
        // The old high-contrast look becomes an opaque background with strong text, in the default
        // theme.
        m_translucency = 0;
        m_strongText = true;
    }

    if (const std::optional<QString> text = m_defaults.stringValue(kLookModeKey))
        if (const std::optional<LookMode> mode = LookModes::initRawValue(*text)) m_mode = *mode;

    // Text that is not a valid colour gives none, which means the theme's own accent.
    if (const std::optional<QString> text = m_defaults.stringValue(kAccentKey))
        m_accent = RGB::initHex(*text);

    m_loading = false;
}

void AppSettings::setSets(const QList<CalendarSet> &sets) {
    // The signal goes out before the write, so a slot sees the new value in memory while the store
    // still holds the old one. As in the other setters, saving follows even when nothing changed.
    if (assign(m_sets, sets)) emit setsChanged();
    // A call from outside seeding marks the sets as the user's own, even when they equal the
    // current ones. From then on seedSets does not replace them unless the list is empty.
    if (!m_seeding && !m_loading) m_defaults.setBool(kSetsAreDefaultsKey, false);
    save();
}

void AppSettings::setActiveSetID(const std::optional<QUuid> &id) {
    if (assign(m_activeSetID, id)) emit activeSetIDChanged();
    save();
}

void AppSettings::setTimeZoneIDs(const QStringList &ids) {
    if (assign(m_timeZoneIDs, ids)) emit timeZoneIDsChanged();
    save();
}

void AppSettings::setShowReminders(bool show) {
    if (assign(m_showReminders, show)) emit showRemindersChanged();
    save();
}

void AppSettings::setShowCompletedReminders(bool show) {
    if (assign(m_showCompletedReminders, show)) emit showCompletedRemindersChanged();
    save();
}

void AppSettings::setMenuBarStyle(MenuBarStyle style) {
    if (assign(m_menuBarStyle, style)) emit menuBarStyleChanged();
    save();
}

// Setters of the look group end in saveLook, so they run the look callback and not the general
// one.
void AppSettings::setTheme(ThemeID theme) {
    if (assign(m_theme, theme)) emit themeChanged();
    saveLook();
}

void AppSettings::setMode(LookMode mode) {
    if (assign(m_mode, mode)) emit modeChanged();
    saveLook();
}

void AppSettings::setTranslucency(double translucency) {
    if (assign(m_translucency, translucency)) emit translucencyChanged();
    saveLook();
}

void AppSettings::setStrongText(bool strong) {
    if (assign(m_strongText, strong)) emit strongTextChanged();
    saveLook();
}

void AppSettings::setAccent(const std::optional<RGB> &accent) {
    if (assign(m_accent, accent)) emit accentChanged();
    saveLook();
}

// There is one callback at a time: a new one replaces the last, and an empty function turns the
// notification off.
void AppSettings::setOnChange(std::function<void()> callback) {
    m_onChange = std::move(callback);
}

void AppSettings::setOnLookChange(std::function<void()> callback) {
    m_onLookChange = std::move(callback);
}

void AppSettings::save() {
    if (m_loading) return;
    // Collected first and handed over in a single write call, so the callback below runs once,
    // after the whole group has been passed to the store.
    QList<UserDefaults::Change> changes;
    // An encoding failure leaves the stored sets as they were.
    if (const std::optional<QByteArray> json = CalendarSet::encodeList(m_sets)) {
        // The unreadable value moves to its own key in the same write that replaces the sets. The
        // exchange clears it, so this happens once; if encoding fails, it stays held for the next
        // save.
        if (m_unreadableSets)
            changes.append({kUnreadableSetsKey, std::exchange(m_unreadableSets, std::nullopt)});
        changes.append({kSetsKey, *json});
    }
    // An empty optional removes the key. The explicit type is needed because both branches of the
    // conditional must agree on one.
    changes.append({kActiveSetIDKey, m_activeSetID ? std::optional<UserDefaults::Value>(
                                                         CalendarSet::uuidText(*m_activeSetID))
                                                   : std::nullopt});
    changes.append({kTimeZonesKey, m_timeZoneIDs});
    changes.append({kShowRemindersKey, m_showReminders});
    changes.append({kShowCompletedRemindersKey, m_showCompletedReminders});
    changes.append({kMenuBarStyleKey, MenuBarStyles::rawValue(m_menuBarStyle)});
    m_defaults.write(changes);
    if (m_onChange) {
        // A copy: the callback may replace itself.
        const std::function<void()> callback = m_onChange;
        callback();
    }
}

// The theme is written along with any other look change. Once it is stored, load stops consulting
// the old high-contrast flag.
void AppSettings::saveLook() {
    if (m_loading) return;
    m_defaults.write({
        {kThemeKey, ThemeIDs::rawValue(m_theme)},
        {kLookModeKey, LookModes::rawValue(m_mode)},
        {kTranslucencyKey, m_translucency},
        {kStrongTextKey, m_strongText},
        {kAccentKey, m_accent ? std::optional<UserDefaults::Value>(m_accent->hex()) : std::nullopt},
    });
    if (m_onLookChange) {
        const std::function<void()> callback = m_onLookChange;
        callback();
    }
}

// Gives none only when there are no sets. An active ID that is missing or names a set since
// removed yields the first set, and the stored ID is left as it is.
std::optional<CalendarSet> AppSettings::activeSet() const {
    if (m_sets.isEmpty()) return std::nullopt;
    if (m_activeSetID) {
        const auto it =
            std::find_if(m_sets.cbegin(), m_sets.cend(),
                         [this](const CalendarSet &set) { return set.id == *m_activeSetID; });
        if (it != m_sets.cend()) return *it;
    }
    return m_sets.first();
}

// The system options override the result, not the fields, so the user's own translucency and
// strength return when the options are switched off.
Look AppSettings::look() const {
    const bool reduceTransparency = m_appearance && m_appearance->reduceTransparency();
    const bool increaseContrast = m_appearance && m_appearance->increaseContrast();
    return Look{
        .theme = m_theme,
        .translucency = reduceTransparency ? 0.0 : m_translucency,
        .strong = m_strongText || increaseContrast,
        .accent = m_accent,
    };
}

void AppSettings::seedSets(const QList<CalendarPtr> &calendars) {
    // Returns without recording a seed version, so a later call with calendars can still seed.
    if (calendars.isEmpty()) return;
    const qint64 seedVersion = m_defaults.integerReading(kSetsSeedVersionKey);
    const bool setsAreDefaults = m_defaults.boolReading(kSetsAreDefaultsKey);
    // An empty list is always seeded, even at the current version. Sets that exist are replaced
    // only when the stored version is below 2 and they are still marked as defaults; version 1
    // with the mark cleared keeps them.
    if (!m_sets.isEmpty() && (seedVersion >= kSetsSeedVersion || !setsAreDefaults)) return;

    // This set goes first so that the cut below cannot drop it and it becomes the active one.
    QList<CalendarSet> seeded{CalendarSet{QUuid::createUuid(), kEverythingName, {}}};
    for (const auto &[name, calendarIDs] : defaultSetGroups(calendars))
        seeded.append(CalendarSet{QUuid::createUuid(), name, calendarIDs});
    // Eleven groups make twelve sets, and the last three in name order are dropped.
    if (seeded.size() > kMaxSeededSets) seeded.resize(kMaxSeededSets);

    // Keeps setSets from marking the seeded sets as the user's own.
    m_seeding = true;
    setSets(seeded);
    m_seeding = false;
    // Follows setSets so that the ID already names a set in the list when its signal is emitted.
    setActiveSetID(seeded.first().id);
    // The version stops a later call from replacing these sets, while the mark lets a higher seed
    // version do so for as long as the user has not set them.
    m_defaults.write({{kSetsSeedVersionKey, kSetsSeedVersion}, {kSetsAreDefaultsKey, true}});
}

// Works in three passes: gather the calendars by account, give each group a name, then sort by
// name. Numbers are given before the sort, so they follow the calendars' order and not the
// alphabet.
QList<AppSettings::SetGroup> AppSettings::defaultSetGroups(const QList<CalendarPtr> &calendars,
                                                           const QString &localeName) {
    // Groups in the order of their first calendar, so equal account names keep their
    // numbers from one launch to the next. Calendars without a source form a group of
    // their own, apart from any account whatever its identifier.
    struct Group {
        SourcePtr source;
        QList<CalendarPtr> calendars;
    };
    QList<Group> groups;
    // Maps an account's identifier to its position in groups; -1 means the group has not been made
    // yet.
    QHash<QString, qsizetype> accountGroup;
    qsizetype noSourceGroup = -1;
    for (const CalendarPtr &calendar : calendars) {
        if (!calendar) continue;
        // Points at whichever slot holds this calendar's group position, so both branches share
        // the code below. The hash is not changed again before the pointer's last use in this
        // round.
        qsizetype *index = nullptr;
        if (calendar->source) {
            auto it = accountGroup.find(calendar->source->sourceIdentifier);
            if (it == accountGroup.end())
                it = accountGroup.insert(calendar->source->sourceIdentifier, -1);
            index = &it.value();
        } else {
            index = &noSourceGroup;
        }
        // The position is the size before appending: with two groups present, the new one gets 2.
        if (*index < 0) {
            *index = groups.size();
            groups.append(Group{calendar->source, {}});
        }
        groups[*index].calendars.append(calendar);
    }

    // Counts groups and not calendars, so an account with five calendars still counts once.
    QHash<QString, int> groupsPerAccountName;
    for (const Group &group : groups)
        if (group.source) ++groupsPerAccountName[group.source->title];

    QList<SetGroup> named;
    for (const Group &group : groups) {
        const QString base = group.source ? group.source->title : kNoSourceName;
        QString name = base;
        // A name no account carries reads as 0, so a group keeps its plain name unless at least
        // two accounts share it.
        if (groupsPerAccountName.value(base) > 1) {
            // The first calendar title containing "@" tells accounts of the same name apart better
            // than a number would.
            const auto address = std::find_if(
                group.calendars.cbegin(), group.calendars.cend(),
                [](const CalendarPtr &calendar) { return calendar->title.contains(u'@'); });
            if (address != group.calendars.cend()) {
                name = (*address)->title;
            } else {
                // Two accounts titled "Work" without such a calendar become "Work 1" and "Work 2":
                // the first finds no earlier name starting with "Work", the second finds one.
                const auto earlier =
                    std::count_if(named.cbegin(), named.cend(), [&base](const SetGroup &done) {
                        return done.first.startsWith(base);
                    });
                name = base + u' ' + QString::number(1 + earlier);
            }
        }
        QStringList calendarIDs;
        for (const CalendarPtr &calendar : group.calendars)
            calendarIDs.append(calendar->calendarIdentifier);
        named.append({name, calendarIDs});
    }

    // An empty locale name stands for the application's default locale.
    const QString locale = localeName.isEmpty() ? QLocale().name() : localeName;
    // Stable, so names that compare equal stay in the order of their first calendars.
    std::stable_sort(named.begin(), named.end(), [&locale](const SetGroup &a, const SetGroup &b) {
        return localizedCaseInsensitiveCompare(a.first, b.first, locale) < 0;
    });
    return named;
}

} // namespace tarvel
