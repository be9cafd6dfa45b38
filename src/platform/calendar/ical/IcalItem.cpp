#include "platform/calendar/ical/IcalItem.h"

#include "platform/calendar/RecordBlocks.h"
#include "platform/calendar/ical/IcalText.h"
#include "platform/calendar/ical/RuleBounds.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <libical/ical.h>

#include <array>
#include <limits>
#include <optional>

namespace tarvel {

Q_LOGGING_CATEGORY(lcItem, "tarvel.store")

// Steps through recurrence rules, taken from this budget and from its parent's.
struct IcalItem::StepBudget {
    qint64 left = 0;
    StepBudget *parent = nullptr;
    bool take(qint64 steps = 1) {
        if (left <= 0 || (parent != nullptr && !parent->take(steps))) return false;
        left -= steps;
        return true;
    }
    // Before a step of libical's, whose cost is known only once it returns.
    [[nodiscard]] bool spent() const { return left <= 0 || (parent != nullptr && parent->spent()); }
};

namespace {

using ComponentHandle = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;

constexpr qint64 kNoEnd = std::numeric_limits<qint64>::max();
constexpr qint64 kSecondsPerDay = 86'400;
constexpr qint64 kSecondsPerHour = 3'600;
// libical steps one query may take for one series, and for all series of one file: a
// series is walked from its start to the asked range when libical cannot seek (a COUNT
// rule), and a hostile rule (every second, for years) stops here rather than hang the panel.
// A series takes no more steps than the records it may produce.
constexpr int kSeriesStepsPerQuery = 10'000;
constexpr int kItemStepsPerQuery = 20'000;
// libical steps one file may take at load to walk its COUNT series to their ends.
constexpr int kItemStepsAtLoad = 50'000;
// Steps of a rule moving by fixed seconds a query seeks before its range.
constexpr qint64 kSlackSteps = 100;
// RRULEs read per series; one is the norm and more is deprecated.
constexpr qsizetype kMaxRulesPerSeries = 8;
// Records one query may produce for one series: a rule "every minute" in a three-year
// range would otherwise allocate over a million of them.
constexpr int kMaxOccurrencesPerQuery = 10'000;

bool used(const short *parts) {
    return parts[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

QString text(const char *value) {
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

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
        if (m_table.isEmpty()) {
            for (size_t i = m_row.size(); i-- > 0;)
                if (m_row[i] == key) return i;
            return std::nullopt;
        }
        const auto found = m_table.constFind(key);
        if (found == m_table.constEnd()) return std::nullopt;
        return *found;
    }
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
        if (const auto place =
                m_names.find(QByteArray::fromRawData(tzid, qsizetype(qstrlen(tzid)))))
            return m_zones[*place];
        const QByteArray name(tzid); // a copy: libical's text goes with its tree
        m_names.add(name);
        m_zones.push_back(resolve(name));
        return m_zones.back();
    }

private:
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

    std::vector<icalcomponent *> m_definitions;
    bool m_indexed = false;
    FewKeys<QByteArray> m_definedNames;
    std::vector<icalcomponent *> m_definedAt; // in the defined names' places
    FewKeys<QByteArray> m_names;
    std::vector<IcalZone> m_zones; // in the names' places
};

std::optional<IcalItem::TimeValue> timeValue(icaltimetype t, icalproperty *p, ZoneCache &zones) {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    IcalItem::TimeValue v;
    v.date = QDate(t.year, t.month, t.day);
    if (!v.date.isValid()) return std::nullopt;
    if (t.is_date) {
        v.kind = IcalItem::TimeValue::Kind::date;
        return v;
    }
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
    if (vk != ICAL_DATETIME_VALUE && vk != ICAL_DATE_VALUE) return std::nullopt;
    return timeValue(icalvalue_get_datetime(value), p, zones);
}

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
    if (mail.startsWith(u"mailto:")) mail = mail.mid(7);
    result.isCurrentUser = !mail.isEmpty() && addresses.contains(mail);
    result.participantStatus = isAttendee ? participantStatus(p) : ParticipantStatus::unknown;
    return result;
}

QDateTime stampTime(icalcomponent *c, const IcalItem::Context &context, const ZoneOffsets &user,
                    ZoneCache &zones) {
    // In UTC, which Qt keeps without an allocation: stamps are only compared.
    for (icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
        if (auto v = propertyTime(c, kind, zones))
            return QDateTime::fromSecsSinceEpoch(v->toUtc(user), Qt::UTC);
    }
    return QDateTime::fromSecsSinceEpoch(context.stamp.modifiedSeconds(), Qt::UTC);
}

qint64 durationSeconds(icaldurationtype d) {
    return qint64(icaldurationtype_as_int(d));
}

// How long an item lasts with every day counted as 24 hours: within an hour of the real
// length, which is what alarms relative to the end and the search windows need.
qint64 nominalSpan(const IcalItem::Component &c) {
    if (c.base.isAllDay()) return c.durationDays * kSecondsPerDay;
    return c.durationNominalDays * kSecondsPerDay + c.durationSeconds;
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
        if (!icaltime_is_null_time(trigger.time)) {
            const auto when = timeValue(trigger.time, p, zones);
            if (!when) continue;
            alarm.absoluteDate = inUserZone(*when, userZone);
        } else {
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
        if (end)
            days = start->date.daysTo(end->date);
        else if (duration != nullptr)
            days = durationSeconds(icalproperty_get_duration(duration)) / kSecondsPerDay;
        component.durationDays = qMax<qint64>(days, 1);
    } else if (end) {
        component.durationSeconds = qMax<qint64>(end->toUtc(user) - component.startUtc, 0);
    } else if (duration != nullptr) {
        // Days and weeks are nominal: they end at the same wall-clock time, 23 or 25 hours
        // later over a daylight-saving change. Hours, minutes and seconds are exact.
        const icaldurationtype d = icalproperty_get_duration(duration);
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
    r.isCompleted = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED || completed.has_value() ||
                    percent >= 100;
    if (const auto due = propertyTime(c, ICAL_DUE_PROPERTY, zones)) {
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

icaltimetype wallTime(const IcalItem::TimeValue &v) {
    icaltimetype t = icaltime_null_time();
    t.year = v.date.year();
    t.month = v.date.month();
    t.day = v.date.day();
    if (v.kind == IcalItem::TimeValue::Kind::date) {
        t.is_date = 1;
    } else {
        t.hour = v.time.hour();
        t.minute = v.time.minute();
        t.second = v.time.second();
    }
    return t;
}

// A wall-clock time as one number, to sort and compare; no such day is after every day.
qint64 wallSeconds(const icaltimetype &t) {
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid()) return kNoEnd;
    return date.toJulianDay() * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + qMin(t.second, 59);
}

icaltimetype wallTimeOf(qint64 wall, bool isDate) {
    const QDate date = QDate::fromJulianDay(wall / kSecondsPerDay);
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = isDate ? 1 : 0;
    if (!isDate) {
        const qint64 second = wall % kSecondsPerDay;
        t.hour = int(second / 3600);
        t.minute = int(second / 60 % 60);
        t.second = int(second % 60);
    }
    return t;
}

IcalItem::TimeValue withWallTime(const IcalItem::TimeValue &pattern, const icaltimetype &t) {
    IcalItem::TimeValue v = pattern;
    v.date = QDate(t.year, t.month, t.day);
    if (pattern.kind != IcalItem::TimeValue::Kind::date)
        v.time = QTime(t.hour, t.minute, qMin(t.second, 59));
    return v;
}

// The wall-clock time, in the series' own zone, of a moment.
IcalItem::TimeValue wallAt(const IcalItem::TimeValue &pattern, qint64 utc,
                           const ZoneOffsets &userZone) {
    IcalItem::TimeValue v = pattern;
    switch (pattern.kind) {
    case IcalItem::TimeValue::Kind::date:
        v.date = userZone.date(utc);
        break;
    case IcalItem::TimeValue::Kind::floating: {
        const QDateTime local = userZone.dateTime(utc);
        v.date = local.date();
        v.time = local.time();
        break;
    }
    case IcalItem::TimeValue::Kind::utc: {
        const QDateTime u = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
        v.date = u.date();
        v.time = u.time();
        break;
    }
    case IcalItem::TimeValue::Kind::zoned: {
        const auto w = pattern.zone.wallClock(utc);
        v.date = w.date;
        v.time = w.time;
        break;
    }
    }
    return v;
}

// A recurrence or exclusion key as the master's kind reads it: a date for an all-day
// series, an instant otherwise (a date-only EXDATE on a timed series means that day).
qint64 keyOf(const IcalItem::TimeValue &v, const IcalItem::TimeValue &masterStart,
             const ZoneOffsets &userZone) {
    if (masterStart.kind == IcalItem::TimeValue::Kind::date) return v.date.toJulianDay();
    if (v.kind == IcalItem::TimeValue::Kind::date) {
        IcalItem::TimeValue onDay = masterStart;
        onDay.date = v.date;
        return onDay.toUtc(userZone);
    }
    return v.toUtc(userZone);
}

qint64 startOf(const IcalItem::TimeValue &v, const ZoneOffsets &userZone) {
    return v.toUtc(userZone);
}

// A pattern's wall-clock time moved to another date and time, to seconds since 1970,
// without copying the pattern (its zone is shared and counted).
qint64 toUtcOn(const IcalItem::TimeValue &pattern, QDate date, QTime time,
               const ZoneOffsets &userZone) {
    switch (pattern.kind) {
    case IcalItem::TimeValue::Kind::date:
        return userZone.startOfDay(date);
    case IcalItem::TimeValue::Kind::floating:
        return userZone.toUtc(date, time);
    case IcalItem::TimeValue::Kind::utc:
        return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    case IcalItem::TimeValue::Kind::zoned:
        return pattern.zone.toUtc(date, time);
    }
    return 0;
}

// The end of an occurrence starting on `date` at `time` of the pattern's clock, at startUtc.
qint64 endOn(const IcalItem::Component &c, const IcalItem::TimeValue &pattern, QDate date,
             QTime time, qint64 startUtc, const ZoneOffsets &userZone) {
    if (pattern.kind == IcalItem::TimeValue::Kind::date)
        return userZone.startOfDay(date.addDays(c.durationDays));
    if (c.durationNominalDays == 0) return startUtc + c.durationSeconds;
    return toUtcOn(pattern, date.addDays(c.durationNominalDays), time, userZone) +
           c.durationSeconds;
}

qint64 endOf(const IcalItem::Component &c, const IcalItem::TimeValue &start,
             const ZoneOffsets &userZone) {
    return endOn(c, start, start.date, start.time, start.toUtc(userZone), userZone);
}

// The end of a timed occurrence starting at an instant.
qint64 endAt(const IcalItem::Component &c, qint64 startUtc, const ZoneOffsets &userZone) {
    if (c.durationNominalDays == 0) return startUtc + c.durationSeconds;
    return endOf(c, wallAt(c.start, startUtc, userZone), userZone);
}

bool overlaps(qint64 start, qint64 end, qint64 from, qint64 to) {
    // An event without duration belongs to the range its start falls in.
    if (end <= start) return start >= from && start < to;
    return start < to && end > from;
}

// The length of each step of a rule that moves by whole seconds, minutes or hours and
// filters nothing; 0 for any other rule.
qint64 fixedStepSeconds(const icalrecurrencetype &rule) {
    for (const short *parts :
         {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
          rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (used(parts)) return 0;
    }
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return 1;
    case ICAL_MINUTELY_RECURRENCE:
        return 60;
    case ICAL_HOURLY_RECURRENCE:
        return 3600;
    default:
        return 0;
    }
}

void computeSpan(IcalItem::Series &s, const ZoneOffsets &userZone, IcalItem::StepBudget &budget) {
    qint64 spanStart = kNoEnd;
    qint64 spanEnd = std::numeric_limits<qint64>::min();
    auto include = [&](const IcalItem::Component &c, const IcalItem::TimeValue &start) {
        spanStart = qMin(spanStart, startOf(start, userZone));
        spanEnd = qMax(spanEnd, qMax(endOf(c, start, userZone), startOf(start, userZone) + 1));
    };
    for (const auto &o : s.overrides)
        include(o, o.start);
    if (s.master) {
        const IcalItem::Component &m = *s.master;
        include(m, m.start);
        s.walked.assign(size_t(s.rules.size()), {});
        for (const auto &d : s.extraDates)
            include(m, withWallTime(m.start, wallTime(d)));
        for (size_t i = 0; i < size_t(s.rules.size()); ++i) {
            const std::optional<SimpleRecurrence> &simple = s.simpleRules[i];
            if (simple && !simple->until() && simple->lastDate()) {
                IcalItem::TimeValue last = m.start;
                last.date = *simple->lastDate();
                spanEnd = qMax(spanEnd, endOf(m, last, userZone) + 1);
                continue;
            }
            const QByteArray &ruleText = s.rules[qsizetype(i)];
            const icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.constData());
            if (rule.freq == ICAL_NO_RECURRENCE) continue;
            if (!icaltime_is_null_time(rule.until)) {
                IcalItem::TimeValue until = m.start;
                until.date = QDate(rule.until.year, rule.until.month, rule.until.day);
                // No such day ("20270631"): the rule's walk finds where the series ends.
                if (!until.date.isValid()) {
                    spanEnd = kNoEnd;
                    continue;
                }
                if (rule.until.is_date == 0 && m.start.kind != IcalItem::TimeValue::Kind::date)
                    until.time =
                        QTime(rule.until.hour, rule.until.minute, qMin(rule.until.second, 59));
                // UNTIL in UTC against a zoned start: a day of slack covers any offset.
                spanEnd = qMax(spanEnd, endOf(m, until, userZone) + kSecondsPerDay);
                continue;
            }
            if (rule.count <= 0) {
                spanEnd = kNoEnd;
                continue;
            }
            if (const qint64 unit = fixedStepSeconds(rule); unit > 0) {
                // Wall-clock steps: a day of slack covers the offset changes on the way.
                const qint64 last = qint64(rule.count - 1) * qMax(rule.interval, short(1)) * unit;
                spanEnd = qMax(spanEnd, endOf(m, m.start, userZone) + last + kSecondsPerDay);
                continue;
            }
            // A COUNT rule cannot seek: it is walked once, here, and queries read the walk.
            std::vector<qint64> &walk = s.walked[i];
            icalrecur_iterator *it = icalrecur_iterator_new(rule, wallTime(m.start));
            if (it == nullptr) continue;
            qint64 previous = wallSeconds(wallTime(m.start));
            for (;;) {
                if (budget.spent()) {
                    ++s.cutRules;
                    break;
                }
                const icaltimetype t = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(t) || !QDate(t.year, t.month, t.day).isValid()) break;
                const qint64 wall = wallSeconds(t);
                budget.take(stepsBetween(rule, previous, wall));
                previous = wall;
                walk.push_back(wall);
            }
            icalrecur_iterator_free(it);
            if (!walk.empty())
                spanEnd = qMax(
                    spanEnd,
                    endOf(m, withWallTime(m.start, wallTimeOf(walk.back(), false)), userZone) + 1);
        }
    }
    s.spanStart = spanStart;
    s.spanEnd = spanEnd;
}

// A file may hold a stream of calendar objects, which libical puts under one root.
std::vector<icalcomponent *> calendarsOf(icalcomponent *root) {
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

EventPtr inCalendar(EventPtr event, const CalendarPtr &calendar) {
    if (event->calendar() != calendar) event->setCalendar(calendar);
    return event;
}

} // namespace

qint64 IcalItem::TimeValue::toUtc(const ZoneOffsets &userZone) const {
    return toUtcOn(*this, date, time, userZone);
}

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
    const QByteArray &input = folded ? *folded : lean ? *lean : bytes;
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
        for (size_t i = first; i < components.size(); ++i)
            components[i].second = &zones;
    }

    for (const auto &[c, zoneCache] : components) {
        ZoneCache &zones = *zoneCache;
        const icalcomponent_kind kind = icalcomponent_isa(c);
        QString uid = text(icalcomponent_get_uid(c));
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
        auto component = readEvent(c, context, user, identifier, ref, zones);
        if (!component) continue;
        Series &s = seriesOf(uid);
        if (isOverride) {
            component->recurrenceId = propertyTime(c, ICAL_RECURRENCEID_PROPERTY, zones);
            if (component->recurrenceId) s.overrides.push_back(std::move(*component));
            continue;
        }
        if (s.master)
            continue; // a second master with the same UID is malformed; the first one wins
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
            const char *ruleText = icalvalue_as_ical_string(icalproperty_get_value(p));
            if (ruleText == nullptr || *ruleText == '\0') continue;
            // A refused rule adds no dates: the series keeps its start and its other rules.
            if (s.rules.size() >= kMaxRulesPerSeries ||
                !bounds.canBound(icalrecurrencetype_from_string(ruleText), component->start.date)) {
                ++s.refusedRules;
                continue;
            }
            s.rules.append(QByteArray(ruleText));
        }
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            const icaltimetype t =
                icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            if (auto v = timeValue(t, p, zones)) s.extraDates.push_back(*v);
        }
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
            if (auto v = timeValue(icalproperty_get_exdate(p), p, zones))
                s.excludedKeys.insert(keyOf(*v, component->start, user));
        }
        s.master = std::move(*component);
    }

    StepBudget loadBudget{kItemStepsAtLoad};
    int cutSeries = 0;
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
                o.recurrenceKey = keyOf(rid, s.master->start, user);
                occurrenceUtc = s.master->start.kind == TimeValue::Kind::date
                                    ? user.startOfDay(QDate::fromJulianDay(*o.recurrenceKey))
                                    : *o.recurrenceKey;
            } else {
                o.recurrenceKey = keyOf(rid, rid, user);
                occurrenceUtc = rid.toUtc(user);
            }
            o.base.setOccurrenceDate(QDateTime::fromSecsSinceEpoch(occurrenceUtc, Qt::UTC));
            s.overriddenKeys.insert(*o.recurrenceKey);
        }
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
    item->m_spanStart = std::numeric_limits<qint64>::max();
    item->m_spanEnd = std::numeric_limits<qint64>::min();
    for (const Series &s : item->m_series) {
        item->m_spanStart = std::min(item->m_spanStart, s.spanStart);
        item->m_spanEnd = std::max(item->m_spanEnd, s.spanEnd);
    }
    return item;
}

qint64 IcalItem::occurrenceKey(const Series &series, const QDateTime &start,
                               const ZoneOffsets &userZone) {
    const TimeValue *pattern = series.master ? &series.master->start : nullptr;
    if (pattern == nullptr && !series.overrides.empty())
        pattern = &*series.overrides.front().recurrenceId;
    if (pattern != nullptr && pattern->kind == TimeValue::Kind::date)
        return userZone.date(start.toSecsSinceEpoch()).toJulianDay();
    return start.toSecsSinceEpoch();
}

void IcalItem::fixTimes(Component &c) const {
    const QDateTime &occurrence = c.base.occurrenceDate();
    c.base = *makeRecord(c, c.startUtc, c.start.date,
                         occurrence.isValid() ? std::optional(occurrence.toSecsSinceEpoch())
                                              : std::nullopt);
    c.endUtc = endOf(c, c.start, *m_user);
    c.hasFixedTimes = true;
}

EventPtr IcalItem::makeRecord(const Component &component, qint64 startUtc, QDate allDayDate,
                              std::optional<qint64> occurrenceUtc) const {
    auto e = std::make_shared<Event>(component.base);
    setTimes(*e, component, startUtc, allDayDate, occurrenceUtc);
    return e;
}

void IcalItem::setTimes(Event &e, const Component &component, qint64 startUtc, QDate allDayDate,
                        std::optional<qint64> occurrenceUtc) const {
    qint64 start = startUtc;
    qint64 end = 0;
    if (component.base.isAllDay()) {
        start = m_user->startOfDay(allDayDate);
        // DTEND is exclusive; the store reports an all-day end one second before it.
        end = m_user->startOfDay(allDayDate.addDays(component.durationDays)) - 1;
    } else {
        end = endAt(component, startUtc, *m_user);
    }
    e.setInstants(start, end, occurrenceUtc.value_or(start));
}

bool IcalItem::expandSimple(const Series &s, const SimpleRecurrence &rule, qint64 from, qint64 to,
                            qint64 masterKey, StepBudget &budget,
                            const std::function<bool(QDate, QTime, qint64)> &consider) const {
    const Component &m = *s.master;
    const bool allDay = m.base.isAllDay();
    const qint64 span = nominalSpan(m);
    // Dates in the series' own zone; a day of slack on each side covers any offset.
    const QDate first = wallAt(m.start, from - span, *m_user).date.addDays(-1);
    const QDate last = wallAt(m.start, to, *m_user).date.addDays(2);
    std::optional<qint64> untilUtc;
    std::optional<QDate> untilDate;
    if (const auto &until = rule.until()) {
        if (until->isDate) {
            untilDate = until->date;
        } else {
            TimeValue u = m.start;
            u.kind = until->isUtc ? TimeValue::Kind::utc : m.start.kind;
            u.date = until->date;
            u.time = until->time;
            if (allDay)
                untilDate = until->isUtc ? m_user->date(u.toUtc(*m_user)) : until->date;
            else
                untilUtc = u.toUtc(*m_user);
        }
    }
    bool keepGoing = true;
    rule.forEach(first, last, [&](QDate date) {
        if (!budget.take() || (untilDate && date > *untilDate)) return false;
        const qint64 startUtc = toUtcOn(m.start, date, m.start.time, *m_user);
        if (startUtc >= to || (untilUtc && startUtc > *untilUtc)) return false;
        const qint64 key = allDay ? date.toJulianDay() : startUtc;
        if (key == masterKey) return true;
        keepGoing = consider(date, m.start.time, startUtc);
        return keepGoing;
    });
    return keepGoing;
}

void IcalItem::expandMaster(const Series &s, qint64 from, qint64 to, RecordBlocks &out,
                            StepBudget &itemBudget) const {
    const Component &m = *s.master;
    StepBudget budget{kSeriesStepsPerQuery, &itemBudget};
    // Date arithmetic costs little: its steps count for the series alone.
    StepBudget arithmetic{kSeriesStepsPerQuery};
    const bool allDay = m.base.isAllDay();
    int produced = 0;
    QSet<qint64> seen;
    const bool needsSeen = s.rules.size() + qsizetype(s.extraDates.size()) > 1;

    // Returns false once this query has produced enough records for the series.
    // The occurrence on `date` at the series' wall-clock `time`, starting at startUtc.
    const std::function<bool(QDate, QTime, qint64)> consider = [&](QDate date, QTime time,
                                                                   qint64 startUtc) {
        const qint64 key = allDay ? date.toJulianDay() : startUtc;
        if (needsSeen) {
            if (seen.contains(key)) return true;
            seen.insert(key);
        }
        if (s.excludedKeys.contains(key) || s.overriddenKeys.contains(key)) return true;
        if (!overlaps(startUtc, endOn(m, m.start, date, time, startUtc, *m_user), from, to))
            return true;
        setTimes(out.add(m.base), m, startUtc, date, std::nullopt);
        return ++produced < kMaxOccurrencesPerQuery;
    };

    const qint64 masterKey = allDay ? m.start.date.toJulianDay() : m.startUtc;
    if (needsSeen) seen.insert(masterKey);
    if (!s.excludedKeys.contains(masterKey) && !s.overriddenKeys.contains(masterKey) &&
        overlaps(m.startUtc, endOf(m, m.start, *m_user), from, to)) {
        setTimes(out.add(m.base), m, m.startUtc, m.start.date, std::nullopt);
        ++produced;
    }
    for (const TimeValue &d : s.extraDates) {
        if (!arithmetic.take()) return;
        TimeValue start = withWallTime(m.start, wallTime(d));
        if (d.kind != TimeValue::Kind::date && m.start.kind != TimeValue::Kind::date)
            start = wallAt(m.start, d.toUtc(*m_user), *m_user);
        const qint64 key = allDay ? start.date.toJulianDay() : start.toUtc(*m_user);
        if (key == masterKey) continue;
        if (!consider(start.date, start.time, start.toUtc(*m_user))) return;
    }

    const qint64 span = nominalSpan(m);
    for (size_t i = 0; i < size_t(s.rules.size()); ++i) {
        if (const std::optional<SimpleRecurrence> &simple = s.simpleRules[i]) {
            if (!expandSimple(s, *simple, from, to, masterKey, arithmetic, consider)) return;
            continue;
        }
        // The occurrence at a wall-clock time of the rule's.
        enum class Next { instance, ruleDone, queryDone };
        const auto take = [&](const icaltimetype &t) {
            const TimeValue start = withWallTime(m.start, t);
            if (!start.date.isValid()) return Next::ruleDone;
            const qint64 startUtc = start.toUtc(*m_user);
            if (startUtc >= to) return Next::ruleDone;
            const qint64 key = allDay ? start.date.toJulianDay() : startUtc;
            if (key == masterKey || consider(start.date, start.time, startUtc))
                return Next::instance;
            return Next::queryDone;
        };
        const QByteArray &ruleText = s.rules[qsizetype(i)];
        icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.constData());
        if (rule.freq == ICAL_NO_RECURRENCE) continue;
        const qint64 fixedStep = fixedStepSeconds(rule);
        // Slack before the range covers the wall-clock hour a change of offset repeats. A
        // day of it is cheap for a daily rule; a rule of hours, minutes or seconds would
        // spend a query's steps on it.
        const bool subDaily = rule.freq == ICAL_SECONDLY_RECURRENCE ||
                              rule.freq == ICAL_MINUTELY_RECURRENCE ||
                              rule.freq == ICAL_HOURLY_RECURRENCE;
        const qint64 slack = fixedStep > 0 ? qMin(kSecondsPerDay, kSlackSteps * fixedStep)
                             : subDaily    ? kSecondsPerHour
                                           : kSecondsPerDay;
        const qint64 hintUtc = from - span - slack;
        const qint64 hintWall = wallSeconds(wallTime(wallAt(m.start, hintUtc, *m_user)));
        if (rule.count > 0 && icaltime_is_null_time(rule.until) && fixedStep == 0) {
            const std::vector<qint64> &walk = s.walked[i];
            for (auto w = std::lower_bound(walk.begin(), walk.end(), hintWall);
                 w != walk.end() && arithmetic.take(); ++w) {
                const Next next = take(wallTimeOf(*w, allDay));
                if (next == Next::queryDone) return;
                if (next == Next::ruleDone) break;
            }
            continue;
        }
        const qint64 startWall = wallSeconds(wallTime(m.start));
        if (rule.count > 0 && fixedStep > 0) {
            // Steps of a fixed length end where arithmetic says, and so may seek.
            rule.until = wallTimeOf(startWall + qint64(rule.count - 1) *
                                                    qMax(rule.interval, short(1)) * fixedStep,
                                    allDay);
            rule.count = 0;
        }
        // libical tests UNTIL at each of its steps: a rule ending with the range walks no
        // further than the range to an instance, however rare its instances are.
        const qint64 limitWall =
            wallSeconds(wallTime(wallAt(m.start, to, *m_user))) + kSecondsPerDay;
        if (rule.count == 0 &&
            (icaltime_is_null_time(rule.until) || wallSeconds(rule.until) > limitWall))
            rule.until = wallTimeOf(limitWall, allDay);
        if (budget.spent()) return;
        icalrecur_iterator *it = icalrecur_iterator_new(rule, wallTime(m.start));
        if (it == nullptr) continue;
        qint64 previous = startWall;
        // Seek near the range unless COUNT forbids it.
        if (rule.count == 0 && hintUtc > m.startUtc) {
            icalrecur_iterator_set_start(it, wallTimeOf(hintWall, allDay));
            previous = hintWall;
        }
        while (!budget.spent()) {
            const icaltimetype t = icalrecur_iterator_next(it);
            // A walk that found nothing more went as far as the range: that, too, is paid.
            const qint64 wall = icaltime_is_null_time(t) ? limitWall : wallSeconds(t);
            budget.take(stepsBetween(rule, previous, wall));
            if (icaltime_is_null_time(t)) break;
            previous = wall;
            const Next next = take(t);
            if (next == Next::queryDone) {
                icalrecur_iterator_free(it);
                return;
            }
            if (next == Next::ruleDone) break;
        }
        icalrecur_iterator_free(it);
    }
}

void IcalItem::appendOccurrences(qint64 from, qint64 to, const ItemFilter &accept,
                                 QList<EventPtr> &out) const {
    RecordBlocks records(out);
    appendOccurrences(from, to, accept, records);
}

void IcalItem::appendOccurrences(qint64 from, qint64 to, const ItemFilter &accept,
                                 RecordBlocks &out) const {
    auto taken = [&](const Component &c) { return !accept || accept(c.base.item()); };
    StepBudget budget{kItemStepsPerQuery};
    for (const Series &s : m_series) {
        if (s.spanEnd <= from || s.spanStart >= to) continue;
        if (s.master && taken(*s.master)) {
            if (s.isRecurring())
                expandMaster(s, from, to, out, budget);
            else if (overlaps(s.master->startUtc, s.master->endUtc, from, to))
                out.add(s.master->base);
        }
        for (const Component &o : s.overrides) {
            if (s.master && s.excludedKeys.contains(*o.recurrenceKey)) continue;
            if (overlaps(o.startUtc, o.endUtc, from, to) && taken(o)) out.add(o.base);
        }
    }
}

void IcalItem::forEachItem(const std::function<void(const EventItem &)> &visit) const {
    for (const Series &s : m_series) {
        if (s.master) visit(s.master->base.item());
        for (const Component &o : s.overrides)
            visit(o.base.item());
    }
}

std::shared_ptr<const IcalItem> IcalItem::withCalendar(const CalendarPtr &calendar) const {
    if (calendar == m_calendar) return shared_from_this();
    auto copy = std::make_shared<IcalItem>(*this);
    copy->m_calendar = calendar;
    for (Series &s : copy->m_series) {
        if (s.master) s.master->base.setCalendar(calendar);
        for (Component &o : s.overrides)
            o.base.setCalendar(calendar);
    }
    for (Reminder &r : copy->m_reminders)
        r.calendar = calendar;
    return copy;
}

const IcalItem::Series *IcalItem::series(const QString &uid) const {
    for (const Series &s : m_series) {
        if (s.uid == uid) return &s;
    }
    return nullptr;
}

EventPtr IcalItem::occurrence(const QString &uid, const QDateTime &occurrenceDate,
                              const CalendarPtr &calendar) const {
    const Series *s = series(uid);
    if (s == nullptr) return nullptr;
    if (occurrenceDate.isValid()) {
        const qint64 key = occurrenceKey(*s, occurrenceDate, *m_user);
        for (const Component &o : s->overrides) {
            if (o.recurrenceKey == key)
                return inCalendar(std::make_shared<Event>(o.base), calendar);
        }
    }
    if (!s->master) return nullptr;
    const Component &m = *s->master;
    if (!s->isRecurring() || !occurrenceDate.isValid())
        return inCalendar(makeRecord(m, m.startUtc, m.start.date, std::nullopt), calendar);
    const qint64 startUtc = occurrenceDate.toSecsSinceEpoch();
    const QDate day = m_user->date(startUtc);
    return inCalendar(makeRecord(m, startUtc, day, std::nullopt), calendar);
}

} // namespace tarvel
