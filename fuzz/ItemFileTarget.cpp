/*
 * Runs one input through both readers of a calendar file: the item parser, whose occurrences are
 * expanded and checked, and the document parser, through which the first occurrence is edited and
 * the file written back. Raw input that either parser refuses counts as handled. Failures are
 * occurrences with invalid times and written output that either parser no longer reads.
 */
#include "FuzzTargets.h"

#include "platform/calendar/ical/IcalDocument.h"
#include "platform/calendar/ical/IcalItem.h"
#include "platform/calendar/ical/IcalNesting.h"

#include <QHash>

namespace tarvel::fuzz {

namespace {

// A moment and the search range around it: a year back, two years ahead.
constexpr qint64 kNow = 1'798'761'600; // 2027-01-01T00:00:00Z
constexpr qint64 kDay = 86'400;

const QList<QTimeZone> &zones() {
    // With midnight DST changes and a half-hour offset among them.
    static const QList<QTimeZone> list = {
        QTimeZone::utc(),          QTimeZone("America/New_York"), QTimeZone("America/Santiago"),
        QTimeZone("Africa/Cairo"), QTimeZone("Asia/Kolkata"),
    };
    return list;
}

} // namespace

Failure itemFile(QByteArrayView input) {
    const QByteArray bytes = input.toByteArray();
    // The folder store refuses these before any parser sees them.
    if (IcalNesting::isTooDeep(bytes)) return {};
    // The remainder is taken before the narrowing to int, so the index stays between 0 and 4.
    const QTimeZone zone = zones()[int(qHash(bytes) % zones().size())];
    auto work = std::make_shared<Calendar>();
    work->calendarIdentifier = QStringLiteral("account/calendar");
    work->title = QStringLiteral("Work");
    const CalendarPtr calendar = work;
    const IcalItem::Context context{calendar->calendarIdentifier,
                                    calendar,
                                    {QStringLiteral("me@example.org")},
                                    zone,
                                    QStringLiteral("/nowhere/account/calendar/item.ics"),
                                    {}};
    const auto item = IcalItem::parse(bytes, context);
    if (!item) return {};

    // The range runs from 366 days before kNow to 732 days after it.
    QList<EventPtr> events;
    (*item)->appendOccurrences(kNow - 366 * kDay, kNow + 2 * 366 * kDay, {}, events);
    for (const EventPtr &event : events)
        if (!event->startDate().isValid() || !event->endDate().isValid())
            return "an occurrence without valid times";
    // Only getting through the lookup with a null date matters here, so the result is dropped.
    for (const IcalItem::Series &series : (*item)->allSeries())
        (void)(*item)->occurrence(series.uid, QDateTime(), calendar);

    // An edit reads the file again in full, changes one occurrence and writes it back.
    auto document = IcalDocument::parse(bytes);
    if (!document) return {};
    if (!events.isEmpty()) {
        const Event &first = *events.front();
        // Cuts off the calendar identifier and one separator: "account/calendar" has 16
        // characters, so the uid starts at index 17.
        const QString uid =
            first.calendarItemIdentifier().mid(calendar->calendarIdentifier.size() + 1);
        const IcalItem::Series *series = (*item)->series(uid);
        if (series != nullptr) {
            // A recurring series, or one without a master, is edited at one occurrence's date;
            // otherwise no date is passed.
            const bool isOccurrence = series->isRecurring() || !series->master;
            IcalDocument::EventChanges changes;
            changes.title = QStringLiteral("Edited");
            (void)document->editEvent(
                uid, isOccurrence ? std::optional<QDateTime>(first.occurrenceDate()) : std::nullopt,
                {first.startDate(), first.endDate(), first.isAllDay()}, changes, zone,
                QDateTime::fromSecsSinceEpoch(kNow, QTimeZone::utc()));
        }
    }
    // Serialized even when no edit was made, so an untouched file must survive the round trip too.
    const QByteArray written = document->serialize();
    if (!IcalDocument::parse(written)) return "a file Tarvel wrote does not read back for editing";
    if (!IcalItem::parse(written, context)) return "the store cannot read a file it wrote";
    return {};
}

} // namespace tarvel::fuzz
