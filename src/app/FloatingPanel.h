#pragma once

#include "core/look/Look.h"
#include "models/PanelKeyMap.h"
#include "models/PanelPlacement.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarvel {

class PanelKeyFilter;

// The borderless, always-on-top window that holds the panel's view: a tool window on
// every virtual desktop, translucent where a compositor runs, taking the keyboard when
// shown. Its size follows its content's; the anchored edge stays put when that changes.
// While movable it can be dragged by its background, and a drag anchors its top edge.
class FloatingPanel final : public QWidget {
    Q_OBJECT
public:
    // Answers whether it consumed the key.
    using KeyHandler = std::function<bool(const PanelKey &)>;

    // The panel view's fixed width.
    static constexpr int kContentWidth = 320;
    static constexpr int kInitialContentHeight = 500;

    explicit FloatingPanel(QWidget *parent = nullptr);
    ~FloatingPanel() override;
    Q_DISABLE_COPY_MOVE(FloatingPanel)

    // Every key-down in the window goes to the handler first.
    void setKeyHandler(KeyHandler handler);

    // Hosts the view, replacing (and deleting) the one before; an empty page of the
    // panel's width until one is given.
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }
    // The size the panel takes for its current content.
    [[nodiscard]] QSize panelSize();

    // Moves to the placement, shows, raises and takes the keyboard focus.
    void present(const PanelPlacement::Result &placement);

    [[nodiscard]] const PanelPlacement::Anchor &anchor() const { return m_anchor; }
    void setAnchor(const PanelPlacement::Anchor &anchor);

    void setMovable(bool movable);
    [[nodiscard]] bool isMovable() const { return m_movable; }

    // Light, dark or the system's; the views draw with it.
    void setAppearance(LookMode mode);
    [[nodiscard]] LookMode appearance() const { return m_appearance; }

    // Whether the window is drawn translucent with rounded corners (a compositor runs);
    // otherwise it is opaque.
    [[nodiscard]] bool isTranslucent() const { return m_translucent; }
    void refreshTranslucency();

signals:
    // The window lost the keyboard focus to another window or to none.
    void deactivated();
    void appearanceChanged();
    void translucencyChanged();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void keepAnchoredEdge();

    QVBoxLayout *m_layout = nullptr;       // owned by this widget
    QWidget *m_content = nullptr;          // child
    PanelKeyFilter *m_keyFilter = nullptr; // child
    PanelPlacement::Anchor m_anchor;
    bool m_movable = false;
    std::optional<QPoint> m_dragOffset; // pointer position within the panel while dragging
    LookMode m_appearance = LookMode::automatic;
    bool m_translucent = false;
};

} // namespace tarvel
