#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace tarvel {

// Where the floating panel opens and which of its edges stays put when its content
// changes size. Pure geometry in screen coordinates (y grows downward).
namespace PanelPlacement {

// The gap between the status item and the panel.
constexpr int kItemGap = 6;
// The least distance between the panel and the sides of the work area.
constexpr int kScreenMargin = 8;

struct Screen {
    QRect geometry;
    QRect workArea; // the geometry without the desktop's panels
    friend bool operator==(const Screen &, const Screen &) = default;
};

// The horizontal line the panel keeps while its height changes: its top edge when it
// hangs under the item (or was dragged), its bottom edge when it stands on a tray at
// the bottom of the screen, so that it never grows over the tray.
struct Anchor {
    enum class Edge { top, bottom };
    Edge edge = Edge::top;
    int y = 0;
    friend bool operator==(const Anchor &, const Anchor &) = default;
};

enum class Side { below, above, right, left };

struct Result {
    QPoint topLeft;
    Anchor anchor;
    Side side = Side::below;
    friend bool operator==(const Result &, const Result &) = default;
};

// Places a panel of `size` by the status item (its frame, or a one-pixel rectangle at the
// click point): under it, centred, kept inside the work area; above it when there is no
// room below and more room above; beside it when the item sits in a tray at the left or
// right of the screen. Without an item: centred under the top of the primary screen's
// work area.
// None when there is no screen at all (the panel keeps its last position).
[[nodiscard]] std::optional<Result> place(QSize size, const std::optional<QRect> &item,
                                          const QList<Screen> &screens, qsizetype primary);

// The panel's top-left corner after its size changed, keeping the anchored edge.
[[nodiscard]] QPoint afterResize(QPoint topLeft, QSize size, const Anchor &anchor);

// After a drag the top edge stays where the user dropped the panel.
[[nodiscard]] Anchor afterMove(const QRect &frame);

} // namespace PanelPlacement

} // namespace tarvel
