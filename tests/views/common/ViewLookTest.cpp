/*
 * Checks how widgets find their ViewLook and what a change to it sets off. ViewLook::of() takes
 * the look attached to a widget's window or to a window above it, and falls back to the shared
 * one. setLook() and setDark() signal and repaint only on a real change, and the colour getters
 * resolve against the current look and appearance.
 */
#include "views/common/ViewLook.h"

#include "ViewTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarvel {
namespace {

const Look kClassicHalf{ThemeID::classic, 0.5, false, std::nullopt};

class ViewLookTest : public test::ViewTest {};

TEST_F(ViewLookTest, WindowsWithoutAttachedLookUseTheSharedOne) {
    QWidget window;
    auto *child = new QWidget(&window);
    EXPECT_EQ(&ViewLook::of(child), &ViewLook::shared());
    // A null widget is allowed and gets the shared look.
    EXPECT_EQ(&ViewLook::of(nullptr), &ViewLook::shared());
}

TEST_F(ViewLookTest, AttachedLookReachesChildrenAndChildWindows) {
    ViewLook panelLook;
    QWidget panel;
    auto *row = new QWidget(&panel);
    // Qt::Popup makes this a window of its own inside panel's tree, so the lookup has to go on
    // past the nearest window.
    auto *popup = new QWidget(&panel, Qt::Popup);
    auto *popupLabel = new QWidget(popup);
    panelLook.attach(&panel);
    EXPECT_EQ(&ViewLook::of(row), &panelLook);
    EXPECT_EQ(&ViewLook::of(popupLabel), &panelLook);
}

TEST_F(ViewLookTest, DestroyedLookDetachesItself) {
    QWidget window;
    {
        ViewLook temporary;
        // temporary dies before the window, which must not keep pointing to it.
        temporary.attach(&window);
    }
    EXPECT_EQ(&ViewLook::of(&window), &ViewLook::shared());
}

TEST_F(ViewLookTest, OneColourFollowsTheAppearanceWithoutBeingRebuilt) {
    ViewLook look;
    look.setLook(kClassicHalf);
    EXPECT_EQ(look.color(Theme::pickText).name(), "#1b1b1d");
    look.setDark(true);
    EXPECT_EQ(look.color(Theme::pickText).name(), "#f5f5f7");
    EXPECT_EQ(look.color(Theme::pickText).alphaF(), 1.0);
}

TEST_F(ViewLookTest, NotifiesOnlyOnARealChange) {
    ViewLook look;
    int changed = 0;
    QObject::connect(&look, &ViewLook::changed, [&] { ++changed; });
    // A new ViewLook already holds Look{} and the light appearance, so neither call counts.
    look.setLook(Look{});
    look.setDark(false);
    EXPECT_EQ(changed, 0);
    look.setDark(true);
    Look strong;
    strong.strong = true;
    // The first call brings the count to 2; the second passes an equal look and adds nothing.
    look.setLook(strong);
    look.setLook(strong);
    EXPECT_EQ(changed, 2);
}

// Counts the paint events a widget receives.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

int paintsAfter(PaintCounter &widget, const std::function<void()> &change) {
    // Delivers paints still pending from show() or earlier changes, so that they aren't counted.
    // update() only queues a repaint, hence the second processEvents() after the change.
    QCoreApplication::processEvents();
    widget.paints = 0;
    change();
    QCoreApplication::processEvents();
    return widget.paints;
}

TEST_F(ViewLookTest, ChangesRepaintTheWidgetsDrawingWithIt) {
    ViewLook panelLook;
    QWidget panel;
    panel.resize(40, 40);
    auto *row = new PaintCounter(&panel);
    row->setGeometry(0, 0, 20, 20);
    panelLook.attach(&panel);
    panel.show();
    EXPECT_GT(paintsAfter(*row, [&] { panelLook.setDark(true); }), 0);
    const Look paper{ThemeID::paper, 0.2, true, std::nullopt};
    EXPECT_GT(paintsAfter(*row, [&] { panelLook.setLook(paper); }), 0);
    EXPECT_EQ(paintsAfter(*row, [&] { panelLook.setLook(paper); }), 0);
    // Another window's look leaves this one alone.
    EXPECT_EQ(paintsAfter(*row, [&] { ViewLook::shared().setDark(!ViewLook::shared().isDark()); }),
              0);
}

TEST_F(ViewLookTest, SharedLookRepaintsWindowsWithoutTheirOwn) {
    PaintCounter window;
    window.resize(20, 20);
    window.show();
    // Flips the value rather than setting true, so it is a real change whatever an earlier test
    // left in the shared look.
    EXPECT_GT(paintsAfter(window, [] { ViewLook::shared().setDark(!ViewLook::shared().isDark()); }),
              0);
}

TEST_F(ViewLookTest, NamedColoursCarryTheirOpacity) {
    ViewLook look;
    look.setLook(kClassicHalf);
    EXPECT_NEAR(look.hairlineColor().alphaF(), 0.14, 1.0 / 255);
    EXPECT_NEAR(look.subtleFill().alphaF(), 0.07, 1.0 / 255);
    EXPECT_NEAR(look.panelBackgroundColor().alphaF(), 0.86, 1.0 / 255);
    EXPECT_NEAR(look.shade().alphaF(), 0.035, 1.0 / 255);
    // rgb() carries alpha in its top byte; the mask leaves the colour, which must be black.
    EXPECT_EQ(look.shade().rgb() & 0xFFFFFF, 0u);
    EXPECT_EQ(look.hairlineThickness(), 0.5);
}

TEST_F(ViewLookTest, CalendarColourFromStoreText) {
    ViewLook look;
    look.setLook(kClassicHalf);
    // A calendar without a colour and one whose text does not read both get the grey.
    EXPECT_EQ(look.calendarColor(QString()), look.calendarColor(std::nullopt));
    EXPECT_EQ(look.calendarColor(QStringLiteral("#12")), look.calendarColor(std::nullopt));
    // Saturated red already reads on the light classic panel.
    EXPECT_EQ(look.calendarColor(QStringLiteral("#D50000")).name(), "#d50000");
}

} // namespace
} // namespace tarvel
