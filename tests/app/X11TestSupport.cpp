#include "X11TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarvel::X11Test {

namespace {

xcb_connection_t *connection() {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(const char *name) {
    xcb_connection_t *c = connection();
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_keycode_t keycodeOf(uint32_t keysym) {
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection());
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
    xcb_connection_t *c = connection();
    const xcb_window_t root = type == XCB_MOTION_NOTIFY
                                  ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root
                                  : xcb_window_t(XCB_NONE);
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
    xcb_flush(c);
}

Reply<xcb_get_property_reply_t> property(QWindow *window, const char *name, xcb_atom_t type) {
    xcb_connection_t *c = connection();
    return Reply<xcb_get_property_reply_t>(
        xcb_get_property_reply(
            c, xcb_get_property(c, false, xcb_window_t(window->winId()), atom(name), type, 0, 1024),
            nullptr),
        &std::free);
}

} // namespace

bool waitFor(const std::function<bool()> &condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void wait(int milliseconds) {
    waitFor([] { return false; }, milliseconds);
}

bool available() {
    return connection() != nullptr;
}

void pressKey(uint32_t keysym) {
    fake(XCB_KEY_PRESS, keycodeOf(keysym));
}

void releaseKey(uint32_t keysym) {
    fake(XCB_KEY_RELEASE, keycodeOf(keysym));
}

void tapKey(uint32_t keysym) {
    pressKey(keysym);
    releaseKey(keysym);
}

void movePointer(QPoint globalPosition) {
    fake(XCB_MOTION_NOTIFY, 0, int16_t(globalPosition.x()), int16_t(globalPosition.y()));
}

void pressButton(int button) {
    fake(XCB_BUTTON_PRESS, uint8_t(button));
}

void releaseButton(int button) {
    fake(XCB_BUTTON_RELEASE, uint8_t(button));
}

std::optional<uint32_t> cardinalProperty(QWindow *window, const char *name) {
    const auto reply = property(window, name, XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

QStringList atomListProperty(QWindow *window, const char *name) {
    QStringList names;
    const auto reply = property(window, name, XCB_ATOM_ATOM);
    if (!reply || reply->format != 32) return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    xcb_connection_t *c = connection();
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_atom_name_reply_t> n(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr), &std::free);
        if (n)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(n.get()),
                                             xcb_get_atom_name_name_length(n.get())));
    }
    return names;
}

QString utf8Property(QWindow *window, const char *name) {
    const auto reply = property(window, name, atom("UTF8_STRING"));
    if (!reply || reply->format != 8) return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

} // namespace tarvel::X11Test
