/*
 * Answers from the platform name alone on Wayland, and otherwise asks the X server, screen by
 * screen, whether the compositing selection has an owner.
 */
#include "platform/display/CompositingManager.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarvel {

namespace {

bool selectionOwned(xcb_connection_t *connection, int screen) {
    // The selection a compositing manager holds, one per X screen (EWMH).
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // xcb hands over replies allocated with malloc, so the caller must release them with
    // std::free. Each reply call blocks until the server has answered.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()),
                              nullptr),
        &std::free);
    if (!atom) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    // A selection nobody holds still gets a reply, with XCB_NONE as its owner.
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool compositingManagerRunning() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Platforms other than X11 have no such native interface and end here.
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t *connection = x11->connection();
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    // One composited screen is enough for a yes.
    for (int screen = 0; screen < screens; ++screen)
        if (selectionOwned(connection, screen)) return true;
    return false;
}

} // namespace tarvel
