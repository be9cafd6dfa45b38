/*
 * Checks the text, image and urgency that MenuBarContent works out for the menu bar, against a
 * fixed moment and calendar, so results don't depend on the machine's time or zone. Tables of
 * named cases drive countdown(), shortTitle(), nextUp() and msecsToNextMinute(), and single tests
 * cover the other styles and the tool tip. The style functions take the headline, the moment and
 * the calendar as arguments, and display() picks among them by MenuBarStyle. The builders next()
 * and underWay() place headlines relative to kNow, so the constants must stay defined above the
 * tables that call them.
 */
#include "models/MenuBarContent.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

using namespace MenuBarContent;

// Zone and locale are pinned because the expected texts depend on both: en_US gives "Mon, Mar 4",
// and Berlin decides which day it is.
const UserCalendar kCalendar = UserCalendar::forLocale(QTimeZone("Europe/Berlin"), "en_US");
// Monday 4 March 2024, 09:00:00 in Berlin.
const QDateTime kNow(QDate(2024, 3, 4), QTime(9, 0), QTimeZone("Europe/Berlin"));

// A headline that has not begun. Its end is fixed at 30 minutes after the start, as the texts for
// coming events count down to the start.
MenuBarHeadline next(const QString &title, qint64 secondsToStart) {
    const QDateTime start = kNow.addSecs(secondsToStart);
    return {MenuBarHeadline::Kind::next, title, start, start.addSecs(1800)};
}

// A headline that began ten minutes before kNow. secondsLeft sets the end, which the "left"
// countdown measures: with 190 it ends at 09:03:10 and reads 4m.
MenuBarHeadline underWay(const QString &title, qint64 secondsLeft) {
    return {MenuBarHeadline::Kind::now, title, kNow.addSecs(-600), kNow.addSecs(secondsLeft)};
}

struct CountdownCase {
    const char *name;
    qint64 msecs;
    const char *text;
};
// Part minutes count as whole ones, so 60'001 ms is already 2m, and a past target still gives 1m.
// A zero minute part is left out: 120 minutes gives 2h, 61 gives 1h 1m. The LL in the last row
// keeps 3'600'000'000 ms from overflowing a 32-bit int.
const CountdownCase kCountdownCases[] = {
    {"PastIsOneMinute", -90'000, "1m"},
    {"ZeroIsOneMinute", 0, "1m"},
    {"OneMillisecondRoundsUp", 1, "1m"},
    {"ExactlyOneMinute", 60'000, "1m"},
    {"JustOverOneMinute", 60'001, "2m"},
    {"FiftyNineSeconds", 59'000, "1m"},
    {"FourAndAHalfMinutes", 270'000, "5m"},
    {"FiveAndAHalfMinutes", 330'000, "6m"},
    {"FortyFiveMinutes", 45 * 60'000, "45m"},
    {"FiftyNineMinutes", 59 * 60'000, "59m"},
    {"SixtyMinutes", 60 * 60'000, "1h"},
    {"SixtyOneMinutes", 61 * 60'000, "1h 1m"},
    {"NinetyMinutes", 90 * 60'000, "1h 30m"},
    {"TwoHours", 120 * 60'000, "2h"},
    {"ManyHoursNoGrouping", 1000 * 60 * 60'000LL, "1000h"},
};
class MenuBarContentCountdown : public ::testing::TestWithParam<CountdownCase> {};
TEST_P(MenuBarContentCountdown, RoundsUpToWholeMinutes) {
    // The target comes first and the current moment second; swapped, the future cases would turn
    // into past ones and read 1m.
    EXPECT_EQ(countdown(kNow.addMSecs(GetParam().msecs), kNow).toStdString(), GetParam().text);
}
// The case name becomes part of the test name, so GoogleTest needs it unique within the table and
// made of ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MenuBarContentCountdown, ::testing::ValuesIn(kCountdownCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct TitleCase {
    const char *name;
    QString title;
    QString shown;
};
// Up to 22 perceived characters pass unchanged; from 23 on, 21 are kept and the ellipsis takes the
// 22nd place. Cleaning comes before counting: 22 times "a" plus an override is 44 code units, yet
// all 22 letters stay. In the line break row \r and \n become a space each, hence the double space
// between b and c. A title with nothing left after cleaning falls back to Event.
const TitleCase kTitleCases[] = {
    {"NullIsEvent", QString(), QStringLiteral("Event")},
    {"EmptyIsEvent", QStringLiteral(""), QStringLiteral("Event")},
    {"TwentyTwoKept", QStringLiteral("abcdefghijklmnopqrstuv"),
     QStringLiteral("abcdefghijklmnopqrstuv")},
    {"TwentyThreeCut", QStringLiteral("abcdefghijklmnopqrstuvw"),
     QStringLiteral("abcdefghijklmnopqrstu…")},
    // Each flag is one character made of two UTF-16 surrogate pairs.
    {"CountsPerceivedCharacters", QString(QStringLiteral("🇩🇪")).repeated(22),
     QString(QStringLiteral("🇩🇪")).repeated(22)},
    {"CutsBetweenPerceivedCharacters", QString(QStringLiteral("🇩🇪")).repeated(23),
     QString(QStringLiteral("🇩🇪")).repeated(21) + QStringLiteral("…")},
    {"CombiningMarksStayWithTheirLetter", QString(QStringLiteral("e\u0301")).repeated(23),
     QString(QStringLiteral("e\u0301")).repeated(21) + QStringLiteral("…")},
    // From an invitation: direction controls go, line breaks and controls become spaces.
    {"OverrideDropped", QStringLiteral("Standup\u202E"), QStringLiteral("Standup")},
    {"EveryDirectionControlDropped",
     QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee\u2066f\u2067g\u2068h\u2069"),
     QStringLiteral("abcdefgh")},
    {"LineBreaksAreSpaces", QStringLiteral("a\nb\r\nc\u2028d\u2029e\u0085f\tg"),
     QStringLiteral("a b  c d e f g")},
    {"ControlsDoNotCount", QString(QStringLiteral("a\u202E")).repeated(22),
     QString(QStringLiteral("a")).repeated(22)},
    {"HugeTitleCut", QString(QStringLiteral("ab")).repeated(2'000'000),
     QString(QStringLiteral("ab")).repeated(10) + QStringLiteral("a…")},
    {"OnlyControlsIsEvent", QStringLiteral("\u202E\u2066"), QStringLiteral("Event")},
};
class MenuBarContentShortTitle : public ::testing::TestWithParam<TitleCase> {};
TEST_P(MenuBarContentShortTitle, KeepsTwentyTwoCharacters) {
    EXPECT_EQ(shortTitle(GetParam().title), GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Cases, MenuBarContentShortTitle, ::testing::ValuesIn(kTitleCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct NextUpCase {
    const char *name;
    MenuBarHeadline headline;
    QString title;
    bool urgent;
};
// Urgency follows the exact time left, not the rounded text: 300 seconds is urgent and 330 is not.
// A running event is not urgent even with one minute left. The last row shows the title cut inside
// the sentence: "Quarterly planning wi" is 21 characters.
const NextUpCase kNextUpCases[] = {
    {"NextIn45Minutes", next("Standup", 45 * 60), "Standup in 45m", false},
    {"NextIn5m30sIsNotUrgent", next("Standup", 330), "Standup in 6m", false},
    {"NextIn5MinutesIsUrgent", next("Standup", 300), "Standup in 5m", true},
    {"NextIn4m30sIsUrgent", next("Standup", 270), "Standup in 5m", true},
    {"NextIn59sIsUrgent", next("Standup", 59), "Standup in 1m", true},
    {"NowWith3m10sLeft", underWay("Review", 190), "Review · 4m left", false},
    {"NowWith90MinutesLeft", underWay("Review", 90 * 60), "Review · 1h 30m left", false},
    {"NowWith2HoursLeft", underWay("Review", 120 * 60), "Review · 2h left", false},
    {"NowNeverUrgent", underWay("Review", 60), "Review · 1m left", false},
    {"UntitledIsEvent", next(QString(), 600), "Event in 10m", false},
    {"LongTitleShortened", next("Quarterly planning with the team", 600),
     "Quarterly planning wi… in 10m", false},
};
class MenuBarContentNextUp : public ::testing::TestWithParam<NextUpCase> {};
TEST_P(MenuBarContentNextUp, ShowsTitleCountdownAndUrgency) {
    // false says there is no meeting link, which is why the image is expected to be none.
    const MenuBarDisplay display = nextUp(GetParam().headline, false, kNow, kCalendar);
    EXPECT_EQ(display.title, GetParam().title);
    EXPECT_EQ(display.urgent, GetParam().urgent);
    EXPECT_EQ(display.image, MenuBarDisplay::Image::none);
    EXPECT_FALSE(display.imageOnly);
    // isUrgent() is also asked directly, so that function and the flag in the display must agree
    // on every row.
    EXPECT_EQ(isUrgent(GetParam().headline, kNow), GetParam().urgent);
}
INSTANTIATE_TEST_SUITE_P(Cases, MenuBarContentNextUp, ::testing::ValuesIn(kNextUpCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MenuBarContentTest, NextUpShowsTheVideoImageForAMeetingLink) {
    EXPECT_EQ(nextUp(next("Call", 600), true, kNow, kCalendar).image,
              MenuBarDisplay::Image::videoCall);
}

TEST(MenuBarContentTest, NextUpWithoutHeadlineShowsTheDate) {
    // Even with the link flag set, a missing headline means no video image: the whole display must
    // equal that of date().
    const MenuBarDisplay display = nextUp(std::nullopt, true, kNow, kCalendar);
    EXPECT_EQ(display, date(std::nullopt, kNow, kCalendar));
    EXPECT_EQ(display.title, QStringLiteral("Mon, Mar 4"));
    EXPECT_EQ(display.image, MenuBarDisplay::Image::none);
    EXPECT_FALSE(display.urgent);
}

TEST(MenuBarContentTest, DateStyleIgnoresTheHeadlineButNotInTheToolTip) {
    // One minute ahead would be urgent in nextUp(); the date style keeps urgent off and leaves the
    // headline to the tool tip's second line.
    const MenuBarDisplay display = date(next("Standup", 60), kNow, kCalendar);
    EXPECT_EQ(display.title, QStringLiteral("Mon, Mar 4"));
    EXPECT_FALSE(display.urgent);
    EXPECT_EQ(display.toolTip, QStringLiteral("Monday, March 4\nNext: Standup in 1m"));
}

TEST(MenuBarContentTest, IconStylesHaveNoTitleAndTintWhenUrgent) {
    // 240 seconds is inside the five-minute limit, so the icon styles have urgency to show
    // although they carry no text.
    const MenuBarDisplay soon = calendarIcon(next("Standup", 240), kNow, kCalendar);
    EXPECT_TRUE(soon.title.isEmpty());
    EXPECT_TRUE(soon.imageOnly);
    EXPECT_TRUE(soon.urgent);
    EXPECT_EQ(soon.image, MenuBarDisplay::Image::calendarSymbol);
    EXPECT_FALSE(calendarIcon(underWay("Review", 60), kNow, kCalendar).urgent);

    const MenuBarDisplay dated = iconWithDate(next("Standup", 240), kNow, kCalendar);
    EXPECT_EQ(dated.image, MenuBarDisplay::Image::dateIcon);
    // The day number travels in its own field, as title stays empty in this style.
    EXPECT_EQ(dated.day, 4);
    EXPECT_TRUE(dated.urgent);
    EXPECT_TRUE(dated.title.isEmpty());
}

TEST(MenuBarContentTest, IconDateUsesTheDayOfTheUsersZone) {
    // 23:30 UTC on 3 March is already 4 March in Berlin.
    const QDateTime lateUtc(QDate(2024, 3, 3), QTime(23, 30), QTimeZone::utc());
    // Taking the day straight from the UTC value would give 3.
    EXPECT_EQ(iconWithDate(std::nullopt, lateUtc, kCalendar).day, 4);
}

TEST(MenuBarContentTest, ToolTipCarriesTheWholeTitle) {
    const QString longTitle = QStringLiteral("Quarterly planning with the whole team");
    EXPECT_EQ(toolTip(std::nullopt, kNow, kCalendar), QStringLiteral("Monday, March 4"));
    // At 38 characters this title would be cut in the menu bar, but the tool tip has a longer
    // limit and shows it in full.
    EXPECT_EQ(toolTip(next(longTitle, 600), kNow, kCalendar),
              QStringLiteral("Monday, March 4\nNext: ") + longTitle + QStringLiteral(" in 10m"));
    EXPECT_EQ(toolTip(underWay(QString(), 190), kNow, kCalendar),
              QStringLiteral("Monday, March 4\nNow: Event, 4m left"));
}

TEST(MenuBarContentTest, HostileTitleCannotReorderOrBreakTheTexts) {
    // An override after the title would otherwise show the countdown reversed.
    const auto reversing = std::optional(next(QStringLiteral("Pay\u202E\nNow: Fake"), 600));
    // The line break becomes a space, so "Now: Fake" stays inside the title and does not start a
    // tool tip line of its own.
    EXPECT_EQ(nextUp(reversing, false, kNow, kCalendar).title,
              QStringLiteral("Pay Now: Fake in 10m"));
    EXPECT_EQ(toolTip(reversing, kNow, kCalendar),
              QStringLiteral("Monday, March 4\nNext: Pay Now: Fake in 10m"));
    const QString huge = QString(u'x').repeated(4 * 1024 * 1024);
    // The tool tip limit is 200 characters: 199 are kept plus the ellipsis. The countdown is added
    // after the cut, so it stays visible behind a title of four million characters.
    EXPECT_EQ(toolTip(underWay(huge, 190), kNow, kCalendar),
              QStringLiteral("Monday, March 4\nNow: ") + QString(u'x').repeated(199) +
                  QStringLiteral("…, 4m left"));
}

TEST(MenuBarContentTest, DisplayFollowsTheStyle) {
    const auto soon = std::optional(next("Standup", 240));
    // The link flag is true in all four calls, yet the icon styles keep their own images.
    EXPECT_EQ(display(MenuBarStyle::nextUp, soon, true, kNow, kCalendar),
              nextUp(soon, true, kNow, kCalendar));
    EXPECT_EQ(display(MenuBarStyle::icon, soon, true, kNow, kCalendar).image,
              MenuBarDisplay::Image::calendarSymbol);
    EXPECT_EQ(display(MenuBarStyle::iconDate, soon, true, kNow, kCalendar).image,
              MenuBarDisplay::Image::dateIcon);
    EXPECT_EQ(display(MenuBarStyle::dateText, soon, true, kNow, kCalendar).title,
              QStringLiteral("Mon, Mar 4"));
}

struct MinuteCase {
    const char *name;
    QTime time;
    qint64 msecs;
};
// Exactly on the minute the wait is a full minute, not 0; a timer started with 0 would fire again
// at once.
const MinuteCase kMinuteCases[] = {
    {"OnTheMinuteWaitsAWholeMinute", QTime(9, 0, 0), 60'000},
    {"OneMillisecondIn", QTime(9, 0, 0, 1), 59'999},
    {"HalfWay", QTime(9, 0, 30), 30'000},
    {"LastMillisecond", QTime(9, 0, 59, 999), 1},
};
class MenuBarContentTimer : public ::testing::TestWithParam<MinuteCase> {};
TEST_P(MenuBarContentTimer, FirstTickFallsOnTheNextWholeMinute) {
    const QDateTime now(QDate(2024, 3, 4), GetParam().time, QTimeZone("Europe/Berlin"));
    EXPECT_EQ(msecsToNextMinute(now, kCalendar), GetParam().msecs);
}
INSTANTIATE_TEST_SUITE_P(Cases, MenuBarContentTimer, ::testing::ValuesIn(kMinuteCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
