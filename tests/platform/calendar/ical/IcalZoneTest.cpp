/*
 * Checks how a TZID becomes a time zone, in three stages. Definitions of zones the system already
 * knows are cut from the text before parsing, names as calendar programs write them are matched to
 * system zones, and a definition of the file's own is parsed by libical and then resolved from the
 * component tree. The cases also fix what must be left alone or refused: ambiguous definitions,
 * names without a certain match, and rules that would expand into too many changes.
 */
#include "platform/calendar/ical/IcalZone.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

// A calendar as producers write it: the definition of a zone, then an event in it.
const QByteArray kHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n";
// Also closes the VCALENDAR that kHead opens, so definitions placed between the two give a
// complete file.
const QByteArray kEvent = "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\n"
                          "DTSTART;TZID=Europe/Berlin:20240305T140000\r\nSUMMARY:Review\r\n"
                          "END:VEVENT\r\nEND:VCALENDAR\r\n";

// The argument is inserted as it stands, without its final line end. A case can thus pass a folded
// name, a name with parameters, two TZID lines or a different property altogether.
QByteArray zone(const QByteArray &tzidLine) {
    return "BEGIN:VTIMEZONE\r\n" + tzidLine +
           "\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
           "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\n"
           "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

// Equal `zones` and `kept` mean that nothing is to be removed, for which the function must return
// no value instead of an identical text.
struct DefinitionCase {
    const char *name;
    QByteArray zones; // between the head and the event
    QByteArray kept;  // of those, what remains
};

class IcalZoneDefinitionsTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(IcalZoneDefinitionsTest, DropsOnlyWhatResolveWouldNeverRead) {
    const DefinitionCase &c = GetParam();
    const std::optional<QByteArray> lean =
        IcalZone::withoutSystemDefinitions(kHead + c.zones + kEvent);
    const QByteArray expected = kHead + c.kept + kEvent;
    if (c.kept == c.zones)
        EXPECT_FALSE(lean.has_value()) << lean.value_or("").constData();
    else
        EXPECT_EQ(lean.value_or("(unchanged)"), expected);
}

// A definition goes only if it is a complete one directly in the calendar, with a single TZID
// without parameters that names a system zone. In TwoKnownOneOwn the first and third of three
// definitions go and the one between them stays byte for byte.
const DefinitionCase kDefinitionCases[] = {
    {"Olson", zone("TZID:Europe/Berlin"), ""},
    {"VendorPrefix", zone("TZID:/mozilla.org/20050126_1/Europe/Berlin"), ""},
    {"WindowsName", zone("TZID:W. Europe Standard Time"), ""},
    {"FoldedAndLowerCase",
     zone("tzid:Europe/\r\n Berlin").replace("BEGIN:VTIMEZONE", "begin:vtimezone"), ""},
    {"OwnZoneKept", zone("TZID:Island Standard Time"), zone("TZID:Island Standard Time")},
    {"TwoKnownOneOwn",
     zone("TZID:Europe/Berlin") + zone("TZID:Island Standard Time") + zone("TZID:America/New_York"),
     zone("TZID:Island Standard Time")},
    {"NameWithParametersKept", zone("TZID;X-VENDOR=1:Europe/Berlin"),
     zone("TZID;X-VENDOR=1:Europe/Berlin")},
    {"TwoNamesKept", zone("TZID:Europe/Berlin\r\nTZID:Island Standard Time"),
     zone("TZID:Europe/Berlin\r\nTZID:Island Standard Time")},
    {"NoNameKept", zone("X-LIC-LOCATION:Europe/Berlin"), zone("X-LIC-LOCATION:Europe/Berlin")},
    {"InsideAnEventKept", "BEGIN:VEVENT\r\n" + zone("TZID:Europe/Berlin") + "END:VEVENT\r\n",
     "BEGIN:VEVENT\r\n" + zone("TZID:Europe/Berlin") + "END:VEVENT\r\n"},
    {"EndedByAnotherComponentKept",
     "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nEND:STANDARD\r\nEND:VEVENT\r\n",
     "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nEND:STANDARD\r\nEND:VEVENT\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IcalZoneDefinitionsTest, ::testing::ValuesIn(kDefinitionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IcalZoneDefinitions, AnUnendedDefinitionAndTextAfterANulAreLeftAlone) {
    const QByteArray unended = kHead + "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n";
    EXPECT_FALSE(IcalZone::withoutSystemDefinitions(unended).has_value());

    // libical stops at the NUL: what lies behind it is not its text, nor ours.
    QByteArray behindNul = kHead + zone("TZID:Europe/Berlin") + kEvent;
    // The NUL lands right behind the definition's last line. The definition is dropped as a known
    // zone and the event is cut off with the NUL, which leaves the head alone.
    behindNul.insert(kHead.size() + zone("TZID:Europe/Berlin").size(), '\0');
    const auto lean = IcalZone::withoutSystemDefinitions(behindNul);
    ASSERT_TRUE(lean.has_value());
    EXPECT_EQ(*lean, kHead);
}

// Names as Outlook and Exchange write them in a TZID, and the zone each stands for; none
// when the name must be read as the user's wall clock.
struct SystemNameCase {
    const char *name;
    const char *tzid;
    const char *zone;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; failures then show the case's name.
void PrintTo(const SystemNameCase &c, std::ostream *os) {
    *os << c.name;
}

class IcalZoneSystemNameTest : public ::testing::TestWithParam<SystemNameCase> {};

TEST_P(IcalZoneSystemNameTest, FindsTheZoneANameStandsFor) {
    const SystemNameCase &c = GetParam();
    const QTimeZone found = IcalZone::systemZone(QByteArray(c.tzid));
    if (*c.zone == '\0') {
        EXPECT_FALSE(found.isValid()) << found.id().constData();
        return;
    }
    ASSERT_TRUE(found.isValid());
    const QTimeZone want(c.zone);
    // Offsets are compared instead of ids, because different ids can stand for the same rules. A
    // winter and a summer date are both needed: Berlin is at +01:00 in January and +02:00 in July,
    // Sydney at +11:00 and +10:00, so a zone without the right summer time fails on one of them.
    for (const QDateTime &at : {QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                                QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC)})
        EXPECT_EQ(found.offsetFromUtc(at), want.offsetFromUtc(at))
            << found.id().constData() << " at " << at.toString(Qt::ISODate).toStdString();
}

// A display name is matched by its cities or region, but the offset in front must fit too: Berlin
// is never at -05:00, so that pairing finds no zone.
const SystemNameCase kSystemNameCases[] = {
    {"Olson", "Europe/Berlin", "Europe/Berlin"},
    {"WindowsId", "W. Europe Standard Time", "Europe/Berlin"},
    {"WindowsIdSouthern", "AUS Eastern Standard Time", "Australia/Sydney"},
    {"DisplayNameCities", "(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
     "Europe/Berlin"},
    {"DisplayNameOfARegion", "(UTC-05:00) Eastern Time (US & Canada)", "America/New_York"},
    {"DisplayNameHalfHour", "(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi", "Asia/Kolkata"},
    {"DisplayNameLaterCity", "(UTC+09:00) Osaka, Sapporo, Tokyo", "Asia/Tokyo"},
    {"DisplayNameOfOlderOutlook", "(GMT+10.00) Canberra / Melbourne / Sydney", "Australia/Sydney"},
    {"DisplayNameOfUtc", "(UTC) Coordinated Universal Time", "UTC"},
    {"DisplayNameTranslated", "(UTC+09:00) 大阪、札幌、東京", ""},
    {"CityWithAnotherOffset", "(UTC-05:00) Berlin", ""},
    {"CustomizedZone", "Customized Time Zone", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, IcalZoneSystemNameTest, ::testing::ValuesIn(kSystemNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A zone of the file's own as Exchange writes it, its standard time recurring by `rule`.
QByteArray customZone(const QByteArray &start, const QByteArray &rule) {
    // Only the standard part varies. The daylight part is the same for every case, from the last
    // Sunday of March at +02:00, so a refusal is due to the start or rule passed in.
    return kHead +
           "BEGIN:VTIMEZONE\r\nTZID:Customized Time Zone\r\nBEGIN:STANDARD\r\nDTSTART:" + start +
           "\r\nRRULE:" + rule +
           "\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
           "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
           "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
           "END:VCALENDAR\r\n";
}

struct OwnZoneCase {
    const char *name;
    QByteArray start;
    QByteArray rule;
    bool expanded;
};

class IcalZoneOwnDefinitionTest : public ::testing::TestWithParam<OwnZoneCase> {};

// libical expands a zone's parts from their start to the year asked: a part that changes
// the offset every minute would take minutes and gigabytes, and is not a zone.
TEST_P(IcalZoneOwnDefinitionTest, ExpandsOnlyPartsThatChangeAFewTimesAYear) {
    const OwnZoneCase &c = GetParam();
    const QByteArray text = customZone(c.start, c.rule);
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> root(
        icalparser_parse_string(text.constData()), &icalcomponent_free);
    ASSERT_TRUE(root);
    const IcalZone zone = IcalZone::resolve("Customized Time Zone", root.get());
    ASSERT_EQ(zone.isValid(), c.expanded);
    if (c.expanded) {
        // Noon on 1 July falls in the daylight part, at +02:00, hence 10:00 UTC. Had only the
        // standard part been applied, the result would be 11:00.
        EXPECT_EQ(zone.toUtc(QDate(2024, 7, 1), QTime(12, 0)),
                  QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
    }
}

// The frequency alone does not decide: TwentyDaysAYear is yearly and still refused for its 20
// changes a year. AsOldProducersWriteIt spells the last Sunday of October differently, as the one
// Sunday among days 25 to 31. NeverAgain asks for 30 February, a day that no year has.
const OwnZoneCase kOwnZoneCases[] = {
    {"AsExchangeWritesIt", "16011028T030000", "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10", true},
    {"AsOldProducersWriteIt", "19701025T030000",
     "FREQ=YEARLY;BYMONTH=10;BYDAY=SU;BYMONTHDAY=25,26,27,28,29,30,31", true},
    {"EveryMinute", "16010101T030000", "FREQ=MINUTELY", false},
    {"EverySecond", "19700101T000000", "FREQ=SECONDLY;BYSECOND=0,15,30,45", false},
    {"EveryHourFromYearOne", "00010101T000000", "FREQ=HOURLY", false},
    {"EveryDay", "19700101T000000", "FREQ=DAILY", false},
    {"TwentyDaysAYear", "19700101T000000",
     "FREQ=YEARLY;BYYEARDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", false},
    {"NeverAgain", "19700101T000000", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, IcalZoneOwnDefinitionTest, ::testing::ValuesIn(kOwnZoneCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each part is a real one, but a thousand of them from 1601 would be half a million changes.
TEST(IcalZoneOwnDefinition, ADefinitionOfAThousandYearlyPartsIsNotExpanded) {
    QByteArray parts;
    for (int i = 0; i < 1000; ++i)
        parts += "BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;"
                 "BYMONTH=10\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n";
    QByteArray text = customZone("16011028T030000", "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10");
    // Inserting before the daylight part keeps the copies side by side within the VTIMEZONE. With
    // the one customZone writes there are 1001 standard parts, each the same as in
    // AsExchangeWritesIt, where it is accepted; the limit must therefore hold for the definition
    // as a whole.
    text.insert(text.indexOf("BEGIN:DAYLIGHT"), parts);
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> root(
        icalparser_parse_string(text.constData()), &icalcomponent_free);
    ASSERT_TRUE(root);
    EXPECT_FALSE(IcalZone::resolve("Customized Time Zone", root.get()).isValid());
}

} // namespace
} // namespace tarvel
