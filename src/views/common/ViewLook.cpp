/*
 * Holds a look and an appearance, resolves colours from them and repaints the widgets that draw
 * with them. Widgets find their look through of(), which climbs the parents to an attached one and
 * falls back to shared(). Setters that change something go through notify(), which drops the
 * cached colours, emits changed() and then repaints.
 */
#include "views/common/ViewLook.h"

#include "views/common/QtColors.h"

#include <QApplication>
#include <QWidget>

namespace tarvel {

namespace {

constexpr char kAttachedProperty[] = "_tarvel_viewLook";

// A widget without the property yields an invalid variant, hence a null pointer.
ViewLook *attachedTo(const QWidget *widget) {
    return qobject_cast<ViewLook *>(widget->property(kAttachedProperty).value<QObject *>());
}

void repaintTree(QWidget *root) {
    root->update();
    // The search is recursive and includes child windows such as dialogs, which updating the root
    // would not repaint.
    for (QWidget *child : root->findChildren<QWidget *>())
        child->update();
}

} // namespace

ViewLook::ViewLook(QObject *parent)
    : QObject(parent) {}

ViewLook::~ViewLook() {
    // The property holds a raw pointer, so it must not outlive this object. A window that has
    // since been given another look keeps that one.
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        if (window && attachedTo(window) == this)
            window->setProperty(kAttachedProperty, QVariant());
}

ViewLook &ViewLook::shared() {
    // The application owns the instance and deletes it; the QPointer then turns null, and a later
    // call makes a new one.
    static QPointer<ViewLook> instance;
    if (!instance) instance = new ViewLook(qApp);
    return *instance;
}

ViewLook &ViewLook::of(const QWidget *widget) {
    // The nearest attached look wins, and parentWidget() also leads from a dialog to its owner. A
    // null widget gets shared().
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (ViewLook *attached = attachedTo(w)) return *attached;
    return shared();
}

void ViewLook::attach(QWidget *window) {
    Q_ASSERT(window);
    window->setProperty(kAttachedProperty, QVariant::fromValue<QObject *>(this));
    m_windows.removeAll(nullptr);
    if (!m_windows.contains(window)) m_windows.append(window);
    repaintTree(window);
}

void ViewLook::setLook(const Look &look) {
    if (look == m_look) return;
    m_look = look;
    notify();
}

void ViewLook::setDark(bool dark) {
    if (dark == m_dark) return;
    m_dark = dark;
    notify();
}

void ViewLook::notify() {
    // The caches go before the signal, because slots may ask for colours at once and would get the
    // old ones.
    m_colors.reset();
    m_calendarColors.clear();
    emit changed();
    if (this == &shared()) {
        // The shared look has no list of the windows that fall back to it, so it asks each
        // top-level widget which look it resolves to.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (&of(window) == this) repaintTree(window);
        return;
    }
    m_windows.removeAll(nullptr);
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        repaintTree(window);
}

LookColors ViewLook::colors() const {
    if (!m_colors) m_colors = Theme::colors(m_look, m_dark);
    return *m_colors;
}

QColor ViewLook::color(Theme::Picker picker) const {
    // Resolved on first use after a change, then reused until notify() clears it.
    if (!m_colors) m_colors = Theme::colors(m_look, m_dark);
    return QtColors::toQColor((*m_colors).*picker);
}

QColor ViewLook::hairlineColor() const {
    return QtColors::toQColor(Theme::hairlineColor(m_look, m_dark));
}

qreal ViewLook::hairlineThickness() const {
    return Theme::hairlineThickness(m_look);
}

QColor ViewLook::subtleFill() const {
    return QtColors::toQColor(Theme::subtleFill(m_look, m_dark));
}

QColor ViewLook::panelBackgroundColor() const {
    return QtColors::toQColor(Theme::panelBackgroundColor(m_look, m_dark));
}

QColor ViewLook::shade() const {
    return QtColors::toQColor(Theme::shade(m_dark));
}

QColor ViewLook::urgentTint() const {
    return QtColors::toQColor(Theme::urgentTint(m_dark));
}

QColor ViewLook::calendarColor(const std::optional<RGB> &color) const {
    return QtColors::toQColor(Theme::calendarColor(m_look, color, m_dark));
}

QColor ViewLook::calendarColor(const QString &hex) const {
    // Keyed by the text as given, so two spellings of one colour take two entries. The results
    // depend on look and appearance, which is why notify() empties the table.
    auto it = m_calendarColors.constFind(hex);
    if (it == m_calendarColors.constEnd())
        it = m_calendarColors.insert(hex, calendarColor(RGB::initHex(hex)));
    return *it;
}

QColor ViewLook::readable(const RGB &color) const {
    return QtColors::toQColor(Theme::readable(m_look, color, m_dark));
}

} // namespace tarvel
