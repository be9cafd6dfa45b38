/*
 * Checks how MeetingLinks picks one meeting link from an event's URL, location and notes, lists
 * the links in plain text, keeps cached answers apart, and hands links and launches to a
 * Workspace. Tables drive the parameterized suites: a row becomes one test, named by its first
 * field. Detection rows go through eventWith into link(), and linkText flattens the optional
 * result so that a missing link compares as plain text. The opening tests use RecordingWorkspace,
 * so nothing really opens and the test reads back what was requested. The last table checks
 * Workspace's own scheme rule.
 */
#include "core/calendar/MeetingLinks.h"

#include "RecordingWorkspace.h"

#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Makes a fresh identifier on every call but uses one fixed stamp, so two events built from equal
// texts differ only in identity. The cache key test relies on that: a difference in key must then
// come from the three text fields.
Event eventWith(const QString &url, const QString &location, const QString &notes) {
    Event event;
    event.setCalendarItemIdentifier(QUuid::createUuid().toString(QUuid::WithoutBraces));
    event.setURL(QUrl(url));
    event.setLocation(location);
    event.setNotes(notes);
    event.setLastModifiedDate(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
    return event;
}

// Compares links in Qt's default readable form, not the fully encoded one, so expected values must
// be written the way QUrl prints them, with the host in lower case. The "(none)" text can't be
// mistaken for a link in the tables.
std::string linkText(const std::optional<QUrl> &url) {
    return url ? url->toString().toStdString() : std::string("(none)");
}

// --- finding a link in real invitation texts

struct DetectCase {
    const char *name;
    const char *url;
    const char *location;
    const char *notes;
    const char *want; // "(none)" when no meeting link
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DetectCase. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(const DetectCase &c, std::ostream *os) {
    *os << c.name;
}

// The rows fix the search order: the URL field wins if it holds a meeting, then location, then
// notes, and within one text the earliest meeting link wins even when ordinary links come before
// it. A host written without a scheme gets http, and closing punctuation around a link is dropped,
// as in WherebyWithoutScheme and JitsiInParentheses. The "(none)" rows show that a known host
// isn't enough: the path must also look like a meeting, and a host that merely ends in the same
// letters doesn't count.
const DetectCase kDetectCases[] = {
    {"ZoomInvitationBody", "", "",
     "Hi there,\n\nAlex is inviting you to a scheduled Zoom meeting.\n\nJoin Zoom Meeting\n"
     "https://us02web.zoom.us/j/85551234567?pwd=aBcDeFgHiJkLmNoP.1\n\nMeeting ID: 855 5123 "
     "4567\nPasscode: 123456\n",
     "https://us02web.zoom.us/j/85551234567?pwd=aBcDeFgHiJkLmNoP.1"},
    {"GoogleMeetInLocationWithoutScheme", "", "meet.google.com/abc-defg-hij", "",
     "http://meet.google.com/abc-defg-hij"},
    {"GoogleMeetBodyInAngleBrackets", "", "",
     "Join with Google Meet: <https://meet.google.com/abc-defg-hij>\nOr dial: (US) +1 "
     "555-010-0199 PIN: 123456789#\nMore phone numbers: "
     "https://tel.meet/abc-defg-hij?pin=123456789",
     "https://meet.google.com/abc-defg-hij"},
    {"TeamsWorkInvitation", "", "Microsoft Teams Meeting",
     "________________________________________________________________________________\n"
     "Microsoft Teams meeting\nJoin on your computer, mobile app or room device\nClick here "
     "to join the meeting<https://teams.microsoft.com/l/meetup-join/"
     "19%3ameeting_NjA4ZTk5%40thread.v2/0?context=%7b%22Tid%22%3a%2272f9%22%7d>\nMeeting ID: "
     "123 456 789 012\nPasscode: aBc123\nDownload Teams<https://www.microsoft.com/microsoft-"
     "teams/download-app> | Join on the web<https://www.microsoft.com/microsoft-teams/join-a-"
     "meeting>\n",
     // Escapes come back in upper case, which means the same.
     "https://teams.microsoft.com/l/meetup-join/19%3Ameeting_NjA4ZTk5%40thread.v2/"
     "0?context=%7B%22Tid%22%3A%2272f9%22%7D"},
    {"TeamsNewMeetPath", "", "", "Join: https://teams.microsoft.com/meet/2345678901?p=abc",
     "https://teams.microsoft.com/meet/2345678901?p=abc"},
    {"TeamsPersonal", "", "", "https://teams.live.com/meet/9876543210123",
     "https://teams.live.com/meet/9876543210123"},
    {"WebexInvitation", "", "",
     "When it's time, join the Webex meeting here.\nMeeting number (access code): 2345 678 "
     "9012\nMeeting password: Abc123\n\nJoin meeting\n"
     "https://acme.webex.com/acme/j.php?MTID=m1234567890abcdef\n",
     "https://acme.webex.com/acme/j.php?MTID=m1234567890abcdef"},
    {"WherebyWithoutScheme", "", "Room: whereby.com/team-standup.", "",
     "http://whereby.com/team-standup"},
    {"JitsiInParentheses", "", "", "Backup room (https://meet.jit.si/TarvelWeekly).",
     "https://meet.jit.si/TarvelWeekly"},
    {"SlackHuddle", "", "", "https://app.slack.com/huddle/T012AB3C4/C0123456789",
     "https://app.slack.com/huddle/T012AB3C4/C0123456789"},
    {"GoToMeeting", "", "",
     "Please join my meeting from your computer.\n"
     "https://meet.goto.com/123456789\n",
     "https://meet.goto.com/123456789"},
    {"UrlFieldMeetingWins", "https://zoom.us/j/111", "https://meet.google.com/aaa-bbbb-ccc", "",
     "https://zoom.us/j/111"},
    {"UrlFieldWebPagePassedOver", "https://example.com/agenda", "",
     "Agenda at https://example.com/agenda\nJoin: https://zoom.us/j/222?pwd=x",
     "https://zoom.us/j/222?pwd=x"},
    {"LocationBeforeNotes", "", "https://zoom.us/j/333",
     "https://teams.microsoft.com/l/meetup-join/19%3a1", "https://zoom.us/j/333"},
    {"EarlierLinkInTextWins", "", "",
     "Docs: https://docs.example.com/x\nMain: https://whereby.com/main\nBackup: "
     "https://meet.jit.si/backup",
     "https://whereby.com/main"},
    {"MailtoInUrlFieldIsNoMeeting", "mailto:alex@zoom.us", "", "", "(none)"},
    {"MailAddressOnMeetingHostIsNoLink", "", "", "Questions: support@zoom.us", "(none)"},
    {"ZoomWithoutMarkerIsNoMeeting", "", "", "See https://zoom.us/pricing", "(none)"},
    {"ZoomRootIsNoMeeting", "", "", "https://zoom.us/", "(none)"},
    {"MeetRootIsNoMeeting", "", "", "https://meet.google.com/", "(none)"},
    {"TeamsWorkWithoutJoinPathIsNoMeeting", "", "", "https://teams.microsoft.com/l/chat/0/0",
     "(none)"},
    {"SlackWithoutHuddleIsNoMeeting", "", "", "https://app.slack.com/client/T1/C2", "(none)"},
    {"LookalikeHostIsNoMeeting", "", "", "https://evilzoom.us/j/123", "(none)"},
    {"OtherSchemeIsNoMeeting", "", "", "ftp://zoom.us/j/123", "(none)"},
    {"CapitalsStillMatch", "", "", "HTTPS://ACME.ZOOM.US/J/123", "https://acme.zoom.us/J/123"},
    {"NothingAtAll", "", "Room 4", "Bring slides.", "(none)"},
};

class MeetingLinksDetect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(MeetingLinksDetect, FindsTheFirstMeetingLink) {
    const auto &c = GetParam();
    const Event event = eventWith(QString::fromUtf8(c.url), QString::fromUtf8(c.location),
                                  QString::fromUtf8(c.notes));
    // The left side is a std::string, so the comparison with the char pointer is by content, not
    // by address.
    EXPECT_EQ(linkText(MeetingLinks::link(event)), c.want);
}

// The lambda turns the row's name into the last part of the test name, for example
// MeetingLinksTest/MeetingLinksDetect.FindsTheFirstMeetingLink/GoToMeeting. Names must therefore
// be unique within a table and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(MeetingLinksTest, MeetingLinksDetect, ::testing::ValuesIn(kDetectCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- the link finder itself

struct FindCase {
    const char *name;
    const char *text;
    // The complete result in text order; an empty list means that the text holds no link.
    std::vector<const char *> want;
};
void PrintTo(const FindCase &c, std::ostream *os) {
    *os << c.name;
}

// Unlike the detection table, these rows expect ordinary links and mail addresses too. The first
// row yields three results from one sentence: the comma and the full stop after them are dropped,
// the bare host gains http and the address gains mailto. A closing parenthesis stays when its
// opening one is inside the link, while JitsiInParentheses above loses the one that wraps the
// link. The dot in "2.0" doesn't make a host.
const FindCase kFindCases[] = {
    {"SchemeAndBareAndMail",
     "Go to https://a.example.com/x, or b.example.org/y; mail c@d.io.",
     {"https://a.example.com/x", "http://b.example.org/y", "mailto:c@d.io"}},
    {"WwwWithoutScheme", "www.example.com", {"http://www.example.com"}},
    {"MailtoKeepsItsScheme", "write mailto:x@example.com", {"mailto:x@example.com"}},
    {"BalancedParenthesesStay",
     "https://en.wikipedia.org/wiki/Foo_(bar)",
     {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
    {"NoLinks", "Meeting ID: 855 5123 4567, version 2.0", {}},
};

class MeetingLinksFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(MeetingLinksFind, FindsLinksInOrder) {
    std::vector<std::string> got;
    for (const QUrl &url : MeetingLinks::findLinks(QString::fromUtf8(GetParam().text)))
        got.push_back(url.toString().toStdString());
    // Copied into strings because comparing the char pointers themselves would compare addresses.
    std::vector<std::string> want(GetParam().want.begin(), GetParam().want.end());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(MeetingLinksTest, MeetingLinksFind, ::testing::ValuesIn(kFindCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each text repeats a two-character piece 100000 times, giving about 200000 characters that keep
// looking like the start of a host or an address. A matcher that rescans the rest from each
// position would need some 20 billion steps.
TEST(MeetingLinksTest, HostileTextsTakeLinearTime) {
    // Quadratic matching would take minutes on these; the test run's time limit catches it.
    const QString dotted = QStringLiteral("a.").repeated(100000);
    // Nothing follows the @, so this long run never becomes an address and the result must be
    // empty.
    const QString dashed = QStringLiteral("x-").repeated(100000) + u'@';
    // The dotted run gives no link of its own; the single result is the bare host after the space,
    // which must still be found behind it.
    EXPECT_EQ(MeetingLinks::findLinks(dotted + QStringLiteral(" zoom.us/j/1")).size(), 1);
    EXPECT_TRUE(MeetingLinks::findLinks(dashed).isEmpty());
}

// --- the cache

TEST(MeetingLinksTest, EventsSharingIdentityAndStampKeepTheirOwnLinks) {
    // A second file may copy a meeting's UID and LAST-MODIFIED, and an override often keeps
    // its master's stamp: neither may answer with the other's link.
    Event real = eventWith({}, {}, QStringLiteral("https://zoom.us/j/111"));
    // Copying keeps the identifier and the stamp, so the three events differ only in their notes.
    // A cache keyed by identity and stamp would give all of them the first answer.
    Event copy = real;
    copy.setNotes(QStringLiteral("https://zoom.us/j/666"));
    // A legal variable name: override is special only after a member function's declarator.
    Event override = real;
    override.setNotes(QStringLiteral("Moved; no call this time"));
    for (int pass = 0; pass < 2; ++pass) { // the second pass answers from the cache
        SCOPED_TRACE(pass);
        EXPECT_EQ(linkText(MeetingLinks::link(real)), "https://zoom.us/j/111");
        EXPECT_EQ(linkText(MeetingLinks::link(copy)), "https://zoom.us/j/666");
        // An event without a link must stay without one on the second pass as well, whatever was
        // stored for the other two.
        EXPECT_EQ(linkText(MeetingLinks::link(override)), "(none)");
    }
}

// Checks the key from both sides: it must ignore what can't change the answer, and must change
// with each field that can.
TEST(MeetingLinksTest, CacheKeyFollowsTheFieldsTheLinkIsFoundIn) {
    const Event base = eventWith(QStringLiteral("https://a.example/"), QStringLiteral("Room"),
                                 QStringLiteral("Notes"));
    Event restamped = base;
    restamped.setCalendarItemIdentifier(QStringLiteral("other"));
    restamped.setLastModifiedDate(restamped.lastModifiedDate().addDays(1));
    // Identity and stamp both differ here, yet the key is equal. This also gives the checks below
    // their meaning, since those events get new identifiers and would differ trivially if the key
    // contained them.
    EXPECT_EQ(MeetingLinks::cacheKey(restamped), MeetingLinks::cacheKey(base));

    // The first three events change one field each. The last one joins to the same text as the
    // base, "Room" plus "Notes" against "RoomNotes" plus nothing, so a key made by plain joining
    // would collide.
    const Event changed[] = {
        eventWith(QStringLiteral("https://b.example/"), QStringLiteral("Room"),
                  QStringLiteral("Notes")),
        eventWith(QStringLiteral("https://a.example/"), QStringLiteral("Room 2"),
                  QStringLiteral("Notes")),
        eventWith(QStringLiteral("https://a.example/"), QStringLiteral("Room"),
                  QStringLiteral("Notes.")),
        // The same characters split differently between the fields.
        eventWith(QStringLiteral("https://a.example/"), QStringLiteral("RoomNotes"), {}),
    };
    for (const Event &e : changed)
        EXPECT_NE(MeetingLinks::cacheKey(e), MeetingLinks::cacheKey(base))
            << e.location().toStdString() << " / " << e.notes().toStdString();
}

TEST(MeetingLinksTest, CacheIsBounded) {
    // Fill well past any bound a panel needs; the first event's answer is recomputed
    // rather than kept forever, and every answer stays right.
    Event first = eventWith({}, {}, QStringLiteral("https://zoom.us/j/1"));
    EXPECT_TRUE(MeetingLinks::link(first));
    // Each number gives different notes and therefore a new key, so this adds 10000 entries that
    // all have no link and pushes hard on whatever limit the cache has.
    for (int i = 0; i < 10000; ++i)
        (void)MeetingLinks::link(eventWith({}, {}, QString::number(i)));
    EXPECT_TRUE(MeetingLinks::link(first));
    // Same identifier and stamp with the notes gone: the link found just before must not come
    // back.
    first.setNotes(QString());
    EXPECT_FALSE(MeetingLinks::link(first));
}

// --- opening

struct ZoomCase {
    const char *name;
    const char *link;
    // Whether some application handles the zoommtg scheme; without one the web link is opened as
    // it is.
    bool appPresent;
    const char *opened;
};
void PrintTo(const ZoomCase &c, std::ostream *os) {
    *os << c.name;
}

// In the first row the host is kept, the digits after /j/ become confno, a non-empty pwd is
// carried over and uname is left behind. A link that doesn't fit that pattern is opened unchanged.
// The path check is case-sensitive here, although detection accepts a capital J: such a link still
// counts as a meeting but opens in its web form.
const ZoomCase kZoomCases[] = {
    {"JoinWithPassword", "https://us02web.zoom.us/j/85551234567?pwd=aBc.1&uname=x", true,
     "zoommtg://us02web.zoom.us/join?action=join&confno=85551234567&pwd=aBc.1"},
    {"JoinWithoutPassword", "https://zoom.us/j/123", true,
     "zoommtg://zoom.us/join?action=join&confno=123"},
    {"EmptyPasswordDropped", "https://zoom.us/j/123?pwd=", true,
     "zoommtg://zoom.us/join?action=join&confno=123"},
    {"PasswordNameIsCaseSensitive", "https://zoom.us/j/123?PWD=x", true,
     "zoommtg://zoom.us/join?action=join&confno=123"},
    {"NoApplication", "https://zoom.us/j/123?pwd=x", false, "https://zoom.us/j/123?pwd=x"},
    {"GovernmentHostUnchanged", "https://zoomgov.com/j/123", true, "https://zoomgov.com/j/123"},
    {"CapitalJNotRewritten", "https://zoom.us/J/123", true, "https://zoom.us/J/123"},
    {"PersonalRoomNotRewritten", "https://zoom.us/my/alex", true, "https://zoom.us/my/alex"},
};

class MeetingLinksOpen : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(MeetingLinksOpen, OpensTheZoomApplicationFormWhenPresent) {
    RecordingWorkspace workspace;
    if (GetParam().appPresent) workspace.handlerSchemes << QStringLiteral("zoommtg");
    MeetingLinks::open(QUrl(QString::fromUtf8(GetParam().link)), workspace);
    // Must be an ASSERT, because front() on an empty list is undefined. RecordingWorkspace drops
    // URLs with a refused scheme, so a count of one also shows that the scheme was accepted.
    ASSERT_EQ(workspace.opened.size(), 1);
    // The fully encoded form is compared, as it shows exactly which characters are escaped.
    EXPECT_EQ(workspace.opened.front().toString(QUrl::FullyEncoded).toStdString(),
              GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(MeetingLinksTest, MeetingLinksOpen, ::testing::ValuesIn(kZoomCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MeetingLinksTest, CalendarAndRemindersLaunchTheirApplications) {
    RecordingWorkspace workspace;
    MeetingLinks::openInCalendar(std::make_shared<Event>(), workspace);
    // A null event is accepted and launches the calendar just as a real one does.
    MeetingLinks::openInCalendar(nullptr, workspace);
    MeetingLinks::openCalendarApp(workspace);
    MeetingLinks::openRemindersApp(workspace);
    using App = Workspace::Application;
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(workspace.launched,
              (QList<App>{App::calendar, App::calendar, App::calendar, App::reminders}));
    EXPECT_TRUE(workspace.opened.isEmpty()) << "an event's file is never opened";
}

struct SchemeCase {
    const char *name;
    const char *scheme;
    bool allowed;
};
void PrintTo(const SchemeCase &c, std::ostream *os) {
    *os << c.name;
}

// The upper-case "HTTPS" row shows that case is ignored. Whatever isn't on the list is refused,
// including an empty scheme, which a URL without a scheme would report.
const SchemeCase kSchemeCases[] = {
    {"Http", "http", true},    {"Https", "HTTPS", true}, {"Mailto", "mailto", true},
    {"Zoom", "zoommtg", true}, {"File", "file", false},  {"Javascript", "javascript", false},
    {"Smb", "smb", false},     {"Empty", "", false},
};

class WorkspaceSchemes : public ::testing::TestWithParam<SchemeCase> {};

// Calls the static check directly, so no workspace object is needed. RecordingWorkspace::openURL
// applies the same check.
TEST_P(WorkspaceSchemes, OnlyWebMailAndMeetingSchemes) {
    EXPECT_EQ(Workspace::isAllowedScheme(QString::fromUtf8(GetParam().scheme)), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(MeetingLinksTest, WorkspaceSchemes, ::testing::ValuesIn(kSchemeCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
