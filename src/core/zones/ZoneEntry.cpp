#include "core/zones/ZoneEntry.h"

#include <QFile>
#include <QStringList>
#include <QTimeZone>

namespace tarvel {

namespace {

// Where Qt looks for zone files, in its order.
QStringList zoneInfoDirectories() {
    QStringList dirs;
    const QString tzdir = qEnvironmentVariable("TZDIR");
    if (!tzdir.isEmpty()) dirs.append(tzdir);
    dirs.append({QStringLiteral("/usr/share/zoneinfo"), QStringLiteral("/usr/lib/zoneinfo"),
                 QStringLiteral("/usr/share/lib/zoneinfo")});
    return dirs;
}

// A zone file of the system's tzdata. Qt alone would not do: it reads any word of three
// letters as a rule of a zone without daylight saving ("Home" at GMT+0).
bool hasZoneFile(const QString &identifier) {
    const QStringList parts = identifier.split(u'/');
    for (const QString &part : parts) {
        // The identifier names a file below the zone directory, never a path out of it.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    for (const QString &dir : zoneInfoDirectories()) {
        QFile file(dir + u'/' + identifier);
        if (file.open(QIODevice::ReadOnly)) return file.read(4) == "TZif";
    }
    return false;
}

} // namespace

QString ZoneEntry::cityOf(const QString &identifier) {
    const QStringList parts = identifier.split(u'/', Qt::SkipEmptyParts);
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

    const qsizetype bar = stored.indexOf(u'|', start);
    const QString identifier = bar < 0 ? stored.mid(start) : stored.mid(start, bar - start);
    if (!isKnownZone(identifier)) return std::nullopt;

    const QString rest = bar < 0 ? QString() : stored.mid(bar + 1);
    return ZoneEntry{identifier, rest.isEmpty() ? cityOf(identifier) : rest};
}

bool ZoneEntry::isKnownZone(const QString &identifier) {
    // The system's tzdata, which is newer than the tables built into ICU.
    return !identifier.isEmpty() && hasZoneFile(identifier) &&
           QTimeZone(identifier.toUtf8()).isValid();
}

} // namespace tarvel
