#pragma once

#include <QString>

#include <optional>

namespace tarvel {

// Where the user's choice of each named shortcut is kept: the user defaults in the
// program, a map in tests.
class ShortcutStorage {
public:
    virtual ~ShortcutStorage() = default;
    // The stored text under a name; none when nothing was ever stored.
    [[nodiscard]] virtual std::optional<QString> value(const QString &name) const = 0;
    virtual void setValue(const QString &name, const QString &value) = 0;
};

} // namespace tarvel
