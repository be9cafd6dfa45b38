// tarvel-store: prints what the calendar store reads, one JSON object a line. Read-only.
//   tarvel-store list --from DATE --to DATE [--root DIR]
//   tarvel-store calendars [--root DIR]
// DATE is YYYY-MM-DD (midnight in the zone of TZ) or an ISO 8601 date-time.

#include "core/text/Timestamp.h"
#include "platform/calendar/FolderStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

namespace {

// Exit codes. 2 means the command line was wrong and 1 that the root is not a directory, while
// both commands return 0 once their lines are printed.
constexpr int kUsageError = 2;
constexpr int kStoreError = 1;

// Writes to stderr so that stdout carries only JSON lines, and returns the exit code so a caller
// can end with `return usage(...)`.
int usage(const char *problem) {
    std::fprintf(stderr,
                 "tarvel-store: %s\n"
                 "usage: tarvel-store list --from DATE --to DATE [--root DIR]\n"
                 "       tarvel-store calendars [--root DIR]\n",
                 problem);
    return kUsageError;
}

// Tries a bare date first, then a date-time. Text that is neither, including the empty text of an
// omitted option, gives nullopt.
std::optional<QDateTime> parseMoment(const QString &text, const QTimeZone &zone) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The length test matters because QDate also accepts a longer ISO text and ignores what
    // follows the date: without it, "2024-03-05T14:30" would lose its time. startOfDay gives the
    // first moment that exists, even where a clock change skips midnight.
    if (date.isValid() && text.size() == 10) return date.startOfDay(zone);
    QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid()) return std::nullopt;
    // Text without an offset parses as local time, so its clock reading is kept and tied to
    // `zone`. "2024-03-05T14:30" becomes 14:30 there, while "2024-03-05T14:30Z" stays in UTC.
    if (moment.timeSpec() == Qt::LocalTime) moment = QDateTime(moment.date(), moment.time(), zone);
    return moment;
}

QString statusText(tarvel::EventStatus status) {
    switch (status) {
    case tarvel::EventStatus::confirmed:
        return QStringLiteral("confirmed");
    case tarvel::EventStatus::tentative:
        return QStringLiteral("tentative");
    case tarvel::EventStatus::canceled:
        return QStringLiteral("canceled");
    // Leaves the switch for the final return, which also catches a value outside the enumerators.
    case tarvel::EventStatus::none:
        break;
    }
    return QStringLiteral("none");
}

QString typeText(tarvel::CalendarType type) {
    switch (type) {
    case tarvel::CalendarType::calDAV:
        return QStringLiteral("caldav");
    case tarvel::CalendarType::exchange:
        return QStringLiteral("exchange");
    case tarvel::CalendarType::subscription:
        return QStringLiteral("subscription");
    case tarvel::CalendarType::birthday:
        return QStringLiteral("birthday");
    case tarvel::CalendarType::local:
        break;
    }
    return QStringLiteral("local");
}

// Compact JSON escapes line breaks inside strings, so an object cannot spill over its line.
// QJsonObject sorts its keys, so they print alphabetically and not in the order the callers list
// them.
void printLine(const QJsonObject &object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// Only a null string becomes JSON null; an empty but non-null one stays "".
QJsonValue nullable(const QString &text) {
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

int listEvents(const tarvel::FolderStore &store, const QDateTime &from, const QDateTime &to) {
    QList<tarvel::EventPtr> events = store.events(from, to);
    // Orders by start, then by identifier. Events equal in both keep the order the store gave
    // them.
    std::stable_sort(events.begin(), events.end(), [](const auto &a, const auto &b) {
        if (a->startDate() != b->startDate()) return a->startDate() < b->startDate();
        return a->calendarItemIdentifier() < b->calendarItemIdentifier();
    });
    const QTimeZone zone = store.userZone();
    for (const tarvel::EventPtr &e : events) {
        const QString calendar = e->calendar() ? e->calendar()->calendarIdentifier : QString();
        // Relies on the item identifier being the calendar identifier, one separator character and
        // the uid. With calendar "work" (4 characters), mid(5) leaves what follows the separator.
        const QString uid = e->calendarItemIdentifier().mid(calendar.size() + 1);
        printLine({{QStringLiteral("calendar"), calendar},
                   {QStringLiteral("uid"), uid},
                   {QStringLiteral("title"), nullable(e->title())},
                   {QStringLiteral("start"), tarvel::isoWithOffset(e->startDate(), zone)},
                   {QStringLiteral("end"), tarvel::isoWithOffset(e->endDate(), zone)},
                   {QStringLiteral("allDay"), e->isAllDay()},
                   {QStringLiteral("status"), statusText(e->status())}});
    }
    return 0;
}

// Prints account lines first, then calendar lines. Accounts are gathered from the event calendars,
// so one without such a calendar does not appear.
int listCalendars(const tarvel::FolderStore &store) {
    const QList<tarvel::CalendarPtr> calendars = store.calendars(tarvel::EntityType::event);
    QStringList accounts;
    for (const tarvel::CalendarPtr &c : calendars) {
        // Prints each account once, at its first calendar, and passes over calendars that have no
        // source.
        if (c->source && !accounts.contains(c->source->sourceIdentifier)) {
            accounts.append(c->source->sourceIdentifier);
            printLine(
                {{QStringLiteral("account"), c->source->sourceIdentifier},
                 {QStringLiteral("title"), c->source->title},
                 {QStringLiteral("addresses"), QJsonArray::fromStringList(c->source->addresses)}});
        }
    }
    const tarvel::CalendarPtr fallback = store.defaultCalendarForNewEvents();
    for (const tarvel::CalendarPtr &c : calendars) {
        // A missing source prints as an empty "account" string, whereas an empty color is turned
        // into null.
        printLine({{QStringLiteral("calendar"), c->calendarIdentifier},
                   {QStringLiteral("account"), c->source ? c->source->sourceIdentifier : QString()},
                   {QStringLiteral("title"), c->title},
                   {QStringLiteral("color"), nullable(c->color.isEmpty() ? QString() : c->color)},
                   {QStringLiteral("type"), typeText(c->type)},
                   {QStringLiteral("writable"), c->allowsContentModifications},
                   {QStringLiteral("default"), fallback == c}});
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage("no command");
    const QString command = args.takeFirst();
    QString root = tarvel::FolderStore::defaultRoot();
    QString fromText;
    QString toText;
    // Options come in pairs of name and value. The value is taken as it stands, even if it starts
    // with dashes, and a repeated option overrides the earlier one.
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (args.isEmpty()) return usage("an option lacks its value");
        const QString value = args.takeFirst();
        if (option == u"--root")
            root = value;
        else if (option == u"--from" && command == u"list")
            fromText = value;
        else if (option == u"--to" && command == u"list")
            toText = value;
        else
            return usage("unknown option");
    }
    // The same zone reads the dates and is handed to the store.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Runs before the command name is checked, so a bad root returns 1 even with an unknown
    // command.
    if (!QFileInfo(root).isDir()) {
        std::fprintf(stderr, "tarvel-store: no calendar folder at %s\n", qPrintable(root));
        return kStoreError;
    }
    if (command == u"calendars") return listCalendars(tarvel::FolderStore(root, zone));
    if (command != u"list") return usage("unknown command");
    const auto from = parseMoment(fromText, zone);
    const auto to = parseMoment(toText, zone);
    if (!from || !to)
        return usage("--from and --to need a date (YYYY-MM-DD) or an ISO 8601 date-time");
    // Compares instants, not text, and refuses an empty range. A bare date means the start of its
    // day, so covering March 5 takes --from 2024-03-05 --to 2024-03-06.
    if (*to <= *from) return usage("--to must come after --from");
    return listEvents(tarvel::FolderStore(root, zone), *from, *to);
}
