#include "platform/calendar/ical/IcalDocument.h"

#include "TempStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::TempStore;

QByteArray fixture(const char *name) {
    QFile file(TempStore::fixturePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class IcalDocumentProducers : public ::testing::TestWithParam<const char *> {};

// Files as calendar programs write them; libical spells some values its own way
// (durations, rules, quoting, lists split into lines), which is no change of content.
TEST_P(IcalDocumentProducers, FilesOfRealProducersCanBeEdited) {
    const QByteArray bytes = fixture(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    const auto document = IcalDocument::parse(bytes);
    EXPECT_TRUE(document) << document.error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IcalDocumentProducers,
    ::testing::Values("google-meeting.ics", "icloud-event.ics", "thunderbird-series.ics",
                      "invitation.ics", "weekly-series.ics", "alarms.ics", "all-day-multi.ics",
                      "todo-completed.ics", "todo-date-due.ics", "outlook-display-name-zone.ics",
                      "exchange-customized-zones.ics", "several-calendar-objects.ics"));

struct ContentCase {
    const char *name;
    const char *line; // added to a Google invitation's event
    bool editable;
};

void PrintTo(const ContentCase &c, std::ostream *os) {
    *os << c.name;
}

const ContentCase kContentCases[] = {
    // libical keeps the first value of a parameter only.
    {"TwoDelegates",
     "ATTENDEE;PARTSTAT=DELEGATED;DELEGATED-TO=\"mailto:b@example.com\",\"mailto:"
     "c@example.com\":mailto:a@example.com",
     false},
    {"TwoDelegators",
     "ATTENDEE;DELEGATED-FROM=\"mailto:a@example.com\",\"mailto:c@example.com\":"
     "mailto:b@example.com",
     false},
    {"TwoGroups",
     "ATTENDEE;MEMBER=\"mailto:team@example.com\",\"mailto:all@example.com\":mailto:"
     "d@example.com",
     false},
    {"TwoFeatures", "CONFERENCE;VALUE=URI;FEATURE=AUDIO,VIDEO:https://meet.example.com/x", false},
    // libical splits text lists at escaped commas too.
    {"CategoryWithComma", "CATEGORIES:Travel\\, Air,Home", false},
    {"ResourceWithComma", "RESOURCES:Projector\\, HD,Whiteboard", false},
    // ...and reads escapes in values it cannot know the type of.
    {"XValueWithComma", "X-ALT-DESC;FMTTYPE=text/html:<p>Budget\\, hiring</p>", false},
    {"XValueWithSemicolon", "X-EXAMPLE-ROOM:Building 4\\;Room 2", false},
    {"GeoBeyondSixDigits", "GEO:37.7955001;-122.3937", false},
    {"ColonEscapeInText", "COMMENT:Dial in\\: 555", false},
    // The same content in other spellings.
    {"OneValueEach", "ATTENDEE;DELEGATED-TO=\"mailto:b@example.com\":mailto:a@example.com", true},
    {"PlainCategories", "CATEGORIES:Travel,Home", true},
    {"CategoriesInLowerCase", "categories:Travel", true},
    {"QuotedName", "ATTENDEE;CN=\"Bob\";PARTSTAT=accepted:mailto:bob@example.com", true},
    {"NameWithComma", "ATTENDEE;CN=\"Lee, Bob\":mailto:bob@example.com", true},
    {"UnescapedCommaInText", "COMMENT:Bring slides, notes", true},
    {"XValueWithoutEscapes", "X-MICROSOFT-CDO-BUSYSTATUS:BUSY", true},
    {"DateList", "RDATE;VALUE=DATE:20260310,20260317", true},
    {"GeoOfSixDigits", "GEO:37.795500;-122.393700", true},
    {"PriorityWithZero", "PRIORITY:05", true},
    // libical drops an empty text and the blanks before a value.
    {"EmptyText", "LOCATION:", true},
    {"EmptyTextWithParameter", "COMMENT;LANGUAGE=en-US:", true},
    {"TextAfterBlanks", "COMMENT: \tBring slides", true},
    {"ListAfterBlanks", "CATEGORIES: Travel, Home", true},
    // A fold may fall anywhere, also in the line that opens a component.
    {"FoldedComponentStart",
     "BEGIN:VAL\r\n ARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:Soon\r\n"
     "END:VALARM",
     true},
};

class IcalDocumentContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(IcalDocumentContent, RefusesFilesLibicalWouldChange) {
    QByteArray bytes = fixture("google-meeting.ics");
    const qsizetype end = bytes.indexOf("END:VEVENT");
    ASSERT_GT(end, 0);
    bytes.insert(end, QByteArray(GetParam().line) + "\r\n");
    const auto document = IcalDocument::parse(bytes);
    EXPECT_EQ(document.has_value(), GetParam().editable)
        << (document ? "" : document.error().toStdString());
    if (!document) {
        EXPECT_EQ(document.error(), u"the file has parts that could not be kept");
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, IcalDocumentContent, ::testing::ValuesIn(kContentCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
