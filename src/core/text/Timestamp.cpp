/*
 * Converts between moments and seconds since 1970 and writes either as text. Text for a moment
 * goes through its seconds, so the same instant gives the same text whatever zone it is held in.
 */
#include "core/text/Timestamp.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarvel {

double secondsSince1970(const QDateTime &moment) {
    return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime dateFromSeconds(double seconds) {
    // Rounded because the product can fall just short of a whole number: 1.005 * 1000 gives
    // 1004.999…, which truncation would turn into 1004.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)),
                                          Qt::UTC);
}

QString timestampText(double seconds) {
    char buffer[64];
    // Fixed notation keeps "1700000000" from turning into "1.7e+09"; without a precision
    // to_chars still gives the shortest digits that round-trip.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    // Very large or very small values overflow the buffer in fixed notation. Seventeen significant
    // digits still read back to the same double.
    if (ec != std::errc()) return QString::number(seconds, 'g', 17);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Infinity and NaN are left without the suffix.
    if (std::isfinite(seconds) && !text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

QString timestampText(const QDateTime &moment) {
    return timestampText(secondsSince1970(moment));
}

QString isoWithOffset(const QDateTime &moment, const QTimeZone &zone) {
    const QDateTime local = moment.toTimeZone(zone);
    const int offset = local.offsetFromUtc();
    // The sign is written separately, so the division works on the magnitude: -12600 seconds are
    // 210 minutes, which gives "-03:30".
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tarvel
