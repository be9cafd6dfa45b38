/*
 * Checks the bar of world clocks in three ways: the text it builds, how that text is fitted to a
 * width, and when it repaints. The table cases call clocksText() with a fixed moment and need no
 * widget. The other tests go through bar(), which stores the zones in the settings before it hands
 * out one widget per test. The paint test also sets the fixture's clock before that widget exists.
 */
#include "views/panel/TimeZoneBar.h"

#include "PanelViewFixture.h"
#include "WaitUntil.h"

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// 10 March 2026, 08:00 UTC: New York keeps daylight saving time since 8 March, Adelaide
// still has its summer time.
const QDateTime kMoment(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC);

struct ClockCase {
    const char *name;
    QStringList zones;
    const char *locale;
    const char *want;
};

void PrintTo(const ClockCase &c, std::ostream *out) {
    *out << c.name;
}

const ClockCase kClockCases[] = {
    {"HalfHourOffset", {"Asia/Kolkata"}, "en_GB", "Kolkata 13:30"},
    {"DaylightSaving", {"America/New_York"}, "en_GB", "New York 04:00"},
    {"OwnLabel", {"Asia/Tokyo|Office"}, "en_GB", "Office 17:00"},
    {"SeveralInOrder",
     {"Australia/Adelaide", "Asia/Kolkata", "America/New_York"},
     "en_GB",
     "Adelaide 18:30  ·  Kolkata 13:30  ·  New York 04:00"},
    {"UnknownAndMalformedLeftOut",
     {"Mars/Olympus_Mons", "", "Asia/Kolkata", "|Nowhere"},
     "en_GB",
     "Kolkata 13:30"},
    {"TwelveHourLocale", {"Asia/Kolkata"}, "en_US", "Kolkata 1:30 PM"},
    {"NoneKnown", {"Mars/Olympus_Mons"}, "en_GB", ""},
};

class TimeZoneBarClocks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TimeZoneBarClocks, ShowEachZonesLocalTime) {
    const ClockCase &c = GetParam();
    // The calendar's zone is New York, yet Kolkata must read 13:30 (08:00 UTC plus 5:30): the zone
    // in the entry decides the time, while the locale picks the 24-hour or the AM/PM form.
    const UserCalendar calendar(newYork(), Qt::Monday, QString::fromLatin1(c.locale));
    QString got = TimeZoneBar::clocksText(c.zones, kMoment, calendar);
    // ICU versions differ in the space before AM/PM: a plain or a narrow no-break one.
    got.replace(QChar(0x202F), u' ');
    EXPECT_EQ(got, QString::fromUtf8(c.want));
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneBarClocks, ::testing::ValuesIn(kClockCases),
                         [](const auto &info) { return std::string(info.param.name); });

class TimeZoneBarTest : public PanelViewFixture {
protected:
    // Later calls in one test change just the zones and return the same widget. The height comes
    // from the size hint, read after the zones are stored.
    TimeZoneBar &bar(const QStringList &zones) {
        settings().setTimeZoneIDs(zones);
        if (!m_bar) {
            m_bar = new TimeZoneBar(model(), &window({320, 30}));
            m_bar->resize(320, m_bar->sizeHint().height());
        }
        return *m_bar;
    }

    TimeZoneBar *m_bar = nullptr;
};

TEST_F(TimeZoneBarTest, ShrinksThenCutsOffAtTheEnd) {
    TimeZoneBar &clocks = bar({"Asia/Tokyo", "Europe/London", "America/Los_Angeles"});
    const QString full = clocks.text();
    const qreal smallest = TimeZoneBar::kFontSize * TimeZoneBar::kMinimumScale;
    qreal previous = TimeZoneBar::kFontSize;
    bool shrankWhole = false;
    bool cut = false;
    // From roomy to narrow: the same size until it no longer fits, then smaller, and cut
    // off only at the smallest size.
    for (int width = 600; width >= 150; width -= 5) {
        clocks.resize(width, clocks.height());
        const qreal size = clocks.fittedFontSize();
        const QString fitted = clocks.fittedText();
        EXPECT_LE(size, previous) << width;
        EXPECT_GE(size, smallest) << width;
        if (fitted == full) {
            // Strictly between the two bounds, so some width must shrink the text and still show
            // it whole.
            shrankWhole |= size < TimeZoneBar::kFontSize && size > smallest;
        } else {
            cut = true;
            EXPECT_EQ(size, smallest) << width;
            ASSERT_TRUE(fitted.endsWith(u'…')) << width;
            // The ellipsis is one UTF-16 unit, so chopped(1) leaves the kept part, which must be
            // the start of the full text.
            EXPECT_TRUE(full.startsWith(fitted.chopped(1))) << width;
        }
        previous = size;
    }
    // Widening again must bring back the full size: the fit follows the present width, not the
    // sizes passed on the way.
    clocks.resize(600, clocks.height());
    EXPECT_EQ(clocks.fittedFontSize(), TimeZoneBar::kFontSize);
    EXPECT_TRUE(shrankWhole);
    EXPECT_TRUE(cut);
}

TEST_F(TimeZoneBarTest, RedrawsWhenTheMinuteTurns) {
    // 150 ms before 10:01, so the repaint is due after the 50 ms pause that lets the first paints
    // pass uncounted, and well inside the 1000 ms wait.
    m_clock.set(QDateTime(QDate(2026, 3, 4), QTime(10, 0, 59, 850), newYork()));
    TimeZoneBar &clocks = bar({"Asia/Kolkata"});
    int paints = 0;
    struct Counter : QObject {
        int &count;
        explicit Counter(int &c)
            : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } counter(paints);
    window({320, 30}).show();
    ASSERT_TRUE(test::waitUntil([&] { return paints == 0 && clocks.isVisible(); }));
    test::waitUntil([] { return false; }, 50);
    clocks.installEventFilter(&counter);
    EXPECT_TRUE(test::waitUntil([&] { return paints > 0; }, 1000));

    // Right after a turn, the next one is a minute away.
    paints = 0;
    m_clock.set(QDateTime(QDate(2026, 3, 4), QTime(10, 2, 0, 100), newYork()));
    clocks.hide();
    clocks.show();
    test::waitUntil([] { return false; }, 50);
    // Showing the bar paints it too; the pause lets that paint pass and this reset drops it. The
    // next turn is 59.9 s off, so the following 400 ms must stay quiet.
    paints = 0;
    EXPECT_FALSE(test::waitUntil([&] { return paints > 0; }, 400));
    clocks.removeEventFilter(&counter);
}

} // namespace
