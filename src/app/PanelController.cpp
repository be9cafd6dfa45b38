/*
 * Ties one panel window to the model, the key map and the desktop. toggle() leads to show(), which
 * places the window and starts the outside-click watch; lost focus, a press outside and several
 * commands end in close(), which stamps the time that wouldOpen() checks. Keys run through
 * handleKey(), keyState() and perform(), which changes the model or calls back into the
 * controller. The pinned flag lives in the model and decides whether a press elsewhere or lost
 * focus closes the panel, so setPinned() must keep the window and the watch in step with it.
 */
#include "app/PanelController.h"

#include "app/FloatingPanel.h"
#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/MeetingLinks.h"
#include "core/settings/AppSettings.h"
#include "models/PanelModel.h"
#include "platform/display/OutsideClickWatch.h"
#include "platform/shortcuts/GlobalShortcuts.h"
#include "platform/shortcuts/HotKeyName.h"
#include "platform/statusitem/StatusMenuWidget.h"
#include "platform/workspace/Workspace.h"
#include "views/event/EventViews.h"
#include "views/panel/PanelView.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace tarvel {

namespace {

// Merges the lambdas given to std::visit into one callable. An action type that none of them
// accepts is a compile error, so a new PanelAction alternative needs a handler in perform().
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Returns the screens and sets primary to an index into that list. The index stays 0 when no
// screen matches, and also when the list is empty, so it alone does not prove that a screen
// exists.
QList<PanelPlacement::Screen> currentScreens(qsizetype &primary) {
    QList<PanelPlacement::Screen> screens;
    primary = 0;
    const QScreen *primaryScreen = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The size before the append is the index this screen is about to get: the third screen is
        // reached at size 2.
        if (screen == primaryScreen) primary = screens.size();
        screens.append({screen->geometry(), screen->availableGeometry()});
    }
    return screens;
}

// A path under the home folder as a person types it: "~/.local/share/calendars".
QString typedPath(const QString &path) {
    const QString home = QDir::homePath();
    if (path.isEmpty() || home.isEmpty() || home == u"/") return path;
    if (path == home) return QStringLiteral("~");
    // The slash in the test keeps sibling folders out: with the home "/home/me", "/home/me/cal"
    // becomes "~/cal", while "/home/me2/cal" stays as it is.
    if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
    return path;
}

} // namespace

// openSettings and editSets stay empty here. Calling an empty std::function throws, so the
// commands test each service before using it.
PanelController::Services PanelController::Services::standard() {
    return Services{
        .openSettings = {},
        .quit = [] { QCoreApplication::quit(); },
        .beep = [] { QApplication::beep(); },
        .editSets = {},
    };
}

PanelController::PanelController(PanelModel &model, Workspace &workspace, Services services,
                                 QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_workspace(workspace)
    , m_services(std::move(services))
    , m_panel(new FloatingPanel)
    , m_outsideWatch(
          new OutsideClickWatch([this](QPoint position) { return isOverPanel(position); }, this)) {
    // The view is hosted before the look is applied, so the translucencyChanged connection made in
    // hostView() already exists when applyAppearance() refreshes the panel.
    hostView();
    applyAppearance();
    // The settings are not owned here and may outlive the controller; the QPointer turns a late
    // callback into a no-op.
    m_model.store().settings().setOnLookChange([controller = QPointer<PanelController>(this)] {
        if (controller) controller->applyAppearance();
    });
    m_panel->setKeyHandler([controller = QPointer<PanelController>(this)](const PanelKey &key) {
        return controller && controller->handleKey(key);
    });
    // Lets eventFilter() see the panel's paint events, which start the delayed re-read of the
    // sources.
    m_panel->installEventFilter(this);
    connect(m_panel, &FloatingPanel::deactivated, this, &PanelController::onDeactivated);
    connect(m_outsideWatch, &OutsideClickWatch::pressedOutside, this,
            &PanelController::onPressedOutside);
}

void PanelController::hostView() {
    // Each callback holds this guarded pointer instead of a bare this, so a call made after the
    // controller is gone does nothing.
    const QPointer<PanelController> self(this);
    PanelView::Actions actions{
        .close =
            [self] {
                if (self) self->close();
            },
        .openPrivacySettings =
            [self] {
                if (self) self->openPrivacySettings();
            },
        .calendarFolder = typedPath(m_model.store().eventStore().folder()),
        .showSettings =
            [self] {
                if (self && self->m_services.openSettings) self->m_services.openSettings();
            },
        .editSets =
            [self] {
                if (self && self->m_services.editSets) self->m_services.editSets();
            },
        .appMenu = [self](std::function<void()> beforeAction) -> StatusMenu {
            if (!self) return {};
            // The menu services are read when the menu is built, so a set handed over after the
            // view was created still takes effect.
            return AppMenus::makeAppMenu(std::move(beforeAction), self->m_model.store().settings(),
                                         self->m_appMenuServices);
        },
        .popUpMenu =
            [self](const StatusMenu &menu, QPoint at) {
                // A child of the panel: the panel stays open while its menu has the keyboard.
                if (self && !menu.isEmpty()) makeStatusMenuWidget(menu, self->m_panel)->popup(at);
            },
        .openLink =
            [self](const QUrl &link) {
                if (self) MeetingLinks::open(link, self->m_workspace);
            },
        // The keys as shipped, until the shortcuts themselves are followed.
        .togglePanelKeys = GlobalShortcuts::displayText(HotKeyName::togglePanelDefault),
        .joinNextCallKeys = GlobalShortcuts::displayText(HotKeyName::joinNextCallDefault),
    };
    m_view = new PanelView(m_model, std::move(actions));
    EventViews::install(*m_view);
    m_panel->setContent(m_view);
    // The signal reports later changes only, so the present state is copied once by hand.
    m_view->setCutsCorners(m_panel->isTranslucent());
    connect(m_panel, &FloatingPanel::translucencyChanged, this,
            [this] { m_view->setCutsCorners(m_panel->isTranslucent()); });
}

void PanelController::setAppMenuServices(AppMenus::AppMenuServices services) {
    m_appMenuServices = std::move(services);
}

void PanelController::openPrivacySettings() {
    const QString folder = m_model.store().eventStore().folder();
    // With no folder known nothing is opened, but the panel still closes.
    if (!folder.isEmpty()) m_workspace.openFolder(folder);
    close();
}

void PanelController::followShortcuts(GlobalShortcuts &shortcuts) {
    // Looks up both shortcuts again on each run, whichever of them changed. The guarded pointer
    // covers a shortcuts object that has since been deleted.
    const auto apply = [this, keys = QPointer<GlobalShortcuts>(&shortcuts)] {
        if (!keys) return;
        const auto text = [&](const QString &name) {
            const std::optional<QKeyCombination> combination = keys->shortcut(name);
            return combination ? GlobalShortcuts::displayText(*combination)
                               : QStringLiteral("Not set");
        };
        m_view->setGlobalShortcutTexts(text(HotKeyName::togglePanel),
                                       text(HotKeyName::joinNextCall));
    };
    apply();
    connect(&shortcuts, &GlobalShortcuts::shortcutChanged, this, apply);
}

// The panel was created without a parent, so no QObject parent deletes it; the outside-click watch
// is a child and needs no delete here.
PanelController::~PanelController() {
    delete m_panel;
}

QDateTime PanelController::now() const {
    return m_model.clock().now();
}

bool PanelController::isShown() const {
    return m_panel->isVisible();
}

void PanelController::show(const std::optional<QRect> &statusItem) {
    CalendarStore &store = m_model.store();
    store.refreshAccess();
    store.bump();
    m_model.selectDate(now());
    // Like the platform calendar store's refresh, a re-read of every calendar folder whose
    // changes come back through the store's change notice. It runs once the panel has been
    // drawn, so a large store does not hold back the panel's first frame.
    m_refreshPending = true;
    // Both this timer and the first paint lead to refreshSources(), and the pending flag lets one
    // of them do the work. If the panel paints after 20 ms, the re-read follows that paint, and
    // the timer finds the flag cleared at 500 ms.
    QTimer::singleShot(kRefreshFallback, this, &PanelController::refreshSources);

    qsizetype primary = 0;
    const QList<PanelPlacement::Screen> screens = currentScreens(primary);
    if (const auto placement =
            PanelPlacement::place(m_panel->panelSize(), statusItem, screens, primary)) {
        m_panel->present(*placement);
    } else {
        // No screen to place it on: where it was.
        m_panel->present({m_panel->pos(), m_panel->anchor(), PanelPlacement::Side::below});
    }
    // isOverPanel() counts visible windows only, so the panel is presented before the watch
    // starts.
    if (!m_model.isPinned()) m_outsideWatch->start();
}

void PanelController::refreshSources() {
    // Reads and clears the flag in one step, so further queued calls or the fallback timer return
    // here until the next show() sets it again.
    if (!std::exchange(m_refreshPending, false)) return;
    m_model.store().eventStore().refreshSourcesIfNecessary();
}

bool PanelController::eventFilter(QObject *watched, QEvent *event) {
    // A filter runs before the widget handles the event, so a direct call would do the re-read
    // ahead of the drawing. The queued call runs after control returns to the event loop. Several
    // paints may queue several calls; the flag makes the extra ones harmless.
    if (watched == m_panel && event->type() == QEvent::Paint && m_refreshPending)
        QMetaObject::invokeMethod(this, &PanelController::refreshSources, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void PanelController::close() {
    // Closing a hidden panel must change nothing: a fresh m_lastClosed would lengthen the time in
    // which toggle() refuses to open.
    if (!m_panel->isVisible()) return;
    m_panel->hide();
    m_lastClosed = now();
    m_model.panelClosed();
    // The panel is already hidden, so unpinning here does not restart the watch. An unpinned panel
    // skips this step, which is why the watch is also stopped below.
    if (m_model.isPinned()) setPinned(false);
    m_outsideWatch->stop();
}

void PanelController::toggle(const std::optional<QRect> &statusItem) {
    if (m_panel->isVisible()) {
        close();
        return;
    }
    if (wouldOpen()) show(statusItem);
}

// Before the first close m_lastClosed is invalid and the delay does not apply. After it the limit
// is inclusive: a toggle 80 ms or exactly 250 ms after the close is refused, one at 251 ms opens.
// show() itself does not check this.
bool PanelController::wouldOpen() const {
    return !m_panel->isVisible() &&
           !(m_lastClosed.isValid() &&
             m_lastClosed.msecsTo(now()) <= std::chrono::milliseconds(kReopenDelay).count());
}

// Unpinning a hidden panel leaves the watch off; the next show() starts it.
void PanelController::setPinned(bool pinned) {
    m_model.setPinned(pinned);
    m_panel->setMovable(pinned);
    // A pinned panel ignores clicks elsewhere, so there is nothing to watch for.
    if (pinned)
        m_outsideWatch->stop();
    else if (m_panel->isVisible())
        m_outsideWatch->start();
}

void PanelController::joinNextCall() {
    std::optional<QUrl> target;
    // A closed panel's selection is whatever was left there last time, not a choice.
    if (m_panel->isVisible()) {
        // A selected row without an event, or whose event has no link, leaves the target empty and
        // falls through to the next call.
        if (const auto row = m_model.selectedRow()) {
            if (const EventPtr event = row->event()) target = MeetingLinks::link(*event);
        }
    }
    if (!target) {
        if (const EventPtr next = m_model.store().nextCall(now()))
            target = MeetingLinks::link(*next);
    }
    if (!target) {
        if (m_services.beep) m_services.beep();
        return;
    }
    MeetingLinks::open(*target, m_workspace);
    // This may run while the panel is hidden, where close() returns at once.
    if (!m_model.isPinned()) close();
}

PanelKeyState PanelController::keyState() const {
    const auto row = m_model.selectedRow();
    // Editing in the pop-up counts only while the focus is in a window other than the panel. With
    // the focus back in the panel, or no focused widget at all, the key map sees
    // isEditingInPopover as false.
    const QWidget *focus = QApplication::focusWidget();
    return PanelKeyState{
        .isSearching = m_model.search().isSearching(),
        .isEntering = m_model.entryMode().has_value(),
        .isEditingInPopover = m_model.editingInPopover() && focus && focus->window() != m_panel,
        .hasPopover = m_model.popoverRowID().has_value(),
        .showHelp = m_model.showHelp(),
        .isPinned = m_model.isPinned(),
        .hasSelectedRow = row.has_value(),
        .selectedRowIsReminder = row && row->reminder() != nullptr,
    };
}

bool PanelController::handleKey(const PanelKey &key) {
    // The state is taken afresh for each key, since the command before may have changed it. No
    // matching action returns false, which tells the panel that the key was not consumed.
    const std::optional<PanelAction> action = PanelKeyMap::action(key, keyState());
    if (!action) return false;
    perform(*action);
    return true;
}

void PanelController::perform(const PanelAction &action) {
    using namespace PanelActions;
    PanelModel &m = m_model;
    std::visit(Overloaded{
                   [&](const Quit &) {
                       if (m_services.quit) m_services.quit();
                   },
                   [&](const BeginSearch &) { m.beginSearch(); },
                   [&](const EndSearch &) { m.endSearch(); },
                   [&](const OpenSearchResult &) { m.openSearchResult(); },
                   [&](const MoveSearchSelection &a) { m.search().moveSearchSelection(a.delta); },
                   [&](const CommitEntry &) { m.commitEntry(); },
                   [&](const CancelEntry &) {
                       // Mode and text are cleared together, so the cancelled text is not left in
                       // the model for the next entry.
                       m.setEntryMode(std::nullopt);
                       m.setEntryText(QString());
                   },
                   [&](const MoveSelectedEvent &a) { m.moveSelectedEvent(a.minutes, a.days); },
                   [&](const DeleteSelectedEvent &a) { m.deleteSelectedEvent(!a.repeated); },
                   [&](const SelectToday &) { m.selectDate(now()); },
                   [&](const EditSelectedInPopover &) { m.editSelectedInPopover(); },
                   [&](const BeginEditingSelected &) { m.beginEditingSelected(); },
                   [&](const OpenSettings &) {
                       // A pinned panel stays open beside the settings, unlike the two commands
                       // below that open another application: those close it regardless, and
                       // close() also drops the pin.
                       if (m_services.openSettings) m_services.openSettings();
                       if (!m.isPinned()) close();
                   },
                   [&](const BeginNewEntry &) { m.beginNewEntry(); },
                   [&](const MoveSelection &a) { m.moveSelection(a.delta); },
                   [&](const ToggleDetails &) { m.setShowDetails(!m.showDetails()); },
                   [&](const ClosePopover &) { m.setPopoverRowID(std::nullopt); },
                   [&](const HideHelp &) { m.setShowHelp(false); },
                   [&](const ClosePanel &) { close(); },
                   [&](const StepDate &a) { m.stepDate(a); },
                   [&](const ToggleHelp &) { m.setShowHelp(!m.showHelp()); },
                   [&](const ToggleSelectedReminder &) { m.toggleSelectedReminder(); },
                   [&](const ShowNextInvite &) { m.showNextInvite(); },
                   [&](const ActivateSet &a) { m.activateSet(a.number); },
                   [&](const JoinNextCall &) { joinNextCall(); },
                   [&](const OpenRemindersApp &) {
                       MeetingLinks::openRemindersApp(m_workspace);
                       close();
                   },
                   [&](const OpenInCalendar &) {
                       const auto row = m.selectedRow();
                       // Without a selected row a null event is passed on, so the command still
                       // runs.
                       MeetingLinks::openInCalendar(row ? row->event() : nullptr, m_workspace);
                       close();
                   },
                   [&](const SetPinned &a) { setPinned(a.pinned); },
               },
               action);
}

// Runs once at construction and again at each look change, so translucency is re-evaluated along
// with the mode.
void PanelController::applyAppearance() {
    m_panel->setAppearance(m_model.store().settings().mode());
    m_panel->refreshTranslucency();
}

// Each step goes from a window to the window holding its parent, so a submenu reaches the panel by
// way of its menu. A null window gives false, as when no window of this application is active.
bool PanelController::isPanelOrChild(const QWidget *window) const {
    // A submenu's parent is its menu, itself a window whose parent is the panel: the
    // whole chain up counts.
    for (const QWidget *w = window; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == m_panel) return true;
    return false;
}

// The outside-click watch uses this as its test. Open menus and pop-ups belonging to the panel
// count as part of it even where they reach beyond its edges.
bool PanelController::isOverPanel(QPoint globalPosition) const {
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isPanelOrChild(window) &&
            window->frameGeometry().contains(globalPosition))
            return true;
    }
    return false;
}

void PanelController::onDeactivated() {
    if (m_model.isPinned()) return;
    // Which window takes the keyboard is known only once the activation has been handled.
    QTimer::singleShot(0, this, [this] {
        // The pin is checked again because it may have changed while the call was waiting. Focus
        // that moved to the panel's own menu or pop-up keeps the panel open.
        if (m_model.isPinned() || isPanelOrChild(QApplication::activeWindow())) return;
        close();
    });
}

void PanelController::onPressedOutside() {
    if (!m_model.isPinned()) close();
}

} // namespace tarvel
