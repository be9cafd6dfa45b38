/*
 * Checks how a reminder row words and paints a reminder: priority marks, overdue state, trailing
 * text, checkbox colour and selection tint. The to-dos are written as calendar items, fetched by
 * the store and picked out of the model's agenda by title, so the rules run on reminders that came
 * the whole way. The due and paint tests write their items first, then call reminder(), and take
 * the time from the fixture's clock.
 */
#include "views/panel/ReminderRow.h"

#include "PanelViewFixture.h"

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// The values sit at the edges of each band: 1 to 4 gives three marks, 5 two, 6 to 9 one. Zero, 10
// and -1 lie outside and give none.
struct MarkCase {
    int priority;
    const char *want;
};

TEST(ReminderRowRules, PriorityMarks) {
    const MarkCase cases[] = {{0, ""},  {1, "!!!"}, {4, "!!!"}, {5, "!!"},
                              {6, "!"}, {9, "!"},   {10, ""},   {-1, ""}};
    for (const MarkCase &c : cases)
        EXPECT_EQ(ReminderRow::priorityMark(c.priority), QString::fromLatin1(c.want))
            << "priority " << c.priority;
}

QString plain(QString text) {
    // Time formats may put a narrow no-break space before AM or PM. Turning it into a plain space
    // lets "5:00 PM" match either form.
    return text.replace(QChar(0x202F), u' ');
}

class ReminderRowTest : public PanelViewFixture {
protected:
    ReminderRowTest() { m_startStore = true; }

    // Writes a to-do with a time of day in its DUE line, converted to UTC, for cases where a bare
    // date is not enough.
    void addTimedTodo(const QString &uid, const QString &title, const QDateTime &due,
                      const QString &calendar = QStringLiteral("work")) {
        writeItem(calendar, uid,
                  {QStringLiteral("BEGIN:VTODO"), QStringLiteral("UID:") + uid,
                   QStringLiteral("DTSTAMP:20260101T000000Z"), QStringLiteral("SUMMARY:") + title,
                   QStringLiteral("DUE:") + utc(due), QStringLiteral("END:VTODO")});
    }

    // Reminders arrive from a background fetch after the first rebuild.
    ReminderPtr reminder(const QString &title) {
        // Call this after writing the items. If no row has the title, row() records a failure and
        // returns an empty row, so callers assert on the pointer before using it.
        settings().setShowReminders(true);
        settle(200);
        return row(title).reminder();
    }
};

struct DueCase {
    const char *name;
    std::optional<QDate> date;        // a due day without a time
    std::optional<QDateTime> dueTime; // or a due time
    bool completed;
    bool overdue;
    const char *trailing;
};

void PrintTo(const DueCase &c, std::ostream *out) {
    *out << c.name;
}

// The rows assume a clock on 4 March 2026 between 9:00 and 17:00. A bare date is overdue only once
// its day has passed, a due time as soon as it has passed, and a completed reminder never.
const DueCase kDueCases[] = {
    {"YesterdayNoTime", QDate(2026, 3, 3), std::nullopt, false, true, "Overdue"},
    {"TodayNoTime", QDate(2026, 3, 4), std::nullopt, false, false, ""},
    {"TodayEarlier", std::nullopt, ny(2026, 3, 4, 9, 0), false, true, "Overdue"},
    {"TodayLater", std::nullopt, ny(2026, 3, 4, 17, 0), false, false, "5:00 PM"},
    {"CompletedOverdue", QDate(2026, 3, 1), std::nullopt, true, false, ""},
};

class ReminderRowDue : public ReminderRowTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(ReminderRowDue, OverdueOrDueTime) {
    const DueCase &c = GetParam();
    // A due time is handled first and leaves completed unread, so a completed case has to use a
    // bare date.
    if (c.dueTime)
        addTimedTodo("t", "Task", *c.dueTime);
    else if (c.completed)
        addTodo("t", "Task", c.date, 0, ny(2026, 3, 4, 8));
    else
        addTodo("t", "Task", c.date);
    const ReminderPtr task = reminder("Task");
    ASSERT_TRUE(task);
    const QDateTime now = m_clock.now();
    EXPECT_EQ(ReminderRow::isOverdue(*task, model().today(), now, m_calendar), c.overdue);
    EXPECT_EQ(plain(ReminderRow::trailingText(*task, model().today(), now, m_calendar)),
              QString::fromLatin1(c.trailing));
    EXPECT_EQ(ReminderRow::checkboxToolTip(*task),
              c.completed ? "Mark not done (X)" : "Mark done (X)");
}

INSTANTIATE_TEST_SUITE_P(Dues, ReminderRowDue, ::testing::ValuesIn(kDueCases),
                         [](const auto &info) { return std::string(info.param.name); });

class ReminderRowPaint : public ReminderRowTest, public ::testing::WithParamInterface<bool> {};

// The checkbox takes the calendar's colour, grey without one; the selection tints the row.
TEST_P(ReminderRowPaint, CheckboxColourAndSelection) {
    setDark(GetParam());
    addCalendar("plain", "Plain");
    writeTodo({"a", "Coloured", QDate(2026, 3, 4), 0, std::nullopt}, "work");
    writeTodo({"b", "Greyed", QDate(2026, 3, 4), 0, std::nullopt}, "plain");
    const ReminderPtr coloured = reminder("Coloured");
    const ReminderPtr greyed = reminder("Greyed");
    ASSERT_TRUE(coloured && greyed);
    const QDateTime now = m_clock.now();

    auto paint = [&](const ReminderPtr &r, bool selected) {
        const ReminderRow reminderRow(r, model().today(), selected);
        return paintOver(QSize(308, 30), [&](QPainter &p) {
            reminderRow.paint(p, QRectF(0, 0, 308, reminderRow.height()), m_look, m_calendar, now);
        });
    };
    // The ring's left edge, at the middle of the row: the symbol sits at the column's end.
    const ReminderRow geometry(coloured, model().today(), false);
    // The box spans 8 to 62, so the scan below starts at x = 48 and covers 46 to 51, where the
    // left side of the ring lies.
    const QRectF box = geometry.checkboxRect(QRectF(0, 0, 308, geometry.height()));
    EXPECT_DOUBLE_EQ(box.width(), 54);
    EXPECT_DOUBLE_EQ(box.left(), 8);
    auto ringColour = [&](const QImage &image) {
        // The darkest (light look) or brightest (dark look) pixel across the ring's left side.
        QColor best = test::pixel(image, {int(box.right()) - 14, int(box.center().y())});
        for (int x = int(box.right()) - 16; x < int(box.right()) - 10; ++x) {
            const QColor c = test::pixel(image, {x, int(box.center().y())});
            if (std::abs(c.lightness() - background().lightness()) >
                std::abs(best.lightness() - background().lightness()))
                best = c;
        }
        return best;
    };
    // An antialiased ring: compare the hue, not the exact colour.
    const QColor red = ringColour(paint(coloured, false));
    EXPECT_GT(red.red() - red.green(), 80) << ::testing::PrintToString(red);
    const QColor grey = ringColour(paint(greyed, false));
    EXPECT_GT(std::abs(grey.lightness() - background().lightness()), 40)
        << ::testing::PrintToString(grey);
    // A grey has nearly equal channels, so their summed differences stay small whatever its
    // lightness.
    EXPECT_LT(std::abs(grey.red() - grey.green()) + std::abs(grey.green() - grey.blue()), 30)
        << ::testing::PrintToString(grey);
    // Left of the column nothing is drawn; the selection fills the whole row.
    EXPECT_TRUE(test::near(test::pixel(paint(coloured, false), {20, 4}), background(), 0));
    EXPECT_TRUE(test::near(test::pixel(paint(coloured, true), {20, 4}),
                           tinted(Theme::pickAccent, 0.18), 1));
}

INSTANTIATE_TEST_SUITE_P(Appearances, ReminderRowPaint, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
