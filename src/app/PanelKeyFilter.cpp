#include "app/PanelKeyFilter.h"

#include "platform/shortcuts/LatinKeys.h"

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
    PanelKey key =
        PanelKey::make(event.key(), event.modifiers(), event.text(), event.nativeScanCode());
    key.autoRepeat = event.isAutoRepeat();
    if (key.baseText.size() == 1 && key.baseText.front().unicode() > 0x7f) {
        if (const auto latin = LatinKeys::ofKey(event.nativeScanCode())) key.latinText = *latin;
    }
    return key;
}

bool PanelKeyFilter::isOwnedWindow(const QWidget *window) const {
    // A menu or a list that drops down takes its own keys: arrows and Return choose there.
    for (const QWidget *w = window; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == m_window) return true;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
    }
    return false;
}

bool PanelKeyFilter::belongsToWindow(QObject *watched) const {
    if (!m_window || !watched) return false;
    if (watched->isWidgetType()) return isOwnedWindow(static_cast<QWidget *>(watched)->window());
    if (!watched->isWindowType()) return false;
    if (watched == m_window->windowHandle()) return true;
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->windowHandle() == watched) return isOwnedWindow(window);
    return false;
}

PanelKeyFilter::KeyDown PanelKeyFilter::KeyDown::of(const QKeyEvent &event) {
    return KeyDown{
        event.key(),       event.modifiers(),   event.nativeScanCode(), event.nativeVirtualKey(),
        event.timestamp(), event.isAutoRepeat()};
}

bool PanelKeyFilter::ask(const QKeyEvent &event) {
    const KeyDown keyDown = KeyDown::of(event);
    if (m_asked && m_asked->keyDown == keyDown) return m_asked->consumed;
    PanelKey key = keyOf(event);
    key.autoRepeat = key.autoRepeat || (m_lastRelease && m_lastRelease->key == event.key() &&
                                        m_lastRelease->timestamp == event.timestamp());
    const bool consumed = m_handler && m_handler(key);
    // Recorded after the handler: one that spins an event loop may have seen other keys,
    // but the next stages to come are this key-down's.
    m_asked = Asked{keyDown, consumed};
    return consumed;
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
        // Two presses sent straight to a widget may carry equal data; a release between
        // them keeps them apart.
        m_asked.reset();
        m_lastRelease = Release{key->key(), key->timestamp()};
        return false;
    }
    // The override travels up from the focus widget, the press from the window to the
    // focus widget and its parents: each stage of one key-down gets the first answer.
    if (!ask(*key)) return false;
    // Accepting the override keeps shortcuts away; the press that follows is swallowed.
    key->accept();
    return true;
}

} // namespace tarvel
