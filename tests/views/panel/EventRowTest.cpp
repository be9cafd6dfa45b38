/*
 * Checks how a single event row words, measures and paints itself. Labels and invitation rules are
 * tested through static functions; states, heights and colours need a row built from an event, a
 * moment, a selected flag and a details flag. The row takes its "now" as an argument, so a test
 * can place it to the second without moving a clock. Most tests write calendar entries through the
 * fixture and look the row up by title, while the detail times use a bare Event. Painting goes to
 * an image whose pixels are compared with blended colours.
 */
#include "views/panel/EventRow.h"

#include "views/common/Fonts.h"
#include "views/panel/ReminderRow.h"

#include "PanelViewFixture.h"

#include <QFontMetricsF>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// Seconds go in and the finished label comes out.
struct DurationCase {
    const char *name;
    qint64 seconds;
    const char *want;
};

void PrintTo(const DurationCase &c, std::ostream *out) {
    *out << c.name;
}

// Seconds are dropped and never rounded up: 59 * 60 + 59 is 3599 seconds and stays "59m", and 61 *
// 60 + 30 gives 61 whole minutes, "1h 1m". Zero minutes are left out after full hours, yet a
// length under a minute still reads "0m". Hours do not turn into days, so 27 hours stay "27h".
const DurationCase kDurations[] = {
    {"Zero", 0, "0m"},
    {"UnderAMinute", 59, "0m"},
    {"FortyFive", 45 * 60, "45m"},
    {"JustUnderAnHour", 59 * 60 + 59, "59m"},
    {"OneHour", 3600, "1h"},
    {"NinetyMinutes", 90 * 60, "1h 30m"},
    {"TwoHours", 2 * 3600, "2h"},
    {"HourAndOneMinute", 61 * 60 + 30, "1h 1m"},
    {"PastMidnight", 27 * 3600 + 15 * 60, "27h 15m"},
};

class EventRowDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(EventRowDuration, WholeMinutesCutTowardZero) {
    EXPECT_EQ(EventRow::durationLabel(GetParam().seconds), QString::fromLatin1(GetParam().want));
}

INSTANTIATE_TEST_SUITE_P(Lengths, EventRowDuration, ::testing::ValuesIn(kDurations),
                         [](const auto &info) { return std::string(info.param.name); });

// ICU writes a narrow no-break space before AM and PM.
QString plain(QString text) {
    // Works on the by-value copy, so the caller's string is untouched. Expected texts can then use
    // an ordinary space.
    return text.replace(QChar(0x202F), u' ');
}

class EventRowTest : public PanelViewFixture {
protected:
    // An extra calendar line with a meeting address, which is what gives a row its Join button.
    static QStringList zoom() { return {QStringLiteral("URL:https://zoom.us/j/123456789")}; }
};

TEST_F(EventRowTest, TimeAndDurationLabels) {
    addTimed("a", "Review", ny(2026, 3, 4, 9), 90);
    // Runs from 22:00 to 04:00 and so crosses midnight, which lists it under both 4 and 5 March.
    addTimed("b", "Night shift", ny(2026, 3, 4, 22), 6 * 60);
    addTimed("c", "Instant", ny(2026, 3, 4, 16), 0);
    const PanelModel::AgendaRow review = row("Review");
    // The label depends on the day the row is listed under as well as on the event, so both are
    // passed.
    EXPECT_EQ(plain(EventRow::timeLabel(*review.event(), review.day, m_calendar)), "9:00 AM");
    EXPECT_EQ(EventRow::durationLabel(*review.event()), "1h 30m");
    EXPECT_EQ(EventRow::durationLabel(*row("Instant").event()), "0m");

    // Listed on both days: its own day shows the start and the whole length; the next
    // shows "Cont." and no duration.
    const PanelModel::AgendaRow first = row("Night shift", ny(2026, 3, 4));
    // The same event under its second day; the row's day is what makes it a continuation.
    const PanelModel::AgendaRow next = row("Night shift", ny(2026, 3, 5));
    EXPECT_EQ(plain(EventRow::timeLabel(*first.event(), first.day, m_calendar)), "10:00 PM");
    EXPECT_EQ(EventRow::durationLabel(*first.event()), "6h");
    EXPECT_EQ(EventRow::timeLabel(*next.event(), next.day, m_calendar), "Cont.");
    EXPECT_FALSE(EventRow(first, first.event(), m_clock.now(), false, false).isContinued());
    EXPECT_TRUE(EventRow(next, next.event(), m_clock.now(), false, false).isContinued());
}

struct StateCase {
    const char *name;
    // Negative before the start; 30 is the very end.
    int minutesFromStart; // now, relative to a 30-minute event's start
    bool selected;
    bool isNow;
    bool isPast;
    bool dimmed;
    bool hasJoin;
    bool prominent;
};

void PrintTo(const StateCase &c, std::ostream *out) {
    *out << c.name;
}

// The start belongs to the event and the end does not: at minute 30 it is past, no longer under
// way, and its Join link is gone. Selecting a past row removes the dimming but leaves it past. The
// link is there 11 minutes ahead, but becomes prominent from 10 minutes on.
const StateCase kStates[] = {
    {"ElevenMinutesBefore", -11, false, false, false, false, true, false},
    {"TenMinutesBefore", -10, false, false, false, false, true, true},
    {"AtTheStart", 0, false, true, false, false, true, true},
    {"Halfway", 15, false, true, false, false, true, true},
    {"AtTheEnd", 30, false, false, true, true, false, false},
    {"AtTheEndSelected", 30, true, false, true, false, false, false},
};

class EventRowState : public EventRowTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(EventRowState, FollowsTheMinute) {
    const StateCase &c = GetParam();
    const QDateTime start = ny(2026, 3, 4, 14);
    addTimed("call", "Call", start, 30, zoom());
    const PanelModel::AgendaRow r = row("Call");
    // The event runs from 14:00 to 14:30, so -10 means 13:50 and 30 means 14:30.
    const QDateTime now = start.addSecs(c.minutesFromStart * 60);
    const EventRow eventRow(r, r.event(), now, c.selected, false);
    EXPECT_EQ(eventRow.isNow(), c.isNow);
    EXPECT_EQ(eventRow.isPast(), c.isPast);
    EXPECT_EQ(eventRow.isDimmed(), c.dimmed);
    EXPECT_EQ(eventRow.joinLink().has_value(), c.hasJoin);
    // The prominence column counts only for rows that have a link; for the ended cases it is not
    // compared.
    if (c.hasJoin) {
        EXPECT_EQ(EventRow::isJoinProminent(*r.event(), now), c.prominent);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, EventRowState, ::testing::ValuesIn(kStates),
                         [](const auto &info) { return std::string(info.param.name); });

struct DetailTimesCase {
    const char *name;
    // The day is the one the row is listed under, which need not be the day the event starts.
    QDateTime start, end, day;
    QStringList want;
};

void PrintTo(const DetailTimesCase &c, std::ostream *out) {
    *out << c.name;
}

class EventRowDetailTimes : public ::testing::TestWithParam<DetailTimesCase> {};

// An event within its day gets one line of times; one that reaches into another day gets two
// lines, each with its date. An end at midnight sharp still counts as the same day and reads
// "12:00 AM". The second day of a long event shows the same two lines as the first. In the last
// case New York's clocks skip an hour on 8 March, so the event lasts five hours, but the texts
// keep the wall-clock times.
TEST_P(EventRowDetailTimes, DatesOnBothEndsWhenTheyFallOnOtherDays) {
    const DetailTimesCase &c = GetParam();
    Event event;
    event.setStartDate(c.start);
    event.setEndDate(c.end);
    const UserCalendar calendar(newYork(), Qt::Sunday, QStringLiteral("en_US"));
    QStringList times = EventRow::detailTimes(event, c.day, calendar);
    for (QString &line : times)
        line = plain(line);
    EXPECT_EQ(times, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventRowDetailTimes,
    ::testing::Values(DetailTimesCase{"WithinTheDay",
                                      ny(2026, 3, 9, 9),
                                      ny(2026, 3, 9, 17),
                                      ny(2026, 3, 9),
                                      {"9:00 AM \u2013 5:00 PM"}},
                      DetailTimesCase{"UpToMidnight",
                                      ny(2026, 3, 9, 22),
                                      ny(2026, 3, 10),
                                      ny(2026, 3, 9),
                                      {"10:00 PM \u2013 12:00 AM"}},
                      DetailTimesCase{"ThreeDaysOnTheFirst",
                                      ny(2026, 3, 9, 9),
                                      ny(2026, 3, 11, 17),
                                      ny(2026, 3, 9),
                                      {"Mon, Mar 9 9:00 AM \u2013", "Wed, Mar 11 5:00 PM"}},
                      DetailTimesCase{"ThreeDaysOnTheSecond",
                                      ny(2026, 3, 9, 9),
                                      ny(2026, 3, 11, 17),
                                      ny(2026, 3, 10),
                                      {"Mon, Mar 9 9:00 AM \u2013", "Wed, Mar 11 5:00 PM"}},
                      DetailTimesCase{"OverTheSpringNight",
                                      ny(2026, 3, 7, 22),
                                      ny(2026, 3, 8, 4),
                                      ny(2026, 3, 8),
                                      {"Sat, Mar 7 10:00 PM \u2013", "Sun, Mar 8 4:00 AM"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EventRowTest, TheDetailsMakeRoomForBothDatedEnds) {
    addTimed("day", "Workshop", ny(2026, 3, 4, 9), 8 * 60);
    // 56 hours from 9:00 on 4 March end at 17:00 on 6 March, the same clock times as the workshop
    // but on different dates.
    addTimed("days", "Offsite", ny(2026, 3, 4, 9), 2 * 24 * 60 + 8 * 60);
    const PanelModel::AgendaRow day = row("Workshop");
    const PanelModel::AgendaRow days = row("Offsite", ny(2026, 3, 4));
    const qreal oneDay = EventRow(day, day.event(), m_clock.now(), true, true).height(308);
    const qreal moreDays = EventRow(days, days.event(), m_clock.now(), true, true).height(308);
    // Both rows are selected and open, so the difference left is the second line of times: one
    // line of the 11.5-point font, give or take 2 for rounding.
    EXPECT_NEAR(moreDays - oneDay, QFontMetricsF(Fonts::system(11.5)).height(), 2);
}

// The boundary is exact to the second: 600 seconds ahead is prominent, 601 is not. A rule that
// first cut the wait to whole minutes would take both for 10 and fail here.
TEST_F(EventRowTest, ProminentJoinAtItsBoundaryInSeconds) {
    const QDateTime start = ny(2026, 3, 4, 14);
    addTimed("call", "Call", start, 30, zoom());
    const Event &event = *row("Call").event();
    EXPECT_TRUE(EventRow::isJoinProminent(event, start.addSecs(-600)));
    EXPECT_FALSE(EventRow::isJoinProminent(event, start.addSecs(-601)));
}

struct InviteCase {
    const char *name;
    // Raw organizer and attendee lines, added to the entry as they stand.
    QStringList lines;
    bool pending;
};

void PrintTo(const InviteCase &c, std::ostream *out) {
    *out << c.name;
}

// A reply is pending when the user is listed as an attendee who has not answered and is not the
// organizer. A missing organizer does not prevent it, and neither does a missing RSVP flag, as the
// second case shows. Someone else's open answer does not count, and a tentative reply is an answer
// like any other.
const InviteCase kInvites[] = {
    {"FromSomeoneElse",
     {"ORGANIZER:mailto:boss@example.com", "ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.com",
      "ATTENDEE;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:me@example.com"},
     true},
    {"NoOrganizer",
     {"ATTENDEE;PARTSTAT=ACCEPTED:mailto:ana@example.com",
      "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:me@example.com"},
     true},
    {"OrganizedByMe",
     {"ORGANIZER:mailto:me@example.com", "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:me@example.com"},
     false},
    {"Accepted",
     {"ORGANIZER:mailto:boss@example.com", "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com"},
     false},
    {"Maybe",
     {"ORGANIZER:mailto:boss@example.com", "ATTENDEE;PARTSTAT=TENTATIVE:mailto:me@example.com"},
     false},
    {"NotInvited",
     {"ORGANIZER:mailto:boss@example.com", "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:ana@example.com"},
     false},
    {"NoAttendees", {}, false},
};

class EventRowInvite : public EventRowTest, public ::testing::WithParamInterface<InviteCase> {};

TEST_P(EventRowInvite, BadgeOnlyForAnUnansweredInvitation) {
    addTimed("m", "Meeting", ny(2026, 3, 4, 15), 30, GetParam().lines);
    EXPECT_EQ(EventRow::isInvitePending(*row("Meeting").event()), GetParam().pending);
}

INSTANTIATE_TEST_SUITE_P(Attendees, EventRowInvite, ::testing::ValuesIn(kInvites),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EventRowTest, TitlesLineUpAndHeightsFollowTheContent) {
    // Margin, time column, gap, bar and gap add up to 81. Reminders use the same offset, so the
    // titles of both kinds of row start on one vertical line.
    EXPECT_DOUBLE_EQ(EventRow::kTitleOffset, 8 + 54 + 8 + 3 + 8);
    EXPECT_DOUBLE_EQ(ReminderRow::kTitleOffset, EventRow::kTitleOffset);

    addAllDay("d", "Holiday", QDate(2026, 3, 4));
    addTimed("p", "Plain", ny(2026, 3, 4, 11), 30);
    addTimed("l", "Located", ny(2026, 3, 4, 12), 30, {"LOCATION:Room 4"});
    // From 22:00 on 3 March for 16 hours, so it lasts until 14:00 on 4 March and is still joinable
    // as a continued row.
    addTimed("n", "Overnight call", ny(2026, 3, 3, 22), 16 * 60, zoom());
    const QDateTime now = m_clock.now();
    // Unselected and without details unless the call says otherwise, so the plain calls compare
    // rows by content alone. The moment and the width of 308 are the same for every row.
    auto heightOf = [&](const QString &title, bool selected = false, bool details = false) {
        const PanelModel::AgendaRow r = row(title);
        return EventRow(r, r.event(), now, selected, details).height(308);
    };
    // An all-day row is a 22-point pill with 2 points above and below.
    EXPECT_DOUBLE_EQ(heightOf("Holiday"), 2 + 22 + 2);
    EXPECT_GT(heightOf("Located"), heightOf("Plain"));
    // A continued call is one line high: its 20-point Join button sets the height.
    EXPECT_DOUBLE_EQ(heightOf("Overnight call"), 4 + 20 + 4);
    // Details grow the row; the location then moves into them.
    EXPECT_GT(heightOf("Located", true, true), heightOf("Located") + 40);
}

// Selected and under-way tints, the bar at half opacity once dimmed, the pill's fill.
class EventRowPaint : public EventRowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EventRowPaint, TintsBarsAndPills) {
    setDark(GetParam());
    // Under way at the fixture's time, while the next event ended at 8:30; the two give the tinted
    // and the dimmed row.
    addTimed("now", "Now", ny(2026, 3, 4, 9, 30), 60);
    addTimed("past", "Past", ny(2026, 3, 4, 8), 30);
    addAllDay("d", "Offsite", QDate(2026, 3, 4));
    const QDateTime now = m_clock.now();
    // Paints one row over the background into an image of 308 by 40. It reads m_look when called,
    // so after a change of look the same lambda paints with the new one.
    auto paint = [&](const QString &title, bool selected) {
        const PanelModel::AgendaRow r = row(title);
        const EventRow eventRow(r, r.event(), now, selected, false);
        return paintOver(QSize(308, 40), [&](QPainter &p) {
            eventRow.paint(p, QRectF(0, 0, 308, eventRow.height(308)), m_look, m_calendar);
        });
    };
    // A blank spot between the time column and the bar.
    const QPoint blank(8 + 54 + 4, 2);
    EXPECT_TRUE(
        test::near(test::pixel(paint("Now", false), blank), tinted(Theme::pickAccent, 0.07), 1));
    EXPECT_TRUE(
        test::near(test::pixel(paint("Now", true), blank), tinted(Theme::pickAccent, 0.18), 1));
    // A past row gets no tint, so the background must match exactly; blended colours are allowed a
    // small rounding error.
    EXPECT_TRUE(test::near(test::pixel(paint("Past", false), blank), background(), 0));

    const QColor red = m_look.calendarColor(QStringLiteral("#FF0000"));
    // The bar covers x from 70 to 72, after margin, time column and gap; 71 is its middle.
    const QPoint bar(8 + 54 + 8 + 1, 15);
    EXPECT_TRUE(test::near(test::pixel(paint("Now", false), bar),
                           test::over(red, tinted(Theme::pickAccent, 0.07)), 2));
    // Dimming halves the bar's opacity, so it is blended with the plain background. The selected
    // past row below is not dimmed and shows the full colour over the selection tint.
    EXPECT_TRUE(test::near(test::pixel(paint("Past", false), bar),
                           test::over(withAlpha(red, 0.5), background()), 2));
    EXPECT_TRUE(test::near(test::pixel(paint("Past", true), bar),
                           test::over(red, tinted(Theme::pickAccent, 0.18)), 2));

    // The pill, near its trailing end: 0.20 of the calendar colour, 0.28 with strong text.
    const QPoint pill(290, 13);
    EXPECT_TRUE(test::near(test::pixel(paint("Offsite", false), pill),
                           test::over(withAlpha(red, 0.20), background()), 2));
    // Changes a copy and sets it back, which leaves the other settings of the look, such as light
    // or dark, as they were.
    Look strong = m_look.look();
    strong.strong = true;
    m_look.setLook(strong);
    // The colours taken earlier belong to the former look, so the calendar colour and the
    // background are both asked for again before blending.
    const QColor strongRed = m_look.calendarColor(QStringLiteral("#FF0000"));
    EXPECT_TRUE(
        test::near(test::pixel(paint("Offsite", false), pill),
                   test::over(withAlpha(strongRed, 0.28), m_look.color(Theme::pickBackground)), 2));
}

INSTANTIATE_TEST_SUITE_P(Appearances, EventRowPaint, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

// Compares the hints word for word, including the keys J and O they name; a changed shortcut needs
// a change here too.
TEST_F(EventRowTest, KeyTextsNameTheLinuxKeys) {
    EXPECT_EQ(EventRow::joinToolTip(), "Join call (J)");
    EXPECT_EQ(EventRow::detailsHint(), "Double-click for more \u00B7 O opens in your calendar app");
}

} // namespace
