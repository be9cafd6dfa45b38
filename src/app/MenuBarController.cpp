#include "app/MenuBarController.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/MeetingLinks.h"
#include "core/look/Theme.h"
#include "core/settings/AppSettings.h"
#include "models/MenuBarContent.h"
#include "platform/appearance/SystemAppearance.h"
#include "platform/power/SleepMonitor.h"
#include "platform/statusitem/StatusItem.h"
#include "views/common/MenuBarIcon.h"
#include "views/common/QtColors.h"

#include <QTimer>

namespace tarvel {
namespace {

std::optional<MenuBarHeadline> headlineOf(const std::optional<CalendarStore::Headline> &h) {
    if (!h || !h->event) return std::nullopt;
    return MenuBarHeadline{h->kind == CalendarStore::Headline::Kind::now
                               ? MenuBarHeadline::Kind::now
                               : MenuBarHeadline::Kind::next,
                           h->event->title(), h->event->startDate(), h->event->endDate()};
}

StatusIcon iconOf(const MenuBarDisplay &display) {
    switch (display.image) {
    case MenuBarDisplay::Image::none:
        // Most trays (Plasma, waybar, XEmbed) show no label: an item without an image
        // would be an empty slot there, so the calendar symbol stands in.
        return MenuBarIcon::calendarSymbol().value_or(StatusIcon());
    case MenuBarDisplay::Image::videoCall:
        return MenuBarIcon::videoCall().value_or(StatusIcon());
    case MenuBarDisplay::Image::calendarSymbol:
        return MenuBarIcon::calendarSymbol().value_or(StatusIcon());
    case MenuBarDisplay::Image::dateIcon:
        return MenuBarIcon::dateIcon(display.day);
    }
    return {};
}

} // namespace

MenuBarController::MenuBarController(CalendarStore &store, std::unique_ptr<StatusItem> item,
                                     const Clock &clock, ClickHandler onClick,
                                     AppMenus::AppMenuServices menuServices,
                                     SleepMonitor *sleepMonitor, const SystemAppearance *appearance,
                                     QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_item(std::move(item))
    , m_clock(clock)
    , m_onClick(std::move(onClick))
    , m_menuServices(std::move(menuServices))
    , m_appearance(appearance)
    , m_timer(new QTimer(this)) {
    Q_ASSERT(m_item);
    // Single-shot and re-armed from the clock at every render, so the tick stays on the
    // whole minute however long a render or a sleep took. A coarse timer may fire early.
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MenuBarController::update);

    m_item->setMenuProvider([controller = QPointer<MenuBarController>(this)] {
        return controller ? controller->appMenu() : StatusMenu();
    });
    connect(m_item.get(), &StatusItem::clicked, this, &MenuBarController::onClicked);

    update();

    m_store.addListener([controller = QPointer<MenuBarController>(this)] {
        if (controller) controller->update();
    });
    if (sleepMonitor) {
        connect(sleepMonitor, &SleepMonitor::woke, this, &MenuBarController::update);
        // A clock set by hand moves the next whole minute as much as a sleep does.
        connect(sleepMonitor, &SleepMonitor::clockChanged, this, &MenuBarController::update);
    }
    // The urgent tint follows the desktop's light or dark appearance.
    if (appearance)
        connect(appearance, &SystemAppearance::prefersDarkChanged, this,
                &MenuBarController::update);
}

MenuBarController::~MenuBarController() = default;

std::chrono::milliseconds MenuBarController::nextTickIn() const {
    return std::chrono::milliseconds(m_timer->isActive() ? m_timer->remainingTime() : -1);
}

bool MenuBarController::isDark() const {
    return m_appearance && m_appearance->prefersDark();
}

void MenuBarController::update() {
    const QDateTime now = m_clock.now();
    const std::optional<CalendarStore::Headline> found = m_store.menuBarEvent(now);
    const std::optional<MenuBarHeadline> headline = headlineOf(found);
    const bool hasLink = found && found->event && MeetingLinks::link(*found->event).has_value();
    const MenuBarDisplay display = MenuBarContent::display(
        m_store.settings().menuBarStyle(), headline, hasLink, now, m_store.userCalendar());

    const std::optional<QColor> tint =
        display.urgent ? std::optional(QtColors::toQColor(Theme::urgentTint(isDark())))
                       : std::nullopt;
    m_item->setToolTip(display.toolTip);
    m_item->setImage(iconOf(display), tint);
    m_item->setTitle(display.title, display.imageOnly ? std::nullopt : tint);
    armTimer(now);
}

void MenuBarController::armTimer(const QDateTime &now) {
    m_timer->start(
        static_cast<int>(MenuBarContent::msecsToNextMinute(now, m_store.userCalendar())));
}

StatusMenu MenuBarController::appMenu() const {
    return AppMenus::makeAppMenu({}, m_store.settings(), m_menuServices);
}

void MenuBarController::onClicked(const StatusItemClick &click) {
    // Control-click on the original platform; on Linux Super is that key, and window
    // managers often keep Super-clicks for themselves, so Ctrl counts too.
    const bool wantsMenu = click.button == Qt::RightButton ||
                           click.modifiers.testAnyFlags(Qt::MetaModifier | Qt::ControlModifier);
    if (!wantsMenu) {
        if (m_onClick) m_onClick(m_item->buttonGeometry());
        return;
    }
    const std::optional<QRect> button = m_item->buttonGeometry();
    const QPoint at = button && button->height() > 1
                          ? button->bottomLeft() + QPoint(0, 1 + kMenuOffset)
                          : click.point;
    m_item->popUpMenu(appMenu(), at);
}

} // namespace tarvel
