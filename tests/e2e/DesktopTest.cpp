// The built program on a real desktop: an X server, a window manager and the tray hosts of
// the distribution, driven through the real protocols and the screen as a user would.

#include "DesktopSessionSupport.h"
#include "TempStore.h"
#include "models/MenuBarContent.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/statusitem/StatusNotifierTypes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <optional>
#include <ostream>

namespace tarvel {
namespace {

using test::DesktopSession;
using test::waitUntil;

constexpr int kStartMs = test::kProgramStartMs;
constexpr int kStepMs = test::kProgramStepMs;
// X keysyms, the values chord() is given. A Latin letter has its ASCII code, so kC is the
// lower-case c.
constexpr uint32_t kEscape = 0xff1b, kControl = 0xffe3, kAlt = 0xffe9, kC = 0x63, kF = 0x66,
                   kReturn = 0xff0d, kBackSpace = 0xff08;
const QColor kCalendarColor(0x00, 0xC8, 0x53);

int pixelsOfHue(const QImage &image, const QColor &color) {
    return int(test::pointsOfHue(image, color).size());
}

// What one reader of iCalendar files makes of the single event of a file.
struct ReadEvent {
    QString title;
    qint64 start = 0; // seconds since 1970
    qint64 end = 0;
    // Compares an optional<ReadEvent> with an expected event in one go. An empty optional differs
    // from every event, so an unreadable file counts as a mismatch.
    friend bool operator==(const ReadEvent &, const ReadEvent &) = default;
};

// gtest prints the values of a failed comparison with this. It finds the operator by
// argument-dependent lookup, so it has to stay in the namespace of ReadEvent.
std::ostream &operator<<(std::ostream &out, const ReadEvent &e) {
    return out << e.title.toStdString() << ' ' << e.start << '-' << e.end;
}

// Turns a wall-clock time into seconds by its own zone: 12:30 in a zone two hours ahead of UTC
// counts as 10:30 UTC. A time without a zone is taken as UTC.
qint64 libicalSeconds(icaltimetype t) {
    const icaltimezone *zone = t.zone;
    return icaltime_as_timet_with_zone(t, zone ? zone : icaltimezone_get_utc_timezone());
}

std::optional<ReadEvent> readWithLibical(const QByteArray &bytes) {
    icalcomponent *root = icalparser_parse_string(bytes.constData());
    if (root == nullptr) return std::nullopt;
    std::optional<ReadEvent> result;
    if (icalcomponent *event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT))
        result = ReadEvent{QString::fromUtf8(icalcomponent_get_summary(event)),
                           libicalSeconds(icalcomponent_get_dtstart(event)),
                           libicalSeconds(icalcomponent_get_dtend(event))};
    // The root owns the event and its summary text, so it is freed last, when result already holds
    // a copy of the title.
    icalcomponent_free(root);
    return result;
}

// Python's icalendar, a reader that shares no code with libical.
std::optional<ReadEvent> readWithPython(const QString &path) {
    QProcess python;
    // The path goes in as sys.argv[1] and not into the script text, so it needs no quoting. An
    // event may give its end as DTEND or as a DURATION after DTSTART; both are read.
    python.start(
        QStringLiteral("/usr/bin/python3"), // Debian's, with python3-icalendar
        {QStringLiteral("-c"),
         QStringLiteral("import sys, icalendar\n"
                        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                        "ev = next(iter(cal.walk('VEVENT')))\n"
                        "start = ev.decoded('dtstart')\n"
                        "end = ev.decoded('dtend') if 'dtend' in ev else start + "
                        "ev.decoded('duration')\n"
                        "print(str(ev.get('summary')))\n"
                        "print(int(start.timestamp()))\n"
                        "print(int(end.timestamp()))\n"),
         path});
    if (!python.waitForFinished(30'000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << python.readAllStandardError().toStdString();
        return std::nullopt;
    }
    // Skipping empty parts drops the piece after the last line break, which leaves three. An empty
    // title leaves two and a title with a line break gives four; both end as nullopt.
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != 3) return std::nullopt;
    return ReadEvent{lines[0], lines[1].toLongLong(), lines[2].toLongLong()};
}

// The calendar's item files and their bytes.
QMap<QString, QByteArray> filesOf(const QString &folder) {
    // Two of these maps are equal exactly when the same names hold the same bytes, which lets the
    // tests compare whole snapshots.
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.ics")}, QDir::Files)) {
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::ReadOnly)) files.insert(name, file.readAll());
    }
    return files;
}

// One desktop, one seeded store and up to two runs of the program per test. SetUp prepares what
// must exist before the program runs; the tests start it themselves. The helpers that look for
// windows or the item ask for m_first.
class DesktopTest : public ::testing::TestWithParam<DesktopSession::Tray> {
protected:
    void SetUp() override {
        // Empty on success, otherwise the reason. A fatal failure in SetUp skips the test body but
        // not TearDown, which therefore has to cope with programs that never started.
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        m_calendarFolder = m_desktop.home() + QStringLiteral("/data/calendars/local/personal");
        ASSERT_TRUE(QDir().mkpath(m_calendarFolder));
        // Names the file beside the personal folder, in local. The path leads through personal, so
        // that folder must exist by now.
        writeFile(m_calendarFolder + QStringLiteral("/../displayname"), "On This Computer");
        writeFile(m_calendarFolder + QStringLiteral("/displayname"), "Personal");
        writeFile(m_calendarFolder + QStringLiteral("/color"), kCalendarColor.name().toLatin1());
        // A day of events around now: one over, one coming within the hour, one later.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Drops the seconds, so the events fall on whole minutes: at 10:17:42 UTC the review
        // starts at 10:42, the standup ran from 07:17 to 07:32 and the dinner is from 13:17 to
        // 14:17.
        const QDateTime minute = now.addSecs(-now.time().second());
        m_nextStart = minute.addSecs(25 * 60);
        seed(QStringLiteral("standup"), QStringLiteral("Standup"), minute.addSecs(-3 * 3600),
             minute.addSecs(-3 * 3600 + 900));
        seed(QStringLiteral("review"), QStringLiteral("Design review"), m_nextStart,
             m_nextStart.addSecs(1800));
        seed(QStringLiteral("dinner"), QStringLiteral("Dinner with Ana"), minute.addSecs(3 * 3600),
             minute.addSecs(4 * 3600));
        FileUserDefaults(m_desktop.home() + QStringLiteral("/config/tarvel/defaults.json"))
            .setBool(QStringLiteral("hasLaunchedBefore"), true);
        // The background itemOnScreen() compares with. Taken after the program's start it could
        // already show the item, and no difference would be found.
        m_trayBefore = m_desktop.grab(m_desktop.trayPanel());
    }

    void TearDown() override {
        // The shot comes before the programs are ended, while their windows are still there. gtest
        // puts a slash before the parameter's name, which would mean a folder, so a file is
        // called, for example, ATypedEventIsWrittenFoundAndDeleted-Tint2-search.png.
        if (HasFailure()) {
            const QString folder = QStringLiteral(TARVEL_BINARY_DIR "/e2e-failures");
            QDir().mkpath(folder);
            const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
            QString name = QString::fromLatin1(info->name()).replace(u'/', u'-');
            m_desktop.grab().save(folder + u'/' + name + u'-' + m_step + QStringLiteral(".png"));
        }
        for (QProcess *p : {&m_second, &m_first}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            // Collects a program that had to be killed, as kill() does not wait. After an ordinary
            // exit it returns at once.
            p->waitForFinished();
        }
    }

    void step(const char *name) { m_step = QLatin1String(name); }

    // Replaces a file that exists; the folder must be there. ASSERT needs a function returning
    // void and leaves just this one, so the caller carries on with the test marked as failed.
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void seed(const QString &uid, const QString &title, const QDateTime &start,
              const QDateTime &end) {
        writeFile(m_calendarFolder + u'/' + uid + QStringLiteral(".ics"),
                  test::TempStore::calendar(test::TempStore::event(uid, title, test::icsTime(start),
                                                                   test::icsTime(end))));
    }

    // Uses the environment of the test's desktop, so the program meets that desktop and not the
    // one of whoever runs the tests. The ASSERT leaves just this function; the test itself goes
    // on.
    void start(QProcess &process) {
        process.setProcessEnvironment(m_desktop.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(test::program(), {});
        ASSERT_TRUE(process.waitForStarted(kStartMs)) << process.errorString().toStdString();
    }

    // The size keeps out small windows such as a docked tray icon, so an empty list means that the
    // panel is closed.
    [[nodiscard]] QList<DesktopSession::Window> panels() const {
        return m_desktop.windowsOf(m_first.processId(), QSize(200, 200));
    }

    // The item the watcher lists for the program, as "service/path".
    [[nodiscard]] QString registeredItem() const {
        return m_desktop.registeredItemOf(m_first.processId());
    }

    [[nodiscard]] SniToolTip toolTip(const QString &item) const {
        // ":1.42/StatusNotifierItem" splits into the service ":1.42" and the path from the slash
        // on. Without a slash, left(-1) is the whole text and the usual path is filled in.
        const qsizetype slash = item.indexOf(u'/');
        QDBusMessage get = QDBusMessage::createMethodCall(
            item.left(slash), slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
        const QDBusMessage reply = m_desktop.bus().call(get, QDBus::Block, 3000);
        SniToolTip tip;
        // An error or a late answer gives an empty tip and no failure, so a caller can poll.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return tip;
        // Get wraps the property in a variant. Inside is a structure that Qt leaves undecoded as a
        // QDBusArgument until >> takes it apart.
        reply.arguments().front().value<QDBusVariant>().variant().value<QDBusArgument>() >> tip;
        return tip;
    }

    // Where the tray shows the item: the part of the tray that changed since before start.
    [[nodiscard]] QRect itemOnScreen() const { return m_desktop.newInTray(m_trayBefore); }

    // The panel opened under the item: below the tray, across the item's column.
    [[nodiscard]] bool panelUnder(const QRect &item) const {
        const QList<DesktopSession::Window> open = panels();
        if (open.size() != 1) return false;
        const QRect panel = open.front().geometry;
        const QRect tray = m_desktop.trayPanel();
        // With a tray whose bottom() is 27, the panel's top may lie from 25 to 67. With the item
        // centred on column 900, the panel must start at 902 or before and reach at least 898.
        return panel.top() >= tray.bottom() - 2 && panel.top() <= tray.bottom() + 40 &&
               panel.left() <= item.center().x() + 2 && panel.right() >= item.center().x() - 2;
    }

    // Does something and waits until the panel shows a change.
    [[nodiscard]] bool changesThePanel(const std::function<void()> &action) const {
        // Taken before the action, or the change could already be in it. The panel is looked up
        // again at each poll, so a change of its size counts too: images of different sizes are
        // unequal.
        const QImage before = m_desktop.grab(panels().value(0).geometry);
        action();
        return waitUntil([&] { return m_desktop.grab(panels().value(0).geometry) != before; },
                         kStepMs);
    }

    // gtest sets the parameter before it constructs the fixture. Declared ahead of the processes,
    // the desktop is destroyed after them.
    DesktopSession m_desktop{GetParam()};
    QString m_calendarFolder;
    QDateTime m_nextStart;
    QImage m_trayBefore;
    QString m_step = QStringLiteral("start");
    QProcess m_first;
    QProcess m_second;
};

TEST_P(DesktopTest, TheItemShowsInTheTrayAndTheShortcutOpensThePanelUnderIt) {
    step("start");
    start(m_first);
    // This tray has a watcher on the bus, so the item can be asked for its tool tip. With the
    // other one the checks rely on the screen.
    if (GetParam() == DesktopSession::Tray::xfcePanel) {
        step("registration");
        QString item;
        ASSERT_TRUE(waitUntil([&] { return !(item = registeredItem()).isEmpty(); }, kStartMs))
            << "the item registers with the panel's StatusNotifierWatcher";
        step("tooltip");
        // The countdown can move on between the making of the tool tip and its reading, so the
        // text of the minute before is accepted too: with 24 minutes left, expected(1) gives the
        // text for 25.
        const auto expected = [&](qint64 minutesAgo) {
            return QStringLiteral("Next: Design review in ") +
                   MenuBarContent::countdown(
                       m_nextStart, QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
        };
        EXPECT_TRUE(waitUntil(
            [&] {
                const QString body = toolTip(item).description;
                return body == expected(0) || body == expected(1);
            },
            kStepMs))
            << "tool tip: " << toolTip(item).title.toStdString() << " / "
            << toolTip(item).description.toStdString();
    }

    step("visible");
    QRect item;
    ASSERT_TRUE(waitUntil([&] { return !(item = itemOnScreen()).isEmpty(); }, kStartMs))
        << "the tray draws the item: its pixels differ from the tray's background";

    if (GetParam() == DesktopSession::Tray::xfcePanel) {
        // The host tells where it was clicked; from then on the panel opens there.
        step("click");
        m_desktop.click(item.center());
        ASSERT_TRUE(waitUntil([&] { return panelUnder(item); }, kStepMs))
            << "a click on the item opens the panel under it";
        // The shortcut toggles the panel, so it has to be closed again here; otherwise the chord
        // below would close it.
        m_desktop.chord({kEscape});
        ASSERT_TRUE(waitUntil([&] { return panels().isEmpty(); }, kStepMs));
    }

    step("shortcut");
    // Keys pressed before the program has grabbed the shortcut would not reach it.
    ASSERT_TRUE(waitUntil([&] { return m_desktop.isGrabbedWithCtrlAlt(kC); }, kStartMs))
        << "the program holds its global shortcut";
    // The toggle ignores the shortcut within a quarter second of closing the panel.
    test::waitUntil([] { return false; }, 400);
    m_desktop.chord({kControl, kAlt, kC});
    ASSERT_TRUE(waitUntil([&] { return panelUnder(item); }, kStepMs))
        << "the global shortcut opens the panel under the item";
    step("agenda");
    EXPECT_TRUE(waitUntil(
        [&] {
            return pixelsOfHue(m_desktop.grab(panels().value(0).geometry), kCalendarColor) > 20;
        },
        kStepMs))
        << "the panel draws the day's events in their calendar's colour";

    step("escape");
    m_desktop.chord({kEscape});
    ASSERT_TRUE(waitUntil([&] { return panels().isEmpty(); }, kStepMs)) << "Escape closes it";

    step("second start");
    // Escape has closed the panel, and panels() lists windows of m_first, so a panel found
    // afterwards was opened by the first program.
    start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(kStartMs));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return panelUnder(item); }, kStepMs))
        << "a second start hands over to the first, which opens its panel";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_P(DesktopTest, ATypedEventIsWrittenFoundAndDeleted) {
    step("start");
    start(m_first);
    ASSERT_TRUE(waitUntil([&] { return m_desktop.isGrabbedWithCtrlAlt(kC); }, kStartMs))
        << "the program holds its global shortcut";
    m_desktop.chord({kControl, kAlt, kC});
    ASSERT_TRUE(waitUntil([&] { return !panels().isEmpty(); }, kStepMs));
    // Serves twice: a name missing from it is the new file, and after the deletion the folder must
    // equal it again.
    const QMap<QString, QByteArray> seeded = filesOf(m_calendarFolder);

    step("entry");
    // The store's zone is the program's; tomorrow there, at 12:30, for an hour.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The date is taken in the program's zone because the UTC date can differ: 23:30 UTC is
    // already 01:30 of the next day two hours further east, which moves "tomorrow" on by a day.
    const QDateTime start(QDateTime::currentDateTimeUtc().toTimeZone(zone).date().addDays(1),
                          QTime(12, 30), zone);
    // The entry field takes the keys once it shows.
    ASSERT_TRUE(changesThePanel([&] { m_desktop.type(QStringLiteral("n")); }));
    m_desktop.type(QStringLiteral("Lunch with Jorv tomorrow 12:30 1h"));
    m_desktop.chord({kReturn});
    QString written;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString &name : filesOf(m_calendarFolder).keys())
                if (!seeded.contains(name)) written = name;
            return !written.isEmpty();
        },
        kStepMs))
        << "Return writes a new file into the calendar";
    const ReadEvent expected{QStringLiteral("Lunch with Jorv"), start.toSecsSinceEpoch(),
                             start.addSecs(3600).toSecsSinceEpoch()};
    QByteArray bytes;
    // A name can show before all bytes are written, so the file is read anew until it fits. bytes
    // keeps the last reading for the failure message.
    ASSERT_TRUE(waitUntil(
        [&] {
            return readWithLibical(bytes = filesOf(m_calendarFolder).value(written)) == expected;
        },
        kStepMs))
        << bytes.toStdString();
    EXPECT_EQ(readWithPython(m_calendarFolder + u'/' + written), expected);

    step("search");
    m_desktop.chord({kControl, kF});
    // This word is in the title of the new event and in none of the seeded ones, so the search can
    // only lead there.
    m_desktop.type(QStringLiteral("Jorv"));
    // Return opens the found event: the search closes and the agenda selects it.
    EXPECT_TRUE(changesThePanel([&] { m_desktop.chord({kReturn}); }));
    step("delete");
    // The first press asks (its prompt shows in the footer), the second deletes.
    EXPECT_TRUE(changesThePanel([&] { m_desktop.chord({kControl, kBackSpace}); }));
    m_desktop.chord({kControl, kBackSpace});
    EXPECT_TRUE(waitUntil([&] { return filesOf(m_calendarFolder) == seeded; }, kStepMs))
        << "the new file is gone and the others are as they were";

    step("escape");
    m_desktop.chord({kEscape});
    EXPECT_TRUE(waitUntil([&] { return panels().isEmpty(); }, kStepMs));
}

INSTANTIATE_TEST_SUITE_P(Trays, DesktopTest,
                         ::testing::Values(DesktopSession::Tray::xfcePanel,
                                           DesktopSession::Tray::tint2),
                         [](const auto &info) {
                             // gtest wants unique names of letters, digits and underscores. A
                             // third tray would also be called Tint2 here, so it would need a
                             // branch of its own.
                             return info.param == DesktopSession::Tray::xfcePanel
                                        ? std::string("XfcePanel")
                                        : std::string("Tint2");
                         });

} // namespace
} // namespace tarvel
