/*
 * Checks where a panel of fixed size goes beside a tray item, and how its position follows a later
 * change of size. One table of cases runs through place(), comparing corner, anchor and side
 * together, and the tests after it call afterResize() and afterMove() with literal values. The
 * anchor links the two halves: it records which edge stays put, and afterResize() works out the
 * new top from it.
 */
#include "models/PanelPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvel::PanelPlacement {

// Has to stay outside the unnamed namespace below: GoogleTest finds PrintTo by argument-dependent
// lookup in the namespace of Result. A failed case then prints coordinates, also for a Result
// inside a std::optional.
void PrintTo(const Result &r, std::ostream *os) {
    *os << "(" << r.topLeft.x() << ", " << r.topLeft.y() << ") anchor "
        << (r.anchor.edge == Anchor::Edge::top ? "top " : "bottom ") << r.anchor.y << " side "
        << static_cast<int>(r.side);
}

namespace {

const QSize kPanel(320, 500);

// 1600 × 1000 with a 28-point bar along the top.
const Screen kTopBar{QRect(0, 0, 1600, 1000), QRect(0, 28, 1600, 972)};
const Screen kBottomBar{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960)};
const Screen kLeftBar{QRect(0, 0, 1600, 1000), QRect(48, 0, 1552, 1000)};
const Screen kRightBar{QRect(0, 0, 1600, 1000), QRect(0, 0, 1552, 1000)};
const Screen kNoBar{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 1000)};
// A second monitor to the right of the first, and one to the left at negative x.
const Screen kRightMonitor{QRect(1600, 0, 1920, 1080), QRect(1600, 32, 1920, 1048)};
// Its right edge is at x 0, so the panel can start no further right than 0 - 8 - 320 = -328.
const Screen kLeftMonitor{QRect(-1280, 0, 1280, 1024), QRect(-1280, 24, 1280, 1000)};
// Narrower than the panel: the left limit of 8 and the right limit of 300 - 8 - 320 = -28 can't
// both hold.
const Screen kNarrow{QRect(0, 0, 300, 800), QRect(0, 24, 300, 776)};

constexpr auto kTop = Anchor::Edge::top;
constexpr auto kBottom = Anchor::Edge::bottom;

struct PlaceCase {
    const char *name;
    // No value and an empty rectangle both mean there is no item to open at.
    std::optional<QRect> item;
    QList<Screen> screens;
    // Index into screens; one case puts it out of range on purpose.
    qsizetype primary;
    std::optional<Result> want;
};

// Centring subtracts half the panel: an item at x 1200, 24 wide, has its centre at 1212, and 1212
// - 160 = 1052. At x 1580 that gives 1430, past the limit of 1600 - 8 - 320, so 1272 is used. The
// gap of 6 counts from the item or the bar, whichever reaches further into the screen: a click at
// y 10 still gives 28 + 6 = 34. Above a bottom bar the panel ends at 960 - 6 = 954 and starts at
// 454.
const PlaceCase kCases[] = {
    // Tray along the top: under the item, centred, 6 below it
    {"TopTrayCentredUnderItem",
     QRect(1200, 0, 24, 28),
     {kTopBar},
     0,
     Result{{1052, 34}, {kTop, 34}, Side::below}},
    {"TopTrayNearRightEdgeEndsEightInside",
     QRect(1580, 0, 20, 28),
     {kTopBar},
     0,
     Result{{1272, 34}, {kTop, 34}, Side::below}},
    {"TopTrayNearLeftEdgeStartsEightInside",
     QRect(0, 0, 20, 28),
     {kTopBar},
     0,
     Result{{8, 34}, {kTop, 34}, Side::below}},
    {"ClickPointInBarKeepsPanelOffTheBar",
     QRect(1300, 10, 1, 1),
     {kTopBar},
     0,
     Result{{1140, 34}, {kTop, 34}, Side::below}},
    {"ItemInsideWorkAreaWithRoomBelow",
     QRect(800, 400, 1, 1),
     {kNoBar},
     0,
     Result{{640, 407}, {kTop, 407}, Side::below}},
    // Tray along the bottom: above the item, the bottom edge anchored
    {"BottomTrayOpensAbove",
     QRect(1200, 965, 24, 30),
     {kBottomBar},
     0,
     Result{{1052, 454}, {kBottom, 954}, Side::above}},
    {"ClickNearBottomWithoutBarOpensAbove",
     QRect(800, 990, 1, 1),
     {kNoBar},
     0,
     Result{{640, 484}, {kBottom, 984}, Side::above}},
    // Trays at the sides: beside the item, vertically centred and kept inside
    {"LeftTrayOpensToTheRight",
     QRect(10, 500, 28, 28),
     {kLeftBar},
     0,
     Result{{54, 264}, {kTop, 264}, Side::right}},
    {"RightTrayLowItemKeptInside",
     QRect(1562, 900, 28, 28),
     {kRightBar},
     0,
     Result{{1226, 492}, {kTop, 492}, Side::left}},
    {"LeftTrayTopItemKeptInside",
     QRect(10, 0, 28, 28),
     {kLeftBar},
     0,
     Result{{54, 8}, {kTop, 8}, Side::right}},
    // Several screens: the item's own screen
    {"SecondScreenClampsToItsWorkArea",
     QRect(3480, 0, 24, 32),
     {kTopBar, kRightMonitor},
     0,
     Result{{3192, 38}, {kTop, 38}, Side::below}},
    {"FirstScreenEdgeDoesNotSpillOver",
     QRect(1590, 0, 10, 28),
     {kTopBar, kRightMonitor},
     0,
     Result{{1272, 34}, {kTop, 34}, Side::below}},
    {"ScreenAtNegativeX",
     QRect(-100, 0, 24, 24),
     {kLeftMonitor, kTopBar},
     1,
     Result{{-328, 30}, {kTop, 30}, Side::below}},
    {"ItemOffEveryScreenUsesNearest",
     QRect(3000, -40, 20, 20),
     {kTopBar, kRightMonitor},
     0,
     Result{{2850, 38}, {kTop, 38}, Side::below}},
    // Narrow screen: the right limit wins
    {"NarrowScreenRightLimitWins",
     QRect(150, 0, 20, 24),
     {kNarrow},
     0,
     Result{{-28, 30}, {kTop, 30}, Side::below}},
    // No item: centred on the primary screen, under the top of its work area
    {"MissingItemCentredUnderTopOfPrimary",
     std::nullopt,
     {kTopBar},
     0,
     Result{{640, 34}, {kTop, 34}, Side::below}},
    {"MissingItemUsesPrimaryScreen",
     std::nullopt,
     {kRightMonitor, kTopBar},
     1,
     Result{{640, 34}, {kTop, 34}, Side::below}},
    {"EmptyItemIsMissing",
     QRect(),
     {kRightMonitor},
     0,
     Result{{2400, 38}, {kTop, 38}, Side::below}},
    {"MissingItemCentredOnTheScreenNotTheDockedWorkArea",
     std::nullopt,
     {kLeftBar},
     0,
     Result{{640, 6}, {kTop, 6}, Side::below}},
    {"MissingItemOnNarrowScreenRightLimitWins",
     std::nullopt,
     {kNarrow},
     0,
     Result{{-28, 30}, {kTop, 30}, Side::below}},
    {"BadPrimaryIndexFallsBackToFirst",
     std::nullopt,
     {kTopBar},
     5,
     Result{{640, 34}, {kTop, 34}, Side::below}},
    {"NoScreenKeepsLastPosition", QRect(1200, 0, 24, 28), {}, 0, std::nullopt},
};

class PanelPlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PanelPlacementTest, Places) {
    const PlaceCase &c = GetParam();
    EXPECT_EQ(place(kPanel, c.item, c.screens, c.primary), c.want);
}

// The names become part of the test names, so each must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, PanelPlacementTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PanelPlacementResizeTest, TopAnchorKeepsTopEdgeAndGrowsDown) {
    EXPECT_EQ(afterResize(QPoint(1052, 34), QSize(320, 600), Anchor{kTop, 34}), QPoint(1052, 34));
}

// The current y of 80 has no say: the top comes from the anchor, while x is kept as passed in.
TEST(PanelPlacementResizeTest, TopAnchorRestoresTopEdgeAfterWindowManagerMovedIt) {
    EXPECT_EQ(afterResize(QPoint(1052, 80), QSize(320, 400), Anchor{kTop, 34}), QPoint(1052, 34));
}

// The new top is the anchored bottom less the new height, 954 - 600 = 354.
TEST(PanelPlacementResizeTest, BottomAnchorKeepsBottomEdgeAndGrowsUp) {
    EXPECT_EQ(afterResize(QPoint(1052, 454), QSize(320, 600), Anchor{kBottom, 954}),
              QPoint(1052, 354));
}

// A drop anchors the top edge wherever the panel lands, so the next growth goes down from y 200.
TEST(PanelPlacementResizeTest, DragAnchorsTheDroppedTopEdge) {
    const Anchor anchor = afterMove(QRect(100, 200, 320, 500));
    EXPECT_EQ(anchor, (Anchor{kTop, 200}));
    EXPECT_EQ(afterResize(QPoint(100, 200), QSize(320, 600), anchor), QPoint(100, 200));
}

} // namespace
} // namespace tarvel::PanelPlacement
