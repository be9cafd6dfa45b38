#include "platform/display/KeyboardHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace tarvel {
namespace {

constexpr uint8_t kEventTypeMask = 0x7f; // the high bit marks events sent by SendEvent

xcb_connection_t *connection() {
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

KeyboardHold::KeyboardHold(QObject *parent)
    : QObject(parent) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kLongestMs);
    connect(&m_timeout, &QTimer::timeout, this, &KeyboardHold::stop);
    if (connection()) qApp->installNativeEventFilter(this);
}

KeyboardHold::~KeyboardHold() {
    stop();
    if (connection()) qApp->removeNativeEventFilter(this);
}

void KeyboardHold::start(QWidget *window) {
    xcb_connection_t *c = connection();
    if (!c || !window || window->isActiveWindow()) return;
    stop();
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (m_endMark == 0) {
        static constexpr char kName[] = "_TARVEL_KEYBOARD_HOLD_END";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr),
            &std::free);
        if (!atom) return;
        m_endMark = atom->atom;
    }
    // Every key comes to us, reported on the root window, until the window has the
    // keyboard; grabbing at the shortcut's key-down, while the server still waits for
    // us, no key typed after it can go to another window.
    const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
        xcb_grab_keyboard_reply(c,
                                xcb_grab_keyboard(c, 0, m_root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) return;
    m_window = window;
    m_windowId = quint32(window->winId()); // the native window exists from here on
    window->installEventFilter(this);
    m_timeout.start();
}

void KeyboardHold::stop() {
    m_timeout.stop();
    if (!m_window) return;
    m_window->removeEventFilter(this);
    m_window = nullptr;
    xcb_connection_t *c = connection();
    if (!c) return;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    // The server sends the mark after every key it reported before letting go.
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = m_windowId;
    mark.type = m_endMark;
    xcb_send_event(c, 0, m_windowId, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&mark));
    xcb_flush(c);
}

bool KeyboardHold::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide))
        stop();
    return QObject::eventFilter(watched, event);
}

bool KeyboardHold::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (m_windowId == 0 || eventType != "xcb_generic_event_t") return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & kEventTypeMask;
    if (type == XCB_CLIENT_MESSAGE) {
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (message->type != m_endMark || message->window != m_windowId) return false;
        if (!m_window) m_windowId = 0; // not when a new hold began meanwhile
        return true;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // Press and release events share one layout.
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    if (key->event != m_root) return false;
    // Qt delivers it as a key of the window, to the window's focus widget.
    key->event = m_windowId;
    key->child = XCB_NONE;
    return false;
}

} // namespace tarvel
