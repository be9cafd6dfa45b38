#include "platform/calendar/ZoneOffsets.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct ZoneCase {
    const char *name;
    const char *zone;
    QDate date;
    QTime time;
};

// Around the transitions of a northern and a southern zone, and one without any.
const ZoneCase kCases[] = {
    {"BerlinWinter", "Europe/Berlin", QDate(2024, 1, 15), QTime(9, 0)},
    {"BerlinSummer", "Europe/Berlin", QDate(2024, 7, 15), QTime(9, 0)},
    {"BerlinBeforeGap", "Europe/Berlin", QDate(2024, 3, 31), QTime(1, 59)},
    {"BerlinAfterGap", "Europe/Berlin", QDate(2024, 3, 31), QTime(3, 0)},
    {"BerlinAfterRepeatedHour", "Europe/Berlin", QDate(2024, 10, 27), QTime(3, 0)},
    {"NewYorkAfterSpringForward", "America/New_York", QDate(2024, 3, 10), QTime(3, 0)},
    {"NewYorkFallBackDay", "America/New_York", QDate(2024, 11, 3), QTime(0, 0)},
    {"SydneySummer", "Australia/Sydney", QDate(2024, 1, 1), QTime(12, 0)},
    {"KolkataHalfHour", "Asia/Kolkata", QDate(2024, 6, 1), QTime(23, 59)},
    {"Before1900", "Europe/Berlin", QDate(1850, 6, 1), QTime(12, 0)},
    {"LongBeforeAnyChange", "America/Santiago", QDate(1013, 6, 3), QTime(10, 0)},
    {"After2100", "Europe/Berlin", QDate(2150, 7, 1), QTime(12, 0)},
};

class ZoneOffsetsTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneOffsetsTest, AgreesWithTheZone) {
    const QTimeZone zone(GetParam().zone);
    ASSERT_TRUE(zone.isValid());
    const auto table = ZoneOffsets::of(zone);
    const QDateTime expected(GetParam().date, GetParam().time, zone);
    // The UTC value found here feeds the checks below, so a wrong one shows up in the reverse
    // direction too. For BerlinSummer, 09:00 at two hours ahead is 07:00 UTC.
    const qint64 utc = table->toUtc(GetParam().date, GetParam().time);
    EXPECT_EQ(utc, expected.toSecsSinceEpoch());
    EXPECT_EQ(table->offsetAtUtc(utc), zone.offsetFromUtc(expected));
    EXPECT_EQ(table->dateTime(utc), expected);
    // QDateTime compares instants, so the check above would pass with another offset; this one
    // makes sure the local clock reading matches as well.
    EXPECT_EQ(table->dateTime(utc).time(), expected.time());
    EXPECT_EQ(table->date(utc), expected.date());
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneOffsetsTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZoneOffsetsGapTest, SkippedTimeMovesForwardByTheGap) {
    const auto table = ZoneOffsets::of(QTimeZone("Europe/Berlin"));
    // 02:30 does not exist on 31 March 2024; read with the winter offset it is 03:30 CEST.
    const qint64 utc = table->toUtc(QDate(2024, 3, 31), QTime(2, 30));
    // 02:30 less the winter hour is 01:30 UTC. Berlin changed at 01:00 UTC, so two hours are added
    // on the way back and the clock shows 03:30.
    EXPECT_EQ(utc, QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(table->dateTime(utc).time(), QTime(3, 30));
}

TEST(ZoneOffsetsGapTest, RepeatedTimeIsItsFirstOccurrence) {
    // RFC 5545 reads a wall-clock time that occurs twice as the first one (summer time);
    // Qt 6.4's QDateTime takes the second, so the expectation is written out.
    const auto table = ZoneOffsets::of(QTimeZone("Europe/Berlin"));
    const qint64 utc = table->toUtc(QDate(2024, 10, 27), QTime(2, 30));
    // Taken as summer time, 02:30 less two hours is 00:30 UTC; the second occurrence would be
    // 01:30 UTC.
    EXPECT_EQ(utc, QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(table->offsetAtUtc(utc), 7200);
}

TEST(ZoneOffsetsGapTest, EveryHourOfAYearAgreesWithTheZone) {
    const QTimeZone zone("America/New_York");
    const auto table = ZoneOffsets::of(zone);
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // 2024 is a leap year, hence 366 days. New York changes on full UTC hours, so hourly steps
    // land exactly on both transitions. ASSERT ends the loop at the first mismatch instead of
    // reporting thousands.
    for (qint64 t = start; t < start + 366 * 86'400; t += 3600)
        ASSERT_EQ(table->offsetAtUtc(t),
                  zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)))
            << t;
}

// Later times, answered by the zone's last rule repeating with the calendar: every hour of
// a year, forwards and back, in a northern and a southern zone and one without changes, in
// the first cycle after 2100 and in later ones.
TEST(ZoneOffsetsGapTest, EveryHourAfterTheTableAgreesWithTheZone) {
    for (const auto &[id, year] :
         {std::pair("America/New_York", 2150), std::pair("America/Santiago", 2499),
          std::pair("Europe/Berlin", 2500), std::pair("America/New_York", 3041),
          std::pair("Asia/Kolkata", 2950)}) {
        const QTimeZone zone(id);
        const auto table = ZoneOffsets::of(zone);
        const qint64 start = QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        const qint64 hours = 366 * 24;
        for (qint64 step = 0; step < 2 * hours; ++step) {
            const qint64 t = start + (step < hours ? step : 2 * hours - step) * 3600 - 1;
            ASSERT_EQ(table->offsetAtUtc(t),
                      zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)))
                << id << ' ' << year << ' ' << t;
        }
    }
}

// Times asked of several tables in turn, on both sides of transitions, back and forth: what
// one table answered last must never answer for another or for another interval.
TEST(ZoneOffsetsGapTest, TablesAskedInTurnEachAgreeWithTheirZone) {
    const QTimeZone zones[] = {QTimeZone("America/Santiago"), QTimeZone("Europe/Berlin"),
                               QTimeZone("Asia/Kolkata")};
    std::vector<std::shared_ptr<const ZoneOffsets>> tables;
    for (const QTimeZone &zone : zones)
        tables.push_back(ZoneOffsets::of(zone));
    {
        // A table made and freed in between, whose memory a later one may take.
        const ZoneOffsets passing(QTimeZone("Australia/Lord_Howe"));
        EXPECT_EQ(passing.offsetAtUtc(1'700'000'000), 39600);
    }
    const ZoneOffsets later(QTimeZone("Pacific/Chatham"));
    const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (qint64 step = 0; step < 2 * 366 * 24; ++step) {
        const qint64 t = start + (step % 2 == 0 ? step : 2 * 366 * 24 - step) * 3600 + 1799;
        for (size_t z = 0; z < tables.size(); ++z)
            ASSERT_EQ(tables[z]->offsetAtUtc(t),
                      zones[z].offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)))
                << zones[z].id().toStdString() << ' ' << t;
        ASSERT_EQ(later.offsetAtUtc(t),
                  later.zone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)))
            << t;
    }
}

} // namespace
} // namespace tarvel
