/*
 * Builds calendar texts whose rules or nesting are costly to expand, and reads more of them from
 * the fixtures folder. Each rule becomes an RRULE line in one event through hostile(), and
 * TempStore::calendar wraps the result, so a fixture is finished bytes that no later step changes.
 * The fixture names are bare char pointers and must outlive the list: literals do, and names made
 * from file names are kept by fixtureName. hostileFixtureFiles lists the same folder but gives
 * relative paths instead of contents.
 */
#include "HostileFixtures.h"

#include "TempStore.h"

#include <QDir>
#include <QFile>

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

namespace tarvel::test {

namespace {

// All rules go on the same event, one RRULE line each; an empty list gives a plain single event.
// The default start is a Monday, which some of the rules below rely on.
QByteArray hostile(const QByteArrayList &rules,
                   const QString &start = QStringLiteral("20240101T000000Z")) {
    QByteArray lines;
    for (const QByteArray &rule : rules)
        lines += "RRULE:" + rule + "\r\n";
    return TempStore::event(QStringLiteral("hostile"), QStringLiteral("Hostile"), start, {}, lines);
}

// "rule-never-matches.ics" as "RuleNeverMatches", kept for the fixtures' lifetime.
const char *fixtureName(const QString &fileName) {
    // A deque leaves its elements in place when it grows at the end, so pointers handed out
    // earlier stay valid. A vector would move the strings, and short ones hold their characters
    // inside themselves.
    static std::deque<std::string> names;
    std::string name;
    bool upper = true;
    // Drops ".ics"; the caller's "*.ics" filter guarantees those four characters.
    for (const QChar c : QStringView(fileName).chopped(4)) {
        if (c == u'-') {
            upper = true;
            continue;
        }
        name += char(upper ? c.toUpper().toLatin1() : c.toLatin1());
        upper = false;
    }
    return names.emplace_back(std::move(name)).c_str();
}

// The counts differ by one (50 rules run from 199000 to 199049), so no two rules are equal and
// dropping duplicates would not shorten the work. At one occurrence a second from 1970, each rule
// ends on 3 January 1970.
QByteArrayList secondlyCounts(int rules) {
    QByteArrayList list;
    for (int i = 0; i < rules; ++i)
        list.append("FREQ=SECONDLY;COUNT=" + QByteArray::number(199'000 + i));
    return list;
}

} // namespace

QList<HostileFixture> hostileFixtures() {
    QList<HostileFixture> fixtures;
    // Several of these can never match. Seven-day steps from Monday 2024-01-01 never reach a
    // Tuesday, seconds 0 and 30 give a minute only two candidates and so no third, and a fifth
    // Monday falls on the 29th at the earliest, never on the 1st. The closing true sets
    // showsStartOnly, which the later groups leave false.
    for (const auto &[name, rule] : std::initializer_list<std::pair<const char *, QByteArray>>{
             {"SecondlyOnFebruary30", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"},
             {"SecondlyOnFebruary30Count", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30;COUNT=3"},
             {"SecondlyOnDay366", "FREQ=SECONDLY;BYYEARDAY=366;COUNT=3"},
             {"SecondlyOnMondays", "FREQ=SECONDLY;BYDAY=MO;COUNT=3"},
             {"MinutelyInWeek9", "FREQ=MINUTELY;BYWEEKNO=9"},
             {"HourlyInMarch", "FREQ=HOURLY;BYMONTH=3"},
             {"SecondlyOnceADay", "FREQ=SECONDLY;BYHOUR=23;BYMINUTE=59;BYSECOND=59"},
             {"MinutelyOnceADay", "FREQ=MINUTELY;BYHOUR=23;BYMINUTE=59"},
             {"DailyOnFebruary30", "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30"},
             {"YearlyOnApril31", "FREQ=YEARLY;BYMONTH=4,6;BYMONTHDAY=31,-31"},
             {"SecondlyOnALeapSecond", "FREQ=SECONDLY;BYSECOND=60"},
             {"SecondlyOnALeapSecondCount", "FREQ=SECONDLY;BYSECOND=60;COUNT=3"},
             {"MinutelyThirdOfTwo", "FREQ=MINUTELY;BYSECOND=0,30;BYSETPOS=3"},
             {"MonthlyFifthMondayOnThe1st", "FREQ=MONTHLY;BYDAY=5MO;BYMONTHDAY=1"},
             {"MonthlySeventhMonday", "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=7"},
             {"WeeklyStepsFromMondayToTuesday", "FREQ=DAILY;INTERVAL=7;BYDAY=TU"},
             {"YearlyInWeek20OfJanuary", "FREQ=YEARLY;BYWEEKNO=20;BYMONTH=1"},
         })
        fixtures.append({name, TempStore::calendar(hostile({rule})), true});
    // Rules that cannot seek, walked second by second from 1970.
    for (const int rules : {10, 50, 2000}) {
        // A count added to the loop needs its own name here, or it takes the last one. Walked one
        // by one, 2,000 rules come to about 400 million occurrences.
        fixtures.append({rules == 10   ? "TenSecondlyCounts"
                         : rules == 50 ? "FiftySecondlyCounts"
                                       : "TwoThousandSecondlyCounts",
                         TempStore::calendar(
                             hostile(secondlyCounts(rules), QStringLiteral("19700101T000000Z")))});
    }
    // As many series: each walked from 1970 (filtered ones cannot be measured without
    // walking), or with days decades apart (a leap day on a Monday), walked a day at a time.
    const struct {
        const char *name;
        QByteArray rule;
        // The sparse series start on Monday 29 February 2016. The next such day is in 2044, 10,227
        // daily steps later.
        const char *start;
        bool numbered; // COUNT=199000 and on
    } manySeries[] = {
        {"TwoThousandSecondlySeries", "FREQ=SECONDLY;COUNT=", "19700101T000000Z", true},
        {"TwoThousandFilteredSeries", "FREQ=SECONDLY;BYSECOND=0,30;COUNT=", "19700101T000000Z",
         true},
        {"TwoThousandSparseSeries", "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO",
         "20160229T090000Z", false},
        {"TwoThousandSparseCounts", "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO;COUNT=3",
         "20160229T090000Z", false},
    };
    for (const auto &many : manySeries) {
        QByteArray series;
        for (int i = 0; i < 2000; ++i) {
            // A numbered rule stops at "COUNT=" and is completed here, with 199005 for i = 5; the
            // others are whole already.
            const QByteArray rule =
                many.rule + (many.numbered ? QByteArray::number(199'000 + i) : QByteArray());
            // The UIDs s0 to s1999 keep these separate series, since in iCalendar events that
            // share a UID belong to one.
            series +=
                TempStore::event(QStringLiteral("s%1").arg(i), QStringLiteral("Series"),
                                 QString::fromLatin1(many.start), {}, "RRULE:" + rule + "\r\n");
        }
        // The plain "Hostile" event comes first, so these calendars hold it too.
        fixtures.append({many.name, TempStore::calendar(hostile({}) + series)});
    }
    QByteArray nested;
    // The components are opened and never closed, so the parser is 300,001 levels deep, VCALENDAR
    // included, after only 2.7 MB of text.
    for (int i = 0; i < 300'000; ++i)
        nested += "BEGIN:X\r\n";
    fixtures.append({"DeepNesting", TempStore::calendar(hostile({}) + nested)});
    // Files as producers write them, ordinary events beside the hostile part.
    const QDir files(QStringLiteral(TARVEL_FIXTURES_DIR "/calendar/hostile"));
    for (const QString &name :
         files.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
        // A file that cannot be opened is left out, and a missing folder adds nothing: the list is
        // then just shorter.
        QFile file(files.filePath(name));
        if (file.open(QIODevice::ReadOnly)) fixtures.append({fixtureName(name), file.readAll()});
    }
    return fixtures;
}

QStringList hostileFixtureFiles() {
    QStringList names;
    const QString folder = QStringLiteral("hostile");
    for (const QString &name : QDir(TempStore::fixturePath(folder))
                                   .entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name))
        names.append(folder + u'/' + name);
    return names;
}

// Takes the part after the last slash and turns dashes into underscores, as GoogleTest does not
// accept dashes in parameter names: "hostile/rule-never-matches.ics" gives "rule_never_matches".
std::string hostileFixtureFileTestName(const QString &file) {
    QString name = file.section(u'/', -1);
    name.chop(4);
    return name.replace(u'-', u'_').toStdString();
}

} // namespace tarvel::test
