#pragma once

#include "platform/appearance/SystemAppearance.h"

#include <QDBusConnection>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QDBusVariant;

namespace tarvel {

// The desktop's appearance on Linux: light or dark and high contrast from the settings
// portal (org.freedesktop.appearance "color-scheme" and "contrast", followed through
// SettingChanged), reduced transparency when no compositing manager runs. The checks
// that need a display are injected, since this library has no Gui. Without a session
// bus or a portal every value falls back quietly.
class PortalAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    struct Checks {
        // Whether the application palette is dark: used while the portal states no
        // colour scheme. Absent: light.
        std::function<bool()> paletteIsDark;
        // Whether a compositing manager runs. Absent: transparency is never reduced.
        std::function<bool()> compositing;
    };

    // A compositing manager can start or stop at any time and tells nobody.
    static constexpr std::chrono::milliseconds kCompositingPollInterval{3000};

    explicit PortalAppearance(Checks checks, QObject *parent = nullptr);
    PortalAppearance(const QDBusConnection &bus, Checks checks, QObject *parent = nullptr);

    [[nodiscard]] bool prefersDark() const override;
    [[nodiscard]] bool increaseContrast() const override;
    [[nodiscard]] bool reduceTransparency() const override;

    // Whether the portal's answers (or the lack of one) to the first reads have arrived.
    [[nodiscard]] bool isSettled() const { return m_pendingReads == 0; }
    // Runs the injected checks again, as after a palette change.
    void refresh();
    void setCompositingPollInterval(std::chrono::milliseconds interval);

signals:
    void settled();

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    enum class Key { colorScheme, contrast };

    void readAll();
    void read(Key key, bool legacyMethod);
    void onReadFinished(QDBusPendingCallWatcher *call, Key key, bool legacyMethod);
    void setPortalValue(Key key, std::optional<uint> value);
    // Applies a change and emits the signals of the flags it changed.
    template <typename Change> void update(Change &&change);

    QDBusConnection m_bus;
    Checks m_checks;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    QTimer m_compositingPoll;
    std::optional<uint> m_colorScheme;
    std::optional<uint> m_contrast;
    bool m_paletteDark = false;
    bool m_compositing = true;
    int m_pendingReads = 0;
};

} // namespace tarvel
