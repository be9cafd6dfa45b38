#pragma once

#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace tarvel {

class UserCalendar;
class ViewLook;

// One reminder of the agenda, painted: a checkbox in the column where event rows show
// their time, the title (struck through once done), a priority mark and, at the end,
// "Overdue" or the due time. The checkbox runs the toggle the agenda list hands it.
class ReminderRow {
public:
    static constexpr qreal kHorizontalPadding = 8;
    static constexpr qreal kVerticalPadding = 3;
    static constexpr qreal kCornerRadius = 7;
    static constexpr qreal kSelectedOpacity = 0.18;
    static constexpr qreal kCheckboxColumnWidth = 54;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kBlankWidth = 3;
    static constexpr qreal kCheckboxSymbolSize = 12.5;
    // The title starts where a timed event's title does.
    static constexpr qreal kTitleOffset =
        kHorizontalPadding + kCheckboxColumnWidth + kSpacing + kBlankWidth + kSpacing;

    ReminderRow(ReminderPtr reminder, QDateTime today, bool isSelected,
                std::function<void()> toggle = {});

    // --- rules
    // The due date components as a moment in the calendar; none without a valid date.
    [[nodiscard]] static std::optional<QDateTime> due(const Reminder &reminder,
                                                      const UserCalendar &calendar);
    [[nodiscard]] static bool hasDueTime(const Reminder &reminder);
    [[nodiscard]] static bool isOverdue(const Reminder &reminder, const QDateTime &today,
                                        const QDateTime &now, const UserCalendar &calendar);
    // "!!!" for priorities 1 to 4, "!!" for 5, "!" for 6 to 9, else nothing.
    [[nodiscard]] static QString priorityMark(int priority);
    [[nodiscard]] static QString checkboxToolTip(const Reminder &reminder);
    // "Overdue", the due time, or nothing.
    [[nodiscard]] static QString trailingText(const Reminder &reminder, const QDateTime &today,
                                              const QDateTime &now, const UserCalendar &calendar);

    [[nodiscard]] const ReminderPtr &reminder() const { return m_reminder; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    // Runs the checkbox's action.
    void toggle() const;

    [[nodiscard]] qreal height() const { return rowHeight(); }
    // Every reminder row is as high.
    [[nodiscard]] static qreal rowHeight();
    // The checkbox's frame: the column's width, the symbol's height.
    [[nodiscard]] QRectF checkboxRect(const QRectF &rect) const;
    void paint(QPainter &painter, const QRectF &rect, const ViewLook &look,
               const UserCalendar &calendar, const QDateTime &now) const;

private:
    ReminderPtr m_reminder;
    QDateTime m_today;
    bool m_isSelected = false;
    std::function<void()> m_toggle;
};

} // namespace tarvel
