#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tarvel {

// Seconds since 1970 as a double.
[[nodiscard]] double secondsSince1970(const QDateTime &moment);
[[nodiscard]] QDateTime dateFromSeconds(double seconds);

// The form used in identity texts and cache keys: the shortest decimal text that reads back
// to the same double, always with a decimal point ("1700000000.0", "1700000000.25").
[[nodiscard]] QString timestampText(double seconds);
[[nodiscard]] QString timestampText(const QDateTime &moment);

// ISO 8601 in the zone with the offset always written out ("+00:00", never "Z"), as the
// diagnostic tools print moments.
[[nodiscard]] QString isoWithOffset(const QDateTime &moment, const QTimeZone &zone);

} // namespace tarvel
