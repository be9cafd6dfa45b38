/*
 * Sets window hints and reads the pointer over the xcb connection that Qt itself holds. Each
 * public function starts from that connection, which is null when Qt runs on another platform;
 * then nothing is sent.
 */
#include "shell/X11Desktop.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tarvel::X11Desktop {

namespace {

// EWMH: a desktop number that means every desktop.
constexpr quint32 kAllDesktops = 0xFFFFFFFF;

xcb_connection_t *connection() {
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb allocates replies with malloc and leaves them to the caller, hence free as the deleter.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Waits for the server's answer, so each call costs a round trip. The false argument has the atom
// created if it does not exist yet.
xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, false, static_cast<uint16_t>(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootWindow(xcb_connection_t *c) {
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

bool isActive() {
    return connection() != nullptr;
}

void setOnAllDesktops(QWindow *window) {
    xcb_connection_t *c = connection();
    if (!c || !window) return;
    // winId creates the native window if there is none, so the properties have a target before
    // mapping.
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());

    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &kAllDesktops);

    // Qt merges its own states (above, stays on top) into the list when it maps the
    // window, so ours are appended to whatever is there.
    const std::vector<xcb_atom_t> states = {atom(c, "_NET_WM_STATE_STICKY"),
                                            atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                            atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // xcb buffers requests; without the flush they could stay unsent until something else flushes
    // the connection.
    xcb_flush(c);
}

std::optional<PointerButtons> pointerButtons() {
    xcb_connection_t *c = connection();
    if (!c) return std::nullopt;
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow(c)), nullptr), &std::free);
    if (!reply) return std::nullopt;
    // In the core protocol button 1 is the left one and button 3 the right; button 2 is the
    // middle.
    return PointerButtons{(reply->mask & XCB_BUTTON_MASK_1) != 0,
                          (reply->mask & XCB_BUTTON_MASK_3) != 0};
}

} // namespace tarvel::X11Desktop
