#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/shortcuts/ShortcutStorage.h"

namespace tarvel {

// The shortcuts' choices in the user defaults: a string under each shortcut's name.
class DefaultsShortcutStorage final : public ShortcutStorage {
public:
    explicit DefaultsShortcutStorage(UserDefaults &defaults)
        : m_defaults(defaults) {}
    [[nodiscard]] std::optional<QString> value(const QString &name) const override {
        return m_defaults.stringValue(name);
    }
    void setValue(const QString &name, const QString &value) override {
        m_defaults.setString(name, value);
    }

private:
    UserDefaults &m_defaults;
};

} // namespace tarvel
