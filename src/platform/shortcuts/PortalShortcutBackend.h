#pragma once

#include "platform/shortcuts/ShortcutBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>

#include <functional>

namespace tarvel {

// Global shortcuts through the desktop portal's GlobalShortcuts interface, for Wayland
// sessions where key grabs see only our own windows. The desktop has the last word on
// the keys: ours are only the preferred triggers.
class PortalShortcutBackend final : public ShortcutBackend {
    Q_OBJECT
public:
    static constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
    static constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
    static constexpr auto kInterface = "org.freedesktop.portal.GlobalShortcuts";

    // `appId` is the desktop-file id the portal knows the program by.
    PortalShortcutBackend(QDBusConnection connection, QString appId, QObject *parent = nullptr);
    ~PortalShortcutBackend() override;

    [[nodiscard]] bool isAvailable() const override { return m_available; }
    void bind(const QString &name, std::optional<QKeyCombination> keys) override;

    // "CTRL+ALT+c": the trigger text of the XDG shortcut convention.
    [[nodiscard]] static QString triggerText(QKeyCombination keys);

private Q_SLOTS:
    void onActivated(const QDBusMessage &message);
    void onDeactivated(const QDBusMessage &message);

private:
    using ResponseHandler = std::function<void(uint response, const QVariantMap &results)>;

    void start();
    void createSession();
    void bindAll();
    void scheduleRebind();
    // Calls a portal method that answers through a Request object's Response signal.
    void request(const QString &method, QVariantList arguments, int optionsIndex,
                 ResponseHandler handler);
    [[nodiscard]] QString nextToken();
    [[nodiscard]] bool isOurSession(const QDBusMessage &message) const;

    QDBusConnection m_connection;
    QString m_appId;
    QHash<QString, std::optional<QKeyCombination>> m_bindings;
    QString m_session;
    QString m_pressed; // the name whose keys are down
    bool m_available = false;
    bool m_creatingSession = false;
    bool m_rebindScheduled = false;
    int m_tokenCounter = 0;
};

} // namespace tarvel
