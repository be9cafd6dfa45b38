#include "platform/display/X11Desktop.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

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

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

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
    xcb_flush(c);
}

std::optional<PointerButtons> pointerButtons() {
    xcb_connection_t *c = connection();
    if (!c) return std::nullopt;
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow(c)), nullptr), &std::free);
    if (!reply) return std::nullopt;
    return PointerButtons{(reply->mask & XCB_BUTTON_MASK_1) != 0,
                          (reply->mask & XCB_BUTTON_MASK_3) != 0};
}

std::optional<int> selectRawButtonPresses(bool on) {
    xcb_connection_t *c = connection();
    if (!c) return std::nullopt;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) return std::nullopt;
    const Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr),
        &std::free);
    if (!version || version->major_version < 2) return std::nullopt;
    // Raw events go to the root window only; an empty mask ends them.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    xcb_input_xi_select_events(c, rootWindow(c), 1, &mask.head);
    xcb_flush(c);
    return extension->major_opcode;
}

std::optional<int> rawPressButton(const void *event, int opcode) {
    const auto *generic = static_cast<const xcb_ge_generic_event_t *>(event);
    if ((generic->response_type & 0x7f) != XCB_GE_GENERIC || generic->extension != opcode ||
        generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return std::nullopt;
    return int(static_cast<const xcb_input_raw_button_press_event_t *>(event)->detail);
}

} // namespace tarvel::X11Desktop
