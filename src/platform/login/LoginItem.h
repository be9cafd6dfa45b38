#pragma once

#include <QString>

#include <expected>

namespace tarvel {

// Whether Tarvel starts when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    [[nodiscard]] virtual bool isEnabled() const = 0;
    // On failure, a sentence the settings show as it stands.
    [[nodiscard]] virtual std::expected<void, QString> setEnabled(bool enabled) = 0;
};

} // namespace tarvel
