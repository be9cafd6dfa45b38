/*
 * Turns the two ways Windows software names a time zone into an Olson name. The path for IDs asks
 * ICU first and Qt's own mapping second. The path for display names reads the offset in the
 * brackets, tries a fixed table of region names, then looks up each city in a hash built once from
 * the system's zone list. Both paths return a name this system's zone data knows, or an empty
 * array.
 */
#include "platform/calendar/WindowsZones.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <unicode/ucal.h>

#include <array>
#include <optional>

namespace tarvel::WindowsZones {

namespace {

// Display names that name a region rather than cities.
struct RegionName {
    const char *name;
    const char *iana;
};
constexpr std::array kRegionNames{
    RegionName{"Coordinated Universal Time", "UTC"},
    RegionName{"Eastern Time (US & Canada)", "America/New_York"},
    RegionName{"Central Time (US & Canada)", "America/Chicago"},
    RegionName{"Mountain Time (US & Canada)", "America/Denver"},
    RegionName{"Pacific Time (US & Canada)", "America/Los_Angeles"},
    RegionName{"Atlantic Time (Canada)", "America/Halifax"},
    RegionName{"Indiana (East)", "America/Indiana/Indianapolis"},
    RegionName{"Arizona", "America/Phoenix"},
    RegionName{"Alaska", "America/Anchorage"},
    RegionName{"Hawaii", "Pacific/Honolulu"},
    RegionName{"Newfoundland", "America/St_Johns"},
    RegionName{"Saskatchewan", "America/Regina"},
    RegionName{"Central America", "America/Guatemala"},
    RegionName{"Brasilia", "America/Sao_Paulo"},
};

// Passes on an ID the system's zone data has and turns any other into an empty array, so callers
// test for one thing.
QByteArray known(const QByteArray &iana) {
    return !iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana) ? iana : QByteArray();
}

// "Europe/Berlin" under "berlin", "America/New_York" under "new york": the city a zone is
// named after, the way a display name spells it.
const QHash<QString, QByteArray> &zonesByCity() {
    static const QHash<QString, QByteArray> table = [] {
        QHash<QString, QByteArray> byCity;
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            // An ID without a slash is kept whole, as lastIndexOf gives -1 and the cut then starts
            // at 0.
            const QString city = QString::fromLatin1(id.mid(id.lastIndexOf('/') + 1))
                                     .replace(u'_', u' ')
                                     .toCaseFolded();
            // Where several zones share a last part, the first in Qt's list keeps the entry.
            if (!byCity.contains(city)) byCity.insert(city, id);
        }
        return byCity;
    }();
    return table;
}

// "+01:00", "-03:30", "+01.00" or nothing (UTC itself) as seconds east of UTC.
std::optional<int> offsetSeconds(QByteArrayView text) {
    if (text.isEmpty()) return 0;
    // The fixed length of six keeps each index used below in range.
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') ||
        (text[3] != ':' && text[3] != '.'))
        return std::nullopt;
    int digits[4] = {};
    for (int i : {1, 2, 4, 5}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Positions 1, 2, 4 and 5 fill digits 0 to 3, stepping over the separator at 3.
        digits[i < 3 ? i - 1 : i - 2] = text[i] - '0';
    }
    // "-03:30" gives 3 * 3600 + 30 * 60 = 12600, returned as -12600.
    const int seconds = (digits[0] * 10 + digits[1]) * 3600 + (digits[2] * 10 + digits[3]) * 60;
    return text[0] == '-' ? -seconds : seconds;
}

} // namespace

QByteArray ianaForId(QByteArrayView windowsId) {
    const QString id = QString::fromUtf8(windowsId).trimmed();
    if (id.isEmpty()) return {};
    std::array<UChar, 64> result{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucal_getTimeZoneIDForWindowsID(
        reinterpret_cast<const UChar *>(id.utf16()), int32_t(id.size()), nullptr, result.data(),
        int32_t(result.size()), &status);
    // A name that fills the buffer exactly succeeds without a terminating NUL, so the text is
    // built from the length.
    if (U_SUCCESS(status) && length > 0 && length <= int32_t(result.size())) {
        const QByteArray iana =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(result.data()), length)
                .toLatin1();
        if (!known(iana).isEmpty()) return iana;
    }
    // ICU may answer with a name the system's zone data keeps only as a legacy link.
    return known(QTimeZone::windowsIdToDefaultIanaId(id.toLatin1()));
}

QByteArray ianaForDisplayName(QByteArrayView displayName) {
    const QByteArray name = displayName.toByteArray().trimmed();
    if (!name.startsWith('(')) return {};
    const qsizetype close = name.indexOf(')');
    if (close < 0) return {};
    const QByteArray prefix = name.mid(1, close - 1);
    if (!prefix.startsWith("UTC") && !prefix.startsWith("GMT")) return {};
    // The prefix check above ensures the three characters dropped here. "(UTC)" leaves nothing,
    // which reads as offset 0.
    const std::optional<int> offset = offsetSeconds(QByteArrayView(prefix).sliced(3));
    if (!offset) return {};
    const QByteArray description = name.mid(close + 1).trimmed();
    for (const RegionName &region : kRegionNames) {
        // A region name ends the search, without a comparison of its offset.
        if (description == region.name) return known(region.iana);
    }
    // The offset shown is the zone's standard one, which tells a city's zone from a
    // namesake elsewhere.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray cities = description;
    cities.replace('/', ',');
    for (const QByteArray &city : cities.split(',')) {
        const auto found =
            zonesByCity().constFind(QString::fromUtf8(city.trimmed()).toCaseFolded());
        if (found == zonesByCity().constEnd()) continue;
        // A city with another standard offset is passed over and the next one tried. Daylight
        // saving does not count, so the answer is the same in summer and winter.
        if (QTimeZone(*found).standardTimeOffset(now) == *offset) return *found;
    }
    return {};
}

} // namespace tarvel::WindowsZones
