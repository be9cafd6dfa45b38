#pragma once

#include "platform/statusitem/StatusItem.h"
#include "platform/statusitem/StatusNotifierTypes.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

namespace tarvel {

class DBusMenuExporter;

// The status item as an org.kde.StatusNotifierItem of our own: Qt's tray icon has no
// label, and the label is where the countdown goes.
class StatusNotifierItem final : public StatusItem {
    Q_OBJECT
public:
    // The item's id: hosts remember the item's place and visibility under it.
    static constexpr auto kId = "DalvaneStatusItem";
    static constexpr auto kObjectPath = "/StatusNotifierItem";
    static constexpr auto kMenuPath = "/MenuBar";
    static constexpr auto kWatcherService = "org.kde.StatusNotifierWatcher";
    static constexpr auto kWatcherPath = "/StatusNotifierWatcher";
    static constexpr auto kWatcherInterface = "org.kde.StatusNotifierWatcher";
    static constexpr auto kItemInterface = "org.kde.StatusNotifierItem";
    // Square icon sizes sent to the host, which picks the one that fits its panel.
    static constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

    // Symbolic icons are written to `iconFolder` for the host to read; by default
    // ~/.cache/tarvel/icons.
    explicit StatusNotifierItem(QDBusConnection connection, QObject *parent = nullptr,
                                QString iconFolder = {});
    ~StatusNotifierItem() override;

    void setTitle(const QString &title, std::optional<QColor> colour = std::nullopt) override;
    void setImage(const StatusIcon &icon, std::optional<QColor> tint = std::nullopt) override;
    void setToolTip(const QString &text) override;
    void setMenuProvider(MenuProvider provider) override;
    void popUpMenu(const StatusMenu &menu, QPoint globalPoint) override;
    [[nodiscard]] std::optional<QRect> buttonGeometry() const override;
    [[nodiscard]] bool isShown() const override { return m_registeredWithWatcher; }

    // The bus name the item is registered under with the watcher.
    [[nodiscard]] const QString &serviceName() const { return m_serviceName; }

    // What the adaptor publishes.
    [[nodiscard]] QString label() const { return m_title; }
    [[nodiscard]] SniIconPixmapList iconPixmaps() const { return m_pixmaps; }
    // The symbolic icon's name and its folder, for hosts that recolour symbolic icons;
    // empty while the icon is tinted (the tint is ours to draw) or cannot be written.
    [[nodiscard]] QString iconName() const { return m_iconName; }
    [[nodiscard]] QString iconThemePath() const;
    [[nodiscard]] SniToolTip sniToolTip() const;
    void handleActivate(int x, int y);
    void handleContextMenu(int x, int y);

Q_SIGNALS:
    // Relayed by the adaptor as the protocol's New* signals.
    void titleChanged();
    void iconChanged();
    void toolTipChanged();
    // True once a watcher accepted the item, false when the watcher goes away.
    void shownChanged(bool shown);
    // No watcher takes the item: none runs, it refused the item, or it went away.
    void watcherMissing();

private:
    void registerWithWatcher();
    void setShown(bool shown);
    void emitPropertiesChanged(const QVariantMap &changed);
    [[nodiscard]] SniIconPixmapList renderPixmaps() const;
    [[nodiscard]] QString writeSymbolicIcon() const;

    QDBusConnection m_connection;
    QString m_serviceName;
    QDBusServiceWatcher *m_watcher = nullptr;
    DBusMenuExporter *m_menu = nullptr;
    MenuProvider m_menuProvider;
    QString m_title;
    QString m_toolTip;
    StatusIcon m_image;
    std::optional<QColor> m_tint;
    SniIconPixmapList m_pixmaps;
    QString m_iconFolder;
    QString m_iconName;
    std::optional<QRect> m_lastClick;
    bool m_registeredWithWatcher = false;
};

} // namespace tarvel
