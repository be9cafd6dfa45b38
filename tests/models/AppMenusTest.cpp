/*
 * Builds the status item's menus from settings kept in a temporary file and checks them as plain
 * data, without showing them. The callbacks handed to AppMenus append to one shared list, so a
 * single comparison tells which ran and in what order. A menu is a snapshot: after a setting
 * changes, a new one has to be built to show it. Items are reached by position, so a change in
 * their order moves the index numbers used throughout the tests.
 */
#include "models/AppMenus.h"

#include "platform/defaults/FileUserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Covers one level; the titles of a submenu take a call of their own with its children.
QStringList titles(const StatusMenu &menu) {
    QStringList result;
    for (const StatusMenuItem &item : menu)
        result.append(item.kind == StatusMenuItem::Kind::Separator ? QStringLiteral("---")
                                                                   : item.title);
    return result;
}

class AppMenusTest : public ::testing::Test {
protected:
    // The callbacks hold a pointer to this fixture, so a menu's actions must not be run after it
    // is gone.
    AppMenus::AppMenuServices services() {
        return {
            .showSettings = [this] { m_calls.append(QStringLiteral("settings")); },
            .openCalendar = [this] { m_calls.append(QStringLiteral("calendar")); },
            .activateApp = [this] { m_calls.append(QStringLiteral("activate")); },
            .checkForUpdates = [this] { m_calls.append(QStringLiteral("check")); },
            .quit = [this] { m_calls.append(QStringLiteral("quit")); },
        };
    }
    std::function<void()> before() {
        return [this] { m_calls.append(QStringLiteral("before")); };
    }
    // Numbers from 1, so a count of 3 gives "Set 1" to "Set 3". The ids are new in every call, and
    // one kept from an earlier call no longer matches.
    void setSets(int count, const QString &prefix = QStringLiteral("Set ")) {
        QList<CalendarSet> sets;
        for (int i = 1; i <= count; ++i)
            sets.append(CalendarSet{QUuid::createUuid(), prefix + QString::number(i), {}});
        m_settings.setSets(sets);
    }

    // The order of these members matters: the settings use the defaults, whose file lies in the
    // directory. Destruction runs the other way, so the directory goes last.
    QTemporaryDir m_dir;
    FileUserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    AppSettings m_settings{m_defaults};
    QStringList m_calls;
};

TEST_F(AppMenusTest, AppMenuHasItsItemsInOrder) {
    const StatusMenu menu = AppMenus::makeAppMenu(before(), m_settings, services());
    EXPECT_EQ(titles(menu), (QStringList{"Settings…", "Open Calendar", "Check for Updates…",
                                         "Status Item Shows", "Theme", "---", "Quit Tarvel"}));
    EXPECT_EQ(menu.at(0).shortcut, Qt::CTRL | Qt::Key_Comma);
    EXPECT_EQ(menu.at(1).shortcut, std::nullopt);
    EXPECT_EQ(menu.at(6).shortcut, Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(titles(menu.at(3).children),
              (QStringList{"Next up", "Calendar icon", "Icon with today's date", "Date"}));
    EXPECT_EQ(titles(menu.at(4).children),
              (QStringList{"Classic", "Paper", "Midnight", "Evergreen", "Rosewood", "Ink"}));
}

TEST_F(AppMenusTest, OnlyTheFirstThreeRunTheBeforeAction) {
    const StatusMenu menu = AppMenus::makeAppMenu(before(), m_settings, services());
    menu.at(0).action();
    menu.at(1).action();
    menu.at(2).action();
    menu.at(3).children.at(2).action();
    menu.at(4).children.at(1).action();
    menu.at(6).action();
    // The update check runs three callbacks: before, activate and check. Quit comes without
    // "before", and the two submenu choices change a setting and leave no entry at all.
    EXPECT_EQ(m_calls, (QStringList{"before", "settings", "before", "calendar", "before",
                                    "activate", "check", "quit"}));
}

TEST_F(AppMenusTest, ChoicesShowTheCurrentValueAndAssignIt) {
    m_settings.setMenuBarStyle(MenuBarStyle::dateText);
    m_settings.setTheme(ThemeID::midnight);
    const StatusMenu menu = AppMenus::makeAppMenu({}, m_settings, services());
    // Collects every checked title, so a match with a single one also shows that no second choice
    // is checked.
    const auto checked = [](const StatusMenu &items) {
        QStringList result;
        for (const auto &item : items)
            if (item.checked) result.append(item.title);
        return result;
    };
    EXPECT_EQ(checked(menu.at(3).children), QStringList{"Date"});
    EXPECT_EQ(checked(menu.at(4).children), QStringList{"Midnight"});

    menu.at(3).children.at(2).action();
    menu.at(4).children.at(5).action();
    EXPECT_EQ(m_settings.menuBarStyle(), MenuBarStyle::iconDate);
    EXPECT_EQ(m_settings.theme(), ThemeID::ink);
    // The open menu is not updated; the next one shows the new choice.
    EXPECT_TRUE(menu.at(3).children.at(3).checked);
    const StatusMenu rebuilt = AppMenus::makeAppMenu({}, m_settings, services());
    EXPECT_EQ(checked(rebuilt.at(3).children), QStringList{"Icon with today's date"});
}

TEST_F(AppMenusTest, TwelveSetsKeyTheFirstNine) {
    setSets(12);
    QList<int> activated;
    const StatusMenu menu =
        AppMenus::makeSetMenu(m_settings, [&](int number) { activated.append(number); }, {});
    // Twelve sets, the separator and "Edit Sets…".
    ASSERT_EQ(menu.size(), 14);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(menu.at(i).title, QStringLiteral("Set %1").arg(i + 1));
        // Qt's digit keys follow one another, so i = 8 gives Key_9; the tenth set and those after
        // it have no key.
        if (i < 9)
            EXPECT_EQ(menu.at(i).shortcut, QKeyCombination(Qt::Key(Qt::Key_1 + i)));
        else
            EXPECT_EQ(menu.at(i).shortcut, std::nullopt);
    }
    EXPECT_EQ(menu.at(12).kind, StatusMenuItem::Kind::Separator);
    EXPECT_EQ(menu.at(13).title, QStringLiteral("Edit Sets…"));
    // Positions count from 0 and sets from 1, so position 10 reports 11.
    menu.at(10).action();
    EXPECT_EQ(activated, QList<int>{11});
}

TEST_F(AppMenusTest, NoSetsLeaveOnlyEditSets) {
    m_settings.setSets({});
    int edits = 0;
    const StatusMenu menu = AppMenus::makeSetMenu(m_settings, {}, [&] { ++edits; });
    EXPECT_EQ(titles(menu), (QStringList{"---", "Edit Sets…"}));
    menu.at(1).action();
    EXPECT_EQ(edits, 1);
}

TEST_F(AppMenusTest, AnUnknownActiveSetChecksTheFirst) {
    setSets(3);
    // A fresh id that none of the three sets has.
    m_settings.setActiveSetID(QUuid::createUuid());
    StatusMenu menu = AppMenus::makeSetMenu(m_settings, {}, {});
    EXPECT_TRUE(menu.at(0).checked);
    EXPECT_FALSE(menu.at(1).checked);

    m_settings.setActiveSetID(m_settings.sets().at(2).id);
    menu = AppMenus::makeSetMenu(m_settings, {}, {});
    EXPECT_FALSE(menu.at(0).checked);
    EXPECT_TRUE(menu.at(2).checked);
}

TEST_F(AppMenusTest, SetNamesAreEscapedForMenus) {
    // A single "&" marks the shortcut letter in a Qt menu title; doubled, it is shown as one.
    setSets(1, QStringLiteral("R&D "));
    EXPECT_EQ(AppMenus::makeSetMenu(m_settings, {}, {}).at(0).title, QStringLiteral("R&&D 1"));
}

} // namespace
} // namespace tarvel
