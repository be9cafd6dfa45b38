/*
 * Checks that UserCalendar does its date arithmetic in local wall-clock time, above all on days
 * when clocks change. The zones are chosen for their gaps: Berlin skips an hour at night, while
 * Havana and São Paulo have days without a midnight. Expected moments come from at(), which builds
 * them with QDateTime alone, so UserCalendar isn't checked against itself. The parameterized
 * fixtures derive from UserCalendarTest and so share its skip when zone data is missing.
 */
#include "core/calendar/UserCalendar.h"

#include "QtTestPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

// The printer has to live in QDateTime's own namespace for GoogleTest to find it, and these macros
// open that namespace when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QDateTime &moment, std::ostream *os) {
    *os << (moment.isValid() ? moment.toString(Qt::ISODate).toStdString() : "invalid");
}
QT_END_NAMESPACE

namespace tarvel {
namespace {

const QByteArray kBerlin = "Europe/Berlin";  // a one-hour gap at 02:00, overlap at 03:00
const QByteArray kHavana = "America/Havana"; // a gap from midnight to 01:00
// Here the clocks went from midnight straight to 01:00 on 4 November 2018, the date used below.
const QByteArray kSaoPaulo = "America/Sao_Paulo";

UserCalendar calendarIn(const QByteArray &zone) {
    return UserCalendar(QTimeZone(zone), Qt::Monday, QStringLiteral("de_DE"));
}

QDateTime at(const QByteArray &zone, QDate day, QTime time) {
    QDateTime moment(day, time, QTimeZone(zone));
    // Guards the expected value itself: a wrong zone or date in a test is reported with its day
    // instead of showing up as a puzzling mismatch.
    EXPECT_TRUE(moment.isValid()) << day.toString(Qt::ISODate).toStdString();
    return moment;
}

class UserCalendarTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp, and GoogleTest then doesn't run the test body.
    void SetUp() override {
        for (const QByteArray &zone : {kBerlin, kHavana, kSaoPaulo})
            if (!QTimeZone(zone).isValid())
                GTEST_SKIP() << "no zone data for " << zone.toStdString();
    }
};

TEST_F(UserCalendarTest, FirstWeekdayFollowsTheLocale) {
    const QTimeZone zone(kBerlin);
    EXPECT_EQ(UserCalendar::forLocale(zone, QStringLiteral("en_US")).firstWeekday(), Qt::Sunday);
    EXPECT_EQ(UserCalendar::forLocale(zone, QStringLiteral("de_DE")).firstWeekday(), Qt::Monday);
    EXPECT_EQ(UserCalendar::forLocale(zone, QStringLiteral("en_GB")).firstWeekday(), Qt::Monday);
    EXPECT_EQ(UserCalendar::forLocale(zone, QStringLiteral("de_DE")).localeName(),
              QStringLiteral("de_DE"));
}

TEST_F(UserCalendarTest, StartOfDayIsLocalMidnight) {
    const UserCalendar calendar = calendarIn(kBerlin);
    // 23:30 UTC is already the next day in Berlin.
    const QDateTime lateUtc(QDate(2026, 1, 14), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(calendar.startOfDay(lateUtc), at(kBerlin, QDate(2026, 1, 15), QTime(0, 0)));
    EXPECT_EQ(calendar.date(lateUtc), QDate(2026, 1, 15));
    EXPECT_TRUE(calendar.isSameDay(lateUtc, at(kBerlin, QDate(2026, 1, 15), QTime(22, 0))));
    // 23:00 on the 14th in Berlin is 22:00 UTC, so both moments share a UTC date but lie on
    // different Berlin days.
    EXPECT_FALSE(calendar.isSameDay(lateUtc, at(kBerlin, QDate(2026, 1, 14), QTime(23, 0))));
}

TEST_F(UserCalendarTest, StartOfDayWithoutMidnightIsTheFirstMomentOfTheDay) {
    EXPECT_EQ(calendarIn(kHavana).startOfDay(QDate(2026, 3, 8)),
              at(kHavana, QDate(2026, 3, 8), QTime(1, 0)));
    EXPECT_EQ(calendarIn(kSaoPaulo).startOfDay(QDate(2018, 11, 4)),
              at(kSaoPaulo, QDate(2018, 11, 4), QTime(1, 0)));
}

struct ShiftCase {
    const char *name;
    QByteArray zone;
    QDate from;
    QTime time;
    int days;
    // A non-zero value selects addMonths and days is then ignored; rows that move by days leave
    // this at 0.
    int months;
    QDate want;
    // Negative when the shift goes back.
    qint64 elapsedHours; // real time between the two moments
};

class UserCalendarShift : public UserCalendarTest,
                          public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(UserCalendarShift, KeepsTheWallClockTime) {
    const ShiftCase &c = GetParam();
    const UserCalendar calendar = calendarIn(c.zone);
    const QDateTime from = at(c.zone, c.from, c.time);
    const QDateTime to =
        c.months ? calendar.addMonths(from, c.months) : calendar.addDays(from, c.days);
    EXPECT_EQ(to, at(c.zone, c.want, c.time));
    // The wall-clock check alone can't tell a 23-hour day from a 24-hour one, so the real distance
    // is checked too.
    EXPECT_EQ(from.secsTo(to), c.elapsedHours * 3600);
}

// One day from 28 March 09:00 takes 23 hours, as an hour is skipped that night; over the October
// change it takes 25. A month from 15 March is 31 * 24 - 1 = 743 hours. 31 January plus one month
// clamps to 28 February, 28 days later. The zone constants must stay above this table, because it
// copies them during static initialization, which follows the order of definition.
const ShiftCase kShiftCases[] = {
    {"DayAcrossSpringForward", kBerlin, QDate(2026, 3, 28), QTime(9, 0), 1, 0, QDate(2026, 3, 29),
     23},
    {"DayAcrossFallBack", kBerlin, QDate(2026, 10, 24), QTime(9, 0), 1, 0, QDate(2026, 10, 25), 25},
    {"DayBackAcrossSpringForward", kBerlin, QDate(2026, 3, 30), QTime(0, 0), -1, 0,
     QDate(2026, 3, 29), -23},
    {"WeekAcrossSpringForward", kBerlin, QDate(2026, 3, 25), QTime(18, 45), 7, 0, QDate(2026, 4, 1),
     7 * 24 - 1},
    {"MonthAcrossSpringForward", kBerlin, QDate(2026, 3, 15), QTime(9, 0), 0, 1, QDate(2026, 4, 15),
     31 * 24 - 1},
    {"MonthBackAcrossFallBack", kBerlin, QDate(2026, 11, 15), QTime(9, 0), 0, -1,
     QDate(2026, 10, 15), -(31 * 24 + 1)},
    {"MonthEndClampsToShorterMonth", kBerlin, QDate(2026, 1, 31), QTime(12, 0), 0, 1,
     QDate(2026, 2, 28), 28 * 24},
    {"YearOfMonths", kBerlin, QDate(2026, 6, 1), QTime(8, 0), 0, 12, QDate(2027, 6, 1), 365 * 24},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserCalendarShift, ::testing::ValuesIn(kShiftCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct GapCase {
    const char *name;
    QByteArray zone;
    QDate day;
    QTime time;
    QTime want; // on the same day
};

class UserCalendarGap : public UserCalendarTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(UserCalendarGap, TimeInAGapMovesForwardByTheGap) {
    const GapCase &c = GetParam();
    const QDateTime result = calendarIn(c.zone).dateTime(c.day, c.time);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(result, at(c.zone, c.day, c.want));
}

// Berlin jumps from 02:00 to 03:00, so 02:30 becomes 03:30 and not 03:00: the minutes into the gap
// are kept. 01:59 lies just before it and stays.
const GapCase kGapCases[] = {
    {"Berlin0230", kBerlin, QDate(2026, 3, 29), QTime(2, 30), QTime(3, 30)},
    {"Berlin0200", kBerlin, QDate(2026, 3, 29), QTime(2, 0), QTime(3, 0)},
    {"BerlinOutsideTheGap", kBerlin, QDate(2026, 3, 29), QTime(1, 59), QTime(1, 59)},
    {"HavanaMidnight", kHavana, QDate(2026, 3, 8), QTime(0, 0), QTime(1, 0)},
    {"HavanaAfterMidnight", kHavana, QDate(2026, 3, 8), QTime(0, 30), QTime(1, 30)},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserCalendarGap, ::testing::ValuesIn(kGapCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserCalendarTest, AddingDaysIntoAGapMovesForward) {
    const UserCalendar calendar = calendarIn(kBerlin);
    const QDateTime from = at(kBerlin, QDate(2026, 3, 28), QTime(2, 30));
    EXPECT_EQ(calendar.addDays(from, 1), at(kBerlin, QDate(2026, 3, 29), QTime(3, 30)));
    // Counts from the original 02:30, so the hour added for the 29th doesn't carry over to the
    // 30th. Two single steps would end at 03:30 instead.
    EXPECT_EQ(calendar.addDays(from, 2), at(kBerlin, QDate(2026, 3, 30), QTime(2, 30)));
}

TEST_F(UserCalendarTest, DaysAfterADayWithoutMidnightStartAtMidnight) {
    const UserCalendar calendar = calendarIn(kHavana);
    const QDateTime lateStart = calendar.startOfDay(QDate(2026, 3, 8)); // 01:00
    // Adding a day to 01:00 by wall clock would give 01:00 on the 9th. startOfDayAfter has to move
    // the date first and then look for the start of that day.
    EXPECT_EQ(calendar.startOfDayAfter(lateStart, 1), at(kHavana, QDate(2026, 3, 9), QTime(0, 0)));
    EXPECT_EQ(calendar.startOfDayAfter(lateStart, -1), at(kHavana, QDate(2026, 3, 7), QTime(0, 0)));
    // From any time of a day, and into the day without midnight.
    EXPECT_EQ(calendar.startOfDayAfter(at(kHavana, QDate(2026, 3, 7), QTime(18, 0)), 1), lateStart);
}

TEST_F(UserCalendarTest, WeekdayCountsFromSunday) {
    const UserCalendar calendar = calendarIn(kBerlin);
    // 2026-03-01 is a Sunday.
    for (int i = 0; i < 7; ++i) {
        const QDateTime day = at(kBerlin, QDate(2026, 3, 1 + i), QTime(12, 0));
        // Numbers run from 1 for Sunday to 7 for Saturday, unlike Qt::DayOfWeek below, where
        // Monday is 1 and Sunday is 7.
        EXPECT_EQ(calendar.weekday(day), i + 1) << i;
    }
    EXPECT_EQ(calendar.dayOfWeek(at(kBerlin, QDate(2026, 3, 1), QTime(12, 0))), Qt::Sunday);
}

TEST_F(UserCalendarTest, StartOfWeekFollowsTheFirstWeekday) {
    const QTimeZone zone(kBerlin);
    const QDateTime wednesday = at(kBerlin, QDate(2026, 3, 4), QTime(15, 0));
    const QDateTime sunday = at(kBerlin, QDate(2026, 3, 1), QTime(15, 0));
    const UserCalendar us(zone, Qt::Sunday, QStringLiteral("en_US"));
    const UserCalendar de(zone, Qt::Monday, QStringLiteral("de_DE"));
    EXPECT_EQ(us.startOfWeek(wednesday), at(kBerlin, QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(de.startOfWeek(wednesday), at(kBerlin, QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(us.startOfWeek(sunday), at(kBerlin, QDate(2026, 3, 1), QTime(0, 0)));
    // With Monday first, Sunday 1 March is the last day of its week, so the start lies six days
    // back, in February. With Sunday first, the same day starts its own week.
    EXPECT_EQ(de.startOfWeek(sunday), at(kBerlin, QDate(2026, 2, 23), QTime(0, 0)));
}

TEST_F(UserCalendarTest, InvalidZoneFallsBackToTheSystemZone) {
    const UserCalendar calendar(QTimeZone("No/Such_Zone"), Qt::Monday, QStringLiteral("de_DE"));
    // Asks only for a valid zone, so the test doesn't depend on how the machine is set up.
    EXPECT_TRUE(calendar.timeZone().isValid());
}

} // namespace
} // namespace tarvel
