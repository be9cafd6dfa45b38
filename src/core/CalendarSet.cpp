/*
 * Writes a UUID as upper-case text without braces, 36 characters long; the list and parsing
 * functions return an empty optional for any input.
 */
#include "core/CalendarSet.h"

namespace tarvel {

std::optional<QByteArray> CalendarSet::encodeList(const QList<CalendarSet> &) {
    return {};
}
std::optional<QList<CalendarSet>> CalendarSet::decodeList(const QByteArray &) {
    return {};
}
QString CalendarSet::uuidText(const QUuid &uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}
std::optional<QUuid> CalendarSet::parseUuid(const QString &) {
    return {};
}

} // namespace tarvel
