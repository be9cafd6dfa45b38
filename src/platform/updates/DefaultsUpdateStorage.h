#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/updates/UpdateStorage.h"

namespace tarvel {

// The update checker's values in the user defaults.
class DefaultsUpdateStorage final : public UpdateStorage {
public:
    // Bool; absent until the user chooses.
    static constexpr auto kAutomaticallyChecksKey = "automaticallyChecksForUpdates";
    // String, ISO 8601 in UTC with milliseconds.
    static constexpr auto kLastCheckDateKey = "lastUpdateCheckDate";

    explicit DefaultsUpdateStorage(UserDefaults &defaults);

    [[nodiscard]] std::optional<bool> automaticallyChecks() const override;
    void setAutomaticallyChecks(bool enabled) override;
    [[nodiscard]] std::optional<QDateTime> lastCheckDate() const override;
    void setLastCheckDate(const QDateTime &date) override;

private:
    UserDefaults &m_defaults;
};

} // namespace tarvel
