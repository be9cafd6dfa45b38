/*
 * Answers calendar, event and reminder queries by reading a tree of account folders and calendar
 * folders again on each query, while edits stay in memory and are never written to disk. A query
 * calls scan(), which empties the mutable caches, fills them through readItem() and lays the saved
 * edits over the result. An edit to an event finds its occurrence again through key(), which joins
 * the identifier to the occurrence date. The edit containers survive a scan but are lost with the
 * object.
 */
#pragma once
// A small reader of the calendar folder layout the tests write (the properties they use,
// daily counted repeats), standing in for the folder store in the model tests.
#include "core/UserCalendar.h"
#include "platform/calendar/EventStore.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTimeZone>

namespace tarvel::testing {

// Const queries rewrite the caches without a lock, so one instance must not be used from two
// threads at once. Completions run before the call that takes them returns.
class FolderLayoutStore final : public EventStore {
public:
    FolderLayoutStore(QString root, UserCalendar calendar)
        : m_root(std::move(root))
        , m_calendar(std::move(calendar)) {}

    AuthorizationStatus authorizationStatus(EntityType) const override {
        // Looked up on each call, so the answer changes as soon as the folder is created or
        // deleted.
        return QDir(m_root).exists() ? AuthorizationStatus::fullAccess
                                     : AuthorizationStatus::notDetermined;
    }
    // Grants access at once, but authorizationStatus() still depends on the folder alone.
    void requestFullAccess(EntityType, AccessCompletion completion) override {
        completion(true, std::nullopt);
    }

    QList<CalendarPtr> calendars(EntityType) const override {
        scan();
        // The map sorts by identifier, so the order is stable. A scan creates new Calendar
        // objects, so results of two calls must be compared by identifier and not by pointer.
        return m_calendars.values();
    }

    // Returns copies in order of start. Changing one has no effect on the store until it is passed
    // to saveEvent().
    QList<EventPtr> events(const QDateTime &start, const QDateTime &end) const override {
        scan();
        QList<EventPtr> out;
        for (const Event &e : m_events) {
            // The range is half open: an event from 09:00 to 10:00 is not in a range that starts
            // at 10:00. The second test is for events of zero length, since one lying exactly on
            // the range's start fails the first.
            const bool overlaps =
                (e.startDate < end && e.endDate > start) ||
                (e.startDate == e.endDate && e.startDate >= start && e.startDate < end);
            if (overlaps) out.append(std::make_shared<Event>(e));
        }
        return out;
    }

    void fetchReminders(const ReminderPredicate &p, ReminderCompletion completion) override {
        scan();
        QList<ReminderPtr> out;
        for (const Reminder &r : m_reminders) {
            if (p.kind == ReminderPredicate::Kind::completed) {
                if (!r.isCompleted || !r.completionDate) continue;
                // The end is excluded here, whereas the due date range below includes it.
                if ((p.start && *r.completionDate < *p.start) ||
                    (p.end && *r.completionDate >= *p.end))
                    continue;
            } else {
                if (r.isCompleted || !r.dueDateComponents) continue;
                // A due date counts as the start of its day in the calendar's zone, so a reminder
                // due on the day that begins at the range's end is still returned.
                const QDateTime due = m_calendar.startOfDay(r.dueDateComponents->date);
                if ((p.start && due < *p.start) || (p.end && due > *p.end)) continue;
            }
            out.append(std::make_shared<Reminder>(r));
        }
        completion(out);
    }

    EventPtr newEvent() override { return std::make_shared<Event>(); }

    // An empty identifier marks a new event. The identifier, occurrence date and modification time
    // are written back into the caller's event, so saving the same object again becomes an
    // override. The span is ignored: an override replaces a single occurrence.
    std::expected<void, StoreError> saveEvent(Event &event, Span) override {
        scan();
        if (!event.calendar)
            return std::unexpected(StoreError{StoreError::Code::noCalendar, "No calendar"});
        if (event.calendarItemIdentifier.isEmpty()) {
            event.calendarItemIdentifier = QStringLiteral("new-%1").arg(++m_next);
            // This must be set before the event is stored, because key() uses it. It keeps the
            // original start, so moving the event later does not change its key.
            event.occurrenceDate = event.startDate;
            event.lastModifiedDate = QDateTime::currentDateTimeUtc();
            m_added.append(event);
            m_dirty = true;
            return {};
        }
        m_overrides[key(event)] = event;
        m_dirty = true;
        return {};
    }

    // Removes one occurrence whatever the span. Removal wins over an override, since scan() and
    // readItem() test for it first. An unknown event is accepted without error.
    std::expected<void, StoreError> removeEvent(const Event &event, Span) override {
        scan();
        m_removed.insert(key(event));
        m_dirty = true;
        return {};
    }

    std::expected<void, StoreError> saveReminder(Reminder &reminder) override {
        // Filed by identifier alone, as reminders are not expanded into occurrences. It takes
        // effect for a reminder that scan() finds in a file.
        m_reminderOverrides[reminder.calendarItemIdentifier] = reminder;
        m_dirty = true;
        return {};
    }

    CalendarPtr defaultCalendarForNewEvents() const override {
        scan();
        // Gives a null pointer when the tree has no such folder, and saveEvent() then reports
        // noCalendar for an event that uses it.
        return m_calendars.value(QStringLiteral("acct/work"));
    }
    void refreshSourcesIfNecessary() override {}

private:
    // Tells the occurrences of a repeating event apart. Identifier abc at 08:00 UTC on 4 March
    // 2024 gives abc|1709539200.
    static QString key(const Event &e) {
        return e.calendarItemIdentifier + u'|' +
               QString::number(e.occurrenceDate.toSecsSinceEpoch());
    }

    // Reads a date or a UTC time from a whole property line. A date becomes the start of that day
    // in the calendar's zone, and allDay is set in both cases.
    QDateTime parseTime(const QString &line, bool *allDay) const {
        const QString value = line.section(u':', 1);
        *allDay = line.contains(QLatin1String("VALUE=DATE"));
        if (*allDay)
            return m_calendar.startOfDay(QDate::fromString(value, QStringLiteral("yyyyMMdd")));
        QDateTime t = QDateTime::fromString(value, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        // The quoted Z is matched as plain text, so the parsed value is in local time. This
        // relabels it as UTC without shifting the clock: 080000Z stays 08:00.
        t.setTimeSpec(Qt::UTC);
        return t;
    }

    void scan() const {
        // Rescan every time unless only our own edits happened.
        m_calendars.clear();
        m_events.clear();
        m_reminders.clear();
        QDir root(m_root);
        for (const QString &account : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir acc(root.filePath(account));
            // Read before the account's calendars because readItem() marks participants whose
            // address is listed here. Empty lines are dropped so that an empty address cannot
            // match one.
            QStringList addresses;
            QFile af(acc.filePath(QStringLiteral("addresses")));
            if (af.open(QIODevice::ReadOnly))
                addresses = QString::fromUtf8(af.readAll()).split(u'\n', Qt::SkipEmptyParts);
            for (const QString &folder : acc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QDir dir(acc.filePath(folder));
                auto cal = std::make_shared<Calendar>();
                // Has the form acct/work, which defaultCalendarForNewEvents() looks up.
                cal->calendarIdentifier = account + u'/' + folder;
                QFile dn(dir.filePath(QStringLiteral("displayname")));
                cal->title =
                    dn.open(QIODevice::ReadOnly) ? QString::fromUtf8(dn.readAll()) : folder;
                QFile cf(dir.filePath(QStringLiteral("color")));
                if (cf.open(QIODevice::ReadOnly))
                    cal->color = QString::fromUtf8(cf.readAll()).trimmed();
                // The presence of the file is what counts; its content is not read.
                cal->allowsContentModifications =
                    !QFile::exists(dir.filePath(QStringLiteral("read-only")));
                QFile tf(dir.filePath(QStringLiteral("type")));
                if (tf.open(QIODevice::ReadOnly)) {
                    const QString type = QString::fromUtf8(tf.readAll()).trimmed();
                    if (type == QLatin1String("subscription"))
                        cal->type = CalendarType::subscription;
                    else if (type == QLatin1String("birthday"))
                        cal->type = CalendarType::birthday;
                }
                m_calendars.insert(cal->calendarIdentifier, cal);
                for (const QString &file : dir.entryList({QStringLiteral("*.ics")}, QDir::Files)) {
                    QFile f(dir.filePath(file));
                    if (!f.open(QIODevice::ReadOnly)) continue;
                    // Lines must end in CRLF. With bare line feeds the whole file would arrive as
                    // one line and no property would be found. A file yields one event series or
                    // one reminder.
                    readItem(QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")), cal,
                             addresses);
                }
            }
        }
        // Added events exist in no file, so they are put back after each read, in their overridden
        // form if there is one.
        for (const Event &e : m_added) {
            if (!m_removed.contains(key(e))) m_events.append(m_overrides.value(key(e), e));
        }
        // Needed because files are read folder by folder. Events with equal starts keep the order
        // in which they were appended.
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Event &a, const Event &b) { return a.startDate < b.startDate; });
        for (Reminder &r : m_reminders) {
            if (m_reminderOverrides.contains(r.calendarItemIdentifier))
                r = m_reminderOverrides.value(r.calendarItemIdentifier);
        }
    }

    void readItem(const QStringList &lines, const CalendarPtr &cal,
                  const QStringList &addresses) const {
        // Both kinds are filled side by side and the one that does not apply is dropped at the
        // end.
        Event e;
        Reminder r;
        bool todo = false, allDay = false;
        int count = 1;
        for (const QString &line : lines) {
            // Parameters are cut off the name: DTSTART;VALUE=DATE:20240304 gives DTSTART, with
            // 20240304 as the value.
            const QString name = line.section(u':', 0, 0).section(u';', 0, 0);
            const QString value = line.section(u':', 1);
            if (line == QLatin1String("BEGIN:VTODO"))
                todo = true;
            else if (name == QLatin1String("UID"))
                e.calendarItemIdentifier = r.calendarItemIdentifier = value;
            else if (name == QLatin1String("SUMMARY"))
                e.title = r.title = value;
            else if (name == QLatin1String("DTSTART"))
                e.startDate = parseTime(line, &allDay);
            else if (name == QLatin1String("DTEND")) {
                bool ad = false;
                e.endDate = parseTime(line, &ad);
                // A date-only end names the day after the last one. Taking off a second turns
                // 20240305 into 23:59:59 on 4 March, so the event does not touch the next day.
                if (ad) e.endDate = e.endDate.addSecs(-1);
            } else if (name == QLatin1String("LOCATION"))
                e.location = value;
            else if (name == QLatin1String("DESCRIPTION"))
                e.notes = value;
            else if (name == QLatin1String("RRULE")) {
                // COUNT must come last in the rule: FREQ=DAILY;COUNT=3 gives 3. With text after
                // the number, or no COUNT, the conversion gives 0 and the loop below adds no
                // event.
                count = value.section(QStringLiteral("COUNT="), 1).toInt();
                e.hasRecurrenceRules = true;
            } else if (name == QLatin1String("ORGANIZER")) {
                const QString mail = line.section(QStringLiteral("mailto:"), 1);
                e.organizer = Participant{mail, QUrl(QStringLiteral("mailto:") + mail),
                                          addresses.contains(mail), ParticipantStatus::unknown};
            } else if (name == QLatin1String("ATTENDEE")) {
                const QString mail = line.section(QStringLiteral("mailto:"), 1);
                ParticipantStatus st = ParticipantStatus::unknown;
                // Replies other than these three, such as TENTATIVE, stay unknown.
                if (line.contains(QLatin1String("NEEDS-ACTION")))
                    st = ParticipantStatus::pending;
                else if (line.contains(QLatin1String("ACCEPTED")))
                    st = ParticipantStatus::accepted;
                else if (line.contains(QLatin1String("DECLINED")))
                    st = ParticipantStatus::declined;
                e.attendees.append(Participant{mail, QUrl(QStringLiteral("mailto:") + mail),
                                               addresses.contains(mail), st});
            } else if (name == QLatin1String("DUE"))
                r.dueDateComponents =
                    DueDate{QDate::fromString(value, QStringLiteral("yyyyMMdd")), std::nullopt};
            else if (name == QLatin1String("PRIORITY"))
                r.priority = value.toInt();
            else if (name == QLatin1String("STATUS") && value == QLatin1String("COMPLETED"))
                r.isCompleted = true;
            else if (name == QLatin1String("COMPLETED")) {
                bool ad = false;
                r.completionDate = parseTime(line, &ad);
            }
        }
        // A reminder leaves here, so a repeat rule does not multiply it.
        if (todo) {
            r.calendar = cal;
            m_reminders.append(r);
            return;
        }
        e.isAllDay = allDay;
        e.calendar = cal;
        e.lastModifiedDate =
            QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC); // the DTSTAMP written
        // Without a rule the count is 1 and the event is added once. A count of 3 from 4 March
        // gives 4, 5 and 6 March at the same clock time.
        for (int i = 0; i < count; ++i) {
            Event o = e;
            o.startDate = e.startDate.addDays(i);
            o.endDate = e.endDate.addDays(i);
            // Must be set before key() is called, or all the occurrences would share one key.
            o.occurrenceDate = o.startDate;
            if (m_removed.contains(key(o))) continue;
            m_events.append(m_overrides.value(key(o), o));
        }
    }

    QString m_root;
    UserCalendar m_calendar;
    // Caches that scan() empties and refills, mutable so that const queries can do so.
    mutable QMap<QString, CalendarPtr> m_calendars;
    mutable QList<Event> m_events;
    mutable QList<Reminder> m_reminders;
    // From here on the members hold edits, which scan() reads but never clears.
    QList<Event> m_added;
    QMap<QString, Event> m_overrides;
    QMap<QString, Reminder> m_reminderOverrides;
    QSet<QString> m_removed;
    bool m_dirty = false;
    int m_next = 0;
};

} // namespace tarvel::testing
