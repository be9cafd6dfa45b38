#pragma once

#include "platform/shortcuts/ShortcutBackend.h"

#include <QHash>

namespace tarvel::test {

// A backend that binds nothing on the desktop: the test presses and refuses keys itself.
class FakeBackend final : public ShortcutBackend {
public:
    FakeBackend()
        : ShortcutBackend(nullptr) {}
    bool isAvailable() const override { return true; }
    void bind(const QString &name, std::optional<QKeyCombination> keys) override {
        bound.insert(name, keys);
        ++binds;
    }
    void press(const QString &name) { Q_EMIT released(name); }
    void keyDown(const QString &name) { Q_EMIT pressed(name); }
    void refuse(const QString &name, const QString &reason = QStringLiteral("taken")) {
        Q_EMIT failed(name, reason);
    }

    QHash<QString, std::optional<QKeyCombination>> bound;
    int binds = 0;
};

} // namespace tarvel::test
