#pragma once

#include <QDateTime>

#include <optional>

namespace tarvel {

// Where the update checker keeps the user's choice and the time of the last check: the
// user defaults in the program, a plain object in tests.
class UpdateStorage {
public:
    virtual ~UpdateStorage() = default;
    [[nodiscard]] virtual std::optional<bool> automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool enabled) = 0;
    [[nodiscard]] virtual std::optional<QDateTime> lastCheckDate() const = 0;
    virtual void setLastCheckDate(const QDateTime &date) = 0;
};

} // namespace tarvel
