// The built program on a desktop with one hostile file in its store, beside ordinary events:
// whatever the file holds, the status item keeps answering the panel host, and the panel
// opens with the other events listed.

#include "DesktopSessionSupport.h"
#include "HostileFixtures.h"
#include "QtTestPrinters.h"
#include "TempStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/statusitem/StatusNotifierTypes.h"

#include <QDBusArgument>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::DesktopSession;
using test::waitUntil;

constexpr int kStartMs = test::kProgramStartMs;
constexpr int kStepMs = test::kProgramStepMs;
// What a panel host waits for before it draws the item as not responding.
constexpr int kAnswerMs = 200;
// How long the host keeps asking after the item registers.
constexpr int kWatchMs = 5'000;
constexpr uint32_t kControl = 0xffe3, kAlt = 0xffe9, kC = 0x63, kQ = 0x71;
const QColor kCalendarColor(0x00, 0xC8, 0x53);

// One run for each hostile fixture, whose path is the parameter. The file goes into the same
// calendar folder as the ordinary events, so a reader that gave up on the whole folder would lose
// those as well.
class HostileStoreDesktopTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const QString folder = m_desktop.home() + QStringLiteral("/data/calendars/local/personal");
        ASSERT_TRUE(QDir().mkpath(folder));
        write(folder + QStringLiteral("/displayname"), "Personal");
        write(folder + QStringLiteral("/color"), kCalendarColor.name().toLatin1());
        QFile hostile(test::TempStore::fixturePath(GetParam()));
        ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
        // Copied byte for byte under a fixed name, which cannot clash with review.ics or
        // dinner.ics whatever the fixture is called.
        write(folder + QStringLiteral("/hostile.ics"), hostile.readAll());
        // Ordinary events in files of their own, one within the hour.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Lands on a whole minute: at 10:17:42 it adds 1500 - 42 = 1458 seconds, which gives
        // 10:42:00. The dinner follows at 13:42.
        m_next = now.addSecs(25 * 60 - now.time().second());
        const struct {
            const char *uid;
            const char *title;
            QDateTime start;
        } ordinary[] = {{"review", "Design review", m_next},
                        {"dinner", "Dinner with Ana", m_next.addSecs(3 * 3600)}};
        for (const auto &e : ordinary)
            write(folder + u'/' + QLatin1String(e.uid) + QStringLiteral(".ics"),
                  test::TempStore::calendar(test::TempStore::event(
                      QLatin1String(e.uid), QLatin1String(e.title), test::icsTime(e.start),
                      test::icsTime(e.start.addSecs(1800)))));
        // Has to be on disk before the program starts, as it would be after an earlier run.
        FileUserDefaults(m_desktop.home() + QStringLiteral("/config/tarvel/defaults.json"))
            .setBool(QStringLiteral("hasLaunchedBefore"), true);
    }

    void TearDown() override {
        // The test ends by quitting the program, so there is something left to stop only when it
        // failed on the way.
        if (m_program.state() == QProcess::NotRunning) return;
        m_program.terminate();
        if (!m_program.waitForFinished(5000)) m_program.kill();
        m_program.waitForFinished();
    }

    // A failed ASSERT leaves just this function, but as a fatal failure within SetUp it still
    // keeps the test body from running.
    static void write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    [[nodiscard]] QList<DesktopSession::Window> panels() const {
        return m_desktop.windowsOf(m_program.processId(), QSize(200, 200));
    }

    // The item's properties as the host asks for them; none when the answer is late.
    [[nodiscard]] std::optional<QVariantMap> properties() const {
        return test::statusItemProperties(m_desktop.bus(), m_item, kAnswerMs);
    }

    DesktopSession m_desktop{DesktopSession::Tray::xfcePanel};
    QDateTime m_next;
    QProcess m_program;
    // Looked up once, when the item registers, so the time limit in properties() is spent on the
    // item and not on the watcher. It must be set before properties() is called.
    QString m_item;
};

TEST_P(HostileStoreDesktopTest, TheItemKeepsAnsweringAndThePanelListsTheOtherEvents) {
    m_program.setProcessEnvironment(m_desktop.environment());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(test::program(), {});
    ASSERT_TRUE(m_program.waitForStarted(kStartMs));
    ASSERT_TRUE(waitUntil(
        [&] { return !(m_item = m_desktop.registeredItemOf(m_program.processId())).isEmpty(); },
        kStartMs))
        << "the item registers with the panel";

    QElapsedTimer watch;
    watch.start();
    SniToolTip tip;
    // At most some 50 rounds, as each one pauses for 100 ms. The first late answer ends the test.
    while (watch.elapsed() < kWatchMs) {
        const std::optional<QVariantMap> answer = properties();
        ASSERT_TRUE(answer) << "the item answers within " << kAnswerMs << " ms, " << watch.elapsed()
                            << " ms after it registered";
        // Overwritten in each round, so the check after the loop sees the last answer, when the
        // program has had about five seconds to read its store.
        answer->value(QStringLiteral("ToolTip")).value<QDBusArgument>() >> tip;
        waitUntil([] { return false; }, 100);
    }
    // Compares just the beginning, since the time that follows counts down while the test runs.
    EXPECT_TRUE(tip.description.startsWith(QStringLiteral("Next: Design review in ")))
        << tip.title.toStdString() << " / " << tip.description.toStdString();

    ASSERT_TRUE(waitUntil([&] { return m_desktop.isGrabbedWithCtrlAlt(kC); }, kStartMs));
    m_desktop.chord({kControl, kAlt, kC});
    ASSERT_TRUE(waitUntil([&] { return !panels().isEmpty(); }, kStepMs)) << "the panel opens";
    EXPECT_TRUE(waitUntil(
        [&] {
            return int(test::pointsOfHue(m_desktop.grab(panels().value(0).geometry), kCalendarColor)
                           .size()) > 20;
        },
        kStepMs))
        << "the panel draws the other events in their calendar's colour";
    // Drawing the day is new work for the program, so the same 200 ms limit is put to it once
    // more.
    EXPECT_TRUE(properties()) << "and answers with the panel open";
    // Whatever a worker is still stuck in, the program quits, and cleanly.
    m_desktop.chord({kControl, kQ});
    // A worker that kept the process from ending would run into this limit, and the exit checks
    // below would not be reached.
    ASSERT_TRUE(m_program.waitForFinished(kStepMs)) << "Ctrl+Q quits";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
}

// Makes one test per fixture, so a new file is covered as soon as hostileFixtureFiles() lists it.
INSTANTIATE_TEST_SUITE_P(Files, HostileStoreDesktopTest,
                         ::testing::ValuesIn(test::hostileFixtureFiles()), [](const auto &info) {
                             // gtest does not allow the slashes and dots of a path in a test's
                             // name.
                             return test::hostileFixtureFileTestName(info.param);
                         });

} // namespace
} // namespace tarvel
