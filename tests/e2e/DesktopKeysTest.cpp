// The panel's keys as a person types them on a real desktop: held keys, keys typed right
// behind the opening shortcut, keys in the event pop-up's window, a non-Latin layout.

#include "DesktopSessionSupport.h"
#include "TempStore.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::DesktopSession;
using test::waitUntil;

constexpr int kLaunchMs = 60'000; // a sanitizer build on a busy machine starts slowly
constexpr int kActionMs = 20'000;
constexpr uint32_t kControl = 0xffe3, kAlt = 0xffe9, kC = 0x63, kDown = 0xff54, kBackSpace = 0xff08,
                   kEscape = 0xff1b, kQ = 0x71, kRight = 0xff53, kReturn = 0xff0d;
const QColor kCalendarColor(0x00, 0xC8, 0x53);

class DesktopKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        m_folder = m_desktop.home() + QStringLiteral("/data/calendars/local/personal");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        QFile color(m_folder + QStringLiteral("/color"));
        ASSERT_TRUE(color.open(QIODevice::WriteOnly));
        color.write(kCalendarColor.name().toLatin1());
        color.close();
        FileUserDefaults(m_desktop.home() + QStringLiteral("/config/tarvel/defaults.json"))
            .setBool(QStringLiteral("hasLaunchedBefore"), true);
        // The agenda's only event, two hours ahead.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString start =
            now.addSecs(2 * 3600).toString(QStringLiteral("yyyyMMdd'T'HHmm'00Z'"));
        const QString end = now.addSecs(3 * 3600).toString(QStringLiteral("yyyyMMdd'T'HHmm'00Z'"));
        QFile file(eventFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::TempStore::calendar(test::TempStore::event(
            QStringLiteral("review"), QStringLiteral("Design review"), start, end)));
    }

    void TearDown() override {
        if (m_program.state() == QProcess::NotRunning) return;
        m_program.terminate();
        if (!m_program.waitForFinished(5000)) m_program.kill();
        m_program.waitForFinished();
    }

    [[nodiscard]] QString eventFile() const { return m_folder + QStringLiteral("/review.ics"); }

    void launch() {
        m_program.setProcessEnvironment(m_desktop.environment());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(TARVEL_BINARY_DIR "/src/tarvel"), {});
        ASSERT_TRUE(m_program.waitForStarted(kLaunchMs));
        ASSERT_TRUE(waitUntil([&] { return m_desktop.isGrabbedWithCtrlAlt(kC); }, kLaunchMs))
            << "the program holds its global shortcut";
    }

    [[nodiscard]] QList<DesktopSession::Window> windows() const {
        return m_desktop.windowsOf(m_program.processId(), QSize(200, 100));
    }

    void openPanel() {
        m_desktop.chord({kControl, kAlt, kC});
        ASSERT_TRUE(waitUntil([&] { return windows().size() == 1; }, kActionMs));
    }

    enum class Part { top, footer };
    // Does something and waits until that part of the panel shows a change: the entry bar
    // and the month grid at the top, the toasts in the footer. The agenda's loading
    // indicator between them never rests.
    [[nodiscard]] bool changesThePanel(Part part, const std::function<void()> &action) const {
        const QRect window = windows().value(0).geometry;
        const int height = part == Part::top ? 300 : 40;
        const QRect area(window.left(), part == Part::top ? window.top() : window.bottom() - height,
                         window.width(), height);
        const QImage before = m_desktop.grab(area);
        action();
        return waitUntil([&] { return m_desktop.grab(area) != before; }, kActionMs);
    }

    // Double-clicks the agenda's event: its pop-up opens beside it and takes the keyboard.
    void openPopover() {
        const QRect panel = windows().value(0).geometry;
        QList<QPoint> bar;
        ASSERT_TRUE(waitUntil(
            [&] {
                return !(bar = test::pointsOfHue(m_desktop.grab(panel), kCalendarColor)).isEmpty();
            },
            kActionMs));
        // The agenda's row lies below the month grid's dots of the same colour.
        int rowY = 0;
        for (const QPoint &p : bar)
            rowY = qMax(rowY, p.y());
        const QPoint row = panel.topLeft() + QPoint(panel.width() / 2, rowY - 4);
        m_desktop.click(row);
        m_desktop.click(row);
        ASSERT_TRUE(waitUntil([&] { return windows().size() == 2; }, kActionMs))
            << "a double-click opens the event's pop-up";
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const DesktopSession::Window &w : windows())
                    if (w.geometry != panel && m_desktop.inputFocus() == w.id) return true;
                return false;
            },
            kActionMs))
            << "the pop-up has the keyboard";
    }

    DesktopSession m_desktop{DesktopSession::Tray::tint2};
    QString m_folder;
    QProcess m_program;
};

TEST_F(DesktopKeysTest, HoldingCtrlBackspaceAsksButDeletesNothing) {
    launch();
    openPanel();
    // Down selects the agenda's first event.
    m_desktop.chord({kDown});
    ASSERT_TRUE(changesThePanel(Part::footer, [&] {
        m_desktop.pressKey(kControl);
        m_desktop.pressKey(kBackSpace);
    })) << "the prompt shows";
    // Long enough for the server's auto-repeat to send many more key-downs.
    waitUntil([] { return false; }, 1200);
    m_desktop.releaseKey(kBackSpace);
    m_desktop.releaseKey(kControl);
    waitUntil([] { return false; }, 500);
    EXPECT_TRUE(QFile::exists(eventFile())) << "holding the keys deletes nothing";
    // A deliberate second press does.
    m_desktop.chord({kControl, kBackSpace});
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(eventFile()); }, kActionMs));
}

TEST_F(DesktopKeysTest, ThePopUpsKeysReachThePanelsKeyMapFirst) {
    launch();
    openPanel();
    openPopover();
    // The pop-up's Escape closes it and leaves the panel open.
    m_desktop.chord({kEscape});
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 1; }, kActionMs));
    openPopover();
    // Right steps the selected day, which the month grid shows once it has come to rest.
    const QRect window = windows().value(0).geometry;
    const QRect panel(window.topLeft(), QSize(window.width(), 300));
    QImage before;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = m_desktop.grab(panel);
            waitUntil([] { return false; }, 400);
            return m_desktop.grab(panel) == before;
        },
        kActionMs));
    m_desktop.chord({kRight});
    EXPECT_TRUE(waitUntil([&] { return m_desktop.grab(panel) != before; }, kActionMs))
        << "Right in the pop-up reaches the key map";
}

TEST_F(DesktopKeysTest, CtrlQInThePopUpQuits) {
    launch();
    openPanel();
    openPopover();
    m_desktop.chord({kControl, kQ});
    ASSERT_TRUE(m_program.waitForFinished(kActionMs)) << "Ctrl+Q in the pop-up quits";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
}

TEST_F(DesktopKeysTest, OnARussianLayoutCommandsMatchTheLatinKeyOfTheSamePlace) {
    launch();
    openPanel();
    ASSERT_TRUE(m_desktop.setLayouts(QStringLiteral("ru")));
    // The physical keys a US keyboard labels N and Q (X key codes).
    constexpr uint8_t kKeyN = 57, kKeyQ = 24;
    EXPECT_TRUE(changesThePanel(Part::top, [&] {
        m_desktop.pressKeycode(kKeyN);
        m_desktop.releaseKeycode(kKeyN);
    })) << "N starts an entry";
    m_desktop.pressKey(kControl);
    m_desktop.pressKeycode(kKeyQ);
    m_desktop.releaseKeycode(kKeyQ);
    m_desktop.releaseKey(kControl);
    ASSERT_TRUE(m_program.waitForFinished(kActionMs)) << "Ctrl+Q quits";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
}

TEST_F(DesktopKeysTest, KeysTypedRightBehindTheOpeningShortcutReachThePanelInOrder) {
    launch();
    const QString titles[] = {QStringLiteral("Lunch with Jorv"), QStringLiteral("Tea with Ana"),
                              QStringLiteral("Call Bo")};
    for (const QString &title : titles) {
        const QStringList before = QDir(m_folder).entryList({QStringLiteral("*.ics")});
        // No pause: the panel is still opening while the sentence comes.
        m_desktop.chord({kControl, kAlt, kC});
        m_desktop.type(QStringLiteral("n") + title + QStringLiteral(" tomorrow 12:30"));
        m_desktop.chord({kReturn});
        QString written;
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const QString &name : QDir(m_folder).entryList({QStringLiteral("*.ics")})) {
                    if (before.contains(name)) continue;
                    QFile file(m_folder + u'/' + name);
                    if (file.open(QIODevice::ReadOnly)) written = QString::fromUtf8(file.readAll());
                }
                return !written.isEmpty();
            },
            kActionMs))
            << "the typed event is written: " << title.toStdString();
        EXPECT_TRUE(written.contains(QStringLiteral("SUMMARY:") + title + QStringLiteral("\r\n")))
            << written.toStdString();
        m_desktop.chord({kEscape});
        ASSERT_TRUE(waitUntil([&] { return windows().isEmpty(); }, kActionMs));
        // The toggle ignores the shortcut within a quarter second of closing the panel.
        waitUntil([] { return false; }, 400);
    }
}

} // namespace
} // namespace tarvel
