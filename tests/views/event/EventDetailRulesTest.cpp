/*
 * Checks the wording rules of the event pop-up by calling static functions of EventDetailPopover
 * and EventDetailRows, so no window is needed. Small builders make the dates, events and
 * participants, and tables of cases pair an input with its exact text. One fixed time zone and one
 * calendar serve all the dates, which keeps the results free of the machine's own settings. Some
 * tests change a single Event step by step, so their expectations depend on the order of the
 * statements.
 */
#include "views/event/EventDetailPopover.h"
#include "views/event/EventDetailRows.h"

#include "QtTestPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

const QTimeZone kNewYork("America/New_York");
// The en_US locale gives the English day and month names and the 12-hour clock that the expected
// strings spell out.
const UserCalendar kCalendar(kNewYork, Qt::Sunday, QStringLiteral("en_US"));

// The year is fixed because the expected weekdays depend on it: in 2026, Jan 7 is a Wednesday and
// Mar 8 is the Sunday on which New York moves its clocks forward.
QDateTime ny(int month, int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), kNewYork);
}

// ICU writes a narrow no-break space before AM and PM.
QString us(QString text) {
    // The match includes the ordinary space, which is the part replaced, so the cases below can be
    // typed with plain spaces.
    return text.replace(QStringLiteral(" AM"), QStringLiteral("\u202FAM"))
        .replace(QStringLiteral(" PM"), QStringLiteral("\u202FPM"));
}

// Sets the two ends and nothing else; a test that wants an all-day event sets that flag
// afterwards.
Event timed(const QDateTime &start, const QDateTime &end) {
    Event event;
    event.setStartDate(start);
    event.setEndDate(end);
    return event;
}

Participant person(const QString &name, const QString &url, bool me = false,
                   ParticipantStatus status = ParticipantStatus::unknown) {
    // The braces fill Participant by position, so this depends on the order of its fields.
    return Participant{name, QUrl(url), me, status};
}

TEST(EventDetailRules, DurationCutsMinutesAndSpacesHours) {
    // Hours are not rolled into days: 1501 minutes is 25 × 60 + 1 and reads "25h 1m". Zero minutes
    // are dropped after whole hours, but a length of zero still reads "0m".
    const std::pair<qint64, const char *> cases[] = {
        {0, "0m"},   {45, "45m"},    {59, "59m"},      {60, "1h"},
        {120, "2h"}, {90, "1h 30m"}, {1501, "25h 1m"},
    };
    for (const auto &[minutes, text] : cases)
        EXPECT_EQ(EventDetailPopover::durationText(minutes), QString::fromUtf8(text)) << minutes;
}

TEST(EventDetailRules, TimeLineForTimedAndAllDayEvents) {
    struct Case {
        Event event;
        QString expected;
    };
    // An all-day event can end at 23:59:59 on its last day or at midnight of the next. Both forms
    // must read as Jan 7 alone, so a closing midnight does not add a day.
    Event oneDay = timed(ny(1, 7, 0), ny(1, 7, 23, 59, 59));
    oneDay.setAllDay(true);
    Event oneDayAtMidnight = timed(ny(1, 7, 0), ny(1, 8, 0));
    oneDayAtMidnight.setAllDay(true);
    Event threeDays = timed(ny(1, 7, 0), ny(1, 9, 23, 59, 59));
    threeDays.setAllDay(true);
    // Seconds are cut, not rounded: 9:00:00 to 9:45:59 gives 45m. As soon as a timed event ends on
    // another date, even exactly at midnight, both dates are written out and the length is left
    // off.
    const Case cases[] = {
        {oneDay, QStringLiteral("Wed, Jan 7 · All day")},
        {oneDayAtMidnight, QStringLiteral("Wed, Jan 7 · All day")},
        {threeDays, QStringLiteral("Wed, Jan 7 – Fri, Jan 9 · All day")},
        {timed(ny(1, 7, 9), ny(1, 7, 9)), us("Wed, Jan 7 · 9:00 AM – 9:00 AM (0m)")},
        {timed(ny(1, 7, 9), ny(1, 7, 9, 45, 59)), us("Wed, Jan 7 · 9:00 AM – 9:45 AM (45m)")},
        {timed(ny(1, 7, 9), ny(1, 7, 10, 0, 30)), us("Wed, Jan 7 · 9:00 AM – 10:00 AM (1h)")},
        {timed(ny(1, 7, 9), ny(1, 7, 10, 30)), us("Wed, Jan 7 · 9:00 AM – 10:30 AM (1h 30m)")},
        {timed(ny(1, 7, 23), ny(1, 8, 0)), us("Wed, Jan 7 11:00 PM – Thu, Jan 8 12:00 AM")},
        {timed(ny(1, 7, 21), ny(1, 8, 1)), us("Wed, Jan 7 9:00 PM – Thu, Jan 8 1:00 AM")},
        // Across the spring change the length is what passes: 2h, not 3h.
        {timed(ny(3, 8, 1), ny(3, 8, 4)), us("Sun, Mar 8 · 1:00 AM – 4:00 AM (2h)")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EventDetailPopover::timeText(c.event, kCalendar), c.expected);
}

TEST(EventDetailRules, ResponseWordIsTheFirstCurrentUsersUnlessTheyOrganize) {
    Event event;
    event.setCalendar(std::make_shared<Calendar>(Calendar{"c", "Work", "#FF0000", true, {}, {}}));
    EXPECT_EQ(EventDetailPopover::myResponse(event), std::nullopt);
    event.setOrganizer(person("Boss", "mailto:boss@example.com"));
    // Two attendees are marked as the current user. The one at index 1 comes first and wins, so
    // the answer is "Going" and the later refusal is ignored. The edits below rely on that same
    // index.
    event.setAttendees(
        {person("Boss", "mailto:boss@example.com"),
         person("Me", "mailto:me@example.com", true, ParticipantStatus::accepted),
         person("Me too", "mailto:me2@example.com", true, ParticipantStatus::declined)});
    EXPECT_EQ(EventDetailPopover::myResponse(event), QStringLiteral("Going"));
    event.setHasRecurrenceRules(true);
    // Every part after the calendar name carries its own leading dot.
    EXPECT_EQ(EventDetailPopover::metaTexts(event), (QStringList{"Work", "· Repeats", "· Going"}));

    // std::nullopt stands for a status that has no word, so no response is given.
    const std::pair<ParticipantStatus, std::optional<QString>> words[] = {
        {ParticipantStatus::pending, QStringLiteral("Not answered")},
        {ParticipantStatus::declined, QStringLiteral("Declined")},
        {ParticipantStatus::tentative, QStringLiteral("Maybe")},
        {ParticipantStatus::unknown, std::nullopt},
        {ParticipantStatus::delegated, std::nullopt},
        {ParticipantStatus::inProcess, std::nullopt},
    };
    for (const auto &[status, word] : words) {
        event.editItem().attendees[1].participantStatus = status;
        EXPECT_EQ(EventDetailPopover::myResponse(event), word) << int(status);
    }
    event.editItem().organizer->isCurrentUser = true;
    // The loop left this status at inProcess, which has no word anyway. Setting it back to
    // accepted makes sure that the organizer flag alone removes the response.
    event.editItem().attendees[1].participantStatus = ParticipantStatus::accepted;
    EXPECT_EQ(EventDetailPopover::myResponse(event), std::nullopt);
}

TEST(EventDetailRules, TitleAndEmptyCalendar) {
    Event event;
    EXPECT_EQ(EventDetailPopover::titleText(event), QStringLiteral("(No title)"));
    event.setTitle(QStringLiteral(""));
    EXPECT_EQ(EventDetailPopover::titleText(event), QString());
    // Without a calendar the list still has one entry, a null string, and is not empty.
    EXPECT_EQ(EventDetailPopover::metaTexts(event), QStringList{QString()});
}

TEST(EventDetailRowsRules, ParticipantNames) {
    struct Case {
        Participant participant;
        QString expected;
    };
    const Case cases[] = {
        {person("Ana Ruiz", "mailto:ana@example.com"), "Ana Ruiz"},
        {person("ana@example.com", "mailto:ana@example.com"), "ana@example.com"},
        {person("ana@old", "mailto:ana@new.example"), "ana@new.example"},
        {person(QString(), "mailto:bo@example.com"), "bo@example.com"},
        {person("x@y", "urn:uuid:1234"), "x@y"},
        {person(QStringLiteral(""), "urn:uuid:1234"), ""},
        {person(QString(), "urn:uuid:1234"), "urn:uuid:1234"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EventDetailRows::participantName(c.participant), c.expected);
}

TEST(EventDetailRowsRules, AlarmTexts) {
    // Offsets are in seconds, negative before the start. Less than a minute either way is "At
    // start", and -90 is cut to 1 minute. The largest unit that divides evenly is used: -5400 is
    // 90 min, not an hour and a half, and -90000 is 25 hr.
    const std::pair<double, const char *> cases[] = {
        {0, "At start"},          {-30, "At start"},          {30, "At start"},
        {-90, "1 min before"},    {-300, "5 min before"},     {600, "10 min after"},
        {-3600, "1 hr before"},   {-5400, "90 min before"},   {-7200, "2 hr before"},
        {-86400, "1 day before"}, {-172800, "2 days before"}, {-3660, "61 min before"},
        {-90000, "25 hr before"},
    };
    for (const auto &[offset, text] : cases)
        EXPECT_EQ(EventDetailRows::alarmDescription(Alarm{std::nullopt, offset}, kCalendar),
                  QString::fromUtf8(text))
            << offset;
    EXPECT_EQ(EventDetailRows::alarmsText({Alarm{std::nullopt, -600}, Alarm{std::nullopt, -86400}},
                                          kCalendar),
              QStringLiteral("10 min before, 1 day before"));
    // An alarm with its own date shows that date; its offset of 0 would otherwise read "At start".
    EXPECT_EQ(EventDetailRows::alarmDescription(Alarm{ny(1, 7, 9), 0}, kCalendar),
              us("Jan 7, 2026 at 9:00 AM"));
}

TEST(EventDetailRowsRules, AttendeeLimitAndWebLinks) {
    // Up to eight attendees need no extra line; beyond that the line counts the rest, as in 11 - 8
    // = 3.
    EXPECT_EQ(EventDetailRows::moreLine(8), std::nullopt);
    EXPECT_EQ(EventDetailRows::moreLine(9), QStringLiteral("and 1 more"));
    EXPECT_EQ(EventDetailRows::moreLine(11), QStringLiteral("and 3 more"));

    Event event;
    // Each call overwrites the URL of the one shared event, so no link carries over to the next
    // check.
    const auto web = [&](const QString &url, std::optional<QUrl> meeting = std::nullopt) {
        event.setURL(QUrl(url));
        return EventDetailRows::webLink(event, meeting);
    };
    EXPECT_EQ(web("https://example.com/agenda"), QUrl("https://example.com/agenda"));
    EXPECT_EQ(web("http://example.com"), QUrl("http://example.com"));
    EXPECT_EQ(web("ftp://example.com/file"), std::nullopt);
    // The scheme in any case, as it opens.
    EXPECT_EQ(web("HTTPS://example.com/Agenda"), QUrl("https://example.com/Agenda"));
    EXPECT_EQ(web("Http://example.com"), QUrl("http://example.com"));
    EXPECT_EQ(web("FTP://example.com/file"), std::nullopt);
    EXPECT_EQ(web(QString()), std::nullopt);
    const QUrl call("https://zoom.us/j/123");
    // A link equal to the meeting's own gives nothing, while a different one is still returned
    // beside it.
    EXPECT_EQ(web(call.toString(), call), std::nullopt);
    EXPECT_TRUE(web("https://example.com", call).has_value());

    EXPECT_EQ(EventDetailRows::organizerText(event), std::nullopt);
    event.setOrganizer(person("Boss", "mailto:boss@example.com"));
    // An organizer alone is not enough: the line appears once the event has attendees too.
    EXPECT_EQ(EventDetailRows::organizerText(event), std::nullopt);
    event.setAttendees({person("Boss", "mailto:boss@example.com")});
    EXPECT_EQ(EventDetailRows::organizerText(event), QStringLiteral("Organized by Boss"));
    event.editItem().organizer->isCurrentUser = true;
    EXPECT_EQ(EventDetailRows::organizerText(event), QStringLiteral("Organized by you"));
}

} // namespace
} // namespace tarvel
