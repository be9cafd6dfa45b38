/*
 * Checks how a zone entry, an identifier with a label, is turned into one stored string and read
 * back, and how a city name is taken from an identifier. Tables of cases drive the parameterized
 * suites: one calls cityOf, one writes entries with id() and passes the result to initStoredID,
 * and one gives initStoredID raw text, both valid and malformed. Separate tests cover equality and
 * the empty label, which comes back from storage changed.
 */
#include "core/zones/ZoneEntry.h"

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to be in the global
// namespace, where QString is declared.
void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tarvel {

void PrintTo(const ZoneEntry &entry, std::ostream *os) {
    *os << '{' << entry.identifier.toStdString() << ", " << entry.label.toStdString() << '}';
}

namespace {

struct CityCase {
    const char *name;
    const char *identifier;
    const char *city;
};

// An identifier with no non-empty component comes back whole: "//" stays "//", while
// "Europe/Paris/" skips the empty last part and gives "Paris".
const CityCase kCityCases[] = {
    {"LastComponent", "Europe/Paris", "Paris"},
    {"UnderscoreIsSpace", "America/Los_Angeles", "Los Angeles"},
    {"ThreeComponents", "America/North_Dakota/New_Salem", "New Salem"},
    {"NoSlash", "UTC", "UTC"},
    {"TrailingSlashSkipped", "Europe/Paris/", "Paris"},
    {"OnlySlashes", "//", "//"},
};

class ZoneEntryCityTest : public ::testing::TestWithParam<CityCase> {};

TEST_P(ZoneEntryCityTest, IsLastNonEmptyComponent) {
    EXPECT_EQ(ZoneEntry::cityOf(QString::fromUtf8(GetParam().identifier)),
              QString::fromUtf8(GetParam().city));
}

// The case name becomes part of the test's name, so it has to be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ZoneEntryCityTest, ::testing::ValuesIn(kCityCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct StoredCase {
    const char *name;
    const char *identifier;
    const char *label;
    const char *stored;
};

// The label is stored only when it differs from the identifier's city: "New York" is left out for
// America/New_York, "Boston" is added after a bar. Bars inside a label are written as they are.
const StoredCase kStoredCases[] = {
    {"LabelIsCity", "America/New_York", "New York", "America/New_York"},
    {"OwnLabel", "America/New_York", "Boston", "America/New_York|Boston"},
    {"LabelWithBar", "Asia/Kolkata", "Home|Office", "Asia/Kolkata|Home|Office"},
    {"AliasIdentifier", "US/Eastern", "Eastern", "US/Eastern"},
};

class ZoneEntryStoredTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(ZoneEntryStoredTest, WritesStoredForm) {
    const ZoneEntry entry{QString::fromUtf8(GetParam().identifier),
                          QString::fromUtf8(GetParam().label)};
    EXPECT_EQ(entry.id(), QString::fromUtf8(GetParam().stored));
}

TEST_P(ZoneEntryStoredTest, ReadsItBack) {
    const ZoneEntry entry{QString::fromUtf8(GetParam().identifier),
                          QString::fromUtf8(GetParam().label)};
    // An empty optional never equals an entry, so a refused string fails here too.
    EXPECT_EQ(ZoneEntry::initStoredID(entry.id()), entry);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneEntryStoredTest, ::testing::ValuesIn(kStoredCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ReadCase {
    const char *name;
    const char *stored;
    // Empty when the stored text must be refused, otherwise the expected identifier and label.
    std::optional<std::pair<const char *, const char *>> want;
};

// Leading bars are dropped first, then the first remaining bar splits the text. "Europe/Paris||B"
// therefore gives the label "|B", and "||Home" leaves "Home" as the identifier, which is refused
// as no zone.
const ReadCase kReadCases[] = {
    // Valid
    {"Identifier", "Europe/Paris", std::pair{"Europe/Paris", "Paris"}},
    {"EmptyLabelGivesCity", "Europe/Paris|", std::pair{"Europe/Paris", "Paris"}},
    {"LabelKeepsLaterBars", "Asia/Kolkata|Home|Office", std::pair{"Asia/Kolkata", "Home|Office"}},
    {"DoubleBarKeepsSecond", "Europe/Paris||B", std::pair{"Europe/Paris", "|B"}},
    {"LeadingBarsDropped", "|Europe/Paris|Home", std::pair{"Europe/Paris", "Home"}},
    {"AliasAccepted", "US/Eastern", std::pair{"US/Eastern", "Eastern"}},
    // Malformed
    {"Empty", "", std::nullopt},
    {"LoneBar", "|", std::nullopt},
    {"OnlyBars", "|||", std::nullopt},
    {"UnknownZone", "Mars/Olympus", std::nullopt},
    {"UnknownZoneWithLabel", "Mars/Olympus|Base", std::nullopt},
    {"BarsThenUnknown", "||Home", std::nullopt},
    {"CustomOffsetIsNoZone", "GMT+5:00", std::nullopt},
    {"UnknownStandIn", "Etc/Unknown", std::nullopt},
    {"WordIsNoZone", "Home", std::nullopt},
    {"PathOutOfTheZoneFolder", "../../../etc/passwd", std::nullopt},
    {"ZoneFolderIsNoZone", "America", std::nullopt},
    // Newer than the tables built into ICU
    {"ZoneAddedSince", "America/Ciudad_Juarez",
     std::pair{"America/Ciudad_Juarez", "Ciudad Juarez"}},
};

class ZoneEntryReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ZoneEntryReadTest, ReadsAsStored) {
    const std::optional<ZoneEntry> got =
        ZoneEntry::initStoredID(QString::fromUtf8(GetParam().stored));
    if (!GetParam().want) {
        EXPECT_EQ(got, std::nullopt);
        return;
    }
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->identifier, QString::fromUtf8(GetParam().want->first));
    EXPECT_EQ(got->label, QString::fromUtf8(GetParam().want->second));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneEntryReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZoneEntryTest, EmptyLabelIsStoredWithBarAndReadAsCity) {
    // An empty label differs from the city "Berlin", so the bar is written, but reading fills in
    // the city. The entry read back is not equal to the one written, which is why this case can't
    // be a row of kStoredCases.
    const ZoneEntry entry{QStringLiteral("Europe/Berlin"), QString()};
    EXPECT_EQ(entry.id(), QStringLiteral("Europe/Berlin|"));
    EXPECT_EQ(ZoneEntry::initStoredID(entry.id()),
              (ZoneEntry{QStringLiteral("Europe/Berlin"), QStringLiteral("Berlin")}));
}

TEST(ZoneEntryTest, EqualWhenBothFieldsAreEqual) {
    const ZoneEntry a{QStringLiteral("Europe/Paris"), QStringLiteral("Paris")};
    EXPECT_EQ(a, (ZoneEntry{QStringLiteral("Europe/Paris"), QStringLiteral("Paris")}));
    EXPECT_NE(a, (ZoneEntry{QStringLiteral("Europe/Paris"), QStringLiteral("Home")}));
    EXPECT_NE(a, (ZoneEntry{QStringLiteral("Europe/Berlin"), QStringLiteral("Paris")}));
}

} // namespace
} // namespace tarvel
