/*
 * Each test gets its own calendar folder on disk, helpers that write iCalendar files into it, and
 * objects that read it back. A test first writes calendars, events and to-dos; the first call of
 * model(), store() or settings() then builds the whole chain and waits for it to settle. Files
 * written after that are brought in through filesChanged(). The clock and the calendar are plain
 * members handed to the chain when it is built, so another zone or first weekday has to be
 * assigned to m_calendar before that first call.
 */
#pragma once

// A panel model over the real folder store in a temporary root, with a fixed clock, zone
// (America/New_York, which has daylight saving), locale and first weekday, and real
// preferences in a temporary XDG_CONFIG_HOME.

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "models/PanelModel.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tarvel::testing {

inline const QTimeZone &newYork() {
    static const QTimeZone zone("America/New_York");
    return zone;
}

// A wall-clock time in New York.
inline QDateTime ny(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), newYork());
}

// Keeps handing out events until the full time has passed, even when the queue is empty, because
// background work may post its result at any moment. The 5 ms limit lets the deadline be checked
// again under a steady flow of events.
inline void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct IcsEvent {
    QString uid;
    // A null title leaves the SUMMARY line out, while an empty one still writes it.
    QString title;
    QDateTime start;
    QDateTime end;
    QStringList extra; // further content lines of the VEVENT
};

class PanelModelFixture : public ::testing::Test {
protected:
    static constexpr const char *kAccount = "acct";

    PanelModelFixture()
        : m_clock(ny(2026, 3, 4, 10, 0)) // a Wednesday, four days before daylight saving
        , m_calendar(newYork(), Qt::Sunday, QStringLiteral("en_US")) {
        // The variables are set before anything is built, and they belong to the whole process:
        // they stay set after the test until the next fixture overwrites them.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("TZ", "America/New_York");
        // The same address is the unanswered attendee in invitation(), so the two have to change
        // together.
        writeFile(accountPath() + QStringLiteral("/addresses"), "me@example.com\n");
        addCalendar(QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("#FF0000"));
    }

    // Takes the chain down in the reverse of the order in model(), since each object was built on
    // references to earlier ones: the model on the store, the store on the event store and the
    // settings, the settings on the defaults.
    ~PanelModelFixture() override {
        m_model.reset();
        m_store.reset();
        m_eventStore.reset();
        m_settings.reset();
        m_defaults.reset();
    }

    [[nodiscard]] QString rootPath() const {
        return m_dir.filePath(QStringLiteral("data/calendars"));
    }
    [[nodiscard]] QString accountPath() const {
        return rootPath() + u'/' + QLatin1String(kAccount);
    }

    // Creates missing parent folders and replaces an existing file. The assertion needs a void
    // function and, when it fails, leaves just this helper, so the caller carries on with the test
    // already marked as failed.
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }

    // A calendar is a folder whose properties are small files. The name is written in every case,
    // colour and type when they are not empty, and read-only is a marker file without content.
    void addCalendar(const QString &folder, const QString &name, const QString &color = {},
                     const QString &type = {}, bool readOnly = false) {
        const QString path = accountPath() + u'/' + folder;
        writeFile(path + QStringLiteral("/displayname"), name.toUtf8());
        if (!color.isEmpty()) writeFile(path + QStringLiteral("/color"), color.toUtf8());
        if (!type.isEmpty()) writeFile(path + QStringLiteral("/type"), type.toUtf8());
        if (readOnly) writeFile(path + QStringLiteral("/read-only"), {});
    }

    // Writing UTC spares the files a time zone definition. 09:00 in New York becomes 140000Z on 4
    // March 2026 but 130000Z on 9 March, after the clocks have gone forward.
    static QString utc(const QDateTime &moment) {
        return moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    }

    // The file is named after the uid, so a second item with the same uid in the same calendar
    // replaces the first. Lines go in as given, without escaping or folding. iCalendar ends each
    // line with CRLF, and join() puts none after the last one, hence the extra pair.
    void writeItem(const QString &calendar, const QString &uid, const QStringList &lines) {
        QStringList all{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                        QStringLiteral("PRODID:-//Tarvel tests//EN")};
        all += lines;
        all += QStringLiteral("END:VCALENDAR");
        writeFile(accountPath() + u'/' + calendar + u'/' + uid + QStringLiteral(".ics"),
                  (all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    void addEvent(const QString &calendar, const IcsEvent &event) {
        QStringList lines{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + event.uid,
                          QStringLiteral("DTSTAMP:20260101T000000Z"),
                          QStringLiteral("DTSTART:") + utc(event.start),
                          QStringLiteral("DTEND:") + utc(event.end)};
        if (!event.title.isNull()) lines += QStringLiteral("SUMMARY:") + event.title;
        // Extra lines have to come before END:VEVENT to belong to the event.
        lines += event.extra;
        lines += QStringLiteral("END:VEVENT");
        writeItem(calendar, event.uid, lines);
    }

    // The length is elapsed time, so 240 minutes from 22:00 end at 02:00 on the next day.
    void addTimed(const QString &uid, const QString &title, const QDateTime &start, int minutes,
                  const QStringList &extra = {}, const QString &calendar = QStringLiteral("work")) {
        addEvent(calendar, {uid, title, start, start.addSecs(minutes * 60), extra});
    }

    // DTEND is exclusive for dates: three days from 7 March give an end of 20260310 and cover the
    // 7th, 8th and 9th.
    void addAllDay(const QString &uid, const QString &title, QDate first, int days = 1,
                   const QString &calendar = QStringLiteral("work")) {
        writeItem(
            calendar, uid,
            {QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + uid,
             QStringLiteral("DTSTAMP:20260101T000000Z"),
             QStringLiteral("DTSTART;VALUE=DATE:") + first.toString(QStringLiteral("yyyyMMdd")),
             QStringLiteral("DTEND;VALUE=DATE:") +
                 first.addDays(days).toString(QStringLiteral("yyyyMMdd")),
             QStringLiteral("SUMMARY:") + title, QStringLiteral("END:VEVENT")});
    }

    struct Todo {
        QString uid;
        QString title;
        std::optional<QDate> due;
        // Zero means no priority in iCalendar, and the PRIORITY line is then left out.
        int priority;
        std::optional<QDateTime> completed;
    };

    void addTodo(const QString &uid, const QString &title, std::optional<QDate> due,
                 int priority = 0, std::optional<QDateTime> completed = std::nullopt) {
        writeTodo({uid, title, due, priority, completed});
    }

    void writeTodo(const Todo &todo, const QString &calendar = QStringLiteral("work")) {
        QStringList lines{QStringLiteral("BEGIN:VTODO"), QStringLiteral("UID:") + todo.uid,
                          QStringLiteral("DTSTAMP:20260101T000000Z"),
                          QStringLiteral("SUMMARY:") + todo.title};
        if (todo.due)
            lines +=
                QStringLiteral("DUE;VALUE=DATE:") + todo.due->toString(QStringLiteral("yyyyMMdd"));
        if (todo.priority != 0) lines += QStringLiteral("PRIORITY:%1").arg(todo.priority);
        if (todo.completed) {
            lines += QStringLiteral("STATUS:COMPLETED");
            lines += QStringLiteral("COMPLETED:") + utc(*todo.completed);
        }
        lines += QStringLiteral("END:VTODO");
        writeItem(calendar, todo.uid, lines);
    }

    // An invitation from someone else that the user has not answered.
    static QStringList invitation() {
        return {QStringLiteral("ORGANIZER:mailto:boss@example.com"),
                QStringLiteral("ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.com"),
                QStringLiteral("ATTENDEE;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:me@example.com")};
    }

    // Builds the store and the model on first use, so tests lay out their files first.
    PanelModel &model() {
        if (!m_model) {
            // Each object takes references to ones made before it, which fixes this order.
            m_defaults = std::make_unique<FileUserDefaults>(
                m_dir.filePath(QStringLiteral("config/tarvel/defaults.json")));
            m_settings = std::make_unique<AppSettings>(*m_defaults);
            m_eventStore = std::make_unique<FolderStore>(rootPath(), m_calendar.timeZone());
            m_store =
                std::make_unique<CalendarStore>(*m_eventStore, *m_settings, m_clock, m_calendar);
            // The launch order: the model registers its listener, then the store starts.
            m_model = std::make_unique<PanelModel>(*m_store, m_clock, m_calendar);
            // Short enough for toast checks to come round many times within one settle() of 60 ms.
            m_model->setToastCheckInterval(std::chrono::milliseconds(2));
            if (m_startStore) m_store->start();
            settle();
        }
        return *m_model;
    }

    CalendarStore &store() {
        model();
        return *m_store;
    }
    AppSettings &settings() {
        model();
        return *m_settings;
    }

    // Files written after the store was made: re-read them and tell the listeners, as
    // showing the panel does.
    void filesChanged() {
        // The files are re-read before the listeners are told, so that they find the new contents.
        // The event store is used directly here, so model() must have run before.
        m_eventStore->refreshSourcesIfNecessary();
        store().bump();
    }

    // Lets background reminder fetches and queued store notices arrive.
    void settle(int ms = 60) { spin(ms); }

    // Selects the first row of an event, by its item identifier, on a day (default: any).
    void selectEvent(const QString &uid, std::optional<QDateTime> day = std::nullopt) {
        // The uid is matched as a substring and the first hit wins, so it has to be distinctive
        // among the listed rows. A given day must be the start of that day, as the rows carry it.
        for (const auto &row : model().allRows()) {
            if (row.event() && row.event()->calendarItemIdentifier().contains(uid) &&
                (!day || row.day == *day)) {
                model().setSelectedRowID(row.id());
                return;
            }
        }
        FAIL() << "no row for " << uid.toStdString();
    }

    // Titles run through all agenda days in order, so an event that touches two days appears
    // twice. Being const, this cannot build the model: model() must have been called before.
    [[nodiscard]] QStringList rowTitles() const {
        QStringList titles;
        for (const auto &row : m_model->allRows())
            titles += row.event() ? row.event()->title() : row.reminder()->title;
        return titles;
    }

    // Returns the first event in the range with exactly this title, or null.
    [[nodiscard]] EventPtr findEvent(const QString &title, const QDateTime &from,
                                     const QDateTime &to) {
        for (const EventPtr &event : store().events(from, to, true)) {
            if (event->title() == title) return event;
        }
        return nullptr;
    }

    [[nodiscard]] QString calendarID(const QString &title) {
        for (const CalendarPtr &calendar : store().eventStore().calendars(EntityType::event)) {
            if (calendar->title == title) return calendar->calendarIdentifier;
        }
        return {};
    }

    // Declared first and so destroyed last: the folder is removed after the objects that read it
    // are gone.
    QTemporaryDir m_dir;
    // Cleared before the first model() call, this leaves the store unstarted.
    bool m_startStore = true;
    ManualClock m_clock;
    UserCalendar m_calendar;
    std::unique_ptr<FileUserDefaults> m_defaults;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<FolderStore> m_eventStore;
    std::unique_ptr<CalendarStore> m_store;
    std::unique_ptr<PanelModel> m_model;
};

} // namespace tarvel::testing
