// Reads sentences from standard input, one a line, and prints how quick entry reads each
// as one JSON object a line ("null" for a blank sentence).

#include "core/calendar/UserCalendar.h"
#include "core/entry/ParsedEvent.h"
#include "core/text/JsonText.h"
#include "core/text/Timestamp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QTimeZone>

#include <cstdio>
#include <optional>

using namespace tarvel;

namespace {

constexpr int kUsageError = 2;

QString jsonString(const QString &text) {
    // Room for the text and its two quotes; escapes can make the result longer, and the string
    // then grows by itself.
    QString out;
    out.reserve(text.size() + 2);
    // The tool shows what it read, so a lone surrogate is printed rather than refused.
    (void)appendJsonString(out, text);
    return out;
}

QString jsonOptional(const std::optional<QString> &text) {
    // A missing value becomes a bare null, distinct from an empty text, which is written as a pair
    // of quotes.
    return text ? jsonString(*text) : QStringLiteral("null");
}

QString jsonBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString toJson(const std::optional<ParsedEvent> &event, const QTimeZone &zone) {
    if (!event) return QStringLiteral("null");
    // All seven values go into one arg() call, which fills the markers in a single pass. With
    // chained calls a title such as "Save %2" would have its own %2 replaced by the start time.
    return QStringLiteral("{\"title\":%1,\"start\":%2,\"end\":%3,\"isAllDay\":%4,"
                          "\"location\":%5,\"calendarName\":%6,\"hasExplicitDate\":%7}")
        .arg(jsonString(event->title), jsonString(isoWithOffset(event->start, zone)),
             jsonString(isoWithOffset(event->end, zone)), jsonBool(event->isAllDay),
             jsonOptional(event->location), jsonOptional(event->calendarName),
             jsonBool(event->hasExplicitDate));
}

int usageError(const QString &message) {
    std::fprintf(stderr, "tarvel-parse: %s\n", qPrintable(message));
    return kUsageError;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-parse"));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Reads sentences from standard input, one a line, and prints how quick "
                       "entry reads each, as one JSON object a line."));
    options.addHelpOption();
    const QCommandLineOption nowOption(
        QStringLiteral("now"),
        QStringLiteral("The current moment, ISO 8601 with offset (default: the clock)."),
        QStringLiteral("datetime"));
    const QCommandLineOption zoneOption(
        QStringLiteral("tz"), QStringLiteral("The time zone, an IANA name (default: the user's)."),
        QStringLiteral("zone"));
    const QCommandLineOption calendarOption(
        QStringLiteral("calendar"),
        QStringLiteral("A writable calendar's title; repeat for each, in order."),
        QStringLiteral("name"));
    options.addOptions({nowOption, zoneOption, calendarOption});
    options.process(app);
    // process() has already ended the program for --help or an unknown option, so only stray words
    // are left to refuse.
    if (!options.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument \"%1\"")
                              .arg(options.positionalArguments().constFirst()));

    QTimeZone zone = QTimeZone::systemTimeZone();
    if (options.isSet(zoneOption)) {
        // An unknown name gives an invalid zone rather than a default one, so it has to be tested
        // before use.
        zone = QTimeZone(options.value(zoneOption).toUtf8());
        if (!zone.isValid())
            return usageError(
                QStringLiteral("unknown time zone \"%1\"").arg(options.value(zoneOption)));
    }
    // Read once, ahead of the loop, so words like "tomorrow" mean the same day for all lines of a
    // run, even across midnight.
    QDateTime now = QDateTime::currentDateTime();
    if (options.isSet(nowOption)) {
        now = QDateTime::fromString(options.value(nowOption), Qt::ISODateWithMs);
        // A date-time without an offset parses as local time and would mean another moment on
        // another machine. "2026-12-21T09:30:00" is therefore refused, while the same text ending
        // in Z or -05:00 passes.
        if (!now.isValid() || now.timeSpec() == Qt::LocalTime)
            return usageError(QStringLiteral("--now needs an ISO 8601 date-time with its offset, "
                                             "such as 2026-12-21T09:30:00-05:00"));
    }
    const UserCalendar current = UserCalendar::current();
    // Only the zone follows the command line; the first weekday and the locale stay those of the
    // user running the tool.
    const UserCalendar calendar(zone, current.firstWeekday(), current.localeName());
    const QStringList calendars = options.values(calendarOption);

    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line)) {
        // Each input line gives exactly one output line, blank ones included, so a caller can pair
        // them by position.
        out << toJson(ParsedEvent::parse(line, calendars, now, calendar), zone) << '\n';
        // A caller that writes one sentence and waits for its answer would hang if the line stayed
        // in the buffer until input ends.
        out.flush();
    }
    return 0;
}
