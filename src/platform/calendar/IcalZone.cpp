/*
 * Turns the TZID an iCalendar file writes into a zone and converts between that zone's wall clock
 * and UTC seconds. A zone Qt knows is preferred, with the file's own VTIMEZONE as the fallback.
 * The first kind converts through m_offsets, the second through libical with m_embedded, so both
 * conversions test m_offsets first.
 */
#include "platform/calendar/IcalZone.h"

#include "platform/calendar/ZoneOffsets.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <libical/ical.h>

namespace tarvel {

namespace {

struct ZoneDeleter {
    void operator()(icaltimezone *zone) const { icaltimezone_free(zone, 1); }
};

QTimeZone lookUpSystemZone(const QByteArray &tzid) {
    if (tzid.isEmpty()) return {};
    // "/freeassociation.sourceforge.net/Europe/Berlin", "/mozilla.org/20050126_1/Europe/Berlin":
    // drop leading path segments until a known name remains.
    QByteArray name = tzid.trimmed();
    while (!name.isEmpty()) {
        // The whole name is tried before any cut, so "America/Argentina/Buenos_Aires" matches as
        // it stands. "/mozilla.org/20050126_1/Europe/Berlin" takes three cuts to reach
        // "Europe/Berlin".
        if (QTimeZone::isTimeZoneIdAvailable(name)) return QTimeZone(name);
        const int slash = name.indexOf('/');
        if (slash < 0) break;
        name = name.mid(slash + 1);
    }
    // Windows names such as "W. Europe Standard Time" are looked up from the full TZID, since the
    // loop has cut `name`.
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid.trimmed());
    if (!iana.isEmpty()) return QTimeZone(iana);
    return {};
}

} // namespace

IcalZone::IcalZone(const QTimeZone &zone)
    : m_zone(zone)
    , m_offsets(ZoneOffsets::of(zone)) {}

QTimeZone IcalZone::systemZone(const QByteArray &tzid) {
    // Every file of a calendar names the same few zones; the look-up walks the zone table.
    static QMutex mutex;
    static QHash<QByteArray, QTimeZone> cache;
    QMutexLocker lock(&mutex);
    const auto found = cache.constFind(tzid);
    if (found != cache.constEnd()) return *found;
    QTimeZone zone = lookUpSystemZone(tzid);
    // Failed look-ups are stored too, as invalid zones, so an unknown TZID walks the table only
    // once.
    cache.insert(tzid, zone);
    return zone;
}

IcalZone IcalZone::resolve(const QByteArray &tzid, icalcomponent *vcalendar) {
    if (const QTimeZone zone = systemZone(tzid); zone.isValid()) return IcalZone(zone);
    if (vcalendar == nullptr) return {};
    for (icalcomponent *c = icalcomponent_get_first_component(vcalendar, ICAL_VTIMEZONE_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(vcalendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty *id = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
        // The match is exact, without the trimming and prefix cutting of the system look-up.
        if (id == nullptr || tzid != QByteArray(icalproperty_get_tzid(id))) continue;
        icaltimezone *zone = icaltimezone_new();
        // The zone gets its own clone, so it stays usable after the parsed calendar tree is freed.
        if (icaltimezone_set_component(zone, icalcomponent_new_clone(c)) == 0) {
            icaltimezone_free(zone, 1);
            return {};
        }
        IcalZone result;
        // Copies of the result share this one libical zone, and the last to go frees it.
        result.m_embedded = std::shared_ptr<icaltimezone>(zone, ZoneDeleter());
        return result;
    }
    return {};
}

qint64 IcalZone::toUtc(QDate date, QTime time) const {
    if (m_offsets) return m_offsets->toUtc(date, time);
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    return static_cast<qint64>(icaltime_as_timet_with_zone(t, m_embedded.get()));
}

IcalZone::WallTime IcalZone::wallClock(qint64 utcSeconds) const {
    if (m_offsets) {
        const QDateTime local = m_offsets->dateTime(utcSeconds);
        return {local.date(), local.time()};
    }
    // The 0 asks for a date with a time, not a bare date.
    const icaltimetype t =
        icaltime_from_timet_with_zone(static_cast<time_t>(utcSeconds), 0, m_embedded.get());
    return {QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)};
}

} // namespace tarvel
