#include "core/calendar/CalendarSet.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

const QUuid kID = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));

TEST(CalendarSetTest, EncodesKeysInOrderWithUpperCaseIds) {
    const QList<CalendarSet> sets{
        {kID, QStringLiteral("Work"), {QStringLiteral("cal-1"), QStringLiteral("cal-2")}},
        {kID, QStringLiteral("Everything"), {}},
    };
    EXPECT_EQ(CalendarSet::encodeList(sets),
              QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Work",)"
                         R"("calendarIDs":["cal-1","cal-2"]},)"
                         R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Everything",)"
                         R"("calendarIDs":[]}])"));
    EXPECT_EQ(CalendarSet::encodeList({}), QByteArray("[]"));
}

TEST(CalendarSetTest, RoundTripsAwkwardTexts) {
    const QList<CalendarSet> sets{
        {QUuid::createUuid(),
         QStringLiteral("\"Q\" \\ / \n\t\r\x01 Zoë 日本 \U0001F600"),
         {QStringLiteral("a\"b"), QString()}},
        {QUuid::createUuid(), QString(), {QStringLiteral("x")}},
    };
    const std::optional<QByteArray> json = CalendarSet::encodeList(sets);
    ASSERT_TRUE(json);
    EXPECT_EQ(CalendarSet::decodeList(*json), sets);
}

TEST(CalendarSetTest, UnpairedSurrogateFailsToEncode) {
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("x");
    EXPECT_FALSE(CalendarSet::encodeList({{kID, lone, {}}}).has_value());
    EXPECT_FALSE(CalendarSet::encodeList({{kID, QStringLiteral("ok"), {QString(QChar(0xDE00))}}})
                     .has_value());
}

struct DecodeCase {
    const char *name;
    QByteArray json;
    std::optional<qsizetype> count; // none: the whole list is rejected
};

class CalendarSetDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CalendarSetDecode, ReadsAllOrNothing) {
    const std::optional<QList<CalendarSet>> sets = CalendarSet::decodeList(GetParam().json);
    ASSERT_EQ(sets.has_value(), GetParam().count.has_value());
    if (sets) {
        EXPECT_EQ(sets->size(), *GetParam().count);
    }
}

#define SET(id, rest) "{\"id\":\"" id "\"," rest "}"
#define GOOD_ID "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"

const DecodeCase kDecodeCases[] = {
    // Valid
    {"Empty", "[]", 0},
    {"One", "[" SET(GOOD_ID, R"("name":"A","calendarIDs":["x"])") "]", 1},
    {"ExtraKeyIgnored", "[" SET(GOOD_ID, R"("name":"A","calendarIDs":[],"colour":"red")") "]", 1},
    {"LowerCaseId",
     "[" SET("e621e1f8-c36c-495a-93fc-0c247a3e6e5f", R"("name":"A","calendarIDs":[])") "]", 1},
    {"KeysInAnyOrder", R"([{"calendarIDs":[],"name":"A","id":")" GOOD_ID R"("}])", 1},
    // Malformed
    {"MissingCalendarIDs", "[" SET(GOOD_ID, R"("name":"A")") "]", std::nullopt},
    {"OneBadAmongGood",
     "[" SET(GOOD_ID, R"("name":"A","calendarIDs":[])") "," SET(GOOD_ID, R"("name":"B")") "]",
     std::nullopt},
    {"MissingName", "[" SET(GOOD_ID, R"("calendarIDs":[])") "]", std::nullopt},
    {"NameNotText", "[" SET(GOOD_ID, R"("name":3,"calendarIDs":[])") "]", std::nullopt},
    {"CalendarIDNotText", "[" SET(GOOD_ID, R"("name":"A","calendarIDs":["x",1])") "]",
     std::nullopt},
    {"CalendarIDsNull", "[" SET(GOOD_ID, R"("name":"A","calendarIDs":null)") "]", std::nullopt},
    {"IdNotUuid", "[" SET("work", R"("name":"A","calendarIDs":[])") "]", std::nullopt},
    {"IdWithBraces",
     "[" SET("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", R"("name":"A","calendarIDs":[])") "]",
     std::nullopt},
    {"ElementNotObject", R"(["A"])", std::nullopt},
    {"TopLevelObject",
     "{"
     R"("id":")" GOOD_ID R"(","name":"A","calendarIDs":[]})",
     std::nullopt},
    {"NotJson", "[{", std::nullopt},
    {"NoBytes", "", std::nullopt},
};

#undef SET
#undef GOOD_ID

INSTANTIATE_TEST_SUITE_P(Cases, CalendarSetDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct UuidCase {
    const char *name;
    QString text;
    bool valid;
};

class CalendarSetUuid : public ::testing::TestWithParam<UuidCase> {};

TEST_P(CalendarSetUuid, ReadsOnlyTheStandardForm) {
    const std::optional<QUuid> uuid = CalendarSet::parseUuid(GetParam().text);
    ASSERT_EQ(uuid.has_value(), GetParam().valid);
    if (uuid) {
        EXPECT_EQ(CalendarSet::uuidText(*uuid), GetParam().text.toUpper());
    }
}

const UuidCase kUuidCases[] = {
    {"UpperCase", QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), true},
    {"LowerCase", QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), true},
    {"Nil", QStringLiteral("00000000-0000-0000-0000-000000000000"), true},
    {"Braces", QStringLiteral("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"), false},
    {"NoHyphens", QStringLiteral("E621E1F8C36C495A93FC0C247A3E6E5F"), false},
    {"HyphenMisplaced", QStringLiteral("E621E1F-8C36C-495A-93FC-0C247A3E6E5F"), false},
    {"NotHex", QStringLiteral("G621E1F8-C36C-495A-93FC-0C247A3E6E5F"), false},
    {"Empty", QString(), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CalendarSetUuid, ::testing::ValuesIn(kUuidCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CalendarSetTest, EqualityComparesAllFieldsInOrder) {
    const CalendarSet set{kID, QStringLiteral("A"), {QStringLiteral("x"), QStringLiteral("y")}};
    EXPECT_EQ(set,
              (CalendarSet{kID, QStringLiteral("A"), {QStringLiteral("x"), QStringLiteral("y")}}));
    EXPECT_NE(set,
              (CalendarSet{kID, QStringLiteral("A"), {QStringLiteral("y"), QStringLiteral("x")}}));
    EXPECT_NE(set, (CalendarSet{kID, QStringLiteral("B"), set.calendarIDs}));
    EXPECT_NE(set, (CalendarSet{QUuid::createUuid(), QStringLiteral("A"), set.calendarIDs}));
}

TEST(CalendarSetTest, NewSetGetsAFreshId) {
    const CalendarSet a;
    const CalendarSet b;
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
}

} // namespace
} // namespace tarvel
