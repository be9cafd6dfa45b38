/*
 * Grabs key combinations on the X11 root window and turns the key events they bring into pressed
 * and released signals by name. Binding stores an entry in the shared State, finds the key codes
 * and asks the X server for each lock-key variant; the native event filter then matches incoming
 * events against the stored entries. The connection stays null off X11, and then binding does
 * nothing. Codes and masks depend on the keyboard mapping, so when that changes the entries are
 * ungrabbed, the mapping is read again and they are grabbed anew.
 */
#include "platform/shortcuts/X11ShortcutBackend.h"

#include <QGuiApplication>
#include <QList>

#include <cstdlib>
#include <utility>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xproto.h>

namespace tarvel {
namespace {

// Key symbols (X11/keysymdef.h).
namespace Keysym {
constexpr quint32 BackSpace = 0xff08, Tab = 0xff09, Return = 0xff0d, Escape = 0xff1b;
constexpr quint32 Home = 0xff50, Left = 0xff51, Up = 0xff52, Right = 0xff53, Down = 0xff54;
constexpr quint32 PageUp = 0xff55, PageDown = 0xff56, End = 0xff57, Insert = 0xff63;
constexpr quint32 KeypadEnter = 0xff8d, F1 = 0xffbe, Delete = 0xffff, NumLock = 0xff7f;
} // namespace Keysym
constexpr int kMaxFunctionKey = 35;
// The core protocol's error code for a grab another client holds.
constexpr uint8_t kBadAccess = 10;
constexpr uint8_t kEventTypeMask = 0x7f; // the high bit marks events sent by SendEvent

// xcb replies and errors are allocated with malloc and belong to the caller, so free, not delete,
// must release them.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};

} // namespace

// The key codes are kept because ungrab must name exactly the codes that were grabbed, even if the
// mapping has moved since. An entry whose grab failed stays with grabbed false: the event filter
// ignores it and regrabAll tries it again.
struct X11ShortcutBackend::Grab {
    QKeyCombination keys;
    uint16_t modifiers = 0;
    QList<xcb_keycode_t> keycodes;
    bool grabbed = false;
};

struct X11ShortcutBackend::State {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols;
    uint16_t numLockMask = 0;
    QHash<QString, Grab> grabs;
    QString pressed; // the name whose keys are down, waiting for their release
    xcb_keycode_t pressedKeycode = 0;

    // Grabs also with NumLock and CapsLock on: X11 counts the locks as modifiers.
    [[nodiscard]] QList<uint16_t> lockCombinations() const {
        const uint16_t caps = XCB_MOD_MASK_LOCK;
        // With NumLock on bit 0x10 this gives 0, 0x02, 0x10 and 0x12. When no modifier carries
        // NumLock its mask is 0 and the list holds 0 and 0x02 twice, which only repeats the same
        // grab.
        return {0, caps, numLockMask, uint16_t(caps | numLockMask)};
    }

    [[nodiscard]] uint16_t ignoredModifiers() const {
        return uint16_t(XCB_MOD_MASK_LOCK | numLockMask);
    }

    // Finds the modifier bit NumLock sits on; the mask stays 0 if a reply is missing or no
    // modifier has it. Call it only while nothing is grabbed, since ungrab computes its masks from
    // numLockMask and would miss grabs made with another value.
    void loadKeyboardMapping() {
        symbols.reset(xcb_key_symbols_alloc(connection));
        numLockMask = 0;
        const XcbReply<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(
            connection, xcb_get_modifier_mapping(connection), nullptr));
        if (!mapping || !symbols) return;
        XcbReply<xcb_keycode_t> numLockCodes(
            xcb_key_symbols_get_keycode(symbols.get(), Keysym::NumLock));
        if (!numLockCodes) return;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                // The reply is a flat table of eight rows, Shift, Lock, Control and Mod1 to Mod5,
                // each perModifier codes wide, with 0 in unused slots. A NumLock code in row 4
                // (Mod2) gives 1 << 4 = 0x10.
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                for (const xcb_keycode_t *n = numLockCodes.get(); *n != XCB_NO_SYMBOL; ++n) {
                    if (code != 0 && code == *n) numLockMask = uint16_t(1u << modifier);
                }
            }
        }
    }
};

X11ShortcutBackend::X11ShortcutBackend(QObject *parent)
    : ShortcutBackend(parent)
    , m_state(std::make_unique<State>()) {
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    m_state->connection = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(m_state->connection);
    m_state->root = xcb_setup_roots_iterator(setup).data->root;
    m_state->loadKeyboardMapping();
    // Installed only with a connection, so the filter never works on a null one; the destructor
    // removes it under the same condition.
    qApp->installNativeEventFilter(this);
}

X11ShortcutBackend::~X11ShortcutBackend() {
    if (!isAvailable()) return;
    qApp->removeNativeEventFilter(this);
    const QStringList names = m_state->grabs.keys();
    for (const QString &name : names)
        ungrab(name);
    xcb_flush(m_state->connection);
}

bool X11ShortcutBackend::isAvailable() const {
    return m_state->connection != nullptr;
}

void X11ShortcutBackend::bind(const QString &name, std::optional<QKeyCombination> keys) {
    if (!isAvailable()) return;
    // Must come before the removal: ungrab reads the key codes and masks from the entry.
    ungrab(name);
    m_state->grabs.remove(name);
    // An ungrab is a request without reply: send it now, the keys are free at once.
    xcb_flush(m_state->connection);
    if (!keys) return;
    Grab entry;
    entry.keys = *keys;
    // Ctrl+Alt+C becomes 0x04 | 0x08 = 0x0c, the form in which the X server reports held
    // modifiers; Alt is taken as Mod1 and Super as Mod4.
    const Qt::KeyboardModifiers modifiers = keys->keyboardModifiers();
    if (modifiers & Qt::ShiftModifier) entry.modifiers |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) entry.modifiers |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) entry.modifiers |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier) entry.modifiers |= XCB_MOD_MASK_4;
    m_state->grabs.insert(name, entry);
    grab(name);
}

// Grabs each key code of the entry's key with each lock combination, all or nothing. A failure
// signal is the last step on its path, so a handler may bind the same name again without pulling
// the entry from under this code.
void X11ShortcutBackend::grab(const QString &name) {
    auto found = m_state->grabs.find(name);
    if (found == m_state->grabs.end()) return;
    Grab &grab = *found;
    grab.keycodes.clear();
    const quint32 keysym = keysymOf(grab.keys.key());
    if (m_state->symbols && keysym != 0) {
        XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(m_state->symbols.get(), keysym));
        for (const xcb_keycode_t *code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code)
            grab.keycodes.append(*code);
    }
    if (grab.keycodes.isEmpty()) {
        Q_EMIT failed(name, tr("The keyboard has no key for this shortcut."));
        return;
    }

    QList<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t code : std::as_const(grab.keycodes)) {
        for (const uint16_t locks : m_state->lockCombinations())
            // The keyboard waits at the shortcut's key-down until it is seen (the event
            // filter lets it go on at once): a handler can then take the keys that follow.
            cookies.append(xcb_grab_key_checked(m_state->connection, 1, m_state->root,
                                                uint16_t(grab.modifiers | locks), code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
    }
    // Errors are collected only after all the requests are queued, which avoids waiting for a
    // round trip per grab before sending the next.
    bool heldElsewhere = false;
    bool otherError = false;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_state->connection, cookie));
        if (error && error->error_code == kBadAccess)
            heldElsewhere = true;
        else if (error)
            otherError = true;
    }
    // Set even after an error, because ungrab returns early on an entry not marked as grabbed, and
    // the variants that did succeed would stay held.
    grab.grabbed = true;
    if (heldElsewhere || otherError) {
        // Half a grab would work only with some lock keys on: release it all.
        ungrab(name);
        Q_EMIT failed(name, heldElsewhere ? tr("Another program already uses this shortcut.")
                                          : tr("The shortcut could not be set up."));
    }
}

void X11ShortcutBackend::ungrab(const QString &name) {
    auto found = m_state->grabs.find(name);
    if (found == m_state->grabs.end() || !found->grabbed) return;
    for (const xcb_keycode_t code : std::as_const(found->keycodes)) {
        for (const uint16_t locks : m_state->lockCombinations())
            xcb_ungrab_key(m_state->connection, code, m_state->root,
                           uint16_t(found->modifiers | locks));
    }
    found->grabbed = false;
    if (m_state->pressed == name) m_state->pressed.clear();
}

void X11ShortcutBackend::regrabAll() {
    // A copy of the names, so a handler that binds or unbinds on a failure cannot upset the loops;
    // grab skips a name that has gone.
    const QStringList names = m_state->grabs.keys();
    // Ungrab with the old codes and masks, then grab with the new mapping.
    for (const QString &name : names)
        ungrab(name);
    m_state->loadKeyboardMapping();
    for (const QString &name : names)
        grab(name);
}

bool X11ShortcutBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & kEventTypeMask) {
    case XCB_KEY_PRESS: {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        // Grabbed presses are reported on the root window; other key presses go on to Qt.
        if (key->event != m_state->root) return false;
        // With Ctrl+Alt held and NumLock on Mod2, state 0x1c loses the ignored bits 0x12 and
        // becomes 0x0c, which equals the stored mask.
        const uint16_t modifiers = key->state & ~m_state->ignoredModifiers();
        QString name;
        for (auto it = m_state->grabs.cbegin(); it != m_state->grabs.cend(); ++it) {
            if (it->grabbed && it->modifiers == modifiers && it->keycodes.contains(key->detail))
                name = it.key();
        }
        if (!name.isEmpty()) {
            m_state->pressed = name;
            m_state->pressedKeycode = key->detail;
            Q_EMIT pressed(name);
        }
        // Thaws the keyboard the grab froze; a handler that grabbed it meanwhile keeps it.
        xcb_allow_events(m_state->connection, XCB_ALLOW_ASYNC_KEYBOARD, key->time);
        // Without the flush the thaw could wait in the output buffer while the keyboard stays
        // frozen.
        xcb_flush(m_state->connection);
        return !name.isEmpty();
    }
    case XCB_KEY_RELEASE: {
        const auto *key = reinterpret_cast<const xcb_key_release_event_t *>(event);
        // Matched by key code alone: the user may let go of Ctrl before C, and the release then
        // carries other modifiers than the press did.
        if (m_state->pressed.isEmpty() || key->detail != m_state->pressedKeycode) return false;
        const QString name = std::exchange(m_state->pressed, QString());
        Q_EMIT released(name);
        return true;
    }
    case XCB_MAPPING_NOTIFY: {
        const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
        if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER)
            regrabAll();
        return false;
    }
    default:
        return false;
    }
}

quint32 X11ShortcutBackend::keysymOf(Qt::Key key) {
    // Printable Latin-1 keys share their codes with the key symbols, letters in lower case.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        // Key_C is 0x43, so 0x43 - 0x41 + 0x61 = 0x63, the symbol for a lower-case c.
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return quint32(key) - Qt::Key_A + 'a';
        return quint32(key);
    }
    // Both ranges run without gaps: F5 is F1 + 4, so 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kMaxFunctionKey)
        return Keysym::F1 + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return Keysym::Escape;
    case Qt::Key_Tab:
        return Keysym::Tab;
    case Qt::Key_Backspace:
        return Keysym::BackSpace;
    case Qt::Key_Return:
        return Keysym::Return;
    case Qt::Key_Enter:
        return Keysym::KeypadEnter;
    case Qt::Key_Insert:
        return Keysym::Insert;
    case Qt::Key_Delete:
        return Keysym::Delete;
    case Qt::Key_Home:
        return Keysym::Home;
    case Qt::Key_End:
        return Keysym::End;
    case Qt::Key_Left:
        return Keysym::Left;
    case Qt::Key_Up:
        return Keysym::Up;
    case Qt::Key_Right:
        return Keysym::Right;
    case Qt::Key_Down:
        return Keysym::Down;
    case Qt::Key_PageUp:
        return Keysym::PageUp;
    case Qt::Key_PageDown:
        return Keysym::PageDown;
    default:
        return 0;
    }
}

} // namespace tarvel
