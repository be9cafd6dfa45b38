#pragma once

#include <QString>

#include <optional>

namespace tarvel {

// One clock of another time zone: a zone identifier and the name shown for it.
struct ZoneEntry {
    QString identifier;
    QString label;

    // The last non-empty component of the identifier, "_" read as a space
    // ("America/North_Dakota/New_Salem" gives "New Salem").
    [[nodiscard]] static QString cityOf(const QString &identifier);
    [[nodiscard]] QString city() const { return cityOf(identifier); }

    // The stored form and identity: the identifier alone when the label is the city,
    // else identifier + "|" + label.
    [[nodiscard]] QString id() const;

    // Reads a stored form; none for an empty text or a zone the system does not know.
    [[nodiscard]] static std::optional<ZoneEntry> initStoredID(const QString &stored);

    // Whether the system's time-zone database knows the identifier (aliases such as
    // "US/Eastern" included; custom offsets such as "GMT+5:00" are not zones).
    [[nodiscard]] static bool isKnownZone(const QString &identifier);

    friend bool operator==(const ZoneEntry &, const ZoneEntry &) = default;
};

} // namespace tarvel
