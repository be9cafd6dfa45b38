#pragma once

#include "core/UserCalendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvel {

// The quick-entry parser's reading of one typed sentence.
struct ParsedEvent {
    QString title; // "New Event" when nothing is left
    QDateTime start;
    QDateTime end; // all-day: one second before the end of the last day
    bool isAllDay = false;
    std::optional<QString> location;
    std::optional<QString> calendarName; // title of the writable calendar a "/name" token picked
    bool hasExplicitDate = false;

    friend bool operator==(const ParsedEvent &, const ParsedEvent &) = default;

    // None when the text is blank. `writableCalendarTitles` in the store's order.
    [[nodiscard]] static std::optional<ParsedEvent> parse(const QString &text,
                                                          const QStringList &writableCalendarTitles,
                                                          const QDateTime &now,
                                                          const UserCalendar &calendar);
    // "45m", "1h", "1h30m".
    [[nodiscard]] static QString durationLabel(double seconds);
    [[nodiscard]] static QString normalizedName(const QString &name);
};

} // namespace tarvel
