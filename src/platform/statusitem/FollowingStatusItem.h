#pragma once

#include "platform/statusitem/StatusItem.h"

#include <QDBusConnection>

#include <memory>

namespace tarvel {

class QtTrayStatusItem;
class StatusNotifierItem;

// The status item wherever a tray host comes and goes: our StatusNotifierItem while a
// StatusNotifierWatcher takes it, Qt's XEmbed tray icon while none does (the panel
// restarted, or replaced by an XEmbed tray), and the StatusNotifierItem again once a
// watcher returns. Both show the same title, image, tool tip and menu.
class FollowingStatusItem final : public StatusItem {
    Q_OBJECT
public:
    explicit FollowingStatusItem(QDBusConnection bus, QObject *parent = nullptr,
                                 QString iconFolder = {});
    ~FollowingStatusItem() override;

    void setTitle(const QString &title, std::optional<QColor> colour = std::nullopt) override;
    void setImage(const StatusIcon &icon, std::optional<QColor> tint = std::nullopt) override;
    void setToolTip(const QString &text) override;
    void setMenuProvider(MenuProvider provider) override;
    void popUpMenu(const StatusMenu &menu, QPoint globalPoint) override;
    [[nodiscard]] std::optional<QRect> buttonGeometry() const override;
    [[nodiscard]] bool isShown() const override;

    [[nodiscard]] StatusNotifierItem &notifierItem() const { return *m_notifier; }
    // The XEmbed icon, while no watcher takes the notifier item.
    [[nodiscard]] QtTrayStatusItem *trayIcon() const { return m_tray.get(); }

private:
    void fallBack();

    StatusNotifierItem *m_notifier; // child
    std::unique_ptr<QtTrayStatusItem> m_tray;
    // What the icon that comes in its place is given.
    QString m_title;
    std::optional<QColor> m_titleColour;
    StatusIcon m_image;
    std::optional<QColor> m_tint;
    QString m_toolTip;
    MenuProvider m_menuProvider;
};

} // namespace tarvel
