/*
 * Converts a time zone entry to and from its stored text: the zone identifier alone, or the
 * identifier, a bar and a label. Reading checks the identifier against ICU's zones before it
 * builds an entry.
 */
#include "core/ZoneEntry.h"

#include "core/IcuText.h"

#include <unicode/timezone.h>

#include <QStringList>

namespace tarvel {

QString ZoneEntry::cityOf(const QString &identifier) {
    const QStringList parts = identifier.split(u'/', Qt::SkipEmptyParts);
    // "America/Argentina/Buenos_Aires" gives "Buenos Aires"; text with nothing between its slashes
    // is used whole.
    QString city = parts.isEmpty() ? identifier : parts.last();
    city.replace(u'_', u' ');
    return city;
}

QString ZoneEntry::id() const {
    if (label == city()) return identifier;
    return identifier + u'|' + label;
}

std::optional<ZoneEntry> ZoneEntry::initStoredID(const QString &stored) {
    qsizetype start = 0;
    while (start < stored.size() && stored.at(start) == u'|')
        ++start;
    if (start == stored.size()) return std::nullopt;

    // Only the first bar after any leading ones separates, so a label may hold bars itself:
    // "Europe/Paris|A|B" gives the label "A|B".
    const qsizetype bar = stored.indexOf(u'|', start);
    const QString identifier = bar < 0 ? stored.mid(start) : stored.mid(start, bar - start);
    if (!isKnownZone(identifier)) return std::nullopt;

    const QString rest = bar < 0 ? QString() : stored.mid(bar + 1);
    // "Europe/Paris|" and "Europe/Paris" read the same, both labelled "Paris".
    return ZoneEntry{identifier, rest.isEmpty() ? cityOf(identifier) : rest};
}

bool ZoneEntry::isKnownZone(const QString &identifier) {
    if (identifier.isEmpty()) return false;
    const icu::UnicodeString id = toIcu(identifier);
    icu::UnicodeString canonical;
    UBool isSystemID = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(id, canonical, isSystemID, status);
    // ICU's stand-in for an unknown zone is in its database but names no real place.
    return U_SUCCESS(status) && isSystemID && canonical != UNICODE_STRING_SIMPLE("Etc/Unknown");
}

} // namespace tarvel
