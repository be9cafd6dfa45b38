#pragma once

#include "core/calendar/UserCalendar.h"

#include <QDateTime>
#include <QString>

namespace tarvel {

// Locale-aware date and time texts through ICU.
namespace DateText {

// A date template such as "EEEMMMd" or "EEEE MMMM d", resolved to the locale's own pattern.
[[nodiscard]] QString fromTemplate(const QDateTime &moment, const QString &skeleton,
                                   const UserCalendar &calendar);
// The locale's short time style ("9:41 AM", "09:41").
[[nodiscard]] QString shortTime(const QDateTime &moment, const UserCalendar &calendar);
// A fixed pattern in a fixed locale, e.g. "MMM d yyyy h:mma" in en_US_POSIX.
[[nodiscard]] QString fixed(const QDateTime &moment, const QString &pattern, const QTimeZone &zone,
                            const QString &localeName = QStringLiteral("en_US_POSIX"));

// The interval from `start` to `end` by a date template such as "jm", written the locale's
// way: how the two ends are joined and which shared fields are written once ("12:30 – 1:30
// PM"). An end before the start counts as the start.
[[nodiscard]] QString interval(const QDateTime &start, const QDateTime &end,
                               const QString &skeleton, const UserCalendar &calendar);

// A moment said relative to now in the user's locale, with words where the language has
// them: "yesterday", "3 hours ago", "in 2 days", "now". Units are written out in full.
[[nodiscard]] QString relative(const QDateTime &moment, const QDateTime &now,
                               const UserCalendar &calendar);

// A whole number in the locale's own digits, without grouping ("24", "٢٤").
[[nodiscard]] QString digits(int number, const UserCalendar &calendar);
} // namespace DateText

// Compares two texts the way the user's locale sorts them, ignoring letter case.
// Negative when a sorts first, 0 when equal, positive otherwise.
[[nodiscard]] int localizedCaseInsensitiveCompare(const QString &a, const QString &b,
                                                  const QString &localeName);

} // namespace tarvel
