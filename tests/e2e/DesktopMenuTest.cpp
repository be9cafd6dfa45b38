// The panel's gear menu on a real desktop, chosen with the mouse as a user chooses it.

#include "DesktopSessionSupport.h"
#include "TempStore.h"
#include "core/look/Look.h"
#include "core/look/MenuBarStyle.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>

namespace tarvel {
namespace {

using test::DesktopSession;
using test::waitUntil;

constexpr uint32_t kControl = 0xffe3, kAlt = 0xffe9, kC = 0x63, kDown = 0xff54, kRight = 0xff53;

// A choice in one of the gear menu's submenus.
struct SubmenuChoice {
    const char *name;
    // Also the number of Down presses, the first of which lands on the first item: Theme is fifth
    // in the menu and takes 5.
    int itemsDown; // from the menu's first item to the submenu's holder
    int row;       // of the submenu, from 0
    // Divides the submenu's height into rows, so it has to match the number the menu really shows,
    // or the click lands on another row.
    int rows;
    const char *key; // the preference it writes, and the raw value
    QString value;
};

// Keeps GoogleTest from printing the parameter as raw bytes.
void PrintTo(const SubmenuChoice &choice, std::ostream *out) {
    *out << choice.name;
}

class DesktopMenuTest : public ::testing::TestWithParam<SubmenuChoice> {
protected:
    void SetUp() override {
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const QString calendar = m_desktop.home() + QStringLiteral("/data/calendars/local/own");
        ASSERT_TRUE(QDir().mkpath(calendar));
        QFile name(calendar + QStringLiteral("/displayname"));
        ASSERT_TRUE(name.open(QIODevice::WriteOnly));
        name.write("Personal");
        name.close();
        defaults().setBool(QStringLiteral("hasLaunchedBefore"), true);
    }

    void TearDown() override {
        // The picture is taken before the program is stopped, while its windows are still on the
        // screen. The step in the file name tells how far the test had come.
        if (HasFailure()) {
            const QString folder = QStringLiteral(TARVEL_BINARY_DIR "/e2e-failures");
            QDir().mkpath(folder);
            const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
            // A parameterized test's name contains a slash, as in "/Theme", which would point into
            // a folder that doesn't exist.
            const QString name = QString::fromLatin1(info->name()).replace(u'/', u'-');
            m_desktop.grab().save(folder + QStringLiteral("/DesktopMenu-") + name + u'-' + m_step +
                                  QStringLiteral(".png"));
        }
        if (m_program.state() == QProcess::NotRunning) return;
        m_program.terminate();
        if (!m_program.waitForFinished(5000)) m_program.kill();
        m_program.waitForFinished();
    }

    [[nodiscard]] FileUserDefaults defaults() const {
        // The same file in the session's home is used to prepare the preferences and, later, to
        // see what the program wrote.
        return FileUserDefaults(m_desktop.home() + QStringLiteral("/config/tarvel/defaults.json"));
    }

    void start() {
        m_program.setProcessEnvironment(m_desktop.environment());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(test::program(), {});
        ASSERT_TRUE(m_program.waitForStarted(test::kProgramStartMs))
            << m_program.errorString().toStdString();
    }

    // The program's windows: the panel is the one of the panel's size, menus are smaller.
    [[nodiscard]] QList<DesktopSession::Window> windows(QSize atLeast = {20, 20}) const {
        return m_desktop.windowsOf(m_program.processId(), atLeast);
    }
    [[nodiscard]] QList<DesktopSession::Window> panels() const { return windows({300, 300}); }

    // A window that was not there before, once one shows.
    [[nodiscard]] std::optional<DesktopSession::Window>
    newWindow(const QList<DesktopSession::Window> &before) const {
        // Windows are compared by id, so one that only moved or changed size doesn't count as new.
        // The caller has to take its list before the action that opens the window. If several are
        // new, the last one listed is returned, and after the timeout none.
        std::optional<DesktopSession::Window> found;
        waitUntil(
            [&] {
                for (const DesktopSession::Window &w : windows())
                    if (std::ranges::none_of(before, [&](const auto &b) { return b.id == w.id; }))
                        found = w;
                return found.has_value();
            },
            test::kProgramStepMs);
        return found;
    }

    // The gear: the right-most mark drawn in the footer, the panel's bottom band.
    [[nodiscard]] std::optional<QPoint> gear(const QRect &panel) const {
        const QRect band(panel.left(), panel.bottom() - 40, panel.width(), 40);
        const QImage image = m_desktop.grab(band);
        // Takes the middle of the band near its lower edge as plain background, so nothing may be
        // drawn at that point.
        const QColor background = image.pixelColor(image.width() / 2, image.height() - 4);
        const auto ink = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            // Compares lightness only, in either direction, so a dark mark on a light theme and a
            // light one on a dark theme both count.
            return qAbs(c.lightness() - background.lightness()) > 40;
        };
        const auto inkIn = [&](int x) {
            for (int y = 4; y < image.height() - 2; ++y)
                if (ink(x, y)) return true;
            return false;
        };
        // Scans left to the first column with ink, then on to the last one joined to it. In a band
        // 320 wide with ink in columns 290 to 304, right goes from 316 to 304 and left ends at
        // 290, so the click lands at 297.
        int right = image.width() - 4; // clear of the window's edge
        while (right > 0 && !inkIn(right))
            --right;
        int left = right;
        while (left > 0 && inkIn(left - 1))
            --left;
        if (right <= 0) return std::nullopt;
        // Starts with top below bottom, so the first inked pixel sets both.
        int top = image.height(), bottom = -1;
        for (int x = left; x <= right; ++x)
            for (int y = 4; y < image.height() - 2; ++y)
                if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
        return band.topLeft() + QPoint((left + right) / 2, (top + bottom) / 2);
    }

    void step(const char *name) { m_step = QLatin1String(name); }

    // Declared before the program's process, so the session outlives it.
    DesktopSession m_desktop{DesktopSession::Tray::tint2};
    QProcess m_program;
    QString m_step = QStringLiteral("start");
};

TEST_P(DesktopMenuTest, AChoiceInTheGearMenuLeavesTheUnpinnedPanelOpen) {
    const SubmenuChoice &choice = GetParam();
    start();
    // A chord sent before the program has grabbed the shortcut would not reach it.
    ASSERT_TRUE(
        waitUntil([&] { return m_desktop.isGrabbedWithCtrlAlt(kC); }, test::kProgramStartMs))
        << "the program holds its global shortcut";
    step("open");
    m_desktop.chord({kControl, kAlt, kC});
    ASSERT_TRUE(waitUntil([&] { return panels().size() == 1; }, test::kProgramStepMs));
    // Drawn once the first frame is up.
    waitUntil([] { return false; }, 500);
    // Kept so that the end of the test can tell this window from a panel opened anew.
    const DesktopSession::Window panel = panels().front();

    step("gear");
    const std::optional<QPoint> at = gear(panel.geometry);
    ASSERT_TRUE(at) << "the footer draws the gear";
    const QList<DesktopSession::Window> beforeMenu = windows();
    m_desktop.click(*at);
    const auto menu = newWindow(beforeMenu);
    ASSERT_TRUE(menu) << "a click on the gear opens its menu";

    step("submenu");
    // Taken again with the menu open, so that only the submenu counts as new.
    const QList<DesktopSession::Window> beforeSubmenu = windows();
    for (int i = 0; i < choice.itemsDown; ++i)
        m_desktop.chord({kDown});
    m_desktop.chord({kRight});
    const auto submenu = newWindow(beforeSubmenu);
    ASSERT_TRUE(submenu) << "Right opens the submenu";

    step("choose");
    const QRect rows = submenu->geometry;
    // Aims at the middle of the row. For Theme, row 2 of 6, a submenu 180 high at 100 has rows of
    // 30, and the click lands at 100 + 60 + 15 = 175.
    const int rowHeight = rows.height() / choice.rows;
    m_desktop.click(QPoint(rows.center().x(), rows.top() + rowHeight * choice.row + rowHeight / 2));
    // The preference is polled because the program writes it in its own time. The check isn't
    // fatal, so a wrong choice still lets the test look at the panel.
    EXPECT_TRUE(
        waitUntil([&] { return defaults().stringValue(QLatin1String(choice.key)) == choice.value; },
                  test::kProgramStepMs))
        << "the click chooses " << choice.value.toStdString();

    step("still open");
    // The click's press reaches the panel's watch for clicks outside it first.
    waitUntil([] { return false; }, 1000);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(panels().size(), 1) << "the panel is still open";
    // A panel that closed and came back as another window would pass the count but not this.
    EXPECT_EQ(panels().front().id, panel.id);
}

// Each choice runs as a test of its own with a new desktop session, so one choice can't affect the
// other.
INSTANTIATE_TEST_SUITE_P(
    Choices, DesktopMenuTest,
    ::testing::Values(
        // Settings…, Open Calendar, Check for Updates…, Status Item Shows, Theme.
        SubmenuChoice{"Theme", 5, 2, 6, "theme", ThemeIDs::rawValue(ThemeID::midnight)},
        SubmenuChoice{"StatusItemStyle", 4, 1, 4, "menuBarStyle",
                      MenuBarStyles::rawValue(MenuBarStyle::icon)}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
