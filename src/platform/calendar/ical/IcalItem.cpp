// Reading an item file: its events and to-dos into records, with their times as the file
// writes them; the occurrences of a series are worked out in IcalItemOccurrences.cpp.

#include "platform/calendar/ical/IcalItem.h"

#include "platform/calendar/ical/IcalItemParts.h"
#include "platform/calendar/ical/IcalText.h"
#include "platform/calendar/ical/RuleBounds.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <libical/ical.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace tarvel {

Q_LOGGING_CATEGORY(lcItem, "tarvel.store")

using namespace IcalItemParts;

namespace {

using ComponentHandle = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;

// RRULEs read per series; one is the norm and more is deprecated.
constexpr qsizetype kMaxRulesPerSeries = 8;

// libical's getters return null for a missing value. That becomes a null QString here, so callers
// can go on with trimmed() or isEmpty() without a check of their own.
QString text(const char *value) {
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

// Looks at the first property of the kind only, and gives a null string when there is none. The
// value is read as iCalendar TEXT, which suits SUMMARY, LOCATION and DESCRIPTION; a URL has its
// own getter in readEvent().
QString propertyText(icalcomponent *c, icalproperty_kind kind) {
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    if (p == nullptr) return {};
    return text(icalvalue_get_text(icalproperty_get_value(p)));
}

// The places of keys in the order they came. A file holds one or two of a kind (series,
// zones): they are found by walking the row, and only past a few by a table too.
template <class Key> class FewKeys {
public:
    [[nodiscard]] std::optional<size_t> find(const Key &key) const {
        // An empty table means that the row is still short and holds all the keys. The loop tests
        // i before lowering it, so the unsigned index stops at 0 instead of wrapping round.
        if (m_table.isEmpty()) {
            for (size_t i = m_row.size(); i-- > 0;)
                if (m_row[i] == key) return i;
            return std::nullopt;
        }
        const auto found = m_table.constFind(key);
        if (found == m_table.constEnd()) return std::nullopt;
        return *found;
    }
    // Gives the key's place, counted from 0, without looking for a duplicate: callers call find()
    // first. They keep their values in a vector of their own at the same places, so each add()
    // must go with one push_back there. Keys 1 to 16 live in the row alone; the 17th, at place 16,
    // first copies places 0 to 15 into the table and then joins them, and later keys go into both.
    size_t add(const Key &key) {
        const size_t place = m_row.size();
        m_row.push_back(key);
        if (m_row.size() > kRowLength) {
            if (m_table.isEmpty())
                for (size_t i = 0; i < place; ++i)
                    m_table.insert(m_row[i], i);
            m_table.insert(key, place);
        }
        return place;
    }

private:
    static constexpr size_t kRowLength = 16;
    std::vector<Key> m_row;
    QHash<Key, size_t> m_table;
};

// The zones one calendar object names, each resolved once, and the definitions it holds.
class ZoneCache {
public:
    explicit ZoneCache(std::vector<icalcomponent *> definitions)
        : m_definitions(std::move(definitions)) {}
    // Valid until the next call.
    const IcalZone &zone(const char *tzid) {
        // The raw-data array only wraps the caller's text for the lookup, so a zone already known
        // costs no allocation. It must not be stored, as it does not own its bytes.
        if (const auto place =
                m_names.find(QByteArray::fromRawData(tzid, qsizetype(qstrlen(tzid)))))
            return m_zones[*place];
        const QByteArray name(tzid); // a copy: libical's text goes with its tree
        m_names.add(name);
        // A failed resolution is stored too, so an unknown name is searched for once and not again
        // for each time that uses it.
        m_zones.push_back(resolve(name));
        return m_zones.back();
    }

private:
    // The system's zone goes before the file's own definition of the same name. When neither
    // exists the result is an invalid zone, which timeValue() turns into a floating time.
    IcalZone resolve(const QByteArray &name) {
        if (const QTimeZone zone = IcalZone::systemZone(name); zone.isValid())
            return IcalZone(zone);
        // Indexed on the first name the system does not know, once: a file may define
        // thousands of zones.
        if (!m_indexed) {
            m_indexed = true;
            for (icalcomponent *definition : m_definitions) {
                const QByteArray defined = IcalZone::definedName(definition);
                if (m_definedNames.find(defined)) continue; // the first definition holds
                m_definedNames.add(defined);
                m_definedAt.push_back(definition);
            }
        }
        const auto place = m_definedNames.find(name);
        return place ? IcalZone::fromDefinition(m_definedAt[*place]) : IcalZone();
    }

    // Borrowed from the libical tree, so a cache may be used only while the root handle in parse()
    // is alive.
    std::vector<icalcomponent *> m_definitions;
    bool m_indexed = false;
    FewKeys<QByteArray> m_definedNames;
    std::vector<icalcomponent *> m_definedAt; // in the defined names' places
    FewKeys<QByteArray> m_names;
    std::vector<IcalZone> m_zones; // in the names' places
};

// Sorts a libical time into one of four kinds, tested in this order: date, UTC, zoned, floating.
// Nothing comes back for a null time or for fields that do not make a real date or time, and
// callers then treat the property as absent. The property is needed for its TZID parameter only;
// without one, a time that is not UTC is floating.
std::optional<IcalItem::TimeValue> timeValue(icaltimetype t, icalproperty *p, ZoneCache &zones) {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    IcalItem::TimeValue v;
    v.date = QDate(t.year, t.month, t.day);
    if (!v.date.isValid()) return std::nullopt;
    if (t.is_date) {
        v.kind = IcalItem::TimeValue::Kind::date;
        return v;
    }
    // QTime takes seconds up to 59. A leap second such as 23:59:60 is read as 23:59:59, as
    // otherwise the validity test below would drop the whole value.
    v.time = QTime(t.hour, t.minute, qMin(t.second, 59));
    if (!v.time.isValid()) return std::nullopt;
    if (icaltime_is_utc(t)) {
        v.kind = IcalItem::TimeValue::Kind::utc;
        return v;
    }
    icalparameter *tzid = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    if (tzid != nullptr) {
        const char *name = icalparameter_get_tzid(tzid);
        const IcalZone &zone = zones.zone(name ? name : "");
        if (zone.isValid()) {
            v.kind = IcalItem::TimeValue::Kind::zoned;
            // Copied out of the cache, because the next zone() call may grow its vector and move
            // what the reference points to.
            v.zone = zone;
            return v;
        }
        // An unknown zone the file does not define: read as the user's wall clock.
    }
    v.kind = IcalItem::TimeValue::Kind::floating;
    return v;
}

std::optional<IcalItem::TimeValue> propertyTime(icalcomponent *c, icalproperty_kind kind,
                                                ZoneCache &zones) {
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    if (p == nullptr) return std::nullopt;
    icalvalue *value = icalproperty_get_value(p);
    if (value == nullptr) return std::nullopt;
    const icalvalue_kind vk = icalvalue_isa(value);
    // Checked before the getter below, which reads the value as a date or date-time: a property
    // whose value has another type counts as missing.
    if (vk != ICAL_DATETIME_VALUE && vk != ICAL_DATE_VALUE) return std::nullopt;
    return timeValue(icalvalue_get_datetime(value), p, zones);
}

// Goes through the UTC instant, so a time written in any zone comes out as the user's local time
// for the same moment.
QDateTime inUserZone(const IcalItem::TimeValue &v, const ZoneOffsets &userZone) {
    return userZone.dateTime(v.toUtc(userZone));
}

ParticipantStatus participantStatus(icalproperty *p) {
    icalparameter *param = icalproperty_get_first_parameter(p, ICAL_PARTSTAT_PARAMETER);
    if (param == nullptr)
        return ParticipantStatus::pending; // RFC 5545: NEEDS-ACTION is the default
    switch (icalparameter_get_partstat(param)) {
    case ICAL_PARTSTAT_NEEDSACTION:
        return ParticipantStatus::pending;
    case ICAL_PARTSTAT_ACCEPTED:
        return ParticipantStatus::accepted;
    case ICAL_PARTSTAT_DECLINED:
        return ParticipantStatus::declined;
    case ICAL_PARTSTAT_TENTATIVE:
        return ParticipantStatus::tentative;
    case ICAL_PARTSTAT_DELEGATED:
        return ParticipantStatus::delegated;
    case ICAL_PARTSTAT_COMPLETED:
        return ParticipantStatus::completed;
    case ICAL_PARTSTAT_INPROCESS:
        return ParticipantStatus::inProcess;
    // A PARTSTAT that is present but not listed above is unknown, whereas a missing one is
    // pending.
    default:
        return ParticipantStatus::unknown;
    }
}

Participant participant(icalproperty *p, const QStringList &addresses, bool isAttendee) {
    Participant result;
    const QString address =
        text(isAttendee ? icalproperty_get_attendee(p) : icalproperty_get_organizer(p)).trimmed();
    result.url = QUrl(address);
    if (icalparameter *cn = icalproperty_get_first_parameter(p, ICAL_CN_PARAMETER))
        result.name = text(icalparameter_get_cn(cn));
    QString mail = address.toLower();
    // Done on the lower-case copy, so a scheme in capitals is removed as well and the rest can be
    // compared with the context's lower-case addresses. The url field keeps the spelling of the
    // file.
    if (mail.startsWith(u"mailto:")) mail = mail.mid(7);
    result.isCurrentUser = !mail.isEmpty() && addresses.contains(mail);
    result.participantStatus = isAttendee ? participantStatus(p) : ParticipantStatus::unknown;
    return result;
}

QDateTime stampTime(icalcomponent *c, const IcalItem::Context &context, const ZoneOffsets &user,
                    ZoneCache &zones) {
    // In UTC, which Qt keeps without an allocation: stamps are only compared.
    for (icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
        // LAST-MODIFIED is tried before DTSTAMP. One that is missing or unreadable falls through
        // to the next, and at the end to the modification time of the file itself.
        if (auto v = propertyTime(c, kind, zones))
            return QDateTime::fromSecsSinceEpoch(v->toUtc(user), Qt::UTC);
    }
    return QDateTime::fromSecsSinceEpoch(context.stamp.modifiedSeconds(), Qt::UTC);
}

// The sign is kept and days count as 86400 seconds: -PT15M gives -900 and P1D gives 86400.
qint64 durationSeconds(icaldurationtype d) {
    return qint64(icaldurationtype_as_int(d));
}

QList<Alarm> alarms(icalcomponent *event, qint64 eventDuration, const ZoneOffsets &userZone,
                    ZoneCache &zones) {
    QList<Alarm> result;
    for (icalcomponent *a = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
         a != nullptr; a = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *p = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        if (p == nullptr) continue;
        const icaltriggertype trigger = icalproperty_get_trigger(p);
        Alarm alarm;
        // A trigger holds either an absolute time or a duration, and a null time marks the second
        // case. An alarm whose absolute time cannot be read is left out rather than placed at the
        // event's start.
        if (!icaltime_is_null_time(trigger.time)) {
            const auto when = timeValue(trigger.time, p, zones);
            if (!when) continue;
            alarm.absoluteDate = inUserZone(*when, userZone);
        } else {
            // The offset counts from the event's start, negative for before it. With RELATED=END
            // the event's length is added: -PT15M on an event of one hour becomes -900 + 3600 =
            // 2700 seconds after the start.
            alarm.relativeOffset = double(durationSeconds(trigger.duration));
            icalparameter *related = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
            if (related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END)
                alarm.relativeOffset += double(eventDuration);
        }
        result.append(alarm);
    }
    return result;
}

EventStatus eventStatus(icalcomponent *c) {
    switch (icalcomponent_get_status(c)) {
    case ICAL_STATUS_CANCELLED:
        return EventStatus::canceled;
    case ICAL_STATUS_CONFIRMED:
        return EventStatus::confirmed;
    case ICAL_STATUS_TENTATIVE:
        return EventStatus::tentative;
    default:
        return EventStatus::none;
    }
}

std::optional<IcalItem::Component> readEvent(icalcomponent *c, const IcalItem::Context &context,
                                             const ZoneOffsets &user, const QString &identifier,
                                             const ItemRef &ref, ZoneCache &zones) {
    // DTSTART is the one property an event must have; the rest fall back to defaults. Recurrence
    // rules, extra dates and the RECURRENCE-ID are left to parse(), which knows the series.
    const auto start = propertyTime(c, ICAL_DTSTART_PROPERTY, zones);
    if (!start) return std::nullopt;
    IcalItem::Component component;
    component.start = *start;
    component.startUtc = start->toUtc(user);
    const bool allDay = start->kind == IcalItem::TimeValue::Kind::date;
    const auto end = propertyTime(c, ICAL_DTEND_PROPERTY, zones);
    icalproperty *duration = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY);
    if (allDay) {
        qint64 days = 1;
        // DTEND is the first day after an all-day event, so 10 March to 12 March makes 2 days. It
        // wins over a DURATION, of which only whole days count: PT36H gives 1. With neither, or
        // with an end that is not after the start, the event lasts one day.
        if (end)
            days = start->date.daysTo(end->date);
        else if (duration != nullptr)
            days = durationSeconds(icalproperty_get_duration(duration)) / kSecondsPerDay;
        component.durationDays = qMax<qint64>(days, 1);
    } else if (end) {
        // Start and end may be written in different zones, so they are subtracted as UTC instants.
        // An end before the start gives a length of 0.
        component.durationSeconds = qMax<qint64>(end->toUtc(user) - component.startUtc, 0);
    } else if (duration != nullptr) {
        // Days and weeks are nominal: they end at the same wall-clock time, 23 or 25 hours
        // later over a daylight-saving change. Hours, minutes and seconds are exact.
        const icaldurationtype d = icalproperty_get_duration(duration);
        // P1DT2H is kept as 1 nominal day and 7200 seconds, and P2W as 14 days and 0 seconds. A
        // negative duration leaves both at 0, as does an event with neither DTEND nor DURATION.
        if (d.is_neg == 0) {
            component.durationNominalDays = qint64(d.weeks) * 7 + d.days;
            component.durationSeconds = qint64(d.hours) * 3600 + qint64(d.minutes) * 60 + d.seconds;
        }
    }

    EventItem &e = component.base.editItem();
    e.calendarItemIdentifier = identifier;
    e.calendar = context.calendar;
    if (icalcomponent_get_first_property(c, ICAL_SUMMARY_PROPERTY) != nullptr)
        e.title = propertyText(c, ICAL_SUMMARY_PROPERTY);
    e.isAllDay = allDay;
    e.status = eventStatus(c);
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ATTENDEE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(c, ICAL_ATTENDEE_PROPERTY))
        e.attendees.append(participant(p, context.addresses, true));
    if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ORGANIZER_PROPERTY))
        e.organizer = participant(p, context.addresses, false);
    e.location = propertyText(c, ICAL_LOCATION_PROPERTY);
    e.notes = propertyText(c, ICAL_DESCRIPTION_PROPERTY);
    if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_URL_PROPERTY))
        e.URL = QUrl(text(icalproperty_get_url(p)).trimmed());
    e.lastModifiedDate = stampTime(c, context, user, zones);
    // Has to follow the duration code above, since nominalSpan() takes its length from the
    // component for alarms related to the end.
    e.alarms = alarms(c, nominalSpan(component), user, zones);
    e.itemRef = ref;
    return component;
}

std::optional<Reminder> readTodo(icalcomponent *c, const IcalItem::Context &context,
                                 const ZoneOffsets &user, const QString &identifier,
                                 const ItemRef &ref, ZoneCache &zones) {
    Reminder r;
    r.calendarItemIdentifier = identifier;
    if (icalcomponent_get_first_property(c, ICAL_SUMMARY_PROPERTY) != nullptr)
        r.title = propertyText(c, ICAL_SUMMARY_PROPERTY);
    const auto completed = propertyTime(c, ICAL_COMPLETED_PROPERTY, zones);
    if (completed) r.completionDate = inUserZone(*completed, user);
    int percent = 0;
    if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_PERCENTCOMPLETE_PROPERTY))
        percent = icalproperty_get_percentcomplete(p);
    // Any one of the three signs is enough. A to-do marked only by its status or by 100 percent is
    // therefore completed without a completion date.
    r.isCompleted = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED || completed.has_value() ||
                    percent >= 100;
    if (const auto due = propertyTime(c, ICAL_DUE_PROPERTY, zones)) {
        // A date-only DUE stays the day the file names, whatever the user's zone, and has no time.
        // A timed one is converted first, which can change the day: 23:30 UTC is 01:30 on the next
        // day for a user at UTC+2.
        if (due->kind == IcalItem::TimeValue::Kind::date) {
            r.dueDateComponents = DueDate{due->date, std::nullopt};
        } else {
            const QDateTime local = inUserZone(*due, user);
            r.dueDateComponents = DueDate{local.date(), local.time()};
        }
    }
    if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY))
        r.priority = qBound(0, icalproperty_get_priority(p), 9);
    r.notes = propertyText(c, ICAL_DESCRIPTION_PROPERTY);
    r.lastModifiedDate = stampTime(c, context, user, zones);
    r.ref = ref;
    return r;
}

// A recurrence or exclusion key as the master's kind reads it: a date for an all-day
// series, an instant otherwise (a date-only EXDATE on a timed series means that day).
qint64 keyOf(const IcalItem::TimeValue &v, const IcalItem::TimeValue &masterStart,
             const ZoneOffsets &userZone) {
    // An all-day key is a Julian day number and a timed key is seconds since 1970, so keys can be
    // compared only within one series. For an all-day series a timed value counts by its written
    // date, with no zone conversion.
    if (masterStart.kind == IcalItem::TimeValue::Kind::date) return v.date.toJulianDay();
    if (v.kind == IcalItem::TimeValue::Kind::date) {
        // The day takes the master's time and zone. For a master at 09:00 in Berlin, EXDATE 5
        // March becomes the instant of 09:00 in Berlin on 5 March, which is the key of the
        // occurrence to leave out.
        IcalItem::TimeValue onDay = masterStart;
        onDay.date = v.date;
        return onDay.toUtc(userZone);
    }
    return v.toUtc(userZone);
}

// A file may hold a stream of calendar objects, which libical puts under one root.
std::vector<icalcomponent *> calendarsOf(icalcomponent *root) {
    // A null root, or one of any other kind than the two below, gives an empty list, which parse()
    // reports as an error. The pointers returned belong to the root.
    if (root == nullptr) return {};
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) return {root};
    std::vector<icalcomponent *> calendars;
    if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    return calendars;
}

} // namespace

QString IcalItem::itemIdentifier(const QString &calendarIdentifier, const QString &uid) {
    QString identifier;
    identifier.reserve(calendarIdentifier.size() + 1 + uid.size());
    identifier.append(calendarIdentifier).append(u'/').append(uid);
    return identifier;
}

std::expected<std::shared_ptr<const IcalItem>, QString> IcalItem::parse(const QByteArray &bytes,
                                                                        const Context &context) {
    const std::optional<QByteArray> lean = IcalZone::withoutSystemDefinitions(bytes);
    const std::optional<QByteArray> folded = IcalText::withShortLines(lean ? *lean : bytes);
    // Each preparing step may give no text, so this refers to the last one made: folded, else
    // lean, else the bytes passed in. The optionals above own the text and have to outlive the
    // parser call.
    const QByteArray &input = folded ? *folded : lean ? *lean : bytes;
    // Owns the whole tree. The component pointers collected below and those in the zone caches are
    // borrowed from it, and it is freed on return, so nothing kept in the item may point into it.
    ComponentHandle root(icalparser_parse_string(input.constData()), &icalcomponent_free);
    const std::vector<icalcomponent *> calendars = calendarsOf(root.get());
    if (calendars.empty()) return std::unexpected(QStringLiteral("not an iCalendar file"));

    auto item = std::make_shared<IcalItem>();
    item->m_calendar = context.calendar;
    const std::shared_ptr<const ZoneOffsets> userTable = ZoneOffsets::of(context.userZone);
    item->m_user = userTable;
    const ZoneOffsets &user = *userTable;
    // What our own walks of the file's rules may cost, for all its calendar objects.
    RuleBounds bounds;
    const ItemRef ref{context.filePath, context.stamp.toBytes()};
    FewKeys<QString> seriesUids; // in the places of the item's series
    // Finds or creates the series of a UID, whichever of its master and overrides the file lists
    // first. The reference holds only until a call with a new UID, as the push_back may move the
    // vector.
    const auto seriesOf = [&](const QString &uid) -> Series & {
        std::vector<Series> &all = item->m_series;
        if (const auto place = seriesUids.find(uid)) return all[*place];
        seriesUids.add(uid);
        all.push_back(Series{});
        all.back().uid = uid;
        return all.back();
    };

    // Collected in one walk over each calendar object first: libical has one iterator per
    // component, which a walk over the zones while reading an item would move. A TZID names
    // a zone of its own calendar object.
    std::vector<ZoneCache> zoneCaches;
    // The components below keep pointers to these caches, so the vector must not reallocate. One
    // cache is added per calendar object, which is just what is reserved.
    zoneCaches.reserve(calendars.size());
    std::vector<std::pair<icalcomponent *, ZoneCache *>> components;
    for (icalcomponent *vcalendar : calendars) {
        std::vector<icalcomponent *> definitions;
        const size_t first = components.size();
        for (icalcomponent *c = icalcomponent_get_first_component(vcalendar, ICAL_ANY_COMPONENT);
             c != nullptr; c = icalcomponent_get_next_component(vcalendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
                components.emplace_back(c, nullptr);
            else if (kind == ICAL_VTIMEZONE_COMPONENT)
                definitions.push_back(c);
        }
        ZoneCache &zones = zoneCaches.emplace_back(std::move(definitions));
        // Filled in after the walk, because a VTIMEZONE may stand after the events that use it and
        // the cache takes the full list when it is made. Starting at first leaves the components
        // of earlier calendar objects with their own caches.
        for (size_t i = first; i < components.size(); ++i)
            components[i].second = &zones;
    }

    for (const auto &[c, zoneCache] : components) {
        ZoneCache &zones = *zoneCache;
        const icalcomponent_kind kind = icalcomponent_isa(c);
        QString uid = text(icalcomponent_get_uid(c));
        // A file named lunch.ics gives "lunch". Events without a UID in one file thus share one
        // series.
        if (uid.isEmpty()) uid = QFileInfo(context.filePath).completeBaseName();
        const QString identifier = itemIdentifier(context.calendarIdentifier, uid);
        const bool isOverride =
            icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        if (kind == ICAL_VTODO_COMPONENT) {
            if (isOverride) continue; // recurring to-dos show their master only
            if (auto r = readTodo(c, context, user, identifier, ref, zones))
                item->m_reminders.append(*r);
            continue;
        }
        // Read before seriesOf() is called, so an event without a usable start does not leave an
        // empty series behind.
        auto component = readEvent(c, context, user, identifier, ref, zones);
        if (!component) continue;
        Series &s = seriesOf(uid);
        if (isOverride) {
            // An override whose RECURRENCE-ID cannot be read is dropped, as there is no occurrence
            // to match it with. The second pass relies on this when it dereferences recurrenceId.
            component->recurrenceId = propertyTime(c, ICAL_RECURRENCEID_PROPERTY, zones);
            if (component->recurrenceId) s.overrides.push_back(std::move(*component));
            continue;
        }
        // Tested before the property walks below, so that the rules and dates of a second master
        // are not mixed into those of the first.
        if (s.master)
            continue; // a second master with the same UID is malformed; the first one wins
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
            // The text lies in a temporary buffer that libical reuses, which is why the rule is
            // stored as a QByteArray copy.
            const char *ruleText = icalvalue_as_ical_string(icalproperty_get_value(p));
            if (ruleText == nullptr || *ruleText == '\0') continue;
            // A refused rule adds no dates: the series keeps its start and its other rules.
            if (s.rules.size() >= kMaxRulesPerSeries ||
                !bounds.canBound(icalrecurrencetype_from_string(ruleText), component->start.date)) {
                // Only accepted rules count towards the limit of 8, and once it is reached
                // canBound() is no longer asked. The count also keeps the series marked as
                // recurring when no rule was accepted.
                ++s.refusedRules;
                continue;
            }
            s.rules.append(QByteArray(ruleText));
        }
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
            // An RDATE holds either a time or a period. Of a period only the start is used, so its
            // own length is ignored.
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            const icaltimetype t =
                icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            if (auto v = timeValue(t, p, zones)) s.extraDates.push_back(*v);
        }
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
            // The key depends on whether the master is all-day or timed. It is taken from
            // component, since s.master is not set until the end of this pass.
            if (auto v = timeValue(icalproperty_get_exdate(p), p, zones))
                s.excludedKeys.insert(keyOf(*v, component->start, user));
        }
        // Kept last because the loops above still read component->start, and the move gives the
        // component away.
        s.master = std::move(*component);
    }

    // One budget for the whole item, handed to each series in turn and not renewed, so many costly
    // series cannot multiply the work of a load.
    StepBudget loadBudget{kItemStepsAtLoad};
    int cutSeries = 0;
    // A second pass, because an override may stand before its master in the file, while its key
    // and its recurring flag depend on the finished series.
    for (Series &s : item->m_series) {
        // Edits still treat a series whose rules were refused as a series.
        const bool recurring = s.isRecurring() || s.refusedRules > 0;
        if (s.master) {
            s.master->base.editItem().hasRecurrenceRules = recurring;
            for (const QByteArray &rule : s.rules)
                s.simpleRules.push_back(SimpleRecurrence::parse(rule, s.master->start.date));
        }
        for (Component &o : s.overrides) {
            o.base.editItem().hasRecurrenceRules = recurring;
            const TimeValue &rid = *o.recurrenceId;
            qint64 occurrenceUtc = 0;
            if (s.master) {
                // The override's key is made by the same function and from the same master start
                // as the EXDATE keys, so both sets of a series use the same unit.
                o.recurrenceKey = keyOf(rid, s.master->start, user);
                occurrenceUtc = s.master->start.kind == TimeValue::Kind::date
                                    ? user.startOfDay(QDate::fromJulianDay(*o.recurrenceKey))
                                    : *o.recurrenceKey;
            } else {
                // Without a master the RECURRENCE-ID stands in for the master's start and decides
                // the kind itself: a date gives a Julian day, a time gives UTC seconds.
                o.recurrenceKey = keyOf(rid, rid, user);
                occurrenceUtc = rid.toUtc(user);
            }
            o.base.setOccurrenceDate(QDateTime::fromSecsSinceEpoch(occurrenceUtc, Qt::UTC));
            s.overriddenKeys.insert(*o.recurrenceKey);
        }
        // Comes after the rules are parsed and the overrides have their keys. cutRules is read
        // only after this call.
        computeSpan(s, user, loadBudget);
        cutSeries += s.cutRules > 0 ? 1 : 0;
        // A single event or an override has fixed times: made once, copied into each record.
        if (s.master && !s.isRecurring()) item->fixTimes(*s.master);
        for (Component &o : s.overrides)
            item->fixTimes(o);
    }
    if (cutSeries > 0)
        qCWarning(lcItem) << "cutting" << cutSeries << "series of" << context.filePath
                          << "short: they take more steps than a file may";
    // The extremes are reversed so that the first series replaces both. Series of 100 to 200 and
    // 50 to 120 give 50 to 200. An item with only to-dos keeps the reversed pair, a span that no
    // range overlaps.
    item->m_spanStart = std::numeric_limits<qint64>::max();
    item->m_spanEnd = std::numeric_limits<qint64>::min();
    for (const Series &s : item->m_series) {
        item->m_spanStart = std::min(item->m_spanStart, s.spanStart);
        item->m_spanEnd = std::max(item->m_spanEnd, s.spanEnd);
    }
    return item;
}

// Goes through the series in the order the file first names them, each master before its
// overrides. A series may have overrides alone, and to-dos are not visited.
void IcalItem::forEachItem(const std::function<void(const EventItem &)> &visit) const {
    for (const Series &s : m_series) {
        if (s.master) visit(s.master->base.item());
        for (const Component &o : s.overrides)
            visit(o.base.item());
    }
}

// Returning itself needs the item to be owned by a shared_ptr, as parse() makes it. The copy does
// not take over that ownership link but gets its own from make_shared, and it is changed only
// before it is handed out as const.
std::shared_ptr<const IcalItem> IcalItem::withCalendar(const CalendarPtr &calendar) const {
    if (calendar == m_calendar) return shared_from_this();
    auto copy = std::make_shared<IcalItem>(*this);
    copy->m_calendar = calendar;
    for (Series &s : copy->m_series) {
        if (s.master) s.master->base.setCalendar(calendar);
        for (Component &o : s.overrides)
            o.base.setCalendar(calendar);
    }
    // To-dos carry a calendar of their own outside the series, so they need a separate pass.
    for (Reminder &r : copy->m_reminders)
        r.calendar = calendar;
    return copy;
}

// Compares the UID exactly and gives null when there is no match. The pointer leads into this
// item, so the caller has to keep the item alive while using it.
const IcalItem::Series *IcalItem::series(const QString &uid) const {
    for (const Series &s : m_series) {
        if (s.uid == uid) return &s;
    }
    return nullptr;
}

} // namespace tarvel
