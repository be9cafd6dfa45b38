#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <memory>
#include <optional>

struct icalcomponent_impl;
struct _icaltimezone;

namespace tarvel {

class ZoneOffsets;

// The zone a TZID names. A name the system knows (an Olson name, possibly behind a
// "/vendor/" prefix, a Windows zone ID or a Windows display name) uses the system's zone
// data, which is newer than what most files embed; any other name uses the VTIMEZONE the
// file carries.
class IcalZone {
public:
    IcalZone() = default;
    explicit IcalZone(const QTimeZone &zone);

    // An invalid zone when the name is unknown and the file does not define it.
    [[nodiscard]] static IcalZone resolve(const QByteArray &tzid, icalcomponent_impl *vcalendar);
    // The zone a VTIMEZONE defines, and the TZID it defines it for (empty when none).
    [[nodiscard]] static IcalZone fromDefinition(icalcomponent_impl *vtimezone);
    [[nodiscard]] static QByteArray definedName(icalcomponent_impl *vtimezone);
    // The system zone for a TZID, trying the tail of prefixed names; invalid when unknown.
    [[nodiscard]] static QTimeZone systemZone(const QByteArray &tzid);
    // The text without the VTIMEZONE definitions `resolve` would never read, those of names
    // the system knows; none when there are none. Most producers put a definition of each
    // zone they use in every file, which otherwise takes up half the parsing.
    [[nodiscard]] static std::optional<QByteArray> withoutSystemDefinitions(QByteArrayView text);

    [[nodiscard]] bool isValid() const { return m_zone.isValid() || m_embedded != nullptr; }
    [[nodiscard]] bool isSystem() const { return m_zone.isValid(); }
    [[nodiscard]] const QTimeZone &systemZone() const { return m_zone; }

    // Seconds since 1970 of a wall-clock time in this zone.
    [[nodiscard]] qint64 toUtc(QDate date, QTime time) const;
    struct WallTime {
        QDate date;
        QTime time;
    };
    [[nodiscard]] WallTime wallClock(qint64 utcSeconds) const;

private:
    QTimeZone m_zone;
    std::shared_ptr<const ZoneOffsets> m_offsets; // for a system zone
    std::shared_ptr<_icaltimezone> m_embedded;
};

} // namespace tarvel
