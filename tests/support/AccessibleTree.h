#pragma once

// Walks a window's accessible tree as a screen reader does, from the interfaces Qt (and the
// views' own) give.

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tarvel::test {

// Qt passes accessibility events on, and keeps item views' interfaces in step with their
// models, only while a client listens. On X11 the AT-SPI bridge listens once the session's
// accessibility bus is up, as a desktop with assistive technology starts it; the test
// program sets QT_LINUX_ACCESSIBILITY_ALWAYS_ON before its application starts.
inline bool switchOnAccessibility() {
    QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
    QDeadlineTimer deadline(10000);
    while (!QAccessible::isActive() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return QAccessible::isActive();
}

inline void walkAccessible(QAccessibleInterface *node,
                           const std::function<void(QAccessibleInterface *)> &visit,
                           QSet<QAccessibleInterface *> *seen = nullptr) {
    QSet<QAccessibleInterface *> own;
    if (!seen) seen = &own;
    if (!node || seen->contains(node)) return;
    seen->insert(node);
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walkAccessible(node->child(i), visit, seen);
}

// The controls a person can use that say nothing of what they are: shown, interactive,
// without a name. Each as "role at class".
inline QStringList unnamedControls(QWidget *root) {
    static const QSet<QAccessible::Role> controls{
        QAccessible::Button,       QAccessible::CheckBox,   QAccessible::RadioButton,
        QAccessible::ComboBox,     QAccessible::Slider,     QAccessible::SpinBox,
        QAccessible::EditableText, QAccessible::ButtonMenu, QAccessible::PageTab,
        QAccessible::ListItem,     QAccessible::Cell};
    QStringList found;
    walkAccessible(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface *node) {
        const QAccessible::State state = node->state();
        if (state.invisible || !controls.contains(node->role())) return;
        if (!node->text(QAccessible::Name).trimmed().isEmpty()) return;
        QObject *object = node->object();
        found.append(
            QStringLiteral("%1 at %2")
                .arg(int(node->role()), 0, 16)
                .arg(object ? QString::fromLatin1(object->metaObject()->className()) + u' ' +
                                  object->objectName()
                            : QStringLiteral("an item of ") +
                                  (node->parent() && node->parent()->object()
                                       ? QString::fromLatin1(
                                             node->parent()->object()->metaObject()->className())
                                       : QStringLiteral("?"))));
    });
    return found;
}

} // namespace tarvel::test
