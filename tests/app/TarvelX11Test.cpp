// The built program, started as a user would: first launch, the hint panel, a second
// start that hands over to the first.

#include "HostileFixtures.h"
#include "PrivateBus.h"
#include "X11TestSupport.h"
#include "core/calendar/UserCalendar.h"
#include "models/MenuBarContent.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace tarvel {
namespace {

constexpr int kStartTimeoutMs = 20'000; // a sanitizer build starts slowly
constexpr uint32_t kEscape = 0xff1b;    // XK_Escape

// The tray host's side: a StatusNotifierWatcher of the test's own.
class TestWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public:
    QStringList registered;
public Q_SLOTS:
    // Q_SCRIPTABLE goes with the ExportScriptableSlots flag in startWithTrayHost; without it the
    // slot would not be on the bus. Its name is the D-Bus method name, so renaming it breaks the
    // call.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service) {
        registered.append(service);
    }
};

// Runs the built program in surroundings of its own: each test gets a new home directory, a
// private session bus and an environment pointing at both. The tests watch the program from
// outside, through its defaults file, its X windows and its status item on the bus.
class TarvelX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!X11Test::available()) GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_bus.isRunning()) << "dbus-daemon did not start";
        const QString runtime = m_home.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        // Qt expects the runtime directory to be open to its owner alone and complains about wider
        // permissions.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // On the private bus the program meets neither a copy already running in the user's
        // session nor the desktop's real tray host.
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        // Settles the platform as X11 even when the tests run from a Wayland session, since
        // xdotool finds only X windows.
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void TearDown() override {
        // Asks politely, then kills after five seconds. The last wait makes sure the process is
        // gone before the members' destructors remove its home and bus. After a skipped SetUp
        // nothing was started and this does nothing.
        if (m_first.state() != QProcess::NotRunning) {
            m_first.terminate();
            if (!m_first.waitForFinished(5000)) m_first.kill();
            m_first.waitForFinished();
        }
    }

    void start(QProcess &process) {
        process.setProcessEnvironment(m_env);
        // Standard error goes straight to the test's output, so the program's warnings can be read
        // beside a failure.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TARVEL_BINARY_DIR "/src/tarvel"), {});
        ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    }

    [[nodiscard]] QString defaultsPath() const {
        return m_home.filePath(QStringLiteral("config/tarvel/defaults.json"));
    }
    [[nodiscard]] bool hasLaunchedBefore() const {
        // A new object for each call, so that polling sees what the other process has written
        // since the last look. A missing key counts as false.
        return FileUserDefaults(defaultsPath())
            .boolValue(QStringLiteral("hasLaunchedBefore"))
            .value_or(false);
    }

    // The first program's visible windows, as the X server lists them.
    [[nodiscard]] QStringList visibleWindows() const {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(m_first.processId())});
        // The list is also empty when xdotool cannot be started or takes longer than five seconds.
        if (!search.waitForFinished(5000)) return {};
        // xdotool prints one window id per line; skipping empty parts drops the piece after the
        // last newline, so the list's size is the number of windows.
        return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Starts the program after its first launch, the test playing the tray host; answers
    // the item's service once it registered.
    [[nodiscard]] QString startWithTrayHost(QDBusConnection &host, TestWatcher &watcher) {
        // Has to come before start(): without the flag the program takes this for its first launch
        // and opens the hint panel.
        FileUserDefaults(defaultsPath()).setBool(QStringLiteral("hasLaunchedBefore"), true);
        // The object goes up before the name, and both before the program starts, so whoever sees
        // the name on the bus can already call the object behind it.
        if (!host.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                 QDBusConnection::ExportScriptableSlots) ||
            !host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
            return {};
        start(m_first);
        // The registration is a D-Bus call into this process, so it reaches the watcher only while
        // the wait runs the event loop.
        if (!X11Test::waitFor([&] { return !watcher.registered.isEmpty(); }, kStartTimeoutMs))
            return {};
        return watcher.registered.front();
    }

    // Reads the text shown beside the icon with a plain property Get. An error or a timeout gives
    // an empty string, which does not match a date, so a polling caller simply tries again.
    [[nodiscard]] static QString itemLabel(QDBusConnection &host, const QString &item) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            item, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("XAyatanaLabel");
        const QDBusMessage reply = host.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QString();
        // Get returns its value wrapped in a D-Bus variant, which has to be unwrapped before the
        // string can be read.
        return reply.arguments().front().value<QDBusVariant>().variant().toString();
    }

    static void activateItem(QDBusConnection &host, const QString &item, int x, int y) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            item, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
        // Two ints make up the signature "ii" that Activate takes; another integer type would
        // change the signature and the call would not match.
        call << x << y;
        host.call(call, QDBus::Block, 5000);
    }

    [[nodiscard]] static bool showsToday(const QString &label) {
        // The expected text is worked out anew on each call from the real clock, so a wait that
        // runs past midnight moves on to the new date with the program.
        return label ==
               MenuBarContent::dateText(QDateTime::currentDateTime(), UserCalendar::current());
    }

    [[nodiscard]] int windowWidth(const QString &window) const {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        if (!geometry.waitForFinished(5000)) return -1;
        // The shell format prints lines such as WIDTH=320; the prefix is six characters long, so
        // mid(6) leaves "320". With no such line, or no answer in time, the result is -1, which no
        // real window has.
        for (const QString &line : QString::fromUtf8(geometry.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(QStringLiteral("WIDTH="))) return line.mid(6).toInt();
        return -1;
    }

    QTemporaryDir m_home;
    test::PrivateBus m_bus;
    QProcessEnvironment m_env;
    // Declared last so that it is destroyed first, while the home directory and the bus still
    // exist.
    QProcess m_first;
};

TEST_F(TarvelX11Test, FirstLaunchShowsTheHintPanelAndASecondStartReopensIt) {
    start(m_first);
    ASSERT_TRUE(X11Test::waitFor([&] { return hasLaunchedBefore(); }, kStartTimeoutMs))
        << "the first launch writes its flag";
    ASSERT_TRUE(X11Test::waitFor([&] { return !visibleWindows().isEmpty(); }, kStartTimeoutMs))
        << "the panel shows about a second after the first launch";
    // One listing serves both checks below, so the window measured is the one that was counted.
    const QStringList windows = visibleWindows();
    ASSERT_EQ(windows.size(), 1) << "the panel and nothing else: no main window";
    EXPECT_EQ(windowWidth(windows.front()), 320);

    // Escape in the focused panel closes it.
    X11Test::tapKey(kEscape);
    ASSERT_TRUE(X11Test::waitFor([&] { return visibleWindows().isEmpty(); }, 15'000));

    QProcess second;
    // Gets the same environment as the first, and with it the same home, runtime directory and
    // bus, which is what lets the two meet.
    start(second);
    ASSERT_TRUE(second.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // visibleWindows() searches by the first program's process id, so a panel opened by the second
    // would not count.
    EXPECT_TRUE(X11Test::waitFor([&] { return !visibleWindows().isEmpty(); }, 10'000))
        << "the running program reopened its panel";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(TarvelX11Test, StatusItemShowsTheDateInTheTrayAndItsClickTogglesThePanel) {
    QDBusConnection host = m_bus.connect(QStringLiteral("host"));
    TestWatcher watcher;
    const QString item = startWithTrayHost(host, watcher);
    ASSERT_FALSE(item.isEmpty()) << "the status item registers with the tray host";
    // Nothing on the calendar: today's date.
    EXPECT_TRUE(X11Test::waitFor([&] { return showsToday(itemLabel(host, item)); }, 15'000))
        << itemLabel(host, item).toStdString();
    // Checked only after the label has arrived; right after the start there would be no window in
    // any case.
    EXPECT_TRUE(visibleWindows().isEmpty()) << "no hint after the first launch";

    activateItem(host, item, 600, 0);
    ASSERT_TRUE(X11Test::waitFor([&] { return !visibleWindows().isEmpty(); }, 10'000))
        << "a click opens the panel";
    activateItem(host, item, 600, 0);
    EXPECT_TRUE(X11Test::waitFor([&] { return visibleWindows().isEmpty(); }, 10'000))
        << "a second click closes it";

    // Undoes the setup in reverse, name before object, so the name is never on the bus with
    // nothing behind it.
    host.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

TEST_F(TarvelX11Test, KeepsAnsweringWithHostileFilesInTheStore) {
    const QString calendar = m_home.filePath(QStringLiteral("data/calendars/mail/inbox"));
    // Lies under the XDG_DATA_HOME that SetUp chose, and is filled before the program starts so
    // that the files are there for its first read.
    ASSERT_TRUE(QDir().mkpath(calendar));
    for (const test::HostileFixture &fixture : test::hostileFixtures()) {
        // The file closes at the end of each round, which writes out its bytes before the program
        // can look.
        QFile file(calendar + u'/' + QLatin1String(fixture.name) + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixture.bytes);
    }
    QDBusConnection host = m_bus.connect(QStringLiteral("host"));
    TestWatcher watcher;
    const QString item = startWithTrayHost(host, watcher);
    ASSERT_FALSE(item.isEmpty()) << "the status item registers with the tray host";
    // Reading the hostile files is bounded, but slow under the sanitizers on a busy machine.
    EXPECT_TRUE(X11Test::waitFor([&] { return showsToday(itemLabel(host, item)); }, 30'000))
        << itemLabel(host, item).toStdString();

    // Any peer may send any point; the panel still opens, on a screen.
    activateItem(host, item, std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
    // The point sent is 2147483647, -2147483648: one step further right or up no longer fits an
    // int, so sums made from it without clamping would overflow.
    EXPECT_TRUE(X11Test::waitFor([&] { return !visibleWindows().isEmpty(); }, 10'000))
        << "the click opens the panel";
    // A fresh property read needs an answer from the program's event loop, so this shows that it
    // is still turning, not merely that the process exists.
    EXPECT_TRUE(showsToday(itemLabel(host, item))) << "still answering with the panel open";
    EXPECT_EQ(m_first.state(), QProcess::Running);

    host.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

} // namespace
} // namespace tarvel

#include "TarvelX11Test.moc"
