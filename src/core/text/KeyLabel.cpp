/*
 * Builds key labels by writing the modifier prefixes in a fixed order and then the name of the
 * key. The name comes from a table first, then from the function key range, then from the key code
 * read as a character. A key that fits none of these has an empty name, so a combination with it
 * shows its modifiers alone.
 */
#include "core/text/KeyLabel.h"

#include <array>
#include <utility>

namespace tarvel::KeyLabel {

namespace {

struct NamedKey {
    Qt::Key key;
    const char16_t *name;
};

// Searched before the other rules. Qt reports Shift+Tab as Key_Backtab, so both tab keys share one
// name.
constexpr std::array kNamedKeys{
    NamedKey{Qt::Key_Backspace, u"Backspace"},
    NamedKey{Qt::Key_Delete, u"Delete"},
    NamedKey{Qt::Key_Return, u"Return"},
    NamedKey{Qt::Key_Enter, u"Enter"},
    NamedKey{Qt::Key_Escape, u"Esc"},
    NamedKey{Qt::Key_Tab, u"Tab"},
    NamedKey{Qt::Key_Backtab, u"Tab"},
    NamedKey{Qt::Key_Space, u"Space"},
    NamedKey{Qt::Key_Left, u"←"},
    NamedKey{Qt::Key_Right, u"→"},
    NamedKey{Qt::Key_Up, u"↑"},
    NamedKey{Qt::Key_Down, u"↓"},
    NamedKey{Qt::Key_PageUp, u"Page Up"},
    NamedKey{Qt::Key_PageDown, u"Page Down"},
    NamedKey{Qt::Key_Home, u"Home"},
    NamedKey{Qt::Key_End, u"End"},
};

} // namespace

QString keyName(Qt::Key key) {
    for (const NamedKey &named : kNamedKeys) {
        if (named.key == key) return QString::fromUtf16(named.name);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return u'F' + QString::number(int(key) - int(Qt::Key_F1) + 1);
    // Qt's codes for printable keys are their upper-case Latin-1 or Unicode characters.
    const int code = int(key);
    // Space (0x20) is left to the table, and from 0x01000000 up Qt's codes stand for keys without
    // a character.
    if (code > 0x20 && code < 0x01000000) {
        const char32_t ucs4 = char32_t(code);
        return QString::fromUcs4(&ucs4, 1);
    }
    return {};
}

QString text(QKeyCombination keys) {
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    QString result;
    // The order of this array is the order in the label. Modifiers not listed, such as the keypad
    // flag, are left out.
    const std::pair<Qt::KeyboardModifier, const char16_t *> order[] = {
        {Qt::ControlModifier, u"Ctrl+"},
        {Qt::AltModifier, u"Alt+"},
        {Qt::ShiftModifier, u"Shift+"},
        {Qt::MetaModifier, u"Super+"},
    };
    for (const auto &[modifier, name] : order) {
        if (modifiers.testFlag(modifier)) result += QString::fromUtf16(name);
    }
    return result + keyName(keys.key());
}

} // namespace tarvel::KeyLabel
