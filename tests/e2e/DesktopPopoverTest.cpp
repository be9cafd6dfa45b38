// An agenda row's pop-up in the built program on a real desktop: opened with a double-click,
// turned into the edit form with Ctrl+E, saved with Ctrl+S, closed with Escape, the keyboard
// back in the panel each time.

#include "DesktopSessionSupport.h"
#include "TempStore.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace tarvel {
namespace {

using test::DesktopSession;
using test::waitUntil;

constexpr int kLaunchMs = 60'000; // a sanitizer build on a busy machine starts slowly
constexpr int kActionMs = 20'000;
constexpr uint32_t kEsc = 0xff1b, kCtrl = 0xffe3, kAltKey = 0xffe9, kLetterC = 0x63,
                   kLetterE = 0x65, kLetterS = 0x73;
const QColor kGreen(0x00, 0xC8, 0x53);

// Whether a pixel shows the calendar's colour, however the look lightened or darkened it.
bool isCalendarColour(const QColor &pixel) {
    const QColor c = pixel.toHsv();
    const int distance = qAbs(c.hue() - kGreen.hsvHue());
    return c.hsvSaturation() > 120 && c.value() > 60 && qMin(distance, 360 - distance) < 20;
}

// The rows' colour bars in a picture of the panel, top to bottom: runs of lines with the
// colour near the left edge, taller than the grid's dots.
QList<QRect> colourBars(const QImage &panel) {
    QList<QRect> bars;
    int runStart = -1;
    for (int y = 0; y <= panel.height(); ++y) {
        bool coloured = false;
        for (int x = 0; y < panel.height() && x < panel.width() / 3 && !coloured; ++x)
            coloured = isCalendarColour(panel.pixelColor(x, y));
        if (coloured && runStart < 0) runStart = y;
        if (!coloured && runStart >= 0) {
            if (y - runStart >= 14) bars.append(QRect(0, runStart, panel.width(), y - runStart));
            runStart = -1;
        }
    }
    return bars;
}

class DesktopPopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString problem = m_desktop.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        m_folder = m_desktop.home() + QStringLiteral("/data/calendars/local/personal");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // The account's name, then the calendar's name and colour.
        for (const auto &[file, text] :
             {std::pair{"/../displayname", QByteArray("On This Computer")},
              std::pair{"/displayname", QByteArray("Personal")},
              std::pair{"/color", kGreen.name().toLatin1()}})
            put(m_folder + QLatin1String(file), text);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime minute = now.addSecs(-now.time().second());
        event(QStringLiteral("review"), QStringLiteral("Design review"), minute.addSecs(25 * 60));
        event(QStringLiteral("dinner"), QStringLiteral("Dinner with Ana"),
              minute.addSecs(3 * 3600));
        FileUserDefaults(m_desktop.home() + QStringLiteral("/config/tarvel/defaults.json"))
            .setBool(QStringLiteral("hasLaunchedBefore"), true);

        m_program.setProcessEnvironment(m_desktop.environment());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(test::program(), {});
        ASSERT_TRUE(m_program.waitForStarted(kLaunchMs));
        ASSERT_TRUE(waitUntil([&] { return m_desktop.isGrabbedWithCtrlAlt(kLetterC); }, kLaunchMs))
            << "the program holds its global shortcut";
    }

    void TearDown() override {
        if (HasFailure()) {
            const QString folder = QStringLiteral(TARVEL_BINARY_DIR "/e2e-failures");
            QDir().mkpath(folder);
            const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
            m_desktop.grab().save(folder + QStringLiteral("/popover-") +
                                  QString::fromLatin1(info->name()) + u'-' + m_stage +
                                  QStringLiteral(".png"));
        }
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000)) m_program.kill();
            m_program.waitForFinished();
        }
    }

    static void put(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A half-hour event in the calendar, as its own file.
    void event(const QString &uid, const QString &title, const QDateTime &start) {
        put(m_folder + u'/' + uid + QStringLiteral(".ics"),
            test::TempStore::calendar(test::TempStore::event(uid, title, test::icsTime(start),
                                                             test::icsTime(start.addSecs(1800)))));
    }

    [[nodiscard]] QByteArray file(const QString &uid) const {
        QFile f(m_folder + u'/' + uid + QStringLiteral(".ics"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The program's windows: the panel is 320 points wide, the pop-up beside it narrower.
    [[nodiscard]] std::optional<QRect> window(bool popover) const {
        for (const DesktopSession::Window &w : m_desktop.windowsOf(m_program.processId())) {
            const int width = w.geometry.width();
            if (popover ? (width >= 280 && width < 316) : width >= 316) return w.geometry;
        }
        return std::nullopt;
    }

    void openPanel() {
        m_desktop.chord({kCtrl, kAltKey, kLetterC});
        ASSERT_TRUE(waitUntil([&] { return window(false).has_value(); }, kActionMs));
    }

    // Double-clicks the row of the n-th colour bar from the top.
    void doubleClickRow(int n) {
        QList<QRect> bars;
        QRect panel;
        ASSERT_TRUE(waitUntil(
            [&] {
                panel = window(false).value_or(QRect());
                bars = colourBars(m_desktop.grab(panel));
                return bars.size() > n;
            },
            kActionMs))
            << "the agenda draws its rows: " << bars.size() << " bars";
        const QPoint at = panel.topLeft() + QPoint(panel.width() / 2, bars[n].center().y());
        m_desktop.click(at);
        m_desktop.click(at);
        ASSERT_TRUE(waitUntil([&] { return window(true).has_value(); }, kActionMs))
            << "the double-click opens the row's pop-up";
    }

    void stage(const char *name) { m_stage = QLatin1String(name); }

    // A person's pause between two keys: time for a window to take the keyboard.
    static void pause() {
        waitUntil([] { return false; }, 400);
    }

    DesktopSession m_desktop{DesktopSession::Tray::tint2};
    QString m_folder;
    QProcess m_program;
    QString m_stage = QStringLiteral("start");
};

TEST_F(DesktopPopoverTest, TheFormDrawsSavesAndEscapeLeavesTheKeysWithThePanel) {
    stage("open");
    openPanel();
    doubleClickRow(1);
    const int detailsHeight = window(true)->height();

    stage("edit");
    m_desktop.chord({kCtrl, kLetterE});
    EXPECT_TRUE(waitUntil([&] { return window(true).value_or(QRect()).height() > 250; }, kActionMs))
        << "the pop-up grows to hold the form: " << window(true).value_or(QRect()).height()
        << " high, " << detailsHeight << " with the details";

    stage("save");
    // The title has the keyboard, its caret after the text.
    m_desktop.type(QStringLiteral(" moved"));
    m_desktop.chord({kCtrl, kLetterS});
    EXPECT_TRUE(waitUntil(
        [&] { return file(QStringLiteral("dinner")).contains("SUMMARY:Dinner with Ana moved"); },
        kActionMs))
        << file(QStringLiteral("dinner")).toStdString();
    EXPECT_TRUE(file(QStringLiteral("review")).contains("SUMMARY:Design review\r\n"));
    ASSERT_TRUE(waitUntil([&] { return !window(true); }, kActionMs)) << "a save closes it";
    stage("escape after save");
    pause();
    m_desktop.chord({kEsc});
    ASSERT_TRUE(waitUntil([&] { return !window(false); }, kActionMs))
        << "the panel has the keyboard again: Escape closes it";

    stage("escape");
    // The toggle ignores the shortcut within a quarter second of closing the panel.
    pause();
    openPanel();
    doubleClickRow(0);
    m_desktop.chord({kEsc});
    ASSERT_TRUE(waitUntil([&] { return !window(true); }, kActionMs)) << "Escape closes the pop-up";
    pause();
    m_desktop.chord({kEsc});
    EXPECT_TRUE(waitUntil([&] { return !window(false); }, kActionMs))
        << "and a second Escape the panel, which has the keyboard again";
}

} // namespace
} // namespace tarvel
