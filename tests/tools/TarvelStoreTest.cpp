/*
 * Runs the built tarvel-store program as a child process and checks what it prints and returns. A
 * test fills a temporary store on disk, passes its root to runTool(), and compares the exit code,
 * the JSON lines on standard output and the text on standard error. The time zone goes in through
 * the child's TZ variable, so expected offsets don't depend on the machine. The last two groups
 * feed the tool bad arguments and hostile calendar files.
 */
#include "HostileFixtures.h"
#include "TempStore.h"

#include <QElapsedTimer>

#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using tarvel::test::TempStore;

struct ToolRun {
    // Stays -1 when the process doesn't start, runs out of time or crashes, so a check for 0, 1 or
    // 2 fails in those cases.
    int exitCode = -1;
    // Runs parallel to lines: objects[i] is lines[i] parsed. A line that isn't a JSON object gives
    // an empty object here, so its values read as missing.
    QList<QJsonObject> objects;
    QStringList lines;
    QString errors;
};

ToolRun runTool(const QStringList &arguments,
                const QString &zone = QStringLiteral("Europe/Berlin")) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), zone);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVEL_BINARY_DIR "/tools/tarvel-store"), arguments);
    ToolRun run;
    // Up to 10 s to start and 30 s to finish. On failure the untouched ToolRun goes back, with
    // empty output and errors, and the QProcess destructor kills a child still running.
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The newline after the last record would add an empty string; skipping empty parts makes
    // lines.size() the number of records.
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : run.lines)
        run.objects.append(QJsonDocument::fromJson(line.toUtf8()).object());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class TarvelStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.addAccount(QStringLiteral("work"), QStringLiteral("Work account"),
                         {QStringLiteral("me@example.com")});
        store.addCalendar(
            QStringLiteral("work"), QStringLiteral("main"),
            {QStringLiteral("Work"), QStringLiteral("#1E88E5"), false, QStringLiteral("caldav")});
        store.addCalendar(QStringLiteral("work"), QStringLiteral("feed"),
                          {QStringLiteral("Holidays"), {}, false, QStringLiteral("subscription")});
        store.copyFixture(QStringLiteral("work/main"), QStringLiteral("weekly-series.ics"));
        store.copyFixture(QStringLiteral("work/feed"), QStringLiteral("all-day-multi.ics"));
        store.setDefaultCalendar(QStringLiteral("work/main"));
    }
    TempStore store;
};

TEST_F(TarvelStoreTest, ListsOccurrencesOverlappingTheRange) {
    const ToolRun run =
        runTool({QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2024-03-18"),
                 QStringLiteral("--to"), QStringLiteral("2024-04-02"), QStringLiteral("--root"),
                 store.root()});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Stops here on a wrong count, since run.lines[0] and run.objects[1] below could be out of
    // range otherwise.
    ASSERT_EQ(run.lines.size(), 2) << run.lines.join(u'\n').toStdString();
    // Compared as raw text, so key order, spacing and the offset format are pinned as well as the
    // values.
    EXPECT_EQ(run.lines[0].toStdString(),
              R"json({"allDay":false,"calendar":"work/main","end":"2024-03-18T11:30:00+01:00",)json"
              R"json("start":"2024-03-18T11:00:00+01:00","status":"confirmed",)json"
              R"json("title":"Team stand-up (moved)","uid":"weekly-standup@example.com"})json");
    // After the clocks went forward the offset changes, the wall clock stays.
    EXPECT_EQ(run.objects[1].value(QStringLiteral("start")).toString(),
              u"2024-04-01T09:00:00+02:00");
    // A canceled occurrence is still listed, marked by its status.
    EXPECT_EQ(run.objects[1].value(QStringLiteral("status")).toString(), u"canceled");
}

TEST_F(TarvelStoreTest, AllDayEndIsTheLastSecondAndZoneFollowsTz) {
    // 12:00Z is 08:00 on 12 June in New York. The event began on the 10th, before the range, and
    // is found because it runs to the end of the 12th.
    const ToolRun run =
        runTool({QStringLiteral("list"), QStringLiteral("--from"),
                 QStringLiteral("2024-06-12T12:00:00Z"), QStringLiteral("--to"),
                 QStringLiteral("2024-06-13"), QStringLiteral("--root"), store.root()},
                QStringLiteral("America/New_York"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.objects.size(), 1);
    const QJsonObject e = run.objects[0];
    EXPECT_TRUE(e.value(QStringLiteral("allDay")).toBool());
    EXPECT_EQ(e.value(QStringLiteral("calendar")).toString(), u"work/feed");
    EXPECT_EQ(e.value(QStringLiteral("start")).toString(), u"2024-06-10T00:00:00-04:00");
    EXPECT_EQ(e.value(QStringLiteral("end")).toString(), u"2024-06-12T23:59:59-04:00");
    EXPECT_EQ(e.value(QStringLiteral("status")).toString(), u"none");
}

TEST_F(TarvelStoreTest, ListsAccountsAndCalendars) {
    const ToolRun run =
        runTool({QStringLiteral("calendars"), QStringLiteral("--root"), store.root()});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // One line for the account, then its calendars. work/feed comes before work/main although
    // SetUp() adds main first, so the order isn't that of insertion.
    ASSERT_EQ(run.objects.size(), 3);
    EXPECT_EQ(run.objects[0].value(QStringLiteral("account")).toString(), u"work");
    EXPECT_EQ(run.objects[0].value(QStringLiteral("addresses")).toArray(),
              QJsonArray{QStringLiteral("me@example.com")});
    EXPECT_EQ(run.lines[1].toStdString(),
              R"({"account":"work","calendar":"work/feed","color":null,"default":false,)"
              R"("title":"Holidays","type":"subscription","writable":false})");
    EXPECT_EQ(run.objects[2].value(QStringLiteral("calendar")).toString(), u"work/main");
    EXPECT_TRUE(run.objects[2].value(QStringLiteral("default")).toBool());
    EXPECT_EQ(run.objects[2].value(QStringLiteral("color")).toString(), u"#1E88E5");
}

struct BadCase {
    const char *name;
    QStringList arguments;
    int exitCode;
};

class TarvelStoreBadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(TarvelStoreBadArguments, FailWithUsage) {
    TempStore store;
    QStringList arguments = GetParam().arguments;
    // Replaces the placeholder inside longer strings too, so ROOT/absent becomes a path below the
    // fresh store that doesn't exist.
    arguments.replaceInStrings(QStringLiteral("ROOT"), store.root());
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_FALSE(run.errors.isEmpty());
}

// Exit code 2 stands for a command line that can't be used, 1 for a well-formed one whose root
// isn't there.
const BadCase kBadCases[] = {
    {"NoCommand", {}, 2},
    {"UnknownCommand", {"delete", "--root", "ROOT"}, 2},
    {"MissingDates", {"list", "--root", "ROOT"}, 2},
    {"BadDate", {"list", "--from", "yesterday", "--to", "2024-01-01", "--root", "ROOT"}, 2},
    {"EndBeforeStart", {"list", "--from", "2024-02-01", "--to", "2024-01-01", "--root", "ROOT"}, 2},
    {"MissingRoot", {"calendars", "--root", "ROOT/absent"}, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, TarvelStoreBadArguments, ::testing::ValuesIn(kBadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each hostile file alone in a store. The bound is far above a normal run (well under a
// second); the typical time is printed.
TEST(TarvelStoreHostileTest, ListsEveryHostileFileInBoundedTime) {
    // Below the 30 s limit in runTool(): a run of 15 s still returns its exit code and fails on
    // time alone, one past 30 s fails with -1 too.
    constexpr qint64 kCeilingMs = 10'000;
    for (const tarvel::test::HostileFixture &fixture : tarvel::test::hostileFixtures()) {
        SCOPED_TRACE(fixture.name);
        TempStore store;
        store.addCalendar(QStringLiteral("work"), QStringLiteral("main"));
        store.writeItem(QStringLiteral("work/main"), QStringLiteral("hostile.ics"), fixture.bytes);
        QElapsedTimer timer;
        timer.start();
        const ToolRun run =
            runTool({QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2023-12-01"),
                     QStringLiteral("--to"), QStringLiteral("2027-01-01"), QStringLiteral("--root"),
                     store.root()});
        const qint64 elapsed = timer.elapsed();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_LT(elapsed, kCeilingMs);
        std::printf("%s: %lld ms\n", fixture.name, static_cast<long long>(elapsed));
    }
}

} // namespace
