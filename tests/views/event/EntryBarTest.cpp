/*
 * Drives a real EntryBar inside a shown window, with the fixture's model on the other side.
 * Entries begin and end through the model, text arrives both from key presses in the field and
 * from the model, and each test checks that the two sides agree. bar() builds the widget on first
 * use, so tests call it before starting an entry to let the bar see the change of mode. Focus and
 * layout settle through the event loop, which is why many checks wait instead of reading once.
 */
#include "views/event/EntryBar.h"

#include "views/event/EntryPreviewCard.h"

#include "../panel/PanelViewFixture.h"
#include "QtTestPrinters.h"
#include "WaitUntil.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

class EntryBarTest : public PanelViewFixture {
protected:
    // Builds the bar on the first call and returns the same one afterwards. Once the bar is
    // deleted, m_bar reads as null and another call would build a new one.
    EntryBar &bar() {
        if (!m_bar) {
            QWidget &host = window({320, 200});
            // As the panel holds it: as wide as the panel, as tall as it asks for that width.
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
            m_bar = new EntryBar(model(), &host);
            layout->addWidget(m_bar);
            layout->addStretch();
            host.show();
            host.activateWindow();
            // Widgets get keyboard focus only in an active window, and activation arrives
            // asynchronously. This is an EXPECT because the ASSERT macros return without a value,
            // which a function returning a reference cannot do.
            EXPECT_TRUE(test::waitUntil([&] { return host.isActiveWindow(); }));
        }
        return *m_bar;
    }

    [[nodiscard]] QLineEdit &field() { return *bar().field(); }

    void typeInto(const QString &text) { QTest::keyClicks(&field(), text); }

    // The host window owns the bar as its parent; this pointer only tracks it and clears itself
    // when the bar is deleted.
    QPointer<EntryBar> m_bar;
};

TEST_F(EntryBarTest, IdleShowsTheNewEventButtonAndAClickAnywhereOnItStartsAnEntry) {
    EXPECT_FALSE(bar().isEntering());
    EXPECT_FALSE(field().isVisible());
    EXPECT_EQ(bar().heightForWidth(320), int(EntryBar::kTopPadding + EntryBar::kRowHeight));
    // The empty middle of the row is part of the button.
    const QPointF middle = bar().rowRect().center();
    QTest::mouseClick(&bar(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    ASSERT_TRUE(model().entryMode());
    EXPECT_FALSE(model().entryMode()->isEdit());
}

TEST_F(EntryBarTest, ANewEntryHasItsPromptHintAndTheFocusWithoutAClick) {
    // Called for its side effect: the bar must exist before the entry begins.
    bar();
    model().beginNewEntry();
    EXPECT_TRUE(bar().isEntering());
    EXPECT_EQ(bar().iconName(), u"plus");
    EXPECT_EQ(field().placeholderText(), u"Lunch w Jorv tue 12:30 at Grits 1h");
    EXPECT_EQ(EntryBar::hint(false),
              u"Return to add \u00B7 Esc to cancel \u00B7 /name picks a calendar");
    EXPECT_FALSE(bar().card()->isVisible());
    // At once: the next key may be on its way already.
    EXPECT_EQ(bar().window()->focusWidget(), &field());
    // focusWidget() is the window's own record and changes with setFocus(), while hasFocus() also
    // depends on the window being active, so it is polled.
    EXPECT_TRUE(test::waitUntil([&] { return field().hasFocus(); }));
    // Row, 8, hint, 4 below.
    EXPECT_NEAR(bar().hintRect().top(), bar().rowRect().bottom() + EntryBar::kSpacing, 0.01);
    EXPECT_NEAR(bar().heightForWidth(320),
                bar().hintRect().bottom() + EntryBar::kEnteringBottomPadding, 1);
    // The layout applies the new height only when its events are processed.
    EXPECT_TRUE(test::waitUntil([&] { return bar().height() == bar().heightForWidth(320); }));
}

TEST_F(EntryBarTest, RewritingAnEventPutsTheCaretAfterThePrefilledText) {
    addTimed(QStringLiteral("w1"), QStringLiteral("Standup"), ny(2026, 3, 4, 15), 30);
    bar();
    selectEvent(QStringLiteral("w1"));
    model().beginEditingSelected();
    ASSERT_TRUE(model().entryMode() && model().entryMode()->isEdit());
    EXPECT_EQ(bar().iconName(), u"pencil");
    EXPECT_EQ(EntryBar::hint(true), u"Return to save \u00B7 Esc to cancel");
    EXPECT_EQ(field().text(), model().entryText());
    field().setCursorPosition(0); // as a field given its text may leave it
    ASSERT_TRUE(test::waitUntil([&] { return field().hasFocus(); }));
    // The caret is moved to 0 just before, so reaching the end shows that the bar places it there
    // itself.
    EXPECT_TRUE(
        test::waitUntil([&] { return field().cursorPosition() == model().entryText().size(); }));
    // Emptied, the field shows the edit prompt.
    field().selectAll();
    // Deletes the whole selection. The entry stays in edit mode with empty text, so the prompt
    // differs from that of a new entry.
    QTest::keyClick(&field(), Qt::Key_Backspace);
    EXPECT_EQ(model().entryText(), QString());
    EXPECT_EQ(field().placeholderText(), u"Edit event");
}

TEST_F(EntryBarTest, TheCardComesWithTheFirstLetterAndGoesWithBlankText) {
    bar();
    model().beginNewEntry();
    ASSERT_TRUE(test::waitUntil([&] { return field().hasFocus(); }));
    typeInto(QStringLiteral("L"));
    EXPECT_EQ(model().entryText(), u"L");
    ASSERT_TRUE(bar().card()->isVisible());
    // Between the row and the hint, 8 apart from each.
    const QRect card = bar().card()->geometry();
    EXPECT_EQ(card.top(), int(bar().rowRect().bottom() + EntryBar::kSpacing));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge: a top
    // of 40 and a height of 50 give a bottom of 89 and an edge at 90.
    EXPECT_NEAR(bar().hintRect().top(), card.bottom() + 1 + EntryBar::kSpacing, 1);
    EXPECT_EQ(bar().card()->shownRows().front().text, u"L");

    QTest::keyClick(&field(), Qt::Key_Backspace);
    EXPECT_FALSE(bar().card()->isVisible());
    typeInto(QStringLiteral("   "));
    EXPECT_FALSE(bar().card()->isVisible());
    // The field now holds three spaces and an x, so leading blanks alone do not keep the card
    // away.
    typeInto(QStringLiteral("x"));
    EXPECT_TRUE(bar().card()->isVisible());
}

TEST_F(EntryBarTest, TheModelsTextIsShownAndTheBarGoesIdleWithTheEntry) {
    bar();
    model().beginNewEntry();
    model().setEntryText(QStringLiteral("Lunch tue 1pm"));
    EXPECT_EQ(field().text(), u"Lunch tue 1pm");
    EXPECT_TRUE(bar().card()->isVisible());
    // Mode and text are cleared in two steps, and the bar must be fully idle after both.
    model().setEntryMode(std::nullopt);
    model().setEntryText(QString());
    EXPECT_FALSE(bar().isEntering());
    EXPECT_FALSE(field().isVisible());
    EXPECT_FALSE(bar().card()->isVisible());
    EXPECT_EQ(bar().heightForWidth(320), int(EntryBar::kTopPadding + EntryBar::kRowHeight));
}

TEST_F(EntryBarTest, FocusWorkLeftBehindNeverReachesAGoneBarOrAClosedPanel) {
    bar();
    // An entry begun in a closed panel: the panel is not brought back, nor focused.
    m_window->hide();
    model().beginNewEntry();
    // Gives any delayed focus work time to run before checking that it did nothing.
    spin(150);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->focusWidget(), nullptr);

    m_window->show();
    // Ends the first entry so that the next call starts a fresh one, now in a visible panel.
    model().setEntryMode(std::nullopt);
    model().beginNewEntry();
    // No events run between starting the entry and this delete, so focus work still queued
    // outlives the bar.
    delete m_bar; // gone with its pending focus work
    // The check is that this returns: work that still touched the deleted bar would run here.
    spin(150);
    SUCCEED();
}

TEST_F(EntryBarTest, BorderAndIconTakeTheAccentAndFollowTheLook) {
    bar();
    model().beginNewEntry();
    // The same bar goes through both appearances, so the second pass shows that it follows a
    // change and not just its first look.
    for (const bool dark : {false, true}) {
        setDark(dark);
        const QImage image = renderWindow();
        const QRectF row = bar().rowRect();
        // The top border's middle, inside the row's edge.
        const QPoint border(int(row.center().x()), int(row.top()));
        // Built from the bottom up: panel background, then the row's subtle fill, then the accent
        // at the border's opacity.
        const QColor expected =
            test::over(withAlpha(color(Theme::pickAccent), EntryBar::kBorderOpacity),
                       test::over(m_look.subtleFill(), background()));
        EXPECT_TRUE(test::near(test::pixel(image, border), expected, 40))
            << dark << " " << test::pixel(image, border).name().toStdString() << " "
            << expected.name().toStdString();
        EXPECT_EQ(field().palette().color(QPalette::Text), color(Theme::pickText));
        EXPECT_EQ(field().palette().color(QPalette::PlaceholderText), color(Theme::pickText3));
    }
}

} // namespace
