#pragma once

#include "platform/calendar/EventStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvel::test {

// A calendar store laid out in a temporary folder, the way FolderStore reads it:
// root()/<account>/<calendar>/<item>.ics plus the small metadata files.
class TempStore {
public:
    struct CalendarOptions {
        QString displayName;   // the "displayname" file; none when empty
        QString color;         // the "color" file, "#RRGGBB"; none when empty
        bool readOnly = false; // a "read-only" marker file
        QString type;          // the "type" file ("caldav", "subscription", "birthday", ...)
    };

    // The root folder is created unless createRoot is false (a store never set up).
    explicit TempStore(bool createRoot = true);

    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] QString root() const { return m_root; }

    // Returns the account folder.
    QString addAccount(const QString &account, const QString &displayName = {},
                       const QStringList &addresses = {});
    // Returns the calendar folder; the account is made when missing. Its identifier in the
    // store is "<account>/<calendar>".
    QString addCalendar(const QString &account, const QString &calendar,
                        const CalendarOptions &options);
    QString addCalendar(const QString &account, const QString &calendar);
    // Writes an item file into ROOT/<calendarId>; returns its path.
    QString writeItem(const QString &calendarId, const QString &fileName, const QByteArray &ics);
    // Copies tests/fixtures/calendar/<fixture> into the calendar; returns its path.
    QString copyFixture(const QString &calendarId, const QString &fixture,
                        const QString &fileName = {});
    void setOrder(const QStringList &calendarIds);
    void setDefaultCalendar(const QString &calendarId);
    // Writes any file below the root (for odd layouts); returns its path.
    QString writeFile(const QString &relativePath, const QByteArray &bytes);

    // A VCALENDAR around the given components (CRLF line ends).
    [[nodiscard]] static QByteArray calendar(const QByteArray &components);
    // A VEVENT; times in iCalendar form ("20240105T090000Z", "TZID=Europe/Berlin:2024...",
    // "VALUE=DATE:20240105"): they follow "DTSTART;" or "DTSTART:" as given.
    [[nodiscard]] static QByteArray event(const QString &uid, const QString &summary,
                                          const QString &start, const QString &end,
                                          const QByteArray &extraLines = {});
    [[nodiscard]] static QString fixturePath(const QString &fixture);

private:
    QTemporaryDir m_dir;
    QString m_root;
};

// Each event as "title@start", its start in ISO form in UTC, sorted: a query's answer in
// a form that compares whole and prints readably.
[[nodiscard]] QStringList titlesAndStarts(const QList<EventPtr> &events);

} // namespace tarvel::test
