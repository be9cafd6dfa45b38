/*
 * Checks the month grid at three levels: its static rules with calendars built by hand, the
 * geometry of its 42 cells, and the pixels and clicks of a real view in a window. The view tests
 * share a fixture whose today is 4 March 2026 and whose grid() creates the view on first use.
 * Tests that change the appearance, events or calendar do so before calling grid(), and call
 * grid() before renderWindow(), so that there is something to paint.
 */
#include "views/panel/MonthGridView.h"

#include "PanelViewFixture.h"

#include <QTest>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

struct WeekdayCase {
    const char *name;
    Qt::DayOfWeek firstWeekday;
    const char *locale;
    QStringList want;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const WeekdayCase &c, std::ostream *out) {
    *out << c.name;
}

// Each list starts at the given first weekday and wraps round, so Saturday weeks run SAT, SUN to
// FRI. The locale decides the language and length of the names, independently of the first
// weekday.
const WeekdayCase kWeekdayCases[] = {
    {"SundayEnglish", Qt::Sunday, "en_US", {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}},
    {"MondayEnglish", Qt::Monday, "en_US", {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}},
    {"SaturdayEnglish", Qt::Saturday, "en_US", {"SAT", "SUN", "MON", "TUE", "WED", "THU", "FRI"}},
    {"MondayGerman", Qt::Monday, "de_DE", {"MO", "DI", "MI", "DO", "FR", "SA", "SO"}},
};

// Needs no window or model, because weekdaySymbols() works from the calendar alone.
class MonthGridWeekdays : public ::testing::TestWithParam<WeekdayCase> {};

TEST_P(MonthGridWeekdays, StartAtTheFirstWeekday) {
    const WeekdayCase &c = GetParam();
    const UserCalendar calendar(newYork(), c.firstWeekday, QString::fromLatin1(c.locale));
    EXPECT_EQ(MonthGridView::weekdaySymbols(calendar), c.want);
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Calendars, MonthGridWeekdays, ::testing::ValuesIn(kWeekdayCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MonthGridRules, DayNumbersAreWrittenInTheLocalesDigits) {
    struct Case {
        const char *locale;
        QString want;
    };
    // The Arabic and Persian digits for 24 are different code points, U+0662 U+0664 and U+06F2
    // U+06F4, so one can't stand in for the other even where they look alike.
    const Case cases[] = {
        {"en_US", QStringLiteral("24")},
        {"ar_EG", QStringLiteral("\u0662\u0664")},
        {"fa_IR", QStringLiteral("\u06F2\u06F4")}, // the grid's day, not the Persian one
        {"ja_JP", QStringLiteral("24")},           // the number alone, no day sign
    };
    for (const Case &c : cases) {
        const UserCalendar calendar(newYork(), Qt::Sunday, QString::fromLatin1(c.locale));
        EXPECT_EQ(MonthGridView::dayNumber(ny(2026, 3, 24), calendar), c.want) << c.locale;
    }
}

TEST(MonthGridRules, TodayColumnAndHighlightedWeek) {
    // 4 March 2026 is a Wednesday.
    const QDateTime wednesday = ny(2026, 3, 4);
    // Columns count from 0 at the first weekday. Wednesday is 3 after Sunday, 2 after Monday and 4
    // after Saturday.
    EXPECT_EQ(MonthGridView::todayColumn(UserCalendar(newYork(), Qt::Sunday, "en_US"), wednesday),
              3);
    EXPECT_EQ(MonthGridView::todayColumn(UserCalendar(newYork(), Qt::Monday, "en_US"), wednesday),
              2);
    EXPECT_EQ(MonthGridView::todayColumn(UserCalendar(newYork(), Qt::Saturday, "en_US"), wednesday),
              4);

    // The 42 days run from 1 March to 11 April. addDays() keeps the local clock time, so the
    // entries stay at midnight across the change to summer time on 8 March and still equal ny()
    // dates.
    QList<QDateTime> days;
    for (int i = 0; i < 42; ++i)
        days.append(ny(2026, 3, 1).addDays(i));
    EXPECT_EQ(MonthGridView::highlightedWeek(days, ny(2026, 3, 1)), 0);
    // The week is the day's index divided by 7: 14 March has index 13 and falls in week 1, and 11
    // April has index 41 and falls in week 5.
    EXPECT_EQ(MonthGridView::highlightedWeek(days, ny(2026, 3, 14)), 1);
    EXPECT_EQ(MonthGridView::highlightedWeek(days, ny(2026, 4, 11)), 5);
    // One day past the end of the list, so no week is highlighted.
    EXPECT_EQ(MonthGridView::highlightedWeek(days, ny(2026, 4, 12)), std::nullopt);
}

// The parameter chooses the dark appearance and exists only in the TEST_P tests. The TEST_F tests
// on this class run once and must not call GetParam().
class MonthGridViewTest : public PanelViewFixture, public ::testing::WithParamInterface<bool> {
protected:
    MonthGridView &grid() {
        if (!m_grid) {
            // 280 points over seven columns makes each cell exactly 40 wide, which the pixel
            // positions in the tests rely on.
            QWidget &w = window({280, 260});
            m_grid = new MonthGridView(model(), &w);
            m_grid->setGeometry(0, 0, 280, m_grid->sizeHint().height());
        }
        return *m_grid;
    }

    // Looks in the month the model shows now, so an index goes stale when the month changes. It is
    // -1 for a day outside the grid, and the match needs the exact start of the day.
    [[nodiscard]] int indexOf(const QDateTime &day) {
        return int(model().monthDays().indexOf(day));
    }

    // A point inside the day's circle, clear of its digits.
    [[nodiscard]] QPoint insideMark(const QDateTime &day) {
        const QRectF number = grid().numberRect(indexOf(day));
        // The point is about 10.6 from the centre (the root of 64 + 49), inside the circle's
        // radius of 13.
        return (number.center() + QPointF(-8, 7)).toPoint();
    }

    MonthGridView *m_grid = nullptr;
};

TEST_F(MonthGridViewTest, CellsShareTheWidthAndKeepTheirHeight) {
    MonthGridView &g = grid();
    EXPECT_DOUBLE_EQ(g.cell(), 26);
    // From top to bottom: space above, the circle, a gap, the dots and the space below, 33.5 in
    // all.
    EXPECT_DOUBLE_EQ(g.weekHeight(), 1.5 + 26 + 1 + 3.5 + 1.5);
    EXPECT_EQ(g.sizeHint().height(), int(std::ceil(g.headerHeight() + 4 + 6 * g.weekHeight())));
    // The corners of the grid's first row, a middle cell and the last one. Index 17 is in column
    // 3, so its left edge is at 120.
    for (int index : {0, 6, 17, 41}) {
        const QRectF cell = g.dayCellRect(index);
        EXPECT_DOUBLE_EQ(cell.width(), 40);
        EXPECT_DOUBLE_EQ(cell.left(), (index % 7) * 40.0);
        const QRectF number = g.numberRect(index);
        EXPECT_DOUBLE_EQ(number.width(), 26);
        EXPECT_DOUBLE_EQ(number.height(), 26);
        EXPECT_DOUBLE_EQ(number.center().x(), cell.center().x());
        EXPECT_DOUBLE_EQ(number.top(), cell.top() + 1.5);
        EXPECT_DOUBLE_EQ(g.dotRowRect(index).height(), 3.5);
        EXPECT_DOUBLE_EQ(g.dotRowRect(index).bottom() + 1.5, cell.bottom());
    }
    EXPECT_DOUBLE_EQ(g.weekRect(0).top(), g.headerHeight() + 4);
}

TEST_P(MonthGridViewTest, MarksTodayTheSelectionAndTheViewedWeek) {
    setDark(GetParam());
    addCalendar("home", "Home", "#0000FF");
    addCalendar("gym", "Gym", "#00AA00");
    // With no calendar named, an event goes to the fixture's own calendar, whose dot is expected
    // in red. The 10th thus has events in three calendars.
    addTimed("a", "Standup", ny(2026, 3, 10, 9), 30);
    addTimed("b", "Dentist", ny(2026, 3, 10, 11), 30, {}, "home");
    addTimed("c", "Run", ny(2026, 3, 10, 18), 30, {}, "gym");
    addTimed("d", "Plan", ny(2026, 4, 2, 9), 30); // a trailing day of the March grid
    model().selectDate(ny(2026, 3, 10, 12));
    MonthGridView &g = grid();
    const QImage image = renderWindow();

    // Today: a full accent circle. The selected day (not today): accent at 0.16.
    EXPECT_TRUE(
        test::near(test::pixel(image, insideMark(ny(2026, 3, 4))), color(Theme::pickAccent), 2));
    const QColor weekFill = test::over(m_look.subtleFill(), background());
    // The order of the layers matters: the week fill goes over the background first, then the
    // faint accent over that result.
    const QColor selectedOnWeek = test::over(withAlpha(color(Theme::pickAccent), 0.16), weekFill);
    EXPECT_TRUE(test::near(test::pixel(image, insideMark(ny(2026, 3, 10))), selectedOnWeek, 2))
        << ::testing::PrintToString(test::pixel(image, insideMark(ny(2026, 3, 10))));
    // The selected day's week carries the subtle fill between its circles; others do not.
    const QRectF selectedWeek = g.weekRect(indexOf(ny(2026, 3, 10)) / 7);
    // x = 40 is the border between the first two columns. Their circles span 7 to 33 and 47 to 73,
    // so only the week fill can be there.
    const QPoint between(40, int(selectedWeek.center().y()));
    EXPECT_TRUE(test::near(test::pixel(image, between), weekFill, 2));
    // The first week holds today but not the selected day, so it must stay plain.
    const QPoint otherWeek(40, int(g.weekRect(0).center().y()));
    EXPECT_TRUE(test::near(test::pixel(image, otherWeek), background(), 1));

    // Three calendars on the 10th: three dots, 2 points apart, centred under the number.
    const QRectF dots = g.dotRowRect(indexOf(ny(2026, 3, 10)));
    const qreal centreY = dots.center().y();
    const qreal cx = dots.center().x();
    const QColor want[] = {m_look.readable(*RGB::initHex("#FF0000")),
                           m_look.readable(*RGB::initHex("#0000FF")),
                           m_look.readable(*RGB::initHex("#00AA00"))};
    for (int k = 0; k < 3; ++k) {
        // A dot 3.5 wide plus the gap of 2 puts the centres 5.5 apart, at cx - 5.5, cx and cx +
        // 5.5. The wide tolerance below allows for the soft edges of such small dots.
        const QPointF centre(cx + (k - 1) * 5.5, centreY);
        EXPECT_TRUE(test::near(test::pixel(image, centre.toPoint()), want[k], 40))
            << "dot " << k << ": "
            << ::testing::PrintToString(test::pixel(image, centre.toPoint()));
    }
    // The left dot ends at cx - 7.25, so this point just beyond it must show the week fill alone.
    EXPECT_TRUE(test::near(test::pixel(image, QPointF(cx - 9, centreY).toPoint()), weekFill, 2));

    // The trailing April day's dot at half opacity.
    const QRectF aprilDots = g.dotRowRect(indexOf(ny(2026, 4, 2)));
    // The April event is in the same calendar as the first dot, and its week is not highlighted,
    // so the blend is over the plain background.
    const QColor half = test::over(withAlpha(want[0], 0.5), background());
    EXPECT_TRUE(test::near(test::pixel(image, aprilDots.center().toPoint()), half, 40))
        << ::testing::PrintToString(test::pixel(image, aprilDots.center().toPoint()));
}

TEST_P(MonthGridViewTest, TodayWinsOverTheSelection) {
    setDark(GetParam());
    // Called only to create the view, since renderWindow() would otherwise paint a window without
    // a grid.
    grid();
    const QImage image = renderWindow();
    // Today is selected at first: the full circle, not the faint one.
    EXPECT_TRUE(
        test::near(test::pixel(image, insideMark(ny(2026, 3, 4))), color(Theme::pickAccent), 2));
}

INSTANTIATE_TEST_SUITE_P(Appearances, MonthGridViewTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

// Today's weekday name is drawn in the accent colour, in the model's calendar, in every
// month shown.
TEST_F(MonthGridViewTest, TodaysWeekdayNameInAccentFromTheModelsCalendar) {
    m_calendar = UserCalendar(newYork(), Qt::Monday, QStringLiteral("en_US"));
    // The June grid runs from 1 June to 12 July and doesn't hold today, so the accent in the
    // header can't depend on today's cell being shown.
    model().selectDate(ny(2026, 6, 15));
    MonthGridView &g = grid();
    const QImage image = renderWindow();
    const QColor accent = color(Theme::pickAccent);
    // Searches the whole header cell and stops at the first pixel close to the accent. Text has
    // soft edges, so no fixed point could be relied on. QRect's right() and bottom() are the last
    // pixels inside, hence the <= in both loops.
    auto hasAccent = [&](int column) {
        const QRect cell = g.headerCellRect(column).toRect();
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (test::near(test::pixel(image, {x, y}), accent, 24)) return true;
        return false;
    };
    // Wednesday is the third column of Monday weeks.
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(hasAccent(column), column == 2) << "column " << column;
    // 1 June 2026 is a Monday, so the grid starts on the first of the month with no days of May.
    EXPECT_EQ(model().monthDays().constFirst(), ny(2026, 6, 1));
}

TEST_F(MonthGridViewTest, ClickSelectsTheDayAndMovesToItsMonth) {
    MonthGridView &g = grid();
    const int april2 = indexOf(ny(2026, 4, 2));
    // 2 April is index 32 of the March grid. A missing day would give -1, and there would be no
    // cell to click.
    ASSERT_GE(april2, 0);
    QTest::mouseClick(&g, Qt::LeftButton, {}, g.dayCellRect(april2).center().toPoint());
    EXPECT_EQ(model().selectedDate(), ny(2026, 4, 2));
    // The grid now shows April, whose first row starts on Sunday 29 March. The next index has to
    // be looked up again for that reason: 20 April is now 22.
    EXPECT_EQ(model().monthDays().constFirst(), ny(2026, 3, 29));

    // The lower edge of a cell, below its dots, still selects it.
    const int index = indexOf(ny(2026, 4, 20));
    const QRectF cell = g.dayCellRect(index);
    QTest::mouseClick(&g, Qt::LeftButton, {},
                      QPointF(cell.left() + 2, cell.bottom() - 0.5).toPoint());
    EXPECT_EQ(model().selectedDate(), ny(2026, 4, 20));

    // The weekday row selects nothing.
    QTest::mouseClick(&g, Qt::LeftButton, {}, g.headerCellRect(3).center().toPoint());
    EXPECT_EQ(model().selectedDate(), ny(2026, 4, 20));
}

} // namespace
