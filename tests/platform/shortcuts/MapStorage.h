#pragma once

#include "platform/shortcuts/ShortcutStorage.h"

#include <QHash>

namespace tarvel::test {

// Shortcut choices kept in memory, open to the test.
class MapStorage final : public ShortcutStorage {
public:
    std::optional<QString> value(const QString &name) const override {
        return values.contains(name) ? std::optional(values.value(name)) : std::nullopt;
    }
    void setValue(const QString &name, const QString &value) override {
        values.insert(name, value);
    }
    QHash<QString, QString> values;
};

} // namespace tarvel::test
