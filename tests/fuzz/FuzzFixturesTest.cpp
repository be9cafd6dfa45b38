// Every input that once made a fuzz target fail, run through the same target again, and what
// the store makes of the files behind them.

#include "FuzzTargets.h"
#include "platform/calendar/ical/IcalItem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// The name is also the folder below fuzz/ that holds the target's inputs, so the two must match.
struct Target {
    const char *name;
    // An empty Failure means that the input was handled; otherwise it carries the reason.
    fuzz::Failure (*body)(QByteArrayView);
};

constexpr Target kTargets[] = {
    {"itemFile", &fuzz::itemFile},         {"quickEntry", &fuzz::quickEntry},
    {"userDefaults", &fuzz::userDefaults}, {"updateFeed", &fuzz::updateFeed},
    {"meetingLinks", &fuzz::meetingLinks},
};

QByteArray fixture(const QString &path) {
    QFile file(QStringLiteral(TARVEL_FIXTURES_DIR "/fuzz/") + path);
    // A file that cannot be opened looks like an empty one. The loop below refuses empty bytes for
    // that reason, so a kept input must not be an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FuzzFixturesTest, EveryKeptInputIsHandledSoundly) {
    for (const Target &target : kTargets) {
        const QDir dir(QStringLiteral(TARVEL_FIXTURES_DIR "/fuzz/") + QLatin1String(target.name));
        for (const QString &name : dir.entryList(QDir::Files)) {
            const QByteArray bytes = fixture(QLatin1String(target.name) + u'/' + name);
            ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
            const fuzz::Failure failure = target.body(bytes);
            EXPECT_FALSE(failure) << target.name << '/' << name.toStdString() << ": "
                                  << failure.value_or("");
        }
    }
}

TEST(FuzzFixturesTest, ARuleEndingOnADayThatDoesNotExistStillRepeats) {
    // UNTIL=20270631: June has 30 days.
    const QTimeZone zone("America/New_York");
    const auto item = IcalItem::parse(fixture(QStringLiteral("itemFile/until-no-such-day.ics")),
                                      {QStringLiteral("a/c"), nullptr, {}, zone, QString(), {}});
    ASSERT_TRUE(item.has_value()) << item.error().toStdString();
    QList<EventPtr> events;
    // The window runs from 1 December 2026 to 1 January 2027, well before the end of June 2027, so
    // the rule must still be repeating in it.
    const QDateTime from(QDate(2026, 12, 1), QTime(0, 0), zone);
    (*item)->appendOccurrences(from.toSecsSinceEpoch(), from.addMonths(1).toSecsSinceEpoch(), {},
                               events);
    QList<QDateTime> starts;
    for (const EventPtr &event : events)
        starts.append(event->startDate());
    // The Mondays of that month at 10:00 in New York; the next one, 4 January, is past the window.
    // The lists are compared whole, so an extra, missing or misplaced occurrence fails.
    const QList<QDateTime> mondays = {
        QDateTime(QDate(2026, 12, 7), QTime(10, 0), zone),
        QDateTime(QDate(2026, 12, 14), QTime(10, 0), zone),
        QDateTime(QDate(2026, 12, 21), QTime(10, 0), zone),
        QDateTime(QDate(2026, 12, 28), QTime(10, 0), zone),
    };
    EXPECT_EQ(starts, mondays);
}

} // namespace
} // namespace tarvel
