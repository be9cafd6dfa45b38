#include "platform/calendar/FolderStore.h"

#include "HostileFixtures.h"
#include "QtTestPrinters.h"
#include "TempStore.h"

#include <QFile>
#include <QMutex>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarvel {
namespace {

using test::HostileFixture;
using test::TempStore;

const QTimeZone kBerlin("Europe/Berlin");

QDateTime utc(int y, int mo, int d, int h = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, 0), Qt::UTC);
}

QStringList titlesAndStarts(const QList<EventPtr> &events) {
    QStringList list;
    for (const EventPtr &e : events)
        list.append(e->title() + u'@' + e->startDate().toUTC().toString(Qt::ISODate));
    list.sort();
    return list;
}

class FolderStoreHostileTest : public ::testing::TestWithParam<HostileFixture> {
protected:
    void SetUp() override {
        store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("hostile.ics"),
                        GetParam().bytes);
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("neighbour.ics"),
                        TempStore::calendar(TempStore::event(
                            QStringLiteral("n"), QStringLiteral("Neighbour"),
                            QStringLiteral("20261210T090000Z"), QStringLiteral("20261210T100000Z"),
                            "RRULE:FREQ=WEEKLY;COUNT=2\r\n")));
    }
    TempStore store;
};

TEST_P(FolderStoreHostileTest, LoadsAndQueriesWithinBoundsAndKeepsTheRestOfTheStore) {
    const FolderStore s(store.root(), kBerlin);
    EXPECT_EQ(titlesAndStarts(s.events(utc(2026, 12, 1), utc(2027, 1, 1))),
              QStringList({QStringLiteral("Neighbour@2026-12-10T09:00:00Z"),
                           QStringLiteral("Neighbour@2026-12-17T09:00:00Z")}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FolderStoreHostileTest,
                         ::testing::ValuesIn(test::hostileFixtures()),
                         [](const auto &info) { return std::string(info.param.name); });

// The store's warnings while a test runs; they come from the read threads too.
class StoreWarnings {
public:
    StoreWarnings() {
        s_current = this;
        m_previous = qInstallMessageHandler(&StoreWarnings::handle);
    }
    ~StoreWarnings() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    StoreWarnings(const StoreWarnings &) = delete;
    StoreWarnings &operator=(const StoreWarnings &) = delete;

    [[nodiscard]] qsizetype count(const QString &part) const {
        const QMutexLocker lock(&m_mutex);
        qsizetype n = 0;
        for (const QString &line : m_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtWarningMsg || s_current == nullptr) return;
        const QMutexLocker lock(&s_current->m_mutex);
        s_current->m_lines.append(text);
    }

    static inline StoreWarnings *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Files as they arrived, or as a fuzzer made them. Whatever libical makes of one, loading and
// the search's range answer, and the other files are all there. A file with a daily
// "Standup" beside its hostile event has those listed, or is named as set aside: never
// lost unsaid.
class FolderStoreHostileFileTest : public ::testing::TestWithParam<QString> {};

TEST_P(FolderStoreHostileFileTest, AnswersAndNeverDropsAFileUnsaid) {
    TempStore store;
    store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    const QString path =
        store.copyFixture(QStringLiteral("work/main"), GetParam(), QStringLiteral("hostile.ics"));
    ASSERT_FALSE(path.isEmpty());
    store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("neighbour.ics"),
        TempStore::calendar(TempStore::event(
            QStringLiteral("n"), QStringLiteral("Neighbour"), QStringLiteral("20261210T090000Z"),
            QStringLiteral("20261210T100000Z"), "RRULE:FREQ=WEEKLY;COUNT=2\r\n")));
    const StoreWarnings warnings;
    FolderStore s(store.root(), kBerlin);
    const auto december = [&] {
        QStringList titles;
        for (const EventPtr &e : s.events(utc(2026, 12, 1), utc(2027, 1, 1)))
            titles.append(e->title());
        return titles;
    };
    const QStringList titles = december();
    EXPECT_EQ(titles.count(QStringLiteral("Neighbour")), 2);
    const bool setAside =
        warnings.count(QStringLiteral("setting aside")) == 1 && warnings.count(path) >= 1;
    QFile fixture(TempStore::fixturePath(GetParam()));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    if (fixture.readAll().contains("SUMMARY:Standup\r\n")) {
        EXPECT_TRUE(titles.count(QStringLiteral("Standup")) == 31 || setAside)
            << titles.join(u',').toStdString();
    }
    (void)s.events(utc(2026, 1, 1), utc(2029, 1, 1));
    if (!setAside) return;

    // Written again by a sync peer: still left alone, and not read again.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n");
    file.close();
    s.reloadCalendar(QStringLiteral("work/main"));
    EXPECT_EQ(warnings.count(QStringLiteral("setting aside")), 1);
    EXPECT_EQ(december().count(QStringLiteral("Standup")), 0);
    EXPECT_EQ(december().count(QStringLiteral("Neighbour")), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, FolderStoreHostileFileTest,
                         ::testing::ValuesIn(test::hostileFixtureFiles()), [](const auto &info) {
                             return test::hostileFixtureFileTestName(info.param);
                         });

TEST(FolderStoreRefusedRuleTest, ARefusedRuleKeepsTheFirstOccurrence) {
    for (const HostileFixture &fixture : test::hostileFixtures()) {
        if (!fixture.showsStartOnly) continue;
        SCOPED_TRACE(fixture.name);
        TempStore store;
        store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("hostile.ics"), fixture.bytes);
        const FolderStore s(store.root(), kBerlin);
        const QList<EventPtr> events = s.events(utc(2023, 12, 1), utc(2025, 1, 1));
        EXPECT_EQ(titlesAndStarts(events),
                  QStringList(QStringLiteral("Hostile@2024-01-01T00:00:00Z")));
        ASSERT_EQ(events.size(), 1);
        EXPECT_TRUE(events[0]->hasRecurrenceRules()) << "still a series when it is edited";
    }
}

// Rules near the refused ones that occur, so they are expanded.
struct BoundedRuleCase {
    const char *name;
    const char *start;
    QByteArrayList rules;
    QStringList starts; // in 2024, UTC
};

class FolderStoreBoundedRuleTest : public ::testing::TestWithParam<BoundedRuleCase> {};

TEST_P(FolderStoreBoundedRuleTest, ExpandsTheRule) {
    const BoundedRuleCase &c = GetParam();
    TempStore store;
    store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    QByteArray lines;
    for (const QByteArray &rule : c.rules)
        lines += "RRULE:" + rule + "\r\n";
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("r.ics"),
                    TempStore::calendar(TempStore::event(QStringLiteral("r"), QStringLiteral("R"),
                                                         QString::fromLatin1(c.start), {}, lines)));
    const FolderStore s(store.root(), kBerlin);
    QStringList starts;
    for (const EventPtr &e : s.events(utc(2024, 1, 1), utc(2025, 1, 1)))
        starts.append(e->startDate().toUTC().toString(Qt::ISODate));
    starts.sort();
    EXPECT_EQ(starts, c.starts);
}

const BoundedRuleCase kBoundedRuleCases[] = {
    {"LeapDay",
     "20240101T120000Z",
     {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"},
     {"2024-01-01T12:00:00Z", "2024-02-29T12:00:00Z"}},
    {"LastDayOfLongMonths",
     "20241001T120000Z",
     {"FREQ=MONTHLY;BYMONTHDAY=31"},
     {"2024-10-01T12:00:00Z", "2024-10-31T12:00:00Z", "2024-12-31T12:00:00Z"}},
    {"HourlyWithinTheHour",
     "20241231T200000Z",
     {"FREQ=HOURLY;BYMINUTE=0,30"},
     {"2024-12-31T20:00:00Z", "2024-12-31T20:30:00Z", "2024-12-31T21:00:00Z",
      "2024-12-31T21:30:00Z", "2024-12-31T22:00:00Z", "2024-12-31T22:30:00Z",
      "2024-12-31T23:00:00Z", "2024-12-31T23:30:00Z"}},
    // Eight rules a series; the ninth and tenth are left out.
    {"TenRules",
     "20240101T120000Z",
     {"FREQ=YEARLY;BYMONTH=2", "FREQ=YEARLY;BYMONTH=3", "FREQ=YEARLY;BYMONTH=4",
      "FREQ=YEARLY;BYMONTH=5", "FREQ=YEARLY;BYMONTH=6", "FREQ=YEARLY;BYMONTH=7",
      "FREQ=YEARLY;BYMONTH=8", "FREQ=YEARLY;BYMONTH=9", "FREQ=YEARLY;BYMONTH=10",
      "FREQ=YEARLY;BYMONTH=11"},
     {"2024-01-01T12:00:00Z", "2024-02-01T12:00:00Z", "2024-03-01T12:00:00Z",
      "2024-04-01T12:00:00Z", "2024-05-01T12:00:00Z", "2024-06-01T12:00:00Z",
      "2024-07-01T12:00:00Z", "2024-08-01T12:00:00Z", "2024-09-01T12:00:00Z"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FolderStoreBoundedRuleTest, ::testing::ValuesIn(kBoundedRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A COUNT rule's end is known at load; a query from its last occurrence still finds it,
// also across a change of offset.
TEST(FolderStoreCountEndTest, AQueryFromTheLastOccurrenceFindsIt) {
    const struct {
        const char *start;
        const char *rule;
        QDateTime last;
    } cases[] = {
        {"20241231T200000Z", "FREQ=HOURLY;COUNT=3", utc(2024, 12, 31, 22)},
        {"TZID=Europe/Berlin:20241026T230000", "FREQ=HOURLY;INTERVAL=2;COUNT=3",
         QDateTime(QDate(2024, 10, 27), QTime(3, 0), kBerlin)},
        {"20240101T000000Z", "FREQ=MINUTELY;INTERVAL=30;COUNT=5000",
         utc(2024, 1, 1).addSecs(4999 * 1800)},
        {"20240301T000000Z", "FREQ=MONTHLY;BYDAY=1FR;COUNT=3", utc(2024, 5, 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        TempStore store;
        store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("c.ics"),
                        TempStore::calendar(TempStore::event(
                            QStringLiteral("c"), QStringLiteral("C"), QString::fromLatin1(c.start),
                            {}, QByteArray("RRULE:") + c.rule + "\r\n")));
        const FolderStore s(store.root(), kBerlin);
        EXPECT_EQ(titlesAndStarts(s.events(c.last, c.last.addSecs(3600))),
                  QStringList(QStringLiteral("C@") + c.last.toUTC().toString(Qt::ISODate)));
        EXPECT_TRUE(s.events(c.last.addSecs(1), c.last.addDays(400)).isEmpty());
    }
}

TEST(FolderStoreHostileFilesTest, MetadataThatIsNoRegularFileIsIgnored) {
    TempStore store;
    const QString folder = store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/displayname")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/color")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"),
                            store.root() + QStringLiteral("/work/displayname")));
    const FolderStore s(store.root(), kBerlin);
    const QList<CalendarPtr> calendars = s.calendars(EntityType::event);
    ASSERT_EQ(calendars.size(), 1);
    EXPECT_EQ(calendars[0]->title, u"main");
    EXPECT_TRUE(calendars[0]->color.isEmpty());
    EXPECT_EQ(calendars[0]->source->title, u"work");
}

TEST(FolderStoreHostileFilesTest, ACalendarReachedThroughALinkIsReadOnly) {
    TempStore store;
    const QString real = store.addCalendar(QStringLiteral("work"), QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(real, store.root() + QStringLiteral("/work/linked")));
    const FolderStore s(store.root(), kBerlin);
    QHash<QString, bool> writable;
    for (const CalendarPtr &c : s.calendars(EntityType::event))
        writable.insert(c->calendarIdentifier, c->allowsContentModifications);
    EXPECT_EQ(writable, (QHash<QString, bool>{{QStringLiteral("work/real"), true},
                                              {QStringLiteral("work/linked"), false}}));
}

} // namespace
} // namespace tarvel
