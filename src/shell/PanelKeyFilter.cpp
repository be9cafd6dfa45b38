#include "shell/PanelKeyFilter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace tarvel {

namespace {

// Modifier and lock keys alone are no key-down of a command: the map never sees them.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

PanelKeyFilter::PanelKeyFilter(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

PanelKeyFilter::~PanelKeyFilter() {
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

PanelKey PanelKeyFilter::keyOf(const QKeyEvent &event) {
    return PanelKey::make(event.key(), event.modifiers(), event.text(), event.nativeScanCode());
}

bool PanelKeyFilter::belongsToWindow(QObject *watched) const {
    if (!m_window || !watched) return false;
    if (watched->isWindowType()) return watched == m_window->windowHandle();
    if (watched->isWidgetType()) return static_cast<QWidget *>(watched)->window() == m_window;
    return false;
}

bool PanelKeyFilter::isPressOfAsked(const QKeyEvent &press) const {
    if (!m_asked) return false;
    if (m_asked->press) return m_asked->press == &press;
    return press.key() == m_asked->key && press.modifiers() == m_asked->modifiers &&
           press.nativeScanCode() == m_asked->scanCode && press.timestamp() == m_asked->timestamp;
}

PanelKeyFilter::Asked PanelKeyFilter::askFresh(const QKeyEvent &event, const QEvent *override,
                                               const QEvent *press) {
    Asked asked{override,          press, event.key(), event.modifiers(), event.nativeScanCode(),
                event.timestamp(), false};
    // Built before the handler runs: the handler may spin an event loop that resets m_asked.
    asked.consumed = m_handler && m_handler(keyOf(event));
    return asked;
}

bool PanelKeyFilter::isComposing() const {
    return m_composing && m_composing == QApplication::focusObject();
}

bool PanelKeyFilter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::InputMethod && belongsToWindow(watched)) {
        const bool composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        m_composing = composing ? watched : nullptr;
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!belongsToWindow(watched)) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (isModifierKey(key->key())) return false;
    if (isComposing()) {
        m_asked.reset();
        return false;
    }

    if (type == QEvent::KeyRelease) {
        m_asked.reset();
        return false;
    }

    if (type == QEvent::ShortcutOverride) {
        // The same override travels up from the focus widget to its parents.
        if (!m_asked || m_asked->override != event) m_asked = askFresh(*key, event, nullptr);
        if (!m_asked->consumed) return false;
        // Accepting the override keeps shortcuts away; the press that follows is swallowed.
        key->accept();
        return true;
    }

    if (isPressOfAsked(*key)) {
        m_asked->press = event;
    } else {
        // A press without an override before it (sent straight to a widget).
        m_asked = askFresh(*key, nullptr, event);
    }
    if (!m_asked->consumed) return false;
    key->accept();
    return true;
}

} // namespace tarvel
