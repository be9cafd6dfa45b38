#include "platform/calendar/ical/IcalZone.h"

#include "platform/calendar/WindowsZones.h"
#include "platform/calendar/ZoneOffsets.h"
#include "platform/calendar/ical/IcalText.h"
#include "platform/calendar/ical/RuleBounds.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <libical/ical.h>

#include <vector>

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
        if (QTimeZone::isTimeZoneIdAvailable(name)) return QTimeZone(name);
        const int slash = name.indexOf('/');
        if (slash < 0) break;
        name = name.mid(slash + 1);
    }
    QByteArray iana = WindowsZones::ianaForId(tzid);
    if (iana.isEmpty()) iana = WindowsZones::ianaForDisplayName(tzid);
    if (!iana.isEmpty()) return QTimeZone(iana);
    return {};
}

// Offset changes a year one part of a zone definition may make; a real zone makes one or
// two, a monthly rule twelve. And the changes a whole definition may make until the year
// libical expands zones to, from the year 1601 Exchange starts its parts in.
constexpr int kMaxChangesAYear = 12;
constexpr int kMaxChanges = 50'000;
constexpr int kLastExpandedYear = 2100;

// libical expands each part of a zone from its start to the year asked for: a part that
// recurs every minute, or every hour from year 1, takes minutes and gigabytes.
bool isBoundedZone(icalcomponent *zone) {
    RuleBounds bounds;
    qint64 changes = 0;
    for (icalcomponent *part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
         part != nullptr; part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(part);
        if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) continue;
        const icaltimetype start = icalcomponent_get_dtstart(part);
        changes += 1 + icalcomponent_count_properties(part, ICAL_RDATE_PROPERTY);
        for (icalproperty *p = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
            const auto aYear = bounds.instancesInFirstYear(
                icalproperty_get_rrule(p), QDate(start.year, start.month, start.day));
            if (!aYear || *aYear < 1 || *aYear > kMaxChangesAYear) return false;
            changes += qint64(*aYear) * qMax(1, kLastExpandedYear - start.year);
        }
        if (changes > kMaxChanges) return false;
    }
    return true;
}

} // namespace

IcalZone::IcalZone(const QTimeZone &zone)
    : m_zone(zone)
    , m_offsets(ZoneOffsets::of(zone)) {}

QTimeZone IcalZone::systemZone(const QByteArray &tzid) {
    // Every file of a calendar names the same few zones; the look-up walks the zone table.
    // Each thread keeps the answers it had, so parallel reads do not queue for the lock.
    thread_local QHash<QByteArray, QTimeZone> known;
    if (const auto found = known.constFind(tzid); found != known.constEnd()) return *found;
    static QMutex mutex;
    static QHash<QByteArray, QTimeZone> cache;
    QMutexLocker lock(&mutex);
    auto found = cache.constFind(tzid);
    if (found == cache.constEnd()) found = cache.insert(tzid, lookUpSystemZone(tzid));
    known.insert(tzid, *found);
    return *found;
}

std::optional<QByteArray> IcalZone::withoutSystemDefinitions(QByteArrayView text) {
    text = IcalText::readable(text);
    std::vector<std::pair<qsizetype, qsizetype>> dropped; // line ranges
    int depth = 0;
    qsizetype zoneStart = -1; // the BEGIN line of a VTIMEZONE of the calendar
    QByteArray tzid;
    bool droppable = false;
    QByteArray unfolded; // a line with folds, joined
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = pos;
        const IcalText::Line bounds = IcalText::lineFrom(text, start);
        pos = bounds.next;
        QByteArrayView line = text.sliced(start, bounds.end - start);
        if (bounds.folded) {
            unfolded = IcalText::unfolded(line);
            line = unfolded;
        }
        if (line.endsWith('\r')) line.chop(1);
        // The name ends at the first ';' or ':', as libical reads it; a line with
        // parameters is counted but never taken for a plain BEGIN, END or TZID.
        qsizetype nameEnd = 0;
        while (nameEnd < line.size() && line[nameEnd] != ':' && line[nameEnd] != ';')
            ++nameEnd;
        if (nameEnd == line.size()) continue;
        const QByteArrayView name = line.first(nameEnd);
        const bool plain = line[nameEnd] == ':';
        const QByteArrayView value = line.sliced(nameEnd + 1);
        if (IcalText::sameName(name, "BEGIN")) {
            ++depth;
            if (depth == 2 && plain && IcalText::sameName(value, "VTIMEZONE")) {
                zoneStart = start;
                tzid.clear();
                droppable = true;
            }
        } else if (IcalText::sameName(name, "END")) {
            if (depth == 2 && zoneStart >= 0) {
                if (droppable && plain && IcalText::sameName(value, "VTIMEZONE") &&
                    systemZone(tzid).isValid())
                    dropped.emplace_back(zoneStart, pos);
                zoneStart = -1;
            }
            depth = qMax(0, depth - 1);
        } else if (depth == 2 && zoneStart >= 0 && IcalText::sameName(name, "TZID")) {
            // A second name, or one with parameters, is left for libical to judge.
            droppable = droppable && plain && tzid.isEmpty();
            tzid = value.toByteArray();
        }
    }
    if (dropped.empty()) return std::nullopt;
    QByteArray lean;
    lean.reserve(text.size());
    qsizetype kept = 0;
    for (const auto &[from, to] : dropped) {
        lean.append(text.sliced(kept, from - kept));
        kept = to;
    }
    lean.append(text.sliced(kept));
    return lean;
}

IcalZone IcalZone::resolve(const QByteArray &tzid, icalcomponent *vcalendar) {
    if (const QTimeZone zone = systemZone(tzid); zone.isValid()) return IcalZone(zone);
    if (vcalendar == nullptr) return {};
    // An iterator of its own: the caller may be walking the calendar's components.
    for (icalcompiter it = icalcomponent_begin_component(vcalendar, ICAL_VTIMEZONE_COMPONENT);
         icalcomponent *c = icalcompiter_deref(&it); icalcompiter_next(&it)) {
        if (tzid == definedName(c)) return fromDefinition(c);
    }
    return {};
}

QByteArray IcalZone::definedName(icalcomponent *vtimezone) {
    icalproperty *id = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    return id == nullptr ? QByteArray() : QByteArray(icalproperty_get_tzid(id));
}

IcalZone IcalZone::fromDefinition(icalcomponent *vtimezone) {
    // A definition that would expand without bound reads as no zone: the wall clock.
    if (!isBoundedZone(vtimezone)) return {};
    icaltimezone *zone = icaltimezone_new();
    if (icaltimezone_set_component(zone, icalcomponent_new_clone(vtimezone)) == 0) {
        icaltimezone_free(zone, 1);
        return {};
    }
    IcalZone result;
    result.m_embedded = std::shared_ptr<icaltimezone>(zone, ZoneDeleter());
    return result;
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
    const icaltimetype t =
        icaltime_from_timet_with_zone(static_cast<time_t>(utcSeconds), 0, m_embedded.get());
    return {QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)};
}

} // namespace tarvel
