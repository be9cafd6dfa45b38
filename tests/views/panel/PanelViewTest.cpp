/*
 * Drives a real PanelView over the fixture's model, settings and folder store, by clicking its
 * parts and reading their rects, texts and visibility. What the view asks of the world outside,
 * such as closing, popping up a menu or opening a link, lands in a Calls record instead of
 * happening. view() builds the view on its first call, so a test that needs a certain folder or
 * access state prepares it before that call; later changes to the model or settings have to reach
 * the view live. Store access, popovers and toast fades take time and are awaited with
 * test::waitUntil.
 */
#include "views/panel/PanelView.h"

#include "models/AppMenus.h"
#include "views/common/Fonts.h"
#include "views/event/EventDetailPopover.h"
#include "views/panel/AccessScreen.h"
#include "views/panel/AgendaView.h"
#include "views/panel/PanelFooter.h"
#include "views/panel/PanelFrame.h"
#include "views/panel/PanelHeader.h"
#include "views/panel/PopoverWindow.h"
#include "views/panel/TimeZoneBar.h"

#include "PanelViewFixture.h"
#include "WaitUntil.h"

#include <QTest>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

// Handed to the view as plain texts that the help sheet has to show back. The two differ, so rows
// that swapped them would be noticed.
const QString kToggleKeys = QStringLiteral("Ctrl+Alt+C");
const QString kJoinKeys = QStringLiteral("Ctrl+Alt+J");

// What the view asked of the panel controller.
struct Calls {
    int closes = 0;
    int privacySettings = 0;
    // Raised both by the app menu's showSettings and by the view's own showSettings action.
    // Editing sets has a counter apart, which lets a test tell the sets tab from the plain
    // settings window.
    int settingsShown = 0;
    int setsShown = 0;
    // Shared by Open Calendar and Check for Updates, so the number alone does not tell which of
    // them ran.
    int appMenuActions = 0;
    // Menus are recorded and not shown. A test looks up an entry with item() and runs its action
    // itself, as choosing it would.
    QList<StatusMenu> poppedUp;
    QList<QUrl> opened;
};

class PanelViewTest : public PanelViewFixture {
protected:
    // Builds the view on the first call and returns the same one afterwards. The callbacks capture
    // the fixture by pointer and write to m_calls, so the view may call them only while the
    // fixture lives.
    PanelView &view() {
        if (!m_view) {
            AppMenus::AppMenuServices services{
                .showSettings = [this] { ++m_calls.settingsShown; },
                .openCalendar = [this] { ++m_calls.appMenuActions; },
                .activateApp = {},
                .checkForUpdates = [this] { ++m_calls.appMenuActions; },
                .quit = {},
            };
            PanelView::Actions actions{
                .close = [this] { ++m_calls.closes; },
                .openPrivacySettings = [this] { ++m_calls.privacySettings; },
                .calendarFolder = QStringLiteral("/srv/calendars"),
                .showSettings = [this] { ++m_calls.settingsShown; },
                .editSets = [this] { ++m_calls.setsShown; },
                .appMenu =
                    [this, services](std::function<void()> before) {
                        // services is captured by copy, because the local is gone by the time the
                        // footer asks for its menu. The view supplies `before`, the step through
                        // which the menu's commands close the panel.
                        return AppMenus::makeAppMenu(std::move(before), settings(), services);
                    },
                .popUpMenu = [this](const StatusMenu &menu,
                                    QPoint) { m_calls.poppedUp.append(menu); },
                .openLink = [this](const QUrl &url) { m_calls.opened.append(url); },
                .togglePanelKeys = kToggleKeys,
                .joinNextCallKeys = kJoinKeys,
            };
            // The window becomes the parent and so the owner of the view. m_view has to be set
            // before layOut(), which works on m_view and m_window without checking either for
            // null.
            m_view = new PanelView(model(), std::move(actions), &window({PanelView::kWidth, 800}));
            layOut();
        }
        return *m_view;
    }

    // As the panel window does: the view at the size it asks for.
    void layOut() {
        // The window ends up exactly as large as the view, so a rendered image of the window has
        // the view's corners at its own corners. Call it again after a change that alters the size
        // hint, since nothing here does so by itself.
        m_view->adjustSize();
        m_view->resize(m_view->sizeHint());
        m_window->resize(m_view->size());
        m_window->show();
    }

    // Sends a real press and release at a point in the widget's own coordinates, so the widget's
    // hit testing takes part. The point is rounded to whole pixels, which is why callers aim at
    // the centre of a rect.
    void click(QWidget *widget, QPointF at) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    }

    // Looks through the top level only, not through children, and returns the first match or null.
    // The pointer leads into the menu passed in, so that menu has to outlive it.
    static const StatusMenuItem *item(const StatusMenu &menu, const QString &title) {
        for (const StatusMenuItem &entry : menu)
            if (entry.title == title) return &entry;
        return nullptr;
    }

    Calls m_calls;
    PanelView *m_view = nullptr; // child of the window
};

// --- layout

TEST_F(PanelViewTest, StacksItsPartsTopToBottomAtTheFixedWidth) {
    settings().setTimeZoneIDs({QStringLiteral("Asia/Tokyo")});
    // A bare widget of a known height stands in for the entry bar; the top bar is later expected
    // to take exactly these 40.
    auto *entry = new QWidget;
    entry->setFixedHeight(40);
    view().setEntryBar(entry);
    // view() had already laid itself out before the bar was added, so the size is taken once more.
    layOut();

    EXPECT_EQ(view().width(), PanelView::kWidth);
    // The order of this list is the order expected on screen. Each part has to start where the one
    // before it ended: with a top bar of 40 the header is expected at y 40.
    const QList<QWidget *> parts{
        view().topBar(), view().header(),      view().monthGrid()->parentWidget(),
        view().middle(), view().timeZoneBar(), view().footer()};
    int y = 0;
    for (const QWidget *part : parts) {
        ASSERT_TRUE(part->isVisibleTo(&view())) << part->metaObject()->className();
        EXPECT_EQ(part->y(), y) << part->metaObject()->className();
        EXPECT_EQ(part->width(), PanelView::kWidth) << part->metaObject()->className();
        EXPECT_GT(part->height(), 0) << part->metaObject()->className();
        y += part->height();
    }
    // The heights add up to the view's own, so there are no gaps and nothing is left over below
    // the footer.
    EXPECT_EQ(y, view().height());
    EXPECT_EQ(view().topBar()->height(), 40);
    EXPECT_EQ(view().agenda()->height(), PanelView::kMiddleHeight);
    // The grid sits 10 in from the sides.
    EXPECT_EQ(view().monthGrid()->geometry().left(), 10);
    // Starting at 10 and being 20 narrower than the panel leaves 10 on the right side too.
    EXPECT_EQ(view().monthGrid()->width(), PanelView::kWidth - 20);
}

TEST_F(PanelViewTest, AgendaJoinsAndItsPopUpShowsTheEventsDetails) {
    addTimed(QStringLiteral("call"), QStringLiteral("Stand-up"), ny(2026, 3, 4, 11), 15,
             {QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij")});
    auto *agenda = qobject_cast<AgendaView *>(view().agenda());
    ASSERT_NE(agenda, nullptr);
    // The signal is emitted by hand, so this checks only the path from the agenda to the openLink
    // action, not the agenda's own join button.
    emit agenda->joinRequested(QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")));
    ASSERT_EQ(m_calls.opened.size(), 1);
    EXPECT_EQ(m_calls.closes, 0) << "joining from the agenda leaves the panel open";

    selectEvent(QStringLiteral("call"));
    // The selection comes first because its row ID is what the popover is opened for. The agenda
    // follows the model here; nobody asks it directly.
    model().setPopoverRowID(model().selectedRowID());
    // popover() is tested before isVisible() because it may be null until the agenda has made one.
    ASSERT_TRUE(
        test::waitUntil([&] { return agenda->popover() && agenda->popover()->isVisible(); }));
    auto *details = qobject_cast<EventDetailPopover *>(agenda->popover()->content());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->event()->title(), QStringLiteral("Stand-up"));
}

TEST_F(PanelViewTest, AnEmptyZoneListShowsNoTimeZoneBar) {
    // The view is first built under this empty list, while the list of unknown zones set later has
    // to bring the bar back in a view that already exists.
    settings().setTimeZoneIDs({});
    EXPECT_FALSE(view().timeZoneBar()->isVisibleTo(&view()));
    // A list with only unknown zones still shows the bar, with the globe alone.
    settings().setTimeZoneIDs({QStringLiteral("Mars/Olympus_Mons")});
    EXPECT_TRUE(view().timeZoneBar()->isVisibleTo(&view()));
    EXPECT_EQ(view().timeZoneBar()->text(), QString());
}

// --- access states

enum class Root { present, missing, file };

// One state of the calendar folder, the access the store must report for it, and which of the
// three middle views shows. Exactly one of the three flags is true in each row.
struct AccessCase {
    const char *name;
    Root root;
    CalendarStore::Access access;
    bool agenda;
    bool request;
    bool denied;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of AccessCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const AccessCase &c, std::ostream *out) {
    *out << c.name;
}

// A missing folder counts as not determined because a request can still create it, while a file in
// its place counts as denied. The names become part of the test names, so they must be unique and
// free of spaces and punctuation.
const AccessCase kAccessCases[] = {
    {"Granted", Root::present, CalendarStore::Access::granted, true, false, false},
    {"NotDetermined", Root::missing, CalendarStore::Access::notDetermined, false, true, false},
    // A root that is not a folder Tarvel can read and write.
    {"Denied", Root::file, CalendarStore::Access::denied, false, false, true},
};

class PanelViewAccess : public PanelViewTest, public ::testing::WithParamInterface<AccessCase> {
protected:
    // Brings the folder into the state of the case before the view is first built, so the view
    // starts out in that state instead of changing into it.
    void SetUp() override {
        const AccessCase &c = GetParam();
        // Needed for the file case as well: a file cannot be written to a path where a folder
        // still stands.
        if (c.root != Root::present) QDir(rootPath()).removeRecursively();
        if (c.root == Root::file) writeFile(rootPath(), "not a folder");
        // Starting would ask for access at once; the panel's button does it here.
        m_startStore = false;
        store().refreshAccess();
        // Zones and an entry bar are given in every case. When their bars are hidden, it is then
        // for want of access and not for want of something to show.
        settings().setTimeZoneIDs({QStringLiteral("Asia/Tokyo")});
        view().setEntryBar(new QWidget);
        layOut();
    }
};

TEST_P(PanelViewAccess, ShowsTheMiddleItCallsFor) {
    const AccessCase &c = GetParam();
    // Checked first and fatally: if the store reported another access, the expectations about the
    // view would be measured against the wrong case.
    ASSERT_EQ(store().access(), c.access);
    const bool granted = c.access == CalendarStore::Access::granted;
    EXPECT_EQ(view().topBar()->isVisibleTo(&view()), granted);
    EXPECT_EQ(view().timeZoneBar()->isVisibleTo(&view()), granted);
    EXPECT_EQ(view().agenda()->isVisibleTo(&view()), c.agenda);
    EXPECT_EQ(view().accessRequestScreen()->isVisibleTo(&view()), c.request);
    EXPECT_EQ(view().accessDeniedScreen()->isVisibleTo(&view()), c.denied);
    // The casts give all three pointers one type, which a braced list in a range-based for needs.
    for (QWidget *always : {static_cast<QWidget *>(view().header()), view().monthGrid(),
                            static_cast<QWidget *>(view().footer())})
        EXPECT_TRUE(always->isVisibleTo(&view()));
}

// The lambda supplies the last part of each test's name, as in
// States/PanelViewAccess.ShowsTheMiddleItCallsFor/Granted.
INSTANTIATE_TEST_SUITE_P(States, PanelViewAccess, ::testing::ValuesIn(kAccessCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelViewTest, TheRequestButtonAsksTheStoreAndTheAgendaTakesOver) {
    // With the folder gone the store reports access as not determined, which is the state that
    // brings up the request screen.
    QDir(rootPath()).removeRecursively();
    m_startStore = false;
    store().refreshAccess();
    AccessScreen *screen = view().accessRequestScreen();
    ASSERT_TRUE(screen->isVisibleTo(&view()));
    EXPECT_EQ(screen->message(), QStringLiteral("Tarvel needs access to your calendars."));
    EXPECT_EQ(screen->buttonText(), QStringLiteral("Allow Calendar Access"));

    // The click goes through the screen to the store, which creates the folder. Access changes
    // some time after that, hence the wait before the middle is looked at.
    click(screen, screen->buttonRect().center());

    ASSERT_TRUE(
        test::waitUntil([&] { return store().access() == CalendarStore::Access::granted; }));
    EXPECT_TRUE(QFileInfo(rootPath()).isDir());
    EXPECT_TRUE(view().agenda()->isVisibleTo(&view()));
    EXPECT_FALSE(screen->isVisibleTo(&view()));
    EXPECT_EQ(m_calls.closes, 0);
}

TEST_F(PanelViewTest, TheRequestScreenIsShorterThanTheAgendaAndThePanelFollows) {
    QDir(rootPath()).removeRecursively();
    m_startStore = false;
    store().refreshAccess();
    // The time zone bar shows only with access, so a zone in the list would add its height to the
    // second measurement and spoil the difference taken at the end.
    settings().setTimeZoneIDs({});
    view();
    // Measured while the request screen is up; this is the height the granted panel is compared
    // with.
    const int withScreen = view().height();
    const AccessScreen *screen = view().accessRequestScreen();
    EXPECT_EQ(view().middle()->height(), screen->heightForWidth(PanelView::kWidth));
    EXPECT_LT(view().middle()->height(), PanelView::kMiddleHeight);
    store().requestAccess();
    ASSERT_TRUE(
        test::waitUntil([&] { return store().access() == CalendarStore::Access::granted; }));
    layOut();
    // The panel has to grow by just what the middle grows. If the screen were 100 shorter than the
    // agenda, the panel would have to end up 100 taller.
    EXPECT_EQ(view().height() - withScreen,
              PanelView::kMiddleHeight - screen->heightForWidth(PanelView::kWidth));
}

// Runs a test with the panel unpinned and pinned. Menu commands close only an unpinned panel,
// while the privacy button closes both.
struct PinCase {
    const char *name;
    bool pinned;
};

void PrintTo(const PinCase &c, std::ostream *out) {
    *out << c.name;
}

const PinCase kPinCases[] = {{"Unpinned", false}, {"Pinned", true}};

class PanelViewPinned : public PanelViewTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PanelViewPinned, OpenPrivacySettingsAlwaysCloses) {
    QDir(rootPath()).removeRecursively();
    // A file where the folder should be makes the store report denied, which brings up the denied
    // screen.
    writeFile(rootPath(), "not a folder");
    m_startStore = false;
    store().refreshAccess();
    model().setPinned(GetParam().pinned);
    // The path in this screen's message comes from the calendarFolder text in the actions, not
    // from the store's root, which is why /srv/calendars is expected below.
    AccessScreen *screen = view().accessDeniedScreen();
    ASSERT_TRUE(screen->isVisibleTo(&view()));
    EXPECT_EQ(screen->buttonText(), QStringLiteral("Open Calendar Folder"));
    // Why, on this system: the folder cannot be read or written, named where it is.
    EXPECT_EQ(screen->message(),
              u"Calendar access is turned off: Tarvel cannot read or write its calendar folder, "
              u"/srv/calendars. Give yourself read and write access to it.");

    click(screen, screen->buttonRect().center());

    EXPECT_EQ(m_calls.privacySettings, 1);
    // One close in both cases, since this button takes no notice of the pin.
    EXPECT_EQ(m_calls.closes, 1);
}

TEST_P(PanelViewPinned, EditSetsClosesUnlessPinnedThenShowsTheSetsTab) {
    model().setPinned(GetParam().pinned);
    const PanelFooter *footer = view().footer();
    // The footer's buttonRect() is an optional, empty while a toast takes the button's place.
    // Using it unchecked relies on no toast being up.
    click(view().footer(), footer->buttonRect(PanelFooter::Button::calendarSet)->center());
    ASSERT_EQ(m_calls.poppedUp.size(), 1);
    const StatusMenuItem *editSets = item(m_calls.poppedUp.first(), QStringLiteral("Edit Sets…"));
    ASSERT_NE(editSets, nullptr);

    editSets->action();

    // Pinning only spares the panel from closing; the sets tab has to be shown either way.
    EXPECT_EQ(m_calls.closes, GetParam().pinned ? 0 : 1);
    EXPECT_EQ(m_calls.setsShown, 1);
    EXPECT_EQ(m_calls.settingsShown, 0) << "not the window on whichever tab it last showed";
}

TEST_P(PanelViewPinned, TheGearMenuClosesFirstOnlyForItsCommands) {
    model().setPinned(GetParam().pinned);
    click(view().footer(), view().footer()->buttonRect(PanelFooter::Button::gear)->center());
    ASSERT_EQ(m_calls.poppedUp.size(), 1);
    const StatusMenu &menu = m_calls.poppedUp.first();
    // The closes are summed over the commands: after the three of them the count is 3 when
    // unpinned and still 0 when pinned.
    const int closesPerCommand = GetParam().pinned ? 0 : 1;
    int commands = 0;
    for (const char *title : {"Settings…", "Open Calendar", "Check for Updates…"}) {
        // Two of the titles end in an ellipsis character outside ASCII, so the literals are
        // decoded as UTF-8.
        const StatusMenuItem *command = item(menu, QString::fromUtf8(title));
        ASSERT_NE(command, nullptr) << title;
        command->action();
        ++commands;
        EXPECT_EQ(m_calls.closes, commands * closesPerCommand) << title;
    }
    const StatusMenuItem *themes = item(menu, QStringLiteral("Theme"));
    ASSERT_NE(themes, nullptr);
    // The last theme in the submenu is Ink. Picking it takes effect at once but is no command, so
    // the count of closes must stay where the loop left it.
    themes->children.last().action();
    EXPECT_EQ(settings().theme(), ThemeID::ink);
    EXPECT_EQ(m_calls.closes, commands * closesPerCommand);
}

INSTANTIATE_TEST_SUITE_P(Pinning, PanelViewPinned, ::testing::ValuesIn(kPinCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- header

struct TitleCase {
    const char *name;
    QDate selected;
    // Empty when the agenda has not been scrolled; the header then goes by the selected day.
    std::optional<QDate> scrolled;
    const char *month;
    const char *year;
};

void PrintTo(const TitleCase &c, std::ostream *out) {
    *out << c.name;
}

// In the two middle crossing cases the scrolled day wins over the selected one: with 30 March
// selected and 2 April scrolled to, the header reads April. The last case has both in one month,
// so scrolling must leave the title alone.
const TitleCase kTitleCases[] = {
    {"SelectedDay", QDate(2026, 3, 4), std::nullopt, "March", "2026"},
    {"ScrolledIntoNextMonth", QDate(2026, 3, 30), QDate(2026, 4, 2), "April", "2026"},
    {"ScrolledIntoNextYear", QDate(2026, 12, 28), QDate(2027, 1, 3), "January", "2027"},
    {"ScrolledWithinTheMonth", QDate(2026, 3, 4), QDate(2026, 3, 20), "March", "2026"},
};

class PanelViewTitle : public PanelViewTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(PanelViewTitle, FollowsTheScrolledDayElseTheSelected) {
    const TitleCase &c = GetParam();
    // Built before the dates change, so the header has to follow the model and cannot just read it
    // once at the start.
    view();
    model().selectDate(ny(c.selected.year(), c.selected.month(), c.selected.day()));
    if (c.scrolled)
        model().agendaScrolled(ny(c.scrolled->year(), c.scrolled->month(), c.scrolled->day()));
    EXPECT_EQ(view().header()->monthText(), QString::fromUtf8(c.month));
    EXPECT_EQ(view().header()->yearText(), QString::fromUtf8(c.year));
    // The grid shows the same month: its first row holds the month's first day.
    const QList<QDateTime> &days = model().monthDays();
    // Six weeks of seven days. The cell looked at below is number 21, the start of the fourth row.
    // With the 1st somewhere in cells 0 to 6, it falls between the 16th and the 22nd, so it is in
    // the shown month whatever the first weekday.
    ASSERT_EQ(days.size(), 42);
    EXPECT_EQ(m_calendar.date(days.at(days.size() / 2)).month(),
              QDate::fromString(QString::fromUtf8(c.month), QStringLiteral("MMMM")).month());
}

INSTANTIATE_TEST_SUITE_P(Days, PanelViewTitle, ::testing::ValuesIn(kTitleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelViewTest, TheChevronsStepToTheMonthBesideTheOneShown) {
    view();
    // The selected day and the scrolled one lie two months apart, so the step below shows which of
    // them it starts from.
    model().selectDate(ny(2026, 1, 31));
    model().agendaScrolled(ny(2026, 3, 2));
    ASSERT_EQ(view().header()->monthText(), QStringLiteral("March"));
    PanelHeader *header = view().header();

    // The step starts from March, the month shown, and not from the selected January. April has no
    // 31st, so the day becomes the 30th.
    click(header, header->buttonRect(PanelHeader::Button::nextMonth).center());

    // The selected day of the month is kept where the month has it.
    EXPECT_EQ(model().selectedDate(), ny(2026, 4, 30));
    EXPECT_EQ(model().scrolledDate(), std::nullopt);
    EXPECT_EQ(header->monthText(), QStringLiteral("April"));

    // Going back gives 30 March, not the 31st: the step works from the day now selected and does
    // not remember the one before it was shortened.
    click(header, header->buttonRect(PanelHeader::Button::previousMonth).center());
    EXPECT_EQ(model().selectedDate(), ny(2026, 3, 30));

    // The clock moves on after the view was built, so Today has to read it at the click. The 14:00
    // is dropped, as the selected date is the start of the day.
    m_clock.set(ny(2026, 6, 9, 14, 0));
    click(header, header->buttonRect(PanelHeader::Button::today).center());
    EXPECT_EQ(model().selectedDate(), ny(2026, 6, 9));
}

TEST_F(PanelViewTest, TheSearchButtonTogglesSearch) {
    PanelHeader *header = view().header();
    click(header, header->buttonRect(PanelHeader::Button::search).center());
    EXPECT_TRUE(model().search().isSearching());
    // The results and the agenda share the middle, so showing one has to hide the other.
    EXPECT_TRUE(view().searchResults()->isVisibleTo(&view()));
    EXPECT_FALSE(view().agenda()->isVisibleTo(&view()));
    click(header, header->buttonRect(PanelHeader::Button::search).center());
    EXPECT_FALSE(model().search().isSearching());
    EXPECT_TRUE(view().agenda()->isVisibleTo(&view()));
}

TEST_F(PanelViewTest, HeaderToolTipsNameTheLinuxKeys) {
    EXPECT_EQ(PanelHeader::toolTip(PanelHeader::Button::search),
              QStringLiteral("Find an event (Ctrl+F)"));
    EXPECT_EQ(PanelHeader::toolTip(PanelHeader::Button::previousMonth),
              QStringLiteral("Previous month (Alt+←)"));
    EXPECT_EQ(PanelHeader::toolTip(PanelHeader::Button::today), QStringLiteral("Today (Space)"));
    EXPECT_EQ(PanelHeader::toolTip(PanelHeader::Button::nextMonth),
              QStringLiteral("Next month (Alt+→)"));
    // The rect is an optional that is empty until the panel is pinned, so it has to be checked
    // before it is used.
    EXPECT_FALSE(view().header()->pinRect().has_value());
    model().setPinned(true);
    ASSERT_TRUE(view().header()->pinRect().has_value());
    // Right of the title, left of the buttons.
    EXPECT_LT(view().header()->pinRect()->right(),
              view().header()->buttonRect(PanelHeader::Button::search).left());
}

// --- footer

TEST_F(PanelViewTest, AToastTakesThePlaceOfShortcutsAndFadesBackOut) {
    PanelFooter *footer = view().footer();
    ASSERT_TRUE(footer->buttonRect(PanelFooter::Button::shortcuts).has_value());
    ASSERT_TRUE(footer->keyCapRect().has_value());
    // Kept as a value from before the toast, to compare with the button's place while the toast is
    // up.
    const QRectF setButton = *footer->buttonRect(PanelFooter::Button::calendarSet);

    // The short duration lets the test sit through the toast's whole life, from fading in to being
    // gone.
    model().showToast(QStringLiteral("Moved 15 min later"), 0.3);

    EXPECT_EQ(footer->shownToast(), QStringLiteral("Moved 15 min later"));
    EXPECT_FALSE(footer->buttonRect(PanelFooter::Button::shortcuts).has_value());
    EXPECT_FALSE(footer->keyCapRect().has_value());
    // An empty optional never equals a plain rect, so this also checks that the button is still
    // there.
    EXPECT_EQ(footer->buttonRect(PanelFooter::Button::calendarSet), setButton);
    EXPECT_TRUE(footer->buttonRect(PanelFooter::Button::gear).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return footer->toastOpacity() == 1; }));

    // Expired: the text fades, then "Shortcuts" is back.
    ASSERT_TRUE(test::waitUntil([&] { return !model().toast().has_value(); }));
    // The model drops its toast at once on expiry, but the footer holds on to the text while it
    // fades. That is why there are two waits, first on the model and then on the footer.
    EXPECT_TRUE(footer->shownToast().has_value());
    ASSERT_TRUE(test::waitUntil([&] { return !footer->shownToast().has_value(); }));
    EXPECT_EQ(footer->toastOpacity(), 0);
    EXPECT_TRUE(footer->buttonRect(PanelFooter::Button::shortcuts).has_value());
}

TEST_F(PanelViewTest, EveryToastReadsWholeAtThePanelsWidth) {
    struct Case {
        QString text;
        bool besideTheButtons;
    };
    const Case cases[] = {
        {QStringLiteral("Saved"), true},
        {QStringLiteral("Moved 15 min later"), true},
        {QStringLiteral("Someone else organizes this event. Change it in your calendar app."),
         false},
        {QStringLiteral("Invite 1 of 2. O opens it in your calendar app to reply"), false},
        {QStringLiteral("Press Ctrl+Backspace again to delete \u201CQuarterly planning "
                        "review\u201D"),
         false},
        {QStringLiteral("All-day events move by day (Ctrl+\u2190 Ctrl+\u2192)"), false},
    };
    PanelFooter *footer = view().footer();
    // The same font and size as the footer's, so that widths measured here agree with what is
    // drawn.
    const QFontMetricsF metrics(Fonts::system(PanelFooter::kFontSize));
    // Taken before any toast, because a long one may make the footer taller.
    const int oneLine = footer->height();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        model().showToast(c.text, 3);
        // The footer's height and buttons depend on the toast, so its rects are read only after
        // this.
        settle();
        EXPECT_EQ(footer->shownToast(), c.text);
        // As drawn, wrapped in its room: nothing runs out of it.
        const QRectF room = footer->toastRect();
        // Wraps the text in the room the footer gives it and returns the space it then needs. The
        // small allowances in the checks below are for fractions of a pixel.
        const QRectF drawn = metrics.boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, c.text);
        EXPECT_LE(drawn.right(), room.right() + 0.5);
        EXPECT_LE(drawn.bottom(), footer->height());
        // The footer may grow by one line of text at most, so a toast never takes more than two.
        EXPECT_LE(footer->height(), oneLine + metrics.lineSpacing() + 1);
        // Short ones leave the set and gear buttons; long ones have the width while they show.
        EXPECT_EQ(footer->buttonRect(PanelFooter::Button::calendarSet).has_value(),
                  c.besideTheButtons);
        EXPECT_EQ(footer->buttonRect(PanelFooter::Button::gear).has_value(), c.besideTheButtons);
    }
    // One from the model itself.
    settings().setSets({});
    // With no sets left there is none to activate, so the model puts up a toast of its own. The
    // footer is compared with the model and not with a fixed wording.
    model().activateSet(4);
    settle();
    EXPECT_EQ(footer->shownToast(), model().toast());
}

TEST_F(PanelViewTest, ATooLongToastIsCutInTheMiddleWithinTwoLines) {
    const QString start = QStringLiteral("Press Ctrl+Backspace again to delete");
    const QString end = QStringLiteral("offsite\u201D");
    // Twelve times 16 characters, 192 in all, stand between the start and the end, far more than
    // two lines can hold.
    const QString text = start + QStringLiteral(" \u201C") +
                         QString(QStringLiteral("very long title ")).repeated(12) + end;
    model().showToast(text, 3);
    const std::optional<QString> shown = view().footer()->shownToast();
    ASSERT_TRUE(shown.has_value());
    const qsizetype ellipsis = shown->indexOf(u'\u2026');
    ASSERT_GT(ellipsis, 0) << shown->toStdString();
    // What stands before the ellipsis must be an untouched start of the text and what follows it
    // an untouched end, so only one piece is cut out. The + 1 steps over the ellipsis, a single
    // character.
    EXPECT_TRUE(text.startsWith(shown->left(ellipsis)));
    EXPECT_TRUE(text.endsWith(shown->mid(ellipsis + 1)));
    EXPECT_TRUE(shown->startsWith(start));
    EXPECT_TRUE(shown->endsWith(end));
    const QFontMetricsF metrics(Fonts::system(PanelFooter::kFontSize));
    const QRectF room = view().footer()->toastRect();
    EXPECT_LE(metrics.boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, *shown).height(),
              2 * metrics.lineSpacing() + 1);
}

TEST_F(PanelViewTest, ALongSetNameIsCutBeforeItReachesShortcuts) {
    const CalendarSet set{
        QUuid::createUuid(), QStringLiteral("Family, school, football club and the allotment"), {}};
    settings().setSets({set});
    PanelFooter *footer = view().footer();
    EXPECT_TRUE(footer->shownSetName().endsWith(u'\u2026')) << footer->shownSetName().toStdString();
    // chopped(1) takes off the ellipsis; the rest must be the beginning of the full name.
    EXPECT_TRUE(set.name.startsWith(footer->shownSetName().chopped(1)));
    const QRectF shortcuts = *footer->buttonRect(PanelFooter::Button::shortcuts);
    const QRectF setButton = *footer->buttonRect(PanelFooter::Button::calendarSet);
    const QRectF gear = *footer->buttonRect(PanelFooter::Button::gear);
    const QFontMetricsF metrics(Fonts::system(PanelFooter::kFontSize));
    // "Shortcuts" keeps its whole width, and the three stand apart.
    EXPECT_GE(shortcuts.width(), metrics.horizontalAdvance(QStringLiteral("Shortcuts")));
    EXPECT_LT(shortcuts.right(), setButton.left());
    EXPECT_LT(setButton.right(), gear.left());
    // A short name is shown whole.
    settings().setSets({{QUuid::createUuid(), QStringLiteral("Home"), {}}});
    EXPECT_EQ(footer->shownSetName(), QStringLiteral("Home"));
}

TEST_F(PanelViewTest, TheSetButtonNamesTheActiveSet) {
    // setName() is the whole name, unlike shownSetName(), which is cut to fit. With no sets at all
    // it stands for every calendar.
    settings().setSets({});
    EXPECT_EQ(view().footer()->setName(), QStringLiteral("All calendars"));
    // The ampersand has to come through as it is, though Qt reads one in button and menu texts as
    // the mark of a shortcut letter.
    const CalendarSet work{QUuid::createUuid(), QStringLiteral("Work & Travel"), {}};
    const CalendarSet home{QUuid::createUuid(), QStringLiteral("Home"), {}};
    settings().setSets({work, home});
    settings().setActiveSetID(home.id);
    EXPECT_EQ(view().footer()->setName(), QStringLiteral("Home"));
    // An active identifier that matches no set falls back to the first.
    settings().setActiveSetID(QUuid::createUuid());
    EXPECT_EQ(view().footer()->setName(), QStringLiteral("Work & Travel"));
    EXPECT_EQ(PanelFooter::toolTip(PanelFooter::Button::calendarSet),
              QStringLiteral("Calendar set (1–9)"));
    EXPECT_EQ(PanelFooter::toolTip(PanelFooter::Button::gear),
              QStringLiteral("Settings, Open Calendar, Quit"));
}

TEST_F(PanelViewTest, TheSetMenuSwitchesSets) {
    const CalendarSet first{QUuid::createUuid(), QStringLiteral("First"), {}};
    const CalendarSet second{QUuid::createUuid(), QStringLiteral("Second"), {}};
    settings().setSets({first, second});
    // Kept in a local because item() returns a pointer into the menu; looking in the temporary
    // itself would leave that pointer dangling.
    const StatusMenu menu = view().setMenu();
    const StatusMenuItem *entry = item(menu, QStringLiteral("Second"));
    ASSERT_NE(entry, nullptr);
    entry->action();
    EXPECT_EQ(settings().activeSetID(), second.id);
}

// --- help sheet

TEST_F(PanelViewTest, ShortcutsOpensTheHelpSheetOverTheWholePanel) {
    PanelFooter *footer = view().footer();
    click(footer, footer->buttonRect(PanelFooter::Button::shortcuts)->center());
    ASSERT_TRUE(model().showHelp());
    HelpOverlay *help = view().helpOverlay();
    EXPECT_TRUE(help->isVisibleTo(&view()));
    EXPECT_EQ(help->geometry(), view().rect());
    // Under the border, over everything else.
    const QObjectList &children = view().children();
    // Qt stacks sibling widgets in the order of the children list, so the last child lies on top
    // and a later index lies above an earlier one.
    EXPECT_EQ(children.last(), view().frame());
    EXPECT_GT(children.indexOf(help), children.indexOf(footer));
    // Its "Anywhere" rows show the global shortcuts' own texts.
    EXPECT_EQ(help->sections().last().rows.first().keys, kToggleKeys);
    EXPECT_EQ(help->sections().last().rows.last().keys, kJoinKeys);

    // The sheet scrolls, so its mouse events arrive at the viewport, and the click is sent there.
    click(help->viewport(), help->doneRect().center());
    EXPECT_FALSE(model().showHelp());
    EXPECT_FALSE(help->isVisibleTo(&view()));
}

// --- pixels

TEST_F(PanelViewTest, DrawsTheShadedMiddleInsideARoundedHairlineEdge) {
    for (bool dark : {false, true}) {
        // The second pass reuses the view of the first, so the look has to change in a view that
        // already exists.
        setDark(dark);
        view();
        // Rendered over transparency and not with renderWindow(), whose background would fill the
        // corners and hide that they are clear.
        const QImage image = test::render(*m_window, 1, Qt::transparent);
        const QPoint inMiddle = view().middle()->geometry().center();
        // The shade is translucent, so the colour to expect is the shade laid over the panel's
        // background, give or take a little rounding.
        const QColor shade = m_look.shade();
        EXPECT_TRUE(test::near(test::pixel(image, inMiddle), test::over(shade, background()), 2))
            << ::testing::PrintToString(test::pixel(image, inMiddle));
        // Clear outside the rounded corner; the edge itself is the hairline over the panel.
        EXPECT_EQ(test::pixel(image, {0, 0}).alpha(), 0);
        EXPECT_EQ(test::pixel(image, {view().width() - 1, view().height() - 1}).alpha(), 0);
        // A half-point line covers part of the top row: between the panel and the line.
        const QColor edge = test::pixel(image, {view().width() / 2, 0});
        const QColor line = test::over(m_look.hairlineColor(), background());
        // The edge must differ from the background and be no further from the line's lightness
        // than the background is. With a background of 250 and a line of 220, an edge of 235
        // passes, being 15 away against 30.
        EXPECT_FALSE(test::near(edge, background(), 2)) << ::testing::PrintToString(edge);
        EXPECT_LE(std::abs(edge.lightness() - line.lightness()),
                  std::abs(background().lightness() - line.lightness()));
        // Just inside the edge: the panel's own background.
        EXPECT_TRUE(test::near(test::pixel(image, {view().width() / 2, 3}), background(), 1));
    }
}

} // namespace
