#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tarvel {

// A named choice of calendars; an empty list of identifiers means every calendar.
struct CalendarSet {
    QUuid id = QUuid::createUuid();
    QString name;
    QStringList calendarIDs; // the calendar store's calendarIdentifier values

    // The sets as a UTF-8 JSON array of {"id", "name", "calendarIDs"} objects, keys in that
    // order. None when a text is not valid Unicode (an unpaired surrogate).
    [[nodiscard]] static std::optional<QByteArray> encodeList(const QList<CalendarSet> &sets);
    // All sets or none: every object needs all three keys with the right types; other keys
    // are ignored.
    [[nodiscard]] static std::optional<QList<CalendarSet>> decodeList(const QByteArray &json);

    // The standard 36-character form, upper-case: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    [[nodiscard]] static QString uuidText(const QUuid &uuid);
    // Reads exactly the 36-character form (either case); none for anything else.
    [[nodiscard]] static std::optional<QUuid> parseUuid(const QString &text);

    friend bool operator==(const CalendarSet &, const CalendarSet &) = default;
};

} // namespace tarvel
