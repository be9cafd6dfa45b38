#include "models/PanelKeyMap.h"

namespace tarvel {

namespace {

using namespace PanelActions;

constexpr Qt::KeyboardModifiers kMeaningfulModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Keys of Qt::Key below this value are the Unicode character of the key; above are the
// special keys (arrows, Escape, ...).
constexpr int kFirstSpecialKey = 0x01000000;

// XKB key codes of the digit row's 1 to 9 on every PC keyboard (evdev code + 8).
constexpr quint32 kDigitOneKeyCode = 10;
constexpr quint32 kDigitNineKeyCode = 18;

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isAsciiLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

PanelKey PanelKey::make(int key, Qt::KeyboardModifiers modifiers, const QString &text,
                        quint32 scanCode) {
    PanelKey result;
    result.key = key;
    result.modifiers = modifiers & kMeaningfulModifiers;
    result.text = text;
    result.scanCode = scanCode;
    // The key code names the character the key types with Shift but without Ctrl or Alt
    // (Ctrl+F has the text "\x06" but the key F), so it stands in for the characters
    // ignoring modifiers.
    if (key > 0 && key < kFirstSpecialKey) {
        const char32_t character = static_cast<char32_t>(key);
        result.baseText = QString::fromUcs4(&character, 1).toLower();
    }
    return result;
}

namespace PanelKeyMap {

std::optional<int> setDigit(const PanelKey &key) {
    if (key.baseText.size() == 1) {
        const QChar c = key.baseText.front();
        if (c >= u'1' && c <= u'9') return c.unicode() - u'0';
    }
    const bool typesOtherCharacter =
        key.baseText.size() != 1 || !isAsciiLetterOrDigit(key.baseText.front());
    if (typesOtherCharacter && key.scanCode >= kDigitOneKeyCode &&
        key.scanCode <= kDigitNineKeyCode)
        return static_cast<int>(key.scanCode - kDigitOneKeyCode) + 1;
    return std::nullopt;
}

std::optional<PanelAction> action(const PanelKey &key, const PanelKeyState &state) {
    const Qt::KeyboardModifiers mods = key.modifiers & kMeaningfulModifiers;
    const QString &chars = key.latinText.isEmpty() ? key.baseText : key.latinText;
    const bool exactlyCommand = mods == Qt::ControlModifier;

    // Quitting and searching work in every mode.
    if (exactlyCommand && chars == u"q") return Quit{};
    // The pop-up's edit form takes its own keys: typing, Return, Escape, Ctrl+S.
    if (state.isEditingInPopover) return std::nullopt;
    if (exactlyCommand && chars == u"f")
        return state.isSearching ? PanelAction{EndSearch{}} : PanelAction{BeginSearch{}};

    if (state.isSearching) {
        if (isReturn(key.key)) return OpenSearchResult{};
        if (key.key == Qt::Key_Escape) return EndSearch{};
        if (key.key == Qt::Key_Down) return MoveSearchSelection{+1};
        if (key.key == Qt::Key_Up) return MoveSearchSelection{-1};
        return std::nullopt;
    }

    if (state.isEntering) {
        if (isReturn(key.key)) return CommitEntry{};
        if (key.key == Qt::Key_Escape) return CancelEntry{};
        return std::nullopt;
    }

    if (exactlyCommand) {
        // Arrows are tested by key code first, so Command-arrow never reads as a letter.
        switch (key.key) {
        case Qt::Key_Left:
            return MoveSelectedEvent{0, -1};
        case Qt::Key_Right:
            return MoveSelectedEvent{0, +1};
        case Qt::Key_Down:
            return MoveSelectedEvent{+15, 0};
        case Qt::Key_Up:
            return MoveSelectedEvent{-15, 0};
        case Qt::Key_Backspace:
            return DeleteSelectedEvent{.repeated = key.autoRepeat};
        default:
            break;
        }
        if (chars == u"t") return SelectToday{};
        if (chars == u"e")
            return state.hasPopover ? PanelAction{EditSelectedInPopover{}}
                                    : PanelAction{BeginEditingSelected{}};
        if (chars == u",") return OpenSettings{};
        return std::nullopt;
    }

    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) return std::nullopt;

    // Neither Command nor Control from here: Shift and Option may be held.
    switch (key.key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift-Tab
        return BeginNewEntry{};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return state.hasSelectedRow ? PanelAction{ToggleDetails{}} : PanelAction{MoveSelection{+1}};
    case Qt::Key_Space:
        return SelectToday{};
    case Qt::Key_Escape:
        if (state.hasPopover) return ClosePopover{};
        return state.showHelp ? PanelAction{HideHelp{}} : PanelAction{ClosePanel{}};
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int amount = key.key == Qt::Key_Left ? -1 : +1;
        if (mods == Qt::AltModifier) return StepDate{StepDate::Unit::month, amount};
        if (mods == (Qt::AltModifier | Qt::ShiftModifier))
            return StepDate{StepDate::Unit::year, amount};
        return StepDate{StepDate::Unit::day, amount};
    }
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int amount = key.key == Qt::Key_Down ? +1 : -1;
        if (mods == Qt::AltModifier) return StepDate{StepDate::Unit::week, amount};
        return MoveSelection{amount};
    }
    default:
        break;
    }
    if (key.text == u"?" || chars == u"/") return ToggleHelp{};

    // Letter and digit commands take no modifiers at all.
    if (mods != Qt::NoModifier) return std::nullopt;
    if (chars == u"t") return SelectToday{};
    if (chars == u"n") return BeginNewEntry{};
    if (chars == u"e") return BeginEditingSelected{};
    if (chars == u"x") return ToggleSelectedReminder{};
    if (chars == u"i") return ShowNextInvite{};
    if (const std::optional<int> digit = setDigit(key)) return ActivateSet{*digit};
    if (chars == u"j") return JoinNextCall{};
    if (chars == u"o")
        return state.selectedRowIsReminder ? PanelAction{OpenRemindersApp{}}
                                           : PanelAction{OpenInCalendar{}};
    if (chars == u"p") return SetPinned{!state.isPinned};
    return std::nullopt;
}

} // namespace PanelKeyMap

} // namespace tarvel
