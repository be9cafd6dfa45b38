/*
 * Fills a temporary directory with account folders, calendar folders and one iCalendar file per
 * event or to-do, and returns the GeneratedStore that owns it. Folders are made first because
 * write() doesn't create them. Days, times and lengths come from one generator with a fixed seed,
 * so adding, removing or moving a draw changes the items after it. The other traits follow from an
 * item's index through remainders, which fixes how many items have each.
 */
#include "GeneratedStoreSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace tarvel::bench {

namespace {

// Summer time from the last Sunday in March to the last Sunday in October. iCalendar wants a
// definition for each TZID a file uses, so this goes into the files with zoned times.
const QByteArray kBerlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\n"
    "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
    "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
    "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\n"
    "TZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// The folder must exist already: a file that can't be opened is left out without an error.
void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Wall-clock time with no zone in it, so the property has to carry the TZID. The anchor gives
// 20250602T120000.
QByteArray local(const QDateTime &t) {
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

// The same instant in UTC, marked by the Z: the anchor, noon in Berlin summer time, gives
// 20250602T100000Z.
QByteArray utc(const QDateTime &t) {
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

} // namespace

std::unique_ptr<GeneratedStore> generateStore() {
    auto store = std::make_unique<GeneratedStore>();
    store->zone = QTimeZone("Europe/Berlin");
    store->root = store->dir.path() + QStringLiteral("/calendars");
    store->anchor = QDateTime(QDate(2025, 6, 2), QTime(12, 0), store->zone);
    const QDateTime periodStart = store->anchor.addYears(-1);
    // 1095 days, from 2 June 2024 to 2 June 2027. bounded() excludes its limit, so the last day
    // drawn is 1 June 2027.
    const qint64 periodDays = periodStart.daysTo(store->anchor.addYears(2));
    QRandomGenerator random(20250602);

    QStringList calendarFolders;
    QStringList calendarIds;
    for (int a = 0; a < GeneratedStore::accountCount; ++a) {
        const QString account = QStringLiteral("account%1").arg(a);
        const QString accountPath = store->root + u'/' + account;
        QDir().mkpath(accountPath);
        write(accountPath + QStringLiteral("/displayname"),
              QByteArray("Account ") + QByteArray::number(a));
        // The address of the attendee in the invitations below whose answer is still NEEDS-ACTION.
        write(accountPath + QStringLiteral("/addresses"), "me@example.com\n");
    }
    for (int c = 0; c < GeneratedStore::calendarCount; ++c) {
        // Calendars go round the accounts in turn: calendar07 lands in account1, as 7 % 3 is 1.
        // With 20 calendars the accounts get 7, 7 and 6.
        const QString account = QStringLiteral("account%1").arg(c % GeneratedStore::accountCount);
        const QString name = QStringLiteral("calendar%1").arg(c, 2, 10, QLatin1Char('0'));
        const QString path = store->root + u'/' + account + u'/' + name;
        QDir().mkpath(path);
        write(path + QStringLiteral("/displayname"),
              QByteArray("Calendar ") + QByteArray::number(c));
        write(path + QStringLiteral("/color"), "#3366CC\n");
        calendarFolders.append(path);
        calendarIds.append(account + u'/' + name);
    }

    for (int i = 0; i < GeneratedStore::eventCount; ++i) {
        const int calendar = i % GeneratedStore::calendarCount;
        // The last digit of the index decides: 0 is a series, 3 an all-day event, 1 or 6 an
        // invitation. So no event is two of these, and 10,000 events give 1,000, 1,000 and 2,000.
        const bool series = i % GeneratedStore::seriesEvery == 0;
        const bool allDay = !series && i % 10 == 3;
        const bool invitation = i % 5 == 1;
        const QByteArray uid = "generated-event-" + QByteArray::number(i) + "@example.com";
        const QDate day = periodStart.date().addDays(qint64(random.bounded(int(periodDays))));
        // Starts fall on quarter hours from 07:00 to 17:45 and lengths are 30 minutes to 2 hours,
        // so a timed event ends by 19:45 on the same day.
        const QDateTime start(day, QTime(7 + random.bounded(11), random.bounded(4) * 15),
                              store->zone);
        const QDateTime end = start.addSecs(1800 * (1 + random.bounded(4)));

        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarvel bench//EN\r\n";
        // Timed events use both forms: event 7 is written in Berlin time, event 6 in UTC. All-day
        // events have plain dates and need no zone.
        const bool zoned = !allDay && i % 3 != 0;
        if (zoned) text += kBerlinZone;
        QByteArray event = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\n" +
                           "LAST-MODIFIED:20240102T000000Z\r\nSEQUENCE:0\r\n" +
                           "SUMMARY:Generated event " + QByteArray::number(i) + "\r\n";
        if (allDay) {
            event += "DTSTART;VALUE=DATE:" + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                     "\r\n";
            // DTEND is exclusive in iCalendar, so adding 1 to 3 days makes events of one to three
            // days.
            event +=
                "DTEND;VALUE=DATE:" +
                day.addDays(1 + random.bounded(3)).toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                "\r\n";
        } else if (zoned) {
            event += "DTSTART;TZID=Europe/Berlin:" + local(start) + "\r\n";
            event += "DTEND;TZID=Europe/Berlin:" + local(end) + "\r\n";
        } else {
            event += "DTSTART:" + utc(start) + "\r\nDTEND:" + utc(end) + "\r\n";
        }
        event += "LOCATION:Room " + QByteArray::number(i % 40) + "\r\n";
        // The doubled backslash puts a literal \n into the file, iCalendar's escape for a line
        // break in a text. A real line break would end the property.
        event += "DESCRIPTION:Notes for event " + QByteArray::number(i) +
                 "\\nJoin at https://meet.example.com/" + QByteArray::number(i) + "\r\n";
        if (invitation) {
            event += "ORGANIZER;CN=Organizer:mailto:boss@example.com\r\n";
            event += "ATTENDEE;PARTSTAT=ACCEPTED;CN=Boss:mailto:boss@example.com\r\n";
            event += "ATTENDEE;PARTSTAT=NEEDS-ACTION;CN=Me:mailto:me@example.com\r\n";
            event += "ATTENDEE;PARTSTAT=TENTATIVE;CN=Colleague:mailto:colleague@example.com\r\n";
        }
        if (i % 2 == 0)
            event += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nDESCRIPTION:"
                     "Reminder\r\nEND:VALARM\r\n";
        // Collected apart from the event, since a VEVENT can't stand inside another; it is
        // appended once the series is closed.
        QByteArray overrides;
        if (series) {
            // 10 to 52 weeks. Drawn before the choice below, so a series without an end uses up a
            // number too.
            const int count = 10 + random.bounded(43);
            if (i % 40 == 0)
                event += "RRULE:FREQ=WEEKLY\r\n"; // a few never end
            else
                event += "RRULE:FREQ=WEEKLY;COUNT=" + QByteArray::number(count) + "\r\n";
            if (i % 20 == 0 && !allDay) {
                // Two weeks on is the third weekly occurrence. addDays keeps the Berlin wall-clock
                // time, as a weekly rule with a TZID does.
                const QDateTime excluded = start.addDays(14);
                event += zoned ? "EXDATE;TZID=Europe/Berlin:" + local(excluded) + "\r\n"
                               : "EXDATE:" + utc(excluded) + "\r\n";
            }
            if (i % 30 == 0) {
                const QDateTime original = start.addDays(7);
                const QDateTime moved = original.addSecs(3600);
                const QByteArray rid = zoned ? "RECURRENCE-ID;TZID=Europe/Berlin:" + local(original)
                                             : "RECURRENCE-ID:" + utc(original);
                // The override shares the series' UID and names the start a week on as its
                // RECURRENCE-ID. It begins an hour later and lasts 30 minutes whatever the series'
                // length: 09:00 becomes 10:00 to 10:30.
                overrides =
                    "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + rid +
                    "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Moved occurrence\r\n" +
                    (zoned
                         ? "DTSTART;TZID=Europe/Berlin:" + local(moved) +
                               "\r\nDTEND;TZID=Europe/Berlin:" + local(moved.addSecs(1800)) + "\r\n"
                         : "DTSTART:" + utc(moved) + "\r\nDTEND:" + utc(moved.addSecs(1800)) +
                               "\r\n") +
                    "END:VEVENT\r\n";
            }
        }
        event += "END:VEVENT\r\n";
        text += event + overrides + "END:VCALENDAR\r\n";
        const QString path =
            calendarFolders[calendar] + u'/' + QString::fromLatin1(uid) + QStringLiteral(".ics");
        write(path, text);
        // Index 7 is a single event in Berlin time with no alarm or attendees, in
        // account1/calendar07.
        if (i == 7) {
            store->sampleItemPath = path;
            store->sampleCalendarIdentifier = calendarIds[calendar];
        }
    }

    for (int i = 0; i < GeneratedStore::todoCount; ++i) {
        const QByteArray uid = "generated-todo-" + QByteArray::number(i);
        const QDate due = periodStart.date().addDays(qint64(random.bounded(int(periodDays))));
        QByteArray text =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarvel bench//EN\r\nBEGIN:VTODO\r\nUID:" +
            uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:To-do " + QByteArray::number(i) +
            "\r\nPRIORITY:" + QByteArray::number(i % 10) + "\r\n";
        // Even to-dos are due on a date, odd ones at 17:00 Berlin time, written in UTC.
        text +=
            i % 2 == 0
                ? "DUE;VALUE=DATE:" + due.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n"
                : "DUE:" + utc(QDateTime(due, QTime(17, 0), store->zone)) + "\r\n";
        // A quarter of the to-dos, completed at 09:00 on the due day. Multiples of 4 are even, so
        // these all have a date-only due.
        if (i % 4 == 0)
            text +=
                "STATUS:COMPLETED\r\nCOMPLETED:" + utc(QDateTime(due, QTime(9, 0), store->zone)) +
                "\r\n";
        text += "END:VTODO\r\nEND:VCALENDAR\r\n";
        // To-dos share the events' folders, 50 to each calendar; their different UID prefix keeps
        // the file names apart.
        write(calendarFolders[i % GeneratedStore::calendarCount] + u'/' + QString::fromLatin1(uid) +
                  QStringLiteral(".ics"),
              text);
    }
    return store;
}

} // namespace tarvel::bench
