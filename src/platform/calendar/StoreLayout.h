#pragma once

#include "platform/calendar/EventStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvel {

// The accounts and calendars of a store root, read from its folders and their small
// metadata files:
//   ROOT/order                    calendar identifiers ("account/calendar"), one a line
//   ROOT/default-calendar         the identifier of the calendar for new events
//   ROOT/<account>/displayname    the account's title
//   ROOT/<account>/addresses      the owner's e-mail addresses, one a line
//   ROOT/<account>/<calendar>/displayname, color (#RRGGBB), type, read-only
// A calendar's identifier is "<account>/<calendar>", stable across launches.
struct StoreLayout {
    struct CalendarFolder {
        CalendarPtr calendar;
        QString path;          // absolute folder path
        QStringList addresses; // lower case, from the account
        friend bool operator==(const CalendarFolder &, const CalendarFolder &) = default;
    };

    QList<SourcePtr> sources;
    QList<CalendarFolder> calendars;   // display order
    QString defaultCalendarIdentifier; // as the root names it; may name nothing

    [[nodiscard]] static StoreLayout scan(const QString &root);
    [[nodiscard]] const CalendarFolder *find(const QString &calendarIdentifier) const;

    // Folder names a sync tool may use for its own state.
    [[nodiscard]] static bool isSkippedName(const QString &name);
    // The first line of a small metadata file, trimmed; empty when absent.
    [[nodiscard]] static QString readLine(const QString &path);
    [[nodiscard]] static QStringList readLines(const QString &path);

    static constexpr const char *orderFile = "order";
    static constexpr const char *defaultCalendarFile = "default-calendar";
    static constexpr const char *displayNameFile = "displayname";
    static constexpr const char *addressesFile = "addresses";
    static constexpr const char *colorFile = "color";
    static constexpr const char *typeFile = "type";
    static constexpr const char *readOnlyFile = "read-only";
};

} // namespace tarvel
