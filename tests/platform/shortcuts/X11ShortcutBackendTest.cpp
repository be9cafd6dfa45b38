/*
 * Runs the real X11 backend under GlobalShortcuts against a live X server. A second X connection
 * plays the keyboard and a rival program: it injects keys through XTest, grabs keys and edits the
 * keymap. Injected input travels through the server to the backend's grab and reaches the handlers
 * only while Qt's event loop runs, so each check of a key's effect first processes events. The
 * application has to run on the xcb platform.
 */
#include "platform/shortcuts/X11ShortcutBackend.h"
#include "platform/shortcuts/GlobalShortcuts.h"
#include "platform/shortcuts/HotKeyName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QThread>
#include <gtest/gtest.h>

#include "MapStorage.h"
#include "WaitUntil.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace tarvel {
namespace {

constexpr quint32 kControlL = 0xffe3, kAltL = 0xffe9, kNumLock = 0xff7f;

using test::MapStorage;

// Runs for the full time, for checks that something does not happen, where there is no condition
// to wait for.
void processEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

using test::waitUntil;

// A second X client: presses keys through XTest and grabs keys as another program would.
class OtherClient {
public:
    // A null display name means the DISPLAY variable. The connection is separate from Qt's, so the
    // server treats the two as different clients, whose grabs can conflict.
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() {
        // The keymap belongs to the server and outlives this client, so it has to be put back
        // while the connection is still open.
        restoreMapping();
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t keycode(quint32 keysym) const {
        // The list is allocated by the library and may be null. Only its first code is used, and 0
        // stands for a symbol that no key has.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    void key(quint32 keysym, bool down) {
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym),
                            XCB_CURRENT_TIME, m_root, 0, 0, 0);
        sync();
    }

    void tap(quint32 keysym) {
        key(keysym, true);
        key(keysym, false);
    }

    // Whether this client could grab the keys (false when someone else holds them).
    bool grab(quint32 keysym, uint16_t modifiers) {
        const auto cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode(keysym),
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's verdict, so the result is final on return. A grab of the same key
        // and modifiers by another client gives an error; null means that the grab succeeded.
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    // Gives an unused keycode the symbol as well, as a keyboard layout change would;
    // answers the keycode, 0 when none is free.
    xcb_keycode_t addKeycodeFor(quint32 keysym) {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        // Both ends count: key codes 8 to 255 give 248 rows.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        if (!mapping) return 0;
        const int perKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        xcb_keycode_t free = 0;
        // Goes from the highest key code down and stops at the first row with no symbols. With 248
        // rows of 7 symbols, row 247 covers entries 1729 to 1735 and belongs to key code 8 + 247 =
        // 255. Row 0 is not tried.
        for (int i = count - 1; i > 0 && !free; --i) {
            bool empty = true;
            for (int j = 0; j < perKeycode; ++j)
                empty = empty && syms[i * perKeycode + j] == 0;
            if (empty) free = xcb_keycode_t(setup->min_keycode + i);
        }
        if (free) {
            // The request reads exactly perKeycode symbols for the one key code, so the row has to
            // be that long. Only the first place, the key without Shift, gets the symbol.
            std::vector<xcb_keysym_t> row(perKeycode, 0);
            row[0] = keysym;
            xcb_change_keyboard_mapping(m_connection, 1, free, uint8_t(perKeycode), row.data());
            m_changed = {free, uint8_t(perKeycode)};
            sync();
        }
        std::free(mapping);
        return free;
    }

    void restoreMapping() {
        // Nothing to undo also covers a second call, so a test may restore the keymap itself
        // before the destructor does.
        if (!m_changed.first) return;
        std::vector<xcb_keysym_t> row(m_changed.second, 0);
        xcb_change_keyboard_mapping(m_connection, 1, m_changed.first, m_changed.second, row.data());
        m_changed = {};
        sync();
    }

    // Takes the key code itself, since keycode() answers just the first key with a symbol and
    // could pick the original key instead of the added one.
    void pressKeycode(xcb_keycode_t code, bool down) {
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code,
                            XCB_CURRENT_TIME, m_root, 0, 0, 0);
        sync();
    }

    // Asks for something harmless and waits for the answer. The server handles a client's requests
    // in order, so by then all earlier ones have been carried out.
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_root = 0;
    // The key code that was filled and the width of its row; a code of 0 means that the keymap is
    // unchanged.
    std::pair<xcb_keycode_t, uint8_t> m_changed{0, 0};
};

class X11ShortcutBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_shortcuts =
            std::make_unique<GlobalShortcuts>(std::make_unique<X11ShortcutBackend>(), m_storage);
        ASSERT_TRUE(m_shortcuts->isAvailable());
        m_shortcuts->define(HotKeyName::togglePanel, HotKeyName::togglePanelDefault);
        m_shortcuts->onKeyUp(QStringLiteral("togglePanel"), [this] { ++m_fired; });
        processEventsFor(50);
    }

    // Modifiers go down first and up last, so they are held during both key events. With
    // releaseKey false the key stays down after the modifiers are up, and the caller has to
    // release it.
    void pressCtrlAlt(quint32 keysym, bool releaseKey = true) {
        m_other.key(kControlL, true);
        m_other.key(kAltL, true);
        m_other.key(keysym, true);
        if (releaseKey) m_other.key(keysym, false);
        m_other.key(kAltL, false);
        m_other.key(kControlL, false);
    }

    // Declared before m_shortcuts, so it is destroyed after the object that was given a reference
    // to it.
    MapStorage m_storage;
    OtherClient m_other;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    int m_fired = 0;
};

TEST_F(X11ShortcutBackendTest, FiresOnceWhenTheKeyGoesUp) {
    m_other.key(kControlL, true);
    m_other.key(kAltL, true);
    m_other.key('c', true);
    processEventsFor(200);
    EXPECT_EQ(m_fired, 0) << "fired on key-down";

    m_other.key('c', false);
    EXPECT_TRUE(waitUntil([&] { return m_fired == 1; }));
    m_other.key(kAltL, false);
    m_other.key(kControlL, false);
    processEventsFor(150);
    EXPECT_EQ(m_fired, 1);
}

TEST_F(X11ShortcutBackendTest, TellsTheKeyDownAndLetsTheKeyboardGoOn) {
    int downs = 0;
    m_shortcuts->onKeyDown(QStringLiteral("togglePanel"), [&] {
        ++downs;
        // m_fired counts key-ups, so the first key-down has to see 0 and the second 1.
        EXPECT_EQ(m_fired, downs - 1) << "before the key goes up";
    });
    pressCtrlAlt('c', false);
    EXPECT_TRUE(waitUntil([&] { return downs == 1; }));
    // The grab waits at the key-down until it is seen: the release must still come.
    m_other.key('c', false);
    EXPECT_TRUE(waitUntil([&] { return m_fired == 1; }));
    pressCtrlAlt('c');
    EXPECT_TRUE(waitUntil([&] { return downs == 2 && m_fired == 2; }));
}

TEST_F(X11ShortcutBackendTest, FiresWithNumLockOn) {
    // Num Lock adds a modifier bit to the key event, and an X grab matches the exact set of
    // modifiers, so a grab for Ctrl+Alt alone would miss this press.
    m_other.tap(kNumLock);
    pressCtrlAlt('c');
    const bool fired = waitUntil([&] { return m_fired == 1; });
    // Num Lock is server state shared with the other tests, so it is switched back before the
    // check that may fail.
    m_other.tap(kNumLock);
    EXPECT_TRUE(fired);
}

TEST_F(X11ShortcutBackendTest, OtherModifiersOrKeysDoNotFire) {
    m_other.key(kControlL, true);
    m_other.tap('c');
    m_other.key(kControlL, false);
    pressCtrlAlt('x');
    processEventsFor(200);
    EXPECT_EQ(m_fired, 0);
}

TEST_F(X11ShortcutBackendTest, AChangedShortcutMovesTheGrab) {
    m_shortcuts->setShortcut(QStringLiteral("togglePanel"), Qt::CTRL | Qt::ALT | Qt::Key_K);
    pressCtrlAlt('c');
    processEventsFor(150);
    EXPECT_EQ(m_fired, 0);
    pressCtrlAlt('k');
    EXPECT_TRUE(waitUntil([&] { return m_fired == 1; }));
    // The old keys are free for others again.
    EXPECT_TRUE(m_other.grab('c', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
}

TEST_F(X11ShortcutBackendTest, ClearedShortcutReleasesItsGrab) {
    m_shortcuts->setShortcut(QStringLiteral("togglePanel"), std::nullopt);
    // No events are processed in between, so the old grab has to be gone at the server by the time
    // setShortcut() returns.
    EXPECT_TRUE(m_other.grab('c', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    pressCtrlAlt('c');
    processEventsFor(150);
    EXPECT_EQ(m_fired, 0);
}

TEST_F(X11ShortcutBackendTest, AGrabHeldByAnotherProgramIsReported) {
    // Has to come before define(): the first client to grab the keys keeps them.
    ASSERT_TRUE(m_other.grab('j', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    QStringList reported;
    QObject::connect(m_shortcuts.get(), &GlobalShortcuts::problemChanged,
                     [&](const QString &name) { reported.append(name); });

    m_shortcuts->define(HotKeyName::joinNextCall, HotKeyName::joinNextCallDefault);

    // Checked without running the event loop, so define() itself has to report the failed grab
    // before it returns.
    EXPECT_EQ(reported, QStringList{QStringLiteral("joinNextCall")});
    EXPECT_EQ(m_shortcuts->problem(QStringLiteral("joinNextCall")),
              QStringLiteral("Another program already uses this shortcut."));
    EXPECT_TRUE(m_shortcuts->problem(QStringLiteral("togglePanel")).isEmpty());
    // The shortcut stays the user's choice; only the grab failed.
    EXPECT_EQ(m_shortcuts->shortcut(QStringLiteral("joinNextCall")),
              Qt::CTRL | Qt::ALT | Qt::Key_J);
}

TEST_F(X11ShortcutBackendTest, AKeymapChangeIsFollowed) {
    const xcb_keycode_t added = m_other.addKeycodeFor('c');
    ASSERT_NE(added, 0) << "no free keycode on this X server";
    processEventsFor(200); // the mapping notice reaches us and the grab is renewed
    m_other.key(kControlL, true);
    m_other.key(kAltL, true);
    m_other.pressKeycode(added, true);
    m_other.pressKeycode(added, false);
    m_other.key(kAltL, false);
    m_other.key(kControlL, false);
    EXPECT_TRUE(waitUntil([&] { return m_fired == 1; }));
    m_other.restoreMapping();
}

struct KeysymCase {
    Qt::Key key;
    quint32 keysym;
};
class X11ShortcutBackendKeysym : public ::testing::TestWithParam<KeysymCase> {};
// Letters map to their lower-case symbol, as the key gives without Shift. Function keys count up
// from F1: 0xffbe + 11 = 0xffc9 for F12. A result of 0 means that there is no symbol for the key.
TEST_P(X11ShortcutBackendKeysym, MapsQtKeysToKeySymbols) {
    EXPECT_EQ(X11ShortcutBackend::keysymOf(GetParam().key), GetParam().keysym);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, X11ShortcutBackendKeysym,
    ::testing::Values(KeysymCase{Qt::Key_C, 'c'}, KeysymCase{Qt::Key_Z, 'z'},
                      KeysymCase{Qt::Key_5, '5'}, KeysymCase{Qt::Key_Comma, ','},
                      KeysymCase{Qt::Key_F1, 0xffbe}, KeysymCase{Qt::Key_F12, 0xffc9},
                      KeysymCase{Qt::Key_Escape, 0xff1b}, KeysymCase{Qt::Key_Space, 0x20},
                      KeysymCase{Qt::Key_VolumeUp, 0}));

} // namespace
} // namespace tarvel
