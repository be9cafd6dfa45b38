/*
 * Loads calendar folders holding damaged, extreme or oddly built files and checks that queries
 * still answer and that the other files stay complete. Each test writes its files into a temporary
 * store, builds a FolderStore over that root and compares what a date range lists. Where a file is
 * skipped or cut short, a message handler installed before the store is built collects what it
 * logs, so the test can also demand that the loss is reported. The remaining tests cover rules
 * that must or must not be expanded, very long series, thousands of time zones, and metadata or
 * folders that are not what they seem.
 */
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
using test::titlesAndStarts;

// Berlin is one or two hours ahead of UTC, so mixing up the two zones would shift the listed
// starts and fail the comparisons.
const QTimeZone kBerlin("Europe/Berlin");

QDateTime utc(int y, int mo, int d, int h = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, 0), Qt::UTC);
}

class FolderStoreHostileTest : public ::testing::TestWithParam<HostileFixture> {
protected:
    // The neighbour is the control: weekly with COUNT=2 from 10 December 2026, it must list on the
    // 10th and 17th whatever the file beside it holds.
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
    QStringList listed = titlesAndStarts(s.events(utc(2026, 12, 1), utc(2027, 1, 1)));
    // A file's own ordinary events are AnswersAndNeverDropsAFileUnsaid's to check.
    listed.removeIf([](const QString &entry) {
        // Entries titled Hostile are kept on purpose: the expected list has none, so one that
        // reaches December 2026 fails the test.
        return !entry.startsWith(u"Neighbour@") && !entry.startsWith(u"Hostile@");
    });
    EXPECT_EQ(listed, QStringList({QStringLiteral("Neighbour@2026-12-10T09:00:00Z"),
                                   QStringLiteral("Neighbour@2026-12-17T09:00:00Z")}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FolderStoreHostileTest,
                         ::testing::ValuesIn(test::hostileFixtures()),
                         [](const auto &info) { return std::string(info.param.name); });

// The store's warnings while a test runs; they come from the read threads too.
class StoreWarnings {
public:
    StoreWarnings() {
        // The pointer is set before the handler goes in, and the destructor takes the handler out
        // before clearing it, so the installed handler has an object to write to.
        s_current = this;
        m_previous = qInstallMessageHandler(&StoreWarnings::handle);
    }
    ~StoreWarnings() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // A copy's destructor would put the previous handler back and clear the pointer while the
    // first object was still collecting.
    StoreWarnings(const StoreWarnings &) = delete;
    StoreWarnings &operator=(const StoreWarnings &) = delete;

    // Counts lines, not matches: a line that holds the text twice adds one.
    [[nodiscard]] qsizetype count(const QString &part) const {
        const QMutexLocker lock(&m_mutex);
        qsizetype n = 0;
        for (const QString &line : m_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Other message types are dropped, and nothing is passed on to the previous handler.
        if (type != QtWarningMsg || s_current == nullptr) return;
        const QMutexLocker lock(&s_current->m_mutex);
        s_current->m_lines.append(text);
    }

    // Qt takes a plain function as handler, with no room for an object, so the current one is
    // found through this pointer. That allows one collector at a time, as a second would replace
    // the first.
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
    // The path is searched for in the warnings below, and an empty string is contained in every
    // line, so a failed copy would look like a reported file.
    ASSERT_FALSE(path.isEmpty());
    store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("neighbour.ics"),
        TempStore::calendar(TempStore::event(
            QStringLiteral("n"), QStringLiteral("Neighbour"), QStringLiteral("20261210T090000Z"),
            QStringLiteral("20261210T100000Z"), "RRULE:FREQ=WEEKLY;COUNT=2\r\n")));
    // Has to exist before the store, so that warnings from its loading are caught.
    const StoreWarnings warnings;
    FolderStore s(store.root(), kBerlin);
    // Asks the store anew at each call, so the same lambda serves before and after the reload.
    const auto december = [&] {
        QStringList titles;
        for (const EventPtr &e : s.events(utc(2026, 12, 1), utc(2027, 1, 1)))
            titles.append(e->title());
        return titles;
    };
    const QStringList titles = december();
    EXPECT_EQ(titles.count(QStringLiteral("Neighbour")), 2);
    // Set aside means exactly one such warning in the whole store, plus at least one warning that
    // names this file. The neighbour must not cause one.
    const bool setAside =
        warnings.count(QStringLiteral("setting aside")) == 1 && warnings.count(path) >= 1;
    QFile fixture(TempStore::fixturePath(GetParam()));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // Looks at the fixture's bytes rather than at parsed events, so the expectation holds even
    // when the parser makes nothing of the file. Fixtures without this exact line skip the check.
    if (fixture.readAll().contains("SUMMARY:Standup\r\n")) {
        // A daily event has 31 occurrences in December. Any smaller number is accepted only when
        // the file was reported, so a partly listed series fails as well.
        EXPECT_TRUE(titles.count(QStringLiteral("Standup")) == 31 || setAside)
            << titles.join(u',').toStdString();
    }
    (void)s.events(utc(2026, 1, 1), utc(2029, 1, 1));
    if (!setAside) return;

    // Written again by a sync peer: still left alone, and not read again.
    QFile file(path);
    // The added line break changes the file's size without adding an event, so the reload meets a
    // changed file with the same calendar content.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n");
    file.close();
    s.reloadCalendar(QStringLiteral("work/main"));
    // The count covers the first load too, so staying at one means that the reload did not report
    // the file again.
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
        // Only fixtures whose rule is refused outright belong here; the parameterised test above
        // runs all of them.
        if (!fixture.showsStartOnly) continue;
        SCOPED_TRACE(fixture.name);
        TempStore store;
        store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("hostile.ics"), fixture.bytes);
        const FolderStore s(store.root(), kBerlin);
        // The range runs from a month before the start to the end of 2024, so further occurrences
        // in that year would show up as extra entries.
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
    // Must be in ascending order, as the test sorts what it finds. The event's own start is
    // included even where the rule does not match it, such as 1 January in LeapDay.
    QStringList starts; // in 2024, UTC
};

class FolderStoreBoundedRuleTest : public ::testing::TestWithParam<BoundedRuleCase> {};

TEST_P(FolderStoreBoundedRuleTest, ExpandsTheRule) {
    const BoundedRuleCase &c = GetParam();
    TempStore store;
    store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    QByteArray lines;
    // Each rule becomes its own RRULE line in a single event, so TenRules is one series with ten
    // rules, not ten series.
    for (const QByteArray &rule : c.rules)
        lines += "RRULE:" + rule + "\r\n";
    store.writeItem(QStringLiteral("work/main"), QStringLiteral("r.ics"),
                    TempStore::calendar(TempStore::event(QStringLiteral("r"), QStringLiteral("R"),
                                                         QString::fromLatin1(c.start), {}, lines)));
    const FolderStore s(store.root(), kBerlin);
    QStringList starts;
    for (const EventPtr &e : s.events(utc(2024, 1, 1), utc(2025, 1, 1)))
        starts.append(e->startDate().toUTC().toString(Qt::ISODate));
    // All are UTC strings of the same ISO form, so sorting the text sorts by time and the order of
    // the store's answer does not matter.
    starts.sort();
    EXPECT_EQ(starts, c.starts);
}

// The expected starts follow from the range ending with 2024. LastDayOfLongMonths skips November,
// which has no 31st. HourlyWithinTheHour gets two starts in each hour from 20:00 to 23:30, eight
// in all. TenRules keeps the rules for February to September, which with the start itself makes
// nine.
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

// A store with one series, "C", in c.ics.
QString writeSeries(TempStore &store, const char *start, const QByteArray &rule) {
    store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    return store.writeItem(QStringLiteral("work/main"), QStringLiteral("c.ics"),
                           TempStore::calendar(TempStore::event(
                               QStringLiteral("c"), QStringLiteral("C"), QString::fromLatin1(start),
                               {}, "RRULE:" + rule + "\r\n")));
}

// A COUNT rule's end is known at load; a query from its last occurrence still finds it,
// also across a change of offset.
TEST(FolderStoreCountEndTest, AQueryFromTheLastOccurrenceFindsIt) {
    // Each last start is worked out by hand. Hourly from 20:00, the third is 22:00. In Berlin the
    // two-hour steps follow local time: 23:00, 01:00, then 03:00 after the clocks went back, which
    // is 02:00 UTC. The 5,000th half-hour lies 4,999 steps after the first. The first Fridays from
    // March 2024 are 1 March, 5 April and 3 May.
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
        writeSeries(store, c.start, c.rule);
        const FolderStore s(store.root(), kBerlin);
        // The range begins exactly at the last occurrence, so an end computed even slightly too
        // early would lose it.
        EXPECT_EQ(titlesAndStarts(s.events(c.last, c.last.addSecs(3600))),
                  QStringList(QStringLiteral("C@") + c.last.toUTC().toString(Qt::ISODate)));
        // One second later nothing may be left: the events have no end time that reaches into the
        // range, and the rule must stop at its COUNT.
        EXPECT_TRUE(s.events(c.last.addSecs(1), c.last.addDays(400)).isEmpty());
    }
}

// Exchange names each zone it could not match "Customized Time Zone N" and defines it; a
// file of thousands such zones lists each item once, in its own zone. Like every hostile
// fixture, its events lie before 2025.
TEST(FolderStoreHostileFilesTest, EveryItemOfAFileOfThousandsOfZonesIsReadOnce) {
    TempStore store;
    store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    store.copyFixture(QStringLiteral("work/main"),
                      QStringLiteral("hostile/five-thousand-defined-zones.ics"),
                      QStringLiteral("zones.ics"));
    const FolderStore s(store.root(), kBerlin);
    QHash<QString, QDateTime> starts;
    int moved = 0;
    // The offsets run from -11 to +12 hours, so 09:00 on 1 December falls as early as 21:00 UTC on
    // 30 November. The range therefore starts a day ahead, and it ends late enough for the moved
    // occurrence on the 2nd.
    for (const EventPtr &e : s.events(utc(2024, 11, 30), utc(2024, 12, 4))) {
        // This occurrence has its own title and time, so it is counted apart from the 5,000
        // others. It belongs to zone 0, whose offset is -11 hours.
        if (e->title() == u"Zoned 0 (moved)") {
            ++moved;
            EXPECT_EQ(e->startDate(),
                      QDateTime(QDate(2024, 12, 2), QTime(10, 0), QTimeZone(-11 * 3600)));
            continue;
        }
        // The insert below would silently replace an earlier entry, so a title listed twice has to
        // be caught here.
        EXPECT_FALSE(starts.contains(e->title())) << e->title().toStdString();
        starts.insert(e->title(), e->startDate());
    }
    EXPECT_EQ(moved, 1);
    ASSERT_EQ(starts.size(), 5000);
    for (int i = 0; i < 5000; ++i) {
        // The file's zone i is a fixed offset of (i mod 24) - 11 hours.
        const QDateTime want(QDate(2024, 12, 1), QTime(9, 0), QTimeZone((i % 24 - 11) * 3600));
        // For example, item 4999 has remainder 7 and so an offset of -4 hours. A title that is
        // absent gives an invalid date and fails too.
        EXPECT_EQ(starts.value(QStringLiteral("Zoned %1").arg(i)), want) << i;
    }
}

// Messages of the store while it lives.
class StoreMessages {
public:
    StoreMessages() {
        s_lines = &m_lines;
        // Records every message type, unlike StoreWarnings. The lambda captures nothing, as it
        // must to serve as a plain function pointer, and so reaches the list through the static
        // pointer.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                               const QString &text) { s_lines->append(text); });
    }
    ~StoreMessages() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    [[nodiscard]] const QStringList &lines() const { return m_lines; }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// A series far longer than a query's steps lists right wherever the range lies.
TEST(FolderStoreLongCountTest, ListsEveryOccurrenceInAnyRange) {
    // The expected counts come from the rules. Two a day over the 365 days of 2026 make 730, and
    // three such years 2,190. In the last row, 23 January begins 1,900,800 seconds after the
    // start, still below the COUNT of 2,000,000, so the whole hour of 3,600 is there.
    const struct {
        const char *start;
        const char *rule;
        QDateTime from;
        QDateTime to;
        qsizetype occurrences;
        QDateTime first;
    } cases[] = {
        {"20100101T090000Z", "FREQ=DAILY;BYHOUR=9,21;COUNT=20000", utc(2026, 1, 1), utc(2027, 1, 1),
         730, utc(2026, 1, 1, 9)},
        {"20100101T090000Z", "FREQ=DAILY;BYHOUR=9,21;COUNT=20000", utc(2025, 1, 1), utc(2028, 1, 1),
         3 * 730, utc(2025, 1, 1, 9)},
        // Its last day, 9,999 days after the first, and nothing after it.
        {"20100101T090000Z", "FREQ=DAILY;BYHOUR=9,21;COUNT=20000", utc(2037, 5, 18),
         utc(2038, 6, 1), 2, utc(2037, 5, 18, 9)},
        // The first and third Monday of each month, for 83 years.
        {"20000103T080000Z", "FREQ=MONTHLY;BYDAY=1MO,3MO;COUNT=2000", utc(2060, 1, 1),
         utc(2061, 1, 1), 24, utc(2060, 1, 5, 8)},
        // Every second as sixty a minute, a range months after its start.
        {"20240101T000000Z",
         "FREQ=MINUTELY;BYSECOND=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"
         "25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,"
         "54,55,56,57,58,59",
         utc(2024, 6, 1), utc(2024, 6, 1).addSecs(60), 60, utc(2024, 6, 1)},
        // Every second, for 23 days, seeking as a rule without COUNT does.
        {"20240101T000000Z", "FREQ=SECONDLY;COUNT=2000000", utc(2024, 1, 23), utc(2024, 1, 23, 1),
         3600, utc(2024, 1, 23)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " from " + c.from.toString(Qt::ISODate).toStdString());
        TempStore store;
        writeSeries(store, c.start, c.rule);
        const FolderStore s(store.root(), kBerlin);
        const QList<EventPtr> events = s.events(c.from, c.to);
        // Stops the test on a wrong count, since the next line reads the first element.
        ASSERT_EQ(events.size(), c.occurrences);
        // Searches for the earliest start, so the test does not depend on the order in which the
        // store lists events.
        QDateTime first = events[0]->startDate();
        for (const EventPtr &e : events)
            first = std::min(first, e->startDate());
        EXPECT_EQ(first, c.first);
    }
}

// A series longer than a file may walk at load lists what was walked, and says so.
TEST(FolderStoreLongCountTest, ASeriesCutShortIsReportedWithItsFile) {
    TempStore store;
    const QString path =
        writeSeries(store, "20240101T000000Z", "FREQ=MINUTELY;BYSECOND=0,30;COUNT=5000000");
    const StoreMessages messages;
    const FolderStore s(store.root(), kBerlin);
    // Two occurrences a minute for an hour make 120. The hour is the first of the series, so it
    // lies in the part that was walked before the cut.
    EXPECT_EQ(s.events(utc(2024, 1, 1), utc(2024, 1, 1, 1)).size(), 120);
    // The size is tested first, so the first line is read only when there is one.
    EXPECT_TRUE(messages.lines().filter(path).size() == 1 &&
                messages.lines().filter(path).first().contains(u"cut"))
        << messages.lines().join(u'\n').toStdString();
}

TEST(FolderStoreHostileFilesTest, AFileOfMoreLinesThanOneMayHaveIsSkippedByName) {
    TempStore store;
    store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    // The two files differ mainly in how often the same harmless line repeats: 200,000 times here
    // and 1,000 times below. Listing only the second shows that the number of lines decides, not
    // their content, and that skipping one file leaves the other alone.
    const QString path = store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("many-lines.ics"),
        TempStore::calendar(TempStore::event(QStringLiteral("m"), QStringLiteral("Many"),
                                             QStringLiteral("20240110T090000Z"), {},
                                             QByteArray("CATEGORIES:Work\r\n").repeated(200'000))));
    store.writeItem(
        QStringLiteral("work/main"), QStringLiteral("few-lines.ics"),
        TempStore::calendar(TempStore::event(QStringLiteral("f"), QStringLiteral("Few"),
                                             QStringLiteral("20240111T090000Z"), {},
                                             QByteArray("CATEGORIES:Work\r\n").repeated(1'000))));
    const StoreMessages messages;
    const FolderStore s(store.root(), kBerlin);
    EXPECT_EQ(titlesAndStarts(s.events(utc(2024, 1, 1), utc(2024, 2, 1))),
              QStringList(QStringLiteral("Few@2024-01-11T09:00:00Z")));
    EXPECT_EQ(messages.lines().filter(path).size(), 1)
        << messages.lines().join(u'\n').toStdString();
}

TEST(FolderStoreHostileFilesTest, MetadataThatIsNoRegularFileIsIgnored) {
    TempStore store;
    const QString folder = store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
    // Reading /dev/zero never reaches an end, and opening the pipe below for reading would
    // normally block until something writes to it. A store that read either as an ordinary file
    // could hang instead of failing an expectation.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/displayname")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/color")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"),
                            store.root() + QStringLiteral("/work/displayname")));
    const FolderStore s(store.root(), kBerlin);
    const QList<CalendarPtr> calendars = s.calendars(EntityType::event);
    ASSERT_EQ(calendars.size(), 1);
    // With its displayname ignored, the calendar falls back to the name of its folder, and so does
    // its source below. An ignored colour is left empty.
    EXPECT_EQ(calendars[0]->title, u"main");
    EXPECT_TRUE(calendars[0]->color.isEmpty());
    EXPECT_EQ(calendars[0]->source->title, u"work");
}

TEST(FolderStoreHostileFilesTest, ACalendarReachedThroughALinkIsReadOnly) {
    TempStore store;
    const QString real = store.addCalendar(QStringLiteral("work"), QStringLiteral("real"));
    // The link sits beside its target, so one folder appears under two identifiers, and only the
    // real one may be written through.
    ASSERT_TRUE(QFile::link(real, store.root() + QStringLiteral("/work/linked")));
    const FolderStore s(store.root(), kBerlin);
    QHash<QString, bool> writable;
    for (const CalendarPtr &c : s.calendars(EntityType::event))
        writable.insert(c->calendarIdentifier, c->allowsContentModifications);
    // Comparing the whole map also catches a calendar that is missing or listed in addition,
    // whatever order they come in.
    EXPECT_EQ(writable, (QHash<QString, bool>{{QStringLiteral("work/real"), true},
                                              {QStringLiteral("work/linked"), false}}));
}

} // namespace
} // namespace tarvel
