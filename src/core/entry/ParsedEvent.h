#pragma once

#include "core/calendar/UserCalendar.h"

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

    // A weekday word and what it is spelt out as before dates are looked for.
    struct Abbreviation {
        QString pattern; // ICU syntax, matched as a whole word
        QString replacement;
        friend bool operator==(const Abbreviation &, const Abbreviation &) = default;
    };

    // The capture groups of a match, the whole match first; none for a group that took no part.
    using Groups = QList<std::optional<QString>>;

    // None when the text is blank. `writableCalendarTitles` in the store's order.
    [[nodiscard]] static std::optional<ParsedEvent> parse(const QString &text,
                                                          const QStringList &writableCalendarTitles,
                                                          const QDateTime &now,
                                                          const UserCalendar &calendar);
    // "45m", "1h", "1h30m"; read back by the duration patterns of `parse`.
    [[nodiscard]] static QString durationLabel(double seconds);
    [[nodiscard]] static QString normalizedName(const QString &name);
    // Cuts the pattern's first match out of `text` (leaving one space in its place) and returns
    // its groups; none, with `text` unchanged, when nothing matches or the pattern is invalid.
    [[nodiscard]] static std::optional<Groups> takeFirstMatch(const QString &pattern, QString &text,
                                                              bool caseSensitive = false);
    // The nine weekday words, in the order they are applied.
    [[nodiscard]] static const QList<Abbreviation> &abbreviations();
};

} // namespace tarvel
