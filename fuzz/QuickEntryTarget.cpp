/*
 * Builds a zone, a current moment and a sentence from one input and parses the sentence against
 * three fixed calendar names. Text that is not blank must give a reading, and a reading needs a
 * title, valid times in order and, if it names a calendar, one of the three.
 */
#include "FuzzTargets.h"

#include "core/calendar/UserCalendar.h"
#include "core/entry/ParsedEvent.h"

#include <QString>
#include <QTimeZone>

#include <cstring>

namespace tarvel::fuzz {

namespace {

const QList<QByteArray> &zoneIds() {
    static const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    return ids;
}

} // namespace

Failure quickEntry(QByteArrayView input) {
    // Two bytes pick the zone, four the moment (seconds around 2027); the rest is the text.
    if (input.size() < 6) return {};
    const auto *raw = reinterpret_cast<const unsigned char *>(input.data());
    // The first byte is the high one: 1 and 2 make 258, reduced to a valid index by the number of
    // zones.
    const int zoneIndex = (raw[0] << 8 | raw[1]) % int(zoneIds().size());
    qint32 offset = 0;
    // Copied, not cast, because raw + 2 need not be aligned for a qint32. The sign lets the moment
    // fall up to about 68 years either side.
    std::memcpy(&offset, raw + 2, sizeof offset);
    const QTimeZone zone(zoneIds()[zoneIndex]);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'798'761'600LL + offset, zone);
    const UserCalendar calendar(zone, Qt::Monday, QStringLiteral("en_US"));
    const QString text = QString::fromUtf8(input.sliced(6));
    const QStringList calendars = {QStringLiteral("Work"), QStringLiteral("Home"),
                                   QStringLiteral("Family & Friends")};

    const std::optional<ParsedEvent> parsed = ParsedEvent::parse(text, calendars, now, calendar);
    if (!parsed) {
        if (!text.trimmed().isEmpty()) return "no reading of a sentence that is not blank";
        return {};
    }
    if (parsed->title.isEmpty()) return "an empty title";
    if (!parsed->start.isValid() || !parsed->end.isValid()) return "invalid times";
    if (parsed->end < parsed->start) return "an end before the start";
    if (parsed->calendarName && !calendars.contains(*parsed->calendarName))
        return "a calendar that is not among the writable ones";
    return {};
}

} // namespace tarvel::fuzz
