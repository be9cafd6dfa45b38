#pragma once

#include "views/common/AccessibleItems.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace tarvel {

class PanelModel;
class UserCalendar;

// The panel's month: a row of short weekday names and six weeks of day cells, with today,
// the selected day and the week being looked at marked, and up to three calendar dots per
// day. It draws what the panel model computed; a click on a day selects it.
class MonthGridView final : public QWidget, public AccessibleItemSource {
    Q_OBJECT
public:
    static constexpr qreal kDefaultCell = 26;
    static constexpr int kColumns = 7;
    static constexpr int kWeeks = 6;
    static constexpr qreal kHeaderFontSize = 10;
    static constexpr qreal kHeaderTracking = 0.6;
    static constexpr qreal kHeaderBottomPadding = 4;
    static constexpr qreal kNumberFontSize = 12.5;
    static constexpr qreal kCellVerticalPadding = 1.5;
    static constexpr qreal kNumberToDots = 1;
    static constexpr qreal kDot = 3.5;
    static constexpr qreal kDotSpacing = 2;
    static constexpr qreal kWeekCornerRadius = 8;
    static constexpr qreal kSelectedMarkOpacity = 0.16;
    static constexpr qreal kOutOfMonthDotOpacity = 0.5;

    explicit MonthGridView(PanelModel &model, QWidget *parent = nullptr);

    // The side of a day's number square.
    [[nodiscard]] qreal cell() const { return m_cell; }
    void setCell(qreal cell);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The calendar's short stand-alone weekday names, upper-cased, from its first weekday on.
    [[nodiscard]] static QStringList weekdaySymbols(const UserCalendar &calendar);
    // Seven names given Sunday first, rotated to start at the first weekday.
    [[nodiscard]] static QStringList rotatedWeekdays(const QStringList &sundayFirst,
                                                     Qt::DayOfWeek firstWeekday);
    // The header column of today's weekday, 0 to 6.
    // The day of the month in the locale's digits.
    [[nodiscard]] static QString dayNumber(const QDateTime &day, const UserCalendar &calendar);
    [[nodiscard]] static int todayColumn(const UserCalendar &calendar, const QDateTime &today);
    // The week holding the first grid day equal to the anchor; none when it is not shown.
    [[nodiscard]] static std::optional<int> highlightedWeek(const QList<QDateTime> &days,
                                                            const QDateTime &anchor);

    // Layout in widget coordinates.
    [[nodiscard]] qreal headerHeight() const;
    [[nodiscard]] qreal weekHeight() const;
    [[nodiscard]] QRectF headerCellRect(int column) const;
    [[nodiscard]] QRectF weekRect(int week) const;
    // The whole cell of a grid position: its click target.
    [[nodiscard]] QRectF dayCellRect(int index) const;
    // The number square, which the today and selection circles fill.
    [[nodiscard]] QRectF numberRect(int index) const;
    // The dot row under the number: every cell keeps it, with or without dots.
    [[nodiscard]] QRectF dotRowRect(int index) const;
    [[nodiscard]] std::optional<int> dayIndexAt(const QPointF &point) const;

    // A table of the six weeks, the weekdays' full names over its columns; each day named
    // by its full date.
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Table; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;
    [[nodiscard]] int accessibleColumns() const override { return kColumns; }
    [[nodiscard]] int accessibleRows() const override { return kWeeks; }
    [[nodiscard]] QList<AccessibleItem> accessibleColumnHeaders() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] QDateTime anchor() const;

    PanelModel &m_model;
    qreal m_cell = kDefaultCell;
    std::optional<int> m_pressedIndex;
};

} // namespace tarvel
