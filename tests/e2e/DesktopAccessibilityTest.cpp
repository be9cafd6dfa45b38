// A screen reader's view of the running program: the desktop's accessibility bus, the
// built tarvel with its AT-SPI bridge on, and the tree read from outside the process with
// pyatspi, as Orca reads it.

#include "DesktopSessionSupport.h"
#include "TempStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/instance/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::DesktopSession;
using tarvel::test::waitUntil;

namespace {

constexpr int kStartMs = test::kProgramStartMs;
constexpr int kStepMs = test::kProgramStepMs;

// Every node of the program's tree as "role<TAB>name", read over AT-SPI by Debian's
// python3 with pyatspi.
QStringList readTree(const QProcessEnvironment &environment, qint64 pid) {
    // The script runs in its own interpreter with the session's environment and gets the process
    // id as its argument. It walks the matching application depth first and stops below depth 30.
    // A node that raises an error while being read ends only its own branch, so the rest of the
    // tree is still printed.
    QProcess python;
    python.setProcessEnvironment(environment);
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, pyatspi\n"
                        "def walk(node, depth):\n"
                        "    if node is None or depth > 30: return\n"
                        "    try:\n"
                        "        print(node.getRoleName() + '\\t' + (node.name or ''))\n"
                        "        children = list(node)\n"
                        "    except Exception:\n"
                        "        return\n"
                        "    for child in children: walk(child, depth + 1)\n"
                        "for app in pyatspi.Registry.getDesktop(0):\n"
                        "    try:\n"
                        "        if app is not None and app.get_process_id() == int(sys.argv[1]):\n"
                        "            walk(app, 0)\n"
                        "    except Exception:\n"
                        "        pass\n"),
         QString::number(pid)});
    // Covers an interpreter that doesn't start, one that takes over 30 seconds and a script that
    // fails, for instance because pyatspi can't be imported. ADD_FAILURE doesn't leave the
    // caller's polling loop, but one failed run fails the test even if a later run succeeds.
    if (!python.waitForFinished(30'000) || python.exitCode() != 0) {
        ADD_FAILURE() << "pyatspi: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Holds one desktop session and two processes of the program: the first owns the panel, the second
// is started only to make the first show it.
class DesktopAccessibilityTest : public ::testing::Test {
protected:
    // The session starts first because its home folder holds everything written below. The
    // calendar and the preferences are complete before a test starts the program.
    void SetUp() override {
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        // The accessibility bus, as a desktop with assistive technology starts it.
        m_desktop.bus().interface()->startService(QStringLiteral("org.a11y.Bus"));
        m_folder = m_desktop.home() + QStringLiteral("/data/calendars/local/personal");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        write(m_folder + QStringLiteral("/displayname"), "Personal");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Drops the seconds, so at 10:15:42 the base is 10:15: the review runs from 10:17 to 10:25
        // and the dinner from 10:26 to 10:30.
        const QDateTime minute = now.addSecs(-now.time().second());
        // Both still ahead, and today wherever the machine's zone puts midnight: the
        // agenda opens on today.
        seed(QStringLiteral("review"), QStringLiteral("Design review"), minute.addSecs(120),
             minute.addSecs(600));
        seed(QStringLiteral("dinner"), QStringLiteral("Dinner with Ana"), minute.addSecs(660),
             minute.addSecs(900));
        FileUserDefaults(m_desktop.home() + QStringLiteral("/config/tarvel/defaults.json"))
            .setBool(QStringLiteral("hasLaunchedBefore"), true);
    }

    void TearDown() override {
        // Each process is asked to end, and killed if it hasn't after five seconds. The last wait
        // lets a killed process finish before its QProcess is destroyed. A second start that has
        // already exited is skipped.
        for (QProcess *p : {&m_second, &m_first}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished();
        }
    }

    // A failed ASSERT leaves only this helper, not the SetUp that called it. The file is flushed
    // and closed when the QFile goes out of scope.
    static void write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void seed(const QString &uid, const QString &title, const QDateTime &start,
              const QDateTime &end) {
        write(m_folder + u'/' + uid + QStringLiteral(".ics"),
              test::TempStore::calendar(
                  test::TempStore::event(uid, title, test::icsTime(start), test::icsTime(end))));
    }

    void start(QProcess &process) {
        QProcessEnvironment environment = m_desktop.environment();
        // Qt otherwise turns its AT-SPI bridge on only when the desktop reports that assistive
        // technology is in use.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(test::program(), {});
        ASSERT_TRUE(process.waitForStarted(kStartMs)) << process.errorString().toStdString();
    }

    // Declared before the processes, so it is destroyed after them.
    DesktopSession m_desktop{DesktopSession::Tray::xfcePanel};
    QString m_folder;
    QProcess m_first;
    QProcess m_second;
};

TEST_F(DesktopAccessibilityTest, AScreenReaderReadsTheDaysEventsInTheAgenda) {
    start(m_first);
    // Once the first holds the program's name on the bus, a second start shows its panel.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Without this wait either process could take the name, and the checks below look for
            // the panel and its tree under the first one's process id.
            return m_desktop.bus().interface()->isServiceRegistered(
                QString::fromLatin1(SingleInstance::kServiceName));
        },
        kStartMs))
        << "the program starts";
    start(m_second);
    ASSERT_TRUE(waitUntil(
        [&] { return !m_desktop.windowsOf(m_first.processId(), QSize(200, 200)).isEmpty(); },
        kStartMs))
        << "the panel opens";

    QStringList tree;
    // Reads the tree by reference, so it sees what the latest poll stored. The section from index
    // 1 is everything after the first tab, so a tab inside a name is kept.
    const auto agendaRows = [&] {
        QStringList rows;
        for (const QString &line : std::as_const(tree))
            if (line.startsWith(QLatin1String("list item\t"))) rows.append(line.section(u'\t', 1));
        return rows;
    };
    // The rows may appear in the tree later than the window, so each poll reads the whole tree
    // again with a new interpreter. The last tree read stays in the variable for the checks and
    // failure messages below.
    const bool found = waitUntil(
        [&] {
            tree = readTree(m_desktop.environment(), m_first.processId());
            const QStringList rows = agendaRows();
            const auto has = [&](const char *title) {
                // A substring is enough, since a row's name may hold more than the title.
                return std::any_of(rows.cbegin(), rows.cend(),
                                   [&](const QString &row) { return row.contains(title); });
            };
            return has("Design review") && has("Dinner with Ana");
        },
        kStepMs);
    EXPECT_TRUE(found) << tree.join(u'\n').toStdString();
    // The list itself is named, and the month grid is a table.
    EXPECT_TRUE(tree.contains("list\tAgenda")) << tree.join(u'\n').toStdString();
    // Unlike the rows, this compares a whole line: role, tab and name must match exactly.
    EXPECT_TRUE(tree.contains("table\tMonth grid")) << tree.join(u'\n').toStdString();
}

} // namespace
