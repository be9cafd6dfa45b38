/*
 * Times the parsing of a typed sentence into an event, for a short and a long example. Both go
 * through one helper, which passes the same calendar names, the same moment and the same New York
 * calendar, so results do not depend on the day or the machine's settings.
 */
#include "core/calendar/UserCalendar.h"
#include "core/entry/ParsedEvent.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

using tarvel::ParsedEvent;
using tarvel::UserCalendar;

const UserCalendar &calendar() {
    static const UserCalendar newYork(QTimeZone("America/New_York"), Qt::Sunday,
                                      QStringLiteral("en_US"));
    return newYork;
}

const QDateTime &now() {
    // A Tuesday, so the placeholder's "tue" names the current weekday. The offset is New York's in
    // winter.
    static const QDateTime tuesday =
        QDateTime::fromString(QStringLiteral("2026-12-22T10:00:00-05:00"), Qt::ISODate);
    return tuesday;
}

void parseSentence(benchmark::State &state, const QString &sentence) {
    // "/work" in the long sentence matches Work in full and is also the beginning of Workouts,
    // which stands before it.
    const QStringList calendars = {QStringLiteral("Workouts"), QStringLiteral("Work"),
                                   QStringLiteral("Family")};
    for (auto _ : state) {
        auto event = ParsedEvent::parse(sentence, calendars, now(), calendar());
        benchmark::DoNotOptimize(event);
    }
}

// The entry bar's placeholder.
void BM_ParsePlaceholder(benchmark::State &state) {
    parseSentence(state, QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h"));
}
BENCHMARK(BM_ParsePlaceholder);

// 200 characters with dates, times, a span, a duration, a place and a calendar token.
void BM_ParseLongSentence(benchmark::State &state) {
    const QString sentence = QStringLiteral(
        "Quarterly planning review with Jorv, Ana and the design team about v2.3 and the 50% "
        "budget, then lunch, next friday from 2 to 4:30pm 1h30m at Green Door Conference Room "
        "/work and bring printed notes!!");
    Q_ASSERT(sentence.size() == 200);
    parseSentence(state, sentence);
}
BENCHMARK(BM_ParseLongSentence);

} // namespace
