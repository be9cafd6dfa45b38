#pragma once

#include "core/zones/ZoneEntry.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace tarvel {

// Offline search over the time-zone database's English names and a fixed table of
// city aliases, and the one-line description of a zone.
namespace TimeZoneSearch {

struct Match {
    ZoneEntry entry;
    QString detail;

    [[nodiscard]] QString id() const { return entry.id(); }
    friend bool operator==(const Match &, const Match &) = default;
};

struct Candidate {
    ZoneEntry entry;
    // Generic name, standard name, abbreviation in force; each only when known.
    QStringList names;
    // The identifier's components before the city, "_" read as a space.
    QStringList regions;

    friend bool operator==(const Candidate &, const Candidate &) = default;
};

struct CityAlias {
    QString city;
    QString identifier;

    friend bool operator==(const CityAlias &, const CityAlias &) = default;
};

// The zones that win ties.
[[nodiscard]] const QSet<QString> &popularZones();
// Cities the database has no zone of their own for, in table order.
[[nodiscard]] std::span<const CityAlias> cityAliases();

// Matches for a query, best first, at most limit long; details are taken at now.
[[nodiscard]] QList<Match> search(const QString &query, qsizetype limit, const QDateTime &now);
[[nodiscard]] QList<Match> search(const QString &query, qsizetype limit);

// "Eastern Time · GMT-5", or "Boston time · Eastern Time · GMT-5" for a label of its own;
// the identifier itself for a zone the system does not know.
[[nodiscard]] QString detail(const QString &identifier, const QString &label,
                             const QDateTime &date);

// The offset text: "GMT+5:30", "GMT-5", "GMT+0".
[[nodiscard]] QString offsetText(int secondsFromGMT);

// The searchable form of a known zone, with its names in the locale at the moment given.
[[nodiscard]] std::optional<Candidate> candidate(const QString &identifier,
                                                 const QString &localeName, const QDateTime &at);
// Every canonical location zone, then the aliases of known zones; built on first use.
[[nodiscard]] const QList<Candidate> &candidates();

} // namespace TimeZoneSearch

} // namespace tarvel
