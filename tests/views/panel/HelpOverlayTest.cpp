/*
 * Checks the keyboard shortcut sheet: its sections, key names, column layout, scrolling, Done
 * button and row tooltips. The fixture builds one HelpOverlay from PanelView::helpSections with
 * two fixed global shortcuts, and the tests read it back through sections() and rowGeometry().
 * Rows in those two lists are matched by position, so both must keep the same order. Only the
 * tooltip test calls show(); the others render the sheet, click its viewport or read its data.
 */
#include "views/panel/HelpOverlay.h"

#include "views/common/ViewLook.h"
#include "views/panel/PanelView.h"

#include "ViewTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

using namespace tarvel;

namespace {

// These two strings reappear as the last two entries of kKeyRows, so a change here must be made
// there too.
const QString kToggleKeys = QStringLiteral("Ctrl+Alt+C");
const QString kJoinKeys = QStringLiteral("Ctrl+Alt+J");

class HelpOverlayTest : public test::ViewTest {
protected:
    HelpOverlayTest()
        : sheet([this] { ++dismissals; }, PanelView::helpSections(kToggleKeys, kJoinKeys)) {
        look.setLook(Look{ThemeID::evergreen, 1.0, false, std::nullopt});
        look.attach(&sheet);
        // The height has to stay below the content height, or the scrolling test stops at its
        // first assertion.
        sheet.resize(PanelView::kWidth, 500);
    }

    // Joins the sections' rows in section order, so that index i here is the row drawn at
    // rowGeometry()[i].
    [[nodiscard]] QList<HelpOverlay::Row> allRows() const {
        QList<HelpOverlay::Row> rows;
        for (const HelpOverlay::Section &section : sheet.sections())
            rows += section.rows;
        return rows;
    }

    // Declared before the sheet, so it is destroyed after the sheet it is attached to.
    ViewLook look;
    int dismissals = 0;
    HelpOverlay sheet;
};

TEST_F(HelpOverlayTest, HoldsFourSectionsOfTwentySixRows) {
    QStringList titles;
    QList<qsizetype> sizes;
    for (const HelpOverlay::Section &section : sheet.sections()) {
        titles += section.title;
        sizes += section.rows.size();
    }
    EXPECT_EQ(titles, (QStringList{"Navigate", "Events", "Panel", "Anywhere"}));
    // One count per title above: 5 + 13 + 6 + 2 gives the 26 rows expected below. A new shortcut
    // changes its section's count and the total.
    EXPECT_EQ(sizes, (QList<qsizetype>{5, 13, 6, 2}));
    EXPECT_EQ(sheet.rowGeometry().size(), 26);
}

// The description is the lookup key and must match a row's text exactly; keys is what that row
// should show.
struct KeyRowCase {
    const char *description;
    const char *keys;
};

// Rows whose keys the Linux desktop names differently from the symbols.
const KeyRowCase kKeyRows[] = {
    {"Previous / next month", "Alt+← Alt+→"},
    {"Previous / next year", "Alt+Shift+← Alt+Shift+→"},
    {"Today", "Space, T, or Ctrl+T"},
    {"New event (type it naturally)", "N or Tab"},
    {"Move 15 min earlier / later", "Ctrl+↑ Ctrl+↓"},
    {"Delete (press twice)", "Ctrl+Backspace Ctrl+Backspace"},
    {"Find an event (all calendars)", "Ctrl+F"},
    {"Switch calendar set", "1 – 9"},
    {"Settings", "Ctrl+,"},
    {"This list", "?"},
    {"Close", "Esc"},
    {"Quit", "Ctrl+Q"},
    {"Open / close panel", "Ctrl+Alt+C"},
    {"Join next call", "Ctrl+Alt+J"},
};

TEST_F(HelpOverlayTest, NamesKeysTheLinuxWay) {
    const QList<HelpOverlay::Row> rows = allRows();
    for (const KeyRowCase &c : kKeyRows) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const HelpOverlay::Row &row) {
            return row.description == QString::fromUtf8(c.description);
        });
        // Stops the test when no row matches, since the end iterator can't be read on the next
        // line.
        ASSERT_NE(it, rows.end()) << c.description;
        EXPECT_EQ(it->keys, QString::fromUtf8(c.keys)) << c.description;
    }
    QSet<QString> keys;
    for (const HelpOverlay::Row &row : rows) {
        // The Mac symbols for Command, Option, Control, Delete and Shift must not turn up in
        // either column.
        for (const char16_t glyph : {u'⌘', u'⌥', u'⌃', u'⌫', u'⇧'}) {
            EXPECT_FALSE(row.keys.contains(QChar(glyph))) << row.keys.toStdString();
            EXPECT_FALSE(row.description.contains(QChar(glyph))) << row.description.toStdString();
        }
        keys.insert(row.keys);
    }
    // The set drops duplicates, so a size smaller than the row count means that two rows share the
    // same keys.
    EXPECT_EQ(keys.size(), rows.size()) << "rows are told apart by their keys";
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const HelpOverlay::Row &row) {
        return row.description == u"Event pop-up; click it (or Ctrl+E) to edit fields";
    }));
}

TEST_F(HelpOverlayTest, EveryDescriptionStartsAfterTheSameKeyColumn) {
    const QList<HelpOverlay::RowGeometry> rows = sheet.rowGeometry();
    ASSERT_FALSE(rows.isEmpty());
    for (const HelpOverlay::RowGeometry &row : rows) {
        EXPECT_EQ(row.keys.left(), HelpOverlay::kPadding);
        EXPECT_EQ(row.keys.width(), HelpOverlay::kKeyColumnWidth);
        EXPECT_EQ(row.description.left(), rows.first().description.left());
        // The rectangles are QRectF, whose right() is left plus width, so columns that just touch
        // still pass.
        EXPECT_GE(row.description.left(), row.keys.right());
        EXPECT_LE(row.description.right(), sheet.width() - HelpOverlay::kPadding);
    }
    // Rows follow each other without overlapping.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GE(std::min(rows[i].keys.top(), rows[i].description.top()),
                  std::max(rows[i - 1].keys.bottom(), rows[i - 1].description.bottom()));
}

TEST_F(HelpOverlayTest, ScrollsWhenTallerThanThePanelAndStaysOpaque) {
    // Fully translucent look, yet the sheet hides what is under it.
    const QImage image = test::render(sheet, 1, Qt::red);
    // With shorter content the scroll range would be empty and the two images below could not
    // differ.
    ASSERT_GT(sheet.contentHeight(), sheet.height());
    // Rounded up so that a last fraction of a pixel can be reached: content 612.4 high in a sheet
    // of 500 gives a maximum of 113.
    EXPECT_EQ(sheet.verticalScrollBar()->maximum(), qCeil(sheet.contentHeight()) - sheet.height());
    // The image is rendered over red, so any red showing through would move this pixel off the
    // background colour.
    EXPECT_TRUE(test::near(test::pixel(image, {2, sheet.height() - 2}),
                           look.color(Theme::pickBackground), 1));
    sheet.verticalScrollBar()->setValue(sheet.verticalScrollBar()->maximum());
    const QImage scrolled = test::render(sheet, 1, Qt::red);
    EXPECT_NE(image, scrolled);
}

TEST_F(HelpOverlayTest, DoneDismissesOnce) {
    const QRectF done = sheet.doneRect();
    EXPECT_LE(done.right(), sheet.width());
    EXPECT_LT(done.top(), sheet.rowGeometry().first().keys.top());
    // A scroll area gets its mouse events through the viewport, so the click goes there and not to
    // the sheet.
    QTest::mouseClick(sheet.viewport(), Qt::LeftButton, Qt::NoModifier, done.center().toPoint());
    EXPECT_EQ(dismissals, 1);
    // A click elsewhere on the sheet does nothing.
    QTest::mouseClick(sheet.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 200));
    EXPECT_EQ(dismissals, 1);
}

TEST_F(HelpOverlayTest, TheYearRowsTooltipSaysTheDesktopMayTakeItsKeys) {
    sheet.setRowToolTips(PanelView::helpToolTips());
    sheet.show();
    const QList<HelpOverlay::Row> rows = allRows();
    const QList<HelpOverlay::RowGeometry> geometry = sheet.rowGeometry();
    // Sends the tooltip event straight to the viewport, with no hover delay, and returns the text
    // of the tip then showing, empty if there is none. Row geometry is in content coordinates, so
    // the scroll offset is taken off first.
    const auto hover = [&](qsizetype i) {
        const QPoint at = geometry[i].description.center().toPoint() -
                          QPoint(0, sheet.verticalScrollBar()->value());
        QHelpEvent event(QEvent::ToolTip, at, sheet.viewport()->mapToGlobal(at));
        QApplication::sendEvent(sheet.viewport(), &event);
        return QToolTip::text();
    };
    // Every other row first, as a shown tip lingers a moment after it is hidden.
    qsizetype yearRow = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].description == u"Previous / next year")
            yearRow = i;
        else
            EXPECT_EQ(hover(i), QString()) << rows[i].keys.toStdString();
    }
    // yearRow is still -1 if no description matched, which would make hover() index outside the
    // list.
    ASSERT_GE(yearRow, 0);
    EXPECT_TRUE(hover(yearRow).contains(u"openbox")) << QToolTip::text().toStdString();
}

} // namespace
