#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

namespace tarvel {

// The user's calendar as a value: time zone, first day of the week and locale. All day
// arithmetic goes through it, so it is calendar arithmetic (wall-clock time kept across
// daylight-saving changes), never 86,400-second steps.
class UserCalendar {
public:
    UserCalendar(QTimeZone zone, Qt::DayOfWeek firstWeekday, QString localeName);

    // The system's zone, the locale of the environment and that locale's first weekday.
    [[nodiscard]] static UserCalendar current();
    // A calendar for a locale, with the locale's own first weekday.
    [[nodiscard]] static UserCalendar forLocale(QTimeZone zone, const QString &localeName);

    [[nodiscard]] const QTimeZone &timeZone() const { return m_zone; }
    [[nodiscard]] Qt::DayOfWeek firstWeekday() const { return m_firstWeekday; }
    [[nodiscard]] const QString &localeName() const { return m_localeName; } // ICU form, "en_US"

    [[nodiscard]] QDateTime toLocal(const QDateTime &moment) const;
    [[nodiscard]] QDate date(const QDateTime &moment) const;
    [[nodiscard]] QTime time(const QDateTime &moment) const;
    [[nodiscard]] int hour(const QDateTime &moment) const;
    [[nodiscard]] int minute(const QDateTime &moment) const;
    [[nodiscard]] Qt::DayOfWeek dayOfWeek(const QDateTime &moment) const;
    // 1 = Sunday ... 7 = Saturday, as the Gregorian calendar numbers weekdays.
    [[nodiscard]] int weekday(const QDateTime &moment) const;

    [[nodiscard]] QDateTime startOfDay(const QDateTime &moment) const;
    [[nodiscard]] QDateTime startOfDay(QDate day) const;
    // A wall-clock time on a day; a time inside a daylight-saving gap moves forward.
    [[nodiscard]] QDateTime dateTime(QDate day, QTime time) const;
    [[nodiscard]] QDateTime addDays(const QDateTime &moment, int days) const;
    // The start of the day `days` days after the moment's day. Day boundaries need this,
    // not addDays: where daylight saving starts at midnight the day starts at 01:00, and
    // addDays would carry that 01:00 into every later day.
    [[nodiscard]] QDateTime startOfDayAfter(const QDateTime &moment, int days) const;
    [[nodiscard]] QDateTime addMonths(const QDateTime &moment, int months) const;
    [[nodiscard]] QDateTime addYears(const QDateTime &moment, int years) const;
    [[nodiscard]] bool isSameDay(const QDateTime &a, const QDateTime &b) const;
    // The first day of the week containing the moment's day (at its start of day).
    [[nodiscard]] QDateTime startOfWeek(const QDateTime &moment) const;

private:
    QTimeZone m_zone;
    Qt::DayOfWeek m_firstWeekday;
    QString m_localeName;
};

} // namespace tarvel
