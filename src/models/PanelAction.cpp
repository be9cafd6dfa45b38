/*
 * Turns a PanelAction into a short readable string by visiting the variant with one lambda for
 * each alternative. A command without arguments gives its bare name; arguments follow in
 * parentheses, with the unit of a date step spelled by unitName. Nothing here runs a command or
 * keeps state.
 */
#include "models/PanelAction.h"

namespace tarvel {

namespace {

// Merges the lambdas given to std::visit into one callable by inheriting each one's call operator.
// There is no catch-all overload, so an alternative added to PanelAction without a lambda in
// describe fails to compile.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Lets the braces in describe deduce the closure types, which have no names to write out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

QString unitName(PanelActions::StepDate::Unit unit) {
    using Unit = PanelActions::StepDate::Unit;
    switch (unit) {
    case Unit::day:
        return QStringLiteral("day");
    case Unit::week:
        return QStringLiteral("week");
    case Unit::month:
        return QStringLiteral("month");
    case Unit::year:
        return QStringLiteral("year");
    }
    // Reached only by a value outside the enumerators; the unit then reads as nothing, as in
    // "StepDate(1 )".
    return {};
}

} // namespace

QString describe(const PanelAction &action) {
    using namespace PanelActions;
    // std::visit needs the same return type from every lambda, so each must give a QString.
    return std::visit(
        Overloaded{
            [](const Quit &) { return QStringLiteral("Quit"); },
            [](const BeginSearch &) { return QStringLiteral("BeginSearch"); },
            [](const EndSearch &) { return QStringLiteral("EndSearch"); },
            [](const OpenSearchResult &) { return QStringLiteral("OpenSearchResult"); },
            [](const MoveSearchSelection &a) {
                return QStringLiteral("MoveSearchSelection(%1)").arg(a.delta);
            },
            [](const CommitEntry &) { return QStringLiteral("CommitEntry"); },
            [](const CancelEntry &) { return QStringLiteral("CancelEntry"); },
            [](const MoveSelectedEvent &a) {
                return QStringLiteral("MoveSelectedEvent(%1 min, %2 days)")
                    .arg(a.minutes)
                    .arg(a.days);
            },
            [](const DeleteSelectedEvent &a) {
                // Only a held key's repeat is marked; a first press gives the bare name.
                return a.repeated ? QStringLiteral("DeleteSelectedEvent(repeated)")
                                  : QStringLiteral("DeleteSelectedEvent");
            },
            [](const SelectToday &) { return QStringLiteral("SelectToday"); },
            [](const EditSelectedInPopover &) { return QStringLiteral("EditSelectedInPopover"); },
            [](const BeginEditingSelected &) { return QStringLiteral("BeginEditingSelected"); },
            [](const OpenSettings &) { return QStringLiteral("OpenSettings"); },
            [](const BeginNewEntry &) { return QStringLiteral("BeginNewEntry"); },
            [](const MoveSelection &a) { return QStringLiteral("MoveSelection(%1)").arg(a.delta); },
            [](const ToggleDetails &) { return QStringLiteral("ToggleDetails"); },
            [](const ClosePopover &) { return QStringLiteral("ClosePopover"); },
            [](const HideHelp &) { return QStringLiteral("HideHelp"); },
            [](const ClosePanel &) { return QStringLiteral("ClosePanel"); },
            [](const StepDate &a) {
                // The amount is printed before the unit, the reverse of the field order: {month,
                // -1} gives "StepDate(-1 month)".
                return QStringLiteral("StepDate(%1 %2)").arg(a.amount).arg(unitName(a.unit));
            },
            [](const ToggleHelp &) { return QStringLiteral("ToggleHelp"); },
            [](const ToggleSelectedReminder &) { return QStringLiteral("ToggleSelectedReminder"); },
            [](const ShowNextInvite &) { return QStringLiteral("ShowNextInvite"); },
            [](const ActivateSet &a) { return QStringLiteral("ActivateSet(%1)").arg(a.number); },
            [](const JoinNextCall &) { return QStringLiteral("JoinNextCall"); },
            [](const OpenRemindersApp &) { return QStringLiteral("OpenRemindersApp"); },
            [](const OpenInCalendar &) { return QStringLiteral("OpenInCalendar"); },
            [](const SetPinned &a) {
                return QStringLiteral("SetPinned(%1)").arg(a.pinned ? "true" : "false");
            },
        },
        action);
}

} // namespace tarvel
