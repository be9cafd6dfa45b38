// The built program on a real desktop: an X server, a window manager and the tray hosts of
// the distribution, driven through the real protocols and the screen as a user would.

#include "DesktopSessionSupport.h"
#include "TempStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/statusitem/StatusNotifierTypes.h"
#include "shell/MenuBarContent.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::DesktopSession;
using test::waitUntil;

constexpr int kStartMs = 60'000; // a sanitizer build on a busy machine starts slowly
constexpr int kStepMs = 20'000;
constexpr uint32_t kEscape = 0xff1b, kControl = 0xffe3, kAlt = 0xffe9, kC = 0x63;
const QColor kCalendarColor(0x00, 0xC8, 0x53);

QString program() {
    const QString installed = qEnvironmentVariable("TARVEL_E2E_PROGRAM");
    return installed.isEmpty() ? QStringLiteral(TARVEL_BINARY_DIR "/src/tarvel") : installed;
}

QString icsTime(const QDateTime &t) {
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Pixels that differ between two grabs of one area, and where they lie.
QRect changedArea(const QImage &before, const QImage &after, int *count) {
    QRect box;
    *count = 0;
    if (before.size() != after.size()) return box;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++*count;
                box |= QRect(x, y, 1, 1);
            }
    return box;
}

// Pixels of the colour's hue, however the look lightened or darkened it for contrast.
int pixelsOfHue(const QImage &image, const QColor &color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y).toHsv();
            const int hueDistance = qAbs(c.hue() - color.hsvHue());
            if (c.hsvSaturation() > 120 && c.value() > 60 &&
                qMin(hueDistance, 360 - hueDistance) < 20)
                ++n;
        }
    return n;
}

class DesktopTest : public ::testing::TestWithParam<DesktopSession::Tray> {
protected:
    void SetUp() override {
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        m_calendarFolder = m_desktop.home() + QStringLiteral("/data/calendars/local/personal");
        ASSERT_TRUE(QDir().mkpath(m_calendarFolder));
        writeFile(m_calendarFolder + QStringLiteral("/../displayname"), "On This Computer");
        writeFile(m_calendarFolder + QStringLiteral("/displayname"), "Personal");
        writeFile(m_calendarFolder + QStringLiteral("/color"), kCalendarColor.name().toLatin1());
        // A day of events around now: one over, one coming within the hour, one later.
        const QDateTime now = QDateTime::currentDateTimeUtc();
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
        m_trayBefore = m_desktop.grab(m_desktop.trayPanel());
    }

    void TearDown() override {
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
            p->waitForFinished();
        }
    }

    void step(const char *name) { m_step = QLatin1String(name); }

    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void seed(const QString &uid, const QString &title, const QDateTime &start,
              const QDateTime &end) {
        writeFile(m_calendarFolder + u'/' + uid + QStringLiteral(".ics"),
                  test::TempStore::calendar(
                      test::TempStore::event(uid, title, icsTime(start), icsTime(end))));
    }

    void start(QProcess &process) {
        process.setProcessEnvironment(m_desktop.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program(), {});
        ASSERT_TRUE(process.waitForStarted(kStartMs)) << process.errorString().toStdString();
    }

    [[nodiscard]] QList<DesktopSession::Window> panels() const {
        return m_desktop.windowsOf(m_first.processId(), QSize(200, 200));
    }

    // The item the watcher lists for the program, as "service/path".
    [[nodiscard]] QString registeredItem() const {
        QDBusConnection bus = m_desktop.bus();
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierWatcher"),
            QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierWatcher")
            << QStringLiteral("RegisteredStatusNotifierItems");
        const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        for (const QString &entry :
             reply.arguments().front().value<QDBusVariant>().variant().toStringList()) {
            const QString service = entry.left(entry.indexOf(u'/'));
            if (bus.interface()->servicePid(service).value() == uint(m_first.processId()))
                return entry;
        }
        return {};
    }

    [[nodiscard]] SniToolTip toolTip(const QString &item) const {
        const qsizetype slash = item.indexOf(u'/');
        QDBusMessage get = QDBusMessage::createMethodCall(
            item.left(slash), slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
        const QDBusMessage reply = m_desktop.bus().call(get, QDBus::Block, 3000);
        SniToolTip tip;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return tip;
        reply.arguments().front().value<QDBusVariant>().variant().value<QDBusArgument>() >> tip;
        return tip;
    }

    // Where the tray shows the item: the part of the tray that changed since before start.
    [[nodiscard]] QRect itemOnScreen() const {
        const QRect tray = m_desktop.trayPanel();
        int count = 0;
        const QRect box = changedArea(m_trayBefore, m_desktop.grab(tray), &count);
        // An icon of a few hundred pixels, not a repainted panel.
        if (count < 40 || box.width() > 64) return {};
        return box.translated(tray.topLeft());
    }

    // The panel opened under the item: below the tray, across the item's column.
    [[nodiscard]] bool panelUnder(const QRect &item) const {
        const QList<DesktopSession::Window> open = panels();
        if (open.size() != 1) return false;
        const QRect panel = open.front().geometry;
        const QRect tray = m_desktop.trayPanel();
        return panel.top() >= tray.bottom() - 2 && panel.top() <= tray.bottom() + 40 &&
               panel.left() <= item.center().x() + 2 && panel.right() >= item.center().x() - 2;
    }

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
    if (GetParam() == DesktopSession::Tray::xfcePanel) {
        step("registration");
        QString item;
        ASSERT_TRUE(waitUntil([&] { return !(item = registeredItem()).isEmpty(); }, kStartMs))
            << "the item registers with the panel's StatusNotifierWatcher";
        step("tooltip");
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
        m_desktop.chord({kEscape});
        ASSERT_TRUE(waitUntil([&] { return panels().isEmpty(); }, kStepMs));
    }

    step("shortcut");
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
    start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(kStartMs));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return panelUnder(item); }, kStepMs))
        << "a second start hands over to the first, which opens its panel";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Trays, DesktopTest,
                         ::testing::Values(DesktopSession::Tray::xfcePanel,
                                           DesktopSession::Tray::tint2),
                         [](const auto &info) {
                             return info.param == DesktopSession::Tray::xfcePanel
                                        ? std::string("XfcePanel")
                                        : std::string("Tint2");
                         });

} // namespace
} // namespace tarvel
