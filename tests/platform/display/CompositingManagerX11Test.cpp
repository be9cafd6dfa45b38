#include "platform/display/CompositingManager.h"

#include <QGuiApplication>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace tarvel {
namespace {

// Takes the compositing manager's selection the way a compositor does, for the test's
// lifetime, with a window of its own.
class FakeCompositor {
public:
    explicit FakeCompositor(xcb_connection_t *connection)
        : m_connection(connection)
        , m_window(xcb_generate_id(connection)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, 13, "_NET_WM_CM_S0"), nullptr);
        xcb_set_selection_owner(connection, m_window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(connection);
    }
    ~FakeCompositor() {
        xcb_destroy_window(m_connection, m_window); // gives the selection up
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
};

TEST(CompositingManagerX11Test, FollowsTheSelectionOwner) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) GTEST_SKIP() << "needs the xcb platform";
    // The test server runs a window manager without compositing.
    ASSERT_FALSE(compositingManagerRunning());
    {
        FakeCompositor compositor(x11->connection());
        EXPECT_TRUE(compositingManagerRunning());
    }
    EXPECT_FALSE(compositingManagerRunning());
}

} // namespace
} // namespace tarvel
