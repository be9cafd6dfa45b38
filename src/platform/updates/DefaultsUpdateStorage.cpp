/*
 * Keeps the update checker's two settings in the user defaults, passing absent values on as
 * nullopt.
 */
#include "platform/updates/DefaultsUpdateStorage.h"

namespace tarvel {

DefaultsUpdateStorage::DefaultsUpdateStorage(UserDefaults &defaults)
    : m_defaults(defaults) {}

std::optional<bool> DefaultsUpdateStorage::automaticallyChecks() const {
    return m_defaults.boolValue(QString::fromLatin1(kAutomaticallyChecksKey));
}

void DefaultsUpdateStorage::setAutomaticallyChecks(bool enabled) {
    m_defaults.setBool(QString::fromLatin1(kAutomaticallyChecksKey), enabled);
}

std::optional<QDateTime> DefaultsUpdateStorage::lastCheckDate() const {
    const auto text = m_defaults.stringValue(QString::fromLatin1(kLastCheckDateKey));
    if (!text) return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // Text that does not parse counts as no date, so UpdateChecker sees a check as due.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Converting to UTC keeps the stored moment independent of the time zone: 14:30 at UTC+2 is saved
// as 12:30:00.000Z.
void DefaultsUpdateStorage::setLastCheckDate(const QDateTime &date) {
    m_defaults.setString(QString::fromLatin1(kLastCheckDateKey),
                         date.toUTC().toString(Qt::ISODateWithMs));
}

} // namespace tarvel
