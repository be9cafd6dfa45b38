/*
 * Checks the conversion between instants and their texts: seconds since the epoch as a decimal
 * number, and ISO 8601 with an explicit offset. One table drives both the writing test and the
 * reading test, so a row added to it must hold in both directions.
 */
#include "core/text/Timestamp.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct TimestampCase {
    const char *name;
    double seconds;
    const char *text;
};

const TimestampCase kCases[] = {
    {"WholeNumberGetsPointZero", 1700000000.0, "1700000000.0"},
    {"Fraction", 1700000000.25, "1700000000.25"},
    {"Negative", -86400.0, "-86400.0"},
    {"Zero", 0.0, "0.0"},
    {"ShortestRoundTrip", 0.1, "0.1"},
    {"MillisecondsKeepTheirDigits", 1700000000.123, "1700000000.123"},
};

class TimestampTest : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(TimestampTest, WritesShortestFormWithPoint) {
    EXPECT_EQ(timestampText(GetParam().seconds).toStdString(), GetParam().text);
}

TEST_P(TimestampTest, ReadsBackToSameDouble) {
    // Compared exactly, without a tolerance: the shortest text must still identify the same
    // double.
    EXPECT_EQ(timestampText(GetParam().seconds).toDouble(), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimestampTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimestampDateTest, DateTextUsesItsInstant) {
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone("Europe/Berlin"));
    // The Berlin zone must not shift the number, which counts from the epoch in UTC.
    EXPECT_EQ(timestampText(moment), QStringLiteral("1700000000.0"));
    EXPECT_EQ(dateFromSeconds(1700000000.5).toMSecsSinceEpoch(), 1700000000500);
}

TEST(IsoWithOffsetTest, WritesTheOffsetAlsoWhenZero) {
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    EXPECT_EQ(isoWithOffset(moment, QTimeZone::utc()), QStringLiteral("2023-11-14T22:13:20+00:00"));
    EXPECT_EQ(isoWithOffset(moment, QTimeZone("America/New_York")),
              QStringLiteral("2023-11-14T17:13:20-05:00"));
    // 22:13:20 plus 5:30 passes midnight, so the date must change to the 15th along with the time.
    EXPECT_EQ(isoWithOffset(moment, QTimeZone("Asia/Kolkata")),
              QStringLiteral("2023-11-15T03:43:20+05:30"));
}

} // namespace
} // namespace tarvel
