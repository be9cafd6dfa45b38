#include "models/PanelPlacement.h"

#include <algorithm>
#include <limits>

namespace tarvel::PanelPlacement {

namespace {

// QRect's right() and bottom() are the last pixel inside; these are the edges after it.
int rightEdge(const QRect &r) {
    return r.x() + r.width();
}

int bottomEdge(const QRect &r) {
    return r.y() + r.height();
}

qsizetype screenFor(const QRect &item, const QList<Screen> &screens, qsizetype primary) {
    const QPoint centre = item.center();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].geometry.contains(centre)) return i;
    }
    // A tray reported just outside every screen: the nearest one.
    qsizetype best = primary;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect &g = screens[i].geometry;
        const qint64 dx = std::max({g.left() - centre.x(), 0, centre.x() - g.right()});
        const qint64 dy = std::max({g.top() - centre.y(), 0, centre.y() - g.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Keeps [start, start + length) inside [low, high) with margins; `high` wins when the
// room is too small, as it does for the panel's right side.
int clampHighWins(int start, int length, int low, int high) {
    start = std::max(start, low + kScreenMargin);
    return std::min(start, high - length - kScreenMargin);
}

} // namespace

std::optional<Result> place(QSize size, const std::optional<QRect> &item,
                            const QList<Screen> &screens, qsizetype primary) {
    if (screens.isEmpty()) return std::nullopt;
    if (primary < 0 || primary >= screens.size()) primary = 0;
    const int w = size.width();
    const int h = size.height();

    if (!item || item->isEmpty()) {
        // Centred on the whole screen, so a side dock does not push the panel off centre.
        const Screen &screen = screens[primary];
        const QRect &v = screen.workArea;
        const int top = v.top() + kItemGap;
        const QRect &g = screen.geometry;
        const int x = clampHighWins(g.x() + g.width() / 2 - w / 2, w, v.left(), rightEdge(v));
        return Result{QPoint(x, top), {Anchor::Edge::top, top}, Side::below};
    }

    const QRect &r = *item;
    const QRect &v = screens[screenFor(r, screens, primary)].workArea;

    // A tray at the side of the screen lies outside the work area's columns.
    const bool leftTray = rightEdge(r) <= v.left();
    const bool rightTray = r.left() >= rightEdge(v);
    if (leftTray || rightTray) {
        const int x = leftTray ? std::max(rightEdge(r), v.left()) + kItemGap
                               : std::min(r.left(), rightEdge(v)) - kItemGap - w;
        // The top wins when the panel is taller than the room: the header stays in view.
        int y = r.y() + r.height() / 2 - h / 2;
        y = std::min(y, bottomEdge(v) - h - kScreenMargin);
        y = std::max(y, v.top() + kScreenMargin);
        return Result{QPoint(x, y), {Anchor::Edge::top, y}, leftTray ? Side::right : Side::left};
    }

    const int x = clampHighWins(r.x() + r.width() / 2 - w / 2, w, v.left(), rightEdge(v));
    // The work area's edge counts where it lies beyond the item: a click point inside a
    // panel bar would otherwise put the panel over the bar.
    const int belowTop = std::max(bottomEdge(r), v.top()) + kItemGap;
    const int aboveBottom = std::min(r.top(), bottomEdge(v)) - kItemGap;
    const int roomBelow = bottomEdge(v) - belowTop;
    const int roomAbove = aboveBottom - v.top();
    if (roomBelow >= h || roomBelow >= roomAbove)
        return Result{QPoint(x, belowTop), {Anchor::Edge::top, belowTop}, Side::below};
    return Result{QPoint(x, aboveBottom - h), {Anchor::Edge::bottom, aboveBottom}, Side::above};
}

QPoint afterResize(QPoint topLeft, QSize size, const Anchor &anchor) {
    const int top = anchor.edge == Anchor::Edge::top ? anchor.y : anchor.y - size.height();
    return QPoint(topLeft.x(), top);
}

Anchor afterMove(const QRect &frame) {
    return Anchor{Anchor::Edge::top, frame.top()};
}

} // namespace tarvel::PanelPlacement
