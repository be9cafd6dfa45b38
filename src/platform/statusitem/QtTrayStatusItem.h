#pragma once

#include "platform/statusitem/StatusItem.h"

class QSystemTrayIcon;

namespace tarvel {

// The status item through Qt's tray icon, for desktops without a StatusNotifierWatcher
// (the XEmbed system tray). It shows the image and the tool tip; the title has no place.
class QtTrayStatusItem final : public StatusItem {
    Q_OBJECT
public:
    explicit QtTrayStatusItem(QObject *parent = nullptr);
    ~QtTrayStatusItem() override;

    void setTitle(const QString &title, std::optional<QColor> colour = std::nullopt) override;
    void setImage(const StatusIcon &icon, std::optional<QColor> tint = std::nullopt) override;
    void setToolTip(const QString &text) override;
    void setMenuProvider(MenuProvider provider) override;
    void popUpMenu(const StatusMenu &menu, QPoint globalPoint) override;
    [[nodiscard]] std::optional<QRect> buttonGeometry() const override;
    [[nodiscard]] bool isShown() const override;

private:
    void showImage();

    QSystemTrayIcon *m_tray;
    MenuProvider m_menuProvider;
    StatusIcon m_image;
    std::optional<QColor> m_tint;
};

} // namespace tarvel
