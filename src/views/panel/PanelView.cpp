/*
 * Builds the panel's column of parts once and from then on mostly shows and hides them.
 * showParts() decides which parts are visible from the access, search, help and time zone state,
 * and runs again when one of these signals a change or a bar or the results are replaced. Clicks
 * go the other way: they change the model or call a supplied action, which is tested first because
 * it may be empty. Background, help sheet and frame are in no layout, so resizeEvent() sizes them.
 */
#include "views/panel/PanelView.h"

#include "core/calendar/CalendarStore.h"
#include "core/settings/AppSettings.h"
#include "core/text/KeyLabel.h"
#include "models/AppMenus.h"
#include "models/PanelModel.h"
#include "views/common/PanelBackground.h"
#include "views/common/ViewLook.h"
#include "views/event/EventDetailPopover.h"
#include "views/panel/AccessScreen.h"
#include "views/panel/AgendaView.h"
#include "views/panel/MonthGridView.h"
#include "views/panel/PanelFooter.h"
#include "views/panel/PanelFrame.h"
#include "views/panel/PanelHeader.h"
#include "views/panel/TimeZoneBar.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvel {

namespace {

constexpr int kGridSidePadding = 10;
constexpr int kGridBottomPadding = 10;

QString pair(QKeyCombination first, QKeyCombination second) {
    return KeyLabel::text(first) + u' ' + KeyLabel::text(second);
}

QWidget *emptyBox(int height, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setFixedHeight(height);
    return box;
}

} // namespace

// The keys are only named here; nothing in this class handles them, so a changed shortcut needs
// its row changed by hand.
QList<HelpOverlay::Section> PanelView::helpSections(const QString &togglePanelKeys,
                                                    const QString &joinNextCallKeys) {
    using K = QKeyCombination;
    const auto key = [](Qt::Key k) { return KeyLabel::keyName(k); };
    return {
        {QStringLiteral("Navigate"),
         {
             {pair(K(Qt::Key_Left), K(Qt::Key_Right)), QStringLiteral("Previous / next day")},
             {pair(Qt::ALT | Qt::Key_Left, Qt::ALT | Qt::Key_Right),
              QStringLiteral("Previous / next month")},
             {pair(Qt::ALT | Qt::SHIFT | Qt::Key_Left, Qt::ALT | Qt::SHIFT | Qt::Key_Right),
              QStringLiteral("Previous / next year")},
             {pair(Qt::ALT | Qt::Key_Up, Qt::ALT | Qt::Key_Down),
              QStringLiteral("Previous / next week")},
             {QStringLiteral("%1, %2, or %3")
                  .arg(key(Qt::Key_Space), key(Qt::Key_T), KeyLabel::text(Qt::CTRL | Qt::Key_T)),
              QStringLiteral("Today")},
         }},
        {QStringLiteral("Events"),
         {
             {QStringLiteral("%1 or %2").arg(key(Qt::Key_N), key(Qt::Key_Tab)),
              QStringLiteral("New event (type it naturally)")},
             {pair(K(Qt::Key_Up), K(Qt::Key_Down)), QStringLiteral("Select an event")},
             {key(Qt::Key_Return), QStringLiteral("Show details")},
             {key(Qt::Key_E), QStringLiteral("Edit selected event (type it)")},
             {QStringLiteral("Double-click"),
              QStringLiteral("Event pop-up; click it (or %1) to edit fields")
                  .arg(KeyLabel::text(Qt::CTRL | Qt::Key_E))},
             {pair(Qt::CTRL | Qt::Key_Up, Qt::CTRL | Qt::Key_Down),
              QStringLiteral("Move 15 min earlier / later")},
             {pair(Qt::CTRL | Qt::Key_Left, Qt::CTRL | Qt::Key_Right),
              QStringLiteral("Move a day earlier / later")},
             // The same key twice: the second press confirms.
             {pair(Qt::CTRL | Qt::Key_Backspace, Qt::CTRL | Qt::Key_Backspace),
              QStringLiteral("Delete (press twice)")},
             {key(Qt::Key_X), QStringLiteral("Check off selected reminder")},
             {key(Qt::Key_I), QStringLiteral("Next invite waiting for a reply")},
             {key(Qt::Key_J), QStringLiteral("Join call (selected or next)")},
             {key(Qt::Key_O), QStringLiteral("Open in calendar app")},
             {KeyLabel::text(Qt::CTRL | Qt::Key_F),
              QStringLiteral("Find an event (all calendars)")},
         }},
        {QStringLiteral("Panel"),
         {
             {QStringLiteral("%1 \u2013 %2").arg(key(Qt::Key_1), key(Qt::Key_9)),
              QStringLiteral("Switch calendar set")},
             {KeyLabel::text(Qt::CTRL | Qt::Key_Comma), QStringLiteral("Settings")},
             {key(Qt::Key_P), QStringLiteral("Pin on top (drag to move)")},
             {key(Qt::Key_Question), QStringLiteral("This list")},
             {key(Qt::Key_Escape), QStringLiteral("Close")},
             {KeyLabel::text(Qt::CTRL | Qt::Key_Q), QStringLiteral("Quit")},
         }},
        {QStringLiteral("Anywhere"),
         {
             {togglePanelKeys, QStringLiteral("Open / close panel")},
             {joinNextCallKeys, QStringLiteral("Join next call")},
         }},
    };
}

// The note is found by the row's key text, so this must name the same two combinations in the same
// order as the year row of helpSections().
QHash<QString, QString> PanelView::helpToolTips() {
    const QString years =
        pair(Qt::ALT | Qt::SHIFT | Qt::Key_Left, Qt::ALT | Qt::SHIFT | Qt::Key_Right);
    return {{years, QStringLiteral("Some window managers take these keys, openbox as shipped "
                                   "among them (it moves the window to another desktop); free "
                                   "them in its key settings to use them here.")}};
}

// Rebuilds the whole table to renew two rows. The texts in m_actions stay as they were at
// construction; nothing reads them after the constructor.
void PanelView::setGlobalShortcutTexts(const QString &togglePanelKeys,
                                       const QString &joinNextCallKeys) {
    m_help->setSections(helpSections(togglePanelKeys, joinNextCallKeys));
}

// The callbacks are in m_actions from here on, the parameter having been moved from. showParts()
// comes last because it uses the parts without checking that they exist; only the two bars may be
// null.
PanelView::PanelView(PanelModel &model, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(std::move(actions)) {
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_NoSystemBackground);
    m_background = new PanelBackground(false, this);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_topBar = new QWidget(this);
    m_topBarLayout = new QVBoxLayout(m_topBar);
    m_topBarLayout->setContentsMargins(0, 0, 0, 0);
    m_topBarLayout->setSpacing(0);
    stack->addWidget(m_topBar);

    m_header = new PanelHeader(model, this);
    stack->addWidget(m_header);

    auto *gridBox = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->setContentsMargins(kGridSidePadding, 0, kGridSidePadding, kGridBottomPadding);
    m_grid = new MonthGridView(model, gridBox);
    gridLayout->addWidget(m_grid);
    stack->addWidget(gridBox);

    m_middle = new QWidget(this);
    m_middle->installEventFilter(this);
    m_middleLayout = new QVBoxLayout(m_middle);
    m_middleLayout->setContentsMargins(0, 0, 0, 0);
    m_middleLayout->setSpacing(0);
    auto *agenda = new AgendaView(model, m_middle);
    connect(agenda, &AgendaView::joinRequested, this, [this](const QUrl &link) {
        if (m_actions.openLink) m_actions.openLink(link);
    });
    agenda->setPopoverContentFactory([this](const EventPtr &event, PanelModel &model) {
        return new EventDetailPopover(event, model, [this](const QUrl &link) {
            if (m_actions.openLink) m_actions.openLink(link);
        });
    });
    m_agenda = agenda;
    // Holds the place until setSearchResults() brings the real view. showParts() uses the pointer
    // unchecked, and the box has the results' height, so a search begun before then still gives a
    // middle of 264.
    m_searchResults = emptyBox(kMiddleHeight, m_middle);
    m_requestScreen = new AccessScreen(AccessScreen::Kind::request, m_middle);
    m_deniedScreen = new AccessScreen(AccessScreen::Kind::denied, m_middle);
    m_deniedScreen->setFolder(m_actions.calendarFolder);
    // The order fixes the layout indexes: agenda 0, search results 1, then the two access screens.
    // setSearchResults() relies on the 1. The casts give the list a single element type.
    for (QWidget *part : {m_agenda, m_searchResults, static_cast<QWidget *>(m_requestScreen),
                          static_cast<QWidget *>(m_deniedScreen)})
        m_middleLayout->addWidget(part);
    stack->addWidget(m_middle);

    m_zoneBar = new TimeZoneBar(model, this);
    stack->addWidget(m_zoneBar);
    m_footer = new PanelFooter(model, this);
    stack->addWidget(m_footer);

    // Closing the sheet only clears the model's flag; showHelpChanged then has showParts() hide
    // it.
    m_help =
        new HelpOverlay([model = &m_model] { model->setShowHelp(false); },
                        helpSections(m_actions.togglePanelKeys, m_actions.joinNextCallKeys), this);
    m_help->setRowToolTips(helpToolTips());
    m_frame = new PanelFrame(this);

    connect(m_requestScreen, &AccessScreen::buttonClicked, this, &PanelView::requestCalendarAccess);
    connect(m_deniedScreen, &AccessScreen::buttonClicked, this, &PanelView::openPrivacySettings);
    connect(m_footer, &PanelFooter::shortcutsClicked, this, &PanelView::toggleHelp);
    connect(m_footer, &PanelFooter::setMenuRequested, this, [this](QPoint at) {
        if (m_actions.popUpMenu) m_actions.popUpMenu(setMenu(), at);
    });
    connect(m_footer, &PanelFooter::appMenuRequested, this, [this](QPoint at) {
        if (m_actions.popUpMenu) m_actions.popUpMenu(appMenu(), at);
    });

    // A new condition in showParts() needs a connection here, or the parts stay as they were until
    // one of these signals comes.
    CalendarStore &store = model.store();
    connect(&store, &CalendarStore::accessChanged, this, &PanelView::showParts);
    connect(&model.search(), &SearchModel::isSearchingChanged, this, &PanelView::showParts);
    connect(&model, &PanelModel::showHelpChanged, this, &PanelView::showParts);
    connect(&store.settings(), &AppSettings::timeZoneIDsChanged, this, &PanelView::showParts);
    showParts();
}

PanelView::~PanelView() = default;

void PanelView::showParts() {
    const bool granted = m_model.store().access() == CalendarStore::Access::granted;
    const bool searching = m_model.search().isSearching();

    // The chosen bar may be null. Searching without a search bar, for example, hides the entry bar
    // and then the whole top bar.
    QWidget *bar = searching ? m_searchBar : m_entryBar;
    for (QWidget *candidate : {m_entryBar, m_searchBar})
        if (candidate) candidate->setVisible(candidate == bar && granted);
    m_topBar->setVisible(granted && bar);

    const CalendarStore::Access access = m_model.store().access();
    // At most one of these four is visible. A search wins over every access state; otherwise
    // access picks the agenda or a screen. Denied access without a search, for example, shows only
    // m_deniedScreen.
    m_searchResults->setVisible(searching);
    m_agenda->setVisible(!searching && access == CalendarStore::Access::granted);
    m_requestScreen->setVisible(!searching && access == CalendarStore::Access::notDetermined);
    m_deniedScreen->setVisible(!searching && access == CalendarStore::Access::denied);

    m_zoneBar->setVisible(granted && !m_model.store().settings().timeZoneIDs().isEmpty());

    m_help->setVisible(m_model.showHelp());
    // Raised in this order so that the frame ends on top; the other way round the help sheet would
    // cover the border and the rounded corners.
    m_help->raise();
    m_frame->raise();
}

// The slot is a reference, so the member itself is updated before showParts() reads it. The widget
// already in place must be left alone, or it would be deleted and then inserted. Null empties the
// slot. Deleting the old widget also takes it out of its layout, and insertWidget() gives the new
// one a parent, and so an owner.
void PanelView::replaceSlot(QWidget *&slot, QWidget *widget, QVBoxLayout *layout, int index) {
    if (widget == slot) return;
    delete slot;
    slot = widget;
    if (slot) layout->insertWidget(index, slot);
    showParts();
}

void PanelView::setEntryBar(QWidget *bar) {
    replaceSlot(m_entryBar, bar, m_topBarLayout, 0);
}

void PanelView::setSearchBar(QWidget *bar) {
    replaceSlot(m_searchBar, bar, m_topBarLayout, m_topBarLayout->count());
}

// Unlike the bars, this slot may not be emptied, since showParts() uses it unchecked. With the old
// view deleted, agenda and access screens are at 0, 1 and 2; inserting at 1 puts the new one back
// after the agenda.
void PanelView::setSearchResults(QWidget *results) {
    Q_ASSERT(results);
    replaceSlot(m_searchResults, results, m_middleLayout, 1);
}

void PanelView::setCutsCorners(bool cuts) {
    m_frame->setCutsCorners(cuts);
}

void PanelView::toggleHelp() {
    m_model.setShowHelp(!m_model.showHelp());
}

void PanelView::requestCalendarAccess() {
    m_model.store().requestAccess();
}

void PanelView::openPrivacySettings() {
    if (m_actions.openPrivacySettings) m_actions.openPrivacySettings();
    // Also when pinned: the user is off to change a setting elsewhere.
    if (m_actions.close) m_actions.close();
}

void PanelView::closeUnlessPinned() {
    if (!m_model.isPinned() && m_actions.close) m_actions.close();
}

void PanelView::editSets() {
    closeUnlessPinned();
    if (m_actions.editSets) m_actions.editSets();
}

// The menu's callbacks can outlive the view, so they hold a QPointer and do nothing once it is
// gone.
StatusMenu PanelView::setMenu() {
    const QPointer<PanelView> view(this);
    return AppMenus::makeSetMenu(
        m_model.store().settings(),
        [view](int number) {
            if (view) view->m_model.activateSet(number);
        },
        [view] {
            if (view) view->editSets();
        });
}

// Without a supplied builder the result is an empty menu. The builder is handed the closing step
// as a callback, which leaves a pinned panel open.
StatusMenu PanelView::appMenu() {
    if (!m_actions.appMenu) return {};
    const QPointer<PanelView> view(this);
    return m_actions.appMenu([view] {
        if (view) view->closeUnlessPinned();
    });
}

// The height comes from the layout, where hidden parts take no room, so it changes with what
// showParts() shows. Help sheet and frame are in no layout and do not count.
QSize PanelView::sizeHint() const {
    return {kWidth, QWidget::sizeHint().height()};
}

// Runs before m_middle handles its own paint event. The base call returns false, so the event goes
// on as usual, and the children are painted afterwards, above the shade.
bool PanelView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_middle && event->type() == QEvent::Paint) {
        QPainter painter(m_middle);
        painter.fillRect(m_middle->rect(), ViewLook::of(this).shade());
    }
    return QWidget::eventFilter(watched, event);
}

// The pointers need no check: Qt holds back a hidden widget's resize event until it is shown, and
// by then the constructor has set them. lower() keeps the background beneath the parts.
void PanelView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_background->lower();
    m_help->setGeometry(rect());
    m_frame->setGeometry(rect());
}

} // namespace tarvel
