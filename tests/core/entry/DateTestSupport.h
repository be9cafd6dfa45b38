#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdlib>
#include <string>

namespace tarvel::test {

constexpr const char *kNewYork = "America/New_York";
// A Tuesday morning; the tests' default "now".
constexpr const char *kTuesdayMorning = "2026-12-22T10:00:00-05:00";

inline QDateTime moment(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// ISO 8601 in the zone, with its offset, so failures read as dates.
inline std::string iso(const QDateTime &dateTime, const char *zone) {
    if (!dateTime.isValid()) return "(invalid)";
    const QDateTime local = dateTime.toTimeZone(QTimeZone(zone));
    const int offset = local.offsetFromUtc();
    const int absolute = std::abs(offset);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString() +
           (offset < 0 ? "-" : "+") +
           QStringLiteral("%1:%2")
               .arg(absolute / 3600, 2, 10, QLatin1Char('0'))
               .arg(absolute % 3600 / 60, 2, 10, QLatin1Char('0'))
               .toStdString();
}

} // namespace tarvel::test
