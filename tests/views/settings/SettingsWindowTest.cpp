/*
 * Pins down how the settings window lives: there is no widget until a store is set, one widget
 * serves later openings, and closing hides it instead of discarding it. The tests drive the
 * wrapper through setStore() and show(), then read the widget from window() and its content from
 * view(). A show() that names a tab switches to it, while a plain show() leaves the last tab in
 * place.
 */
#include "views/settings/SettingsWindow.h"

#include "views/settings/SettingsView.h"

#include "SettingsFixture.h"

#include <QApplication>
#include <QTabWidget>

namespace tarvel {
namespace {

class SettingsWindowTest : public test::SettingsFixture {
protected:
    SettingsWindow m_window;
};

TEST_F(SettingsWindowTest, NoWindowUntilTheStoreIsKnown) {
    SettingsWindow &settings = m_window;
    settings.setStore(nullptr);
    settings.show();
    // A null store is accepted input: show() then makes nothing and leaves window() null, and the
    // same object must still work once a store arrives.
    EXPECT_EQ(settings.window(), nullptr);
    settings.setStore(m_calendarStore.get());
    settings.show();
    ASSERT_NE(settings.window(), nullptr);
    EXPECT_EQ(settings.window()->windowTitle(), QStringLiteral("Tarvel Settings"));
}

TEST_F(SettingsWindowTest, OneFixedWindowThatKeepsItsTab) {
    SettingsWindow &settings = m_window;
    settings.setStore(m_calendarStore.get());
    settings.show();
    QWidget *window = settings.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(SettingsView::kWidth, SettingsView::kHeight + 4));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    ASSERT_EQ(settings.view()->tabs()->count(), 3);
    EXPECT_EQ(settings.view()->tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(settings.view()->tabs()->tabText(1), QStringLiteral("Appearance"));
    EXPECT_EQ(settings.view()->tabs()->tabText(2), QStringLiteral("Calendar Sets"));
    EXPECT_EQ(settings.view()->tab(), SettingsTab::general);

    settings.view()->setTab(SettingsTab::sets);
    // The move is relative, so the window ends up away from where it first opened; a reopening
    // that reset the position would then fail the last check.
    window->move(window->pos() + QPoint(40, 30));
    const QPoint movedTo = window->pos();
    window->close();
    EXPECT_FALSE(window->isVisible());
    settings.show();
    // The second show() meets a window that is already open and must neither replace it nor reset
    // its tab or position.
    settings.show();
    EXPECT_EQ(settings.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(settings.view()->tab(), SettingsTab::sets);
    EXPECT_EQ(window->pos(), movedTo);
}

TEST_F(SettingsWindowTest, AnOpenerThatNamesATabShowsItAndTheOthersKeepTheLast) {
    SettingsWindow &settings = m_window;
    settings.setStore(m_calendarStore.get());
    settings.show(SettingsTab::sets);
    ASSERT_NE(settings.view(), nullptr);
    EXPECT_EQ(settings.view()->tab(), SettingsTab::sets) << "the first time too";

    // Appearance is neither the first tab nor the one the opener named, so only a remembered tab
    // can pass the next check.
    settings.view()->setTab(SettingsTab::appearance);
    settings.window()->close();
    settings.show();
    EXPECT_EQ(settings.view()->tab(), SettingsTab::appearance);
    settings.show(SettingsTab::sets);
    EXPECT_EQ(settings.view()->tab(), SettingsTab::sets) << "also while the window is open";
}

} // namespace
} // namespace tarvel
