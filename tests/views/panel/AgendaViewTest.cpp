/*
 * Tests a scrolling agenda in two layers. The static rules (top day, day texts, invitation
 * wording) run on plain values; the other tests drive a real view over the fixture's model with
 * mouse, key and scroll input, then read the outcome from the model, the geometry or rendered
 * pixels. The view reports rectangles in content coordinates, so the scroll offset is subtracted
 * before a click or a pixel lookup. Events go in first and agenda() builds the view on first use;
 * tests that add events after using the model or the view call filesChanged(). settle() gives
 * delayed or animated results time to arrive.
 */
#include "views/panel/AgendaView.h"

#include "views/panel/EventRow.h"
#include "views/panel/PopoverWindow.h"
#include "views/panel/ReminderRow.h"

#include "PanelViewFixture.h"
#include "WaitUntil.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <functional>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// --- rules

struct TopDayCase {
    const char *name;
    // Distances from the top of the viewport, negative once a header has scrolled past it.
    QList<qreal> positions; // of the headers of 1, 2, 3 ... March
    int want;               // the day of March, 0 for none
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure instead of its raw bytes.
void PrintTo(const TopDayCase &c, std::ostream *out) {
    *out << c.name;
}

const TopDayCase kTopDays[] = {
    {"BannerPushesTheFirstHeaderDown", {30, 400}, 1},
    {"LowestAtOrAboveTheLine", {-120, -10, 60}, 2},
    {"ExactlyAtTheLine", {-200, 24, 300}, 2},
    {"JustBelowTheLine", {-200, 25, 300}, 1},
    {"AllBelow", {80, 200}, 1},
    {"None", {}, 0},
};

class AgendaTopDay : public ::testing::TestWithParam<TopDayCase> {};

TEST_P(AgendaTopDay, FollowsTheNearTopLine) {
    const TopDayCase &c = GetParam();
    QList<AgendaView::HeaderPosition> headers;
    // The index gives the date: {-120, -10, 60} becomes the headers of 1, 2 and 3 March, and -10
    // is the lowest one not below the line, so 2 March is wanted.
    for (int i = 0; i < c.positions.size(); ++i)
        headers.append({ny(2026, 3, 1 + i), c.positions[i]});
    const auto top = AgendaView::topDay(headers);
    // An agenda without headers has no top day, which is an empty optional and not some default
    // date.
    if (c.want == 0)
        EXPECT_FALSE(top.has_value());
    else
        EXPECT_EQ(top, ny(2026, 3, c.want));
}

// The case name becomes part of the test name, as in
// Positions/AgendaTopDay.FollowsTheNearTopLine/None. GoogleTest wants such names unique and
// without spaces or punctuation, which binds the tables that feed these generators.
INSTANTIATE_TEST_SUITE_P(Positions, AgendaTopDay, ::testing::ValuesIn(kTopDays),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AgendaRules, InvitationWording) {
    EXPECT_EQ(AgendaView::inviteText(1), "1 invite waiting for a reply");
    EXPECT_EQ(AgendaView::inviteText(2), "2 invites waiting for a reply");
    EXPECT_EQ(AgendaView::inviteText(3), "3 invites waiting for a reply");
}

struct DayTextCase {
    const char *name;
    QDate day;
    // The three texts are compared whole, so they also fix the en_US order of weekday, month and
    // day. The year appears just for a day outside the current year.
    const char *title;
    const char *subtitle;
    const char *empty;
};

void PrintTo(const DayTextCase &c, std::ostream *out) {
    *out << c.name;
}

// Seen on Wednesday 4 March 2026.
const DayTextCase kDayTexts[] = {
    {"Today", QDate(2026, 3, 4), "Today", "Wed, Mar 4", "Nothing scheduled"},
    {"Tomorrow", QDate(2026, 3, 5), "Tomorrow", "Thu, Mar 5", "No events"},
    {"Yesterday", QDate(2026, 3, 3), "Yesterday", "Tue, Mar 3", "No events"},
    {"ThisYear", QDate(2026, 12, 3), "Thursday", "Dec 3", "No events"},
    {"NextYear", QDate(2027, 1, 6), "Wednesday", "Jan 6, 2027", "No events"},
};

class AgendaDayTexts : public ::testing::TestWithParam<DayTextCase> {};

TEST_P(AgendaDayTexts, NameTheDayFromTheClock) {
    const DayTextCase &c = GetParam();
    const UserCalendar calendar(newYork(), Qt::Sunday, QStringLiteral("en_US"));
    // One minute before midnight: the start of 5 March is 60 seconds away and must still read
    // "Tomorrow", while 4 March, begun almost 24 hours ago, is "Today". Rules that measured
    // elapsed hours instead of calendar days would fail here.
    const QDateTime now = ny(2026, 3, 4, 23, 59);
    const QDateTime day = calendar.startOfDay(c.day);
    EXPECT_EQ(AgendaView::dayTitle(day, now, calendar), QString::fromUtf8(c.title));
    EXPECT_EQ(AgendaView::daySubtitle(day, now, calendar), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(AgendaView::emptyDayText(day, now, calendar), QString::fromUtf8(c.empty));
}

INSTANTIATE_TEST_SUITE_P(Days, AgendaDayTexts, ::testing::ValuesIn(kDayTexts),
                         [](const auto &info) { return std::string(info.param.name); });

// --- the list over a real model

class AgendaViewTest : public PanelViewFixture {
protected:
    // Builds the view on the first call and returns the same one afterwards. Events added before
    // that call are in the agenda from its first layout. inView() and scrollTo() go through here
    // too, so they also create the view if a test has not yet done so.
    AgendaView &agenda() {
        if (!m_agenda) {
            QWidget &w = window({320, 264});
            // Room on the left of the panel for the pop-up.
            w.move(420, 100);
            m_agenda = new AgendaView(model(), &w);
            // The view fills the window from its origin, so a viewport coordinate is also a pixel
            // position in the image from renderWindow().
            m_agenda->setGeometry(0, 0, 320, 264);
            w.show();
            settle(30);
        }
        return *m_agenda;
    }

    // Two timed events a day from the first day on.
    void addBusyDays(QDate first, int days) {
        for (int i = 0; i < days; ++i) {
            const QDate day = first.addDays(i);
            // The tag keeps identifiers and titles unique per day and lets a test find a row by
            // date: 8 March gives "Morning 0308" and "Afternoon 0308".
            const QString tag = day.toString(QStringLiteral("MMdd"));
            addTimed("am" + tag, "Morning " + tag, ny(day.year(), day.month(), day.day(), 9), 60);
            addTimed("pm" + tag, "Afternoon " + tag, ny(day.year(), day.month(), day.day(), 15), 30,
                     {"LOCATION:Room " + tag});
        }
    }

    // Turns a content rectangle into the viewport point at its centre. A row from 400 to 440 with
    // the view scrolled by 300 gives y = 120. The result holds for the current offset only, so
    // take it again after a scroll.
    [[nodiscard]] QPoint inView(const QRectF &content) {
        return content.translated(0, -agenda().scrollOffset()).center().toPoint();
    }

    void scrollTo(qreal y) {
        // The scroll bar clamps the value to its range, so passing contentHeight() simply goes to
        // the end. The value is whole, hence the rounding; expected offsets in the tests are
        // rounded the same way.
        agenda().verticalScrollBar()->setValue(int(std::lround(y)));
        settle(20);
    }

    // Null until agenda() makes the view.
    AgendaView *m_agenda = nullptr;
};

// The hint equals the 264 points agenda() gives the view, so the tests see it at its natural
// height.
TEST_F(AgendaViewTest, IsTheListsHeight) {
    EXPECT_EQ(agenda().sizeHint().height(), 264);
    EXPECT_EQ(agenda().sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(AgendaViewTest, BannerOnlyWithInvitationsAndItRevealsTheNext) {
    addTimed("plain", "Plain", ny(2026, 3, 4, 11), 30);
    // An ordinary event is no invitation, so the banner needs more than a non-empty agenda.
    EXPECT_FALSE(agenda().bannerRect().has_value());

    addTimed("inv", "Budget", ny(2026, 3, 6, 11), 30, invitation());
    // The view already exists at this point, so the new event has to be announced before the
    // banner can appear.
    filesChanged();
    settle(30);
    const auto banner = agenda().bannerRect();
    ASSERT_TRUE(banner.has_value());
    EXPECT_DOUBLE_EQ(banner->top(), 8);
    EXPECT_DOUBLE_EQ(banner->height(), 26);
    EXPECT_DOUBLE_EQ(banner->left(), 6);
    EXPECT_DOUBLE_EQ(banner->width(), 320 - 12);
    // The first header starts under it, one point apart.
    EXPECT_DOUBLE_EQ(agenda().headerRect(ny(2026, 3, 4))->top(), 8 + 26 + 1);

    // The invitation is two days ahead and nothing is selected yet; the click has to find it,
    // select its row and tell its place among the invitations.
    QTest::mouseClick(agenda().viewport(), Qt::LeftButton, {}, inView(*banner));
    EXPECT_EQ(model().toast(), "Invite 1 of 1. O opens it in your calendar app to reply");
    EXPECT_EQ(model().selectedRowID(), row("Budget").id());
}

TEST_F(AgendaViewTest, ClickSelectsDoubleClickOpensThePopoverBesideTheRow) {
    addTimed("a", "Alpha", ny(2026, 3, 4, 11), 30);
    addTimed("b", "Beta", ny(2026, 3, 4, 12), 30);
    AgendaView &view = agenda();
    const QString alpha = row("Alpha").id();
    const QString beta = row("Beta").id();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inView(*view.rowRect(alpha)));
    EXPECT_EQ(model().selectedRowID(), alpha);
    EXPECT_FALSE(model().popoverRowID().has_value());

    // Records the order of the two signals. Comparing the whole list also catches a signal that
    // fires twice, for instance if both clicks of the pair changed the selection.
    QStringList order;
    QObject::connect(&model(), &PanelModel::selectedRowIDChanged, &view,
                     [&] { order << "selection"; });
    QObject::connect(&model(), &PanelModel::popoverRowIDChanged, &view,
                     [&] { order << "popover"; });
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inView(*view.rowRect(beta)));
    settle(30);
    EXPECT_EQ(order, (QStringList{"selection", "popover"}));
    EXPECT_EQ(model().selectedRowID(), beta);
    EXPECT_EQ(model().popoverRowID(), beta);

    // The pointer is kept for the end of the test, where the closed pop-up must still exist and
    // merely be hidden.
    PopoverWindow *popover = view.popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->isWindow());
    EXPECT_TRUE(QString::fromLatin1(popover->metaObject()->className()).contains("Popover"));
    // The panel's closing rules count a window whose parent lies in the panel as its own.
    EXPECT_EQ(popover->parentWidget()->window(), m_window.get());
    // To the left of the row, its arrow on the row's leading edge.
    const QRectF betaRow = view.rowRect(beta)->translated(0, -view.scrollOffset());
    const QPoint rowLeft = view.viewport()->mapToGlobal(betaRow.topLeft().toPoint());
    EXPECT_EQ(popover->placement().edge, PopoverWindow::ArrowEdge::right);
    // QRect::right() is left + width - 1, so adding 1 gives the true edge: the pop-up touches the
    // row without a gap or an overlap.
    EXPECT_EQ(popover->frameGeometry().right() + 1, rowLeft.x());
    // arrowCentre counts from the top of the pop-up, so the sum is the arrow's height on the
    // screen. It may differ by one pixel from the row's middle through rounding.
    EXPECT_NEAR(popover->frameGeometry().top() + popover->placement().arrowCentre,
                rowLeft.y() + betaRow.height() / 2, 1);

    // Selecting another row closes it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inView(*view.rowRect(alpha)));
    settle(30);
    EXPECT_EQ(model().selectedRowID(), alpha);
    EXPECT_FALSE(model().popoverRowID().has_value());
    EXPECT_FALSE(popover->isVisible());
}

// The first click scrolls the list, so by the second one a different row is under the pointer. The
// pair must still open the row chosen first, which means the position of the second click cannot
// decide it.
TEST_F(AgendaViewTest, TheSecondClickOfADoubleClickOpensTheRowTheFirstChose) {
    addBusyDays(QDate(2026, 3, 4), 8);
    AgendaView &view = agenda();
    // A row low in the list: the first click eases it toward the middle.
    QString chosen;
    QPoint at;
    for (const PanelModel::AgendaRow &r : model().allRows()) {
        const auto rect = view.rowRect(r.id());
        // Skips rows without an event and rows the view has no rectangle for.
        if (!r.event() || !rect) continue;
        const QPoint centre = inView(*rect);
        // The viewport is 264 high with its middle at 132. A centre between 190 and 250 is fully
        // in sight yet far enough down that easing moves it well away from the pointer.
        if (centre.y() > 190 && centre.y() < 250) {
            chosen = r.id();
            at = centre;
            break;
        }
    }
    ASSERT_FALSE(chosen.isEmpty());
    const int offset = view.scrollOffset();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(model().selectedRowID(), chosen);
    // Long enough for the easing to finish. The assertions below make sure the list really moved
    // and the row left the point; otherwise the test would pass without trying its case.
    settle(300);
    ASSERT_GT(view.scrollOffset(), offset);
    const QRectF nowAt = view.rowRect(chosen)->translated(0, -view.scrollOffset());
    ASSERT_FALSE(nowAt.contains(at)) << "another row lies under the pointer now";

    // The second click of the pair, as the window system delivers it: a press, the double
    // click, a release, within the double-click time of the first.
    const auto stamp = ulong(QTest::lastMouseTimestamp -
                             QGuiApplication::styleHints()->mouseDoubleClickInterval() + 120);
    for (const QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The button list tells what is still held after the event, so it is empty for the
        // release. The point stays the old one on purpose: the pointer has not moved, only the
        // list.
        QMouseEvent mouse(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        mouse.setTimestamp(stamp);
        QCoreApplication::sendEvent(view.viewport(), &mouse);
    }
    settle(30);
    EXPECT_EQ(model().selectedRowID(), chosen);
    EXPECT_EQ(model().popoverRowID(), chosen);
}

TEST_F(AgendaViewTest, PopoverDismissedOnItsOwnForgetsItsRow) {
    addTimed("a", "Alpha", ny(2026, 3, 4, 11), 30);
    AgendaView &view = agenda();
    const QString alpha = row("Alpha").id();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inView(*view.rowRect(alpha)));
    settle(30);
    ASSERT_TRUE(view.popover() && view.popover()->isVisible());
    // The key goes to the pop-up itself, so the view learns of the closing from its window and not
    // from a click in the list. The model's popover row must be cleared all the same, while the
    // selection stays.
    QTest::keyClick(view.popover(), Qt::Key_Escape);
    settle(30);
    EXPECT_FALSE(model().popoverRowID().has_value());
    EXPECT_FALSE(view.popover()->isVisible());
    EXPECT_EQ(model().selectedRowID(), alpha);
}

TEST_F(AgendaViewTest, ReminderCheckboxTogglesOnceWithoutSelecting) {
    addTodo("rent", "Pay rent", QDate(2026, 3, 4));
    addTodo("milk", "Buy milk", QDate(2026, 3, 4));
    settings().setShowReminders(true);
    settle(200);
    AgendaView &view = agenda();
    // These rows are copies taken before the clicks. The reminder behind the copy is read again
    // after the toggle to see its new state.
    const PanelModel::AgendaRow milk = row("Buy milk");
    const PanelModel::AgendaRow rent = row("Pay rent");
    ASSERT_TRUE(milk.reminder() && rent.reminder());

    // A click on the row beside the checkbox selects the row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      inView(view.rowRect(milk.id())->adjusted(120, 0, 0, 0)));
    EXPECT_EQ(model().selectedRowID(), milk.id());

    // The checkbox toggles its reminder once and leaves the selection alone.
    const ReminderRow reminderRow(rent.reminder(), model().today(), false);
    const QRectF box = reminderRow.checkboxRect(*view.rowRect(rent.id()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inView(box));
    EXPECT_EQ(model().toast(), "Done: Pay rent");
    // A second toggle would set this back to false, so it stands for exactly one toggle together
    // with the toast.
    EXPECT_TRUE(rent.reminder()->isCompleted);
    // Leaves time for a late selection change to show up before the selection is compared with the
    // other row.
    settle(100);
    EXPECT_EQ(model().selectedRowID(), milk.id());
}

TEST_F(AgendaViewTest, JoinButtonAsksForTheLinkWithoutSelecting) {
    addTimed("call", "Call", ny(2026, 3, 4, 10, 5), 30, {"URL:https://zoom.us/j/987654321"});
    AgendaView &view = agenda();
    QSignalSpy joins(&view, &AgendaView::joinRequested);
    const PanelModel::AgendaRow call = row("Call");
    // The arguments match an unselected row without details, as the view shows it here; another
    // state could place the button elsewhere.
    const auto button = EventRow(call, call.event(), m_clock.now(), false, false)
                            .joinButtonRect(*view.rowRect(call.id()));
    ASSERT_TRUE(button.has_value());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inView(*button));
    ASSERT_EQ(joins.count(), 1);
    EXPECT_EQ(joins.first().first().toUrl(), QUrl("https://zoom.us/j/987654321"));
    EXPECT_FALSE(model().selectedRowID().has_value());
}

// A header stops being the top one when it is more than 24 points below the top. With the header
// at content position h, an offset of h - 24 puts it on the line and h - 30 puts it 6 points
// under, so the day before takes over.
TEST_F(AgendaViewTest, ScrollingReportsTheDayAtTheTop) {
    model().selectDate(ny(2026, 3, 28));
    addBusyDays(QDate(2026, 3, 28), 10);
    filesChanged();
    AgendaView &view = agenda();
    settle(30);
    const QDateTime march30 = ny(2026, 3, 30);
    const qreal header = view.headerRect(march30)->top();

    scrollTo(header);
    EXPECT_EQ(model().scrolledDate(), march30);
    scrollTo(header - 24); // exactly at the line: still the top day
    EXPECT_EQ(model().scrolledDate(), march30);
    scrollTo(header - 30); // below it: the day before
    EXPECT_EQ(model().scrolledDate(), ny(2026, 3, 29));

    // Into April: the grid follows without a rebuild of the agenda.
    scrollTo(view.headerRect(ny(2026, 4, 2))->top());
    EXPECT_EQ(model().scrolledDate(), ny(2026, 4, 2));
    // April 2026 begins on a Wednesday, so its grid with Sunday first starts on 29 March. Back at
    // the top the March grid returns, and 1 March is itself a Sunday.
    EXPECT_EQ(model().monthDays().constFirst(), ny(2026, 3, 29));

    scrollTo(0);
    // At the top there is no scrolled date at all, not one equal to the selected day.
    EXPECT_FALSE(model().scrolledDate().has_value());
    EXPECT_EQ(model().monthDays().constFirst(), ny(2026, 3, 1));
}

TEST_F(AgendaViewTest, ChoosingAnotherDayPutsItsFirstDayAtTheTop) {
    addBusyDays(QDate(2026, 3, 4), 8);
    // Brings in the banner, which lies above the first header. The offset to reach is therefore
    // the header's own top and cannot be taken for 0.
    addTimed("inv", "Budget", ny(2026, 3, 6, 11), 30, invitation());
    AgendaView &view = agenda();
    // Moves the list away first, so the jump and the cleared scrolled date are real changes.
    scrollTo(300);
    model().selectDate(ny(2026, 3, 5));
    settle(30);
    ASSERT_TRUE(view.headerRect(ny(2026, 3, 5)).has_value());
    EXPECT_EQ(view.scrollOffset(), int(std::lround(view.headerRect(ny(2026, 3, 5))->top())));
    EXPECT_FALSE(model().scrolledDate().has_value());
}

// Two ways back to a day that is already selected. The selected date does not change in either, so
// the view cannot rely on such a change to know that it has to scroll.
TEST_F(AgendaViewTest, TodayAgainOrAMonthBackBringsAScrolledAgendaToTheSelectedDay) {
    struct Case {
        // Shown through SCOPED_TRACE only, so unlike the parameter names it may contain spaces.
        const char *name;
        std::function<void(PanelModel &)> action;
    };
    const Case cases[] = {
        {"the selected day again", [](PanelModel &m) { m.selectDate(ny(2026, 3, 28, 15)); }},
        {"a month back into its month", [](PanelModel &m) { m.shiftMonth(-1); }},
    };
    model().selectDate(ny(2026, 3, 28));
    addBusyDays(QDate(2026, 3, 28), 10);
    filesChanged();
    AgendaView &view = agenda();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from April again, because the action before it brought the list back
        // to 28 March. From the April grid, one month back is March, the selected day's month.
        scrollTo(view.headerRect(ny(2026, 4, 2))->top());
        ASSERT_EQ(model().scrolledDate(), ny(2026, 4, 2));
        c.action(model());
        settle(30);
        EXPECT_EQ(model().selectedDate(), ny(2026, 3, 28));
        EXPECT_FALSE(model().scrolledDate());
        EXPECT_EQ(model().monthDays().constFirst(), ny(2026, 3, 1));
        EXPECT_EQ(view.scrollOffset(), int(std::lround(view.headerRect(ny(2026, 3, 28))->top())));
        // And so it stays through the next layout.
        filesChanged();
        settle(30);
        EXPECT_FALSE(model().scrolledDate());
    }
}

TEST_F(AgendaViewTest, SelectedRowIsEasedToTheMiddle) {
    addBusyDays(QDate(2026, 3, 4), 8);
    AgendaView &view = agenda();
    const QString target = row("Morning 0308").id();
    model().setSelectedRowID(target);
    settle(60);
    // Under way, not yet there.
    const QRectF rect = *view.rowRect(target);
    // 132 is half the viewport height: a row centred at 500 wants an offset of 368. The first
    // check, after 60 ms, proves the scroll is animated; the second, that it ends exactly there.
    const int want = int(std::lround(rect.center().y() - 132));
    EXPECT_LT(view.scrollOffset(), want);
    settle(250);
    EXPECT_EQ(view.scrollOffset(), want);
}

struct SparseCase {
    const char *name;
    QList<std::pair<QString, int>> events; // title, days from today
};

// An agenda of 14 days, or of 44 after one extension, does not reach day 58, so "Far" can appear
// only once the list has grown by itself.
const SparseCase kSparseCases[] = {
    {"NothingAtAll", {}},
    {"TodayAndIn58Days", {{"Alpha", 0}, {"Far", 58}}},
};

class AgendaSparse : public AgendaViewTest, public ::testing::WithParamInterface<SparseCase> {};

TEST_P(AgendaSparse, GrowsWhileItsEndIsInViewUntilAYearIsListed) {
    for (const auto &[title, days] : GetParam().events) {
        const QDate day = QDate(2026, 3, 4).addDays(days);
        addTimed(title, title, ny(day.year(), day.month(), day.day(), 11), 30);
    }
    AgendaView &view = agenda();
    // Nothing is scrolled here. A short list leaves its footer in sight, and that alone must keep
    // extending it until the limit, over several turns of the event loop.
    EXPECT_TRUE(
        test::waitUntil([&] { return model().agendaLength() == PanelModel::kMaxAgendaLength; }));
    for (const auto &[title, days] : GetParam().events)
        EXPECT_TRUE(view.rowRect(row(title).id())) << title.toStdString();
    // Its end, in view, reads "That's the next year" now instead of spinning.
    EXPECT_TRUE(view.footerRect().intersects(QRectF(0, view.scrollOffset(), 320, 264)));
}

INSTANTIATE_TEST_SUITE_P(Agendas, AgendaSparse, ::testing::ValuesIn(kSparseCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The counterpart of the sparse agenda: with 60 busy days the footer starts out of sight, and each
// trip to the end adds 30 days once. The new days push the footer down again, so growth stops
// until the next scroll.
TEST_F(AgendaViewTest, FooterGrowsTheAgendaAsItComesIntoViewUpToAYear) {
    addBusyDays(QDate(2026, 3, 4), 60);
    AgendaView &view = agenda();
    settle(50);
    EXPECT_EQ(model().agendaLength(), 14);
    scrollTo(view.contentHeight());
    settle(30);
    EXPECT_EQ(model().agendaLength(), 44);
    scrollTo(view.contentHeight());
    settle(30);
    EXPECT_EQ(model().agendaLength(), 74);

    // Ends only because every call lengthens the agenda until it reaches 366. Scrolling to the end
    // once more must then leave the length as it is.
    while (model().agendaLength() < 366)
        model().extendAgenda();
    settle(30);
    scrollTo(view.contentHeight());
    settle(30);
    EXPECT_EQ(model().agendaLength(), 366);
    // The footer's last words, in text3, where the spinner stood.
    const QImage image = renderWindow();
    const QRectF footer = view.footerRect().translated(0, -view.scrollOffset());
    bool found = false;
    const QColor text3 = color(Theme::pickText3);
    for (int x = int(footer.center().x()) - 60; x < footer.center().x() + 60 && !found; ++x)
        for (int y = int(footer.top()) + 12; y < footer.bottom() && !found; ++y)
            found = test::near(test::pixel(image, {x, y}), text3, 30);
    EXPECT_TRUE(found);
}

class AgendaViewPaint : public AgendaViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AgendaViewPaint, SelectedRowTintAndTodaysHeader) {
    setDark(GetParam());
    addTimed("a", "Alpha", ny(2026, 3, 4, 11), 30);
    addTimed("b", "Beta", ny(2026, 3, 4, 12), 30);
    AgendaView &view = agenda();
    model().setSelectedRowID(row("Beta").id());
    settle(250);
    const QImage image = renderWindow();
    const QRectF beta = view.rowRect(row("Beta").id())->translated(0, -view.scrollOffset());
    const QRectF alpha = view.rowRect(row("Alpha").id())->translated(0, -view.scrollOffset());
    // Past the 8-point margin and the 54-point time column, 4 points into the gap before the bar,
    // where neither text nor bar covers the tint.
    const QPoint blank(int(beta.left()) + 8 + 54 + 4, int(beta.top()) + 2);
    EXPECT_TRUE(test::near(test::pixel(image, blank), tinted(Theme::pickAccent, 0.18), 1));
    // Moves the same spot up by the distance between the two rows, into Alpha, which must show the
    // bare background.
    EXPECT_TRUE(test::near(test::pixel(image, blank - QPoint(0, int(beta.top() - alpha.top()))),
                           background(), 0));

    // "TODAY" in the accent colour.
    const QRectF header = view.headerRect(ny(2026, 3, 4))->translated(0, -view.scrollOffset());
    bool accent = false;
    // Scans the left part of the header, where the title begins, for a pixel close to the accent
    // colour.
    for (int x = int(header.left()) + 8; x < header.left() + 50 && !accent; ++x)
        for (int y = int(header.top()) + 10; y < header.bottom() && !accent; ++y)
            accent = test::near(test::pixel(image, {x, y}), color(Theme::pickAccent), 24);
    EXPECT_TRUE(accent);
}

INSTANTIATE_TEST_SUITE_P(Appearances, AgendaViewPaint, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
