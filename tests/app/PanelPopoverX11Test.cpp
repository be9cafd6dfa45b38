// An agenda row's pop-up in a real window under a window manager: what it draws, where the
// keyboard goes, and which row a real double-click opens.

#include "app/PanelController.h"

#include "PanelTestSupport.h"
#include "X11TestSupport.h"
#include "app/FloatingPanel.h"
#include "views/event/EventEditForm.h"
#include "views/panel/AgendaView.h"
#include "views/panel/PopoverWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::berlin;

// X11 key symbols. For printable Latin characters the symbol equals the character code, such as
// 0x65 for e, which type() relies on.
constexpr uint32_t kEscape = 0xff1b, kControl = 0xffe3, kEnd = 0xff57, kSpace = 0x20, kE = 0x65,
                   kS = 0x73;
constexpr int kLeftButton = 1;

class PanelPopoverX11Test : public test::PanelOnX11 {
protected:
    // Sets agenda, which openPopover() and onScreen() read, so a test must call this before them.
    void showPanelWithAgenda() {
        showPanel();
        agenda = controller.panel()->findChild<AgendaView *>();
        ASSERT_NE(agenda, nullptr);
    }

    // The pop-up of an event's row, open and holding the keyboard.
    void openPopover(const EventPtr &event) {
        const auto row = h.rowID(event);
        ASSERT_TRUE(row.has_value());
        model.setSelectedRowID(row);
        model.setPopoverRowID(row);
        ASSERT_TRUE(X11Test::waitFor([&] {
            return agenda->popover() && agenda->popover()->isVisible() &&
                   agenda->popover()->isActiveWindow();
        }));
    }

    static void chord(uint32_t modifier, uint32_t key) {
        X11Test::pressKey(modifier);
        X11Test::tapKey(key);
        X11Test::releaseKey(modifier);
    }

    static void type(const QString &text) {
        for (const QChar c : text)
            X11Test::tapKey(c == u' ' ? kSpace : uint32_t(c.unicode()));
    }

    // The row's middle on the screen, where the list shows it now.
    [[nodiscard]] QPoint onScreen(const QString &rowID) const {
        // rowRect() counts from the top of the whole list, and taking off the scroll offset gives
        // a place in the viewport: a row centred at 900 in a list scrolled by 500 is at 400. The
        // row must have a rectangle in the agenda.
        const QRectF rect = agenda->rowRect(rowID)->translated(0, -agenda->scrollOffset());
        return agenda->viewport()->mapToGlobal(rect.center().toPoint());
    }

    static void click() {
        X11Test::pressButton(kLeftButton);
        X11Test::releaseButton(kLeftButton);
    }

    AgendaView *agenda = nullptr;
};

TEST_F(PanelPopoverX11Test, TheEditFormDrawsTakesTheTitleAndSaves) {
    const EventPtr event = h.events.addEvent("a", "Standup", berlin(2026, 3, 10, 11), 30);
    showPanelWithAgenda();
    openPopover(event);
    PopoverWindow *popover = agenda->popover();
    const int detailsHeight = popover->height();

    chord(kControl, kE);
    // Ctrl+E swaps the details for the edit form in the same window. The form is looked up again
    // at each try, as it may not exist until the key has been handled.
    EventEditForm *form = nullptr;
    ASSERT_TRUE(X11Test::waitFor([&] {
        form = popover->findChild<EventEditForm *>();
        return form && form->isVisible() && form->titleField()->hasFocus();
    })) << "the form shows with the keyboard in its title";
    // Focus can arrive before the window has taken the form's size and been painted, so the size
    // and pixel checks wait a little longer.
    X11Test::wait(100);
    // The window holds the whole form, which is taller than the details.
    EXPECT_GT(popover->height(), detailsHeight);
    EXPECT_GE(form->height(), form->sizeHint().height());
    const QRect formOnScreen(form->mapToGlobal(QPoint(0, 0)), form->size());
    EXPECT_TRUE(popover->frameGeometry().contains(formOnScreen))
        << "form " << formOnScreen.height() << " high in a window " << popover->height();
    // And the screen shows it: the title field's frame is drawn where it lies.
    const QLineEdit *title = form->titleField();
    const QRect field(title->mapToGlobal(QPoint(0, 0)), title->size());
    const QImage shown = popover->screen()
                             ->grabWindow(0, field.x(), field.y(), field.width(), field.height())
                             .toImage();
    // A pixel near the field's top edge, midway across, serves as the background. The loop walks
    // the row at half height, where the title's letters lie, and counts pixels of another colour;
    // the limit of 10 leaves room for the frame's two sides.
    const QColor background = shown.pixelColor(shown.width() / 2, 1);
    int inked = 0;
    for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, shown.height() / 2) != background) ++inked;
    EXPECT_GT(inked, 10) << "the title's text is drawn";

    // End drops any selection and puts the caret behind "Standup", so the typed text is appended;
    // over a selected title it would replace it.
    X11Test::tapKey(kEnd);
    type(QStringLiteral(" moved"));
    chord(kControl, kS);
    EXPECT_TRUE(X11Test::waitFor([&] { return event->title() == u"Standup moved"; }))
        << event->title().toStdString();
    EXPECT_EQ(model.toast(), QStringLiteral("Saved"));
    EXPECT_TRUE(X11Test::waitFor([&] { return !popover->isVisible(); })) << "a save closes it";
    EXPECT_TRUE(X11Test::waitFor([&] { return controller.panel()->isActiveWindow(); }))
        << "and the panel has the keyboard again";
}

// Escape goes to the window that has the keyboard, so the first one closes just the pop-up. The
// panel must be active again before the second is sent, or that key could miss it.
TEST_F(PanelPopoverX11Test, EscapeOnThePopoverGivesTheKeyboardBackToThePanel) {
    const EventPtr event = h.events.addEvent("a", "Standup", berlin(2026, 3, 10, 11), 30);
    showPanelWithAgenda();
    openPopover(event);
    X11Test::tapKey(kEscape);
    ASSERT_TRUE(X11Test::waitFor([&] { return !agenda->popover()->isVisible(); }));
    EXPECT_TRUE(X11Test::waitFor([&] { return controller.panel()->isActiveWindow(); }))
        << "the panel has the keyboard again";
    X11Test::tapKey(kEscape);
    EXPECT_TRUE(X11Test::waitFor([&] { return !controller.isShown(); }))
        << "so a second Escape closes it";
}

TEST_F(PanelPopoverX11Test, ARealDoubleClickOpensTheRowItsFirstClickChose) {
    QList<EventPtr> events;
    for (int day = 0; day < 6; ++day)
        for (int hour : {9, 13, 17})
            events.append(h.events.addEvent(QStringLiteral("e%1-%2").arg(day).arg(hour),
                                            QStringLiteral("Event %1 %2").arg(day).arg(hour),
                                            berlin(2026, 3, 10 + day, hour), 45));
    showPanelWithAgenda();
    // A row low in the list, which the first click eases toward the middle.
    const int bottom = agenda->viewport()->mapToGlobal(QPoint(0, agenda->viewport()->height())).y();
    QString chosen;
    for (const EventPtr &event : events) {
        const auto row = h.rowID(event);
        if (!row || !agenda->rowRect(*row)) continue;
        const int y = onScreen(*row).y();
        // Takes a row whose middle is between 15 and 70 pixels above the viewport's bottom edge;
        // if several fit, the last one wins.
        if (y > bottom - 70 && y < bottom - 15) chosen = *row;
    }
    ASSERT_FALSE(chosen.isEmpty());
    // The point is fixed before the first click, and both clicks land on it. The first selects the
    // row and sets the list moving, so another row may lie under the pointer by the second, which
    // must still open the row chosen first.
    const QPoint at = onScreen(chosen);
    X11Test::movePointer(at);
    X11Test::wait(60);
    click();
    // Long enough for the list to move, short enough for the two clicks to count as a
    // double-click.
    X11Test::wait(120);
    click();
    ASSERT_TRUE(X11Test::waitFor([&] { return model.popoverRowID().has_value(); }));
    EXPECT_NE(onScreen(chosen), at) << "the list moved between the clicks";
    EXPECT_EQ(model.popoverRowID(), chosen);
    EXPECT_EQ(model.selectedRowID(), chosen);
}

} // namespace
} // namespace tarvel
