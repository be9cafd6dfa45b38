#include "models/AppMenus.h"

#include "core/text/KeyLabel.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/statusitem/DBusMenuExporter.h"
#include "platform/statusitem/StatusMenuWidget.h"

#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

// The keysym names (X11/keysymdef.h) of the keys the menus use, as GTK's hosts read them.
QString xKeyName(Qt::Key key) {
    if (key == Qt::Key_Comma) return QStringLiteral("comma");
    if (key >= Qt::Key_1 && key <= Qt::Key_9) return QString(QChar(u'1' + (key - Qt::Key_1)));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(u'a' + (key - Qt::Key_A)));
    return QStringLiteral("(no name for this key)");
}

// The menus as the tray fallback's Qt menu shows them: each key in the form the key-label
// helper writes, and no other platform's key symbols anywhere.
class AppMenusKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        QList<CalendarSet> sets;
        for (int i = 1; i <= 3; ++i)
            sets.append(CalendarSet{QUuid::createUuid(), QStringLiteral("Set %1").arg(i), {}});
        m_settings.setSets(sets);
    }

    // Every action of a menu and its submenus, next to the item it was made from.
    static void check(const QMenu &menu, const StatusMenu &items, int &keyed) {
        const QList<QAction *> actions = menu.actions();
        ASSERT_EQ(actions.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const StatusMenuItem &item = items.at(i);
            const QAction *action = actions.at(i);
            for (const QChar glyph : {u'⌘', u'⌥', u'⌃', u'⌫'})
                EXPECT_FALSE(action->text().contains(glyph)) << action->text().toStdString();
            if (item.kind == StatusMenuItem::Kind::Submenu) {
                ASSERT_NE(action->menu(), nullptr);
                check(*action->menu(), item.children, keyed);
                continue;
            }
            if (!item.shortcut) continue;
            ++keyed;
            EXPECT_EQ(action->shortcut().toString(QKeySequence::NativeText),
                      KeyLabel::text(*item.shortcut))
                << item.title.toStdString();
            // Hosts draw the exported menu's keys themselves, from the key's X name and its
            // modifiers.
            EXPECT_EQ(DBusMenuExporter::shortcutParts(*item.shortcut).constLast(),
                      xKeyName(item.shortcut->key()))
                << item.title.toStdString();
        }
    }

    QTemporaryDir m_dir;
    FileUserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    AppSettings m_settings{m_defaults};
};

TEST_F(AppMenusKeysTest, AppMenuAndSetMenuShowKeysTheLinuxWay) {
    int keyed = 0;
    for (const StatusMenu &items :
         {AppMenus::makeAppMenu({}, m_settings, {}), AppMenus::makeSetMenu(m_settings, {}, {})}) {
        const std::unique_ptr<QMenu> menu(makeStatusMenuWidget(items));
        check(*menu, items, keyed);
    }
    // "Settings…", "Quit Tarvel" and the three sets.
    EXPECT_EQ(keyed, 5);
}

} // namespace
} // namespace tarvel
