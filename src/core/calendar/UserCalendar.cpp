/*
 * Converts moments to wall-clock dates and times in one time zone, and builds moments back from
 * them. The reading methods go through toLocal, so a moment held in UTC is judged by the day it
 * falls on in m_zone. The arithmetic moves only the date, then rebuilds the moment with dateTime
 * to keep the time of day, or with startOfDay to take the day's first moment.
 */
#include "core/calendar/UserCalendar.h"

#include <QLocale>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>

namespace tarvel {

namespace {

Qt::DayOfWeek icuFirstWeekday(const QString &localeName) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::Locale(localeName.toUtf8().constData()), status));
    // Sunday stands in when ICU cannot tell, so callers get a usable weekday in any case.
    if (U_FAILURE(status) || !calendar) return Qt::Sunday;
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    if (U_FAILURE(status)) return Qt::Sunday;
    // ICU counts Sunday as 1; Qt counts Monday as 1 and Sunday as 7.
    return first == UCAL_SUNDAY ? Qt::Sunday : static_cast<Qt::DayOfWeek>(first - 1);
}

QString environmentLocaleName() {
    QString name = QLocale::system().name(); // "en_US"
    // The "C" locale names no region to take a first weekday from, so it is read as US English.
    if (name.isEmpty() || name == QLatin1String("C")) name = QStringLiteral("en_US");
    return name;
}

} // namespace

UserCalendar::UserCalendar(QTimeZone zone, Qt::DayOfWeek firstWeekday, QString localeName)
    : m_zone(std::move(zone))
    , m_firstWeekday(firstWeekday)
    , m_localeName(std::move(localeName)) {
    // An invalid zone would make every later conversion invalid, so the system's zone replaces it.
    if (!m_zone.isValid()) m_zone = QTimeZone::systemTimeZone();
}

UserCalendar UserCalendar::current() {
    return forLocale(QTimeZone::systemTimeZone(), environmentLocaleName());
}

UserCalendar UserCalendar::forLocale(QTimeZone zone, const QString &localeName) {
    return UserCalendar(std::move(zone), icuFirstWeekday(localeName), localeName);
}

QDateTime UserCalendar::toLocal(const QDateTime &moment) const {
    return moment.toTimeZone(m_zone);
}

QDate UserCalendar::date(const QDateTime &moment) const {
    return toLocal(moment).date();
}

QTime UserCalendar::time(const QDateTime &moment) const {
    return toLocal(moment).time();
}

int UserCalendar::hour(const QDateTime &moment) const {
    return time(moment).hour();
}

int UserCalendar::minute(const QDateTime &moment) const {
    return time(moment).minute();
}

Qt::DayOfWeek UserCalendar::dayOfWeek(const QDateTime &moment) const {
    return static_cast<Qt::DayOfWeek>(date(moment).dayOfWeek());
}

int UserCalendar::weekday(const QDateTime &moment) const {
    // Qt's Sunday, 7, becomes 1 and its Monday, 1, becomes 2.
    return date(moment).dayOfWeek() % 7 + 1;
}

QDateTime UserCalendar::startOfDay(const QDateTime &moment) const {
    return startOfDay(date(moment));
}

QDateTime UserCalendar::startOfDay(QDate day) const {
    // Qt gives the first moment that exists on that day, which is not 00:00 where a clock change
    // skips midnight.
    return day.startOfDay(m_zone);
}

QDateTime UserCalendar::dateTime(QDate day, QTime time) const {
    QDateTime result(day, time, m_zone);
    // An invalid day or time is returned as an invalid result; only a valid pair that the zone
    // skips goes on.
    if (result.isValid() || !day.isValid() || !time.isValid()) return result;
    // Qt 6.4 gives an invalid time inside a spring-forward gap. Read the wall-clock time
    // with the offset in force before the gap, which moves it forward by the gap's
    // length (02:30 becomes 03:30), also when the gap starts at midnight. A day earlier
    // no zone changes its offset twice.
    const QDateTime wallAsUtc(day, time, QTimeZone::utc());
    const int offsetBefore = m_zone.offsetFromUtc(wallAsUtc.addDays(-1));
    // With an offset of -5 hours before the gap, 02:30 becomes 07:30 UTC, which the zone, now at
    // -4, shows as 03:30.
    return wallAsUtc.addSecs(-offsetBefore).toTimeZone(m_zone);
}

QDateTime UserCalendar::addDays(const QDateTime &moment, int days) const {
    const QDateTime local = toLocal(moment);
    return dateTime(local.date().addDays(days), local.time());
}

QDateTime UserCalendar::startOfDayAfter(const QDateTime &moment, int days) const {
    return startOfDay(date(moment).addDays(days));
}

QDateTime UserCalendar::addMonths(const QDateTime &moment, int months) const {
    const QDateTime local = toLocal(moment);
    // Qt shortens the day to fit the month: January 31 plus one month is the last day of February.
    return dateTime(local.date().addMonths(months), local.time());
}

QDateTime UserCalendar::addYears(const QDateTime &moment, int years) const {
    const QDateTime local = toLocal(moment);
    // February 29 becomes February 28 when the target year is not a leap year.
    return dateTime(local.date().addYears(years), local.time());
}

bool UserCalendar::isSameDay(const QDateTime &a, const QDateTime &b) const {
    return date(a) == date(b);
}

QDateTime UserCalendar::startOfWeek(const QDateTime &moment) const {
    const QDate day = date(moment);
    // Days since the week began, 0 to 6: with Monday first, a Sunday goes back (7 - 1 + 7) % 7 = 6
    // days.
    const int back = (day.dayOfWeek() - static_cast<int>(m_firstWeekday) + 7) % 7;
    return startOfDay(day.addDays(-back));
}

} // namespace tarvel
