// The status item's menu and its place in the tray, through the XFCE panel itself: the
// host reads the exported menu, shows it on a right click and sends the chosen item back.

#include "DesktopSessionSupport.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/statusitem/StatusNotifierTypes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::DesktopSession;
using test::waitUntil;

constexpr int kStartMs = test::kProgramStartMs;
constexpr int kStepMs = test::kProgramStepMs;
constexpr uint32_t kDown = 0xff54, kReturn = 0xff0d, kRight = 0xff53;

// SetUp also starts the program and ends once the item is registered, so a test can ask for it at
// once. The XFCE panel is the first host; one test replaces it.
class DesktopTrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        FileUserDefaults(m_desktop.home() + QStringLiteral("/config/tarvel/defaults.json"))
            .setBool(QStringLiteral("hasLaunchedBefore"), true);
        // Photographed before the program starts, as openMenu() finds the item by what has changed
        // in the tray since.
        m_trayBefore = m_desktop.grab(m_desktop.trayPanel());
        m_program.setProcessEnvironment(m_desktop.environment());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(TARVEL_BINARY_DIR "/src/tarvel"), {});
        ASSERT_TRUE(m_program.waitForStarted(kStartMs));
        ASSERT_TRUE(waitUntil([&] { return !registeredItem().isEmpty(); }, kStartMs))
            << "the item registers with the panel's StatusNotifierWatcher";
    }

    void TearDown() override {
        // True after the test that quits the program, and after a SetUp that failed before
        // starting it.
        if (m_program.state() == QProcess::NotRunning) return;
        m_program.terminate();
        if (!m_program.waitForFinished(5000)) m_program.kill();
        m_program.waitForFinished();
    }

    [[nodiscard]] QString registeredItem() const {
        return m_desktop.registeredItemOf(m_program.processId());
    }

    // The ids of the exported menu's items by their labels, read as a host reads them.
    [[nodiscard]] QMap<QString, int> menuIds() const {
        const QString item = registeredItem();
        QDBusMessage call = QDBusMessage::createMethodCall(
            item.left(item.indexOf(u'/')), QStringLiteral("/MenuBar"),
            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        // Asks for the root, whose id is 0, with a depth of -1 for all levels and an empty list of
        // names for all properties.
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = m_desktop.bus().call(call, QDBus::Block, 3000);
        QMap<QString, int> ids;
        // A good reply holds the revision and the layout. Anything else, such as an error, gives
        // an empty map, so the caller can poll.
        if (reply.arguments().size() != 2) return ids;
        // A std::function, because a lambda held by auto could not call itself by name.
        const std::function<void(const DBusMenuLayoutItem &)> walk =
            [&](const DBusMenuLayoutItem &node) {
                // Items without a label, such as separators, share the empty key, where the last
                // one visited wins.
                ids.insert(node.properties.value(QStringLiteral("label")).toString(), node.id);
                for (const DBusMenuLayoutItem &child : node.children)
                    walk(child);
            };
        walk(qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1).value<QDBusArgument>()));
        return ids;
    }

    void openMenu();

    DesktopSession m_desktop{DesktopSession::Tray::xfcePanel};
    QImage m_trayBefore;
    QProcess m_program;
};

// Right-clicks the item and waits for the panel's menu, which then has the keyboard.
void DesktopTrayMenuTest::openMenu() {
    QRect item;
    ASSERT_TRUE(
        waitUntil([&] { return !(item = m_desktop.newInTray(m_trayBefore)).isEmpty(); }, kStartMs));
    // A strip 300 pixels high right under the tray, where the menu unfolds. Its picture has to be
    // taken before the click.
    const QRect below(0, m_desktop.trayPanel().bottom() + 1, m_desktop.trayPanel().width(), 300);
    const QImage before = m_desktop.grab(below);
    // Button 3 is the right one in X.
    m_desktop.click(item.center(), 3);
    ASSERT_TRUE(waitUntil([&] { return m_desktop.grab(below) != before; }, kStepMs))
        << "a right click shows the item's menu";
}

TEST_F(DesktopTrayMenuTest, AnItemChosenInThePanelsMenuRuns) {
    openMenu();
    // Its first item is "Settings…".
    m_desktop.chord({kDown});
    // Down selects the first item of a menu that has just opened, so one press and Return are
    // enough.
    m_desktop.chord({kReturn});
    // The panel draws the menu in its own process, so the menu itself is not among the windows
    // counted here.
    EXPECT_TRUE(waitUntil(
        [&] { return !m_desktop.windowsOf(m_program.processId(), QSize(300, 200)).isEmpty(); },
        kStepMs))
        << "the settings window opens";
}

TEST_F(DesktopTrayMenuTest, AChoiceInASubmenuOfThePanelsMenuIsKept) {
    openMenu();
    // The fifth item is "Theme", whose second choice is "Paper".
    for (int i = 0; i < 5; ++i)
        m_desktop.chord({kDown});
    m_desktop.chord({kRight});
    // Gives the submenu time to open. Right leaves its first choice, "Classic", selected, so one
    // Down reaches "Paper".
    waitUntil([] { return false; }, 300);
    m_desktop.chord({kDown});
    m_desktop.chord({kReturn});
    EXPECT_TRUE(waitUntil(
        [&] {
            // Opened anew at each poll, so that it reads what the program has written in the
            // meantime.
            const FileUserDefaults written(m_desktop.home() +
                                           QStringLiteral("/config/tarvel/defaults.json"));
            return written.stringValue(QStringLiteral("theme")) == QStringLiteral("paper");
        },
        kStepMs))
        << "the theme chosen in the panel's menu is the preference";
}

TEST_F(DesktopTrayMenuTest, AnEventGroupFromGdbusRunsItsItem) {
    int quit = 0;
    // value() gives 0 for a missing label, and 0 is the root's id, so a positive number is needed
    // before the item counts as found.
    ASSERT_TRUE(waitUntil(
        [&] { return (quit = menuIds().value(QStringLiteral("Quit Tarvel"))) > 0; }, kStepMs));
    QProcess gdbus;
    gdbus.setProcessEnvironment(m_desktop.environment());
    const QString item = registeredItem();
    // Calls the menu through GLib's D-Bus code instead of Qt's. An event is an id, a name, a
    // variant and a timestamp; for an id of 9 the argument reads [(9, 'clicked', <''>, uint32 0)].
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 item.left(item.indexOf(u'/')), QStringLiteral("--object-path"),
                 QStringLiteral("/MenuBar"), QStringLiteral("--method"),
                 QStringLiteral("com.canonical.dbusmenu.EventGroup"),
                 QStringLiteral("[(%1, 'clicked', <''>, uint32 0)]").arg(quit)});
    ASSERT_TRUE(gdbus.waitForFinished(kStepMs));
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    // The reply lists the ids that were not found, so an empty array of integers means that the
    // event was taken.
    EXPECT_EQ(gdbus.readAllStandardOutput().trimmed(), QByteArray("(@ai [],)")) << "no unknown id";
    ASSERT_TRUE(m_program.waitForFinished(kStepMs)) << "Quit Tarvel ends the program";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
}

TEST_F(DesktopTrayMenuTest, TheItemFollowsTheTrayHostAsItIsReplacedAndComesBack) {
    const auto dockedIcons = [&] {
        // Qt's XEmbed icon: a small window of the program inside the tray's panel.
        QList<DesktopSession::Window> icons;
        // No size is passed to windowsOf(), since the windows looked for are small. Lying inside
        // the tray's panel tells an icon from the program's other windows.
        for (const DesktopSession::Window &w : m_desktop.windowsOf(m_program.processId()))
            if (w.geometry.width() <= 64 && m_desktop.trayPanel().contains(w.geometry))
                icons.append(w);
        return icons;
    };
    // The program keeps running while its host goes away and another comes, so it has to notice
    // both changes by itself.
    m_desktop.stopTray();
    ASSERT_EQ(m_desktop.startTray(DesktopSession::Tray::tint2), QString());
    EXPECT_TRUE(waitUntil([&] { return !dockedIcons().isEmpty(); }, kStepMs))
        << "with no watcher left, the icon docks in the XEmbed tray";

    m_desktop.stopTray();
    ASSERT_EQ(m_desktop.startTray(DesktopSession::Tray::xfcePanel), QString());
    EXPECT_TRUE(waitUntil([&] { return !registeredItem().isEmpty(); }, kStepMs))
        << "the item registers with the new watcher";
    EXPECT_TRUE(waitUntil([&] { return dockedIcons().isEmpty(); }, kStepMs))
        << "and the XEmbed icon is gone, so the panel shows the item once";
}

} // namespace
} // namespace tarvel
