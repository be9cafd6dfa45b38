#pragma once

#include "platform/shortcuts/ShortcutBackend.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <memory>

namespace tarvel {

// Global shortcuts as passive key grabs on the X11 root window. Acts on key release, so
// that the program never takes the keyboard while keys are still held.
class X11ShortcutBackend final : public ShortcutBackend, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Needs the xcb platform; isAvailable() is false elsewhere.
    explicit X11ShortcutBackend(QObject *parent = nullptr);
    ~X11ShortcutBackend() override;

    [[nodiscard]] bool isAvailable() const override;
    void bind(const QString &name, std::optional<QKeyCombination> keys) override;

    // The X11 key symbol of a Qt key; 0 for a key X11 has no symbol for.
    [[nodiscard]] static quint32 keysymOf(Qt::Key key);

private:
    struct Grab;
    struct State;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void grab(const QString &name);
    void ungrab(const QString &name);
    void regrabAll();

    std::unique_ptr<State> m_state;
};

} // namespace tarvel
