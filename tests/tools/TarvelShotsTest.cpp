/*
 * Runs the tarvel-shots program as a child process and checks its exit code and the PNG files it
 * leaves. Each test has its own store with one event and its own output folder, and run() hands
 * both to the program with a fixed time and zone, so the pictures do not depend on the day. A test
 * must call run() before it opens a picture; a file that is missing loads as a null image, so
 * loading is checked before pixels are read. Expected colours come from Theme::colors, not from
 * stored pictures.
 */
#include "core/look/Look.h"
#include "core/look/Theme.h"

#include "TempStore.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tarvel;
using tarvel::test::TempStore;

// The shots expected from a run that names none.
const QStringList kShots{"panel", "help", "entry", "search", "access-request", "access-denied"};

// The channels are fractions from 0 to 1, while the pictures hold 8-bit steps, so comparisons
// allow for rounding.
QColor toColor(const RGB &rgb) {
    return QColor::fromRgbF(float(rgb.r), float(rgb.g), float(rgb.b));
}

// Compares the channels one by one and ignores alpha: with a tolerance of 1, a red of 250 matches
// 251 but not 252.
bool near(const QColor &a, const QColor &b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// GoogleTest makes a new fixture object for each test, so the output folder starts empty and file
// lists can be compared whole.
class TarvelShotsTest : public ::testing::Test {
protected:
    // The event starts at 11:30 UTC, which is 12:30 in Berlin, on the day that run() gives as now.
    void SetUp() override {
        store.addAccount(QStringLiteral("home"), QStringLiteral("Home"), {});
        // The options are filled by position: name, colour, read-only, type. The entry test
        // searches for this same colour, so the two must change together.
        store.addCalendar(QStringLiteral("home"), QStringLiteral("main"),
                          {QStringLiteral("Personal"), QStringLiteral("#1E88E5"), false, {}});
        store.writeItem(QStringLiteral("home/main"), QStringLiteral("lunch.ics"),
                        TempStore::calendar(TempStore::event(QStringLiteral("lunch-1"),
                                                             QStringLiteral("Lunch with Jorv"),
                                                             QStringLiteral("20261221T113000Z"),
                                                             QStringLiteral("20261221T123000Z"))));
    }

    // Returns the program's exit code, or -1 when it does not start, does not finish within two
    // minutes, or crashes, so a crash cannot pass for a refusal. The extra arguments follow the
    // fixed ones, which lets a test give an option such as --tz a second time.
    int run(const QStringList &extra) {
        QProcess process;
        QStringList arguments{"--root",  store.root(),
                              "--out",   out.path(),
                              "--now",   "2026-12-21T09:41:00",
                              "--tz",    "Europe/Berlin",
                              "--zones", "Asia/Kolkata,America/New_York"};
        arguments += extra;
        process.start(QStringLiteral(TARVEL_BINARY_DIR "/tools/tarvel-shots"), arguments);
        // After a timeout the QProcess destructor kills the program. errors is not set on this
        // path and keeps its earlier text.
        if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) return -1;
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    TempStore store;
    QTemporaryDir out;
    // What the last finished run wrote to standard error, for failure messages and the usage
    // check.
    QString errors;
};

// Names a theme but no mode, so both the light and the dark picture of each shot must be there.
TEST_F(TarvelShotsTest, DrawsThePopUpTheFormAndTheSettingsTabs) {
    ASSERT_EQ(run({"--theme", "midnight", "--shot", "popover", "--shot", "edit", "--shot",
                   "settings-general", "--shot", "settings-appearance", "--shot", "settings-sets"}),
              0)
        << errors.toStdString();
    for (bool dark : {false, true}) {
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The comparison holds only while these values describe the look the program draws with
        // when it is given just a theme.
        const LookColors colors =
            Theme::colors(Look{ThemeID::midnight, 0.5, false, std::nullopt}, dark);
        QImage details(out.filePath(QStringLiteral("popover-midnight-%1.png").arg(mode)));
        QImage form(out.filePath(QStringLiteral("edit-midnight-%1.png").arg(mode)));
        ASSERT_FALSE(details.isNull());
        ASSERT_FALSE(form.isNull());
        for (const QImage *image : {&details, &form}) {
            EXPECT_EQ(image->width(), 300);
            // Six pixels in from the right edge at half height, where the plain background is
            // expected.
            const QColor inside = image->pixelColor(image->width() - 6, image->height() / 2);
            EXPECT_TRUE(near(inside, toColor(colors.background), 1)) << inside.name().toStdString();
        }
        EXPECT_NE(details.height(), form.height()) << "the form is not the details";
        for (const char *tab : {"general", "appearance", "sets"}) {
            const QImage image(out.filePath(
                QStringLiteral("settings-%1-midnight-%2.png").arg(QLatin1String(tab), mode)));
            ASSERT_FALSE(image.isNull()) << tab;
            EXPECT_EQ(image.size(), QSize(520, 604)) << tab;
            // The desktop's own colours: dark pictures are dark.
            const QColor corner = image.pixelColor(4, image.height() - 4);
            // One comparison covers both modes: a lightness below 128 is required when dark and
            // refused when light.
            EXPECT_EQ(corner.lightness() < 128, dark) << tab << corner.name().toStdString();
        }
    }
}

// With no choice given, the program must draw every shot in kShots for every theme in both modes.
TEST_F(TarvelShotsTest, DrawsEveryShotInEveryThemeLightAndDark) {
    ASSERT_EQ(run({}), 0) << errors.toStdString();
    for (const QString &shot : kShots) {
        for (ThemeID theme : ThemeIDs::allCases()) {
            for (bool dark : {false, true}) {
                const QString name =
                    QStringLiteral("%1-%2-%3.png")
                        .arg(shot, ThemeIDs::rawValue(theme),
                             dark ? QStringLiteral("dark") : QStringLiteral("light"));
                // Names the picture in any failure below, as the same checks run for all of them.
                SCOPED_TRACE(name.toStdString());
                const QImage image(out.filePath(name));
                // A missing picture ends the whole test here, not just this round of the loops.
                ASSERT_FALSE(image.isNull());
                EXPECT_EQ(image.width(), 320);
                EXPECT_GT(image.height(), 200);

                const LookColors colors =
                    Theme::colors(Look{theme, 0.5, false, std::nullopt}, dark);
                // Inside the top edge, above any text: the theme's background.
                const QColor top = image.pixelColor(image.width() / 2, 5);
                EXPECT_TRUE(near(top, toColor(colors.background), 1))
                    << top.name().toStdString() << " want "
                    << toColor(colors.background).name().toStdString();
                // The first lines of text (the top bar, the month or the sheet's title) in the
                // text colour.
                bool textSeen = false;
                QSet<QRgb> distinct;
                // Covers the left half below the top edge: x from 14 to 159 and y from 10 to 89 in
                // a picture 320 wide.
                for (int y = 10; y < 90; ++y) {
                    for (int x = 14; x < image.width() / 2; ++x) {
                        const QColor c = image.pixelColor(x, y);
                        distinct.insert(c.rgba());
                        // One matching pixel is enough. Smoothed letter edges blend into the
                        // background, so only the solid parts of the strokes come this close to
                        // the text colour.
                        textSeen |= near(c, toColor(colors.text), 2);
                    }
                }
                EXPECT_TRUE(textSeen);
                // A plain fill would give one colour and hard-edged text on it two; smoothed text
                // gives many blends.
                EXPECT_GT(distinct.size(), 8) << "a picture, not a plain fill";
            }
        }
    }
}

// Pixels of the colour's hue in an area, however the look lightened or darkened it.
int pixelsOfHue(const QImage &image, const QRect &area, const QColor &color) {
    int n = 0;
    // QRect's bottom() and right() are the last pixels inside, hence <=. The area must lie within
    // the image, as pixelColor has no valid answer outside it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y).toHsv();
            // Hue is an angle, so the shorter way round counts: 355 and 5 differ by 350 here,
            // which becomes 10 below.
            const int distance = std::abs(c.hue() - color.hsvHue());
            // The saturation limit leaves out greys and pale tints, whose hue means little. For
            // the calendar's blue, with a hue of about 208, roughly 194 to 222 is accepted.
            if (c.hsvSaturation() > 100 && std::min(distance, 360 - distance) < 15) ++n;
        }
    return n;
}

TEST_F(TarvelShotsTest, TheEntryPictureHoldsThePreviewCardAsTheScreenShowsIt) {
    // Both shots come from one run with the same store, time and look, so the panel picture can
    // serve as the control for the entry picture.
    ASSERT_EQ(run({"--theme", "classic", "--mode", "light", "--shot", "panel", "--shot", "entry"}),
              0)
        << errors.toStdString();
    const QImage panel(out.filePath(QStringLiteral("panel-classic-light.png")));
    const QImage entry(out.filePath(QStringLiteral("entry-classic-light.png")));
    ASSERT_FALSE(panel.isNull());
    ASSERT_FALSE(entry.isNull());
    // The card and its key hint sit between the entry bar and the month.
    EXPECT_GT(entry.height(), panel.height() + 60);
    // The card's stripe in the calendar's colour, at its left under the bar.
    const QRect card(10, 40, 30, 60);
    // The area holds 1,800 pixels, so 20 are enough to find a narrow stripe.
    EXPECT_GT(pixelsOfHue(entry, card, QColor(0x1E, 0x88, 0xE5)), 20);
    // The same area without the card must have none of this hue, which shows that the pixels
    // counted above belong to the card.
    EXPECT_EQ(pixelsOfHue(panel, card, QColor(0x1E, 0x88, 0xE5)), 0) << "the month is there";
}

TEST_F(TarvelShotsTest, PicksThemesModesAndShots) {
    ASSERT_EQ(run({"--theme", "rosewood", "--mode", "dark", "--shot", "help", "--scale", "2"}), 0)
        << errors.toStdString();
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    // Comparing the whole list also proves that no other theme, mode or shot was drawn.
    EXPECT_EQ(files, QStringList{"help-rosewood-dark.png"});
    // A scale of 2 doubles the 320 pixels of the normal width. If the list is empty, value(0)
    // gives an empty name and the width is 0, so the check fails without a crash.
    EXPECT_EQ(QImage(out.filePath(files.value(0))).width(), 640);
}

TEST_F(TarvelShotsTest, RefusesWhatItDoesNotKnow) {
    // Each entry spoils a single option. A bad --tz or --now comes after the valid one from run(),
    // so the later value must be looked at too.
    for (const QStringList &bad : QList<QStringList>{{"--theme", "neon"},
                                                     {"--mode", "sepia"},
                                                     {"--shot", "everything"},
                                                     {"--tz", "Mars/Olympus_Mons"},
                                                     {"--now", "yesterday"}}) {
        // Exit code 2 differs from both success and the -1 of run(), so only a deliberate refusal
        // passes.
        EXPECT_EQ(run(bad), 2) << bad.join(u' ').toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("usage:"))) << errors.toStdString();
    }
    // All five runs share one output folder, so a picture from any of them would show here: bad
    // arguments must be refused before anything is written.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
