/*
 * Checks the time zone search from its parts up to ranked results: offset texts, the detail line
 * for a zone, the candidates searched, and the order, limit and de-duplication of matches. Dates
 * are passed in explicitly, because offsets and abbreviations depend on them. Tables feed the
 * parameterized suites, while plain tests look at whole lists such as candidates, aliases and
 * popular zones. Zones with recently changed rules are compared with what QTimeZone reports at run
 * time, not with offsets written down here.
 */
#include "core/zones/TimeZoneSearch.h"

#include <QTimeZone>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Readable failure messages for Qt and Tarvel values.
void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tarvel {

void PrintTo(const ZoneEntry &entry, std::ostream *os) {
    *os << entry.id().toStdString();
}

namespace TimeZoneSearch {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace that
// declares Match.
void PrintTo(const Match &match, std::ostream *os) {
    *os << match.id().toStdString() << " (" << match.detail.toStdString() << ")";
}
} // namespace TimeZoneSearch

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Noon UTC on either side of daylight saving: New York is at GMT-5 on the first date and GMT-4 on
// the second. The tables below copy these values during static initialization, which runs in order
// of definition, so both must stay above them.
const QDateTime kWinter(QDate(2026, 1, 15), QTime(12, 0), QTimeZone("UTC"));
const QDateTime kSummer(QDate(2026, 7, 15), QTime(12, 0), QTimeZone("UTC"));

// An alias's id joins zone and label with a bar, as in America/New_York|Boston, which tells it
// apart from the zone's own entry.
std::vector<std::string> idsOf(const QList<TimeZoneSearch::Match> &matches) {
    std::vector<std::string> ids;
    for (const TimeZoneSearch::Match &m : matches)
        ids.push_back(m.id().toStdString());
    return ids;
}

struct OffsetCase {
    const char *name;
    // Positive is east of GMT.
    int seconds;
    const char *text;
};

// Minutes are cut, not rounded: 3690 is one hour and 90 seconds, so it gives 1:01. The sign has to
// come from the whole value, because -1800 / 3600 is 0 in integer arithmetic and would lose it.
// Minutes are left out when they are zero.
const OffsetCase kOffsetCases[] = {
    {"Zero", 0, "GMT+0"},
    {"WholeHoursWest", -18000, "GMT-5"},
    {"WholeHoursEast", 50400, "GMT+14"},
    {"HalfHourEast", 19800, "GMT+5:30"},
    {"HalfHourWest", -12600, "GMT-3:30"},
    {"QuarterHours", 20700, "GMT+5:45"},
    {"MinutesAreTruncated", 3690, "GMT+1:01"},
    // Bounds: a remainder up to 59 seconds is not written
    {"FiftyNineSecondsDropped", 3659, "GMT+1"},
    {"FiftyNineSecondsWestDropped", -3659, "GMT-1"},
    {"SixtySecondsWritten", 3660, "GMT+1:01"},
    {"SecondsOnlyEast", 45, "GMT+0"},
    // Under an hour west keeps its sign
    {"HalfHourWestOfGMT", -1800, "GMT-0:30"},
    {"HalfHourEastOfGMT", 1800, "GMT+0:30"},
    {"MonroviaMeanTime", -2670, "GMT-0:44"},
};

class TimeZoneSearchOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(TimeZoneSearchOffsetTest, WritesOffset) {
    EXPECT_EQ(TimeZoneSearch::offsetText(GetParam().seconds).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeZoneSearchOffsetTest, ::testing::ValuesIn(kOffsetCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct DetailCase {
    const char *name;
    const char *identifier;
    // A label other than the zone's own city adds a leading part: "Boston" on America/New_York
    // gives "Boston time", while "New York" adds nothing.
    const char *label;
    QDateTime date;
    const char *detail;
};

// An unknown identifier comes back unchanged, with neither label nor offset, and an empty one
// gives an empty text. Sydney has its daylight saving in January, hence GMT+11 for the winter
// date.
const DetailCase kDetailCases[] = {
    {"CityLabel", "America/New_York", "New York", kWinter, "Eastern Time · GMT-5"},
    {"DaylightSavingOffset", "America/New_York", "New York", kSummer, "Eastern Time · GMT-4"},
    {"OwnLabel", "America/New_York", "Boston", kWinter, "Boston time · Eastern Time · GMT-5"},
    {"HalfHourZone", "Asia/Kolkata", "Kolkata", kWinter, "India Standard Time · GMT+5:30"},
    {"WestHalfHourZone", "America/St_Johns", "St Johns", kWinter, "Newfoundland Time · GMT-3:30"},
    {"SouthernSummer", "Australia/Sydney", "Sydney", kWinter, "Eastern Australia Time · GMT+11"},
    {"AliasIdentifier", "US/Eastern", "Eastern", kWinter, "Eastern Time · GMT-5"},
    {"UnknownZoneIsIdentifier", "Mars/Olympus", "Base", kWinter, "Mars/Olympus"},
    {"EmptyIdentifier", "", "", kWinter, ""},
};

class TimeZoneSearchDetailTest : public ::testing::TestWithParam<DetailCase> {};

TEST_P(TimeZoneSearchDetailTest, DescribesZone) {
    const DetailCase &c = GetParam();
    EXPECT_EQ(
        TimeZoneSearch::detail(QString::fromUtf8(c.identifier), QString::fromUtf8(c.label), c.date)
            .toStdString(),
        c.detail);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeZoneSearchDetailTest, ::testing::ValuesIn(kDetailCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimeZoneSearchTest, HistoricOffsetUnderAnHourWestKeepsItsSign) {
    // Liberia kept GMT−0:44:30 until 1972.
    const QDateTime date(QDate(1960, 6, 1), QTime(12, 0), QTimeZone("UTC"));
    const QString text =
        TimeZoneSearch::detail(QStringLiteral("Africa/Monrovia"), QStringLiteral("Monrovia"), date);
    // The offset must be the one in force on the given date, as today's would read GMT+0. Just the
    // ending is compared, so the zone's name is left open.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" · GMT-0:44"))) << text.toStdString();
}

// Zones whose rules changed after the tables built into ICU: the offsets and the zones
// themselves must be the system tzdata's.
struct TzdataCase {
    const char *name;
    const char *identifier;
    QDateTime date;
};

const TzdataCase kTzdataCases[] = {
    {"MexicoWithoutDaylightSaving", "America/Mexico_City", kSummer},
    {"AlmatyOnOneKazakhZone", "Asia/Almaty", kSummer},
    {"CairoSummerTime", "Africa/Cairo", kSummer},
    {"ZoneAddedSince", "America/Ciudad_Juarez", kWinter},
};

class TimeZoneSearchTzdataTest : public ::testing::TestWithParam<TzdataCase> {};

TEST_P(TimeZoneSearchTzdataTest, OffsetIsTheSystemZones) {
    const TzdataCase &c = GetParam();
    const QString id = QString::fromUtf8(c.identifier);
    const QTimeZone zone(c.identifier);
    // Stops here if the system's tzdata lacks the zone, since an invalid QTimeZone has no offset
    // to compare with.
    ASSERT_TRUE(zone.isValid());
    const QString detail = TimeZoneSearch::detail(id, ZoneEntry::cityOf(id), c.date);
    // Both sides use offsetText, so this compares the offsets themselves. The way they are written
    // is covered by the offset table.
    EXPECT_TRUE(detail.endsWith(QStringLiteral(" · ") +
                                TimeZoneSearch::offsetText(zone.offsetFromUtc(c.date))))
        << detail.toStdString();
}

TEST_P(TimeZoneSearchTzdataTest, ZoneIsSearchable) {
    const QString id = QString::fromUtf8(GetParam().identifier);
    EXPECT_TRUE(ZoneEntry::isKnownZone(id));
    // The two iterators come from separate calls, so candidates() has to return the same list each
    // time and not a fresh copy.
    EXPECT_TRUE(
        std::any_of(TimeZoneSearch::candidates().begin(), TimeZoneSearch::candidates().end(),
                    [&](const TimeZoneSearch::Candidate &c) { return c.entry.identifier == id; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeZoneSearchTzdataTest, ::testing::ValuesIn(kTzdataCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimeZoneSearchTest, AbbreviationFollowsTheSystemsDaylightSaving) {
    const QString id = QStringLiteral("America/Mexico_City");
    const auto got = TimeZoneSearch::candidate(id, QStringLiteral("en_US"), kSummer);
    ASSERT_TRUE(got.has_value());
    ASSERT_FALSE(got->names.isEmpty());
    // Taken from the system's rules for that date: tzdata without Mexican daylight saving gives
    // CST, older data gives CDT.
    const QString expected = QTimeZone(id.toUtf8()).isDaylightTime(kSummer) ? QStringLiteral("CDT")
                                                                            : QStringLiteral("CST");
    // The abbreviation, when there is one, is the last of the names.
    EXPECT_EQ(got->names.last(), expected);
}

struct SearchCase {
    const char *name;
    const char *query;
    // Applied after ranking: "new" with a limit of 2 keeps the two best matches, and 0 gives none.
    qsizetype limit;
    std::vector<std::string> firstIDs; // the results start with these, in this order
    std::optional<size_t> count;       // when set, the exact number of results
};

// A query needs more than one letter once trimmed, and "e" with a combining accent is two code
// units but still one letter. Among equally good matches popular zones go first, then labels in
// order: for "new", New Orleans and New York come before New Salem, although S sorts before Y. A
// label starting with the query beats one that merely contains it, so Longyearbyen precedes
// Barcelona for "lon".
const SearchCase kSearchCases[] = {
    // Too short
    {"Empty", "", 8, {}, 0},
    {"OneLetterInSpaces", "  z\t ", 8, {}, 0},
    {"OneAccentedLetter", "é", 8, {}, 0},
    {"OneDecomposedLetter", "e\u0301", 8, {}, 0},
    {"LimitZero", "new", 0, {}, 0},
    // Ranks
    {"FoldedExactLabel", "ZÜRICH", 8, {"Europe/Zurich"}, std::nullopt},
    {"PrefixPopularAliasFirst",
     "new",
     8,
     {"America/Chicago|New Orleans", "America/New_York", "America/North_Dakota/New_Salem"},
     std::nullopt},
    {"WordOfLabel", "york", 8, {"America/New_York"}, 1},
    {"AliasByPrefix", "bos", 8, {"America/New_York|Boston"}, 1},
    {"AliasByExactLabel", "mumbai", 8, {"Asia/Kolkata|Mumbai"}, 1},
    {"TrimmedQuery", "  kolkata\t", 8, {"Asia/Kolkata"}, 1},
    {"LabelPrefixBeforeContains",
     "lon",
     8,
     {"Europe/London", "Arctic/Longyearbyen", "Europe/Madrid|Barcelona", "America/Blanc-Sablon",
      "America/Miquelon"},
     std::nullopt},
    {"RegionPopularFirstByLabel",
     "america",
     500,
     {"America/Anchorage", "America/Chicago", "America/Denver", "America/Los_Angeles",
      "America/Mexico_City", "America/New_York", "America/Phoenix", "America/Sao_Paulo",
      "America/Toronto"},
     std::nullopt},
    // De-duplication and limit
    {"AliasSameAsZoneKeptOnce", "melbourne", 8, {"Australia/Melbourne"}, 1},
    {"LimitCuts", "new", 2, {"America/Chicago|New Orleans", "America/New_York"}, 2},
    {"IdentifierIsNotSearched", "north_dakota", 8, {}, 0},
};

class TimeZoneSearchSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TimeZoneSearchSearchTest, FindsInRankOrder) {
    const SearchCase &c = GetParam();
    const std::vector<std::string> ids =
        idsOf(TimeZoneSearch::search(QString::fromUtf8(c.query), c.limit, kWinter));
    if (c.count) {
        EXPECT_EQ(ids.size(), *c.count);
    }
    // Must be fatal: with fewer results, the iterator arithmetic below would run past the end.
    ASSERT_GE(ids.size(), c.firstIDs.size());
    EXPECT_THAT(std::vector(ids.begin(), ids.begin() + c.firstIDs.size()),
                ElementsAreArray(c.firstIDs));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeZoneSearchSearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Compares whole matches, including the detail that idsOf drops. The detail is built with the
// alias's label, which is why it opens with "Boston time".
TEST(TimeZoneSearchTest, AliasDetailNamesItsZone) {
    EXPECT_THAT(TimeZoneSearch::search(QStringLiteral("bos"), 8, kWinter),
                ElementsAre(TimeZoneSearch::Match{
                    ZoneEntry{QStringLiteral("America/New_York"), QStringLiteral("Boston")},
                    QStringLiteral("Boston time · Eastern Time · GMT-5")}));
}

TEST(TimeZoneSearchTest, RegionMatchesStayUnderTheirRegion) {
    const QList<TimeZoneSearch::Match> matches =
        TimeZoneSearch::search(QStringLiteral("america"), 1000, kWinter);
    // Keeps the loop from passing on an empty or short list.
    ASSERT_GT(matches.size(), 100);
    for (const TimeZoneSearch::Match &m : matches) {
        EXPECT_TRUE(m.entry.identifier.startsWith(QStringLiteral("America/")))
            << m.id().toStdString();
        // An alias would fail this: New Orleans is the label, but the city of America/Chicago is
        // Chicago.
        EXPECT_EQ(m.entry.label, m.entry.city()) << "aliases have no regions";
    }
}

TEST(TimeZoneSearchTest, CandidatesAreLocationsThenAliases) {
    const QList<TimeZoneSearch::Candidate> &all = TimeZoneSearch::candidates();
    QStringList ids;
    for (const TimeZoneSearch::Candidate &c : all)
        ids.append(c.entry.id());
    EXPECT_TRUE(ids.contains(QStringLiteral("Asia/Kolkata")));
    EXPECT_TRUE(ids.contains(QStringLiteral("America/Argentina/Buenos_Aires")));
    // Older alternative names and Etc zones are left out of the candidates, although detail()
    // still describes US/Eastern when given it directly.
    EXPECT_FALSE(ids.contains(QStringLiteral("US/Eastern")));
    EXPECT_FALSE(ids.contains(QStringLiteral("Etc/GMT+5")));
    EXPECT_FALSE(ids.contains(QStringLiteral("Asia/Calcutta")));

    const std::span<const TimeZoneSearch::CityAlias> aliases = TimeZoneSearch::cityAliases();
    // Holds only if there are locations besides the aliases, and it keeps the index below from
    // going negative.
    ASSERT_GT(all.size(), qsizetype(aliases.size()));
    for (size_t i = 0; i < aliases.size(); ++i) {
        // Aliases fill the end of the list in table order. With 43 aliases among 400 candidates,
        // alias 0 would be at 400 - 43 + 0 = 357.
        const TimeZoneSearch::Candidate &c =
            all[all.size() - qsizetype(aliases.size()) + qsizetype(i)];
        EXPECT_EQ(c.entry, (ZoneEntry{aliases[i].identifier, aliases[i].city}));
        // Without names or regions an alias can be found by its label alone, so a search for
        // "america" does not bring up Boston.
        EXPECT_THAT(c.names, IsEmpty());
        EXPECT_THAT(c.regions, IsEmpty());
    }
}

TEST(TimeZoneSearchTest, FixedTables) {
    const std::span<const TimeZoneSearch::CityAlias> aliases = TimeZoneSearch::cityAliases();
    // Size and positions are pinned, so adding, removing or reordering aliases means updating this
    // test. The check is fatal because aliases[17] is read below.
    ASSERT_EQ(aliases.size(), 43u);
    EXPECT_EQ(aliases.front(), (TimeZoneSearch::CityAlias{QStringLiteral("Atlanta"),
                                                          QStringLiteral("America/New_York")}));
    EXPECT_EQ(aliases[17], (TimeZoneSearch::CityAlias{QStringLiteral("New Orleans"),
                                                      QStringLiteral("America/Chicago")}));
    EXPECT_EQ(aliases.back(), (TimeZoneSearch::CityAlias{QStringLiteral("Abu Dhabi"),
                                                         QStringLiteral("Asia/Dubai")}));
    EXPECT_EQ(TimeZoneSearch::popularZones().size(), 21);
    // Each popular identifier has to be a known zone, so a misspelled one shows up here.
    for (const QString &id : TimeZoneSearch::popularZones())
        EXPECT_TRUE(ZoneEntry::isKnownZone(id)) << id.toStdString();
}

struct CandidateCase {
    const char *name;
    const char *identifier;
    QDateTime at;
    // Empty when the identifier names no known zone and no candidate can be built.
    std::optional<TimeZoneSearch::Candidate> want;
};

// Names run from the general name to the standard name and then the abbreviation for the date, so
// EST turns into EDT in summer while the others stay. Buenos Aires has no abbreviation entry, so
// its last name is a long one. Regions are the identifier's parts before the city:
// America/Argentina/Buenos_Aires gives America and Argentina.
const CandidateCase kCandidateCases[] = {
    {"WinterAbbreviation", "America/New_York", kWinter,
     TimeZoneSearch::Candidate{ZoneEntry{"America/New_York", "New York"},
                               {"Eastern Time", "Eastern Standard Time", "EST"},
                               {"America"}}},
    {"SummerAbbreviation", "America/New_York", kSummer,
     TimeZoneSearch::Candidate{ZoneEntry{"America/New_York", "New York"},
                               {"Eastern Time", "Eastern Standard Time", "EDT"},
                               {"America"}}},
    {"NestedRegions", "America/Argentina/Buenos_Aires", kWinter,
     TimeZoneSearch::Candidate{ZoneEntry{"America/Argentina/Buenos_Aires", "Buenos Aires"},
                               {"Argentina Standard Time", "Argentina Standard Time"},
                               {"America", "Argentina"}}},
    {"UnknownZone", "Mars/Olympus", kWinter, std::nullopt},
};

class TimeZoneSearchCandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(TimeZoneSearchCandidateTest, BuildsCandidate) {
    const CandidateCase &c = GetParam();
    const auto got =
        TimeZoneSearch::candidate(QString::fromUtf8(c.identifier), QStringLiteral("en_US"), c.at);
    // Fatal, because want is dereferenced below on the strength of got having a value.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    // Both are empty at this point, so there is nothing left to compare.
    if (!got) return;
    EXPECT_EQ(got->entry, c.want->entry);
    EXPECT_EQ(got->names, c.want->names);
    EXPECT_EQ(got->regions, c.want->regions);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeZoneSearchCandidateTest, ::testing::ValuesIn(kCandidateCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
