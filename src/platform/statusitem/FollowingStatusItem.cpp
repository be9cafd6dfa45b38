/*
 * Keeps one status item visible by switching between two backends. The notifier lives as long as
 * this object and gets every value; fallBack adds a tray icon when the notifier reports no
 * watcher, and shownChanged drops it once a watcher accepts the notifier. Setters store each value
 * first, so a tray icon made later starts with the current state.
 */
#include "platform/statusitem/FollowingStatusItem.h"

#include "platform/statusitem/QtTrayStatusItem.h"
#include "platform/statusitem/StatusNotifierItem.h"

namespace tarvel {

FollowingStatusItem::FollowingStatusItem(QDBusConnection bus, QObject *parent, QString iconFolder)
    : StatusItem(parent)
    , m_notifier(new StatusNotifierItem(std::move(bus), this, std::move(iconFolder))) {
    connect(m_notifier, &StatusItem::clicked, this, &StatusItem::clicked);
    connect(m_notifier, &StatusNotifierItem::shownChanged, this, [this](bool shown) {
        // Two icons of one program would show where a host takes both kinds.
        if (shown) m_tray.reset();
    });
    // The notifier emits this after its shown state has turned false, so the isShown() test in
    // fallBack does not block the replacement.
    connect(m_notifier, &StatusNotifierItem::watcherMissing, this, &FollowingStatusItem::fallBack);
}

// Defined here because deleting m_tray needs the complete QtTrayStatusItem, which the header only
// declares.
FollowingStatusItem::~FollowingStatusItem() = default;

void FollowingStatusItem::fallBack() {
    // Qt decides once per process, when its first tray icon is made, whether its icons
    // are StatusNotifierItems themselves: made only while no watcher runs, it is XEmbed.
    if (m_tray || m_notifier->isShown()) return;
    m_tray = std::make_unique<QtTrayStatusItem>();
    connect(m_tray.get(), &StatusItem::clicked, this, &StatusItem::clicked);
    m_tray->setTitle(m_title, m_titleColour);
    m_tray->setImage(m_image, m_tint);
    m_tray->setToolTip(m_toolTip);
    m_tray->setMenuProvider(m_menuProvider);
}

void FollowingStatusItem::setTitle(const QString &title, std::optional<QColor> colour) {
    m_title = title;
    m_titleColour = colour;
    m_notifier->setTitle(title, colour);
    if (m_tray) m_tray->setTitle(title, colour);
}

void FollowingStatusItem::setImage(const StatusIcon &icon, std::optional<QColor> tint) {
    m_image = icon;
    m_tint = tint;
    m_notifier->setImage(icon, tint);
    if (m_tray) m_tray->setImage(icon, tint);
}

void FollowingStatusItem::setToolTip(const QString &text) {
    m_toolTip = text;
    m_notifier->setToolTip(text);
    if (m_tray) m_tray->setToolTip(text);
}

void FollowingStatusItem::setMenuProvider(MenuProvider provider) {
    // Copied twice, since the stored provider must outlive any one tray icon; only the last use
    // may move.
    m_menuProvider = provider;
    m_notifier->setMenuProvider(provider);
    if (m_tray) m_tray->setMenuProvider(std::move(provider));
}

void FollowingStatusItem::popUpMenu(const StatusMenu &menu, QPoint globalPoint) {
    // Works while the tray icon stands in too: the notifier opens its own widget, without the
    // host.
    m_notifier->popUpMenu(menu, globalPoint);
}

std::optional<QRect> FollowingStatusItem::buttonGeometry() const {
    return m_tray ? m_tray->buttonGeometry() : m_notifier->buttonGeometry();
}

bool FollowingStatusItem::isShown() const {
    return m_notifier->isShown() || (m_tray && m_tray->isShown());
}

} // namespace tarvel
