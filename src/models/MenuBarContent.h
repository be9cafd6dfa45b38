#pragma once

#include "core/calendar/UserCalendar.h"
#include "core/look/MenuBarStyle.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvel {

// The event the status item reports, as plain values: one under way (`now`) or one still
// to start (`next`).
struct MenuBarHeadline {
    enum class Kind { now, next };
    Kind kind = Kind::next;
    QString title; // null or empty when the event has none
    QDateTime startDate;
    QDateTime endDate;
};

// What the status item shows, decided without drawing anything.
struct MenuBarDisplay {
    enum class Image { none, videoCall, calendarSymbol, dateIcon };
    QString title;
    Image image = Image::none;
    int day = 0; // the day of the month for Image::dateIcon
    bool urgent = false;
    bool imageOnly = false; // no room kept for a title
    QString toolTip;

    friend bool operator==(const MenuBarDisplay &, const MenuBarDisplay &) = default;
};

// The texts and rules of the status item; the controller only applies them.
namespace MenuBarContent {

inline constexpr int maxTitleLength = 22;
inline constexpr int maxToolTipTitleLength = 200;
inline constexpr int urgentMinutes = 6; // urgent below this many minutes to the start

// "5m", "1h 30m", "2h": whole minutes rounded up, at least 1.
[[nodiscard]] QString countdown(const QDateTime &target, const QDateTime &now);
// The title, or "Event", on one line and without direction controls; cut to 21
// user-perceived characters and "…" when longer than 22.
[[nodiscard]] QString shortTitle(const QString &title);
[[nodiscard]] bool isUrgent(const std::optional<MenuBarHeadline> &headline, const QDateTime &now);
// The wide date line, then the event with its title (as shortTitle makes it, cut at 200)
// and countdown.
[[nodiscard]] QString toolTip(const std::optional<MenuBarHeadline> &headline, const QDateTime &now,
                              const UserCalendar &calendar);
// The date as the "EEEMMMd" template gives it in the user's locale.
[[nodiscard]] QString dateText(const QDateTime &now, const UserCalendar &calendar);

// The display of each menu-bar style. `hasMeetingLink` tells whether the headline's
// event has a meeting link (the video image).
[[nodiscard]] MenuBarDisplay nextUp(const std::optional<MenuBarHeadline> &headline,
                                    bool hasMeetingLink, const QDateTime &now,
                                    const UserCalendar &calendar);
[[nodiscard]] MenuBarDisplay calendarIcon(const std::optional<MenuBarHeadline> &headline,
                                          const QDateTime &now, const UserCalendar &calendar);
[[nodiscard]] MenuBarDisplay iconWithDate(const std::optional<MenuBarHeadline> &headline,
                                          const QDateTime &now, const UserCalendar &calendar);
[[nodiscard]] MenuBarDisplay date(const std::optional<MenuBarHeadline> &headline,
                                  const QDateTime &now, const UserCalendar &calendar);

// The display of the preferred style.
[[nodiscard]] MenuBarDisplay display(MenuBarStyle style,
                                     const std::optional<MenuBarHeadline> &headline,
                                     bool hasMeetingLink, const QDateTime &now,
                                     const UserCalendar &calendar);

// Milliseconds from now to the next moment whose seconds are 0 on the user's clock; a
// whole minute from now when now is exactly on one.
[[nodiscard]] qint64 msecsToNextMinute(const QDateTime &now, const UserCalendar &calendar);

} // namespace MenuBarContent
} // namespace tarvel
