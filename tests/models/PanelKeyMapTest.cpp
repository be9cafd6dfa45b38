/*
 * Pins down which command a key press in the panel leads to, or that the press is left to the
 * focused field. PanelKey::make() drops modifiers that don't matter and derives a baseText free of
 * their effect; PanelKeyMap::action() then combines the key with a PanelKeyState and returns an
 * optional PanelAction. The modes take precedence in a fixed order: quitting, the pop-up's edit
 * form, find, search, entry and last browsing. Helpers build keys as the platform delivers them,
 * one table covers the mapping, and a second covers make() on its own.
 */
#include "models/PanelKeyMap.h"

#include <gtest/gtest.h>

namespace tarvel {

// Lets GoogleTest show an action as the text from describe() when a comparison fails, instead of a
// dump of its bytes.
void PrintTo(const PanelAction &action, std::ostream *os) {
    *os << describe(action).toStdString();
}

namespace {

using namespace PanelActions;
using Unit = StepDate::Unit;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCmd = Qt::ControlModifier; // Command
constexpr Qt::KeyboardModifiers kOpt = Qt::AltModifier;     // Option
// Kept apart from kCmd: T selects today with Command but does nothing with Control.
constexpr Qt::KeyboardModifiers kCtl = Qt::MetaModifier;    // Control
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// A letter key as the X11 platform reports it: the key code is the upper-case letter, the
// text is what was typed (a control character while Ctrl is held).
PanelKey letter(char c, Qt::KeyboardModifiers mods = kNone) {
    // c must be a lower-case ASCII letter, as the key code is computed by its offset from 'a'.
    const char upper = static_cast<char>(c - 'a' + 'A');
    QString text;
    if (mods & Qt::ControlModifier)
        text = QChar(upper - 'A' + 1);
    else
        text = QChar((mods & Qt::ShiftModifier) ? upper : c);
    // For Command+F the text is 'F' - 'A' + 1 = 6, a control character, so the typed letter is not
    // in the text and make() must recover it. Ctrl is tested before Shift, so Command+Shift+F
    // carries the same character.
    return PanelKey::make(upper, mods, text, 0);
}

PanelKey special(Qt::Key key, Qt::KeyboardModifiers mods = kNone, const char *text = "") {
    // The text stays empty unless a case needs it, such as Space with " ". Scan code 0 matches no
    // place in the digit row.
    return PanelKey::make(key, mods, QString::fromUtf8(text), 0);
}

// For keys where the typed text or the place on the keyboard matters. The text is read as UTF-8,
// so "ç" arrives as one character. In the cases below scan codes 10 to 18 are the places of digits
// 1 to 9, and 19 is that of 0.
PanelKey typed(int key, const char *text, Qt::KeyboardModifiers mods = kNone, quint32 scan = 0) {
    return PanelKey::make(key, mods, QString::fromUtf8(text), scan);
}

// Turns a press into the repeat sent while a key stays down. The map does not drop such a repeat
// for Command+Backspace but passes it on as DeleteSelectedEvent{.repeated = true}.
PanelKey held(PanelKey key) {
    key.autoRepeat = true;
    return key;
}

// latinText holds what the same key would type in a Latin layout. make() has no argument for it,
// so it is filled in afterwards; without it the Cyrillic letter in R39LettersFollowTheLayout
// matches no command.
PanelKey onLatinKey(PanelKey key, const char *latin) {
    key.latinText = QString::fromLatin1(latin);
    return key;
}

// Members not named keep their defaults, so this is plain browsing with nothing open or selected.
// Here bare letters and digits are commands.
const PanelKeyState kBrowse{};
// Return opens the result whatever the modifiers, and Up and Down move through the results. Keys
// without a meaning for search, even Command+T and Command+Left, go to the field.
const PanelKeyState kSearching{.isSearching = true};
// Return commits and Escape cancels, also with Shift held. Letters, digits and Tab are typing
// here, so the one-key commands of browsing must not fire.
const PanelKeyState kEntering{.isEntering = true};
// Search is asked before entry, so Escape ends the search and does not cancel the entry.
const PanelKeyState kSearchingWhileEntering{.isSearching = true, .isEntering = true};
// Command+E edits inside the pop-up here, while plain E still goes to the entry bar.
const PanelKeyState kPopover{.hasPopover = true, .hasSelectedRow = true};
// The form comes before everything but quitting: Escape, Return, Command+E and Command+F stay with
// it, so typing in it cannot set off a panel command.
const PanelKeyState kPopoverForm{
    .isEditingInPopover = true, .hasPopover = true, .hasSelectedRow = true};
const PanelKeyState kHelp{.showHelp = true};
// Escape closes one layer per press: the pop-up, then help, then the panel. With both open,
// ClosePopover is due first.
const PanelKeyState kPopoverAndHelp{.hasPopover = true, .showHelp = true, .hasSelectedRow = true};
// Pinning does not keep Escape from closing the panel; it flips what P asks for, to
// SetPinned{false}.
const PanelKeyState kPinned{.isPinned = true};
// With a row selected Return toggles its details; without one it selects the first row.
const PanelKeyState kEventRow{.hasSelectedRow = true};
// The kind of row matters for O, which opens the reminders app here but the calendar for an event
// or when nothing is selected.
const PanelKeyState kReminderRow{.hasSelectedRow = true, .selectedRowIsReminder = true};

// One press in one mode and its expected result. The R numbers in the names group the cases by
// rule.
struct KeyCase {
    const char *name;
    PanelKeyState state;
    PanelKey key;
    std::optional<PanelAction> want; // none: left to the focused field
};

// Browsing splits on the modifiers. Command alone reaches the event commands, with arrows moving
// by 15 minutes or one day. Control, or Command together with another modifier, gives nothing.
// With neither held, Option+Right steps a month, Option+Shift+Left a year and Option+Down a week,
// but Option+Shift+Down falls back to moving the selection. Letter commands need no modifiers at
// all, so Shift+T does nothing, while a capital T from Caps Lock still selects today.
const KeyCase kCases[] = {
    // Quitting and search work in every mode
    {"R01QuitBrowse", kBrowse, letter('q', kCmd), Quit{}},
    {"R01QuitSearching", kSearching, letter('q', kCmd), Quit{}},
    {"R01QuitEntering", kEntering, letter('q', kCmd), Quit{}},
    {"R02FindBegins", kBrowse, letter('f', kCmd), BeginSearch{}},
    {"R02FindEnds", kSearching, letter('f', kCmd), EndSearch{}},
    {"R02FindFromEntry", kEntering, letter('f', kCmd), BeginSearch{}},
    {"R02CommandShiftFIsNoFind", kBrowse, letter('f', kCmd | kShift), std::nullopt},
    // The pop-up's edit form keeps its keys; quitting still works
    {"R01QuitFromPopoverForm", kPopoverForm, letter('q', kCmd), Quit{}},
    {"PopoverFormTakesLetters", kPopoverForm, letter('j'), std::nullopt},
    {"PopoverFormTakesReturn", kPopoverForm, special(Qt::Key_Return), std::nullopt},
    {"PopoverFormTakesEscape", kPopoverForm, special(Qt::Key_Escape), std::nullopt},
    {"PopoverFormTakesCommandE", kPopoverForm, letter('e', kCmd), std::nullopt},
    {"PopoverFormTakesCommandF", kPopoverForm, letter('f', kCmd), std::nullopt},
    // Searching
    {"R03ReturnOpensResult", kSearching, special(Qt::Key_Return), OpenSearchResult{}},
    {"R03KeypadEnterOpensResult", kSearching, special(Qt::Key_Enter, Qt::KeypadModifier),
     OpenSearchResult{}},
    {"R03AnyModifiers", kSearching, special(Qt::Key_Return, kCmd | kShift), OpenSearchResult{}},
    {"R04EscapeEndsSearch", kSearching, special(Qt::Key_Escape), EndSearch{}},
    {"R05DownNextResult", kSearching, special(Qt::Key_Down), MoveSearchSelection{+1}},
    {"R06UpPreviousResult", kSearching, special(Qt::Key_Up, kOpt), MoveSearchSelection{-1}},
    {"R07LetterToField", kSearching, letter('t'), std::nullopt},
    {"R07CommandLetterToField", kSearching, letter('t', kCmd), std::nullopt},
    {"R07CommandArrowToField", kSearching, special(Qt::Key_Left, kCmd), std::nullopt},
    {"R07SearchBeforeEntry", kSearchingWhileEntering, special(Qt::Key_Escape), EndSearch{}},
    // Entry
    {"R08ReturnCommits", kEntering, special(Qt::Key_Return), CommitEntry{}},
    {"R08KeypadEnterCommits", kEntering, special(Qt::Key_Enter, Qt::KeypadModifier), CommitEntry{}},
    {"R09EscapeCancels", kEntering, special(Qt::Key_Escape, kShift), CancelEntry{}},
    {"R10LetterToField", kEntering, letter('t'), std::nullopt},
    {"R10CommandTToField", kEntering, letter('t', kCmd), std::nullopt},
    {"R10TabToField", kEntering, special(Qt::Key_Tab), std::nullopt},
    {"R10DigitToField", kEntering, typed(Qt::Key_1, "1", kNone, 10), std::nullopt},
    // Browse, exactly Command
    {"R11CommandLeftDayBack", kEventRow, special(Qt::Key_Left, kCmd), MoveSelectedEvent{0, -1}},
    {"R12CommandRightDayOn", kEventRow, special(Qt::Key_Right, kCmd), MoveSelectedEvent{0, +1}},
    {"R13CommandDownLater", kEventRow, special(Qt::Key_Down, kCmd), MoveSelectedEvent{+15, 0}},
    {"R14CommandUpEarlier", kEventRow, special(Qt::Key_Up, kCmd), MoveSelectedEvent{-15, 0}},
    {"R15CommandBackspaceDeletes", kEventRow, special(Qt::Key_Backspace, kCmd),
     DeleteSelectedEvent{}},
    {"R15HeldCommandBackspaceOnlyAsks", kEventRow, held(special(Qt::Key_Backspace, kCmd)),
     DeleteSelectedEvent{.repeated = true}},
    {"R16CommandTToday", kBrowse, letter('t', kCmd), SelectToday{}},
    {"R17CommandEEditsInEntry", kEventRow, letter('e', kCmd), BeginEditingSelected{}},
    {"R17CommandEEditsInPopover", kPopover, letter('e', kCmd), EditSelectedInPopover{}},
    {"R18CommandCommaSettings", kBrowse, typed(Qt::Key_Comma, ",", kCmd), OpenSettings{}},
    {"R18CommandCommaSettingsPinned", kPinned, typed(Qt::Key_Comma, ",", kCmd), OpenSettings{}},
    {"R19OtherCommandLetter", kBrowse, letter('a', kCmd), std::nullopt},
    {"R19CommandReturn", kBrowse, special(Qt::Key_Return, kCmd), std::nullopt},
    {"R19CommandDigit", kBrowse, typed(Qt::Key_1, "1", kCmd, 10), std::nullopt},
    // Browse, Command or Control with anything else
    {"R20ControlLetter", kBrowse, letter('t', kCtl), std::nullopt},
    {"R20ControlArrow", kBrowse, special(Qt::Key_Left, kCtl), std::nullopt},
    {"R20CommandOptionT", kBrowse, letter('t', kCmd | kOpt), std::nullopt},
    {"R20CommandShiftArrow", kBrowse, special(Qt::Key_Left, kCmd | kShift), std::nullopt},
    {"R20ControlEscape", kBrowse, special(Qt::Key_Escape, kCtl), std::nullopt},
    // Browse, neither Command nor Control
    {"R21TabNewEntry", kBrowse, special(Qt::Key_Tab), BeginNewEntry{}},
    {"R21ShiftTabNewEntry", kBrowse, special(Qt::Key_Backtab, kShift), BeginNewEntry{}},
    {"R22ReturnSelectsFirstRow", kBrowse, special(Qt::Key_Return), MoveSelection{+1}},
    {"R22ReturnTogglesDetails", kEventRow, special(Qt::Key_Return), ToggleDetails{}},
    {"R22KeypadEnterTogglesDetails", kReminderRow, special(Qt::Key_Enter, Qt::KeypadModifier),
     ToggleDetails{}},
    {"R23SpaceToday", kBrowse, special(Qt::Key_Space, kNone, " "), SelectToday{}},
    {"R24EscapeClosesPopoverFirst", kPopoverAndHelp, special(Qt::Key_Escape), ClosePopover{}},
    {"R24EscapeThenHelp", kHelp, special(Qt::Key_Escape), HideHelp{}},
    {"R24EscapeThenPanel", kBrowse, special(Qt::Key_Escape), ClosePanel{}},
    {"R24EscapeClosesPinnedPanel", kPinned, special(Qt::Key_Escape), ClosePanel{}},
    {"R25LeftDay", kBrowse, special(Qt::Key_Left), StepDate{Unit::day, -1}},
    {"R25RightDay", kBrowse, special(Qt::Key_Right), StepDate{Unit::day, +1}},
    {"R25ShiftRightDay", kBrowse, special(Qt::Key_Right, kShift), StepDate{Unit::day, +1}},
    {"R25OptionRightMonth", kBrowse, special(Qt::Key_Right, kOpt), StepDate{Unit::month, +1}},
    {"R25OptionShiftLeftYear", kBrowse, special(Qt::Key_Left, kOpt | kShift),
     StepDate{Unit::year, -1}},
    {"R26OptionDownWeek", kBrowse, special(Qt::Key_Down, kOpt), StepDate{Unit::week, +1}},
    {"R26OptionUpWeekBack", kBrowse, special(Qt::Key_Up, kOpt), StepDate{Unit::week, -1}},
    {"R26DownSelection", kBrowse, special(Qt::Key_Down), MoveSelection{+1}},
    {"R26UpSelection", kEventRow, special(Qt::Key_Up), MoveSelection{-1}},
    {"R26ShiftDownSelection", kBrowse, special(Qt::Key_Down, kShift), MoveSelection{+1}},
    {"R26OptionShiftDownSelection", kBrowse, special(Qt::Key_Down, kOpt | kShift),
     MoveSelection{+1}},
    {"R27ShiftSlashHelp", kBrowse, typed(Qt::Key_Question, "?", kShift), ToggleHelp{}},
    {"R27QuestionMarkHidesHelp", kHelp, typed(Qt::Key_Question, "?", kShift), ToggleHelp{}},
    {"R28SlashHelp", kBrowse, typed(Qt::Key_Slash, "/"), ToggleHelp{}},
    {"R28OptionSlashHelp", kBrowse, typed(Qt::Key_Slash, "/", kOpt), ToggleHelp{}},
    {"R29ShiftLetter", kBrowse, letter('t', kShift), std::nullopt},
    {"R29OptionLetter", kBrowse, letter('n', kOpt), std::nullopt},
    {"R29ShiftDigit", kBrowse, typed(Qt::Key_Exclam, "!", kShift, 10), std::nullopt},
    // Browse, no modifiers at all
    {"R30TToday", kBrowse, letter('t'), SelectToday{}},
    {"R30CapsLockLetter", kBrowse, typed(Qt::Key_T, "T"), SelectToday{}},
    {"R31NNewEntry", kBrowse, letter('n'), BeginNewEntry{}},
    {"R32EEditsInEntryAlsoWithPopover", kPopover, letter('e'), BeginEditingSelected{}},
    {"R33XTogglesReminder", kReminderRow, letter('x'), ToggleSelectedReminder{}},
    {"R34INextInvite", kBrowse, letter('i'), ShowNextInvite{}},
    {"R35OneFirstSet", kBrowse, typed(Qt::Key_1, "1", kNone, 10), ActivateSet{1}},
    {"R35NineLastSet", kBrowse, typed(Qt::Key_9, "9", kNone, 18), ActivateSet{9}},
    {"R35KeypadDigit", kBrowse, typed(Qt::Key_5, "5", Qt::KeypadModifier, 84), ActivateSet{5}},
    {"R35AzertyDigitRowByPosition", kBrowse, typed(Qt::Key_Ampersand, "&", kNone, 10),
     ActivateSet{1}},
    {"R35AzertyNineByPosition", kBrowse, typed(0xc7, "ç", kNone, 18), ActivateSet{9}},
    {"R35ZeroIsNoSet", kBrowse, typed(Qt::Key_0, "0", kNone, 19), std::nullopt},
    {"R35AzertyZeroPositionIsNoSet", kBrowse, typed(0xc0, "à", kNone, 19), std::nullopt},
    {"R35ShiftedAzertyDigitIsNoSet", kBrowse, typed(Qt::Key_1, "1", kShift, 10), std::nullopt},
    {"R36JJoins", kEventRow, letter('j'), JoinNextCall{}},
    {"R37OOnReminderOpensReminders", kReminderRow, letter('o'), OpenRemindersApp{}},
    {"R37OOnEventOpensCalendar", kEventRow, letter('o'), OpenInCalendar{}},
    {"R37ONothingSelectedOpensCalendar", kBrowse, letter('o'), OpenInCalendar{}},
    {"R38PPins", kBrowse, letter('p'), SetPinned{true}},
    {"R38PUnpins", kPinned, letter('p'), SetPinned{false}},
    {"R39OtherLetter", kBrowse, letter('a'), std::nullopt},
    {"R39PlainBackspace", kEventRow, special(Qt::Key_Backspace), std::nullopt},
    {"R39FunctionKey", kBrowse, special(Qt::Key_F1), std::nullopt},
    {"R39LettersFollowTheLayout", kBrowse, typed(0x0422, "т"), std::nullopt},
    // A non-Latin layout: the Latin key of the same place
    {"R31RussianNNewEntry", kBrowse, onLatinKey(typed(0x0422, "т", kNone, 57), "n"),
     BeginNewEntry{}},
    {"R02RussianCommandFFinds", kBrowse, onLatinKey(typed(0x0410, "\x01", kCmd, 41), "f"),
     BeginSearch{}},
    {"R01RussianCommandQQuits", kEntering, onLatinKey(typed(0x0419, "\x11", kCmd, 24), "q"),
     Quit{}},
    {"R18RussianCommandComma", kBrowse, onLatinKey(typed(0x0411, "б", kCmd, 59), ","),
     OpenSettings{}},
    {"R29RussianShiftLetter", kBrowse, onLatinKey(typed(0x0422, "Т", kShift, 57), "n"),
     std::nullopt},
    {"R39DigitRowLetterIsNoSet", kBrowse, typed(Qt::Key_A, "a", kNone, 10), std::nullopt},
};

// action() gets the whole mode as an argument, so the cases need no set-up and can run in any
// order.
class PanelKeyMapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PanelKeyMapTest, ReachesCommand) {
    // Digits are matched by text or by place: "&" at scan code 10 is set 1 and "ç" at 18 is set 9.
    // A plain "a" at 10 picks no set, and neither does the place of 0 or a digit typed with Shift.
    EXPECT_EQ(PanelKeyMap::action(GetParam().key, GetParam().state), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Rows, PanelKeyMapTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Checks make() apart from the map: a raw press, then the values it should store.
struct MakeCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // As the platform reports it, so a control character such as \x06 while Ctrl is held.
    const char *text;
    // Lower case for letters, whatever was typed. Empty for keys such as Escape, even when the
    // platform reports text for them.
    const char *baseText;
    // What is left once the keypad and group-switch flags are dropped. Kept, the keypad flag would
    // stop a keypad 5 from passing as a press without modifiers.
    Qt::KeyboardModifiers maskedModifiers;
};

const MakeCase kMakeCases[] = {
    {"CommandLetterReadsLetter", Qt::Key_F, kCmd, "\x06", "f", kCmd},
    {"ShiftLetterIsLowerCase", Qt::Key_T, kShift, "T", "t", kShift},
    {"PunctuationKept", Qt::Key_Question, kShift, "?", "?", kShift},
    {"SpecialKeyHasNoCharacters", Qt::Key_Escape, kNone, "\x1b", "", kNone},
    {"KeypadFlagDropped", Qt::Key_Enter, Qt::KeypadModifier, "\r", "", kNone},
    {"GroupSwitchDropped", Qt::Key_A, Qt::GroupSwitchModifier | kOpt, "a", "a", kOpt},
    {"NonLatinLowerCase", 0x0422, kShift, "Т", "т", kShift},
};

class PanelKeyMakeTest : public ::testing::TestWithParam<MakeCase> {};

TEST_P(PanelKeyMakeTest, ReadsCharactersIgnoringModifiers) {
    const MakeCase &c = GetParam();
    const PanelKey key = PanelKey::make(c.key, c.modifiers, QString::fromUtf8(c.text), 0);
    // Compared as std::string, so the expected char pointer is matched by content and not by
    // address.
    EXPECT_EQ(key.baseText.toStdString(), c.baseText);
    EXPECT_EQ(key.modifiers, c.maskedModifiers);
    // The text itself passes through untouched, control characters included.
    EXPECT_EQ(key.text, QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelKeyMakeTest, ::testing::ValuesIn(kMakeCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
