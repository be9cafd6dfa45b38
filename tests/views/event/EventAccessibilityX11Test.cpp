// A screen reader reads an event's pop-up and its edit form: every row as a label, every
// button and field with a name.

#include "views/common/AccessibleItems.h"
#include "views/event/EntryBar.h"
#include "views/event/EntryPreviewCard.h"
#include "views/event/EventDetailPopover.h"
#include "views/event/EventEditForm.h"
#include "views/event/SearchBar.h"

#include "../../models/PanelModelFixture.h"

#include "AccessibleTree.h"
#include "QtTestPrinters.h"
#include "ViewTestSupport.h"

#include <QTest>

namespace tarvel {
namespace {

using testing::ny;

// Before the application starts, as a screen reader's session sets it.
const bool kBridgeOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

// Each test gets the fixture's model afresh, while the accessibility bridge is switched on once
// for the suite. The helpers build a shown view and read back what its accessible tree says, so
// the checks go by names and roles, not by pixels.
class EventAccessibilityTest : public testing::PanelModelFixture {
protected:
    static void SetUpTestSuite() {
        test::pinRenderEnvironment();
        accessibility::install();
        // kBridgeOn holds whether qputenv succeeded. If it did not, the && stops before
        // switchOnAccessibility runs and the suite fails here instead of in each test that reads
        // the tree.
        ASSERT_TRUE(kBridgeOn && test::switchOnAccessibility());
    }

    // Follows the order the panel uses: the event is selected, its row becomes the model's popover
    // row, and then the view is built from that row's event. The link handler does nothing, so no
    // browser can start from these tests. The view is shown and settled because texts() skips
    // nodes that are invisible.
    std::unique_ptr<EventDetailPopover> popover(const QString &uid) {
        selectEvent(uid);
        const auto row = model().selectedRow();
        EXPECT_TRUE(row && row->event());
        model().setPopoverRowID(row->id());
        auto view =
            std::make_unique<EventDetailPopover>(row->event(), model(), [](const QUrl &) {});
        view->show();
        settle(20);
        return view;
    }

    // Names of the visible nodes of one role, in the order the walk meets them. Hidden nodes are
    // left out so that a label counts only if it is on screen.
    static QStringList texts(QWidget *root, QAccessible::Role role) {
        QStringList all;
        test::walkAccessible(QAccessible::queryAccessibleInterface(root),
                             [&](QAccessibleInterface *n) {
                                 if (n->role() == role && !n->state().invisible)
                                     all.append(n->text(QAccessible::Name));
                             });
        return all;
    }
};

TEST_F(EventAccessibilityTest, DetailsReadAsLabelsAndButtons) {
    // One event that fills several kinds of row: a place, a web link, a meeting link found inside
    // the notes, an organizer, and two guests with opposite replies.
    addTimed(QStringLiteral("call"), QStringLiteral("Design review"), ny(2026, 3, 4, 11), 60,
             {QStringLiteral("LOCATION:Room 4.12"),
              QStringLiteral("URL:https://example.com/agenda"),
              QStringLiteral("DESCRIPTION:Join https://meet.google.com/abc-defg-hij"),
              QStringLiteral("ORGANIZER;CN=Boss:mailto:boss@example.com"),
              QStringLiteral("ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.com"),
              QStringLiteral("ATTENDEE;CN=Bo;PARTSTAT=DECLINED:mailto:bo@example.com")});
    auto view = popover(QStringLiteral("call"));
    // Comparing with an empty list, not just testing for emptiness, lets a failure print what was
    // found.
    EXPECT_EQ(test::unnamedControls(view.get()), QStringList());

    const QStringList labels = texts(view.get(), QAccessible::StaticText);
    for (const char *shown : {"Design review", "Room 4.12", "Ann", "Bo"})
        EXPECT_TRUE(labels.contains(shown)) << shown << " in " << labels.join(" | ").toStdString();
    const QStringList buttons = texts(view.get(), QAccessible::Button);
    EXPECT_TRUE(buttons.contains("Join call")) << buttons.join(" | ").toStdString();
    // Whether each guest comes is drawn as a symbol; it is said in words.
    QStringList named;
    // This walk filters neither by role nor by visibility, unlike texts(), so the check holds
    // whatever role the status symbol is given.
    test::walkAccessible(
        QAccessible::queryAccessibleInterface(view.get()),
        [&](QAccessibleInterface *n) { named.append(n->text(QAccessible::Name)); });
    for (const char *status : {"Accepted", "Declined"})
        EXPECT_TRUE(named.contains(status)) << status << " in " << named.join(" | ").toStdString();
}

TEST_F(EventAccessibilityTest, EveryFieldOfTheEditFormHasAName) {
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    auto view = popover(QStringLiteral("mine"));
    view->beginEdit();
    settle(20);
    // Fatal, because the name checks below would otherwise run on the details and say nothing
    // about the form.
    ASSERT_TRUE(view->showsForm());
    EXPECT_EQ(test::unnamedControls(view.get()), QStringList());
    const QStringList fields = texts(view.get(), QAccessible::EditableText);
    for (const char *name : {"Title", "Location", "URL", "Notes"})
        EXPECT_TRUE(fields.contains(name)) << name << " in " << fields.join(" | ").toStdString();
}

TEST_F(EventAccessibilityTest, PreviewCardReadsTheEventAsTyped) {
    // Title, day, time, place and length come from one typed line. The title must end before
    // "tue", giving "Lunch w Jorv", and the place must stop before "1h", giving "Grits".
    model().setEntryText(QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h"));
    const std::optional<ParsedEvent> parsed = model().parsedEntry();
    ASSERT_TRUE(parsed);
    QWidget host;
    // The card is a child of the host on the stack, which deletes it at the end of the test.
    auto *card = new EntryPreviewCard(model(), &host);
    card->setParsed(*parsed);
    card->setGeometry(0, 0, 300, card->heightForWidth(300));
    host.show();
    settle(20);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
    QStringList read;
    // Children are read by index, so the comparison below covers their number, order and text
    // against the rows the card reports as drawn.
    for (int i = 0; i < iface->childCount(); ++i)
        read.append(iface->child(i)->text(QAccessible::Name));
    QStringList shown;
    for (const EntryPreviewCard::Row &row : card->shownRows())
        shown.append(row.text);
    EXPECT_EQ(read, shown);
    EXPECT_EQ(read.value(0), "Lunch w Jorv");
    EXPECT_TRUE(read.contains("Grits")) << read.join(" | ").toStdString();
}

TEST_F(EventAccessibilityTest, EntryAndSearchBarsKeepTheirFieldsAndNameTheirButtons) {
    QWidget host;
    host.resize(320, 200);
    auto *entry = new EntryBar(model(), &host);
    entry->setGeometry(0, 0, 320, 60);
    host.show();
    settle(20);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(entry);
    // Looks at direct children only, skips null ones and returns nullptr when no name matches. The
    // tests use it to check for presence as well as to fetch a node.
    const auto childNamed = [](QAccessibleInterface *parent,
                               const QString &name) -> QAccessibleInterface * {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i) && parent->child(i)->text(QAccessible::Name) == name)
                return parent->child(i);
        return nullptr;
    };
    // The text field stays in the tree beside the painted button.
    QAccessibleInterface *field = childNamed(bar, "Event");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    // The field comes first among the children, ahead of the painted button.
    EXPECT_EQ(bar->indexOfChild(field), 0);
    QAccessibleInterface *button = childNamed(bar, "New event");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    // Index and child must agree in both directions, or a reader that steps from the button to its
    // neighbours would lose its place.
    EXPECT_EQ(bar->child(bar->indexOfChild(button)), button);
    // Pressed through the accessible action, as a screen reader does it, not with a mouse event.
    // It has to start entry mode in the model, after which the field is named by the entry hint.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle(20);
    EXPECT_TRUE(model().entryMode().has_value());
    EXPECT_NE(childNamed(bar, EntryBar::hint(false)), nullptr);

    // Search takes the place of the entry.
    auto *search = new SearchBar(model(), &host);
    search->setGeometry(0, 60, 320, 70);
    search->show();
    model().beginSearch();
    settle(20);
    QAccessibleInterface *searchBar = QAccessible::queryAccessibleInterface(search);
    ASSERT_NE(childNamed(searchBar, "Find an event"), nullptr);
    QAccessibleInterface *clear = childNamed(searchBar, "Clear");
    ASSERT_NE(clear, nullptr);
    // With no search text the button stays in the tree but is marked invisible. Typing "lunch"
    // below must clear that flag, so the node is looked up again after the change.
    EXPECT_TRUE(clear->state().invisible);
    model().search().setSearchText(QStringLiteral("lunch"));
    settle(20);
    EXPECT_FALSE(childNamed(searchBar, "Clear")->state().invisible);
    EXPECT_NE(childNamed(searchBar, "Search in: All calendars"), nullptr);
}

} // namespace
} // namespace tarvel
