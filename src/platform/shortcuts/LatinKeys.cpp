#include "platform/shortcuts/LatinKeys.h"

#include <QGuiApplication>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace tarvel::LatinKeys {
namespace {

struct ContextFree {
    void operator()(xkb_context *c) const { xkb_context_unref(c); }
};
struct KeymapFree {
    void operator()(xkb_keymap *k) const { xkb_keymap_unref(k); }
};
using Context = std::unique_ptr<xkb_context, ContextFree>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

xkb_context *context() {
    static const Context shared(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    return shared.get();
}

Keymap keymapOf(const QStringList &layouts) {
    if (!context()) return nullptr;
    const QByteArray names = layouts.join(u',').toLatin1();
    const xkb_rule_names rules{"evdev", "pc105", names.constData(), "", ""};
    return Keymap(xkb_keymap_new_from_names(context(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

// What the key types without modifiers in one group, when that is a Latin character.
std::optional<QChar> latinIn(xkb_keymap *keymap, xkb_keycode_t key, xkb_layout_index_t group) {
    const xkb_keysym_t *symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, key, group, 0, &symbols) != 1) return {};
    const uint32_t character = xkb_keysym_to_utf32(xkb_keysym_to_lower(symbols[0]));
    if (character <= 0x20 || character >= 0x7f) return {};
    return QChar(char16_t(character));
}

std::optional<QChar> latinOf(xkb_keymap *keymap, xkb_keycode_t key) {
    if (keymap) {
        for (xkb_layout_index_t g = 0; g < xkb_keymap_num_layouts_for_key(keymap, key); ++g)
            if (const auto found = latinIn(keymap, key, g)) return found;
    }
    // A layout without any Latin group: the key's place on a US keyboard.
    static const Keymap us = keymapOf({QStringLiteral("us")});
    return us ? latinIn(us.get(), key, 0) : std::nullopt;
}

} // namespace

std::optional<QChar> inLayouts(const QStringList &layouts, quint32 keycode) {
    return latinOf(keymapOf(layouts).get(), keycode);
}

std::optional<QChar> ofKey(quint32 keycode) {
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !context() || keycode == 0) return {};
    // Read when asked, which is only for a key that typed no Latin character: the
    // server's keymap changes with the user's layouts.
    xcb_connection_t *connection = x11->connection();
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return {};
    const Keymap keymap(
        xkb_x11_keymap_new_from_device(context(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    return latinOf(keymap.get(), keycode);
}

} // namespace tarvel::LatinKeys
