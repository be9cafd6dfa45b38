/*
 * Follows keys from the panel's window through its filter to the model, the entry and search
 * fields, and on to the agenda or the event store. N opens the entry and Ctrl+F the search; Return
 * saves the entry or opens a result, and Escape discards the entry. The controller is made on
 * first use, so a test can add its events before the panel exists. Later keys go to whichever
 * widget has the focus, so openEntry() waits for the field before a test types.
 */
#include "app/PanelController.h"

#include "../models/PanelModelFixture.h"
#include "PanelTestSupport.h"
#include "QtTestPrinters.h"
#include "WaitUntil.h"
#include "app/FloatingPanel.h"
#include "views/event/EntryBar.h"
#include "views/event/EntryPreviewCard.h"
#include "views/event/SearchBar.h"
#include "views/event/SearchResultsView.h"
#include "views/panel/PanelView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace tarvel {
namespace {

using namespace tarvel::testing;

// The real panel over the real folder store, driven by keys sent to its window.
class PanelEntryTest : public PanelModelFixture {
protected:
    // Builds and shows the panel on the first call and returns the same controller after that. A
    // widget has the focus only in an active window, so it waits for the panel to become one;
    // without that, press() might find no focused widget. The services are four callbacks that do
    // nothing.
    PanelController &controller() {
        if (!m_controller) {
            m_controller = std::make_unique<PanelController>(
                model(), m_desktop, PanelController::Services{[] {}, [] {}, [] {}, [] {}});
            m_controller->show(QRect(600, 0, 24, 24));
            EXPECT_TRUE(test::waitUntil([&] { return m_controller->panel()->isActiveWindow(); }));
        }
        return *m_controller;
    }

    EntryBar &entryBar() {
        auto *bar =
            qobject_cast<EntryBar *>(controller().view()->topBar()->findChild<EntryBar *>());
        EXPECT_TRUE(bar);
        return *bar;
    }
    SearchBar &searchBar() {
        auto *bar = controller().view()->topBar()->findChild<SearchBar *>();
        EXPECT_TRUE(bar);
        return *bar;
    }

    // A key as the focused widget receives it; the panel's filter sees it first.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Aiming at the focused widget, not the panel, covers both outcomes: a key the filter
        // takes never reaches the field, and one it leaves is handled there.
        QWidget *target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, key, modifiers);
    }

    void openEntry() {
        controller();
        QTest::keyClick(controller().panel(), Qt::Key_N);
        ASSERT_TRUE(model().entryMode());
        ASSERT_TRUE(test::waitUntil([&] { return entryBar().field()->hasFocus(); }));
    }

    // The controller is built on model() and m_desktop, so it must go before the base fixture
    // does. Keep m_desktop declared above m_controller for the same reason.
    ~PanelEntryTest() override { m_controller.reset(); }

    test::RecordingDesktop m_desktop;
    std::unique_ptr<PanelController> m_controller;
};

TEST_F(PanelEntryTest, TheRealPanelHostsTheEntryAndSearchViews) {
    controller();
    EXPECT_TRUE(entryBar().isVisible());
    EXPECT_TRUE(controller().view()->searchResults()->inherits("tarvel::SearchResultsView"));
    EXPECT_FALSE(searchBar().isVisible());
}

// The sentence is split into its parts. Today is Wednesday, 4 March 2026, so "tue" means 10 March;
// 12:30 becomes the start, the word after "at" the location, and the opening words the title.
TEST_F(PanelEntryTest, ReturnCommitsTheTypedSentenceIntoTheStore) {
    openEntry();
    QTest::keyClicks(entryBar().field(), QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h"));
    EXPECT_TRUE(entryBar().card()->isVisible());
    press(Qt::Key_Return);
    EXPECT_FALSE(model().entryMode());
    EXPECT_EQ(model().entryText(), QString());
    const EventPtr lunch =
        findEvent(QStringLiteral("Lunch w Jorv"), ny(2026, 3, 10), ny(2026, 3, 11));
    ASSERT_TRUE(lunch);
    EXPECT_EQ(lunch->startDate(), ny(2026, 3, 10, 12, 30));
    EXPECT_EQ(lunch->location(), u"Grits");
    EXPECT_EQ(model().toast(), u"Added \u201CLunch w Jorv\u201D");
}

TEST_F(PanelEntryTest, EscapeDiscardsTheEntryAndArrowsStayInTheField) {
    openEntry();
    QTest::keyClicks(entryBar().field(), QStringLiteral("Draft"));
    // Typing five letters leaves the caret at 5, so one step left gives 4.
    press(Qt::Key_Left);
    EXPECT_EQ(entryBar().field()->cursorPosition(), 4); // the field's own caret move
    EXPECT_TRUE(model().entryMode());
    press(Qt::Key_Escape);
    EXPECT_FALSE(model().entryMode());
    EXPECT_EQ(model().entryText(), QString());
    EXPECT_FALSE(findEvent(QStringLiteral("Draft"), ny(2026, 3, 1), ny(2026, 4, 1)));
    EXPECT_TRUE(controller().isShown());
}

// The preedit "e" is shown in the field but is not part of its text, so the model stays at "Caf".
// The filter must let Return and Escape pass meanwhile; taking them would save or drop an
// unfinished entry. The commit event then replaces the preedit with the final character, and
// Return works as usual.
TEST_F(PanelEntryTest, KeysOfAnUnfinishedCompositionBelongToTheInputMethod) {
    openEntry();
    QLineEdit *field = entryBar().field();
    QTest::keyClicks(field, QStringLiteral("Caf"));
    QInputMethodEvent preedit(QStringLiteral("e"), {});
    QApplication::sendEvent(field, &preedit);
    // Return confirms the composition in the input method, not the entry.
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_TRUE(model().entryMode());
    EXPECT_EQ(model().entryText(), u"Caf");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00E9"));
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(model().entryText(), u"Caf\u00E9");
    press(Qt::Key_Return);
    EXPECT_FALSE(model().entryMode());
    EXPECT_TRUE(findEvent(QStringLiteral("Caf\u00E9"), ny(2026, 3, 4), ny(2026, 3, 5)));
}

TEST_F(PanelEntryTest, SearchRunsFromTheKeysAndReturnOpensTheResultInTheAgenda) {
    addTimed(QStringLiteral("a"), QStringLiteral("Plan sync"), ny(2026, 3, 5, 9), 30);
    addTimed(QStringLiteral("b"), QStringLiteral("Plan review"), ny(2026, 3, 6, 9), 30);
    controller();
    QTest::keyClick(controller().panel(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(model().search().isSearching());
    EXPECT_TRUE(searchBar().isVisible());
    EXPECT_FALSE(entryBar().isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return searchBar().field()->hasFocus(); }));
    QTest::keyClicks(searchBar().field(), QStringLiteral("plan"));
    auto *results = qobject_cast<SearchResultsView *>(controller().view()->searchResults());
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->results().size(), 2);
    // The first result is selected from the start, so one Down reaches the second, at index 1.
    press(Qt::Key_Down);
    EXPECT_EQ(results->selectedID(), SearchModel::searchResultID(*results->results()[1]));
    press(Qt::Key_Return);
    EXPECT_FALSE(model().search().isSearching());
    const auto row = model().selectedRow();
    ASSERT_TRUE(row && row->event());
    EXPECT_EQ(row->event()->title(), u"Plan review");
    EXPECT_TRUE(entryBar().isVisible());
}

TEST_F(PanelEntryTest, KeysTypedRightBehindTheOpeningKeyReachTheField) {
    // A fast typist's keys come in one batch from the display: the field must take the
    // focus before the key after the one that opened it is delivered.
    controller();
    QWindow *window = controller().panel()->windowHandle();
    ASSERT_TRUE(window);
    const auto queue = [window](Qt::Key key, const QString &text,
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Posting queues the events without handling them, and Qt deletes them after delivery.
        // They go to the QWindow, so the widget that gets a key is picked at delivery, by the
        // focus at that moment.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
        QCoreApplication::postEvent(window,
                                    new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
    };
    queue(Qt::Key_N, QStringLiteral("n"));
    queue(Qt::Key_L, QStringLiteral("L"), Qt::ShiftModifier);
    queue(Qt::Key_U, QStringLiteral("u"));
    // The panel uses up the opening N, so it must not appear in the text.
    EXPECT_TRUE(test::waitUntil([&] { return model().entryText() == u"Lu"; }))
        << model().entryText().toStdString();
    EXPECT_EQ(entryBar().field()->text(), u"Lu");

    queue(Qt::Key_Escape, QString());
    queue(Qt::Key_F, QString(), Qt::ControlModifier);
    queue(Qt::Key_J, QStringLiteral("J"), Qt::ShiftModifier);
    queue(Qt::Key_O, QStringLiteral("o"));
    EXPECT_TRUE(test::waitUntil([&] { return model().search().searchText() == u"Jo"; }))
        << model().search().searchText().toStdString();
    EXPECT_FALSE(model().entryMode());
}

} // namespace
} // namespace tarvel
