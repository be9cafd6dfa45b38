#pragma once

#include "models/PanelAction.h"

#include <QString>
#include <Qt>

#include <optional>

namespace tarvel {

// One key-down as the key map reads it, independent of the widget toolkit's event type.
struct PanelKey {
    int key = 0; // a Qt::Key
    // Only Shift, Ctrl (Command), Alt (Option) and Meta (Control); keypad and group-switch
    // flags are dropped.
    Qt::KeyboardModifiers modifiers;
    QString text;            // the characters the key typed, modifiers applied
    QString baseText;        // the key's characters without Ctrl, Alt or Meta, in lower case
    quint32 scanCode = 0;    // the XKB key code (X11 and Wayland); 0 when unknown
    bool autoRepeat = false; // a key-down the system repeats while the key is held
    // Where the layout types a non-Latin character (Russian): the Latin character of the
    // same physical key, lower case, on which letter commands and shortcuts match.
    QString latinText;

    // Builds the key from what a key event carries.
    [[nodiscard]] static PanelKey make(int key, Qt::KeyboardModifiers modifiers,
                                       const QString &text, quint32 scanCode);

    friend bool operator==(const PanelKey &, const PanelKey &) = default;
};

// What of the panel's state the key map reads.
struct PanelKeyState {
    bool isSearching = false;
    bool isEntering = false;         // the entry bar is open (new or edit)
    bool isEditingInPopover = false; // the pop-up's edit form has the keyboard
    bool hasPopover = false;
    bool showHelp = false;
    bool isPinned = false;
    bool hasSelectedRow = false;
    bool selectedRowIsReminder = false;

    friend bool operator==(const PanelKeyState &, const PanelKeyState &) = default;
};

// The panel's whole keyboard command map: which key, in which mode and with which
// modifiers, reaches which command. Pure: it runs nothing and keeps no state.
namespace PanelKeyMap {

// The command for the key, or none when the key belongs to the focused field.
[[nodiscard]] std::optional<PanelAction> action(const PanelKey &key, const PanelKeyState &state);

// The digit 1-9 a key stands for in the digit row: by its characters, or by its position
// where the layout types other characters there without Shift (AZERTY types "&é\"'(").
[[nodiscard]] std::optional<int> setDigit(const PanelKey &key);

} // namespace PanelKeyMap

} // namespace tarvel
