#include "HostileFixtures.h"

#include "TempStore.h"

#include <QDir>

#include <initializer_list>
#include <utility>

namespace tarvel::test {

namespace {

QByteArray hostile(const QByteArrayList &rules,
                   const QString &start = QStringLiteral("20240101T000000Z")) {
    QByteArray lines;
    for (const QByteArray &rule : rules)
        lines += "RRULE:" + rule + "\r\n";
    return TempStore::event(QStringLiteral("hostile"), QStringLiteral("Hostile"), start, {}, lines);
}

QByteArrayList secondlyCounts(int rules) {
    QByteArrayList list;
    for (int i = 0; i < rules; ++i)
        list.append("FREQ=SECONDLY;COUNT=" + QByteArray::number(199'000 + i));
    return list;
}

} // namespace

QList<HostileFixture> hostileFixtures() {
    QList<HostileFixture> fixtures;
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
         })
        fixtures.append({name, TempStore::calendar(hostile({rule})), true});
    // Rules that cannot seek, walked second by second from 1970.
    for (const int rules : {10, 50, 2000}) {
        fixtures.append({rules == 10   ? "TenSecondlyCounts"
                         : rules == 50 ? "FiftySecondlyCounts"
                                       : "TwoThousandSecondlyCounts",
                         TempStore::calendar(
                             hostile(secondlyCounts(rules), QStringLiteral("19700101T000000Z")))});
    }
    // As many series, each walked from 1970; filtered ones cannot be measured without walking.
    for (const auto &[name, rule] : std::initializer_list<std::pair<const char *, QByteArray>>{
             {"TwoThousandSecondlySeries", "FREQ=SECONDLY;COUNT="},
             {"TwoThousandFilteredSeries", "FREQ=SECONDLY;BYSECOND=0,30;COUNT="},
         }) {
        QByteArray series;
        for (int i = 0; i < 2000; ++i) {
            series += TempStore::event(QStringLiteral("s%1").arg(i), QStringLiteral("Series"),
                                       QStringLiteral("19700101T000000Z"), {},
                                       "RRULE:" + rule + QByteArray::number(199'000 + i) + "\r\n");
        }
        fixtures.append({name, TempStore::calendar(hostile({}) + series)});
    }
    QByteArray nested;
    for (int i = 0; i < 300'000; ++i)
        nested += "BEGIN:X\r\n";
    fixtures.append({"DeepNesting", TempStore::calendar(hostile({}) + nested)});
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

std::string hostileFixtureFileTestName(const QString &file) {
    QString name = file.section(u'/', -1);
    name.chop(4);
    return name.replace(u'-', u'_').toStdString();
}

} // namespace tarvel::test
