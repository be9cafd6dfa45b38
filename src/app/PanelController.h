#pragma once

#include "models/AppMenus.h"
#include "models/PanelAction.h"
#include "models/PanelKeyMap.h"
#include "models/PanelPlacement.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace tarvel {

class FloatingPanel;
class GlobalShortcuts;
class OutsideClickWatch;
class PanelModel;
class PanelView;
class Workspace;

// Owns the floating panel: shows it by the status item, closes it, pins it, closes it when
// the user clicks elsewhere or another window takes the keyboard, follows the look, joins
// the next call, and runs the panel's key map over the panel model. Main thread only.
class PanelController final : public QObject {
    Q_OBJECT
public:
    // What the panel's commands reach outside the model; tests pass recorders.
    struct Services {
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::function<void()> beep;
        std::function<void()> editSets;

        // Quitting the application and the system beep; the settings window's two are the
        // delegate's, which owns the window.
        [[nodiscard]] static Services standard();
    };

    // A toggle this soon after a close does nothing: the click on the status item that
    // closed the panel (as a click outside it) must not open it again.
    static constexpr std::chrono::milliseconds kReopenDelay{250};
    // The folders are re-read after the panel's first frame, or after this long when no
    // frame comes (a window that is never exposed).
    static constexpr std::chrono::milliseconds kRefreshFallback{500};

    PanelController(PanelModel &model, Workspace &workspace,
                    Services services = Services::standard(), QObject *parent = nullptr);
    ~PanelController() override;
    Q_DISABLE_COPY_MOVE(PanelController)

    [[nodiscard]] FloatingPanel *panel() const { return m_panel; }
    [[nodiscard]] PanelView *view() const { return m_view; }
    [[nodiscard]] PanelModel &model() const { return m_model; }
    [[nodiscard]] bool isShown() const;
    [[nodiscard]] const QDateTime &lastClosed() const { return m_lastClosed; }

    // Refreshes the store, selects today and opens the panel by the status item (its
    // frame or click point; none places it at the top right of the primary screen).
    void show(const std::optional<QRect> &statusItem);
    // Hides the panel and clears help, details, the pop-up, entry and search; unpins.
    void close();
    // The status item's click and the "togglePanel" shortcut.
    void toggle(const std::optional<QRect> &statusItem);
    // Whether a toggle now would open the panel.
    [[nodiscard]] bool wouldOpen() const;
    void setPinned(bool pinned);
    // Opens the selected event's call while the panel is shown and has one, else the next
    // call; beeps when there is none.
    void joinNextCall();
    // What the gear button's app menu does beyond the preferences; the status item's menu
    // shares them.
    void setAppMenuServices(AppMenus::AppMenuServices services);
    // Shows the calendar folder, where access is given back, and closes, also when pinned.
    void openPrivacySettings();

    // Names the shortcuts as they are now in the help sheet, and again whenever one changes.
    void followShortcuts(GlobalShortcuts &shortcuts);

    // The key map over the model's current state; true when a command ran.
    bool handleKey(const PanelKey &key);
    [[nodiscard]] PanelKeyState keyState() const;
    void perform(const PanelAction &action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshSources();
    void applyAppearance();
    void hostView();
    void onDeactivated();
    void onPressedOutside();
    [[nodiscard]] bool isPanelOrChild(const QWidget *window) const;
    [[nodiscard]] bool isOverPanel(QPoint globalPosition) const;
    [[nodiscard]] QDateTime now() const;

    PanelModel &m_model;
    Workspace &m_workspace;
    Services m_services;
    AppMenus::AppMenuServices m_appMenuServices;
    FloatingPanel *m_panel = nullptr;            // owned: deleted with the controller
    PanelView *m_view = nullptr;                 // the panel's content
    OutsideClickWatch *m_outsideWatch = nullptr; // child
    QDateTime m_lastClosed;
    bool m_refreshPending = false;
};

} // namespace tarvel
