#pragma once

#include "platform/statusitem/StatusIcon.h"
#include "platform/statusitem/StatusMenuItem.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

namespace tarvel {

struct StatusItemClick {
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers;
    QPoint point; // global screen coordinates of the click, where the host reports one
};

// The program's one item in the desktop's status area (tray). Backends: our own
// StatusNotifierItem over D-Bus, and Qt's tray icon where no StatusNotifierWatcher runs.
class StatusItem : public QObject {
    Q_OBJECT
public:
    using MenuProvider = std::function<StatusMenu()>;

    ~StatusItem() override = default;

    // Plain text shown beside the image by hosts that show a label; empty for none.
    virtual void setTitle(const QString &title, std::optional<QColor> colour = std::nullopt) = 0;
    // A template image, drawn in `tint`, or without one so that it reads on the tray
    // whatever its colour. A null icon shows none.
    virtual void setImage(const StatusIcon &icon, std::optional<QColor> tint = std::nullopt) = 0;
    // Plain text; lines are separated by "\n". Never interpreted as markup.
    virtual void setToolTip(const QString &text) = 0;
    // The menu of a right click, built afresh each time it is shown. While one is set, a
    // right click shows it and emits no click.
    virtual void setMenuProvider(MenuProvider provider) = 0;
    // Shows a menu at a point on the screen, for hosts that leave the menu to us.
    virtual void popUpMenu(const StatusMenu &menu, QPoint globalPoint) = 0;

    // Where the item sits on the screen, as far as the host tells: the item's own frame,
    // or a one-pixel rectangle at the last click. None before anything is known.
    [[nodiscard]] virtual std::optional<QRect> buttonGeometry() const = 0;
    // True while a host shows the item.
    [[nodiscard]] virtual bool isShown() const = 0;

Q_SIGNALS:
    void clicked(const tarvel::StatusItemClick &click);

protected:
    explicit StatusItem(QObject *parent)
        : QObject(parent) {}
};

} // namespace tarvel

Q_DECLARE_METATYPE(tarvel::StatusItemClick)
