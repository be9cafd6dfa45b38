/*
 * Exercises AppSettings through a real defaults file in a temporary configuration home that
 * belongs to one test. The usual path is to put values in the file as an earlier run would have,
 * build a FileUserDefaults and an AppSettings on top of it, call setters or seedSets, then open
 * the file again and compare. Setters reach the in-memory defaults at once and the file at a later
 * turn of the event loop, so checks of the file go through reread(), which runs the loop first.
 * Table-driven suites cover loading, assigning, picking the active set, the effective look and the
 * replacement of old seeded sets, and the remaining tests cover default groups and seeding.
 */
#include "core/settings/AppSettings.h"

#include "platform/appearance/SystemAppearance.h"
#include "platform/calendar/EventStore.h"
#include "platform/defaults/FileUserDefaults.h"

#include "QtTestPrinters.h"
#include "TempConfigHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

namespace tarvel {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not search an unnamed
// namespace, so this stands outside the one below. The id is not printed: two sets that differ
// just in their id look the same in a failure message.
void PrintTo(const CalendarSet &set, std::ostream *os) {
    *os << "CalendarSet(" << set.name.toStdString() << ", "
        << set.calendarIDs.join(u',').toStdString() << ")";
}

namespace {

using Value = UserDefaults::Value;

// Stands in for the desktop's appearance flags, so results do not depend on the machine running
// the tests. The flags are public and plain, which lets a test flip them after an AppSettings has
// been given the pointer.
class FakeAppearance final : public SystemAppearance {
public:
    [[nodiscard]] bool prefersDark() const override { return false; }
    [[nodiscard]] bool increaseContrast() const override { return m_increaseContrast; }
    [[nodiscard]] bool reduceTransparency() const override { return m_reduceTransparency; }

    // Both flags start off, the state in which look() hands back the user's choices unchanged.
    bool m_increaseContrast = false;
    bool m_reduceTransparency = false;
};

// The id and the title are separate on purpose: two accounts may share a title and still have to
// be kept apart by their id.
SourcePtr source(const QString &id, const QString &title) {
    return std::make_shared<const Source>(Source{id, title, {}});
}

// The calendar is filled in while still mutable and then returned as a CalendarPtr. A null owner
// is allowed and gives a calendar without an account, which the grouping tests rely on.
CalendarPtr calendar(const QString &id, const QString &title, SourcePtr owner) {
    auto result = std::make_shared<Calendar>();
    result->calendarIdentifier = id;
    result->title = title;
    result->source = std::move(owner);
    return result;
}

// Fixed ids rather than random ones, so that expected results can be written out, such as the
// stored text of the active set id.
const QUuid kSetA = QUuid::fromString(QStringLiteral("11111111-1111-1111-1111-111111111111"));
const QUuid kSetB = QUuid::fromString(QStringLiteral("22222222-2222-2222-2222-222222222222"));

// Call this with encodable sets: it takes value() without checking. A name holding a lone
// surrogate, for instance, has no encoding, and that case is tested through setSets instead.
QByteArray encoded(const QList<CalendarSet> &sets) {
    return CalendarSet::encodeList(sets).value();
}

// Returns empty bytes when the file cannot be opened, so a missing file and an empty one compare
// equal here.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every change signal, to check that exactly the expected ones fire.
struct SignalSpies {
    // A spy records from the moment it is built, so this has to be constructed before the action
    // under test. A change signal added to AppSettings must be added to this list too, or total()
    // will not notice it firing.
    explicit SignalSpies(AppSettings *s) {
        for (auto signal : {&AppSettings::setsChanged, &AppSettings::activeSetIDChanged,
                            &AppSettings::timeZoneIDsChanged, &AppSettings::showRemindersChanged,
                            &AppSettings::showCompletedRemindersChanged,
                            &AppSettings::menuBarStyleChanged, &AppSettings::themeChanged,
                            &AppSettings::modeChanged, &AppSettings::translucencyChanged,
                            &AppSettings::strongTextChanged, &AppSettings::accentChanged})
            spies.emplace_back(signal, std::make_unique<QSignalSpy>(s, signal));
    }
    // Returns -1 for a signal that is not in the list, so that an omission fails a comparison with
    // 0 as well as with 1 instead of passing for a signal that stayed silent.
    [[nodiscard]] qsizetype count(void (AppSettings::*signal)()) const {
        for (const auto &[which, spy] : spies)
            if (which == signal) return spy->count();
        return -1;
    }
    // Used next to count(): if the expected signal fired once and the total is also 1, no other
    // listed signal fired.
    [[nodiscard]] qsizetype total() const {
        qsizetype sum = 0;
        for (const auto &entry : spies)
            sum += entry.second->count();
        return sum;
    }
    // Pairs a signal with its spy so that count() can search by member pointer. The unique_ptr
    // keeps a spy at a fixed address while the vector grows.
    std::vector<std::pair<void (AppSettings::*)(), std::unique_ptr<QSignalSpy>>> spies;
};

// GoogleTest builds a new fixture object for each test, so m_home starts without stored values. A
// FileUserDefaults built without a path has to resolve to m_home.defaultsFile(), because the tests
// store through one and load through the other.
class AppSettingsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with an invalid
    // temporary home. The default locale is pinned because seedSets() takes no locale argument,
    // and its results should not vary with the machine.
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    // The default locale is process-wide and would otherwise carry over into tests of other
    // fixtures.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Stores values as an earlier run would have left them.
    void store(const QList<UserDefaults::Change> &changes) {
        // The temporary is gone at the end of this statement, and the values must be on disk by
        // then: callers read the file's bytes right afterwards without running the event loop.
        // Keys not named in the changes stay, so a test may call store() twice to build up one
        // file.
        FileUserDefaults(m_home.defaultsFile()).write(changes);
    }
    // The file as a restart would read it, once the event loop has written what is pending.
    [[nodiscard]] FileUserDefaults reread() const {
        // Setters leave their file write pending. Without this turn of the event loop the new
        // instance would read the file as it was before the last assignment.
        QCoreApplication::processEvents();
        return FileUserDefaults(m_home.defaultsFile());
    }
    // Looks at the disk as it is now and, unlike reread(), does not run the event loop.
    [[nodiscard]] bool fileExists() const { return QFileInfo::exists(m_home.defaultsFile()); }

    TempConfigHome m_home;
};

TEST_F(AppSettingsTest, FreshUserGetsDefaultsAndNothingIsWritten) {
    FileUserDefaults defaults;
    const AppSettings settings(defaults);
    EXPECT_TRUE(settings.sets().isEmpty());
    EXPECT_EQ(settings.activeSetID(), std::nullopt);
    EXPECT_EQ(settings.timeZoneIDs(), (QStringList{QStringLiteral("America/New_York"),
                                                   QStringLiteral("America/Los_Angeles")}));
    EXPECT_TRUE(settings.showReminders());
    EXPECT_TRUE(settings.showCompletedReminders());
    EXPECT_EQ(settings.menuBarStyle(), MenuBarStyle::nextUp);
    EXPECT_EQ(settings.theme(), ThemeID::classic);
    EXPECT_EQ(settings.mode(), LookMode::automatic);
    // 0.5 applies when no theme is stored. A stored theme without a translucency gives 0.0
    // instead, as the load cases show.
    EXPECT_EQ(settings.translucency(), 0.5);
    EXPECT_FALSE(settings.strongText());
    EXPECT_EQ(settings.accent(), std::nullopt);
    EXPECT_EQ(settings.activeSet(), std::nullopt);
    // No SystemAppearance was passed, so there are no system flags to apply and the look equals
    // the stored choices.
    EXPECT_EQ(settings.look(), (Look{ThemeID::classic, 0.5, false, std::nullopt}));
    EXPECT_FALSE(fileExists());
}

TEST_F(AppSettingsTest, LoadsEveryStoredValue) {
    // The values stored here differ from the defaults of a fresh user, so a key that was not read
    // would fail its check. The active id names the second set, because the first would also be
    // the answer if the id were ignored.
    const QList<CalendarSet> sets{{kSetA, QStringLiteral("Everything"), {}},
                                  {kSetB, QStringLiteral("Work"), {QStringLiteral("w1")}}};
    store({{QStringLiteral("calendarSets"), Value(encoded(sets))},
           {QStringLiteral("activeSetID"), Value(CalendarSet::uuidText(kSetB))},
           {QStringLiteral("timeZones"), Value(QStringList{QStringLiteral("Asia/Tokyo")})},
           {QStringLiteral("showReminders"), Value(false)},
           {QStringLiteral("showCompletedReminders"), Value(false)},
           {QStringLiteral("menuBarStyle"), Value(QStringLiteral("iconDate"))},
           {QStringLiteral("theme"), Value(QStringLiteral("midnight"))},
           {QStringLiteral("lookMode"), Value(QStringLiteral("dark"))},
           {QStringLiteral("translucency"), Value(0.25)},
           {QStringLiteral("strongText"), Value(true)},
           {QStringLiteral("accent"), Value(QStringLiteral("#E8692E"))}});
    // Taken before the AppSettings exists, to be compared at the end with the bytes after loading.
    const QByteArray before = fileBytes(m_home.defaultsFile());

    FileUserDefaults defaults;
    const AppSettings settings(defaults);
    EXPECT_EQ(settings.sets(), sets);
    EXPECT_EQ(settings.activeSetID(), kSetB);
    EXPECT_EQ(settings.activeSet(), sets.at(1));
    EXPECT_EQ(settings.timeZoneIDs(), QStringList{QStringLiteral("Asia/Tokyo")});
    EXPECT_FALSE(settings.showReminders());
    EXPECT_FALSE(settings.showCompletedReminders());
    EXPECT_EQ(settings.menuBarStyle(), MenuBarStyle::iconDate);
    EXPECT_EQ(settings.theme(), ThemeID::midnight);
    EXPECT_EQ(settings.mode(), LookMode::dark);
    EXPECT_EQ(settings.translucency(), 0.25);
    EXPECT_TRUE(settings.strongText());
    // The hex pairs E8, 69 and 2E are 232, 105 and 46, and a component is its byte divided by 255.
    EXPECT_EQ(settings.accent(), (RGB{232 / 255.0, 105 / 255.0, 46 / 255.0}));
    EXPECT_EQ(fileBytes(m_home.defaultsFile()), before);
}

TEST_F(AppSettingsTest, ReadsAFileInTheDocumentedFormat) {
    // QFile::copy does not create missing directories, so the target's parent has to exist first.
    // It also refuses to overwrite, which is no problem in a new home.
    QDir().mkpath(QFileInfo(m_home.defaultsFile()).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEL_FIXTURES_DIR "/defaults/defaults.json"),
                            m_home.defaultsFile()));
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    // This has to be fatal, because the next lines dereference activeSet(), which is empty when
    // there are no sets.
    ASSERT_EQ(settings.sets().size(), 2);
    EXPECT_EQ(settings.activeSet()->name, QStringLiteral("Work"));
    EXPECT_EQ(settings.activeSet()->calendarIDs, QStringList{QStringLiteral("work-meetings")});
    EXPECT_EQ(settings.timeZoneIDs(), QStringList{QStringLiteral("Europe/London")});
    EXPECT_TRUE(settings.showReminders());
    EXPECT_FALSE(settings.showCompletedReminders());
    EXPECT_EQ(settings.menuBarStyle(), MenuBarStyle::dateText);
    EXPECT_EQ(settings.look(),
              (Look{ThemeID::evergreen, 0.35, true, RGB::initHex(QStringLiteral("#3A7BD5"))}));
    EXPECT_EQ(settings.mode(), LookMode::light);

    // Other components' keys survive the preferences' writes.
    settings.setTheme(ThemeID::ink);
    // setTheme wrote the look group and this call writes the settings group, so both kinds of
    // write have to leave foreign keys in place.
    settings.setShowReminders(false);
    EXPECT_EQ(reread().boolValue(QStringLiteral("hasLaunchedBefore")), true);
    EXPECT_EQ(reread().integerValue(QStringLiteral("setsSeedVersion")), 2);
}

// One row of the loading table: what the file holds, and what an AppSettings built on it must
// report. The name becomes part of the test's name, so it has to be unique in the table and made
// of letters, digits or underscores.
struct LoadCase {
    const char *name;
    QList<UserDefaults::Change> stored;
    std::function<void(const AppSettings &)> check;
};

// A separate class carries the parameter, since the plain TEST_F tests of AppSettingsTest run
// without one. The home directory and the helpers come from the base.
class AppSettingsLoad : public AppSettingsTest, public ::testing::WithParamInterface<LoadCase> {};

// Loading has to cope with odd values without repairing the file. The stored bytes are therefore
// compared before and after, in addition to the row's own check.
TEST_P(AppSettingsLoad, FallsBackAsSpecified) {
    store(GetParam().stored);
    const QByteArray before = fileBytes(m_home.defaultsFile());
    FileUserDefaults defaults;
    const AppSettings settings(defaults);
    GetParam().check(settings);
    EXPECT_EQ(fileBytes(m_home.defaultsFile()), before) << "construction wrote to the defaults";
}

// The type of the argument matters as much as its value, because it decides the stored type. The
// bytes of an encoded list load as sets, for example, while the text [] under the same key is
// ignored.
UserDefaults::Change put(const char *key, Value value) {
    return {QString::fromLatin1(key), std::move(value)};
}

// Defined above the table because objects at namespace scope are initialised from top to bottom
// within a file, and the table's initialisers already use this string.
const QString kGoodID = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The rows pin down how far a bad value spreads. A list of sets is decoded as a unit, so one entry
// without calendarIDs drops its valid neighbour too, whereas an unknown extra key is tolerated.
// Names of styles, modes and themes are matched with their exact case, while a UUID or a colour
// may be in lower case.
const LoadCase kLoadCases[] = {
    // Sets
    {"SetLackingCalendarIDsDropsAllSets",
     {put("calendarSets", QByteArray(R"([{"id":")" + kGoodID.toLatin1() +
                                     R"(","name":"A","calendarIDs":[]},)"
                                     R"({"id":")" +
                                     kGoodID.toLatin1() + R"(","name":"B"}])"))},
     [](const AppSettings &s) { EXPECT_TRUE(s.sets().isEmpty()); }},
    {"SetWithExtraKeyLoads",
     {put("calendarSets", QByteArray(R"([{"id":")" + kGoodID.toLatin1() +
                                     R"(","name":"A","calendarIDs":["c"],"extra":true}])"))},
     [](const AppSettings &s) {
         // Fatal, since first() must not be called on an empty list. ASSERT macros need a function
         // returning void, which these lambdas are.
         ASSERT_EQ(s.sets().size(), 1);
         EXPECT_EQ(s.sets().first().name, QStringLiteral("A"));
         EXPECT_EQ(s.sets().first().calendarIDs, QStringList{QStringLiteral("c")});
     }},
    {"SetsAsTextAreIgnored",
     {put("calendarSets", QStringLiteral("[]"))},
     [](const AppSettings &s) { EXPECT_TRUE(s.sets().isEmpty()); }},
    // Active set
    {"ActiveSetIDNotAUuid",
     {put("activeSetID", QStringLiteral("work"))},
     [](const AppSettings &s) { EXPECT_EQ(s.activeSetID(), std::nullopt); }},
    {"ActiveSetIDInLowerCase",
     {put("activeSetID", kGoodID.toLower())},
     [](const AppSettings &s) { EXPECT_EQ(s.activeSetID(), QUuid::fromString(kGoodID)); }},
    // Time zones
    {"OneTimeZoneStaysAList",
     {put("timeZones", QStringList{QStringLiteral("Europe/Berlin")})},
     [](const AppSettings &s) {
         // A list of one comes back as a list of one. The two rows after this complete the rule: a
         // stored empty list is a choice and stays empty, whereas a text value has the wrong type
         // and gives the two default zones.
         EXPECT_EQ(s.timeZoneIDs(), QStringList{QStringLiteral("Europe/Berlin")});
     }},
    {"NoTimeZonesIsKept",
     {put("timeZones", QStringList())},
     [](const AppSettings &s) { EXPECT_TRUE(s.timeZoneIDs().isEmpty()); }},
    {"TimeZonesAsTextAreIgnored",
     {put("timeZones", QStringLiteral("Europe/Berlin"))},
     [](const AppSettings &s) { EXPECT_EQ(s.timeZoneIDs().size(), 2); }},
    // Reminders
    {"RemindersReadAsBoolean",
     {put("showReminders", qint64(0)), put("showCompletedReminders", QStringLiteral("NO"))},
     [](const AppSettings &s) {
         // The integer 0 and the text NO both read as false. As the default for both preferences
         // is true, false can come from nowhere but the stored values.
         EXPECT_FALSE(s.showReminders());
         EXPECT_FALSE(s.showCompletedReminders());
     }},
    // Menu-bar style
    {"MenuBarStyleNamingNoCase",
     {put("menuBarStyle", QStringLiteral("IconDate"))},
     [](const AppSettings &s) { EXPECT_EQ(s.menuBarStyle(), MenuBarStyle::nextUp); }},
    // Look
    {"LookModeWithCapital",
     {put("lookMode", QStringLiteral("Dark"))},
     [](const AppSettings &s) { EXPECT_EQ(s.mode(), LookMode::automatic); }},
    {"ThemeWithoutTranslucencyIsOpaque",
     {put("theme", QStringLiteral("paper"))},
     [](const AppSettings &s) {
         // A valid stored theme means the look has been saved before, so the missing translucency
         // is 0.0 and not the 0.5 of a fresh user. The rows below build on this: 1.7 is clamped to
         // 1.0 and -0.2 to 0.0, while NaN and infinity count as missing and give 0.0, so infinity
         // is not clamped to 1.0.
         EXPECT_EQ(s.theme(), ThemeID::paper);
         EXPECT_EQ(s.translucency(), 0.0);
         EXPECT_FALSE(s.strongText());
     }},
    {"TranslucencyAboveOneIsOne",
     {put("theme", QStringLiteral("ink")), put("translucency", 1.7)},
     [](const AppSettings &s) { EXPECT_EQ(s.translucency(), 1.0); }},
    {"TranslucencyBelowZeroIsZero",
     {put("theme", QStringLiteral("ink")), put("translucency", -0.2)},
     [](const AppSettings &s) { EXPECT_EQ(s.translucency(), 0.0); }},
    {"TranslucencyNaNCountsAsAbsent",
     {put("theme", QStringLiteral("ink")),
      put("translucency", std::numeric_limits<double>::quiet_NaN())},
     [](const AppSettings &s) { EXPECT_EQ(s.translucency(), 0.0); }},
    {"TranslucencyInfinityCountsAsAbsent",
     {put("theme", QStringLiteral("ink")),
      put("translucency", std::numeric_limits<double>::infinity())},
     [](const AppSettings &s) { EXPECT_EQ(s.translucency(), 0.0); }},
    {"TranslucencyAsIntegerReads",
     {put("theme", QStringLiteral("ink")), put("translucency", qint64(1))},
     [](const AppSettings &s) { EXPECT_EQ(s.translucency(), 1.0); }},
    {"InvalidThemeIgnoresTranslucencyAndStrongText",
     {put("theme", QStringLiteral("Classic")), put("translucency", 0.8), put("strongText", true)},
     [](const AppSettings &s) {
         // Classic with a capital names no theme, and without a valid theme the stored 0.8 and
         // true are not used either. The result is the complete fresh default, not a mixture of
         // stored and default values.
         EXPECT_EQ(s.theme(), ThemeID::classic);
         EXPECT_EQ(s.translucency(), 0.5);
         EXPECT_FALSE(s.strongText());
     }},
    {"LegacyHighContrastWithoutTheme",
     {put("highContrast", true), put("lookMode", QStringLiteral("light")),
      put("accent", QStringLiteral("#00FF00")), put("translucency", 0.9)},
     [](const AppSettings &s) {
         // With no theme stored, a true highContrast stands for the classic theme, opaque, with
         // strong text. The stored translucency of 0.9 loses to that 0.0, but mode and accent do
         // not depend on the theme key and are still read.
         EXPECT_EQ(s.theme(), ThemeID::classic);
         EXPECT_EQ(s.translucency(), 0.0);
         EXPECT_TRUE(s.strongText());
         EXPECT_EQ(s.mode(), LookMode::light);
         EXPECT_EQ(s.accent(), (RGB{0, 1, 0}));
     }},
    {"LegacyHighContrastFalseKeepsDefaults",
     {put("highContrast", false)},
     [](const AppSettings &s) {
         // A false highContrast acts as if the key were absent, so the translucency stays 0.5 and
         // does not drop to 0.0.
         EXPECT_EQ(s.translucency(), 0.5);
         EXPECT_FALSE(s.strongText());
     }},
    {"LegacyHighContrastIgnoredWithTheme",
     {put("highContrast", true), put("theme", QStringLiteral("rosewood")),
      put("translucency", 0.6)},
     [](const AppSettings &s) {
         // Once a valid theme is stored, highContrast has no say: 0.6 is kept, and the missing
         // strongText is false.
         EXPECT_EQ(s.translucency(), 0.6);
         EXPECT_FALSE(s.strongText());
     }},
    {"AccentWithFiveDigits",
     {put("accent", QStringLiteral("#12345"))},
     [](const AppSettings &s) { EXPECT_EQ(s.accent(), std::nullopt); }},
    {"AccentWithoutHash",
     {put("accent", QStringLiteral("E8692E"))},
     [](const AppSettings &s) { EXPECT_EQ(s.accent(), std::nullopt); }},
    {"AccentInLowerCase",
     {put("accent", QStringLiteral("#ff0000"))},
     [](const AppSettings &s) {
         // Lower-case digits are accepted, and FF is 255 / 255 = 1. The two rows above show what
         // is not: five digits, or a value without the leading hash, leave the accent unset.
         EXPECT_EQ(s.accent(), (RGB{1, 0, 0}));
     }},
};

// Names the tests after their rows instead of numbering them, so a failure points straight at the
// case.
INSTANTIATE_TEST_SUITE_P(Cases, AppSettingsLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// One stored preference: how to assign another value and the current one again, which
// signal and callback belong to it, and how to see the other value after a reload.
struct SetterCase {
    const char *name;
    // Has to assign something other than the default. The test starts from an empty home, and an
    // equal value would send no signal.
    std::function<void(AppSettings &)> assignOther;
    // Assigns what the getter returns, so it remains the current value even if a default changes.
    std::function<void(AppSettings &)> assignSame;
    void (AppSettings::*signal)();
    // True if the preference is saved with the look keys and reported through setOnLookChange,
    // false if it is saved with the settings keys and reported through setOnChange.
    bool lookGroup;
    // Is run on an AppSettings rebuilt from the file, not on the one that was assigned to.
    std::function<bool(const AppSettings &)> holdsOther;
};

const CalendarSet kWork{kSetA, QStringLiteral("Work"), {QStringLiteral("w")}};

// A row changes one preference of a fresh AppSettings. In the ActiveSetID row no set with that id
// exists; the id is stored and loaded all the same, since a fallback happens in activeSet() and
// not in the stored value.
const SetterCase kSetterCases[] = {
    {"Sets", [](AppSettings &s) { s.setSets({kWork}); },
     [](AppSettings &s) { s.setSets(s.sets()); }, &AppSettings::setsChanged, false,
     [](const AppSettings &s) { return s.sets() == QList<CalendarSet>{kWork}; }},
    {"ActiveSetID", [](AppSettings &s) { s.setActiveSetID(kSetB); },
     [](AppSettings &s) { s.setActiveSetID(s.activeSetID()); }, &AppSettings::activeSetIDChanged,
     false, [](const AppSettings &s) { return s.activeSetID() == kSetB; }},
    {"TimeZoneIDs", [](AppSettings &s) { s.setTimeZoneIDs({QStringLiteral("Asia/Kolkata")}); },
     [](AppSettings &s) { s.setTimeZoneIDs(s.timeZoneIDs()); }, &AppSettings::timeZoneIDsChanged,
     false,
     [](const AppSettings &s) {
         // Compares the complete list, so the new zone must have replaced the two default ones and
         // not joined them.
         return s.timeZoneIDs() == QStringList{QStringLiteral("Asia/Kolkata")};
     }},
    {"ShowReminders", [](AppSettings &s) { s.setShowReminders(false); },
     [](AppSettings &s) { s.setShowReminders(s.showReminders()); },
     &AppSettings::showRemindersChanged, false,
     [](const AppSettings &s) { return !s.showReminders(); }},
    {"ShowCompletedReminders", [](AppSettings &s) { s.setShowCompletedReminders(false); },
     [](AppSettings &s) { s.setShowCompletedReminders(s.showCompletedReminders()); },
     &AppSettings::showCompletedRemindersChanged, false,
     [](const AppSettings &s) { return !s.showCompletedReminders(); }},
    {"MenuBarStyle", [](AppSettings &s) { s.setMenuBarStyle(MenuBarStyle::dateText); },
     [](AppSettings &s) { s.setMenuBarStyle(s.menuBarStyle()); }, &AppSettings::menuBarStyleChanged,
     false, [](const AppSettings &s) { return s.menuBarStyle() == MenuBarStyle::dateText; }},
    {"Theme", [](AppSettings &s) { s.setTheme(ThemeID::evergreen); },
     [](AppSettings &s) { s.setTheme(s.theme()); }, &AppSettings::themeChanged, true,
     [](const AppSettings &s) { return s.theme() == ThemeID::evergreen; }},
    {"Mode", [](AppSettings &s) { s.setMode(LookMode::dark); },
     [](AppSettings &s) { s.setMode(s.mode()); }, &AppSettings::modeChanged, true,
     [](const AppSettings &s) { return s.mode() == LookMode::dark; }},
    {"Translucency", [](AppSettings &s) { s.setTranslucency(0.75); },
     [](AppSettings &s) { s.setTranslucency(s.translucency()); }, &AppSettings::translucencyChanged,
     true, [](const AppSettings &s) { return s.translucency() == 0.75; }},
    {"StrongText", [](AppSettings &s) { s.setStrongText(true); },
     [](AppSettings &s) { s.setStrongText(s.strongText()); }, &AppSettings::strongTextChanged, true,
     [](const AppSettings &s) { return s.strongText(); }},
    {"Accent",
     [](AppSettings &s) {
         s.setAccent(RGB{1, 0, 0});
     },
     [](AppSettings &s) { s.setAccent(s.accent()); }, &AppSettings::accentChanged, true,
     [](const AppSettings &s) {
         // The accent is stored as a hex colour. Components of 0 and 1 become the bytes 0 and 255
         // and divide back to exactly 0 and 1, so an exact comparison holds after the round trip.
         return s.accent() == RGB{1, 0, 0};
     }},
};

class AppSettingsSetter : public AppSettingsTest,
                          public ::testing::WithParamInterface<SetterCase> {};

// A real change has three effects: one signal, one callback of the matching group, and a value in
// the file that loads again.
TEST_P(AppSettingsSetter, DifferentValueNotifiesWritesAndCallsBack) {
    const SetterCase &c = GetParam();
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    int changes = 0;
    int lookChanges = 0;
    settings.setOnChange([&] { ++changes; });
    settings.setOnLookChange([&] { ++lookChanges; });
    // Built after the AppSettings was loaded and before the assignment, so the counts belong to
    // the assignment alone.
    const SignalSpies spies(&settings);

    c.assignOther(settings);

    EXPECT_EQ(spies.count(c.signal), 1);
    EXPECT_EQ(spies.total(), 1);
    // The two callbacks exclude each other: one assignment runs the callback of its own group once
    // and leaves the other alone.
    EXPECT_EQ(changes, c.lookGroup ? 0 : 1);
    EXPECT_EQ(lookChanges, c.lookGroup ? 1 : 0);
    // Goes through the file instead of reading settings back, which would just show the value held
    // in memory.
    FileUserDefaults reloadedDefaults = reread();
    EXPECT_TRUE(c.holdsOther(AppSettings(reloadedDefaults)));
}

// An equal value is filtered out for signals but not for saving. The home starts without a file,
// so a key found afterwards was written by this very assignment, although the value did not
// change.
TEST_P(AppSettingsSetter, EqualValueNotifiesNobodyYetWritesItsGroupAndCallsBack) {
    const SetterCase &c = GetParam();
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    int changes = 0;
    int lookChanges = 0;
    settings.setOnChange([&] { ++changes; });
    settings.setOnLookChange([&] { ++lookChanges; });
    const SignalSpies spies(&settings);

    c.assignSame(settings);

    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(changes, c.lookGroup ? 0 : 1);
    EXPECT_EQ(lookChanges, c.lookGroup ? 1 : 0);
    const FileUserDefaults file = reread();
    // theme and menuBarStyle serve as markers, because a write of the look or settings group
    // includes them whichever field was assigned. Finding one without the other shows that exactly
    // one group was written.
    const QString groupKey = c.lookGroup ? QStringLiteral("theme") : QStringLiteral("menuBarStyle");
    const QString otherGroupKey =
        c.lookGroup ? QStringLiteral("menuBarStyle") : QStringLiteral("theme");
    EXPECT_TRUE(file.contains(groupKey));
    EXPECT_FALSE(file.contains(otherGroupKey));
}

INSTANTIATE_TEST_SUITE_P(Fields, AppSettingsSetter, ::testing::ValuesIn(kSetterCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppSettingsTest, SettingsGroupIsWrittenWholeInItsStoredForms) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    // One assignment is enough to write the complete group, with the defaults of the other fields
    // spelled out.
    settings.setMenuBarStyle(MenuBarStyle::icon);

    const FileUserDefaults file = reread();
    // activeSetID is missing because no set is active, and setsAreDefaults because setSets has not
    // been called yet. None of the look keys appear.
    EXPECT_EQ(file.keys(),
              (QStringList{QStringLiteral("calendarSets"), QStringLiteral("menuBarStyle"),
                           QStringLiteral("showCompletedReminders"),
                           QStringLiteral("showReminders"), QStringLiteral("timeZones")}));
    // An empty list of sets is stored as an encoded empty list; the key is not left out.
    EXPECT_EQ(file.dataValue(QStringLiteral("calendarSets")), QByteArray("[]"));
    EXPECT_EQ(file.stringValue(QStringLiteral("menuBarStyle")), QStringLiteral("icon"));
    EXPECT_EQ(file.boolValue(QStringLiteral("showReminders")), true);
    EXPECT_EQ(file.boolValue(QStringLiteral("showCompletedReminders")), true);
    EXPECT_EQ(
        file.stringListValue(QStringLiteral("timeZones")),
        (QStringList{QStringLiteral("America/New_York"), QStringLiteral("America/Los_Angeles")}));

    settings.setSets({kWork});
    settings.setActiveSetID(kSetA);
    const FileUserDefaults after = reread();
    EXPECT_EQ(after.dataValue(QStringLiteral("calendarSets")), encoded({kWork}));
    // The id is stored as plain UUID text, without the braces that QUuid::toString() adds by
    // default.
    EXPECT_EQ(after.stringValue(QStringLiteral("activeSetID")),
              QStringLiteral("11111111-1111-1111-1111-111111111111"));
    // Assigning the sets marks them as the user's own. seedSets() later depends on this mark to
    // leave them alone.
    EXPECT_EQ(after.boolValue(QStringLiteral("setsAreDefaults")), false);

    // Clearing the id removes its key. No empty text is left behind that would have to be
    // understood on the next load.
    settings.setActiveSetID(std::nullopt);
    EXPECT_FALSE(reread().contains(QStringLiteral("activeSetID")));
}

TEST_F(AppSettingsTest, LookGroupIsWrittenWholeInItsStoredForms) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    settings.setTranslucency(1.0);

    FileUserDefaults file = reread();
    // The counterpart for the look: four keys after a single assignment, no accent because none is
    // chosen, and nothing from the settings group.
    EXPECT_EQ(file.keys(), (QStringList{QStringLiteral("lookMode"), QStringLiteral("strongText"),
                                        QStringLiteral("theme"), QStringLiteral("translucency")}));
    EXPECT_EQ(file.stringValue(QStringLiteral("theme")), QStringLiteral("classic"));
    // The stored word is auto although the enumerator is called automatic, so the file format does
    // not follow the spelling in the code.
    EXPECT_EQ(file.stringValue(QStringLiteral("lookMode")), QStringLiteral("auto"));
    EXPECT_EQ(file.doubleValue(QStringLiteral("translucency")), 1.0); // a double, not an integer
    EXPECT_EQ(file.boolValue(QStringLiteral("strongText")), false);

    settings.setAccent(RGB{232 / 255.0, 105 / 255.0, 46 / 255.0});
    // Multiplying the components by 255 gives back 232, 105 and 46, written as upper-case hex
    // digits after a hash.
    EXPECT_EQ(reread().stringValue(QStringLiteral("accent")), QStringLiteral("#E8692E"));
    settings.setAccent(std::nullopt);
    EXPECT_FALSE(reread().contains(QStringLiteral("accent")));
}

TEST_F(AppSettingsTest, CallbackRunsAfterItsGroupIsWritten) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    // Both start empty, so a callback that did not run shows up as a mismatch and not as some
    // earlier value.
    std::optional<QString> seenStyle;
    std::optional<QString> seenTheme;
    // The user defaults hold the group when the callback runs; the file follows at the next
    // turn of the event loop.
    settings.setOnChange([&] { seenStyle = defaults.stringValue(QStringLiteral("menuBarStyle")); });
    settings.setOnLookChange([&] { seenTheme = defaults.stringValue(QStringLiteral("theme")); });
    settings.setMenuBarStyle(MenuBarStyle::dateText);
    settings.setTheme(ThemeID::ink);
    // Checked before reread() runs the event loop. The callbacks must therefore have found the new
    // values in the defaults object itself, which means the group is written there before the
    // callback is called.
    EXPECT_EQ(seenStyle, QStringLiteral("dateText"));
    EXPECT_EQ(seenTheme, QStringLiteral("ink"));
    const FileUserDefaults file = reread();
    EXPECT_EQ(file.stringValue(QStringLiteral("menuBarStyle")), QStringLiteral("dateText"));
    EXPECT_EQ(file.stringValue(QStringLiteral("theme")), QStringLiteral("ink"));
}

// There is one slot for the callback and not a list, so setting it again drops the earlier
// function.
TEST_F(AppSettingsTest, LaterCallbackReplacesEarlierOne) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    int first = 0;
    int second = 0;
    settings.setOnChange([&] { ++first; });
    settings.setOnChange([&] { ++second; });
    settings.setShowReminders(false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// NaN is unequal to itself, so the comparison that holds back the signal for an equal value cannot
// succeed for it.
TEST_F(AppSettingsTest, NaNTranslucencyAlwaysCountsAsAChange) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    settings.setTranslucency(nan);
    // Created after the first assignment, so that the count of 1 belongs to the second, which
    // replaces NaN with NaN.
    QSignalSpy spy(&settings, &AppSettings::translucencyChanged);
    settings.setTranslucency(nan);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(AppSettingsTest, SetsThatCannotBeEncodedLeaveTheStoredSetsAlone) {
    // Puts good sets in the file first, so that there is something a failed encoding could
    // destroy.
    store({{QStringLiteral("calendarSets"), Value(encoded({kWork}))}});
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    int changes = 0;
    settings.setOnChange([&] { ++changes; });

    // Half of a surrogate pair is not a character and has no UTF-8 form, which makes a set with
    // this name impossible to encode.
    const QString lone(QChar(0xD800));
    settings.setSets({CalendarSet{kSetB, lone, {}}});
    // Writes the settings group a second time while the unencodable sets are still held in memory.
    // The new style has to be saved without touching the stored sets.
    settings.setMenuBarStyle(MenuBarStyle::icon);

    const FileUserDefaults file = reread();
    EXPECT_EQ(file.dataValue(QStringLiteral("calendarSets")), encoded({kWork}));
    EXPECT_EQ(file.stringValue(QStringLiteral("menuBarStyle")), QStringLiteral("icon"));
    // Both assignments call back, so a failure to encode the sets does not hold back the
    // notification.
    EXPECT_EQ(changes, 2);
}

// An activeID of nullopt means that the key is not stored at all, and a want of nullopt that no
// set can be active.
struct ActiveSetCase {
    const char *name;
    QList<CalendarSet> sets;
    std::optional<QUuid> activeID;
    std::optional<QUuid> want;
};

// These two must stay above kActiveSetCases, which copies them while the file's global objects are
// being initialised in order.
const CalendarSet kEverything{kSetA, QStringLiteral("Everything"), {}};
const CalendarSet kHome{kSetB, QStringLiteral("Home"), {QStringLiteral("h")}};

class AppSettingsActiveSet : public AppSettingsTest,
                             public ::testing::WithParamInterface<ActiveSetCase> {};

TEST_P(AppSettingsActiveSet, PicksTheNamedSetElseTheFirst) {
    store({{QStringLiteral("calendarSets"), Value(encoded(GetParam().sets))}});
    if (GetParam().activeID)
        store(
            {{QStringLiteral("activeSetID"), Value(CalendarSet::uuidText(*GetParam().activeID))}});
    FileUserDefaults defaults;
    const AppSettings settings(defaults);
    const std::optional<CalendarSet> active = settings.activeSet();
    // Requires both to be present or both absent, and is fatal so that the comparison below may
    // dereference want.
    ASSERT_EQ(active.has_value(), GetParam().want.has_value());
    if (active) {
        EXPECT_EQ(active->id, *GetParam().want);
    }
}

// NamedSet asks for the second set, so position alone cannot give the right answer. The next two
// rows put kHome first, and the fallback is then kSetB; the random id matches neither set. In the
// last row an id is stored, but there is no set to fall back on.
const ActiveSetCase kActiveSetCases[] = {
    {"NamedSet", {kEverything, kHome}, kSetB, kSetB},
    {"UnknownIdGivesFirst", {kHome, kEverything}, QUuid::createUuid(), kSetB},
    {"NoIdGivesFirst", {kHome, kEverything}, std::nullopt, kSetB},
    {"NoSets", {}, kSetA, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, AppSettingsActiveSet, ::testing::ValuesIn(kActiveSetCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Two flags come from the system and strongText from the user; want is the look that results when
// they are combined.
struct LookCase {
    const char *name;
    bool reduceTransparency;
    bool increaseContrast;
    bool strongText;
    Look want;
};

class AppSettingsLook : public AppSettingsTest, public ::testing::WithParamInterface<LookCase> {};

// The choices are the same in each row apart from strongText, so a difference in the result comes
// from the flags. The appearance is declared before settings, which uses it by pointer, and so
// outlives it.
TEST_P(AppSettingsLook, AppliesTheSystemFlags) {
    FakeAppearance appearance;
    appearance.m_reduceTransparency = GetParam().reduceTransparency;
    appearance.m_increaseContrast = GetParam().increaseContrast;
    FileUserDefaults defaults;
    AppSettings settings(defaults, &appearance);
    settings.setTheme(ThemeID::rosewood);
    settings.setTranslucency(0.8);
    settings.setStrongText(GetParam().strongText);
    settings.setAccent(RGB::white());
    // The mode is kept apart from the look: it is set here to something other than the default,
    // yet has no place in the expected Look.
    settings.setMode(LookMode::dark);
    EXPECT_EQ(settings.look(), GetParam().want);
}

// Reduced transparency turns the chosen 0.8 into 0.0. Increased contrast switches strong text on,
// with the same result as choosing it. Theme and accent pass through unchanged.
const LookCase kLookCases[] = {
    {"AsChosen", false, false, false, {ThemeID::rosewood, 0.8, false, RGB::white()}},
    {"ReduceTransparency", true, false, false, {ThemeID::rosewood, 0.0, false, RGB::white()}},
    {"IncreaseContrast", false, true, false, {ThemeID::rosewood, 0.8, true, RGB::white()}},
    {"StrongTextChosen", false, false, true, {ThemeID::rosewood, 0.8, true, RGB::white()}},
    {"Both", true, true, false, {ThemeID::rosewood, 0.0, true, RGB::white()}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AppSettingsLook, ::testing::ValuesIn(kLookCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppSettingsTest, LookIsReadAfreshFromTheSystem) {
    FakeAppearance appearance;
    FileUserDefaults defaults;
    const AppSettings settings(defaults, &appearance);
    EXPECT_EQ(settings.look().translucency, 0.5);
    // No setter is called between the two checks, and settings is const. The second result can
    // follow the flag only if look() asks the appearance again instead of using a value remembered
    // from earlier.
    appearance.m_reduceTransparency = true;
    EXPECT_EQ(settings.look().translucency, 0.0);
}

// --- Default sets

const SourcePtr kHomeA = source(QStringLiteral("zzz-home-a"), QStringLiteral("Home"));
// This id sorts before the one of the other Home account, although its calendar comes later in
// exampleCalendars(). Numbering the accounts by id would thus give a different result from
// numbering them by first calendar.
const SourcePtr kHomeB = source(QStringLiteral("aaa-home-b"), QStringLiteral("Home"));
const SourcePtr kWorkSource = source(QStringLiteral("work"), QStringLiteral("Work"));

// The order is deliberate: the two calendars of kHomeA are not neighbours, so grouping has to
// collect across the list, and the calendar without a source sits in the middle.
QList<CalendarPtr> exampleCalendars() {
    return {
        calendar(QStringLiteral("w1"), QStringLiteral("Meetings"), kWorkSource),
        calendar(QStringLiteral("a1"), QStringLiteral("Family"), kHomeA),
        calendar(QStringLiteral("o1"), QStringLiteral("Local"), nullptr),
        calendar(QStringLiteral("b1"), QStringLiteral("Chores"), kHomeB),
        calendar(QStringLiteral("a2"), QStringLiteral("Birthdays"), kHomeA),
    };
}

// Groups are listed by name. Of the two accounts titled Home, kHomeA is met first, at a1, and
// becomes Home 1 with a1 and a2; kHomeB follows at b1 and becomes Home 2. The calendar without a
// source goes under Other, and Work needs no number.
TEST_F(AppSettingsTest, DefaultSetGroupsNumberSameNamedAccounts) {
    const QList<AppSettings::SetGroup> want{
        {QStringLiteral("Home 1"), {QStringLiteral("a1"), QStringLiteral("a2")}},
        {QStringLiteral("Home 2"), {QStringLiteral("b1")}},
        {QStringLiteral("Other"), {QStringLiteral("o1")}},
        {QStringLiteral("Work"), {QStringLiteral("w1")}},
    };
    EXPECT_EQ(AppSettings::defaultSetGroups(exampleCalendars(), QStringLiteral("en_US")), want);
}

TEST_F(AppSettingsTest, DefaultSetGroupsNumberAccountsInTheOrderOfTheirFirstCalendar) {
    QList<CalendarPtr> calendars = exampleCalendars();
    std::swap(calendars[1], calendars[3]); // Home B's calendar now comes first
    const QList<AppSettings::SetGroup> groups =
        AppSettings::defaultSetGroups(calendars, QStringLiteral("en_US"));
    ASSERT_EQ(groups.size(), 4);
    // After the swap the calendars run w1, b1, o1, a1, a2. kHomeB is now met first and takes
    // number 1, so a number belongs to a position and not to a particular account.
    EXPECT_EQ(groups[0], (AppSettings::SetGroup{QStringLiteral("Home 1"), {QStringLiteral("b1")}}));
    EXPECT_EQ(groups[1], (AppSettings::SetGroup{QStringLiteral("Home 2"),
                                                {QStringLiteral("a1"), QStringLiteral("a2")}}));
}

// A calendar whose title is an e-mail address gives its account a better name than a numbered
// title. With two such calendars in the account, the first one in the list decides.
TEST_F(AppSettingsTest, DefaultSetGroupsNameAnAccountByItsAddress) {
    QList<CalendarPtr> calendars = exampleCalendars();
    calendars.append(calendar(QStringLiteral("b2"), QStringLiteral("me@example.org"), kHomeB));
    calendars.append(calendar(QStringLiteral("b3"), QStringLiteral("other@example.org"), kHomeB));
    const QList<AppSettings::SetGroup> groups =
        AppSettings::defaultSetGroups(calendars, QStringLiteral("en_US"));
    ASSERT_EQ(groups.size(), 4);
    // The other Home account keeps its number, although no group called Home 2 is left beside it.
    EXPECT_EQ(groups[0].first, QStringLiteral("Home 1"));
    EXPECT_EQ(groups[1].first, QStringLiteral("me@example.org"));
    // Naming the group does not change its contents: b1, which has an ordinary title, stays in it,
    // and the ids keep the order of the list.
    EXPECT_EQ(groups[1].second,
              (QStringList{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}));
}

TEST_F(AppSettingsTest, DefaultSetGroupsSortForTheLocaleIgnoringCase) {
    const QList<CalendarPtr> calendars{
        calendar(QStringLiteral("1"), QStringLiteral("c"),
                 source(QStringLiteral("s1"), QStringLiteral("beta"))),
        calendar(QStringLiteral("2"), QStringLiteral("c"),
                 source(QStringLiteral("s2"), QStringLiteral("Ärzte"))),
        calendar(QStringLiteral("3"), QStringLiteral("c"),
                 source(QStringLiteral("s3"), QStringLiteral("Alpha"))),
        calendar(QStringLiteral("4"), QStringLiteral("c"),
                 source(QStringLiteral("s4"), QStringLiteral("zulu"))),
    };
    // Runs the same calendars through the grouping for a given locale and keeps just the names, in
    // the order returned.
    auto names = [&](const char *locale) {
        QStringList result;
        for (const auto &group :
             AppSettings::defaultSetGroups(calendars, QString::fromLatin1(locale)))
            result.append(group.first);
        return result;
    };
    // German sorts Ä next to A, so Ärzte comes before beta. Swedish treats Ä as a letter after Z
    // and puts it last. That last place is also where plain character codes would put it, so it is
    // the German result that shows the locale's rules at work.
    EXPECT_EQ(names("de_DE"), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Ärzte"),
                                           QStringLiteral("beta"), QStringLiteral("zulu")}));
    EXPECT_EQ(names("sv_SE"), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"),
                                           QStringLiteral("zulu"), QStringLiteral("Ärzte")}));
}

TEST_F(AppSettingsTest, DefaultSetGroupsKeepSourcelessCalendarsApart) {
    // An account whose identifier is "none" is still an account of its own; equal names
    // keep the grouping's order.
    const QList<CalendarPtr> calendars{
        calendar(QStringLiteral("o1"), QStringLiteral("Local"), nullptr),
        nullptr,
        calendar(QStringLiteral("n1"), QStringLiteral("Cal"),
                 source(QStringLiteral("none"), QStringLiteral("Other"))),
    };
    // Unlike the two Home accounts, these groups are not numbered, since just one of them is an
    // account. The null entry between the calendars is skipped and adds nothing to either group.
    const QList<AppSettings::SetGroup> want{
        {QStringLiteral("Other"), {QStringLiteral("o1")}},
        {QStringLiteral("Other"), {QStringLiteral("n1")}},
    };
    EXPECT_EQ(AppSettings::defaultSetGroups(calendars, QStringLiteral("en_US")), want);
}

// Without calendars there is no account to make a set from, so the call leaves the sets empty and
// does not even add Everything.
TEST_F(AppSettingsTest, SeedingWithoutCalendarsChangesNothing) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    settings.seedSets({});
    EXPECT_TRUE(settings.sets().isEmpty());
    EXPECT_FALSE(fileExists());
}

TEST_F(AppSettingsTest, SeedingMakesEverythingAndOneSetPerAccount) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    int changes = 0;
    settings.setOnChange([&] { ++changes; });
    const SignalSpies spies(&settings);

    settings.seedSets(exampleCalendars());

    QStringList names;
    for (const CalendarSet &set : settings.sets())
        names.append(set.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Everything"), QStringLiteral("Home 1"),
                                  QStringLiteral("Home 2"), QStringLiteral("Other"),
                                  QStringLiteral("Work")}));
    // Everything has an empty list of ids; it does not enumerate the five calendars.
    EXPECT_TRUE(settings.sets().first().calendarIDs.isEmpty());
    EXPECT_EQ(settings.sets().at(1).calendarIDs,
              (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    // Seeding also selects a set: the first one becomes the active set.
    EXPECT_EQ(settings.activeSetID(), settings.sets().first().id);
    // Seeding changes two preferences of the settings group, the sets and the active id, and so
    // calls back twice, in step with the two signals below.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(spies.count(&AppSettings::setsChanged), 1);
    EXPECT_EQ(spies.count(&AppSettings::activeSetIDChanged), 1);

    FileUserDefaults file = reread();
    EXPECT_EQ(file.integerValue(QStringLiteral("setsSeedVersion")), 2);
    // The mark is true after seeding, whereas an ordinary setSets() leaves it false. That
    // difference is how a later run tells untouched defaults from the user's own sets.
    EXPECT_EQ(file.boolValue(QStringLiteral("setsAreDefaults")), true);
    const AppSettings reloaded(file);
    EXPECT_EQ(reloaded.sets(), settings.sets());
    EXPECT_EQ(reloaded.activeSet(), settings.sets().first());
}

TEST_F(AppSettingsTest, SeedingKeepsNineSets) {
    QList<CalendarPtr> calendars;
    // Counts down so that the accounts arrive in reverse. The ascending names expected below must
    // then come from sorting and not from the input order.
    for (int i = 12; i >= 1; --i) {
        // Pads the number to two digits, as in Account 01, so that sorting by text agrees with
        // sorting by number. The same string serves as id and title of the account and as id of
        // its calendar.
        const QString name = QStringLiteral("Account %1").arg(i, 2, 10, QLatin1Char('0'));
        calendars.append(calendar(name, QStringLiteral("c"), source(name, name)));
    }
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    settings.seedSets(calendars);
    // Twelve accounts and Everything would make 13 sets. The limit of nine leaves room for eight
    // accounts and is applied after sorting, so 01 to 08 stay and 09 to 12 are dropped.
    ASSERT_EQ(settings.sets().size(), 9);
    EXPECT_EQ(settings.sets().at(0).name, QStringLiteral("Everything"));
    EXPECT_EQ(settings.sets().at(1).name, QStringLiteral("Account 01"));
    EXPECT_EQ(settings.sets().at(8).name, QStringLiteral("Account 08"));
}

// No seed version is stored here, which on its own would call for seeding. The false mark
// outweighs that, and there is no callback either.
TEST_F(AppSettingsTest, SeedingLeavesEditedSetsAlone) {
    store({{QStringLiteral("calendarSets"), Value(encoded({kHome}))},
           {QStringLiteral("setsAreDefaults"), Value(false)}});
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    int changes = 0;
    settings.setOnChange([&] { ++changes; });
    settings.seedSets(exampleCalendars());
    EXPECT_EQ(settings.sets(), QList<CalendarSet>{kHome});
    EXPECT_EQ(changes, 0);
}

TEST_F(AppSettingsTest, SeededSetsSurviveARestart) {
    QList<CalendarSet> seeded;
    {
        // The inner block ends the first run: settings is destroyed before the defaults it uses.
        // No event loop runs before the second run begins, so what was still pending has to be in
        // the file by then.
        FileUserDefaults defaults;
        AppSettings settings(defaults);
        settings.seedSets(exampleCalendars());
        seeded = settings.sets();
    }
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    // The second run finds version 2 recorded and keeps the sets it loaded instead of making new
    // ones.
    settings.seedSets(exampleCalendars());
    EXPECT_EQ(settings.sets(), seeded);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("setsAreDefaults")), true);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("setsSeedVersion")), 2);
}

TEST_F(AppSettingsTest, EditAfterSeedingStopsLaterSeeding) {
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    settings.seedSets(exampleCalendars());
    settings.setSets(settings.sets()); // an equal list still counts as the user's edit
    // Besides checking the mark, reread() lets the pending write finish before store() changes the
    // same file through another instance.
    EXPECT_EQ(reread().boolValue(QStringLiteral("setsAreDefaults")), false);
    const QList<CalendarSet> edited = settings.sets();
    // Sets the version back to an older one. Untouched defaults of version 1 would be replaced, so
    // the edit mark is now the one thing that protects these sets.
    store({{QStringLiteral("setsSeedVersion"), Value(qint64(1))}});

    // Opens the file anew, because the first defaults object is still alive and did not make the
    // change of version itself.
    FileUserDefaults restarted(m_home.defaultsFile());
    AppSettings again(restarted);
    again.seedSets(exampleCalendars());
    EXPECT_EQ(again.sets(), edited);
}

// A version of nullopt leaves the key out of the file. Both rows describe sets from before version
// 2.
struct OldSchemeCase {
    const char *name;
    std::optional<qint64> version;
};

class AppSettingsOldScheme : public AppSettingsTest,
                             public ::testing::WithParamInterface<OldSchemeCase> {};

// Old sets are replaced if they are still marked as defaults and their version is missing or below
// the current 2.
TEST_P(AppSettingsOldScheme, UntouchedOldDefaultsAreReplaced) {
    // The second of the old sets is active, so the check further down can tell whether the
    // selection moved to the new first set.
    store({{QStringLiteral("calendarSets"), Value(encoded({kEverything, kHome}))},
           {QStringLiteral("activeSetID"), Value(CalendarSet::uuidText(kHome.id))},
           {QStringLiteral("setsAreDefaults"), Value(true)}});
    if (GetParam().version)
        store({{QStringLiteral("setsSeedVersion"), Value(*GetParam().version)}});
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    settings.seedSets(exampleCalendars());
    // Everything and the four groups of exampleCalendars() make five.
    ASSERT_EQ(settings.sets().size(), 5);
    // The old first set was an Everything as well, so the id is what shows that it was replaced
    // and not kept.
    EXPECT_NE(settings.sets().first().id, kEverything.id);
    EXPECT_EQ(settings.activeSet(), settings.sets().first());
    EXPECT_EQ(reread().integerValue(QStringLiteral("setsSeedVersion")), 2);
}

const OldSchemeCase kOldSchemeCases[] = {{"NoVersion", std::nullopt}, {"VersionOne", 1}};

INSTANTIATE_TEST_SUITE_P(Cases, AppSettingsOldScheme, ::testing::ValuesIn(kOldSchemeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppSettingsTest, UndecodableSetsAreKeptWhenSeedingReplacesThem) {
    // This is well-formed JSON, but the id is not a UUID, so decoding fails and the settings start
    // with no sets although the file holds some.
    const QByteArray unreadable(R"([{"id":"not-a-uuid","name":"Mine","calendarIDs":["x"]}])");
    store({{QStringLiteral("calendarSets"), Value(unreadable)}});
    FileUserDefaults defaults;
    AppSettings settings(defaults);
    EXPECT_TRUE(settings.sets().isEmpty());

    settings.seedSets(exampleCalendars());
    EXPECT_EQ(settings.sets().size(), 5);
    const FileUserDefaults file = reread();
    // To seeding, sets that could not be decoded look the same as no sets, and it writes its own
    // over them. The original bytes are first put under a key of their own, unchanged, so the
    // user's data is not lost.
    EXPECT_EQ(file.dataValue(QStringLiteral("calendarSetsUnreadable")), unreadable);
    EXPECT_NE(file.dataValue(QStringLiteral("calendarSets")), unreadable);
}

} // namespace
} // namespace tarvel
