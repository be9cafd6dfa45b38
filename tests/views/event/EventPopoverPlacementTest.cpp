#include "views/panel/PopoverWindow.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// The event pop-up beside its agenda row, near each edge of a 1600 x 1000 screen whose
// work area leaves a 30-point bar at the top.
TEST(EventPopoverPlacement, StaysOnTheScreenBesideItsRow) {
    const QRect area(0, 30, 1600, 970);
    const QSize size(316, 420);
    struct Case {
        const char *what;
        QRect anchor;
        PopoverWindow::ArrowEdge edge;
    };
    const Case cases[] = {
        {"room on the left", QRect(1200, 400, 300, 40), PopoverWindow::ArrowEdge::right},
        {"panel at the left edge", QRect(8, 400, 300, 40), PopoverWindow::ArrowEdge::left},
        {"row at the very top", QRect(1200, 32, 300, 40), PopoverWindow::ArrowEdge::right},
        {"row at the very bottom", QRect(1200, 950, 300, 40), PopoverWindow::ArrowEdge::right},
        {"row wider than the space on both sides", QRect(100, 400, 1450, 40),
         PopoverWindow::ArrowEdge::right},
    };
    for (const Case &c : cases) {
        const auto placement = PopoverWindow::place(size, c.anchor, area);
        EXPECT_TRUE(area.contains(placement.frame)) << c.what;
        EXPECT_EQ(placement.edge, c.edge) << c.what;
        // The arrow points at the row whenever the row's middle is beside the window.
        const int middle = c.anchor.center().y() - placement.frame.top();
        if (middle > PopoverWindow::kCornerRadius + PopoverWindow::kArrowWidth &&
            middle < size.height() - PopoverWindow::kCornerRadius - PopoverWindow::kArrowWidth) {
            EXPECT_EQ(placement.arrowCentre, middle) << c.what;
        }
        EXPECT_GE(placement.arrowCentre, 0) << c.what;
        EXPECT_LE(placement.arrowCentre, size.height()) << c.what;
    }
}

TEST(EventPopoverPlacement, ASecondScreenToTheLeftKeepsItsOwnCoordinates) {
    const QRect area(-1280, 0, 1280, 1024);
    const auto placement = PopoverWindow::place(QSize(316, 300), QRect(-1270, 500, 300, 40), area);
    EXPECT_TRUE(area.contains(placement.frame));
    EXPECT_EQ(placement.edge, PopoverWindow::ArrowEdge::left);
}

} // namespace
} // namespace tarvel
