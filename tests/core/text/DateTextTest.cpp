/*
 * Checks how a moment becomes display text and how strings are ordered for a locale. Template and
 * short-time texts take both zone and locale from a UserCalendar, while fixed patterns are given
 * just a zone. Three parameterized suites run over tables or lists of values, and the plain tests
 * cover short times, zone conversion and fixed patterns. Expected strings are exact down to
 * punctuation and the kind of space, so different locale data can change the outcome.
 */
#include "core/text/DateText.h"

#include "QtTestPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// ICU puts a narrow no-break space before the day period.
const QString kNarrowSpace = QStringLiteral("\u202F");

struct TemplateCase {
    // Becomes the test's suffix through the generator below, so it must be unique in the table and
    // hold just letters, digits and underscores.
    const char *name;
    const char *locale;
    // Names the wanted fields, not their order or punctuation: EEEMMMd gives "Wed, Mar 4" in en_US
    // but "Mi., 4. März" in de_DE.
    QString skeleton;
    QString want;
};

class DateTextTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(DateTextTemplate, FollowsTheLocalesPattern) {
    const QTimeZone zone("Europe/Berlin");
    const UserCalendar calendar(zone, Qt::Monday, QString::fromLatin1(GetParam().locale));
    const QDateTime moment(QDate(2026, 3, 4), QTime(14, 5), zone);
    EXPECT_EQ(DateText::fromTemplate(moment, GetParam().skeleton, calendar), GetParam().want);
}

const TemplateCase kTemplateCases[] = {
    {"ShortUS", "en_US", QStringLiteral("EEEMMMd"), QStringLiteral("Wed, Mar 4")},
    {"ShortGerman", "de_DE", QStringLiteral("EEEMMMd"), QStringLiteral("Mi., 4. März")},
    {"LongUS", "en_US", QStringLiteral("EEEE MMMM d"), QStringLiteral("Wednesday, March 4")},
    {"LongGerman", "de_DE", QStringLiteral("EEEE MMMM d"), QStringLiteral("Mittwoch, 4. März")},
    {"LongBritish", "en_GB", QStringLiteral("EEEE MMMM d"), QStringLiteral("Wednesday, 4 March")},
};

INSTANTIATE_TEST_SUITE_P(Cases, DateTextTemplate, ::testing::ValuesIn(kTemplateCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The locale picks the 12 or 24 hour clock. An ordinary space before PM would not compare equal.
TEST(DateTextTest, ShortTimeStyleFollowsTheLocale) {
    const QTimeZone zone("Europe/Berlin");
    const QDateTime moment(QDate(2026, 3, 4), QTime(14, 5), zone);
    EXPECT_EQ(DateText::shortTime(moment, UserCalendar(zone, Qt::Sunday, QStringLiteral("en_US"))),
              QStringLiteral("2:05") + kNarrowSpace + QStringLiteral("PM"));
    EXPECT_EQ(DateText::shortTime(moment, UserCalendar(zone, Qt::Monday, QStringLiteral("de_DE"))),
              QStringLiteral("14:05"));
}

TEST(DateTextTest, TextsAreInTheCalendarsZone) {
    // 23:30 UTC on the 3rd is 00:30 on the 4th in Berlin.
    const QDateTime moment(QDate(2026, 3, 3), QTime(23, 30), QTimeZone::utc());
    const UserCalendar berlin(QTimeZone("Europe/Berlin"), Qt::Monday, QStringLiteral("de_DE"));
    // The moment itself carries UTC, so "3. März" here would mean its own zone was used instead of
    // the calendar's.
    EXPECT_EQ(DateText::fromTemplate(moment, QStringLiteral("EEEMMMd"), berlin),
              QStringLiteral("Mi., 4. März"));
    EXPECT_EQ(DateText::shortTime(moment, berlin), QStringLiteral("00:30"));
}

TEST(DateTextTest, FixedPatternIgnoresTheUsersLocale) {
    const QTimeZone zone("America/New_York");
    const QDateTime moment(QDate(2026, 7, 9), QTime(21, 7), zone);
    EXPECT_EQ(DateText::fixed(moment, QStringLiteral("MMM d yyyy h:mma"), zone),
              QStringLiteral("Jul 9 2026 9:07PM"));
    // New York is four hours behind UTC in July, so 21:07 becomes 01:07 and the date moves on to
    // the 10th.
    EXPECT_EQ(DateText::fixed(moment, QStringLiteral("MMM d yyyy h:mma"), QTimeZone::utc()),
              QStringLiteral("Jul 10 2026 1:07AM"));
}

TEST(DateTextTest, FixedOffsetZoneKeepsItsOffset) {
    // Built from seconds east of UTC, so there are no daylight saving rules to apply: 12:00 plus
    // 3600 seconds is 13:00.
    const QTimeZone plusOne(3600);
    const QDateTime moment(QDate(2026, 7, 9), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(DateText::fixed(moment, QStringLiteral("H:mm"), plusOne), QStringLiteral("13:00"));
}

// Zones whose rules changed after ICU's built-in tables: the wall clock is the system's.
class DateTextTzdata : public ::testing::TestWithParam<const char *> {};

TEST_P(DateTextTzdata, WallClockIsTheSystemZones) {
    const QTimeZone zone(GetParam());
    const UserCalendar calendar(zone, Qt::Monday, QStringLiteral("en_US_POSIX"));
    // A day in each half of the year, so a zone with daylight saving is checked at both its
    // offsets.
    for (const QDate day : {QDate(2026, 1, 15), QDate(2026, 7, 15)}) {
        const QDateTime moment(day, QTime(12, 0), QTimeZone::utc());
        EXPECT_EQ(DateText::fixed(moment, QStringLiteral("yyyy-MM-dd HH:mm"), zone),
                  moment.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm")))
            << day.toString(Qt::ISODate).toStdString();
        // The skeleton Hm must come out zero-padded here: six hours west of UTC, noon reads 06:00,
        // not 6:00.
        EXPECT_EQ(DateText::fromTemplate(moment, QStringLiteral("Hm"), calendar),
                  moment.toTimeZone(zone).toString(QStringLiteral("HH:mm")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, DateTextTzdata,
    ::testing::Values("America/Mexico_City", "Asia/Almaty", "Africa/Cairo",
                      "America/Ciudad_Juarez"),
    [](const auto &info) {
        // GoogleTest does not accept a slash in a test name, so Asia/Almaty becomes Asia_Almaty.
        return QString::fromLatin1(info.param).replace(u'/', u'_').toStdString();
    });

struct CompareCase {
    const char *name;
    const char *locale;
    QString a;
    QString b;
    int sign; // -1: a first, 0: equal, 1: b first
};

class DateTextCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(DateTextCompare, SortsForTheLocaleIgnoringCase) {
    const CompareCase &c = GetParam();
    const int result = localizedCaseInsensitiveCompare(c.a, c.b, QString::fromLatin1(c.locale));
    // Reduces the result to its sign, since its size carries no meaning here: 7 gives 1 - 0 = 1
    // and -3 gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
}

// Case is ignored but accents are not. Ä sorts with A in German and after Z in Swedish, so the
// locale argument has to take effect. By code units "Zeta" would come before "alpha".
const CompareCase kCompareCases[] = {
    {"CaseIgnored", "en_US", QStringLiteral("home"), QStringLiteral("HOME"), 0},
    {"LowerBeforeUpperLetter", "en_US", QStringLiteral("alpha"), QStringLiteral("Beta"), -1},
    {"NotCodeUnitOrder", "en_US", QStringLiteral("Zeta"), QStringLiteral("alpha"), 1},
    {"UmlautSortsWithItsLetter", "de_DE", QStringLiteral("Äpfel"), QStringLiteral("Birne"), -1},
    {"AccentsStillCount", "en_US", QStringLiteral("resume"), QStringLiteral("résumé"), -1},
    {"SwedishUmlautAfterZ", "sv_SE", QStringLiteral("Ärlig"), QStringLiteral("Zebra"), 1},
    {"Numbered", "en_US", QStringLiteral("Home 1"), QStringLiteral("home 2"), -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, DateTextCompare, ::testing::ValuesIn(kCompareCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
