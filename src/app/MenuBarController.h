#pragma once

#include "models/AppMenus.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tarvel {

class CalendarStore;
class Clock;
class SleepMonitor;
class StatusItem;
class SystemAppearance;
struct StatusItemClick;

// Owns the program's one status item: shows the event under way or next with its
// countdown, or the chosen icon or date, and redraws on every whole minute, on every run
// of the store's listeners and after the machine wakes. A left click goes to the click
// handler; a right click or a Super- or Ctrl-click opens the app menu. Main thread only.
class MenuBarController final : public QObject {
    Q_OBJECT
public:
    // Given the status item's frame or click point, where the host tells one.
    using ClickHandler = std::function<void(const std::optional<QRect> &button)>;

    // The menu pops up this far below the item's frame.
    static constexpr int kMenuOffset = 5;

    // Renders at once, then registers the store listener (after those made before it),
    // the wake and clock watches of `sleepMonitor` and the minute timer. `appearance`,
    // when given, decides the light or dark urgent tint.
    MenuBarController(CalendarStore &store, std::unique_ptr<StatusItem> item, const Clock &clock,
                      ClickHandler onClick, AppMenus::AppMenuServices menuServices,
                      SleepMonitor *sleepMonitor = nullptr,
                      const SystemAppearance *appearance = nullptr, QObject *parent = nullptr);
    ~MenuBarController() override;
    Q_DISABLE_COPY_MOVE(MenuBarController)

    [[nodiscard]] StatusItem &item() const { return *m_item; }
    // How long until the armed minute tick fires.
    [[nodiscard]] std::chrono::milliseconds nextTickIn() const;

    // Recomputes the title, image, tint and tool tip, and re-arms the minute tick.
    void update();
    // The app menu with a before-action that does nothing.
    [[nodiscard]] StatusMenu appMenu() const;

private:
    void onClicked(const StatusItemClick &click);
    void armTimer(const QDateTime &now);
    [[nodiscard]] bool isDark() const;

    CalendarStore &m_store;
    std::unique_ptr<StatusItem> m_item;
    const Clock &m_clock;
    ClickHandler m_onClick;
    AppMenus::AppMenuServices m_menuServices;
    QPointer<const SystemAppearance> m_appearance;
    QTimer *m_timer = nullptr; // child
};

} // namespace tarvel
