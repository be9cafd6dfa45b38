#pragma once

#include <QString>

#include <variant>

namespace tarvel {

// The commands the panel's keys reach, with their arguments. Each names what runs; the
// key map has already decided between alternatives that depend on the panel's state.
namespace PanelActions {

struct Quit {
    friend bool operator==(const Quit &, const Quit &) = default;
};
struct BeginSearch {
    friend bool operator==(const BeginSearch &, const BeginSearch &) = default;
};
struct EndSearch {
    friend bool operator==(const EndSearch &, const EndSearch &) = default;
};
// Opens the selected search result.
struct OpenSearchResult {
    friend bool operator==(const OpenSearchResult &, const OpenSearchResult &) = default;
};
struct MoveSearchSelection {
    int delta = 0;
    friend bool operator==(const MoveSearchSelection &, const MoveSearchSelection &) = default;
};
struct CommitEntry {
    friend bool operator==(const CommitEntry &, const CommitEntry &) = default;
};
// Leaves the entry bar and clears its text.
struct CancelEntry {
    friend bool operator==(const CancelEntry &, const CancelEntry &) = default;
};
struct MoveSelectedEvent {
    int minutes = 0;
    int days = 0;
    friend bool operator==(const MoveSelectedEvent &, const MoveSelectedEvent &) = default;
};
struct DeleteSelectedEvent {
    // From a held key: it may ask, never confirm.
    bool repeated = false;
    friend bool operator==(const DeleteSelectedEvent &, const DeleteSelectedEvent &) = default;
};
struct SelectToday {
    friend bool operator==(const SelectToday &, const SelectToday &) = default;
};
struct EditSelectedInPopover {
    friend bool operator==(const EditSelectedInPopover &, const EditSelectedInPopover &) = default;
};
struct BeginEditingSelected {
    friend bool operator==(const BeginEditingSelected &, const BeginEditingSelected &) = default;
};
// Shows the settings window; the panel then closes unless it is pinned.
struct OpenSettings {
    friend bool operator==(const OpenSettings &, const OpenSettings &) = default;
};
struct BeginNewEntry {
    friend bool operator==(const BeginNewEntry &, const BeginNewEntry &) = default;
};
struct MoveSelection {
    int delta = 0;
    friend bool operator==(const MoveSelection &, const MoveSelection &) = default;
};
struct ToggleDetails {
    friend bool operator==(const ToggleDetails &, const ToggleDetails &) = default;
};
struct ClosePopover {
    friend bool operator==(const ClosePopover &, const ClosePopover &) = default;
};
struct HideHelp {
    friend bool operator==(const HideHelp &, const HideHelp &) = default;
};
struct ClosePanel {
    friend bool operator==(const ClosePanel &, const ClosePanel &) = default;
};
struct StepDate {
    enum class Unit { day, week, month, year };
    Unit unit = Unit::day;
    int amount = 0;
    friend bool operator==(const StepDate &, const StepDate &) = default;
};
struct ToggleHelp {
    friend bool operator==(const ToggleHelp &, const ToggleHelp &) = default;
};
struct ToggleSelectedReminder {
    friend bool operator==(const ToggleSelectedReminder &,
                           const ToggleSelectedReminder &) = default;
};
struct ShowNextInvite {
    friend bool operator==(const ShowNextInvite &, const ShowNextInvite &) = default;
};
struct ActivateSet {
    int number = 0; // 1 to 9
    friend bool operator==(const ActivateSet &, const ActivateSet &) = default;
};
struct JoinNextCall {
    friend bool operator==(const JoinNextCall &, const JoinNextCall &) = default;
};
// Both open an application and then close the panel, also when it is pinned.
struct OpenRemindersApp {
    friend bool operator==(const OpenRemindersApp &, const OpenRemindersApp &) = default;
};
struct OpenInCalendar {
    friend bool operator==(const OpenInCalendar &, const OpenInCalendar &) = default;
};
struct SetPinned {
    bool pinned = false;
    friend bool operator==(const SetPinned &, const SetPinned &) = default;
};

} // namespace PanelActions

using PanelAction = std::variant<
    PanelActions::Quit, PanelActions::BeginSearch, PanelActions::EndSearch,
    PanelActions::OpenSearchResult, PanelActions::MoveSearchSelection, PanelActions::CommitEntry,
    PanelActions::CancelEntry, PanelActions::MoveSelectedEvent, PanelActions::DeleteSelectedEvent,
    PanelActions::SelectToday, PanelActions::EditSelectedInPopover,
    PanelActions::BeginEditingSelected, PanelActions::OpenSettings, PanelActions::BeginNewEntry,
    PanelActions::MoveSelection, PanelActions::ToggleDetails, PanelActions::ClosePopover,
    PanelActions::HideHelp, PanelActions::ClosePanel, PanelActions::StepDate,
    PanelActions::ToggleHelp, PanelActions::ToggleSelectedReminder, PanelActions::ShowNextInvite,
    PanelActions::ActivateSet, PanelActions::JoinNextCall, PanelActions::OpenRemindersApp,
    PanelActions::OpenInCalendar, PanelActions::SetPinned>;

// "MoveSelectedEvent(15 min, 0 days)", for logs and test messages.
[[nodiscard]] QString describe(const PanelAction &action);

} // namespace tarvel
