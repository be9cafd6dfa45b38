/*
 * Tests the tarvel-parse program from outside, as a child process. runTool() passes arguments,
 * feeds sentences through standard input and returns exit code, output lines and error text in a
 * ToolRun, which the tests compare with expected JSON or messages. Most tests fix the clock and
 * the zone with --now and --tz, so that relative words such as "tomorrow" have one right answer.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>

namespace {

struct ToolRun {
    // Stays -1 when the program does not start, times out or crashes, so a check for 0 or 2 fails
    // in those cases too.
    int exitCode = -1;
    QStringList lines; // standard output
    QString errors;
};

ToolRun runTool(const QStringList &arguments, const QString &input) {
    QProcess process;
    process.start(QStringLiteral(TARVEL_BINARY_DIR "/tools/tarvel-parse"), arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) return run;
    process.write(input.toUtf8());
    // Signals the end of input; a program that reads to the end would otherwise wait until the
    // timeout below.
    process.closeWriteChannel();
    // On a timeout the QProcess destructor kills the program, and the output read so far is
    // dropped.
    if (!process.waitForFinished(30000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    // The final newline leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". Empty
    // output splits into one empty piece, so it ends as an empty list. Blank lines further up are
    // kept.
    if (!run.lines.isEmpty() && run.lines.last().isEmpty()) run.lines.removeLast();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// 22 December 2026 is a Tuesday, so "tue" in a sentence can mean the same day.
const QStringList kNewYorkTuesday = {QStringLiteral("--now"),
                                     QStringLiteral("2026-12-22T10:00:00-05:00"),
                                     QStringLiteral("--tz"), QStringLiteral("America/New_York")};

TEST(TarvelParseTest, PrintsOneObjectPerSentenceAndNullForBlank) {
    const ToolRun run =
        runTool(kNewYorkTuesday + QStringList{"--calendar", "Workouts", "--calendar", "Work"},
                QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h\n\n   \nGym /work\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The empty line and the line of spaces each take a place in the output, so line n of the
    // output answers line n of the input.
    ASSERT_EQ(run.lines.size(), 4);
    // Compared as text, which also fixes the order of the fields and the explicit nulls. The "1h"
    // sets the end: 12:30 plus one hour is 13:30.
    EXPECT_EQ(run.lines[0].toStdString(),
              R"({"title":"Lunch w Jorv","start":"2026-12-22T12:30:00-05:00",)"
              R"("end":"2026-12-22T13:30:00-05:00","isAllDay":false,"location":"Grits",)"
              R"("calendarName":null,"hasExplicitDate":true})");
    EXPECT_EQ(run.lines[1].toStdString(), "null");
    EXPECT_EQ(run.lines[2].toStdString(), "null");
    // Without a time the event starts at 11:00, an hour after --now, and lasts one hour. "/work"
    // finds "Work" despite its case, and the name is returned as it was passed.
    EXPECT_EQ(run.lines[3].toStdString(),
              R"({"title":"Gym","start":"2026-12-22T11:00:00-05:00",)"
              R"("end":"2026-12-22T12:00:00-05:00","isAllDay":false,"location":null,)"
              R"("calendarName":"Work","hasExplicitDate":false})");
}

TEST(TarvelParseTest, WritesTimesInTheGivenZoneWithTheirOffset) {
    // 15:00 UTC is 10:00 in New York and 16:00 in Berlin.
    const QString now = QStringLiteral("2026-12-22T15:00:00Z");
    const ToolRun newYork = runTool({"--now", now, "--tz", "America/New_York"}, "Dentist\n");
    ASSERT_EQ(newYork.exitCode, 0);
    ASSERT_EQ(newYork.lines.size(), 1);
    const QJsonObject a = QJsonDocument::fromJson(newYork.lines[0].toUtf8()).object();
    // Now is 10:00 in New York, and a sentence without a time starts an hour later.
    EXPECT_EQ(a.value("start").toString(), QStringLiteral("2026-12-22T11:00:00-05:00"));

    const ToolRun berlin = runTool({"--now", now, "--tz", "Europe/Berlin"},
                                   "Call tomorrow 9am all day\nCall tomorrow 9am\n");
    ASSERT_EQ(berlin.exitCode, 0);
    ASSERT_EQ(berlin.lines.size(), 2);
    const QJsonObject allDay = QJsonDocument::fromJson(berlin.lines[0].toUtf8()).object();
    EXPECT_EQ(allDay.value("start").toString(), QStringLiteral("2026-12-23T00:00:00+01:00"));
    // An all-day event ends in the last second of its own day, not at the next midnight.
    EXPECT_EQ(allDay.value("end").toString(), QStringLiteral("2026-12-23T23:59:59+01:00"));
    EXPECT_TRUE(allDay.value("isAllDay").toBool());
    const QJsonObject timed = QJsonDocument::fromJson(berlin.lines[1].toUtf8()).object();
    EXPECT_EQ(timed.value("start").toString(), QStringLiteral("2026-12-23T09:00:00+01:00"));

    const ToolRun utc = runTool({"--now", now, "--tz", "UTC"}, "Call tomorrow 9am\n");
    ASSERT_EQ(utc.exitCode, 0);
    ASSERT_EQ(utc.lines.size(), 1);
    // UTC is written as the offset +00:00, not as "Z".
    EXPECT_EQ(QJsonDocument::fromJson(utc.lines[0].toUtf8()).object().value("start").toString(),
              QStringLiteral("2026-12-23T09:00:00+00:00"));
}

TEST(TarvelParseTest, EscapesTitlesAsJson) {
    // Holds a quote, a backslash, a letter outside ASCII, a character outside the basic plane (a
    // surrogate pair in QString) and a control character, which JSON must escape.
    const QString title = QStringLiteral("Say \"hi\" \\ to J\u00F6rg \U0001F600 \u0001");
    const ToolRun run = runTool(kNewYorkTuesday, title + u'\n');
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.lines[0].toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.lines[0].toStdString();
    // Parsing the line back must give the same title, whichever form of escape the program chose.
    EXPECT_EQ(document.object().value("title").toString(), title);
    EXPECT_TRUE(document.object().value("location").isNull());
}

// Here the real clock counts, so no exact start can be expected; the test checks that it is a
// valid ISO date.
TEST(TarvelParseTest, DefaultsToTheClockAndTheUsersZone) {
    const ToolRun run = runTool({}, QStringLiteral("Dentist tomorrow 9am\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 1);
    const QJsonObject event = QJsonDocument::fromJson(run.lines[0].toUtf8()).object();
    EXPECT_EQ(event.value("title").toString(), QStringLiteral("Dentist"));
    EXPECT_TRUE(event.value("hasExplicitDate").toBool());
    EXPECT_TRUE(QDateTime::fromString(event.value("start").toString(), Qt::ISODate).isValid());
}

// One refused command line. The message is a fragment to look for in the error text, so the rest
// of the wording may change.
struct BadArguments {
    const char *name;
    QStringList arguments;
    const char *message;
};

class TarvelParseBadArguments : public ::testing::TestWithParam<BadArguments> {};

TEST_P(TarvelParseBadArguments, ExitWithUsageError) {
    const ToolRun run = runTool(GetParam().arguments, QStringLiteral("Dentist\n"));
    // 2 is the program's own exit code for wrong usage; a crash or timeout would show as -1.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(GetParam().message)))
        << run.errors.toStdString();
}

// The row's name ends the test's name, as in ExitWithUsageError/UnknownZone. GoogleTest needs
// these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, TarvelParseBadArguments,
    ::testing::Values(
        BadArguments{"UnknownZone", {"--tz", "Mars/Olympus_Mons"}, "unknown time zone"},
        BadArguments{"NowWithoutOffset", {"--now", "2026-12-22T10:00:00"}, "--now needs"},
        BadArguments{"NowNotADate", {"--now", "tuesday"}, "--now needs"},
        BadArguments{"StrayArgument", {"Dentist"}, "unexpected argument"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
