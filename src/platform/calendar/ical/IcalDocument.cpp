/*
 * Holds an iCalendar file as a row of segments, calendar objects and the text between them, and
 * edits events and to-dos in libical's component trees. Reading refuses a calendar object that
 * libical would not write back with the same content; writing reuses the original bytes of each
 * object whose output has not changed. Edits look a component up by UID, and a single occurrence
 * by its RECURRENCE-ID too, and create an override from the series' master when there is none. New
 * times follow the style of the existing DTSTART where it fits. Components belong to the tree they
 * are attached to, so one that is removed must be freed or attached elsewhere.
 */
#include "platform/calendar/ical/IcalDocument.h"

#include "platform/calendar/ical/IcalContent.h"
#include "platform/calendar/ical/IcalText.h"
#include "platform/calendar/ical/IcalZone.h"

#include <QSet>

#include <libical/ical.h>

#include <tuple>
#include <utility>

namespace tarvel {

namespace {

constexpr const char *kProductId = "-//Tarvel//Tarvel Calendar//EN";

// How a component writes its times, taken from its DTSTART so an edit keeps the zone the
// event was planned in.
struct TimeStyle {
    enum class Kind { date, floating, utc, zoned };
    // What styleOf returns for a component that lacks the property.
    Kind kind = Kind::utc;
    // Also filled when the zone could not be resolved; timeProperty writes it for the zoned kind
    // alone.
    QByteArray tzid;
    IcalZone zone;
};

// libical gives null for a text that is absent; here it becomes an empty string that can be
// compared directly.
QString text(const char *value) {
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

// Works in whole seconds; the 0 marks a date with a time.
icaltimetype utcTime(const QDateTime &moment) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(moment.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// Builds a value without a zone. For a date the clock fields stay zero, and for a zoned time the
// TZID is added to the property by timeProperty.
icaltimetype fields(QDate date, QTime time, bool isDate) {
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    if (isDate) {
        t.is_date = 1;
    } else {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    return t;
}

// Accepts a VCALENDAR root alone. Null from a failed parse and any other root component both give
// null, which parse() reports as no iCalendar file.
icalcomponent *calendarOf(icalcomponent *root) {
    if (root != nullptr && icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) return root;
    return nullptr;
}

// libical leaves an X-LIC-ERROR property where it could not read something, at any depth. Run this
// after dropEmptyTextErrors, or an empty text would count as an error.
bool hasParseErrors(icalcomponent *c) {
    if (icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY) != nullptr) return true;
    for (icalcomponent *child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT);
         child != nullptr; child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        if (hasParseErrors(child)) return true;
    }
    return false;
}

// libical drops a text property without a value and leaves an error in its place. A text
// that says nothing is no loss: the error goes, and the file is read as libical reads it.
void dropEmptyTextErrors(icalcomponent *c) {
    // Collected first and removed afterwards, because removing a property while stepping through
    // the component would disturb libical's iterator, which lives in the component.
    std::vector<icalproperty *> errors;
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
        const QByteArray message(icalproperty_get_xlicerror(p));
        static constexpr QByteArrayView kStart = "No value for ";
        if (!message.startsWith(kStart)) continue;
        // The first word after the prefix is the property's name, such as SUMMARY.
        const QByteArray name = message.mid(kStart.size()).split(' ').value(0);
        const icalproperty_kind kind = icalproperty_string_to_kind(name.constData());
        // Errors of unknown names and of kinds other than text stay, and make parse() refuse the
        // file.
        if (kind != ICAL_X_PROPERTY && kind != ICAL_NO_PROPERTY &&
            icalproperty_kind_to_value_kind(kind) == ICAL_TEXT_VALUE)
            errors.push_back(p);
    }
    for (icalproperty *p : errors) {
        // Removing only detaches the property; without the second call its memory would leak.
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
    for (icalcomponent *child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT);
         child != nullptr; child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        dropEmptyTextErrors(child);
}

// A copy of an item as libical writes it: libical's own copy loses a value it could not
// read as its kind (TRANSP:OPAQ), and writes the property empty, which it then refuses.
icalcomponent *copyOf(icalcomponent *c) {
    char *text = icalcomponent_as_ical_string_r(c);
    icalcomponent *copy = icalcomponent_new_from_string(text);
    // The text belongs to the caller and must go back through libical's own function. The copy has
    // no parent yet, so it is the caller's to attach.
    icalmemory_free_buffer(text);
    return copy != nullptr ? copy : icalcomponent_new_clone(c);
}

// Asks for the first property anew each round, so the removal cannot upset an iterator.
void removeAll(icalcomponent *c, icalproperty_kind kind) {
    while (icalproperty *p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// Returns a list instead of iterating in place, which lets takeSeries and removeSeries detach
// components as they go. Only direct children of the calendar are looked at.
QList<icalcomponent *> components(icalcomponent *vcalendar, icalcomponent_kind kind,
                                  const QString &uid) {
    QList<icalcomponent *> found;
    for (icalcomponent *c = icalcomponent_get_first_component(vcalendar, kind); c != nullptr;
         c = icalcomponent_get_next_component(vcalendar, kind)) {
        if (text(icalcomponent_get_uid(c)) == uid) found.append(c);
    }
    return found;
}

// The master is the event without a RECURRENCE-ID. A calendar that holds only changed occurrences
// of a series has none, and the result is null.
icalcomponent *masterOf(icalcomponent *vcalendar, const QString &uid) {
    for (icalcomponent *c : components(vcalendar, ICAL_VEVENT_COMPONENT, uid)) {
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) == nullptr) return c;
    }
    return nullptr;
}

// Reads how one property writes its time. The calendar is needed because a TZID may refer to a
// VTIMEZONE defined in it.
TimeStyle styleOf(icalcomponent *vcalendar, icalcomponent *c, icalproperty_kind kind) {
    TimeStyle style;
    icalproperty *p = c ? icalcomponent_get_first_property(c, kind) : nullptr;
    if (p == nullptr) return style;
    const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
    if (t.is_date) {
        style.kind = TimeStyle::Kind::date;
    } else if (icaltime_is_utc(t)) {
        style.kind = TimeStyle::Kind::utc;
    } else if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
        style.tzid = QByteArray(icalparameter_get_tzid(tzid));
        style.zone = IcalZone::resolve(style.tzid, vcalendar);
        // With a TZID that resolves to no zone, the time is treated as floating, which this code
        // reads in the user's zone.
        style.kind = style.zone.isValid() ? TimeStyle::Kind::zoned : TimeStyle::Kind::floating;
    } else {
        style.kind = TimeStyle::Kind::floating;
    }
    return style;
}

// The value and TZID a moment gets in a style (dates take the day in the user's zone).
icalproperty *timeProperty(icalproperty_kind kind, const QDateTime &moment, const TimeStyle &style,
                           const QTimeZone &userZone) {
    icaltimetype t;
    switch (style.kind) {
    case TimeStyle::Kind::date:
        t = fields(moment.toTimeZone(userZone).date(), {}, true);
        break;
    case TimeStyle::Kind::utc:
        t = utcTime(moment);
        break;
    case TimeStyle::Kind::floating: {
        const QDateTime local = moment.toTimeZone(userZone);
        t = fields(local.date(), local.time(), false);
        break;
    }
    case TimeStyle::Kind::zoned: {
        // The zone gives the wall-clock time for the moment. The value carries no zone itself, so
        // the TZID added below is what fixes its meaning.
        const auto wall = style.zone.wallClock(moment.toSecsSinceEpoch());
        t = fields(wall.date, wall.time, false);
        break;
    }
    }
    icalproperty *p = icalproperty_new(kind);
    icalvalue *value = t.is_date ? icalvalue_new_date(t) : icalvalue_new_datetime(t);
    // The property takes over the value and frees it with itself.
    icalproperty_set_value(p, value);
    if (style.kind == TimeStyle::Kind::zoned)
        icalproperty_add_parameter(p, icalparameter_new_tzid(style.tzid.constData()));
    return p;
}

// The zone new times are written in: the user's, by its Olson name, with its VTIMEZONE.
TimeStyle userStyle(icalcomponent *vcalendar, const QTimeZone &userZone) {
    TimeStyle style;
    const QByteArray id = userZone.id();
    // UTC needs no definition: its times are written as UTC values and no VTIMEZONE is added.
    if (userZone.offsetFromUtc(QDateTime::currentDateTimeUtc()) == 0 &&
        (id == "UTC" || id == "Etc/UTC" || id == "GMT" || id.isEmpty())) {
        style.kind = TimeStyle::Kind::utc;
        return style;
    }
    style.kind = TimeStyle::Kind::zoned;
    style.tzid = id;
    style.zone = IcalZone(userZone);
    for (icalcomponent *c = icalcomponent_get_first_component(vcalendar, ICAL_VTIMEZONE_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(vcalendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty *p = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
        // The calendar already defines this zone, so a second edit adds no second definition.
        if (p != nullptr && id == QByteArray(icalproperty_get_tzid(p))) return style;
    }
    icaltimezone *builtin = icaltimezone_get_builtin_timezone(id.constData());
    icalcomponent *definition = builtin ? icaltimezone_get_component(builtin) : nullptr;
    if (definition == nullptr) {
        style.kind = TimeStyle::Kind::utc; // no definition to write: UTC is exact
        return style;
    }
    // The definition belongs to libical's table of built-in zones. Only a copy may be changed and
    // given to the calendar, which frees what it holds.
    icalcomponent *copy = icalcomponent_new_clone(definition);
    // Built-in zones carry libical's "/freeassociation.sourceforge.net/" prefix; other
    // programs look zones up by their Olson name.
    removeAll(copy, ICAL_TZID_PROPERTY);
    icalcomponent_add_property(copy, icalproperty_new_tzid(id.constData()));
    icalcomponent_add_component(vcalendar, copy);
    return style;
}

// Writes the first property of a kind, or removes all of that kind for an empty value. An existing
// property keeps its parameters, since only its value is replaced.
void setText(icalcomponent *c, icalproperty_kind kind, const QString &value) {
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    if (value.isEmpty()) {
        removeAll(c, kind);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    if (p == nullptr) {
        p = icalproperty_new(kind);
        icalcomponent_add_property(c, p);
    }
    // A URL is a URI value, which is written without the backslash escapes of a text.
    icalproperty_set_value(p, kind == ICAL_URL_PROPERTY ? icalvalue_new_uri(utf8.constData())
                                                        : icalvalue_new_text(utf8.constData()));
}

void setTiming(icalcomponent *vcalendar, icalcomponent *c, const IcalDocument::Timing &timing,
               const QTimeZone &userZone) {
    // The style must be read before the removals below, which delete the DTSTART it comes from.
    TimeStyle style = styleOf(vcalendar, c, ICAL_DTSTART_PROPERTY);
    if (timing.allDay) {
        style = TimeStyle{TimeStyle::Kind::date, {}, {}};
    } else if (style.kind == TimeStyle::Kind::date ||
               icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY) == nullptr) {
        // A date says nothing about a zone, so an all-day event that gets a time, like an event
        // without a DTSTART, takes the user's. This may add a VTIMEZONE to the calendar.
        style = userStyle(vcalendar, userZone);
    }
    removeAll(c, ICAL_DTSTART_PROPERTY);
    removeAll(c, ICAL_DTEND_PROPERTY);
    // An event may have a DTEND or a DURATION but not both, and a DTEND is written below.
    removeAll(c, ICAL_DURATION_PROPERTY);
    icalcomponent_add_property(c,
                               timeProperty(ICAL_DTSTART_PROPERTY, timing.start, style, userZone));
    QDateTime end = timing.end;
    if (timing.allDay) {
        // The store reports the last second of the last day; DTEND is the next midnight.
        const QDate startDay = timing.start.toTimeZone(userZone).date();
        // An end at 23:59:59 on 3 May becomes midnight of 4 May, so DTEND is 4 May, the first day
        // after the event.
        QDate endDay = end.toTimeZone(userZone).addSecs(1).date();
        // Keeps an all-day event at least one day long, even when its end lies before its start.
        if (endDay <= startDay) endDay = startDay.addDays(1);
        // Built in the user's zone because timeProperty takes the day in that same zone; in
        // another it could be a day off.
        end = endDay.startOfDay(userZone);
    } else if (end < timing.start) {
        // A timed event that would end before it starts gets no length instead.
        end = timing.start;
    }
    icalcomponent_add_property(c, timeProperty(ICAL_DTEND_PROPERTY, end, style, userZone));
}

// Replaces the two time stamps and, for an edit, raises SEQUENCE by one.
void touch(icalcomponent *c, const QDateTime &now, bool bumpSequence) {
    removeAll(c, ICAL_DTSTAMP_PROPERTY);
    removeAll(c, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(c, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(c, icalproperty_new_lastmodified(utcTime(now)));
    if (bumpSequence) {
        icalproperty *p = icalcomponent_get_first_property(c, ICAL_SEQUENCE_PROPERTY);
        // Read before the removal below. A component without a SEQUENCE counts as 0, so its first
        // edit writes 1.
        const int sequence = p ? icalproperty_get_sequence(p) : 0;
        removeAll(c, ICAL_SEQUENCE_PROPERTY);
        icalcomponent_add_property(c, icalproperty_new_sequence(sequence + 1));
    }
}

// Whether a RECURRENCE-ID names the occurrence that originally started at a moment.
bool recurrenceMatches(icalcomponent *vcalendar, icalcomponent *c, const QDateTime &originalStart,
                       const QTimeZone &userZone) {
    icalproperty *p = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    if (p == nullptr) return false;
    const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
    // A value that names no day or time (a thirteenth month, a 25th hour) matches nothing.
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid()) return false;
    // A date-only RECURRENCE-ID is compared by day, in the user's zone, as all-day events are
    // written.
    if (t.is_date) return date == originalStart.toTimeZone(userZone).date();
    // A leap second, 60, is read as 59, as QTime has no such second and the match would fail.
    const QTime time(t.hour, t.minute, qMin(t.second, 59));
    if (!time.isValid()) return false;
    qint64 seconds = 0;
    if (icaltime_is_utc(t)) {
        seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    } else {
        const TimeStyle style = styleOf(vcalendar, c, ICAL_RECURRENCEID_PROPERTY);
        // A floating time, or one whose TZID could not be resolved, is read in the user's zone.
        seconds = style.kind == TimeStyle::Kind::zoned
                      ? style.zone.toUtc(date, time)
                      : QDateTime(date, time, userZone).toSecsSinceEpoch();
    }
    return seconds == originalStart.toSecsSinceEpoch();
}

// Finds the component that already replaces one occurrence. A master is passed over, as it has no
// RECURRENCE-ID.
icalcomponent *overrideOf(icalcomponent *vcalendar, const QString &uid,
                          const QDateTime &originalStart, const QTimeZone &userZone) {
    for (icalcomponent *c : components(vcalendar, ICAL_VEVENT_COMPONENT, uid)) {
        if (recurrenceMatches(vcalendar, c, originalStart, userZone)) return c;
    }
    return nullptr;
}

icalcomponent *makeOverride(icalcomponent *vcalendar, icalcomponent *master,
                            const QDateTime &originalStart, const IcalDocument::Timing &stored,
                            const QTimeZone &userZone) {
    icalcomponent *copy = copyOf(master);
    // The copy stands for one occurrence, so nothing that makes it repeat may stay. The UID does
    // stay: with the RECURRENCE-ID it ties the override to its series.
    for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                   ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY})
        removeAll(copy, kind);
    // Taken from the master's DTSTART, so the RECURRENCE-ID has the same value type and zone as
    // the series.
    const TimeStyle style = styleOf(vcalendar, master, ICAL_DTSTART_PROPERTY);
    icalcomponent_add_property(
        copy, timeProperty(ICAL_RECURRENCEID_PROPERTY, originalStart, style, userZone));
    // The copied DTSTART is that of the first occurrence. The stored timing moves it to this one
    // before any change is applied.
    setTiming(vcalendar, copy, stored, userZone);
    icalcomponent_add_component(vcalendar, copy);
    return copy;
}

// An unset field leaves its property alone, while a field set to an empty text removes it.
void applyChanges(icalcomponent *vcalendar, icalcomponent *c,
                  const IcalDocument::EventChanges &changes, const QTimeZone &userZone) {
    if (changes.title) setText(c, ICAL_SUMMARY_PROPERTY, *changes.title);
    if (changes.location) setText(c, ICAL_LOCATION_PROPERTY, *changes.location);
    if (changes.notes) setText(c, ICAL_DESCRIPTION_PROPERTY, *changes.notes);
    if (changes.url) setText(c, ICAL_URL_PROPERTY, changes.url->toString(QUrl::FullyEncoded));
    if (changes.timing) setTiming(vcalendar, c, *changes.timing, userZone);
}

void collectZoneIds(icalcomponent *c, QSet<QByteArray> &ids) {
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
            ids.insert(QByteArray(icalparameter_get_tzid(tzid)));
    }
    // Goes into sub-components too, as a time inside one may name a zone of its own.
    for (icalcomponent *child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT);
         child != nullptr; child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        collectZoneIds(child, ids);
}

// Copies the zones the components refer to, so a split-out item carries only its own.
void copyZonesUsedBy(icalcomponent *from, const QList<icalcomponent *> &components,
                     icalcomponent *to) {
    QSet<QByteArray> ids;
    for (icalcomponent *c : components)
        collectZoneIds(c, ids);
    for (icalcomponent *c = icalcomponent_get_first_component(to, ICAL_VTIMEZONE_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(to, ICAL_VTIMEZONE_COMPONENT))
        ids.remove(IcalZone::definedName(c)); // from another calendar object of the file
    for (icalcomponent *c = icalcomponent_get_first_component(from, ICAL_VTIMEZONE_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(from, ICAL_VTIMEZONE_COMPONENT)) {
        const QByteArray id = IcalZone::definedName(c);
        // remove() is true just once for an ID, so a zone defined twice in the source is copied
        // once. Zones no component refers to are left behind.
        if (ids.remove(id)) icalcomponent_add_component(to, icalcomponent_new_clone(c));
    }
}

// An event, a to-do, a journal or a component Tarvel does not read.
bool holdsContent(icalcomponent *calendar) {
    // Compares the number of all direct children with the number of VTIMEZONEs; a difference means
    // something else is there.
    return icalcomponent_count_components(calendar, ICAL_ANY_COMPONENT) >
           icalcomponent_count_components(calendar, ICAL_VTIMEZONE_COMPONENT);
}

// Gives libical's spelling of a calendar. parse() and serialize() both use it, so their results
// can be compared byte for byte.
QByteArray written(icalcomponent *calendar) {
    char *raw = icalcomponent_as_ical_string_r(calendar);
    QByteArray bytes(raw);
    icalmemory_free_buffer(raw);
    return bytes;
}

// The first component `find` finds in one of the calendars, with its calendar.
template <class Find>
std::pair<icalcomponent *, icalcomponent *> firstIn(const std::vector<icalcomponent *> &calendars,
                                                    Find find) {
    // The calendar is returned as well because the callers need it to resolve TZIDs and to detach
    // or add components. Both are null when nothing is found.
    for (icalcomponent *calendar : calendars) {
        if (icalcomponent *c = find(calendar)) return {calendar, c};
    }
    return {nullptr, nullptr};
}

// A text cut into its calendar objects (from a BEGIN:VCALENDAR outside any component to
// the END that closes it) and what lies between them, as libical reads it: up to a NUL.
struct TextPart {
    QByteArray text;
    bool isCalendar = false;
};

// The parts follow each other without a gap, so joined they give back the readable text. Empty
// stretches make no part.
std::vector<TextPart> textParts(const QByteArray &bytes) {
    const QByteArrayView text = IcalText::readable(bytes);
    std::vector<TextPart> parts;
    qsizetype partStart = 0;
    // Below zero while no calendar object is open.
    qsizetype objectStart = -1;
    int depth = 0;
    const auto cut = [&](qsizetype from, qsizetype to, bool isCalendar) {
        if (to > from) parts.push_back({text.sliced(from, to - from).toByteArray(), isCalendar});
    };
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype start = pos;
        const IcalText::Line line = IcalText::lineFrom(text, start);
        pos = line.next;
        QByteArrayView content = text.sliced(start, line.end - start);
        // Declared outside the branch because `content` may point into it for the rest of the
        // round.
        QByteArray unfolded;
        if (line.folded) {
            unfolded = IcalText::unfolded(content);
            content = unfolded;
        }
        if (content.endsWith('\r')) content.chop(1);
        // The name ends at the first ';' or ':', as libical reads it.
        qsizetype nameEnd = 0;
        while (nameEnd < content.size() && content[nameEnd] != ':' && content[nameEnd] != ';')
            ++nameEnd;
        // A line without a separator can be neither a BEGIN nor an END.
        if (nameEnd == content.size()) continue;
        const QByteArrayView name = content.first(nameEnd);
        const QByteArrayView value = content.sliced(nameEnd + 1).trimmed();
        if (IcalText::sameName(name, "BEGIN")) {
            // A VCALENDAR inside another component does not start a part of its own.
            if (depth == 0 && IcalText::sameName(value, "VCALENDAR")) {
                cut(partStart, start, false);
                objectStart = start;
            }
            // Each BEGIN counts, whatever its name, so that the matching END of an inner component
            // does not close the calendar object.
            ++depth;
        } else if (IcalText::sameName(name, "END") && depth > 0) {
            if (--depth == 0 && objectStart >= 0) {
                // The end is the start of the next line, so the line break after END:VCALENDAR
                // belongs to the object.
                cut(objectStart, pos, true);
                partStart = pos;
                objectStart = -1;
            }
        }
    }
    if (objectStart >= 0)
        cut(objectStart, text.size(), true); // left open: libical reads what there is
    else
        cut(partStart, text.size(), false);
    return parts;
}

} // namespace

// Frees the calendar with all components and properties attached to it, so pointers from
// calendars() end with their segment.
void IcalDocument::Free::operator()(icalcomponent *calendar) const {
    icalcomponent_free(calendar);
}

IcalDocument::IcalDocument(IcalDocument &&other) noexcept = default;
IcalDocument &IcalDocument::operator=(IcalDocument &&other) noexcept = default;
IcalDocument::~IcalDocument() = default;

std::expected<IcalDocument, QString> IcalDocument::parse(const QByteArray &bytes) {
    IcalDocument document;
    for (const TextPart &part : textParts(bytes)) {
        Segment segment;
        segment.text = part.text;
        if (part.isCalendar) {
            // When a text with shorter lines is returned, libical parses that one, while the
            // segment and the comparison below keep the original.
            const std::optional<QByteArray> folded = IcalText::withShortLines(part.text);
            segment.calendar.reset(
                icalparser_parse_string((folded ? *folded : part.text).constData()));
            icalcomponent *calendar = calendarOf(segment.calendar.get());
            if (calendar == nullptr)
                return std::unexpected(QStringLiteral("not an iCalendar file"));
            // Has to run before the error check and before the output is recorded.
            dropEmptyTextErrors(calendar);
            if (hasParseErrors(calendar))
                return std::unexpected(QStringLiteral("the file has parts that could not be read"));
            // The state to compare with later: serialize() takes an object as unchanged while
            // libical still writes exactly this.
            segment.written = written(calendar);
            // libical drops what it does not know (VLOCATION, X- components) and rewrites
            // some of what it keeps (the second DELEGATED-TO, an escaped comma in CATEGORIES
            // or an X- value): a file it cannot write back as it read it is not rewritten.
            if (!IcalContent::sameContent(part.text, segment.written))
                return std::unexpected(QStringLiteral("the file has parts that could not be kept"));
            // Remembers whether there was an event or the like at first, so serialize() can tell
            // an object an edit emptied from one that was empty in the file.
            segment.hadContent = holdsContent(calendar);
        }
        document.m_segments.push_back(std::move(segment));
    }
    // Text without a calendar object is refused, so a parsed document has a first calendar, which
    // addEvent relies on.
    if (document.calendars().empty())
        return std::unexpected(QStringLiteral("not an iCalendar file"));
    return document;
}

IcalDocument IcalDocument::create() {
    icalcomponent *root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(root, icalproperty_new_version("2.0"));
    icalcomponent_add_property(root, icalproperty_new_prodid(kProductId));
    IcalDocument document;
    // Has neither original text nor recorded output, so serialize() sees it as changed and writes
    // it from the tree.
    Segment segment;
    segment.calendar.reset(root);
    document.m_segments.push_back(std::move(segment));
    return document;
}

QByteArray IcalDocument::serialize() const {
    // Asked for the whole document, because whether an emptied object may go depends on the other
    // objects.
    const bool anyContent = hasContentBesidesZones();
    QByteArray bytes;
    for (const Segment &segment : m_segments) {
        if (!segment.calendar) {
            bytes += segment.text;
            continue;
        }
        const QByteArray now = written(segment.calendar.get());
        // An untouched object returns with its original bytes, its folding and line ends included.
        // Of two objects with one event each, removing the first event drops the first object;
        // removing both writes both, so a calendar is still there.
        if (now == segment.written)
            bytes += segment.text;
        else if (!anyContent || !segment.hadContent || holdsContent(segment.calendar.get()))
            bytes += now; // an object an edit emptied goes, unless nothing else is left
    }
    return bytes;
}

// Returns borrowed pointers in file order; the segments keep ownership.
std::vector<icalcomponent *> IcalDocument::calendars() const {
    std::vector<icalcomponent *> found;
    for (const Segment &segment : m_segments) {
        if (segment.calendar) found.push_back(segment.calendar.get());
    }
    return found;
}

// Looks for events and to-dos with this UID; other kinds of component are not considered.
icalcomponent *IcalDocument::calendarHolding(const QString &uid) const {
    for (icalcomponent *calendar : calendars()) {
        if (!components(calendar, ICAL_VEVENT_COMPONENT, uid).isEmpty() ||
            !components(calendar, ICAL_VTODO_COMPONENT, uid).isEmpty())
            return calendar;
    }
    return nullptr;
}

void IcalDocument::addEvent(const QString &uid, const QString &title, const Timing &timing,
                            const QString &location, const QString &notes, const QUrl &url,
                            const QTimeZone &userZone, const QDateTime &now) {
    // A new event goes into the first calendar object of the file.
    icalcomponent *root = calendars().front();
    if (!timing.allDay) userStyle(root, userZone); // the zone's definition goes before the event
    icalcomponent *c = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    const QByteArray uidBytes = uid.toUtf8();
    icalcomponent_add_property(c, icalproperty_new_uid(uidBytes.constData()));
    icalcomponent_add_property(c, icalproperty_new_created(utcTime(now)));
    // The sequence is not raised here, as the next line writes the initial 0.
    touch(c, now, false);
    icalcomponent_add_property(c, icalproperty_new_sequence(0));
    setText(c, ICAL_SUMMARY_PROPERTY, title);
    setText(c, ICAL_LOCATION_PROPERTY, location);
    setText(c, ICAL_DESCRIPTION_PROPERTY, notes);
    if (url.isValid() && !url.isEmpty())
        setText(c, ICAL_URL_PROPERTY, url.toString(QUrl::FullyEncoded));
    icalcomponent_add_component(root, c);
    // The event has no DTSTART yet, so a timed one is written in the user's zone, with the
    // definition added above.
    setTiming(root, c, timing, userZone);
}

// Changes the whole series when no original start is given, else one occurrence. False means no
// event matched, and the document is then unchanged.
bool IcalDocument::editEvent(const QString &uid, const std::optional<QDateTime> &originalStart,
                             const Timing &stored, const EventChanges &changes,
                             const QTimeZone &userZone, const QDateTime &now) {
    icalcomponent *target = nullptr;
    icalcomponent *root = nullptr;
    if (originalStart) {
        // An existing override is looked for first and in all calendars. A second one for the same
        // occurrence would contradict it.
        std::tie(root, target) = firstIn(calendars(), [&](icalcomponent *calendar) {
            return overrideOf(calendar, uid, *originalStart, userZone);
        });
        if (target == nullptr) {
            const auto [calendar, master] = firstIn(
                calendars(), [&](icalcomponent *calendar) { return masterOf(calendar, uid); });
            if (master == nullptr) return false;
            root = calendar;
            // `stored` is used only for a new override. It gives the occurrence its present times,
            // which remain if the changes hold no timing.
            target = makeOverride(root, master, *originalStart, stored, userZone);
        }
    } else {
        std::tie(root, target) =
            firstIn(calendars(), [&](icalcomponent *calendar) { return masterOf(calendar, uid); });
    }
    if (target == nullptr) return false;
    applyChanges(root, target, changes, userZone);
    // Comes last so that the stamps and the raised sequence stand on the component that was
    // edited, be it an override or the master.
    touch(target, now, true);
    return true;
}

bool IcalDocument::excludeOccurrence(const QString &uid, const QDateTime &originalStart,
                                     const QTimeZone &userZone, const QDateTime &now) {
    // Both are looked up before anything changes. Either may be missing: a file can hold overrides
    // without their master.
    const auto [masterRoot, master] =
        firstIn(calendars(), [&](icalcomponent *calendar) { return masterOf(calendar, uid); });
    const auto [overrideRoot, override] = firstIn(calendars(), [&](icalcomponent *calendar) {
        return overrideOf(calendar, uid, originalStart, userZone);
    });
    if (master == nullptr && override == nullptr) return false;
    if (override != nullptr) {
        // Without this the replaced occurrence would remain as a component of its own beside the
        // EXDATE.
        icalcomponent_remove_component(overrideRoot, override);
        icalcomponent_free(override);
    }
    if (master != nullptr) {
        // The exclusion is written in the style of DTSTART, so it has the same value type and zone
        // as the occurrence it names.
        const TimeStyle style = styleOf(masterRoot, master, ICAL_DTSTART_PROPERTY);
        icalcomponent_add_property(
            master, timeProperty(ICAL_EXDATE_PROPERTY, originalStart, style, userZone));
        touch(master, now, true);
    }
    return true;
}

std::optional<IcalDocument>
IcalDocument::detachOccurrence(const QString &uid, const QDateTime &originalStart,
                               const Timing &stored, const QString &newUid,
                               const QTimeZone &userZone, const QDateTime &now) {
    // An override comes first because it holds the occurrence's own texts and times; the master is
    // the fallback.
    auto [root, source] = firstIn(calendars(), [&](icalcomponent *calendar) {
        return overrideOf(calendar, uid, originalStart, userZone);
    });
    // Recorded now, as `source` may be set to the master just below.
    const bool fromOverride = source != nullptr;
    if (source == nullptr)
        std::tie(root, source) =
            firstIn(calendars(), [&](icalcomponent *calendar) { return masterOf(calendar, uid); });
    if (source == nullptr) return std::nullopt;
    IcalDocument result = create();
    icalcomponent *resultRoot = result.calendars().front();
    // The zones must be in the new document before setTiming, which resolves the copy's TZID
    // there.
    copyZonesUsedBy(root, {source}, resultRoot);
    icalcomponent *copy = copyOf(source);
    // The UID goes as well, since the copy becomes an independent event under the new one. This
    // document itself is not changed.
    for (icalproperty_kind kind :
         {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY, ICAL_EXRULE_PROPERTY,
          ICAL_RECURRENCEID_PROPERTY, ICAL_UID_PROPERTY})
        removeAll(copy, kind);
    const QByteArray uidBytes = newUid.toUtf8();
    icalcomponent_add_property(copy, icalproperty_new_uid(uidBytes.constData()));
    icalcomponent_add_component(resultRoot, copy);
    // A copy of the master still has the first occurrence's times. An override already has the
    // right ones.
    if (!fromOverride) setTiming(resultRoot, copy, stored, userZone);
    touch(copy, now, true);
    return result;
}

// Moves the events of a series, overrides included, into a new document, from whichever calendars
// hold them. The result has no value when the UID matches no event.
std::optional<IcalDocument> IcalDocument::takeSeries(const QString &uid) {
    IcalDocument result = create();
    icalcomponent *resultRoot = result.calendars().front();
    bool found = false;
    for (icalcomponent *calendar : calendars()) {
        const QList<icalcomponent *> series = components(calendar, ICAL_VEVENT_COMPONENT, uid);
        if (series.isEmpty()) continue;
        found = true;
        // Called once for each calendar. Zones the result already defines are skipped, so two
        // calendars with the same zone leave one definition.
        copyZonesUsedBy(calendar, series, resultRoot);
        for (icalcomponent *c : series) {
            // Removing does not free the component, and adding it hands it to the new document, so
            // each has one owner throughout.
            icalcomponent_remove_component(calendar, c);
            icalcomponent_add_component(resultRoot, c);
        }
    }
    if (!found) return std::nullopt;
    return result;
}

// True when the events of this UID are all there is besides time zones. A to-do counts as other
// content even with the same UID, and a document without events gives false.
bool IcalDocument::holdsOnly(const QString &uid) const {
    bool found = false;
    for (icalcomponent *calendar : calendars()) {
        for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
             c != nullptr; c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind == ICAL_VTIMEZONE_COMPONENT) continue;
            if (kind != ICAL_VEVENT_COMPONENT || text(icalcomponent_get_uid(c)) != uid)
                return false;
            found = true;
        }
    }
    return found;
}

// Renames each component with the old UID, masters and overrides alike. If one were left out, it
// would no longer belong to its series.
void IcalDocument::setUid(const QString &oldUid, const QString &newUid) {
    const QByteArray uidBytes = newUid.toUtf8();
    for (icalcomponent *calendar : calendars()) {
        for (icalcomponent_kind kind : {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT}) {
            for (icalcomponent *c : components(calendar, kind, oldUid))
                icalcomponent_set_uid(c, uidBytes.constData());
        }
    }
}

bool IcalDocument::setTodoCompleted(const QString &uid, bool completed, const QDateTime &now) {
    icalcomponent *todo = nullptr;
    for (icalcomponent *calendar : calendars()) {
        for (icalcomponent *c : components(calendar, ICAL_VTODO_COMPONENT, uid)) {
            // A to-do with a RECURRENCE-ID is a single occurrence and is not changed here.
            if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) == nullptr)
                todo = c;
        }
    }
    if (todo == nullptr) return false;
    // All three go first, so reopening a to-do leaves no completion time or percentage, and
    // completing it twice leaves one of each.
    removeAll(todo, ICAL_COMPLETED_PROPERTY);
    removeAll(todo, ICAL_STATUS_PROPERTY);
    removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    if (completed) {
        icalcomponent_add_property(todo, icalproperty_new_completed(utcTime(now)));
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
    } else {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
    touch(todo, now, true);
    return true;
}

// Detaches and frees the master and the overrides. To-dos with the same UID and the time zones
// stay, so the document may be left without content, which hasContentBesidesZones tells.
bool IcalDocument::removeSeries(const QString &uid) {
    bool found = false;
    for (icalcomponent *calendar : calendars()) {
        for (icalcomponent *c : components(calendar, ICAL_VEVENT_COMPONENT, uid)) {
            icalcomponent_remove_component(calendar, c);
            icalcomponent_free(c);
            found = true;
        }
    }
    return found;
}

bool IcalDocument::hasContentBesidesZones() const {
    for (icalcomponent *calendar : calendars()) {
        if (holdsContent(calendar)) return true;
    }
    return false;
}

} // namespace tarvel
