#include "platform/calendar/FolderStore.h"

#include "FileSizeLimit.h"
#include "TempStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace tarvel {

// Failures print times and texts readably.
inline void PrintTo(const QDateTime &value, std::ostream *os) {
    *os << value.toString(Qt::ISODateWithMs).toStdString();
}
inline void PrintTo(const QString &value, std::ostream *os) {
    *os << '"' << value.toStdString() << '"';
}

namespace {

using test::TempStore;
using test::titlesAndStarts;

const QTimeZone kBerlin("Europe/Berlin");

// Builds a wall-clock time in the zone that is also handed to the stores as the user's zone.
// Berlin is an hour ahead of UTC in winter and two in summer; in 2024 it changes on 31 March and
// 27 October, dates many cases here are built around.
QDateTime berlin(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kBerlin);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// alike; tests that care about existence ask QFile::exists() as well.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FolderStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.isValid());
        store.addAccount(
            QStringLiteral("work"), QStringLiteral("Work account"),
            {QStringLiteral("me@example.com"), QStringLiteral("MAILTO:Other@Example.com")});
        // The braces hold the display name, the colour, the read-only flag and the type. Tests
        // that leave some of them empty rely on the store's fallbacks.
        store.addCalendar(
            QStringLiteral("work"), QStringLiteral("main"),
            {QStringLiteral("Work"), QStringLiteral("#1E88E5"), false, QStringLiteral("caldav")});
    }

    // Each call builds a new store over the same folder. It knows nothing of what an earlier store
    // held in memory, so what it reports must have come from disk.
    std::unique_ptr<FolderStore> open() {
        return std::make_unique<FolderStore>(store.root(), kBerlin);
    }

    // Filters a range query by exact title. It lets a test look at one item while others lie in
    // the same range.
    QList<EventPtr> eventsTitled(FolderStore &s, const QString &title, const QDateTime &from,
                                 const QDateTime &to) {
        QList<EventPtr> found;
        for (const EventPtr &e : s.events(from, to)) {
            if (e->title() == title) found.append(e);
        }
        return found;
    }

    // Turns the asynchronous fetch into a blocking call by polling for up to 2.5 seconds, 500
    // rounds of 5 ms. The event loop does not run meanwhile, so the answer has to arrive on
    // another thread. A fetch that answers with no list comes back as an empty one.
    QList<ReminderPtr> fetch(FolderStore &s, const ReminderPredicate &predicate) {
        std::optional<QList<ReminderPtr>> result;
        std::atomic_bool done = false;
        s.fetchReminders(predicate, [&](std::optional<QList<ReminderPtr>> list) {
            // The result is stored before the atomic flag is set. In the other order the polling
            // thread could see the flag and read the list while it is still being moved.
            result = std::move(list);
            done = true;
        });
        for (int i = 0; i < 500 && !done; ++i)
            QThread::msleep(5);
        EXPECT_TRUE(done);
        return result.value_or(QList<ReminderPtr>());
    }

    TempStore store;
};

// --- Accounts and calendars

TEST_F(FolderStoreTest, ReadsAccountsAndCalendarsFromFolders) {
    store.addAccount(QStringLiteral("home"));
    store.addCalendar(QStringLiteral("home"), QStringLiteral("family"),
                      {QString(), QStringLiteral("#ff8800aa"), false, {}});
    store.addCalendar(
        QStringLiteral("home"), QStringLiteral("holidays"),
        {QStringLiteral("Holidays"), QString(), false, QStringLiteral("subscription")});
    store.addCalendar(QStringLiteral("home"), QStringLiteral("shared"),
                      {QStringLiteral("Shared"), QStringLiteral("not a colour"), true, {}});
    // A folder whose name starts with a dot is no calendar: it must not turn up in the identifiers
    // below.
    store.addCalendar(QStringLiteral("home"), QStringLiteral(".sync-state"));
    // The order names two of the four calendars. These come first, as listed, and the unnamed ones
    // follow, family before holidays.
    store.setOrder({QStringLiteral("work/main"), QStringLiteral("home/shared")});
    auto s = open();

    const QList<CalendarPtr> calendars = s->calendars(EntityType::event);
    QStringList ids;
    for (const CalendarPtr &c : calendars)
        ids.append(c->calendarIdentifier);
    EXPECT_EQ(ids, (QStringList{"work/main", "home/shared", "home/family", "home/holidays"}));

    EXPECT_EQ(calendars[0]->title, u"Work");
    EXPECT_EQ(calendars[0]->color, u"#1E88E5");
    EXPECT_EQ(calendars[0]->type, CalendarType::calDAV);
    EXPECT_TRUE(calendars[0]->allowsContentModifications);
    // Guards the source pointer before the lines below follow it.
    ASSERT_TRUE(calendars[0]->source);
    EXPECT_EQ(calendars[0]->source->sourceIdentifier, u"work");
    EXPECT_EQ(calendars[0]->source->title, u"Work account");
    EXPECT_EQ(calendars[0]->source->addresses,
              (QStringList{"me@example.com", "other@example.com"}));

    EXPECT_EQ(calendars[1]->color, QString()) << "an invalid colour reads as none";
    EXPECT_FALSE(calendars[1]->allowsContentModifications);
    EXPECT_EQ(calendars[2]->title, u"family") << "the folder name without a displayname";
    EXPECT_EQ(calendars[2]->color, u"#FF8800") << "alpha dropped";
    EXPECT_EQ(calendars[2]->source->title, u"home");
    EXPECT_EQ(calendars[3]->type, CalendarType::subscription);
    EXPECT_FALSE(calendars[3]->allowsContentModifications) << "subscriptions are read-only";
}

// Walks through three states of the same folder. Without a named default the read-only alpha is
// skipped although it is first in the order, so main is chosen. With beta named, beta wins over
// its place in the order. With alpha named, the choice falls back to main.
TEST_F(FolderStoreTest, DefaultCalendarIsTheNamedWritableOneElseTheFirstWritable) {
    store.addCalendar(QStringLiteral("work"), QStringLiteral("alpha"), {{}, {}, true, {}});
    store.addCalendar(QStringLiteral("work"), QStringLiteral("beta"));
    store.setOrder(
        {QStringLiteral("work/alpha"), QStringLiteral("work/main"), QStringLiteral("work/beta")});
    {
        auto s = open();
        ASSERT_TRUE(s->defaultCalendarForNewEvents());
        EXPECT_EQ(s->defaultCalendarForNewEvents()->calendarIdentifier, u"work/main");
        // Compares the shared pointers themselves: a new event is given the same calendar object
        // that the store reports as its default.
        EXPECT_EQ(s->newEvent()->calendar(), s->defaultCalendarForNewEvents());
    }
    store.setDefaultCalendar(QStringLiteral("work/beta"));
    // The settings are rewritten on disk, so a new store is opened to read them.
    EXPECT_EQ(open()->defaultCalendarForNewEvents()->calendarIdentifier, u"work/beta");
    store.setDefaultCalendar(QStringLiteral("work/alpha"));
    EXPECT_EQ(open()->defaultCalendarForNewEvents()->calendarIdentifier, u"work/main")
        << "a read-only default is passed over";
}

// --- Access

TEST(FolderStoreAccessTest, NoRootIsUndecidedAndAskingCreatesAWritableCalendar) {
    // With false the store's root folder does not exist yet, which is what makes the access
    // undecided and not denied.
    TempStore store(false);
    FolderStore s(store.root(), kBerlin);
    EXPECT_EQ(s.authorizationStatus(EntityType::event), AuthorizationStatus::notDetermined);
    EXPECT_EQ(s.authorizationStatus(EntityType::reminder), AuthorizationStatus::notDetermined);
    EXPECT_TRUE(s.calendars(EntityType::event).isEmpty());

    std::atomic_int calls = 0;
    std::atomic_bool granted = false;
    // Starts as true so that only a callback which really ran on another thread can clear it.
    std::atomic_bool onMainThread = true;
    QThread *mainThread = QThread::currentThread();
    // The callback runs on another thread while this one polls, hence the atomics. The counter is
    // raised last, so once it is seen the other two values are already written.
    s.requestFullAccess(EntityType::event, [&](bool ok, std::optional<StoreError> error) {
        granted = ok && !error;
        onMainThread = QThread::currentThread() == mainThread;
        ++calls;
    });
    for (int i = 0; i < 400 && calls == 0; ++i)
        QThread::msleep(5);
    // Leaves time for a second callback to show up before the count is checked, since an answer
    // must be given exactly once.
    QThread::msleep(20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(granted);
    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(s.authorizationStatus(EntityType::event), AuthorizationStatus::fullAccess);
    // The request was for events alone, yet it settles reminders too: both live in the same
    // folders.
    EXPECT_EQ(s.authorizationStatus(EntityType::reminder), AuthorizationStatus::fullAccess);
    ASSERT_EQ(s.calendars(EntityType::event).size(), 1);
    const CalendarPtr calendar = s.defaultCalendarForNewEvents();
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->allowsContentModifications);
    EXPECT_EQ(calendar->title, u"Personal");
}

TEST(FolderStoreAccessTest, RootThatIsNoFolderIsDenied) {
    TempStore store(false);
    // Creates the parent only. The root path itself is then taken by a plain file, so there is
    // something there but it cannot hold calendars.
    QDir().mkpath(QFileInfo(store.root()).absolutePath());
    QFile file(store.root());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FolderStore s(store.root(), kBerlin);
    EXPECT_EQ(s.authorizationStatus(EntityType::event), AuthorizationStatus::denied);
    EXPECT_TRUE(s.events(berlin(2024, 1, 1), berlin(2025, 1, 1)).isEmpty());
}

TEST(FolderStoreAccessTest, UnwritableRootIsDenied) {
    // Permission bits do not stop the superuser, so the folder would be writable in spite of the
    // mode set below.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser can write anywhere";
    TempStore store;
    // Read and execute stay, so the folder can still be listed; only creating or changing entries
    // in it is barred.
    QFile::setPermissions(store.root(), QFile::ReadOwner | QFile::ExeOwner);
    {
        FolderStore s(store.root(), kBerlin);
        EXPECT_EQ(s.authorizationStatus(EntityType::event), AuthorizationStatus::denied);
        std::atomic_bool answered = false;
        // Starts as true and becomes false only if the request is refused and also carries an
        // error. A refusal without a reason would leave it true and fail the test.
        std::atomic_bool granted = true;
        s.requestFullAccess(EntityType::reminder, [&](bool ok, std::optional<StoreError> error) {
            granted = ok || !error;
            answered = true;
        });
        for (int i = 0; i < 400 && !answered; ++i)
            QThread::msleep(5);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(granted);
    }
    // Gives the write permission back, because the entries of a folder cannot be deleted without
    // it and the temporary store has to be removed.
    QFile::setPermissions(store.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// --- Events

TEST_F(FolderStoreTest, ExpandsAWeeklySeriesWithOverridesExclusionsAndDaylightSaving) {
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("weekly-series.ics"));
    auto s = open();
    QList<EventPtr> events = s->events(berlin(2024, 3, 1), berlin(2024, 6, 1));
    // The range query's order is not relied on. Sorting by start fixes the indices used below: 0
    // is 4 March, 2 the moved 18 March, 3 is 1 April and 4 is 8 April.
    std::sort(events.begin(), events.end(),
              [](const EventPtr &a, const EventPtr &b) { return a->startDate() < b->startDate(); });
    QList<QDateTime> starts;
    for (const EventPtr &e : events)
        starts.append(e->startDate());
    // Ten Mondays from 4 March; 25 March excluded; 18 March moved to 11:00; clocks go
    // forward on 31 March, the wall-clock time stays 09:00.
    const QList<QDateTime> expected = {
        berlin(2024, 3, 4, 9),  berlin(2024, 3, 11, 9), berlin(2024, 3, 18, 11),
        berlin(2024, 4, 1, 9),  berlin(2024, 4, 8, 9),  berlin(2024, 4, 15, 9),
        berlin(2024, 4, 22, 9), berlin(2024, 4, 29, 9), berlin(2024, 5, 6, 9)};
    ASSERT_EQ(starts, expected);
    // The same 09:00 in Berlin is 07:00 UTC after the change and 08:00 UTC before it, which shows
    // that the series keeps its wall-clock time and not its distance in hours.
    EXPECT_EQ(events[4]->startDate().toUTC(), utc(2024, 4, 8, 7));
    EXPECT_EQ(events[0]->startDate().toUTC(), utc(2024, 3, 4, 8));

    const Event &first = *events[0];
    EXPECT_EQ(first.calendarItemIdentifier(), u"work/main/weekly-standup@example.com");
    EXPECT_EQ(first.title(), u"Team stand-up");
    EXPECT_EQ(first.endDate(), berlin(2024, 3, 4, 9, 30));
    EXPECT_EQ(first.location(), u"Room 4.12");
    EXPECT_EQ(first.notes(), u"Join at https://meet.example.com/abc-defg-hij\nAgenda in the doc");
    EXPECT_TRUE(first.hasRecurrenceRules());
    EXPECT_EQ(first.status(), EventStatus::confirmed);
    EXPECT_EQ(first.lastModifiedDate(), utc(2024, 2, 15, 10, 15));
    // For an occurrence that was not moved, the slot in the series and the actual start are the
    // same.
    EXPECT_EQ(first.occurrenceDate(), first.startDate());
    ASSERT_TRUE(first.calendar());
    EXPECT_EQ(first.calendar()->calendarIdentifier, u"work/main");
    ASSERT_EQ(first.attendees().size(), 2);
    EXPECT_EQ(first.attendees()[0].name, u"Ada Lovelace");
    EXPECT_EQ(first.attendees()[0].url, QUrl(QStringLiteral("mailto:ada@example.com")));
    EXPECT_FALSE(first.attendees()[0].isCurrentUser);
    EXPECT_EQ(first.attendees()[0].participantStatus, ParticipantStatus::accepted);
    EXPECT_TRUE(first.attendees()[1].isCurrentUser) << "addresses match without regard to case";
    EXPECT_EQ(first.attendees()[1].participantStatus, ParticipantStatus::tentative);
    ASSERT_TRUE(first.organizer());
    EXPECT_EQ(first.organizer()->name, u"Ada Lovelace");
    EXPECT_FALSE(first.organizer()->isCurrentUser);
    ASSERT_EQ(first.alarms().size(), 1);
    // Offsets are in seconds from the start and negative before it, so ten minutes before is -600.
    EXPECT_EQ(first.alarms()[0].relativeOffset, -600.0);
    EXPECT_FALSE(first.alarms()[0].absoluteDate);

    const Event &moved = *events[2];
    EXPECT_EQ(moved.title(), u"Team stand-up (moved)");
    // The override starts at 11:00 but still belongs to the 09:00 slot. That original time is what
    // ties it to its place in the series when it is edited or removed.
    EXPECT_EQ(moved.occurrenceDate(), berlin(2024, 3, 18, 9));
    EXPECT_EQ(moved.calendarItemIdentifier(), first.calendarItemIdentifier());
    EXPECT_TRUE(moved.hasRecurrenceRules());
    EXPECT_EQ(moved.attendees().size(), 1);
    EXPECT_EQ(moved.lastModifiedDate(), utc(2024, 3, 10, 8));
    // A cancelled occurrence is still returned, with its status; leaving it out is up to the
    // caller.
    EXPECT_EQ(events[3]->status(), EventStatus::canceled);
}

TEST_F(FolderStoreTest, QueriesExpandOnlyTheAskedRange) {
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("weekly-series.ics"));
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("daily.ics"),
                    TempStore::calendar(TempStore::event(
                        QStringLiteral("daily"), QStringLiteral("Since 1990"),
                        QStringLiteral("19900101T120000Z"), QStringLiteral("19900101T130000Z"),
                        "RRULE:FREQ=DAILY\r\n")));
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("flood.ics"),
                    TempStore::calendar(TempStore::event(
                        QStringLiteral("flood"), QStringLiteral("Every second"),
                        QStringLiteral("20000101T000000Z"), QStringLiteral("20000101T000001Z"),
                        "RRULE:FREQ=SECONDLY;COUNT=100000000\r\n")));
    auto s = open();
    const QList<EventPtr> week = s->events(berlin(2024, 4, 8), berlin(2024, 4, 15));
    QStringList titles;
    for (const EventPtr &e : week)
        titles.append(e->title());
    titles.sort();
    // One entry for each of the seven days from 8 to 14 April, plus the stand-up on Monday the
    // 8th. The window's end is exclusive, so the stand-up on the 15th does not count.
    QStringList expected(7, QStringLiteral("Since 1990"));
    expected.append(QStringLiteral("Team stand-up"));
    EXPECT_EQ(titles, expected) << "the flood never reaches 2024 within its step bound";
    for (const EventPtr &e : week) {
        if (e->title() == u"Since 1990") {
            EXPECT_EQ(e->startDate().toUTC().time(), QTime(12, 0));
        }
    }
    // This day holds 86,400 starts of the series, far more than the 10,000 allowed. The lower
    // limit makes sure the series is cut short and not dropped altogether.
    const QList<EventPtr> flood =
        eventsTitled(*s, QStringLiteral("Every second"), utc(2000, 1, 1), utc(2000, 1, 2));
    EXPECT_GT(flood.size(), 1000);
    EXPECT_LE(flood.size(), 10'000) << "one query's records for one series are bounded";
}

// Records of one query share allocations; each must still be a record of its own that
// outlives the query's list and whose change no other record sees.
TEST_F(FolderStoreTest, EveryRecordOfAQueryIsItsOwnAndOutlivesTheList) {
    store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("daily.ics"),
        TempStore::calendar(TempStore::event(
            QStringLiteral("daily"), QStringLiteral("Daily"), QStringLiteral("20240101T120000Z"),
            QStringLiteral("20240101T130000Z"), "RRULE:FREQ=DAILY;COUNT=1000\r\n")));
    auto s = open();
    EventPtr kept;
    EventPtr last;
    {
        const QList<EventPtr> all = s->events(utc(2024, 1, 1), utc(2027, 1, 1));
        ASSERT_EQ(all.size(), 1000);
        kept = all[300];
        last = all.back();
    }
    kept->setTitle(QStringLiteral("Changed"));
    kept->setStartDate(utc(2030, 1, 1));
    EXPECT_EQ(last->title(), u"Daily");
    EXPECT_EQ(last->startDate(), utc(2024, 1, 1).addDays(999).addSecs(12 * 3600));
    const QList<EventPtr> again = s->events(utc(2024, 1, 1), utc(2027, 1, 1));
    ASSERT_EQ(again.size(), 1000);
    EXPECT_EQ(again[300]->title(), u"Daily");
    EXPECT_EQ(again[300]->startDate(), utc(2024, 1, 1).addDays(300).addSecs(12 * 3600));
    EXPECT_EQ(kept->startDate(), utc(2030, 1, 1));
}

// An export of many series with their moved occurrences after them, last series first:
// each moved occurrence replaces its own series' occurrence.
TEST_F(FolderStoreTest, MovedOccurrencesFindTheirSeriesInAFileOfMany) {
    constexpr int kSeries = 40;
    QByteArray masters;
    QByteArray moved;
    for (int i = 0; i < kSeries; ++i) {
        const QString uid = QStringLiteral("series-%1").arg(i);
        const QString day = QStringLiteral("202403%1").arg(1 + i % 7, 2, 10, QLatin1Char('0'));
        masters += TempStore::event(
            uid, QStringLiteral("Series %1").arg(i), day + QStringLiteral("T090000Z"),
            day + QStringLiteral("T100000Z"), "RRULE:FREQ=WEEKLY;COUNT=3\r\n");
        const QString second = QStringLiteral("202403%1").arg(8 + i % 7, 2, 10, QLatin1Char('0'));
        moved.prepend(TempStore::event(uid, QStringLiteral("Moved %1").arg(i),
                                       second + QStringLiteral("T110000Z"),
                                       second + QStringLiteral("T120000Z"),
                                       "RECURRENCE-ID:" + second.toLatin1() + "T090000Z\r\n"));
    }
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("export.ics"),
                    TempStore::calendar(masters + moved));
    auto s = open();
    const QList<EventPtr> events = s->events(utc(2024, 3, 1), utc(2024, 4, 1));
    ASSERT_EQ(events.size(), 3 * kSeries);
    for (int i = 0; i < kSeries; ++i) {
        const QString title = QStringLiteral("Moved %1").arg(i);
        const auto found = std::find_if(events.begin(), events.end(),
                                        [&](const EventPtr &e) { return e->title() == title; });
        ASSERT_NE(found, events.end()) << title.toStdString();
        EXPECT_EQ((*found)->startDate(), utc(2024, 3, 8 + i % 7, 11));
        EXPECT_EQ((*found)->calendarItemIdentifier(),
                  events.front()->calendarItemIdentifier().section(u'/', 0, -2) +
                      QStringLiteral("/series-%1").arg(i));
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [&](const EventPtr &e) {
                                    return e->title() == QStringLiteral("Series %1").arg(i);
                                }),
                  2);
    }
}

// One recurring event as it is written to a file. The start and end carry their own parameters,
// such as VALUE=DATE: or TZID=...:, in front of the time, and an empty end stands for none.
struct SeriesCase {
    const char *name;
    const char *start;
    const char *end;
    const char *rule;
    QList<QDateTime> starts; // every start in March and April 2024
};

class FolderStoreSeriesTest : public FolderStoreTest,
                              public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(FolderStoreSeriesTest, ExpandsTheRule) {
    const SeriesCase &c = GetParam();
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("s.ics"),
                    TempStore::calendar(TempStore::event(
                        QStringLiteral("s"), QStringLiteral("S"), QString::fromLatin1(c.start),
                        QString::fromLatin1(c.end), QByteArray("RRULE:") + c.rule + "\r\n")));
    auto s = open();
    QList<QDateTime> starts;
    // The window covers March and April 2024 in Berlin time, so the expected lists name only the
    // occurrences in these two months even where a series started earlier or has no end.
    for (const EventPtr &e : s->events(berlin(2024, 3, 1), berlin(2024, 5, 1)))
        starts.append(e->startDate());
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, c.starts);
}

// UNTIL is inclusive, so the all-day series still has 26 March. In the zoned case 21:59:59 UTC on
// the 27th is 22:59:59 in Berlin, one second before that day's 23:00 start, so two occurrences
// remain. COUNT=3 on Mondays and Thursdays gives the 4th, 7th and 11th. The third Mondays are 18
// March and 15 April. The last case steps 329 days at a time from 2 January 2000, and its 27th
// step lands on 28 April 2024.
const SeriesCase kSeriesCases[] = {
    {"AllDayWeeklyUntilADate",
     "VALUE=DATE:20240305",
     "VALUE=DATE:20240306",
     "FREQ=WEEKLY;UNTIL=20240326",
     {berlin(2024, 3, 5), berlin(2024, 3, 12), berlin(2024, 3, 19), berlin(2024, 3, 26)}},
    {"ZonedUntilInUtc",
     "TZID=Europe/Berlin:20240325T230000",
     "TZID=Europe/Berlin:20240325T233000",
     "FREQ=DAILY;UNTIL=20240327T215959Z",
     {berlin(2024, 3, 25, 23), berlin(2024, 3, 26, 23)}},
    {"TwiceAWeekCount",
     "20240304T080000Z",
     "20240304T090000Z",
     "FREQ=WEEKLY;BYDAY=MO,TH;COUNT=3",
     {berlin(2024, 3, 4, 9), berlin(2024, 3, 7, 9), berlin(2024, 3, 11, 9)}},
    {"MonthlyByLibical",
     "TZID=Europe/Berlin:20240115T090000",
     "TZID=Europe/Berlin:20240115T100000",
     "FREQ=MONTHLY;BYDAY=3MO",
     {berlin(2024, 3, 18, 9), berlin(2024, 4, 15, 9)}},
    {"StartedLongAgo", "VALUE=DATE:20000102", "", "FREQ=WEEKLY;INTERVAL=47", {berlin(2024, 4, 28)}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FolderStoreSeriesTest, ::testing::ValuesIn(kSeriesCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderStoreTest, MultiDayAllDayEventEndsOneSecondBeforeItsExclusiveEnd) {
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("all-day-multi.ics"));
    auto s = open();
    // Asks for the last day only, to show that an event is found by overlap and not by its start
    // two days earlier.
    const QList<EventPtr> events = s->events(berlin(2024, 6, 12), berlin(2024, 6, 13));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0]->isAllDay());
    EXPECT_EQ(events[0]->startDate(), berlin(2024, 6, 10));
    EXPECT_EQ(events[0]->endDate(), berlin(2024, 6, 12, 23, 59, 59));
    // The end in the file is midnight of the 13th and exclusive. The event must not leak into that
    // day, which is why its last moment is reported as 23:59:59 on the 12th.
    EXPECT_TRUE(s->events(berlin(2024, 6, 13), berlin(2024, 6, 14)).isEmpty());
    EXPECT_FALSE(events[0]->hasRecurrenceRules());
}

// One event's times as file text, and the instants they must become. The extra field holds whole
// property lines with their line ends, such as a DURATION that takes the place of the end.
struct TimingCase {
    const char *name;
    const char *start;
    const char *end;
    const char *extra;
    QDateTime wantStart;
    QDateTime wantEnd;
    bool allDay;
};

class FolderStoreTimingTest : public FolderStoreTest,
                              public ::testing::WithParamInterface<TimingCase> {};

TEST_P(FolderStoreTimingTest, MapsFileTimesToInstantsInTheUserZone) {
    const TimingCase &c = GetParam();
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("t.ics"),
                    TempStore::calendar(TempStore::event(QStringLiteral("t"), QStringLiteral("T"),
                                                         QString::fromLatin1(c.start),
                                                         QString::fromLatin1(c.end), c.extra)));
    auto s = open();
    const QList<EventPtr> events = s->events(berlin(2024, 1, 1), berlin(2025, 1, 1));
    ASSERT_EQ(events.size(), 1);
    // QDateTime compares instants whatever zone each side is in, so these checks hold for events
    // that come back in UTC or another zone.
    EXPECT_EQ(events[0]->startDate(), c.wantStart);
    EXPECT_EQ(events[0]->endDate(), c.wantEnd);
    EXPECT_EQ(events[0]->isAllDay(), c.allDay);
    // The user's wall clock, read in the user's zone.
    EXPECT_EQ(events[0]->startDate().toTimeZone(kBerlin).time(), c.wantStart.time());
}

// In July, 09:00 in New York is 13:00 UTC and so 15:00 in Berlin; 09:00 in Tokyo is midnight UTC
// and so 02:00. A timed event with neither end nor duration ends where it starts, while an all-day
// one lasts its day. All-day ends are a second before the exclusive midnight: two days from 5
// January end on the 6th at 23:59:59. The 31 March case is a day of 23 hours and must still end on
// its own date.
const TimingCase kTimingCases[] = {
    {"Utc", "20240105T090000Z", "20240105T100000Z", "", berlin(2024, 1, 5, 10),
     berlin(2024, 1, 5, 11), false},
    {"FloatingIsTheUsersWallClock", "20240705T090000", "20240705T100000", "", berlin(2024, 7, 5, 9),
     berlin(2024, 7, 5, 10), false},
    {"OlsonZoneWithoutDefinition", "TZID=America/New_York:20240705T090000",
     "TZID=America/New_York:20240705T100000", "", berlin(2024, 7, 5, 15), berlin(2024, 7, 5, 16),
     false},
    {"VendorPrefixedZone", "TZID=/freeassociation.sourceforge.net/Asia/Tokyo:20240705T090000", "",
     "", berlin(2024, 7, 5, 2), berlin(2024, 7, 5, 2), false},
    {"UnknownZoneReadsAsFloating", "TZID=Mars/Olympus:20240705T090000", "", "",
     berlin(2024, 7, 5, 9), berlin(2024, 7, 5, 9), false},
    {"Duration", "20240105T090000Z", "", "DURATION:PT1H30M\r\n", berlin(2024, 1, 5, 10),
     berlin(2024, 1, 5, 11, 30), false},
    {"AllDayWithoutEndLastsOneDay", "VALUE=DATE:20240105", "", "", berlin(2024, 1, 5),
     berlin(2024, 1, 5, 23, 59, 59), true},
    {"AllDayDuration", "VALUE=DATE:20240105", "", "DURATION:P2D\r\n", berlin(2024, 1, 5),
     berlin(2024, 1, 6, 23, 59, 59), true},
    {"SpringForwardDay", "VALUE=DATE:20240331", "VALUE=DATE:20240401", "", berlin(2024, 3, 31),
     berlin(2024, 3, 31, 23, 59, 59), true},
};
INSTANTIATE_TEST_SUITE_P(Cases, FolderStoreTimingTest, ::testing::ValuesIn(kTimingCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A zone the system knows is read from the system even where the file defines it
// differently; one it does not know is read from the file's definition.
TEST_F(FolderStoreTest, AFilesOwnZoneIsReadFromTheFileAKnownOneFromTheSystem) {
    const auto fixedZone = [](const char *tzid, const char *offset) {
        return QByteArray("BEGIN:VTIMEZONE\r\nTZID:") + tzid +
               "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" + offset +
               "\r\nTZOFFSETTO:" + offset + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("zones.ics"),
        TempStore::calendar(
            fixedZone("Island Standard Time", "+0530") + fixedZone("Europe/Berlin", "+0500") +
            TempStore::event(QStringLiteral("own"), QStringLiteral("Own"),
                             QStringLiteral("TZID=Island Standard Time:20240705T090000"), {}) +
            TempStore::event(QStringLiteral("known"), QStringLiteral("Known"),
                             QStringLiteral("TZID=Europe/Berlin:20240705T090000"), {})));
    auto s = open();
    const auto own =
        eventsTitled(*s, QStringLiteral("Own"), berlin(2024, 7, 1), berlin(2024, 8, 1));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0]->startDate(), utc(2024, 7, 5, 3, 30));
    const auto known =
        eventsTitled(*s, QStringLiteral("Known"), berlin(2024, 7, 1), berlin(2024, 8, 1));
    ASSERT_EQ(known.size(), 1);
    EXPECT_EQ(known[0]->startDate(), berlin(2024, 7, 5, 9));
}

// Every item of an Outlook invitation whatever its zone's name: a display name, in English
// or translated (which the system cannot know and reads as the user's wall clock).
struct DisplayNameCase {
    const char *name;
    const char *tzid; // in place of the fixture's
    const char *zone; // the file's wall clock read in this zone
};

void PrintTo(const DisplayNameCase &c, std::ostream *os) {
    *os << c.name;
}

class FolderStoreDisplayNameTest : public FolderStoreTest,
                                   public ::testing::WithParamInterface<DisplayNameCase> {};

TEST_P(FolderStoreDisplayNameTest, ListsEveryItemAtItsTime) {
    const DisplayNameCase &c = GetParam();
    QByteArray bytes =
        readAll(TempStore::fixturePath(QStringLiteral("outlook-display-name-zone.ics")));
    bytes.replace("\"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna\"", c.tzid);
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("outlook.ics"), bytes);
    auto s = open();
    const QTimeZone zone(c.zone);
    const auto at = [&](const char *title, int day, int hour) {
        return QString::fromUtf8(title) + u'@' +
               QDateTime(QDate(2026, 3, day), QTime(hour, 0), zone).toUTC().toString(Qt::ISODate);
    };
    QStringList want{at("Lunch with Ada", 5, 12), at("Roadmap sync (afternoon)", 9, 14),
                     at("Roadmap sync", 2, 10), at("Roadmap sync", 16, 10),
                     at("Roadmap sync", 23, 10)};
    want.sort();
    EXPECT_EQ(titlesAndStarts(s->events(berlin(2026, 3, 1), berlin(2026, 4, 1))), want);
}

const DisplayNameCase kDisplayNameCases[] = {
    {"Cities", "\"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna\"",
     "Europe/Amsterdam"},
    {"Region", "\"(UTC-05:00) Eastern Time (US & Canada)\"", "America/New_York"},
    {"WindowsId", "Tokyo Standard Time", "Asia/Tokyo"},
    {"TranslatedIsTheUsersWallClock", "\"(UTC+09:00) 大阪、札幌、東京\"", "Europe/Berlin"},
    {"UnknownIsTheUsersWallClock", "Mars Standard Time", "Europe/Berlin"},
};
INSTANTIATE_TEST_SUITE_P(Zones, FolderStoreDisplayNameTest, ::testing::ValuesIn(kDisplayNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Files as producers write them, and every occurrence they list in March 2026, once.
struct ListingCase {
    const char *name;
    const char *fixture;
    QStringList listed; // titles and UTC starts
};

void PrintTo(const ListingCase &c, std::ostream *os) {
    *os << c.name;
}

class FolderStoreListingTest : public FolderStoreTest,
                               public ::testing::WithParamInterface<ListingCase> {};

TEST_P(FolderStoreListingTest, ListsEveryItemOnce) {
    store.copyFixture(QStringLiteral("work/main"), QString::fromLatin1(GetParam().fixture));
    EXPECT_EQ(titlesAndStarts(open()->events(berlin(2026, 3, 1), berlin(2026, 4, 1))),
              GetParam().listed);
}

const ListingCase kListingCases[] = {
    // Zones Exchange could not match, defined in the file as "Customized Time Zone N".
    {"ZonesTheFileDefines",
     "exchange-customized-zones.ics",
     {QStringLiteral("Stand-up (half past)@2026-03-05T08:30:00Z"),
      QStringLiteral("Stand-up (late)@2026-03-03T10:00:00Z"),
      QStringLiteral("Stand-up@2026-03-02T08:00:00Z"),
      QStringLiteral("Stand-up@2026-03-04T08:00:00Z"),
      QStringLiteral("Stand-up@2026-03-06T08:00:00Z")}},
    // Invitations saved into one file one after the other; each object names its own zones.
    {"SeveralCalendarObjects",
     "several-calendar-objects.ics",
     {QStringLiteral("Call with New York@2026-03-05T14:00:00Z"),
      QStringLiteral("Call with Tokyo@2026-03-06T00:00:00Z"),
      QStringLiteral("Design crit@2026-03-04T08:00:00Z"),
      QStringLiteral("Design crit@2026-03-11T08:00:00Z"),
      QStringLiteral("Design crit@2026-03-18T08:00:00Z")}},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, FolderStoreListingTest, ::testing::ValuesIn(kListingCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A DURATION's days and weeks are nominal: the item ends at the same wall-clock time,
// 23 or 25 hours later over a daylight-saving change; its hours are exact.
struct NominalDurationCase {
    const char *name;
    const char *start;
    const char *rule; // RRULE, or empty for a single item
    const char *duration;
    const char *zone; // the start's wall clock
    int days;         // the duration's nominal days
    int seconds;      // and its exact part
};

class FolderStoreNominalDurationTest : public FolderStoreTest,
                                       public ::testing::WithParamInterface<NominalDurationCase> {};

TEST_P(FolderStoreNominalDurationTest, DaysEndAtTheSameWallClockTime) {
    const NominalDurationCase &c = GetParam();
    QByteArray extra = QByteArray("DURATION:") + c.duration + "\r\n";
    // Single items leave the rule empty, and then no RRULE line is written at all.
    if (*c.rule != 0) extra += QByteArray("RRULE:") + c.rule + "\r\n";
    store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("d.ics"),
        TempStore::calendar(TempStore::event(QStringLiteral("d"), QStringLiteral("D"),
                                             QString::fromLatin1(c.start), QString(), extra)));
    auto s = open();
    const QTimeZone zone(c.zone);
    const QList<EventPtr> events = s->events(berlin(2024, 1, 1), berlin(2025, 1, 1));
    ASSERT_FALSE(events.isEmpty());
    // Guards the test data: if no occurrence spanned a clock change, nominal and exact days would
    // agree and the checks in the loop would prove nothing.
    bool crossesAChange = false;
    for (const EventPtr &e : events) {
        const QDateTime start = e->startDate().toTimeZone(zone);
        // Rebuilds the expected end in two steps, in the order a duration is applied: first the
        // days on the zone's wall clock, then the seconds as elapsed time. P1DT2H from 10:00 on 2
        // November in New York ends at 12:00 on the 3rd, 27 hours later.
        const QDateTime want =
            QDateTime(start.date().addDays(c.days), start.time(), zone).addSecs(c.seconds);
        EXPECT_EQ(e->endDate(), want) << "from " << start.toString(Qt::ISODate).toStdString();
        // Compares the real length with the one that counts 86,400 seconds a day. From 10:00 on 30
        // March to 10:00 on the 31st in Berlin only 82,800 seconds pass, so the two differ and the
        // flag is set.
        crossesAChange |=
            e->startDate().secsTo(e->endDate()) != qint64(c.days) * 86'400 + c.seconds;
    }
    // A duration of hours alone has no nominal part, so its length is the same across a change and
    // the flag cannot be set.
    if (c.days > 0) {
        EXPECT_TRUE(crossesAChange) << "some occurrence spans a change";
    }
}

// Each case with days has an occurrence that spans a change. The last Saturdays from 30 March
// reach 26 October as the eighth, so both the first and the last cross one. The New York weekly
// series crosses on 2 November, its third, and the spring series on 9 March, its second. PT24H is
// the counterpart: from 10:00 on 30 March it ends at 11:00 the next day.
const NominalDurationCase kNominalDurationCases[] = {
    {"BerlinSpring", "TZID=Europe/Berlin:20240330T100000", "", "P1D", "Europe/Berlin", 1, 0},
    {"BerlinAutumn", "TZID=Europe/Berlin:20241026T100000", "", "P1D", "Europe/Berlin", 1, 0},
    {"NewYorkSpring", "TZID=America/New_York:20240309T100000", "", "P1D", "America/New_York", 1, 0},
    {"NewYorkAutumnDayThenHours", "TZID=America/New_York:20241102T100000", "", "P1DT2H",
     "America/New_York", 1, 7200},
    {"Week", "TZID=Europe/Berlin:20240325T090000", "", "P1W", "Europe/Berlin", 7, 0},
    {"FloatingInTheUsersZone", "20241026T100000", "", "P1D", "Europe/Berlin", 1, 0},
    {"HoursAreExact", "TZID=Europe/Berlin:20240330T100000", "", "PT24H", "Europe/Berlin", 0,
     86'400},
    {"BerlinDailySeries", "TZID=Europe/Berlin:20240328T100000", "FREQ=DAILY;COUNT=5", "P1D",
     "Europe/Berlin", 1, 0},
    {"BerlinLastSaturdaySeries", "TZID=Europe/Berlin:20240330T100000",
     "FREQ=MONTHLY;BYDAY=-1SA;COUNT=8", "P1D", "Europe/Berlin", 1, 0},
    {"NewYorkWeeklySeries", "TZID=America/New_York:20241019T200000", "FREQ=WEEKLY;COUNT=4", "P1D",
     "America/New_York", 1, 0},
    {"NewYorkSpringSeries", "TZID=America/New_York:20240302T233000", "FREQ=WEEKLY;COUNT=3",
     "P2DT30M", "America/New_York", 2, 1800},
};
INSTANTIATE_TEST_SUITE_P(Cases, FolderStoreNominalDurationTest,
                         ::testing::ValuesIn(kNominalDurationCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderStoreTest, ReadsAnExchangeInvitation) {
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("invitation.ics"));
    auto s = open();
    const QList<EventPtr> events = s->events(berlin(2024, 4, 17), berlin(2024, 4, 18));
    ASSERT_EQ(events.size(), 1);
    const Event &e = *events[0];
    EXPECT_EQ(e.startDate(), berlin(2024, 4, 17, 14)) << "Windows zone name";
    EXPECT_EQ(e.endDate(), berlin(2024, 4, 17, 15, 30));
    EXPECT_EQ(e.title(), u"Quarterly planning");
    EXPECT_EQ(e.location(), u"Teams");
    EXPECT_EQ(e.URL(),
              QUrl(QStringLiteral("https://teams.example.com/l/meetup-join/19%3ameeting")));
    EXPECT_EQ(e.lastModifiedDate(), utc(2024, 4, 10, 7, 15)) << "DTSTAMP without LAST-MODIFIED";
    ASSERT_TRUE(e.organizer());
    EXPECT_EQ(e.organizer()->name, u"Grace Hopper");
    EXPECT_FALSE(e.organizer()->isCurrentUser);
    QList<ParticipantStatus> states;
    for (const Participant &p : e.attendees())
        states.append(p.participantStatus);
    // Compares the states as a list, so the order of the attendees counts too. The last one covers
    // a state that has no closer match.
    EXPECT_EQ(states,
              (QList<ParticipantStatus>{ParticipantStatus::pending, ParticipantStatus::accepted,
                                        ParticipantStatus::declined, ParticipantStatus::delegated,
                                        ParticipantStatus::unknown}));
    EXPECT_TRUE(e.attendees()[0].isCurrentUser);
    // An attendee without a name reads as an empty one, so the address has to identify them.
    EXPECT_EQ(e.attendees()[3].name, QString());
}

TEST_F(FolderStoreTest, AlarmsAreOffsetsFromTheStartOrAbsolute) {
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("alarms.ics"));
    auto s = open();
    const QList<EventPtr> events = s->events(utc(2024, 3, 1), utc(2024, 3, 2));
    ASSERT_EQ(events.size(), 1);
    const QList<Alarm> &alarms = events[0]->alarms();
    ASSERT_EQ(alarms.size(), 3);
    // Both relative alarms are reported as seconds from the start. Fifteen minutes before is -900;
    // the second is set against the end, and 3600 minus 300 gives 3300 after the start.
    EXPECT_EQ(alarms[0].relativeOffset, -900.0);
    EXPECT_EQ(alarms[1].relativeOffset, 3300.0) << "five minutes before a one-hour event's end";
    // Checked before the next line takes the value out of the optional.
    ASSERT_TRUE(alarms[2].absoluteDate);
    EXPECT_EQ(*alarms[2].absoluteDate, utc(2024, 3, 1, 8));
}

TEST_F(FolderStoreTest, EveryEventHasAModificationStamp) {
    // Written by hand because the event must have neither DTSTAMP nor LAST-MODIFIED; the only
    // stamp left to report is then the file's own modification time.
    const QString path = store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("bare.ics"),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:bare\r\nDTSTART:20240105T090000Z\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n");
    const QDateTime modified = utc(2024, 2, 2, 2, 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Sets a fixed old time before the store is opened, so the expected value cannot be confused
    // with the moment the test wrote the file.
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    auto s = open();
    const QList<EventPtr> events = s->events(utc(2024, 1, 5), utc(2024, 1, 6));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]->lastModifiedDate(), modified);
    // Null and not merely empty, so a missing title can be told from one that is present but
    // blank.
    EXPECT_TRUE(events[0]->title().isNull()) << "no SUMMARY";
}

TEST_F(FolderStoreTest, BadFilesAreSkippedAndLeftAlone) {
    const QString malformed =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("malformed.ics"));
    const QString truncated =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("truncated.ics"));
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("alarms.ics"));
    // The content would begin a calendar, but the name does not end in .ics, so the file is not an
    // item.
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("notes.txt"), "BEGIN:VCALENDAR");
    // A complete, valid event this time: only the leading dot in the name keeps it out.
    store.writeItem(
        QStringLiteral("work/main"), QStringLiteral(".hidden.ics"),
        TempStore::calendar(TempStore::event(QStringLiteral("h"), QStringLiteral("Hidden"),
                                             QStringLiteral("20240301T100000Z"), {})));
    const QString loop = store.root() + QStringLiteral("/work/main/loop");
    // The link leads from a calendar back to the account that holds it, so a scan that followed it
    // would go round in a circle.
    ASSERT_TRUE(QFile::link(store.root() + QStringLiteral("/work"), loop));
    // Taken before the store is opened, so a change made during loading would be noticed as well
    // as one made by the refresh.
    const QByteArray malformedBytes = readAll(malformed);
    const QByteArray truncatedBytes = readAll(truncated);

    auto s = open();
    const QList<EventPtr> events = s->events(utc(2024, 1, 1), utc(2025, 1, 1));
    // Of everything laid out above, alarms.ics is the only source of an event.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]->title(), u"Dentist");
    s->refreshSourcesIfNecessary();
    EXPECT_EQ(readAll(malformed), malformedBytes);
    EXPECT_EQ(readAll(truncated), truncatedBytes);
}

TEST_F(FolderStoreTest, ARefreshFindsInPlaceEditsAndLeavesOtherCalendarsAlone) {
    store.addCalendar(QStringLiteral("work"), QStringLiteral("side"),
                      {QStringLiteral("Side"), {}, false, {}});
    // UID and times stay the same and only the title varies. Before and Afters both have six
    // letters, so the two texts have the same length.
    const auto item = [](const char *title) {
        return TempStore::calendar(TempStore::event(
            QStringLiteral("edit-1"), QString::fromLatin1(title),
            QStringLiteral("20240301T100000Z"), QStringLiteral("20240301T110000Z")));
    };
    const QString path =
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("edit-1.ics"), item("Before"));
    store.writeItem(QStringLiteral("work/side"), QStringLiteral("side-1.ics"),
                    TempStore::calendar(TempStore::event(
                        QStringLiteral("side-1"), QStringLiteral("Elsewhere"),
                        QStringLiteral("20240301T120000Z"), QStringLiteral("20240301T130000Z"))));
    auto s = open();
    QSignalSpy changes(s.get(), &EventStore::changed);
    const QDateTime from = utc(2024, 3, 1);
    const QDateTime to = utc(2024, 3, 2);
    ASSERT_EQ(eventsTitled(*s, QStringLiteral("Before"), from, to).size(), 1);

    // Nothing changed: no notice.
    s->refreshSourcesIfNecessary();
    // Runs the event loop so that a notice queued by the refresh would arrive before the spy is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 0);

    // Rewritten in place, same size (an editor that does not rename): only a re-read sees it.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Opening for reading and writing does not truncate, and writing starts at the first byte,
        // so the file is overwritten where it is. The assertion also confirms that the new text
        // has the old size.
        ASSERT_EQ(file.write(item("Afters")), QFileInfo(path).size());
        // Puts the time five seconds ahead. The size gives nothing away, and on a coarse clock the
        // rewrite could otherwise carry the same stamp as the first write.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                     QFileDevice::FileModificationTime));
    }
    s->refreshSourcesIfNecessary();
    EXPECT_EQ(eventsTitled(*s, QStringLiteral("Afters"), from, to).size(), 1);
    EXPECT_TRUE(eventsTitled(*s, QStringLiteral("Before"), from, to).isEmpty());
    // The refresh for one calendar's edit must not cost the other calendar its events.
    EXPECT_EQ(eventsTitled(*s, QStringLiteral("Elsewhere"), from, to).size(), 1);
    QCoreApplication::processEvents();
    // One edit gives exactly one notice, counted from the start of the test, so the first refresh
    // added none.
    EXPECT_EQ(changes.size(), 1);
}

// A refresh walks the folder's files by name beside what it read before: files gone,
// new and changed anywhere in that order, at either end or in a row, are all seen.
TEST_F(FolderStoreTest, ARefreshSeesFilesGoneNewAndChangedWhereverTheyFallByName) {
    const QDateTime from = utc(2024, 3, 1);
    const auto write = [&](const QString &name, const QString &title) {
        return store.writeItem(QStringLiteral("work/main"), name + QStringLiteral(".ics"),
                               TempStore::calendar(TempStore::event(
                                   name, title, QStringLiteral("20240301T100000Z"), {})));
    };
    QMap<QString, QString> paths;
    for (const char *name : {"b", "c", "d", "f", "g", "h", "k"})
        paths.insert(QString::fromLatin1(name),
                     write(QString::fromLatin1(name), QString::fromLatin1(name)));
    auto s = open();
    const auto titles = [&] {
        QStringList all;
        for (const EventPtr &e : s->events(from, from.addDays(1)))
            all.append(e->title());
        all.sort();
        return all;
    };
    ASSERT_EQ(titles(), QStringList({"b", "c", "d", "f", "g", "h", "k"}));

    for (const char *gone : {"b", "f", "g", "k"})
        ASSERT_TRUE(QFile::remove(paths.value(QString::fromLatin1(gone))));
    for (const char *added : {"a", "e", "i", "j"})
        write(QString::fromLatin1(added), QString::fromLatin1(added));
    write(QStringLiteral("d"), QStringLiteral("d changed to a longer title"));
    s->refreshSourcesIfNecessary();
    EXPECT_EQ(titles(), QStringList({"a", "c", "d changed to a longer title", "e", "h", "i", "j"}));
}

TEST_F(FolderStoreTest, ReadsManyFilesAndSkipsOversizedOnes) {
    // Enough files that the store reads them on several threads.
    for (int i = 0; i < 300; ++i) {
        const QString uid = QStringLiteral("bulk-%1").arg(i);
        store.writeItem(QStringLiteral("work/main"), uid + QStringLiteral(".ics"),
                        TempStore::calendar(
                            TempStore::event(uid, QStringLiteral("Bulk %1").arg(i),
                                             QStringLiteral("TZID=Europe/Berlin:202403%1T090000")
                                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                             {}, "RRULE:FREQ=WEEKLY;COUNT=2\r\n")));
    }
    QByteArray huge = TempStore::calendar(TempStore::event(
        QStringLiteral("huge"), QStringLiteral("Huge"), QStringLiteral("20240301T100000Z"), {}));
    huge.insert(huge.indexOf("END:VEVENT"),
                QByteArray(17 * 1024 * 1024, 'x').prepend("X-PADDING:") + "\r\n");
    const QString hugePath =
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("huge.ics"), huge);
    auto s = open();
    const QList<EventPtr> events = s->events(berlin(2024, 3, 1), berlin(2024, 5, 1));
    EXPECT_EQ(events.size(), 600);
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [](const EventPtr &e) { return e->title() == u"Huge"; }));
    EXPECT_EQ(QFileInfo(hugePath).size(), huge.size());

    // The store frees its items on several threads as it goes; what readers hold stays.
    const EventSnapshotPtr snapshot = s->snapshot(berlin(2024, 3, 1), berlin(2024, 5, 1));
    s.reset();
    qsizetype titled = 0;
    snapshot->forEachItem([&](const EventItem &item) { titled += item.title.startsWith(u"Bulk"); });
    EXPECT_EQ(titled, 300);
    EXPECT_EQ(snapshot->events(berlin(2024, 3, 1), berlin(2024, 5, 1)).size(), 600);
    EXPECT_TRUE(events.back()->title().startsWith(u"Bulk"));
}

// --- Reminders

TEST_F(FolderStoreTest, FetchesRemindersByDueAndCompletionDates) {
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("todo-date-due.ics"));
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("todo-timed.ics"));
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("todo-completed.ics"));
    auto s = open();

    QList<ReminderPtr> due =
        fetch(*s, {ReminderPredicate::Kind::incomplete, berlin(2024, 3, 1), berlin(2024, 4, 1)});
    // The answer's order is not relied on; by title, Pay the rent comes before Send the report.
    std::sort(due.begin(), due.end(),
              [](const auto &a, const auto &b) { return a->title < b->title; });
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0]->title, u"Pay the rent");
    EXPECT_EQ(due[0]->calendarItemIdentifier, u"work/main/todo-date-due");
    ASSERT_TRUE(due[0]->dueDateComponents);
    // A due date without a time keeps an empty time, so a whole-day task is not turned into one
    // due at midnight.
    EXPECT_EQ(*due[0]->dueDateComponents, (DueDate{QDate(2024, 3, 15), std::nullopt}));
    EXPECT_EQ(due[0]->priority, 1);
    EXPECT_FALSE(due[0]->isCompleted);
    ASSERT_TRUE(due[0]->calendar);
    EXPECT_EQ(due[0]->calendar->calendarIdentifier, u"work/main");
    EXPECT_EQ(due[1]->title, u"Send the report");
    // 17:00 in New York (already on summer time) is 22:00 in Berlin (not yet).
    EXPECT_EQ(*due[1]->dueDateComponents, (DueDate{QDate(2024, 3, 14), QTime(22, 0)}));
    EXPECT_EQ(due[1]->notes, u"Numbers for March");

    // With no lower bound the query reaches back without limit. The upper bound is the start of 15
    // March, so the task due on that day is not overdue yet and only the one from the 14th is
    // returned.
    const QList<ReminderPtr> overdue =
        fetch(*s, {ReminderPredicate::Kind::incomplete, std::nullopt, berlin(2024, 3, 15)});
    ASSERT_EQ(overdue.size(), 1);
    EXPECT_EQ(overdue[0]->title, u"Send the report");

    const QList<ReminderPtr> done =
        fetch(*s, {ReminderPredicate::Kind::completed, berlin(2024, 3, 5), berlin(2024, 3, 6)});
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done[0]->isCompleted);
    EXPECT_EQ(done[0]->completionDate, utc(2024, 3, 5, 8, 30));
    // A completed task is found by the day it was completed: the same task is absent one day
    // later.
    EXPECT_TRUE(
        fetch(*s, {ReminderPredicate::Kind::completed, berlin(2024, 3, 6), berlin(2024, 3, 7)})
            .isEmpty());
}

// Santiago's summer time starts at midnight: 6 September 2026 has no 00:00, yet a to-do due
// that day is due that day.
TEST_F(FolderStoreTest, AToDoDueOnADayWithoutMidnightIsDueThatDay) {
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("gap.ics"),
                    TempStore::calendar("BEGIN:VTODO\r\nUID:gap\r\nDTSTAMP:20260301T090000Z\r\n"
                                        "SUMMARY:Renew the permit\r\n"
                                        "DUE;VALUE=DATE:20260906\r\nEND:VTODO\r\n"));
    const QTimeZone santiago("America/Santiago");
    FolderStore s(store.root(), santiago);
    const QDateTime day = QDate(2026, 9, 6).startOfDay(santiago);
    const QDateTime next = QDate(2026, 9, 7).startOfDay(santiago);
    const QList<ReminderPtr> due = fetch(s, {ReminderPredicate::Kind::incomplete, day, next});
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0]->title, u"Renew the permit");
    EXPECT_TRUE(fetch(s, {ReminderPredicate::Kind::incomplete, next, next.addDays(1)}).isEmpty());
    EXPECT_EQ(fetch(s, {ReminderPredicate::Kind::incomplete, std::nullopt, next}).size(), 1);
}

// --- Writes

class FolderStoreWriteTest : public FolderStoreTest {
protected:
    // Adds a second writable calendar as a target for moves and a read-only one for refusals. The
    // base set-up has to run first, because it creates the account that both belong to. New events
    // still go to work/main by default.
    void SetUp() override {
        FolderStoreTest::SetUp();
        store.addCalendar(QStringLiteral("work"), QStringLiteral("other"),
                          {QStringLiteral("Other"), {}, false, {}});
        store.addCalendar(QStringLiteral("work"), QStringLiteral("frozen"),
                          {QStringLiteral("Frozen"), {}, true, {}});
    }

    // Searches the store that is passed in, since calendar objects belong to the store that made
    // them. Returns null for an unknown identifier.
    CalendarPtr calendarNamed(FolderStore &s, const QString &id) {
        for (const CalendarPtr &c : s.calendars(EntityType::event)) {
            if (c->calendarIdentifier == id) return c;
        }
        return nullptr;
    }

    EventPtr onlyEvent(FolderStore &s, const QDateTime &from, const QDateTime &to) {
        const QList<EventPtr> events = s.events(from, to);
        // An EXPECT, because a fatal assertion is not allowed in a function that returns a value.
        // With no event the result is null; with several it is the first, and the test is marked
        // as failed either way.
        EXPECT_EQ(events.size(), 1);
        return events.isEmpty() ? nullptr : events.first();
    }

    // Lists names sorted, so they can be compared with a fixed list, and only regular .ics files
    // count.
    QStringList itemFiles(const QString &calendarId) {
        return QDir(store.root() + u'/' + calendarId)
            .entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    }

    // Waits for the change notice the store posts after a write or an outside change.
    bool waitForChange(QSignalSpy &spy) { return !spy.isEmpty() || spy.wait(3000); }
};

TEST_F(FolderStoreWriteTest, NewEventBecomesAFileThatReadsBack) {
    auto s = open();
    QSignalSpy spy(s.get(), &EventStore::changed);
    EventPtr e = s->newEvent();
    e->setTitle(QStringLiteral("Lunch with Grace"));
    // Two hours apart on the wall clock, but the hour from 02:00 to 03:00 does not exist that
    // night, so the event lasts one hour.
    e->setStartDate(berlin(2024, 3, 31, 1, 30)); // the night clocks go forward
    e->setEndDate(berlin(2024, 3, 31, 3, 30));
    e->setLocation(QStringLiteral("Café Einstein"));
    e->setNotes(QStringLiteral("Bring the\nslides"));
    e->setURL(QUrl(QStringLiteral("https://example.com/lunch")));
    ASSERT_TRUE(s->saveEvent(*e, Span::thisEvent));
    // Saving fills in the record it was given: the file, the identifier and the modification time
    // are there afterwards without another read.
    EXPECT_FALSE(e->ref().file.isEmpty());
    EXPECT_TRUE(e->calendarItemIdentifier().startsWith(u"work/main/"));
    EXPECT_TRUE(e->lastModifiedDate().isValid());
    EXPECT_TRUE(waitForChange(spy));

    const QStringList files = itemFiles(QStringLiteral("work/main"));
    ASSERT_EQ(files.size(), 1);
    const QByteArray text = readAll(store.root() + QStringLiteral("/work/main/") + files[0]);
    // The file must bring its own zone definition along and name the zone plainly. The check for
    // freeassociation makes sure that libical's prefixed zone name does not get into the text.
    EXPECT_TRUE(text.contains("TZID:Europe/Berlin")) << text.constData();
    EXPECT_TRUE(text.contains("DTSTART;TZID=Europe/Berlin:20240331T013000")) << text.constData();
    EXPECT_FALSE(text.contains("freeassociation"));
    // The line break in front ties each match to the start of a line, so a property's name inside
    // another value does not count.
    for (const char *property : {"\r\nUID:", "\r\nDTSTAMP:", "\r\nCREATED:", "\r\nLAST-MODIFIED:"})
        EXPECT_TRUE(text.contains(property)) << property;

    auto fresh = open();
    const EventPtr read = onlyEvent(*fresh, berlin(2024, 3, 31), berlin(2024, 4, 1));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title(), e->title());
    EXPECT_EQ(read->startDate(), berlin(2024, 3, 31, 1, 30));
    EXPECT_EQ(read->endDate(), berlin(2024, 3, 31, 3, 30));
    EXPECT_EQ(read->endDate().toSecsSinceEpoch() - read->startDate().toSecsSinceEpoch(), 3600)
        << "an hour of wall clock is lost that night";
    EXPECT_EQ(read->location(), e->location());
    EXPECT_EQ(read->notes(), e->notes());
    EXPECT_EQ(read->URL(), e->URL());
    EXPECT_EQ(read->calendarItemIdentifier(), e->calendarItemIdentifier());
    // The reference held by the saved record must equal the one a new store works out from disk;
    // otherwise the next save with that record would look like a conflict.
    EXPECT_EQ(read->ref(), e->ref());
}

TEST_F(FolderStoreWriteTest, AllDayEventIsWrittenWithTheNextMidnightAsEnd) {
    auto s = open();
    EventPtr e = s->newEvent();
    e->setTitle(QStringLiteral("Holiday"));
    e->setAllDay(true);
    // An all-day event ends in memory at 23:59:59 on its last day, while the file has an exclusive
    // date. The end on 3 July is therefore written as 4 July, and the record keeps the end it had.
    e->setStartDate(berlin(2024, 7, 1));
    e->setEndDate(berlin(2024, 7, 3, 23, 59, 59));
    ASSERT_TRUE(s->saveEvent(*e, Span::thisEvent));
    const QByteArray text = readAll(e->ref().file);
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20240701")) << text.constData();
    EXPECT_TRUE(text.contains("DTEND;VALUE=DATE:20240704")) << text.constData();
    EXPECT_EQ(e->endDate(), berlin(2024, 7, 3, 23, 59, 59));
}

TEST_F(FolderStoreWriteTest, EditingOneOccurrenceWritesAnOverrideAndKeepsTheRest) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("weekly-series.ics"));
    auto s = open();
    EventPtr e = onlyEvent(*s, berlin(2024, 4, 15), berlin(2024, 4, 16));
    ASSERT_TRUE(e);
    // Edits are made on a copy, as records from a query are shared. Saving updates the record it
    // is handed, and the original must not change under others that hold it.
    Event copy = *e;
    copy.setTitle(QStringLiteral("Stand-up, longer"));
    copy.setStartDate(berlin(2024, 4, 15, 10));
    copy.setEndDate(berlin(2024, 4, 15, 11));
    ASSERT_TRUE(s->saveEvent(copy, Span::thisEvent));
    EXPECT_EQ(copy.occurrenceDate(), berlin(2024, 4, 15, 9));
    EXPECT_EQ(copy.ref().file, path) << "an item keeps its file";
    EXPECT_EQ(e->title(), u"Team stand-up") << "the shared record is untouched";

    // The RECURRENCE-ID has to name the original 09:00 slot and not the new 10:00 start, or the
    // override would replace nothing and the old occurrence would show up next to it.
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.contains("RECURRENCE-ID;TZID=Europe/Berlin:20240415T090000"))
        << text.constData();
    // These parts were not touched by the edit and include things the event record does not offer,
    // so they survive only if the file is changed in place and not written anew from the record.
    for (const char *kept :
         {"X-GOOGLE-CONFERENCE:https://meet.example.com/abc-defg-hij", "BEGIN:VTIMEZONE",
          "RRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO", "TRIGGER:-PT10M", "X-WR-CALNAME:Work"})
        EXPECT_TRUE(text.contains(kept)) << kept;

    auto fresh = open();
    QList<EventPtr> events = fresh->events(berlin(2024, 3, 1), berlin(2024, 6, 1));
    EXPECT_EQ(events.size(), 9);
    std::sort(events.begin(), events.end(),
              [](const auto &a, const auto &b) { return a->startDate() < b->startDate(); });
    // Still nine events, so the order is 4, 11 and 18 March, then 1, 8 and 15 April; index 5 is
    // the edited one, with untouched neighbours at 4 and 6.
    const Event &edited = *events[5];
    EXPECT_EQ(edited.title(), u"Stand-up, longer");
    EXPECT_EQ(edited.startDate(), berlin(2024, 4, 15, 10));
    EXPECT_EQ(edited.endDate(), berlin(2024, 4, 15, 11));
    EXPECT_EQ(edited.occurrenceDate(), berlin(2024, 4, 15, 9));
    EXPECT_EQ(edited.location(), u"Room 4.12");
    EXPECT_EQ(edited.attendees(), events[4]->attendees()) << "attendees carried into the override";
    EXPECT_EQ(edited.alarms(), events[4]->alarms());
    EXPECT_EQ(events[4]->title(), u"Team stand-up");
    EXPECT_EQ(events[4]->startDate(), berlin(2024, 4, 8, 9));
    EXPECT_EQ(events[6]->startDate(), berlin(2024, 4, 22, 9));
    EXPECT_EQ(events[2]->title(), u"Team stand-up (moved)") << "the earlier override survives";

    // Editing it again changes the same override rather than adding another.
    Event again = edited;
    again.setLocation(QStringLiteral("Room 1"));
    ASSERT_TRUE(fresh->saveEvent(again, Span::thisEvent));
    // Three overrides: the moved 18 March, the cancelled 1 April and the edited 15 April. A fourth
    // would mean the second edit was added beside the first.
    EXPECT_EQ(readAll(path).count("RECURRENCE-ID"), 3);
    const EventPtr reread = onlyEvent(*open(), berlin(2024, 4, 15), berlin(2024, 4, 16));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->location(), u"Room 1");
    EXPECT_EQ(reread->title(), u"Stand-up, longer");
}

TEST_F(FolderStoreWriteTest, EditBumpsSequenceAndLastModified) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("invitation.ics"));
    auto s = open();
    Event e = *onlyEvent(*s, berlin(2024, 4, 17), berlin(2024, 4, 18));
    e.setNotes(QStringLiteral("My own notes"));
    // One second is taken off because stamps in the file have whole seconds, so the stored time
    // can lie slightly before the exact moment of the save.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(s->saveEvent(e, Span::thisEvent));
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.contains("SEQUENCE:1")) << text.constData();
    EXPECT_TRUE(text.contains("X-MICROSOFT-CDO-BUSYSTATUS:TENTATIVE"));
    EXPECT_TRUE(text.contains("TZID:W. Europe Standard Time"));
    // Only the notes were changed, so the start keeps its line as it was, including the zone name
    // that the sender used. Rewriting it in another zone would be a needless change to an
    // invitation.
    EXPECT_TRUE(text.contains("DTSTART;TZID=W. Europe Standard Time:20240417T140000"))
        << "untouched times stay";
    EXPECT_GE(e.lastModifiedDate(), before);
    const EventPtr read = onlyEvent(*open(), berlin(2024, 4, 17), berlin(2024, 4, 18));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->notes(), u"My own notes");
    // All five attendees are still there and the user's own answer has not changed: editing notes
    // is no reply.
    EXPECT_EQ(read->attendees().size(), 5);
    EXPECT_EQ(read->attendees()[0].participantStatus, ParticipantStatus::pending);
}

TEST_F(FolderStoreWriteTest, RemovingOccurrencesWritesExdatesAndDropsOverrides) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("weekly-series.ics"));
    auto s = open();
    const EventPtr plain = onlyEvent(*s, berlin(2024, 4, 8), berlin(2024, 4, 9));
    ASSERT_TRUE(plain);
    // This occurrence comes straight from the rule, so an EXDATE for its slot is enough.
    ASSERT_TRUE(s->removeEvent(*plain, Span::thisEvent));
    // Records read before a write carry the old file identity; the panel reads anew.
    const EventPtr moved = onlyEvent(*s, berlin(2024, 3, 18), berlin(2024, 3, 19));
    ASSERT_TRUE(moved);
    // This one has an override. Removing it takes two changes: the override goes and the slot is
    // excluded.
    ASSERT_TRUE(s->removeEvent(*moved, Span::thisEvent));
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.contains("EXDATE;TZID=Europe/Berlin:20240408T090000")) << text.constData();
    EXPECT_FALSE(text.contains("Team stand-up (moved)"));
    EXPECT_TRUE(QFile::exists(path));

    auto fresh = open();
    // Nine occurrences before, less the two removed.
    EXPECT_EQ(fresh->events(berlin(2024, 3, 1), berlin(2024, 6, 1)).size(), 7);
    // Dropping only the override would bring back the rule's own 09:00 occurrence on 18 March.
    EXPECT_TRUE(fresh->events(berlin(2024, 3, 18), berlin(2024, 3, 19)).isEmpty())
        << "no master instance comes back";
}

TEST_F(FolderStoreWriteTest, FileWithPartsLibicalCannotKeepIsNotRewritten) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("unknown-component.ics"));
    const QByteArray before = readAll(path);
    auto s = open();
    Event e = *onlyEvent(*s, utc(2024, 3, 20), utc(2024, 3, 21));
    e.setTitle(QStringLiteral("Changed"));
    // Reading the item works, and the refusal comes with the save. It must carry a text for the
    // user, and the removal is refused as well, since it would have to rewrite the same file.
    const auto saved = s->saveEvent(e, Span::thisEvent);
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().description.isEmpty());
    EXPECT_FALSE(s->removeEvent(e, Span::thisEvent));
    EXPECT_EQ(readAll(path), before);
}

TEST_F(FolderStoreWriteTest, FileWhoseValuesLibicalWouldAlterIsNotRewritten) {
    QByteArray bytes = readAll(TempStore::fixturePath(QStringLiteral("google-meeting.ics")));
    // Adds two valid lines, a delegation to two addresses and a category with an escaped comma.
    // The edit does not concern them, but writing the file back would alter them, and that alone
    // must stop it.
    bytes.insert(bytes.indexOf("END:VEVENT"),
                 "ATTENDEE;PARTSTAT=DELEGATED;DELEGATED-TO=\"mailto:b@example.com\",\"mailto:"
                 "c@example.com\":mailto:ann@example.com\r\nCATEGORIES:Travel\\, Air,Home\r\n");
    const QString path =
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("google.ics"), bytes);
    auto s = open();
    Event e = *onlyEvent(*s, berlin(2026, 3, 2), berlin(2026, 3, 4));
    e.setTitle(QStringLiteral("Budget review, moved"));
    const auto saved = s->saveEvent(e, Span::thisEvent);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().description,
              u"Tarvel cannot change this item: the file has parts that could not be kept.");
    EXPECT_FALSE(s->removeEvent(e, Span::thisEvent));
    // Compares every byte, so even a harmless-looking reformatting by the refused writes would
    // fail.
    EXPECT_EQ(readAll(path), bytes);
}

// Where the disk fills up: before anything is written, part-way, or at a page.
class FolderStoreFullDiskTest : public FolderStoreWriteTest,
                                public ::testing::WithParamInterface<rlim_t> {};

TEST_P(FolderStoreFullDiskTest, LeavesTheFileAsItWasAndSaysWhy) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("google-meeting.ics"));
    const QByteArray before = readAll(path);
    const QDir folder(QFileInfo(path).absolutePath());
    const QStringList filesBefore = folder.entryList(QDir::Files);
    auto s = open();
    Event e = *onlyEvent(*s, berlin(2026, 3, 2), berlin(2026, 3, 4));
    e.setNotes(QString(8000, u'x'));
    EventPtr fresh = s->newEvent();
    fresh->setCalendar(calendarNamed(*s, QStringLiteral("work/main")));
    fresh->setTitle(QStringLiteral("Planning"));
    fresh->setNotes(e.notes());
    fresh->setStartDate(utc(2026, 3, 5, 9));
    fresh->setEndDate(utc(2026, 3, 5, 10));
    std::expected<void, StoreError> edited;
    std::expected<void, StoreError> created;
    {
        FileSizeLimit limit(GetParam()); // room for part of the new text only
        ASSERT_TRUE(limit.isValid());
        edited = s->saveEvent(e, Span::thisEvent);
        created = s->saveEvent(*fresh, Span::thisEvent);
    }
    ASSERT_FALSE(edited);
    EXPECT_EQ(edited.error().code, StoreError::Code::io);
    EXPECT_EQ(edited.error().description,
              QStringLiteral("Could not write %1: %2").arg(path, qt_error_string(EFBIG)));
    ASSERT_FALSE(created);
    EXPECT_TRUE(created.error().description.endsWith(QStringLiteral(": ") + qt_error_string(EFBIG)))
        << created.error().description.toStdString();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(folder.entryList(QDir::Files).join(u' ').toStdString(),
              filesBefore.join(u' ').toStdString())
        << "no temporary or partial file is left";
    EXPECT_TRUE(s->saveEvent(e, Span::thisEvent)) << "with room again the edit goes through";
}

INSTANTIATE_TEST_SUITE_P(Limits, FolderStoreFullDiskTest, ::testing::Values(0, 1024, 4096));

// The file's calendar objects, each from its BEGIN line to the next one's.
QByteArrayList calendarObjects(const QByteArray &text) {
    QByteArrayList objects;
    for (qsizetype at = text.indexOf("BEGIN:VCALENDAR"); at >= 0;) {
        const qsizetype next = text.indexOf("BEGIN:VCALENDAR", at + 1);
        objects.append(text.mid(at, next < 0 ? -1 : next - at));
        at = next;
    }
    return objects;
}

TEST_F(FolderStoreWriteTest, AnEditInOneCalendarObjectKeepsTheOthersByteForByte) {
    const struct {
        const char *title;
        QDateTime start; // of the occurrence edited
        qsizetype object;
    } cases[] = {
        {"Design crit", utc(2026, 3, 11, 8), 0},
        {"Call with New York", utc(2026, 3, 5, 14), 1},
        {"Call with Tokyo", utc(2026, 3, 6, 0), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QString path = store.copyFixture(QStringLiteral("work/main"),
                                               QStringLiteral("several-calendar-objects.ics"));
        const QByteArrayList before = calendarObjects(readAll(path));
        ASSERT_EQ(before.size(), 3);
        auto s = open();
        Event e = *onlyEvent(*s, c.start, c.start.addSecs(60));
        e.setTitle(QStringLiteral("Renamed"));
        const auto saved = s->saveEvent(e, Span::thisEvent);
        ASSERT_TRUE(saved) << saved.error().description.toStdString();
        const QByteArrayList after = calendarObjects(readAll(path));
        ASSERT_EQ(after.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            if (i == c.object)
                EXPECT_TRUE(after[i].contains(":Renamed\r\n")) << after[i].constData();
            else
                EXPECT_EQ(after[i], before[i]);
        }
        const auto renamed = eventsTitled(*open(), QStringLiteral("Renamed"), berlin(2026, 3, 1),
                                          berlin(2026, 4, 1));
        ASSERT_EQ(renamed.size(), 1);
        EXPECT_EQ(renamed[0]->startDate(), c.start);
        EXPECT_EQ(open()->events(berlin(2026, 3, 1), berlin(2026, 4, 1)).size(), 5);
    }
}

TEST_F(FolderStoreWriteTest, RemovingASingleEventDeletesItsFile) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("alarms.ics"));
    auto s = open();
    const EventPtr e = onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    ASSERT_TRUE(e);
    ASSERT_TRUE(s->removeEvent(*e, Span::thisEvent));
    // With its only item gone the file is deleted, not left as an empty calendar.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(s->events(utc(2024, 3, 1), utc(2024, 3, 2)).isEmpty());
}

TEST_F(FolderStoreWriteTest, RemovingOneOfSeveralItemsInAFileKeepsTheOthers) {
    const QString path = store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("export.ics"),
        TempStore::calendar(TempStore::event(QStringLiteral("a"), QStringLiteral("First"),
                                             QStringLiteral("20240301T100000Z"), {}) +
                            TempStore::event(QStringLiteral("b"), QStringLiteral("Second"),
                                             QStringLiteral("20240302T100000Z"), {})));
    auto s = open();
    const EventPtr first = onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    ASSERT_TRUE(first);
    ASSERT_TRUE(s->removeEvent(*first, Span::thisEvent));
    ASSERT_TRUE(QFile::exists(path));
    auto fresh = open();
    EXPECT_TRUE(fresh->events(utc(2024, 3, 1), utc(2024, 3, 2)).isEmpty());
    const EventPtr second = onlyEvent(*fresh, utc(2024, 3, 2), utc(2024, 3, 3));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title(), u"Second");
}

// What lies next to an event in its file, and whether the file must outlive the event.
struct RemovalCase {
    const char *name;
    const char *besides; // components the file holds next to the event
    bool fileStays;
};

// Lets a failure print the case's name in place of the bytes of the struct. It is found because it
// stands in the same namespace as the type.
void PrintTo(const RemovalCase &c, std::ostream *os) {
    *os << c.name;
}

// Zone definitions only serve the other components, so they do not keep a file alive. A journal,
// an availability or an unknown component is somebody's data and does.
const RemovalCase kRemovalCases[] = {
    {"ZonesOnly",
     "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
     "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
     false},
    {"Journal",
     "BEGIN:VJOURNAL\r\nUID:j\r\nDTSTAMP:20240220T080000Z\r\nSUMMARY:Notes\r\nEND:VJOURNAL\r\n",
     true},
    {"Availability",
     "BEGIN:VAVAILABILITY\r\nUID:av\r\nDTSTAMP:20240220T080000Z\r\nEND:VAVAILABILITY\r\n", true},
    {"UnknownComponent", "BEGIN:X-ACME-NOTE\r\nUID:n\r\nX-TEXT:keep me\r\nEND:X-ACME-NOTE\r\n",
     true},
};

class FolderStoreRemovalTest : public FolderStoreWriteTest,
                               public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(FolderStoreRemovalTest, TheFileGoesOnlyWhenNothingButZonesIsLeft) {
    const QString path = store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("mixed.ics"),
        TempStore::calendar(GetParam().besides +
                            TempStore::event(QStringLiteral("e"), QStringLiteral("Event"),
                                             QStringLiteral("20240301T100000Z"), {})));
    auto s = open();
    const EventPtr e = onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    ASSERT_TRUE(e);
    // The result is kept and not asserted, because a file with foreign parts may either lose just
    // the event or be refused as a whole. Both are accepted below as long as the foreign part
    // survives.
    const bool removed = s->removeEvent(*e, Span::thisEvent).has_value();
    EXPECT_EQ(QFile::exists(path), GetParam().fileStays);
    if (QFile::exists(path)) {
        const QByteArray besides(GetParam().besides);
        // Cuts the component's name out of its first line: BEGIN: has six characters and the line
        // break follows the name. For the journal that is 14 less 6, the eight letters of
        // VJOURNAL.
        const QByteArray name = besides.mid(6, besides.indexOf("\r\n") - 6);
        EXPECT_TRUE(readAll(path).contains("BEGIN:" + name)) << name.constData();
        // Result and file must agree: the event is gone exactly when the call reported success.
        EXPECT_EQ(readAll(path).contains("SUMMARY:Event"), !removed);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FolderStoreRemovalTest, ::testing::ValuesIn(kRemovalCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderStoreWriteTest, MovingAnEventMovesItsFile) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("invitation.ics"));
    auto s = open();
    Event e = *onlyEvent(*s, berlin(2024, 4, 17), berlin(2024, 4, 18));
    e.setCalendar(calendarNamed(*s, QStringLiteral("work/other")));
    ASSERT_TRUE(s->saveEvent(e, Span::thisEvent));
    EXPECT_FALSE(QFile::exists(path));
    // The file keeps its name in the new folder, as that name is free there.
    EXPECT_EQ(itemFiles(QStringLiteral("work/other")),
              QStringList{QStringLiteral("invitation.ics")});
    EXPECT_EQ(e.calendar()->calendarIdentifier, u"work/other");
    // The identifier is the calendar's identifier, a slash and the UID. A move therefore changes
    // its front part and leaves the UID alone.
    EXPECT_EQ(e.calendarItemIdentifier(), u"work/other/040000008200E00074C5B7101A82E00800000000");
    const EventPtr read = onlyEvent(*open(), berlin(2024, 4, 17), berlin(2024, 4, 18));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->calendar()->calendarIdentifier, u"work/other");
    EXPECT_EQ(read->attendees().size(), 5);
}

TEST_F(FolderStoreWriteTest, MovingOneItemOfAnExportMovesOnlyThatItem) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("export-several.ics"));
    // The target already has an item with the flight's UID, in a file of another name.
    const QString taken =
        store.writeItem(QStringLiteral("work/other"), QStringLiteral("earlier.ics"),
                        TempStore::calendar(TempStore::event(
                            QStringLiteral("flight@example.com"), QStringLiteral("Earlier flight"),
                            QStringLiteral("20240101T100000Z"), {})));
    const QByteArray takenBefore = readAll(taken);
    auto s = open();
    const CalendarPtr other = calendarNamed(*s, QStringLiteral("work/other"));
    Event review =
        *eventsTitled(*s, QStringLiteral("Design review"), berlin(2024, 3, 5), berlin(2024, 3, 6))
             .value(0);
    review.setCalendar(other);
    ASSERT_TRUE(s->saveEvent(review, Span::thisEvent));
    // Looked up only after the first move. That move rewrote the export, so a record read before
    // it would carry the old file identity and be refused.
    Event flight = *eventsTitled(*s, QStringLiteral("Flight to Berlin"), berlin(2024, 3, 7),
                                 berlin(2024, 3, 9))
                        .value(0);
    flight.setCalendar(other);
    ASSERT_TRUE(s->saveEvent(flight, Span::thisEvent));

    const QByteArray rest = readAll(path);
    // A sample of what shares the file: the series with its override, a task, a journal, an
    // escaped text, the calendar's name and a zone that is still needed.
    for (const char *kept : {"UID:standup@example.com", "RECURRENCE-ID;TZID=Europe/Berlin",
                             "BEGIN:VTODO", "BEGIN:VJOURNAL", "DESCRIPTION:Passport\\, charger",
                             "X-WR-CALNAME:Home", "TZID:Europe/Berlin"})
        EXPECT_TRUE(rest.contains(kept)) << kept;
    EXPECT_FALSE(rest.contains("Design review"));
    EXPECT_FALSE(rest.contains("Flight to Berlin"));

    const QByteArray movedReview = readAll(review.ref().file);
    // The moved item gets a file of its own with its alarm and its zone, and nothing else from the
    // export.
    EXPECT_EQ(movedReview.count("BEGIN:VEVENT"), 1) << movedReview.constData();
    EXPECT_TRUE(movedReview.contains("UID:review@example.com"));
    EXPECT_TRUE(movedReview.contains("BEGIN:VALARM"));
    EXPECT_TRUE(movedReview.contains("TZID:Europe/Berlin"));
    EXPECT_FALSE(movedReview.contains("TZID:America/New_York")) << "only the zones it uses";
    EXPECT_FALSE(movedReview.contains("VTODO"));
    EXPECT_EQ(review.calendarItemIdentifier(), u"work/other/review@example.com");
    EXPECT_NE(flight.calendarItemIdentifier(), u"work/other/flight@example.com")
        << "a UID the calendar already has is not given to a second item";
    EXPECT_EQ(readAll(taken), takenBefore);

    auto fresh = open();
    const QList<EventPtr> march = fresh->events(berlin(2024, 3, 1), berlin(2024, 4, 1));
    QStringList inMain;
    QStringList inOther;
    // Sorts the titles by the calendar they are now in. Each event has to appear on one side only,
    // so a copy left behind in main would be noticed.
    for (const EventPtr &e : march)
        (e->calendar()->calendarIdentifier == u"work/main" ? inMain : inOther).append(e->title());
    inMain.sort();
    inOther.sort();
    EXPECT_EQ(inMain, (QStringList{"Stand-up", "Stand-up", "Stand-up", "Stand-up (late)"}));
    EXPECT_EQ(inOther, (QStringList{"Design review", "Flight to Berlin"}));
    // The task in the export is still found as a reminder, so the rewritten file can be read for
    // more than its events.
    EXPECT_EQ(
        fresh->reminders({ReminderPredicate::Kind::incomplete, std::nullopt, berlin(2024, 4, 1)})
            .size(),
        1);
}

TEST_F(FolderStoreWriteTest, MovingAnOccurrenceSplitsItOut) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("weekly-series.ics"));
    auto s = open();
    Event e = *onlyEvent(*s, berlin(2024, 4, 22), berlin(2024, 4, 23));
    // Kept from before the save, because the save changes the identifier of the record.
    const QString seriesIdentifier = e.calendarItemIdentifier();
    e.setCalendar(calendarNamed(*s, QStringLiteral("work/other")));
    e.setTitle(QStringLiteral("Stand-up elsewhere"));
    ASSERT_TRUE(s->saveEvent(e, Span::thisEvent));
    EXPECT_EQ(itemFiles(QStringLiteral("work/other")).size(), 1);
    // The series gives up the slot through an EXDATE; without it the meeting would appear in both
    // calendars.
    EXPECT_TRUE(readAll(path).contains("EXDATE;TZID=Europe/Berlin:20240422T090000"));

    auto fresh = open();
    const QList<EventPtr> day = fresh->events(berlin(2024, 4, 22), berlin(2024, 4, 23));
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0]->title(), u"Stand-up elsewhere");
    EXPECT_EQ(day[0]->calendar()->calendarIdentifier, u"work/other");
    EXPECT_EQ(day[0]->startDate(), berlin(2024, 4, 22, 9));
    // The moved occurrence is an item of its own now, with no rule and another UID, but it keeps
    // its time and both attendees.
    EXPECT_FALSE(day[0]->hasRecurrenceRules());
    EXPECT_EQ(day[0]->attendees().size(), 2);
    EXPECT_NE(day[0]->calendarItemIdentifier(), seriesIdentifier);
    EXPECT_EQ(day[0]->calendarItemIdentifier(), e.calendarItemIdentifier())
        << "the record follows the move";
    // Eight occurrences in the series and the one that was split out make the nine there were
    // before.
    EXPECT_EQ(fresh->events(berlin(2024, 3, 1), berlin(2024, 6, 1)).size(), 9);
}

TEST_F(FolderStoreWriteTest, CheckingAReminderOffAndOnAgain) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("todo-date-due.ics"));
    auto s = open();
    QList<ReminderPtr> due =
        s->reminders({ReminderPredicate::Kind::incomplete, std::nullopt, berlin(2024, 4, 1)});
    ASSERT_EQ(due.size(), 1);
    Reminder r = *due[0];
    // Only the flag is set here. The save works out the completion date, the percentage and the
    // status from it and puts the date into the record.
    r.isCompleted = true;
    ASSERT_TRUE(s->saveReminder(r));
    QByteArray text = readAll(path);
    EXPECT_TRUE(text.contains("STATUS:COMPLETED")) << text.constData();
    EXPECT_TRUE(text.contains("PERCENT-COMPLETE:100"));
    EXPECT_TRUE(text.contains("\r\nCOMPLETED:"));
    EXPECT_TRUE(text.contains("X-NEXTCLOUD-SORT:3"));
    EXPECT_TRUE(r.completionDate.has_value());

    auto fresh = open();
    // The completion time is the moment of the save, so the window reaches a minute to either side
    // of now.
    const QList<ReminderPtr> done = fresh->reminders({ReminderPredicate::Kind::completed,
                                                      QDateTime::currentDateTimeUtc().addSecs(-60),
                                                      QDateTime::currentDateTimeUtc().addSecs(60)});
    ASSERT_EQ(done.size(), 1);
    Reminder back = *done[0];
    EXPECT_EQ(back.dueDateComponents, (DueDate{QDate(2024, 3, 15), std::nullopt}));
    // The completion date is still in the record at this point. The flag decides: the file must
    // lose the date and the percentage regardless.
    back.isCompleted = false;
    ASSERT_TRUE(fresh->saveReminder(back));
    text = readAll(path);
    EXPECT_FALSE(text.contains("\r\nCOMPLETED:"));
    EXPECT_FALSE(text.contains("PERCENT-COMPLETE"));
    EXPECT_TRUE(text.contains("STATUS:NEEDS-ACTION"));
    // The task is open again with its old due date, so the query that found it at the start finds
    // it once more.
    EXPECT_EQ(
        open()
            ->reminders({ReminderPredicate::Kind::incomplete, std::nullopt, berlin(2024, 4, 1)})
            .size(),
        1);
}

TEST_F(FolderStoreWriteTest, ReadOnlyCalendarRefusesEveryWrite) {
    const QString path =
        store.copyFixture(QStringLiteral("work/frozen"), QStringLiteral("alarms.ics"));
    const QByteArray before = readAll(path);
    auto s = open();
    Event e = *onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    e.setTitle(QStringLiteral("Changed"));
    // The refusal covers all three writes: changing an item, removing it and adding a new one.
    // Error code and text are both fixed, as the text is meant for the user.
    const auto saved = s->saveEvent(e, Span::thisEvent);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, StoreError::Code::readOnly);
    EXPECT_EQ(saved.error().description, u"This calendar is read-only.");
    EXPECT_FALSE(s->removeEvent(e, Span::thisEvent));
    EventPtr fresh = s->newEvent();
    fresh->setCalendar(calendarNamed(*s, QStringLiteral("work/frozen")));
    fresh->setStartDate(utc(2024, 5, 1, 9));
    fresh->setEndDate(utc(2024, 5, 1, 10));
    EXPECT_EQ(s->saveEvent(*fresh, Span::thisEvent).error().code, StoreError::Code::readOnly);
    EXPECT_EQ(readAll(path), before);
    // Counts the files as well, since a new event could otherwise slip in without changing the
    // existing one.
    EXPECT_EQ(itemFiles(QStringLiteral("work/frozen")).size(), 1);
}

TEST_F(FolderStoreWriteTest, AnOutsideChangeSinceReadingIsNotOverwritten) {
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("alarms.ics"));
    auto s = open();
    // Set up before the outside write, so the notice is counted even if it arrives while the saves
    // below are being refused.
    QSignalSpy spy(s.get(), &EventStore::changed);
    Event e = *onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    QByteArray outside = readAll(path);
    outside.replace("SUMMARY:Dentist", "SUMMARY:Dentist (from the phone)");
    // The file changes behind the record's back. The record still refers to the earlier state of
    // the file, and that difference is what the save has to notice.
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("alarms.ics"), outside);

    e.setTitle(QStringLiteral("Dentist, moved"));
    const auto saved = s->saveEvent(e, Span::thisEvent);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, StoreError::Code::conflict);
    EXPECT_FALSE(saved.error().description.isEmpty());
    // The version written from outside stays, byte for byte.
    EXPECT_EQ(readAll(path), outside);
    EXPECT_FALSE(s->removeEvent(e, Span::thisEvent));
    EXPECT_TRUE(QFile::exists(path));

    // The record cannot be saved any more, so the way forward is to wait for the reload, read the
    // event again and apply the edit to that.
    ASSERT_TRUE(waitForChange(spy)) << "the store reloads";
    const EventPtr reread = onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->title(), u"Dentist (from the phone)");
    Event retry = *reread;
    retry.setTitle(QStringLiteral("Dentist, moved"));
    EXPECT_TRUE(s->saveEvent(retry, Span::thisEvent));
}

TEST_F(FolderStoreWriteTest, OutsideWritesPostTheChangeNotice) {
    auto s = open();
    QSignalSpy spy(s.get(), &EventStore::changed);
    store.copyFixture(QStringLiteral("work/main"), QStringLiteral("alarms.ics"));
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(s->events(utc(2024, 3, 1), utc(2024, 3, 2)).size(), 1);
    // Emptied before each new step, so a notice left over from the last one cannot pass for the
    // next.
    spy.clear();

    // A new folder changes the account and not an existing calendar, so it takes a watch at that
    // level to notice it. The item written into it afterwards shows that the new folder has been
    // added to the watched ones.
    store.addCalendar(QStringLiteral("work"), QStringLiteral("later"),
                      {QStringLiteral("Later"), {}, false, {}});
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_TRUE(calendarNamed(*s, QStringLiteral("work/later")));
    spy.clear();
    store.writeItem(QStringLiteral("work/later"), QStringLiteral("new.ics"),
                    TempStore::calendar(TempStore::event(QStringLiteral("n"), QStringLiteral("New"),
                                                         QStringLiteral("20240302T100000Z"), {})));
    ASSERT_TRUE(spy.wait(3000)) << "a new calendar folder is watched too";
    EXPECT_EQ(s->events(utc(2024, 3, 2), utc(2024, 3, 3)).size(), 1);
}

TEST_F(FolderStoreWriteTest, HostileUidsNeverReachAPath) {
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("hostile.ics"),
                    TempStore::calendar(TempStore::event(
                        QStringLiteral("../../../escape"), QStringLiteral("Hostile"),
                        QStringLiteral("20240301T100000Z"), QStringLiteral("20240301T110000Z"))));
    // The file name is taken in the target, so the move must name the file itself.
    store.writeItem(
        QStringLiteral("work/other"), QStringLiteral("hostile.ics"),
        TempStore::calendar(TempStore::event(QStringLiteral("other"), QStringLiteral("Other"),
                                             QStringLiteral("20240501T100000Z"), {})));
    auto s = open();
    Event e = *onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    // The UID climbs three levels. Used as a file name in root/work/other it would pass work and
    // the root and end up in the folder above the root.
    e.setCalendar(calendarNamed(*s, QStringLiteral("work/other")));
    ASSERT_TRUE(s->saveEvent(e, Span::thisEvent));
    const QStringList files = itemFiles(QStringLiteral("work/other"));
    ASSERT_EQ(files.size(), 2);
    // Both files lie in the target folder, and neither name contains any part of the UID.
    for (const QString &name : files)
        EXPECT_FALSE(name.contains(u"escape")) << name.toStdString();
    EXPECT_TRUE(e.ref().file.startsWith(store.root() + QStringLiteral("/work/other/")));
    // Looks in the two places outside the calendars where a stray file could have landed, the
    // folder above the root and the root itself.
    EXPECT_TRUE(
        QDir(store.root() + QStringLiteral("/..")).entryList({QStringLiteral("*.ics")}).isEmpty());
    EXPECT_TRUE(QDir(store.root()).entryList({QStringLiteral("*.ics")}).isEmpty());
    const EventPtr read = onlyEvent(*open(), utc(2024, 3, 1), utc(2024, 3, 2));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->calendarItemIdentifier(), u"work/other/../../../escape")
        << "the UID itself is kept";
}

TEST_F(FolderStoreWriteTest, NewFileIsNamedAfterASafeUid) {
    // This UID holds only letters, digits and a few harmless marks, so it can serve as a file name
    // unchanged.
    const QByteArray ics = TempStore::calendar(
        TempStore::event(QStringLiteral("safe-uid_1.2+3"), QStringLiteral("Safe"),
                         QStringLiteral("20240301T100000Z"), QStringLiteral("20240301T110000Z")));
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("x.ics"), ics);
    // The content is no calendar. The file is there to occupy the name, so the move cannot keep
    // x.ics and has to name the file after the UID.
    store.writeItem(QStringLiteral("work/other"), QStringLiteral("x.ics"), "taken");
    auto s = open();
    Event e = *onlyEvent(*s, utc(2024, 3, 1), utc(2024, 3, 2));
    e.setCalendar(calendarNamed(*s, QStringLiteral("work/other")));
    ASSERT_TRUE(s->saveEvent(e, Span::thisEvent));
    EXPECT_EQ(itemFiles(QStringLiteral("work/other")),
              (QStringList{QStringLiteral("safe-uid_1.2+3.ics"), QStringLiteral("x.ics")}));
}

} // namespace
} // namespace tarvel
