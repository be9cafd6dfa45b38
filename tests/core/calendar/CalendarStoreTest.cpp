#include "core/calendar/CalendarStore.h"

#include "QtTestPrinters.h"
#include "ScriptedEventStore.h"
#include "TempConfigHome.h"
#include "TempStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/EventDraft.h"
#include "core/entry/ParsedEvent.h"
#include "core/settings/AppSettings.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/power/SleepMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarvel {

void PrintTo(const QDateTime &t, std::ostream *os) {
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}

namespace {

using Access = CalendarStore::Access;
using Kind = CalendarStore::Headline::Kind;
using test::TempStore;

const QTimeZone kNewYork("America/New_York");

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kNewYork);
}

QDateTime today(int h, int mi = 0, int s = 0) {
    return at(2026, 3, 2, h, mi, s);
}

CalendarPtr calendar(const QString &id, const QString &title, bool writable = true) {
    auto c = std::make_shared<Calendar>();
    c->calendarIdentifier = id;
    c->title = title;
    c->allowsContentModifications = writable;
    return c;
}

Participant me(ParticipantStatus status) {
    return {QStringLiteral("Me"), QUrl(QStringLiteral("mailto:me@example.com")), true, status};
}

Participant someone(ParticipantStatus status = ParticipantStatus::accepted) {
    return {QStringLiteral("Ann"), QUrl(QStringLiteral("mailto:ann@example.com")), false, status};
}

// Counts the emissions of one signal.
class SignalCount {
public:
    template <typename Signal> SignalCount(const CalendarStore *store, Signal signal) {
        QObject::connect(store, signal, [this] { ++m_count; });
    }
    [[nodiscard]] int count() const { return m_count; }

private:
    int m_count = 0;
};

void spin(int ms = 0) {
    if (ms > 0) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class CalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        m_defaults = std::make_unique<FileUserDefaults>(m_config.defaultsFile());
        m_settings = std::make_unique<AppSettings>(*m_defaults);
        m_work = calendar(QStringLiteral("work"), QStringLiteral("Work"));
        m_home = calendar(QStringLiteral("home"), QStringLiteral("home"));
        m_holidays = calendar(QStringLiteral("holidays"), QStringLiteral("Holidays"), false);
        m_events.calendarList = {m_work, m_home, m_holidays};
        m_events.defaultCalendar = m_work;
    }

    CalendarStore &store() {
        if (!m_store) {
            m_store = std::make_unique<CalendarStore>(m_events, *m_settings, m_clock,
                                                      UserCalendar(kNewYork, Qt::Sunday, "en_US"));
            m_store->addListener([this] { m_calls << QStringLiteral("first"); });
            m_store->addListener([this] { m_calls << QStringLiteral("second"); });
        }
        return *m_store;
    }

    void grant() {
        m_events.eventStatus = AuthorizationStatus::fullAccess;
        m_events.reminderStatus = AuthorizationStatus::fullAccess;
    }

    CalendarStore &started() {
        grant();
        store().start();
        m_calls.clear();
        m_startVersion = store().version();
        return store();
    }

    EventPtr add(const QString &title, const QDateTime &start, const QDateTime &end,
                 CalendarPtr in = nullptr) {
        auto e = std::make_shared<Event>();
        e->setCalendarItemIdentifier(QUuid::createUuid().toString(QUuid::WithoutBraces));
        e->setTitle(title);
        e->setStartDate(start);
        e->setEndDate(end);
        e->setCalendar(in ? in : m_work);
        e->setLastModifiedDate(at(2026, 1, 1));
        m_events.stored.append(e);
        return e;
    }

    QStringList titles(const QList<EventPtr> &events) const {
        QStringList out;
        for (const auto &e : events)
            out << e->title();
        return out;
    }

    TempConfigHome m_config;
    std::unique_ptr<FileUserDefaults> m_defaults;
    std::unique_ptr<AppSettings> m_settings;
    ScriptedEventStore m_events;
    ManualClock m_clock{today(10)};
    std::unique_ptr<CalendarStore> m_store;
    CalendarPtr m_work, m_home, m_holidays;
    QStringList m_calls;
    qint64 m_startVersion = 0;

    // Bumps since started(); seeding the default sets bumps during start.
    [[nodiscard]] qint64 bumps() const { return m_store->version() - m_startVersion; }
};

// --- access, listeners and start

TEST_F(CalendarStoreTest, StartWithAccessGrantedBumpsOnceInListenerOrder) {
    grant();
    m_settings->seedSets(m_events.calendarList); // seeded before: seeding changes nothing now
    store().start();
    EXPECT_TRUE(m_events.accessRequests.isEmpty());
    EXPECT_EQ(store().access(), Access::granted);
    EXPECT_EQ(store().version(), 1);
    EXPECT_EQ(m_calls, (QStringList{"first", "second"}));
}

TEST_F(CalendarStoreTest, GrantedAccessSeedsTheSets) {
    grant();
    store().start();
    ASSERT_FALSE(m_settings->sets().isEmpty());
    EXPECT_EQ(m_settings->sets().front().name, u"Everything");
}

TEST_F(CalendarStoreTest, StartWithAccessDeniedBumpsOnceWithoutRequest) {
    m_events.eventStatus = AuthorizationStatus::denied;
    store().start();
    EXPECT_EQ(store().access(), Access::denied);
    EXPECT_TRUE(m_events.accessRequests.isEmpty());
    EXPECT_EQ(store().version(), 1);
}

TEST_F(CalendarStoreTest, UndecidedAccessIsAskedAndEachAnswerBumps) {
    store().start();
    EXPECT_EQ(store().version(), 0);
    EXPECT_EQ(m_events.accessRequests, QList<EntityType>{EntityType::event});

    m_events.answerAccess(EntityType::event, AuthorizationStatus::fullAccess);
    EXPECT_EQ(store().version(), 0) << "the answer is taken up on the main thread";
    spin();
    EXPECT_EQ(store().access(), Access::granted);
    const qint64 afterEvents = store().version();
    EXPECT_GE(afterEvents, 1);
    EXPECT_EQ(m_events.accessRequests,
              (QList<EntityType>{EntityType::event, EntityType::reminder}));

    m_events.answerAccess(EntityType::reminder, AuthorizationStatus::fullAccess);
    spin();
    EXPECT_EQ(store().remindersAccess(), Access::granted);
    EXPECT_EQ(store().version(), afterEvents + 1);
}

TEST_F(CalendarStoreTest, RefusedAnswerStillBumpsAndAsksNoMore) {
    store().start();
    m_events.answerAccess(EntityType::event, AuthorizationStatus::denied);
    spin();
    EXPECT_EQ(store().access(), Access::denied);
    EXPECT_EQ(store().version(), 1);
    EXPECT_EQ(m_events.accessRequests, QList<EntityType>{EntityType::event});
}

TEST_F(CalendarStoreTest, HiddenRemindersAreNeverAskedFor) {
    m_settings->setShowReminders(false);
    store().start();
    m_events.answerAccess(EntityType::event, AuthorizationStatus::fullAccess);
    spin();
    store().loadReminders(today(0), at(2026, 3, 9), today(0));
    store().requestRemindersAccessIfNeeded();
    EXPECT_EQ(m_events.accessRequests, QList<EntityType>{EntityType::event});
}

TEST_F(CalendarStoreTest, AnswerForAGoneStoreDoesNothing) {
    store().start();
    m_store.reset();
    m_events.answerAccess(EntityType::event, AuthorizationStatus::fullAccess);
    spin();
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST_F(CalendarStoreTest, UnchangedRefreshNotifiesNobody) {
    started();
    SignalCount access(&store(), &CalendarStore::accessChanged);
    SignalCount reminders(&store(), &CalendarStore::remindersAccessChanged);
    store().refreshAccess();
    EXPECT_EQ(access.count(), 0);
    EXPECT_EQ(reminders.count(), 0);
    m_events.eventStatus = AuthorizationStatus::writeOnly; // anything but full access
    store().refreshAccess();
    EXPECT_EQ(store().access(), Access::denied);
    EXPECT_EQ(access.count(), 1);
}

TEST_F(CalendarStoreTest, BumpWithoutListenersOnlyRaisesTheVersion) {
    CalendarStore bare(m_events, *m_settings, m_clock, UserCalendar(kNewYork, Qt::Sunday, "en_US"));
    SignalCount version(&bare, &CalendarStore::versionChanged);
    bare.bump();
    EXPECT_EQ(bare.version(), 1);
    EXPECT_EQ(version.count(), 1);
}

TEST_F(CalendarStoreTest, PreferenceAndStoreChangesBumpButTheLookDoesNot) {
    started();
    m_settings->setTimeZoneIDs({QStringLiteral("Europe/Paris")});
    EXPECT_EQ(m_calls.size(), 2);
    m_settings->setTheme(ThemeID::classic);
    EXPECT_EQ(m_calls.size(), 2);
    emit m_events.changed();
    EXPECT_EQ(m_calls.size(), 4);
    EXPECT_EQ(bumps(), 2);
}

TEST_F(CalendarStoreTest, DayChangeBumpsAtMidnightAndAfterWake) {
    m_clock.set(at(2026, 3, 2, 23, 59, 59).addMSecs(800));
    SleepMonitor monitor;
    store().setSleepMonitor(&monitor);
    started();

    emit monitor.woke(); // same day: nothing to tell
    EXPECT_TRUE(m_calls.isEmpty());

    m_clock.set(at(2026, 3, 3, 0, 0, 1));
    spin(400); // the timer was armed for 200 ms ahead
    EXPECT_EQ(m_calls.size(), 2);

    m_clock.set(at(2026, 3, 5, 8)); // slept through two midnights
    emit monitor.woke();
    EXPECT_EQ(m_calls.size(), 4);
    emit monitor.clockChanged();
    EXPECT_EQ(m_calls.size(), 4);
}

// --- event queries

TEST_F(CalendarStoreTest, EventsAreFilteredOrderedAndDeduplicated) {
    started();
    add(QStringLiteral("b timed"), today(9), today(10));
    add(QStringLiteral("a timed"), today(9), today(10));
    add(QStringLiteral("same"), today(8), today(9));
    add(QStringLiteral("same"), today(8), today(9), m_home); // the copy in another calendar
    add(QStringLiteral("all day"), today(9), at(2026, 3, 2, 23, 59, 59))->setAllDay(true);
    add(QStringLiteral("cancelled"), today(11), today(12))->setStatus(EventStatus::canceled);
    add(QStringLiteral("declined"), today(11), today(12))
        ->setAttendees({someone(), me(ParticipantStatus::declined)});
    add(QStringLiteral("accepted"), today(11), today(12))
        ->setAttendees({me(ParticipantStatus::accepted)});
    add(QStringLiteral("elsewhere"), today(11), today(12))->setAttendees({someone()});

    const auto events = store().events(today(0), at(2026, 3, 3), false);
    EXPECT_EQ(titles(events),
              (QStringList{"all day", "same", "a timed", "b timed", "accepted", "elsewhere"}));
    EXPECT_EQ(events.at(1)->calendar(), m_work) << "the first in sorted order stays";
}

// A calendar that writes whole days as timed events holds a timed copy of an all-day one.
TEST_F(CalendarStoreTest, ATimedCopyOfAnAllDayEventIsDropped) {
    started();
    const QDateTime dayEnd = at(2026, 3, 2, 23, 59, 59);
    add(QStringLiteral("holiday"), today(0), dayEnd)->setAllDay(true);
    add(QStringLiteral("fair"), today(0), dayEnd)->setAllDay(true);
    add(QStringLiteral("holiday"), today(0), dayEnd, m_home);             // the copy
    add(QStringLiteral("fair"), today(0), dayEnd.addSecs(-3600), m_home); // ends earlier
    add(QStringLiteral("market"), today(0), dayEnd, m_home);              // another title
    const auto events = store().events(today(0), at(2026, 3, 3), false);
    EXPECT_EQ(titles(events), (QStringList{"fair", "holiday", "fair", "market"}));
    EXPECT_TRUE(events.at(1)->isAllDay());
}

TEST_F(CalendarStoreTest, EqualStartsAndTitlesKeepTheStoreOrder) {
    started();
    add(QStringLiteral("x"), today(9), today(10), m_home);
    add(QStringLiteral("x"), today(9), today(11));
    const auto events = store().events(today(0), at(2026, 3, 3), false);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0)->calendar(), m_home);
}

TEST_F(CalendarStoreTest, ActiveSetPicksCalendars) {
    started();
    add(QStringLiteral("work"), today(9), today(10));
    add(QStringLiteral("home"), today(9), today(10), m_home);
    add(QStringLiteral("nowhere"), today(9), today(10))->setCalendar(nullptr);
    const auto range = [&](bool all) {
        return titles(store().events(today(0), at(2026, 3, 3), all));
    };

    m_settings->setSets({});
    EXPECT_EQ(range(false).size(), 3) << "no sets: every calendar";
    const CalendarSet homeOnly{QUuid::createUuid(), QStringLiteral("Home"), {"home"}};
    const CalendarSet empty{QUuid::createUuid(), QStringLiteral("All"), {}};
    m_settings->setSets({homeOnly, empty});
    m_settings->setActiveSetID(homeOnly.id);
    EXPECT_EQ(range(false), QStringList{"home"});
    EXPECT_EQ(range(true).size(), 3);
    m_settings->setActiveSetID(empty.id);
    EXPECT_EQ(range(false).size(), 3) << "an empty list: every calendar";
    m_settings->setSets({CalendarSet{QUuid::createUuid(), QStringLiteral("None"), {""}}});
    EXPECT_EQ(range(false), QStringList{"nowhere"}) << "no calendar counts as the empty id";
}

TEST_F(CalendarStoreTest, WithoutAccessQueriesFindNothing) {
    m_events.eventStatus = AuthorizationStatus::denied;
    store().start();
    add(QStringLiteral("x"), today(10, 2), today(11));
    EXPECT_TRUE(store().events(today(0), at(2026, 3, 3), true).isEmpty());
    EXPECT_FALSE(store().menuBarEvent(today(10)));
    EXPECT_FALSE(store().nextCall(today(10)));
    EXPECT_TRUE(store().writableCalendars().isEmpty());
}

TEST_F(CalendarStoreTest, PendingInvitesAreTheUnansweredOnesOfOthers) {
    started();
    auto pending = [&](const QString &title) {
        auto e = add(title, at(2026, 3, 10, 9), at(2026, 3, 10, 10));
        e->setAttendees({someone(), me(ParticipantStatus::pending)});
        return e;
    };
    pending(QStringLiteral("no organizer"));
    pending(QStringLiteral("from Ann"))->setOrganizer(someone());
    pending(QStringLiteral("mine"))->setOrganizer(me(ParticipantStatus::accepted));
    add(QStringLiteral("accepted"), at(2026, 3, 10, 11), at(2026, 3, 10, 12))
        ->setAttendees({me(ParticipantStatus::accepted)});
    add(QStringLiteral("no attendees"), at(2026, 3, 10, 11), at(2026, 3, 10, 12));
    pending(QStringLiteral("too far"))->setStartDate(at(2026, 4, 2));
    auto cancelled = pending(QStringLiteral("cancelled"));
    cancelled->setStatus(EventStatus::canceled);

    EXPECT_EQ(titles(store().pendingInvites(today(10))), (QStringList{"from Ann", "no organizer"}));
}

struct HeadlineCase {
    const char *name;
    std::vector<std::pair<QTime, QTime>> events; // today, New York
    std::optional<Kind> kind;
    QTime chosenStart;
};

void PrintTo(const HeadlineCase &c, std::ostream *os) {
    *os << c.name;
}

const HeadlineCase kHeadlineCases[] = {
    {"SoonBeatsOngoing",
     {{QTime(9, 30), QTime(10, 30)}, {QTime(10, 4), QTime(11, 0)}},
     Kind::next,
     QTime(10, 4)},
    {"FiveMinutesExactlyIsSoon",
     {{QTime(9, 30), QTime(10, 30)}, {QTime(10, 5), QTime(11, 0)}},
     Kind::next,
     QTime(10, 5)},
    {"OngoingBeatsLater",
     {{QTime(9, 30), QTime(10, 30)}, {QTime(10, 6), QTime(11, 0)}},
     Kind::now,
     QTime(9, 30)},
    {"LatestOngoing",
     {{QTime(8, 0), QTime(12, 0)}, {QTime(9, 30), QTime(10, 30)}},
     Kind::now,
     QTime(9, 30)},
    {"WithinTheHour", {{QTime(10, 50), QTime(11, 30)}}, Kind::next, QTime(10, 50)},
    {"HourExactly", {{QTime(11, 0), QTime(11, 30)}}, Kind::next, QTime(11, 0)},
    {"LaterThanAnHour", {{QTime(11, 5), QTime(11, 30)}}, std::nullopt, {}},
    {"EndedIsIgnored", {{QTime(9, 0), QTime(10, 0)}}, std::nullopt, {}},
    {"StartingNowIsUnderWay", {{QTime(10, 0), QTime(10, 30)}}, Kind::now, QTime(10, 0)},
};

class CalendarStoreHeadline : public CalendarStoreTest,
                              public ::testing::WithParamInterface<HeadlineCase> {};

TEST_P(CalendarStoreHeadline, ChoosesTheStatusItemEvent) {
    started();
    for (const auto &[start, end] : GetParam().events)
        add(start.toString(), today(start.hour(), start.minute()), today(end.hour(), end.minute()));
    add(QStringLiteral("all day"), today(0), at(2026, 3, 2, 23, 59, 59))->setAllDay(true);

    const auto headline = store().menuBarEvent(today(10));
    ASSERT_EQ(headline.has_value(), GetParam().kind.has_value());
    if (!headline) return;
    EXPECT_EQ(headline->kind, *GetParam().kind);
    EXPECT_EQ(store().userCalendar().time(headline->event->startDate()), GetParam().chosenStart);
}

INSTANTIATE_TEST_SUITE_P(CalendarStoreTest, CalendarStoreHeadline,
                         ::testing::ValuesIn(kHeadlineCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct NextCallCase {
    const char *name;
    std::vector<std::pair<QTime, QTime>> calls;
    std::optional<QTime> chosenStart;
};

void PrintTo(const NextCallCase &c, std::ostream *os) {
    *os << c.name;
}

const NextCallCase kNextCallCases[] = {
    {"SoonBeatsOngoing", {{QTime(9, 0), QTime(11, 0)}, {QTime(10, 9), QTime(11, 0)}}, QTime(10, 9)},
    {"TenMinutesExactlyIsSoon",
     {{QTime(9, 0), QTime(11, 0)}, {QTime(10, 10), QTime(11, 0)}},
     QTime(10, 10)},
    {"OngoingBeatsLater",
     {{QTime(9, 0), QTime(11, 0)}, {QTime(10, 11), QTime(11, 0)}},
     QTime(9, 0)},
    {"FarAheadTheSameDay", {{QTime(18, 0), QTime(19, 0)}}, QTime(18, 0)},
    {"EndedCallIsNotJoinable", {{QTime(9, 0), QTime(10, 0)}}, std::nullopt},
};

class CalendarStoreNextCall : public CalendarStoreTest,
                              public ::testing::WithParamInterface<NextCallCase> {};

TEST_P(CalendarStoreNextCall, ChoosesTheCallToJoin) {
    started();
    for (const auto &[start, end] : GetParam().calls) {
        add(start.toString(), today(start.hour(), start.minute()), today(end.hour(), end.minute()))
            ->setNotes(QStringLiteral("Join: https://zoom.us/j/") + QString::number(start.hour()));
    }
    // A timed event without a link, sooner than every call, is never chosen.
    add(QStringLiteral("no link"), today(10, 1), today(10, 30));
    const EventPtr call = store().nextCall(today(10));
    ASSERT_EQ(bool(call), GetParam().chosenStart.has_value());
    if (call) {
        EXPECT_EQ(store().userCalendar().time(call->startDate()), *GetParam().chosenStart);
    }
}

INSTANTIATE_TEST_SUITE_P(CalendarStoreTest, CalendarStoreNextCall,
                         ::testing::ValuesIn(kNextCallCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- reminders

ReminderPtr reminder(const QString &id, const QString &title = {}) {
    auto r = std::make_shared<Reminder>();
    r->calendarItemIdentifier = id;
    r->title = title.isEmpty() ? id : title;
    return r;
}

TEST_F(CalendarStoreTest, RemindersFetchOnceUntilSomethingChanges) {
    started();
    store().loadReminders(today(0), at(2026, 3, 9), today(0));
    store().loadReminders(today(0), at(2026, 3, 9), today(0));
    spin();
    // Due in range, overdue (today lies in the range) and completed in range, in that order.
    ASSERT_EQ(m_events.fetches.size(), 1);
    EXPECT_EQ(m_events.fetches[0].predicate.kind, ReminderPredicate::Kind::incomplete);
    EXPECT_EQ(m_events.fetches[0].predicate.start, today(0));

    m_events.finishFetch(0, QList<ReminderPtr>{reminder("a")});
    spin();
    ASSERT_EQ(m_events.fetches.size(), 2);
    EXPECT_EQ(m_events.fetches[1].predicate.start, std::nullopt);
    EXPECT_EQ(m_events.fetches[1].predicate.end, today(0));
    m_events.finishFetch(1, std::nullopt); // no list counts as empty
    spin();
    EXPECT_EQ(m_events.fetches[2].predicate.kind, ReminderPredicate::Kind::completed);
    EXPECT_TRUE(store().reminders().isEmpty());
    m_events.finishFetch(2, QList<ReminderPtr>{reminder("b")});
    spin();
    EXPECT_EQ(store().reminders().size(), 2);
    EXPECT_EQ(m_calls, (QStringList{"first", "second"}));
    EXPECT_EQ(bumps(), 0) << "publishing calls the listeners without a bump";

    store().loadReminders(today(0), at(2026, 3, 9), today(0));
    spin();
    EXPECT_EQ(m_events.fetches.size(), 3);
    emit m_events.changed();
    store().loadReminders(today(0), at(2026, 3, 9), today(0));
    spin();
    EXPECT_EQ(m_events.fetches.size(), 4);
}

TEST_F(CalendarStoreTest, RangeWithoutTodaySkipsOverdueAndCompletedFollowTheSetting) {
    m_settings->setShowCompletedReminders(false);
    started();
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    spin();
    m_events.finishFetch(0, QList<ReminderPtr>{});
    spin();
    EXPECT_EQ(m_events.fetches.size(), 1);
    EXPECT_FALSE(m_calls.isEmpty()) << "the fetch is done after its only entry";
}

TEST_F(CalendarStoreTest, AReminderFoundTwiceIsHeldOnceTheLaterCopyWinning) {
    started();
    const auto due = reminder("r", "due");
    const auto done = reminder("r", "completed");
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    spin();
    m_events.finishFetch(0, QList<ReminderPtr>{due, reminder("s")});
    spin();
    m_events.finishFetch(1, QList<ReminderPtr>{done});
    spin();
    ASSERT_EQ(store().reminders().size(), 2);
    EXPECT_EQ(store().reminders().front(), done);
}

TEST_F(CalendarStoreTest, HiddenRemindersAreEmptiedOnce) {
    started();
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    spin();
    m_events.finishFetch(0, QList<ReminderPtr>{reminder("a")});
    spin();
    m_events.finishFetch(1, QList<ReminderPtr>{});
    spin();
    ASSERT_EQ(store().reminders().size(), 1);

    m_settings->setShowReminders(false);
    SignalCount changed(&store(), &CalendarStore::remindersChanged);
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    spin();
    EXPECT_TRUE(store().reminders().isEmpty());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_events.fetches.size(), 2);
}

TEST_F(CalendarStoreTest, ALateFetchNeverPublishesOverANewerOne) {
    m_settings->setShowCompletedReminders(false);
    started();
    const auto range = [&] { store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0)); };
    range();
    spin();
    emit m_events.changed(); // stale again: the same range is fetched once more
    range();
    spin();
    ASSERT_EQ(m_events.fetches.size(), 2);

    m_events.finishFetch(1, QList<ReminderPtr>{reminder("new")});
    spin();
    m_events.finishFetch(0, QList<ReminderPtr>{reminder("old")});
    spin();
    ASSERT_EQ(store().reminders().size(), 1);
    EXPECT_EQ(store().reminders().front()->calendarItemIdentifier, u"new");
}

TEST_F(CalendarStoreTest, AFetchForAnOldRangeIsDropped) {
    m_settings->setShowCompletedReminders(false);
    started();
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    spin();
    store().loadReminders(at(2026, 3, 16), at(2026, 3, 23), today(0));
    spin();
    m_events.finishFetch(0, QList<ReminderPtr>{reminder("old")});
    spin();
    EXPECT_TRUE(store().reminders().isEmpty());
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST_F(CalendarStoreTest, RemindersLoadWithoutAccessAsksForIt) {
    m_events.eventStatus = AuthorizationStatus::fullAccess;
    store().start();
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    EXPECT_EQ(m_events.accessRequests, QList<EntityType>{EntityType::reminder});
    EXPECT_TRUE(m_events.fetches.isEmpty());
}

// --- edit guards

struct GuardCase {
    const char *name;
    bool hasCalendar;
    bool writable;
    bool attendees;
    std::optional<bool> organizerIsMe; // none: no organizer
    std::optional<CalendarStore::EditError> want;
};

void PrintTo(const GuardCase &c, std::ostream *os) {
    *os << c.name;
}

const GuardCase kGuardCases[] = {
    {"NoCalendar", false, true, false, std::nullopt, CalendarStore::EditError::readOnly},
    {"ReadOnlyCalendar", true, false, true, false, CalendarStore::EditError::readOnly},
    {"SomeoneElseOrganizes", true, true, true, false, CalendarStore::EditError::notYours},
    {"IOrganize", true, true, true, true, std::nullopt},
    {"AttendeesWithoutOrganizer", true, true, true, std::nullopt, std::nullopt},
    {"OrganizerWithoutAttendees", true, true, false, false, std::nullopt},
    {"Plain", true, true, false, std::nullopt, std::nullopt},
};

class CalendarStoreGuard : public CalendarStoreTest,
                           public ::testing::WithParamInterface<GuardCase> {};

TEST_P(CalendarStoreGuard, DecidesWhetherAnEventMayChange) {
    const auto &c = GetParam();
    Event event;
    if (c.hasCalendar) event.setCalendar(c.writable ? m_work : m_holidays);
    if (c.attendees) event.setAttendees({someone(), me(ParticipantStatus::accepted)});
    if (c.organizerIsMe)
        event.setOrganizer(*c.organizerIsMe ? me(ParticipantStatus::accepted) : someone());
    EXPECT_EQ(store().editError(event), c.want);
}

INSTANTIATE_TEST_SUITE_P(CalendarStoreTest, CalendarStoreGuard, ::testing::ValuesIn(kGuardCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CalendarStoreTest, RefusalTexts) {
    EXPECT_EQ(CalendarStore::description(CalendarStore::EditError::notYours),
              u"Someone else organizes this event. Change it in your calendar app.");
    EXPECT_EQ(CalendarStore::description(CalendarStore::EditError::readOnly),
              u"This calendar is read-only.");
    const StoreError io{StoreError::Code::io, QStringLiteral("The disk is full.")};
    EXPECT_EQ(CalendarStore::Failure{io}.description(), u"The disk is full.");
}

// --- edits

ParsedEvent parsed(const QString &title, const QDateTime &start, const QDateTime &end,
                   std::optional<QString> calendarName = std::nullopt) {
    ParsedEvent p;
    p.title = title;
    p.start = start;
    p.end = end;
    p.calendarName = std::move(calendarName);
    return p;
}

TEST_F(CalendarStoreTest, WritableCalendarsAreSortedAndPickedByExactTitle) {
    started();
    const auto upper = calendar(QStringLiteral("home2"), QStringLiteral("Home"));
    m_events.calendarList.append(upper);
    QStringList order;
    for (const auto &c : store().writableCalendars())
        order << c->calendarIdentifier;
    EXPECT_EQ(order, (QStringList{"home", "home2", "work"}));
    EXPECT_EQ(store().writableCalendar(QStringLiteral("Home")), upper);
    EXPECT_EQ(store().writableCalendar(QStringLiteral("home")), m_home);
    EXPECT_EQ(store().writableCalendar(QStringLiteral("Holidays")), nullptr);
    EXPECT_EQ(store().writableCalendar(std::nullopt), nullptr);
}

TEST_F(CalendarStoreTest, CreateUsesTheNamedWritableCalendarElseTheDefault) {
    started();
    auto p = parsed(QStringLiteral("Lunch"), today(12), today(13), QStringLiteral("home"));
    p.location = QStringLiteral("Cafe");
    const auto created = store().create(p);
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)->calendar(), m_home);
    EXPECT_EQ((*created)->location(), u"Cafe");
    EXPECT_FALSE((*created)->calendarItemIdentifier().isEmpty());
    EXPECT_EQ(bumps(), 1);

    const auto onDefault = store().create(
        parsed(QStringLiteral("Off"), today(12), today(13), QStringLiteral("Holidays")));
    ASSERT_TRUE(onDefault);
    EXPECT_EQ((*onDefault)->calendar(), m_work);
}

TEST_F(CalendarStoreTest, CreateWithoutAnyCalendarPassesTheStoreErrorOn) {
    started();
    m_events.defaultCalendar = nullptr;
    const auto created = store().create(parsed(QStringLiteral("x"), today(12), today(13)));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().description(), u"No calendar.");
    EXPECT_EQ(bumps(), 0);
}

TEST_F(CalendarStoreTest, UpdateAppliesTheSentenceAndMovesOnlyToAWritableCalendar) {
    started();
    auto event = add(QStringLiteral("Old"), today(9), today(10));
    event->setLocation(QStringLiteral("Room 1"));
    ASSERT_TRUE(store().update(
        event, parsed(QStringLiteral("New"), today(11), today(12), QStringLiteral("Holidays"))));
    EXPECT_EQ(event->title(), u"New");
    EXPECT_EQ(event->startDate(), today(11));
    EXPECT_TRUE(event->location().isEmpty()) << "an absent location clears it";
    EXPECT_EQ(event->calendar(), m_work);
    ASSERT_TRUE(store().update(
        event, parsed(QStringLiteral("New"), today(11), today(12), QStringLiteral("home"))));
    EXPECT_EQ(event->calendar(), m_home);
    EXPECT_EQ(bumps(), 2);
}

TEST_F(CalendarStoreTest, RefusedEditsChangeAndSaveNothing) {
    started();
    auto invitation = add(QStringLiteral("Their meeting"), today(9), today(10));
    invitation->setAttendees({someone(), me(ParticipantStatus::accepted)});
    invitation->setOrganizer(someone());
    const Event before = *invitation;

    const auto updated =
        store().update(invitation, parsed(QStringLiteral("Mine"), today(11), today(12)));
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().description(),
              u"Someone else organizes this event. Change it in your calendar app.");
    EXPECT_FALSE(store().shift(invitation, 60));
    EXPECT_FALSE(store().deleteEvent(invitation));
    EXPECT_FALSE(store().save(invitation, EventDraft::init(*invitation)));
    EXPECT_EQ(invitation->title(), before.title());
    EXPECT_EQ(invitation->startDate(), before.startDate());
    EXPECT_EQ(m_events.writes, 0);
    EXPECT_EQ(bumps(), 0);
}

TEST_F(CalendarStoreTest, AFailedWriteLeavesTheRecordAsItWas) {
    started();
    auto event = add(QStringLiteral("Keep"), today(9), today(10));
    event->setNotes(QStringLiteral("notes"));
    auto task = reminder("task");
    m_events.failWrites =
        StoreError{StoreError::Code::conflict, QStringLiteral("The file changed on disk.")};

    EventDraft draft = EventDraft::init(*event);
    draft.title = QStringLiteral("Changed");
    draft.notes.clear();
    const auto saved = store().save(event, draft);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().description(), u"The file changed on disk.");
    EXPECT_FALSE(store().update(event, parsed(QStringLiteral("Other"), today(1), today(2))));
    EXPECT_FALSE(store().shift(event, 3600, 1));
    EXPECT_FALSE(store().deleteEvent(event));
    EXPECT_FALSE(store().toggleCompleted(task));

    EXPECT_EQ(event->title(), u"Keep");
    EXPECT_EQ(event->notes(), u"notes");
    EXPECT_EQ(event->startDate(), today(9));
    EXPECT_FALSE(task->isCompleted);
    EXPECT_EQ(m_events.stored.size(), 1);
    EXPECT_EQ(bumps(), 0);
}

TEST_F(CalendarStoreTest, ShiftBySecondsAndByCalendarDaysAcrossDaylightSaving) {
    started();
    // 8 March 2026 is the spring-forward day in New York.
    auto timed = add(QStringLiteral("Standup"), at(2026, 3, 7, 9), at(2026, 3, 7, 9, 30));
    auto allDay = add(QStringLiteral("Trip"), at(2026, 3, 7), at(2026, 3, 7, 23, 59, 59));
    allDay->setAllDay(true);

    ASSERT_TRUE(store().shift(timed, 0, 1));
    EXPECT_EQ(timed->startDate(), at(2026, 3, 8, 9));
    EXPECT_EQ(timed->endDate(), at(2026, 3, 8, 9, 30));
    ASSERT_TRUE(store().shift(timed, 15 * 60));
    EXPECT_EQ(timed->startDate(), at(2026, 3, 8, 9, 15));

    ASSERT_TRUE(store().shift(allDay, 0, 2));
    EXPECT_TRUE(allDay->isAllDay());
    EXPECT_EQ(allDay->startDate(), at(2026, 3, 9));
    EXPECT_EQ(allDay->endDate(), at(2026, 3, 9, 23, 59, 59));
    ASSERT_TRUE(store().shift(allDay, 0, -2));
    EXPECT_EQ(allDay->startDate(), at(2026, 3, 7));
    EXPECT_EQ(bumps(), 4);
}

TEST_F(CalendarStoreTest, DeleteRemovesAndBumps) {
    started();
    auto event = add(QStringLiteral("Gone"), today(9), today(10));
    ASSERT_TRUE(store().deleteEvent(event));
    EXPECT_TRUE(m_events.stored.isEmpty());
    EXPECT_EQ(bumps(), 1);
}

TEST_F(CalendarStoreTest, ToggleCompletedFlipsMarksStaleAndBumps) {
    m_settings->setShowCompletedReminders(false);
    started();
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    spin();
    auto task = reminder("task");
    ASSERT_TRUE(store().toggleCompleted(task));
    EXPECT_TRUE(task->isCompleted);
    EXPECT_EQ(task->completionDate, m_clock.now());
    ASSERT_TRUE(store().toggleCompleted(task));
    EXPECT_FALSE(task->isCompleted);
    EXPECT_FALSE(task->completionDate);
    // Stale now: the same range is fetched again.
    store().loadReminders(at(2026, 3, 9), at(2026, 3, 16), today(0));
    spin();
    EXPECT_EQ(m_events.fetches.size(), 2);
}

// --- saving a draft

TEST_F(CalendarStoreTest, SavingAnAllDayDraftCoversWholeDays) {
    started();
    auto event = add(QStringLiteral("x"), today(9), today(10));
    EventDraft draft = EventDraft::init(*event);
    draft.isAllDay = true;

    draft.start = at(2026, 3, 4, 15);
    draft.end = at(2026, 3, 3, 10); // before the start: one day
    ASSERT_TRUE(store().save(event, draft));
    EXPECT_EQ(event->startDate(), at(2026, 3, 4));
    EXPECT_EQ(event->endDate(), at(2026, 3, 4, 23, 59, 59));

    draft.end = at(2026, 3, 6, 8);
    ASSERT_TRUE(store().save(event, draft));
    EXPECT_EQ(event->endDate(), at(2026, 3, 6, 23, 59, 59));

    // The 23-hour day still ends at its own last second, not in the next day.
    draft.start = at(2026, 3, 8, 12);
    draft.end = at(2026, 3, 8, 12);
    ASSERT_TRUE(store().save(event, draft));
    EXPECT_EQ(event->startDate(), at(2026, 3, 8));
    EXPECT_EQ(event->endDate(), at(2026, 3, 8, 23, 59, 59));

    // A draft made from an all-day event keeps its days.
    const EventDraft again = EventDraft::init(*event);
    EXPECT_EQ(again.end, at(2026, 3, 8, 23, 59, 58));
    ASSERT_TRUE(store().save(event, again));
    EXPECT_EQ(event->endDate(), at(2026, 3, 8, 23, 59, 59));
}

struct DraftTextCase {
    const char *name;
    const char *title, *location, *notes, *url;
    const char *wantTitle, *wantLocation, *wantNotes, *wantURL;
};

void PrintTo(const DraftTextCase &c, std::ostream *os) {
    *os << c.name;
}

const DraftTextCase kDraftTextCases[] = {
    {"TrimsTitleAndLocation", " Title \n", "\t Room 4 ", "n", "", "Title", "Room 4", "n", ""},
    {"BlankNotesClear", "t", "", " \n \n", "", "t", "", "", ""},
    {"NotesKeepLeadingSpaces", "t", "", "  indented\n", "", "t", "", "  indented\n", ""},
    {"BareHostGetsHttps", "t", "", "", " example.com/agenda ", "t", "", "",
     "https://example.com/agenda"},
    {"SchemeAnywhereIsKept", "t", "", "", "see://x", "t", "", "", "see://x"},
    {"MailLinkIsNotAWebAddress", "t", "", "", "mailto:ann@example.com", "t", "", "",
     "mailto:ann@example.com"},
    {"BlankLinkClears", "t", "", "", "   ", "t", "", "", ""},
    {"InvalidLinkClears", "t", "", "", "exa mple.com", "t", "", "", ""},
};

class CalendarStoreDraftText : public CalendarStoreTest,
                               public ::testing::WithParamInterface<DraftTextCase> {};

TEST_P(CalendarStoreDraftText, SavesTheTexts) {
    const auto &c = GetParam();
    started();
    auto event = add(QStringLiteral("x"), today(9), today(10));
    event->setURL(QUrl(QStringLiteral("https://old.example.com")));
    EventDraft draft = EventDraft::init(*event);
    draft.title = QString::fromUtf8(c.title);
    draft.location = QString::fromUtf8(c.location);
    draft.notes = QString::fromUtf8(c.notes);
    draft.url = QString::fromUtf8(c.url);
    ASSERT_TRUE(store().save(event, draft));
    EXPECT_EQ(event->title().toStdString(), c.wantTitle);
    EXPECT_EQ(event->location().toStdString(), c.wantLocation);
    EXPECT_EQ(event->notes().toStdString(), c.wantNotes);
    EXPECT_EQ(event->URL().toString().toStdString(), c.wantURL);
}

INSTANTIATE_TEST_SUITE_P(CalendarStoreTest, CalendarStoreDraftText,
                         ::testing::ValuesIn(kDraftTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CalendarStoreTest, SavingMovesToTheDraftsCalendar) {
    started();
    auto event = add(QStringLiteral("x"), today(9), today(10));
    EventDraft draft = EventDraft::init(*event);
    draft.calendar = m_home;
    ASSERT_TRUE(store().save(event, draft));
    EXPECT_EQ(event->calendar(), m_home);
    draft.calendar = nullptr;
    ASSERT_TRUE(store().save(event, draft));
    EXPECT_EQ(event->calendar(), m_home);
}

struct ValidCase {
    const char *name;
    const char *title;
    bool allDay;
    QDateTime start, end;
    bool valid;
};

void PrintTo(const ValidCase &c, std::ostream *os) {
    *os << c.name;
}

const ValidCase kValidCases[] = {
    {"Timed", "t", false, at(2026, 3, 2, 9), at(2026, 3, 2, 10), true},
    {"TimedZeroLength", "t", false, at(2026, 3, 2, 9), at(2026, 3, 2, 9), false},
    {"BlankTitle", " \n", false, at(2026, 3, 2, 9), at(2026, 3, 2, 10), false},
    {"AllDaySameDay", "t", true, at(2026, 3, 2, 18), at(2026, 3, 2, 1), true},
    {"AllDayEndDayBefore", "t", true, at(2026, 3, 2), at(2026, 3, 1, 23, 59, 59), false},
};

class EventDraftValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(EventDraftValid, ChecksTitleAndDates) {
    EventDraft draft;
    draft.title = QString::fromUtf8(GetParam().title);
    draft.isAllDay = GetParam().allDay;
    draft.start = GetParam().start;
    draft.end = GetParam().end;
    EXPECT_EQ(draft.isValid(UserCalendar(kNewYork, Qt::Sunday, "en_US")), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(CalendarStoreTest, EventDraftValid, ::testing::ValuesIn(kValidCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- over the real folder store

class CalendarStoreFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        ASSERT_TRUE(m_files.isValid());
        m_defaults = std::make_unique<FileUserDefaults>(m_config.defaultsFile());
        m_settings = std::make_unique<AppSettings>(*m_defaults);
        m_files.addAccount(QStringLiteral("work"), QStringLiteral("Work account"),
                           {QStringLiteral("me@example.com")});
        m_files.addCalendar(QStringLiteral("work"), QStringLiteral("main"),
                            {QStringLiteral("Work"), {}, false, {}});
        m_files.addCalendar(QStringLiteral("work"), QStringLiteral("team"),
                            {QStringLiteral("Team"), {}, false, {}});
        m_files.addCalendar(QStringLiteral("work"), QStringLiteral("holidays"),
                            {QStringLiteral("Holidays"), {}, true, {}});
        m_files.setOrder({QStringLiteral("work/main"), QStringLiteral("work/team"),
                          QStringLiteral("work/holidays")});
    }

    CalendarStore &open() {
        m_events = std::make_unique<FolderStore>(m_files.root(), kNewYork);
        m_store = std::make_unique<CalendarStore>(*m_events, *m_settings, m_clock,
                                                  UserCalendar(kNewYork, Qt::Sunday, "en_US"));
        m_store->addListener([this] { ++m_listenerCalls; });
        m_store->start();
        return *m_store;
    }

    QString item(const QString &calendarId, const QString &uid, const QString &summary,
                 const QString &start, const QString &end, const QByteArray &extra = {}) {
        return m_files.writeItem(
            calendarId, uid + QStringLiteral(".ics"),
            TempStore::calendar(TempStore::event(uid, summary, start, end, extra)));
    }

    // Waits (on the event loop) until `done` holds.
    static bool waitFor(const std::function<bool()> &done, int ms = 3000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            spin(5);
        return done();
    }

    EventPtr only(const QString &title, const QDateTime &from, const QDateTime &to) {
        EventPtr found;
        for (const EventPtr &e : m_store->events(from, to, true)) {
            if (e->title() == title) {
                EXPECT_FALSE(found) << "two events titled " << title.toStdString();
                found = e;
            }
        }
        return found;
    }

    static QByteArray readAll(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempConfigHome m_config;
    TempStore m_files;
    std::unique_ptr<FileUserDefaults> m_defaults;
    std::unique_ptr<AppSettings> m_settings;
    ManualClock m_clock{today(10)};
    std::unique_ptr<FolderStore> m_events;
    std::unique_ptr<CalendarStore> m_store;
    int m_listenerCalls = 0;
};

TEST(CalendarStoreFolderAccess, AskingCreatesTheStoreGrantsAndSeeds) {
    TempConfigHome config;
    FileUserDefaults defaults(config.defaultsFile());
    AppSettings settings(defaults);
    TempStore files(false);
    FolderStore events(files.root(), kNewYork);
    ManualClock clock(today(10));
    CalendarStore store(events, settings, clock, UserCalendar(kNewYork, Qt::Sunday, "en_US"));
    int calls = 0;
    store.addListener([&] { ++calls; });

    store.start();
    // Creating the folder posts the store's change notice at once; the access answer
    // comes later, on the main thread.
    EXPECT_EQ(store.access(), Access::notDetermined);
    QElapsedTimer timer;
    timer.start();
    while (store.access() != Access::granted && timer.elapsed() < 3000)
        spin(5);
    EXPECT_EQ(store.access(), Access::granted);
    EXPECT_EQ(store.remindersAccess(), Access::granted);
    EXPECT_GE(calls, 1);
    ASSERT_FALSE(settings.sets().isEmpty());
    EXPECT_EQ(settings.sets().front().name, u"Everything");
    EXPECT_EQ(store.writableCalendars().size(), 1);
}

TEST_F(CalendarStoreFolder, QueriesReadTheFiles) {
    item(QStringLiteral("work/main"), QStringLiteral("standup"), QStringLiteral("Standup"),
         QStringLiteral("TZID=America/New_York:20260301T090000"),
         "TZID=America/New_York:20260301T091500", "RRULE:FREQ=DAILY;COUNT=5\r\n");
    item(QStringLiteral("work/main"), QStringLiteral("sync-a"), QStringLiteral("Sync"),
         QStringLiteral("TZID=America/New_York:20260302T110000"),
         "TZID=America/New_York:20260302T113000");
    item(QStringLiteral("work/team"), QStringLiteral("sync-b"), QStringLiteral("Sync"),
         QStringLiteral("TZID=America/New_York:20260302T110000"),
         "TZID=America/New_York:20260302T113000");
    item(QStringLiteral("work/main"), QStringLiteral("cancelled"), QStringLiteral("Cancelled"),
         QStringLiteral("TZID=America/New_York:20260302T120000"),
         "TZID=America/New_York:20260302T123000", "STATUS:CANCELLED\r\n");
    const QByteArray fromAnn = "ORGANIZER:mailto:ann@example.com\r\n"
                               "ATTENDEE;PARTSTAT=ACCEPTED:mailto:ann@example.com\r\n";
    item(QStringLiteral("work/main"), QStringLiteral("declined"), QStringLiteral("Declined"),
         QStringLiteral("TZID=America/New_York:20260302T130000"),
         "TZID=America/New_York:20260302T133000",
         fromAnn + "ATTENDEE;PARTSTAT=DECLINED:mailto:me@example.com\r\n");
    item(QStringLiteral("work/main"), QStringLiteral("invite"), QStringLiteral("Invite"),
         QStringLiteral("TZID=America/New_York:20260303T130000"),
         "TZID=America/New_York:20260303T133000",
         fromAnn + "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:me@example.com\r\n");
    item(QStringLiteral("work/main"), QStringLiteral("call"), QStringLiteral("Call"),
         QStringLiteral("TZID=America/New_York:20260302T100400"),
         "TZID=America/New_York:20260302T103000", "LOCATION:https://zoom.us/j/99\r\n");
    open();

    QStringList titles;
    for (const auto &e : m_store->events(today(0), at(2026, 3, 4), false))
        titles << e->title();
    EXPECT_EQ(titles, (QStringList{"Standup", "Call", "Sync", "Standup", "Invite"}));
    QStringList invites;
    for (const auto &e : m_store->pendingInvites(today(10)))
        invites << e->title();
    EXPECT_EQ(invites, QStringList{"Invite"});
    const auto headline = m_store->menuBarEvent(today(10));
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->kind, Kind::next);
    EXPECT_EQ(headline->event->title(), u"Call");
    ASSERT_TRUE(m_store->nextCall(today(10)));
    EXPECT_EQ(m_store->nextCall(today(10))->title(), u"Call");
}

TEST_F(CalendarStoreFolder, EditsReachTheFiles) {
    item(QStringLiteral("work/main"), QStringLiteral("standup"), QStringLiteral("Standup"),
         QStringLiteral("TZID=America/New_York:20260306T090000"),
         "TZID=America/New_York:20260306T091500", "RRULE:FREQ=DAILY;COUNT=3\r\n");
    open();

    auto p = parsed(QStringLiteral("Lunch"), today(12), today(13), QStringLiteral("Team"));
    const auto created = m_store->create(p);
    ASSERT_TRUE(created) << created.error().description().toStdString();
    EXPECT_EQ((*created)->calendar()->calendarIdentifier, u"work/team");

    // Friday 9:00 moved by three calendar days lands on Monday 9:00, after the clocks
    // changed on Sunday.
    const EventPtr friday = only(QStringLiteral("Standup"), at(2026, 3, 6), at(2026, 3, 7));
    ASSERT_TRUE(friday);
    ASSERT_TRUE(m_store->shift(friday, 0, 3));
    EXPECT_EQ(friday->startDate(), at(2026, 3, 9, 9));

    const EventPtr saturday = only(QStringLiteral("Standup"), at(2026, 3, 7), at(2026, 3, 8));
    ASSERT_TRUE(saturday);
    ASSERT_TRUE(m_store->deleteEvent(saturday));

    // A fresh read from disk sees every change.
    m_events.reset();
    m_store.reset();
    open();
    EXPECT_TRUE(only(QStringLiteral("Lunch"), today(0), at(2026, 3, 3)));
    EXPECT_FALSE(only(QStringLiteral("Standup"), at(2026, 3, 7), at(2026, 3, 8)));
    const EventPtr monday = only(QStringLiteral("Standup"), at(2026, 3, 9), at(2026, 3, 10));
    ASSERT_TRUE(monday);
    EXPECT_EQ(monday->startDate(), at(2026, 3, 9, 9));
    EXPECT_EQ(monday->endDate(), at(2026, 3, 9, 9, 15));
    EXPECT_TRUE(only(QStringLiteral("Standup"), at(2026, 3, 8), at(2026, 3, 9)))
        << "deleting one occurrence leaves the others";
}

// The lines a title-only edit may change, and the file's others as they stand.
QByteArrayList untouchedLines(QByteArray text) {
    text.replace("\r\n ", "");
    QByteArrayList kept;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("SUMMARY") && !line.startsWith("DTSTAMP") &&
            !line.startsWith("LAST-MODIFIED") && !line.startsWith("SEQUENCE"))
            kept.append(line);
    }
    return kept;
}

TEST_F(CalendarStoreFolder, ATitleOnlyEditChangesNothingElse) {
    const struct {
        const char *line; // as producers write it
        const char *kept; // as it reads once saved: the same, libical's spelling, or gone
    } cases[] = {
        {"LOCATION:Room 5\\n", "LOCATION:Room 5\\n"}, // a text ending in a newline
        {"DESCRIPTION:\\n", "DESCRIPTION:\\n"},       // Exchange's empty notes
        {"DESCRIPTION:\\n\\n  \\n", "DESCRIPTION:\\n\\n  \\n"},
        {"LOCATION;LANGUAGE=en-US:Room 5 ", "LOCATION;LANGUAGE=en-US:Room 5"},
        {"LOCATION: Room 5", "LOCATION:Room 5"},
        {"DESCRIPTION: ", ""},
        {"LOCATION:", ""}, // Google's empty location
        // Encoded spaces and slashes, a query and a fragment, as meeting services write them.
        {"URL:https://example.com/My%20Docs/a%2Fb.pdf?name=Q1%20plan&x=%26y#page%3D2",
         "URL:https://example.com/My%20Docs/a%2Fb.pdf?name=Q1%20plan&x=%26y#page%3D2"},
        {"URL:https://teams.example.com/l/meetup-join/19%3ameeting_N2Y%40thread.v2/0"
         "?context=%7b%22Tid%22%3a%221%22%7d",
         "URL:https://teams.example.com/l/meetup-join/19%3ameeting_N2Y%40thread.v2/0"
         "?context=%7b%22Tid%22%3a%221%22%7d"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString path =
            item(QStringLiteral("work/main"), QStringLiteral("plain"), QStringLiteral("Plain"),
                 QStringLiteral("TZID=America/New_York:20260302T160000"),
                 "TZID=America/New_York:20260302T170000", QByteArray(c.line) + "\r\n");
        QByteArray expected = readAll(path);
        expected.replace(QByteArray(c.line) + "\r\n",
                         *c.kept == '\0' ? QByteArray() : QByteArray(c.kept) + "\r\n");
        open();
        const EventPtr event = only(QStringLiteral("Plain"), today(0), at(2026, 3, 3));
        ASSERT_TRUE(event);
        EventDraft draft = EventDraft::init(*event);
        draft.title = QStringLiteral("Plain, renamed");
        const auto saved = m_store->save(event, draft);
        ASSERT_TRUE(saved) << saved.error().description().toStdString();
        const QByteArray text = readAll(path);
        EXPECT_TRUE(text.contains("SUMMARY:Plain\\, renamed")) << text.constData();
        EXPECT_EQ(untouchedLines(text), untouchedLines(expected)) << text.constData();
    }
}

TEST_F(CalendarStoreFolder, GuardsAndFailedWritesLeaveFilesAndRecordsAlone) {
    const QString holiday =
        item("work/holidays", "h", "Holiday", "VALUE=DATE:20260302", "VALUE=DATE:20260303");
    const QString invitation =
        item(QStringLiteral("work/main"), QStringLiteral("inv"), QStringLiteral("Their meeting"),
             QStringLiteral("TZID=America/New_York:20260302T140000"),
             "TZID=America/New_York:20260302T150000",
             "ORGANIZER:mailto:ann@example.com\r\n"
             "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com\r\n");
    const QString mine =
        item(QStringLiteral("work/main"), QStringLiteral("mine"), QStringLiteral("Mine"),
             QStringLiteral("TZID=America/New_York:20260302T160000"),
             "TZID=America/New_York:20260302T170000");
    open();
    const qint64 version = m_store->version();

    const EventPtr h = only(QStringLiteral("Holiday"), today(0), at(2026, 3, 3));
    ASSERT_TRUE(h);
    EXPECT_EQ(m_store->shift(h, 0, 1).error().description(), u"This calendar is read-only.");
    const EventPtr inv = only(QStringLiteral("Their meeting"), today(0), at(2026, 3, 3));
    ASSERT_TRUE(inv);
    EXPECT_EQ(m_store->deleteEvent(inv).error().description(),
              u"Someone else organizes this event. Change it in your calendar app.");

    const EventPtr m = only(QStringLiteral("Mine"), today(0), at(2026, 3, 3));
    ASSERT_TRUE(m);
    QByteArray outside = readAll(mine);
    outside.replace("SUMMARY:Mine", "SUMMARY:Mine (from the phone)");
    m_files.writeItem(QStringLiteral("work/main"), QStringLiteral("mine.ics"), outside);
    EventDraft draft = EventDraft::init(*m);
    draft.title = QStringLiteral("Renamed");
    const auto saved = m_store->save(m, draft);
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().description().isEmpty());
    EXPECT_EQ(m->title(), u"Mine") << "the shared record is as it was";
    EXPECT_EQ(readAll(mine), outside);
    EXPECT_EQ(readAll(holiday).contains("20260303"), true);
    EXPECT_TRUE(readAll(invitation).contains("DTSTART"));
    EXPECT_EQ(m_store->version(), version) << "no bump without an accepted change";
}

TEST_F(CalendarStoreFolder, RemindersComeFromTheWorkerThread) {
    const auto todo = [&](const QString &uid, const QByteArray &lines) {
        m_files.writeItem(QStringLiteral("work/main"), uid + QStringLiteral(".ics"),
                          TempStore::calendar("BEGIN:VTODO\r\nUID:" + uid.toUtf8() +
                                              "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:" +
                                              uid.toUtf8() + "\r\n" + lines + "END:VTODO\r\n"));
    };
    todo(QStringLiteral("due"), "DUE;VALUE=DATE:20260304\r\n");
    todo(QStringLiteral("overdue"), "DUE;VALUE=DATE:20260220\r\n");
    todo(QStringLiteral("done"), "DUE;VALUE=DATE:20260303\r\nSTATUS:COMPLETED\r\n"
                                 "COMPLETED:20260302T120000Z\r\n");
    todo(QStringLiteral("later"), "DUE;VALUE=DATE:20260320\r\n");
    open();
    const int before = m_listenerCalls;
    m_store->loadReminders(today(0), at(2026, 3, 9), today(0));
    ASSERT_TRUE(waitFor([&] { return m_listenerCalls > before; }));
    QStringList titles;
    for (const auto &r : m_store->reminders())
        titles << r->title;
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"done", "due", "overdue"}));

    ReminderPtr due;
    for (const auto &r : m_store->reminders()) {
        if (r->title == u"due") due = r;
    }
    ASSERT_TRUE(due);
    ASSERT_TRUE(m_store->toggleCompleted(due));
    EXPECT_TRUE(due->isCompleted);
    EXPECT_TRUE(readAll(m_files.root() + QStringLiteral("/work/main/due.ics"))
                    .contains("STATUS:COMPLETED"));
}

// Each write of ours rebuilds the listeners once: at the write, not again when the store's
// notice of it arrives; a change from outside afterwards is still told.
enum class OwnWrite { create, save, shift, remove, tick };

std::string writeName(OwnWrite write) {
    switch (write) {
    case OwnWrite::create:
        return "Create";
    case OwnWrite::save:
        return "Save";
    case OwnWrite::shift:
        return "Shift";
    case OwnWrite::remove:
        return "Delete";
    case OwnWrite::tick:
        return "Tick";
    }
    return {};
}

void PrintTo(OwnWrite write, std::ostream *out) {
    *out << writeName(write);
}

class CalendarStoreOwnWrite : public CalendarStoreFolder,
                              public ::testing::WithParamInterface<OwnWrite> {};

TEST_P(CalendarStoreOwnWrite, BumpsOnceAndTheStoresNoticeOfItNoMore) {
    item(QStringLiteral("work/main"), QStringLiteral("standup"), QStringLiteral("Standup"),
         QStringLiteral("TZID=America/New_York:20260304T090000"),
         "TZID=America/New_York:20260304T091500");
    m_files.writeItem(QStringLiteral("work/main"), QStringLiteral("task.ics"),
                      TempStore::calendar("BEGIN:VTODO\r\nUID:task\r\nDTSTAMP:20260101T000000Z"
                                          "\r\nSUMMARY:Task\r\nDUE;VALUE=DATE:20260304\r\n"
                                          "END:VTODO\r\n"));
    open();
    m_store->loadReminders(today(0), at(2026, 3, 9), today(0));
    ASSERT_TRUE(waitFor([&] { return !m_store->reminders().isEmpty(); }));
    int notices = 0;
    QObject::connect(m_events.get(), &EventStore::changed, [&] { ++notices; });
    spin(50);
    const EventPtr standup = only(QStringLiteral("Standup"), today(0), at(2026, 3, 5));
    ASSERT_TRUE(standup);
    notices = 0;
    const int before = m_listenerCalls;

    bool written = false;
    switch (GetParam()) {
    case OwnWrite::create:
        written = bool(m_store->create(parsed(QStringLiteral("Lunch"), today(12), today(13))));
        break;
    case OwnWrite::save: {
        EventDraft draft = EventDraft::init(*standup);
        draft.title = QStringLiteral("Standup, moved");
        written = bool(m_store->save(standup, draft));
        break;
    }
    case OwnWrite::shift:
        written = bool(m_store->shift(standup, 900, 0));
        break;
    case OwnWrite::remove:
        written = bool(m_store->deleteEvent(standup));
        break;
    case OwnWrite::tick:
        written = bool(m_store->toggleCompleted(m_store->reminders().front()));
        break;
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(m_listenerCalls, before + 1);
    ASSERT_TRUE(waitFor([&] { return notices > 0; })) << "the store tells of the write";
    spin(30);
    EXPECT_EQ(m_listenerCalls, before + 1) << "and that rebuilds nothing again";

    item(QStringLiteral("work/team"), QStringLiteral("outside"), QStringLiteral("From the phone"),
         QStringLiteral("TZID=America/New_York:20260304T160000"),
         "TZID=America/New_York:20260304T170000");
    EXPECT_TRUE(waitFor([&] { return m_listenerCalls == before + 2; }))
        << "a change from outside afterwards still bumps";
    EXPECT_TRUE(only(QStringLiteral("From the phone"), today(0), at(2026, 3, 5)));
}

INSTANTIATE_TEST_SUITE_P(Writes, CalendarStoreOwnWrite,
                         ::testing::Values(OwnWrite::create, OwnWrite::save, OwnWrite::shift,
                                           OwnWrite::remove, OwnWrite::tick),
                         [](const auto &info) { return writeName(info.param); });

} // namespace
} // namespace tarvel
