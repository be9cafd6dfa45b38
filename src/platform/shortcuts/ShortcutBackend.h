#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <optional>

namespace tarvel {

// The desktop side of global shortcuts: grabs keys from every application and reports
// their release. Backends: X11 key grabs, and the desktop portal on Wayland.
class ShortcutBackend : public QObject {
    Q_OBJECT
public:
    ~ShortcutBackend() override = default;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Binds a name to a key combination, replacing what it had; none unbinds it. Failures
    // arrive as `failed`.
    virtual void bind(const QString &name, std::optional<QKeyCombination> keys) = 0;

Q_SIGNALS:
    // The bound keys went down, where the backend sees it; sent before their release, and
    // on X11 while no key typed after them has reached any window yet.
    void pressed(const QString &name);
    // The bound keys went up, once per press, whichever application had the focus.
    void released(const QString &name);
    // The keys could not be bound, e.g. because another program holds them.
    void failed(const QString &name, const QString &reason);
    // For backends that learn only after a while whether the desktop offers shortcuts.
    void availabilityChanged(bool available);

protected:
    explicit ShortcutBackend(QObject *parent)
        : QObject(parent) {}
};

} // namespace tarvel
