/*
 * Draws a month as a weekday header over six weeks of day cells, and turns a click on a cell into
 * a selected date in the panel model. No day data is kept here: painting, hit testing and the
 * accessible items read the model afresh, and the model's change signals just schedule a repaint.
 * One chain of rectangle functions, from the header height down to the dot row, serves painting,
 * clicks and accessibility alike, so the three agree. The widget's own state is the cell size and
 * the index held between mouse press and release.
 */
#include "views/panel/MonthGridView.h"

#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/MonospacedDigits.h"
#include "views/common/ViewLook.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace tarvel {

namespace {

// A Sunday, so the seven days from it name the weekdays Sunday first.
const QDate kReferenceSunday(2023, 1, 1);
// The width each column is given when the panel asks for the grid's natural size.
constexpr qreal kNaturalColumnWidth = 40;

// The header's height is measured with this same font, so the row is as tall as the text drawn in
// it.
QFont headerFont() {
    return Fonts::tracked(Fonts::system(MonthGridView::kHeaderFontSize, QFont::DemiBold),
                          MonthGridView::kHeaderTracking);
}

// Year and month are read through the user's calendar, not from the date-times directly. The year
// is compared too, or January of two different years would count as one month.
bool sameMonth(const UserCalendar &calendar, const QDateTime &a, const QDateTime &b) {
    const QDate da = calendar.date(a);
    const QDate db = calendar.date(b);
    return da.year() == db.year() && da.month() == db.month();
}

// Sunday 1 ... Saturday 7, as the grid's weekday arithmetic counts.
int weekdayNumber(Qt::DayOfWeek day) {
    // Qt counts Monday 1 to Sunday 7. The remainder turns Sunday's 7 into 0 and leaves the others
    // alone, so Sunday gives 1, Monday 2 and Saturday 7.
    return int(day) % 7 + 1;
}

} // namespace

MonthGridView::MonthGridView(PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model) {
    // The height is held to the size hint, so whatever changes the hint must call
    // updateGeometry(), as setCell() and changeEvent() do.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Month grid"));
    // The braced list compiles only while the five signals share one signature. A repaint is
    // enough for them because the size hints use no model data.
    for (auto signal :
         {&PanelModel::monthDaysChanged, &PanelModel::dayDotsChanged, &PanelModel::todayChanged,
          &PanelModel::selectedDateChanged, &PanelModel::scrolledDateChanged})
        connect(&m_model, signal, this, qOverload<>(&QWidget::update));
}

// The cell size feeds both size hints and the day rectangles, so a change needs a new layout as
// well as a repaint; an equal value costs neither.
void MonthGridView::setCell(qreal cell) {
    if (cell == m_cell) return;
    m_cell = cell;
    updateGeometry();
    update();
}

QSize MonthGridView::sizeHint() const {
    const qreal height = headerHeight() + kHeaderBottomPadding + kWeeks * weekHeight();
    // Columns are at least 40 wide here: the default cell of 26 gives 7 * 40 = 280, while a cell
    // of 50 gives 350. Rounding up keeps a fractional size from losing its last part of a pixel.
    return {int(std::ceil(kColumns * std::max(kNaturalColumnWidth, m_cell))),
            int(std::ceil(height))};
}

QSize MonthGridView::minimumSizeHint() const {
    // Columns may shrink to the number square itself, 7 * 26 = 182 by default, where neighbouring
    // circles touch. The height does not give way.
    return {int(std::ceil(kColumns * m_cell)), sizeHint().height()};
}

QStringList MonthGridView::rotatedWeekdays(const QStringList &sundayFirst,
                                           Qt::DayOfWeek firstWeekday) {
    Q_ASSERT(sundayFirst.size() == kColumns);
    // The weekday number less one is the position in the Sunday-first list. Monday gives 1, so the
    // result runs from Monday to Saturday and then Sunday; a Sunday start gives 0 and keeps the
    // order.
    const int start = weekdayNumber(firstWeekday) - 1;
    return sundayFirst.mid(start) + sundayFirst.mid(0, start);
}

QStringList MonthGridView::weekdaySymbols(const UserCalendar &calendar) {
    const QLocale locale(calendar.localeName());
    QStringList sundayFirst;
    for (int i = 0; i < kColumns; ++i) {
        // Noon keeps the day clear of midnight, where a clock change could make the time not exist
        // or fall on the neighbouring day.
        const QDateTime noon = calendar.dateTime(kReferenceSunday.addDays(i), QTime(12, 0));
        sundayFirst.append(locale.toUpper(DateText::fixed(
            noon, QStringLiteral("ccc"), calendar.timeZone(), calendar.localeName())));
    }
    return rotatedWeekdays(sundayFirst, calendar.firstWeekday());
}

QString MonthGridView::dayNumber(const QDateTime &day, const UserCalendar &calendar) {
    // The grid's own day of the month, not a date pattern's: a locale's pattern may count
    // in another calendar (Persian) or add a day sign ("24日").
    return DateText::digits(calendar.date(day).day(), calendar);
}

int MonthGridView::todayColumn(const UserCalendar &calendar, const QDateTime &today) {
    // Both numbers count Sunday as 1. Adding kColumns before the remainder keeps it from going
    // negative: Sunday in a week that starts on Monday is (1 - 2 + 7) % 7 = 6, the last column.
    return (calendar.weekday(today) - weekdayNumber(calendar.firstWeekday()) + kColumns) % kColumns;
}

std::optional<int> MonthGridView::highlightedWeek(const QList<QDateTime> &days,
                                                  const QDateTime &anchor) {
    // Whole date-times are compared, so the anchor must be the same moment as a grid day, not
    // merely fall within it. Index 16, for example, gives 16 / 7 = 2, the third row.
    const qsizetype index = days.indexOf(anchor);
    if (index < 0) return std::nullopt;
    return int(index / kColumns);
}

qreal MonthGridView::headerHeight() const {
    return QFontMetricsF(headerFont()).height();
}

qreal MonthGridView::weekHeight() const {
    // The terms follow numberRect() and dotRowRect() from top to bottom, so a change here must be
    // matched there. By default they make 1.5 + 26 + 1 + 3.5 + 1.5 = 33.5, or 201 for six weeks.
    return kCellVerticalPadding + m_cell + kNumberToDots + kDot + kCellVerticalPadding;
}

QRectF MonthGridView::headerCellRect(int column) const {
    const qreal columnWidth = width() / qreal(kColumns);
    return {column * columnWidth, 0, columnWidth, headerHeight()};
}

QRectF MonthGridView::weekRect(int week) const {
    const qreal top = headerHeight() + kHeaderBottomPadding + week * weekHeight();
    return {0, top, qreal(width()), weekHeight()};
}

QRectF MonthGridView::dayCellRect(int index) const {
    // The same fractional column width as in headerCellRect() and dayIndexAt(); if one of them
    // rounded it, names, numbers and click targets would slip apart. Positions run row by row, so
    // index 16 is column 2 of week 2.
    const qreal columnWidth = width() / qreal(kColumns);
    const QRectF week = weekRect(index / kColumns);
    return {(index % kColumns) * columnWidth, week.top(), columnWidth, week.height()};
}

QRectF MonthGridView::numberRect(int index) const {
    const QRectF cell = dayCellRect(index);
    return {cell.center().x() - m_cell / 2, cell.top() + kCellVerticalPadding, m_cell, m_cell};
}

QRectF MonthGridView::dotRowRect(int index) const {
    const QRectF cell = dayCellRect(index);
    return {cell.left(), numberRect(index).bottom() + kNumberToDots, cell.width(), kDot};
}

std::optional<int> MonthGridView::dayIndexAt(const QPointF &point) const {
    const qreal top = weekRect(0).top();
    // This must come before the casts below: int() truncates towards zero, so a point just above
    // the first week would land in week 0. It also returns before the division by the column width
    // when the widget has no width.
    if (point.y() < top || point.x() < 0 || point.x() >= width()) return std::nullopt;
    const int week = int((point.y() - top) / weekHeight());
    if (week >= kWeeks) return std::nullopt;
    // Rounding could give 7 for a point just inside the right edge; the limit keeps it in the last
    // column instead of the next week.
    const int column = std::min(kColumns - 1, int(point.x() / (width() / qreal(kColumns))));
    const int index = week * kColumns + column;
    // The model may hold fewer days than the grid has places, and an empty place is not a hit.
    if (index >= m_model.monthDays().size()) return std::nullopt;
    return index;
}

QDateTime MonthGridView::anchor() const {
    // While the model has a scrolled date, that date and not the selection decides the highlighted
    // week and which days count as outside the month.
    return m_model.scrolledDate().value_or(m_model.selectedDate());
}

void MonthGridView::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    // The model's calendar built the days, so the header and the days always agree; it is
    // read at every paint, never kept.
    const UserCalendar &calendar = m_model.calendar();
    const QList<QDateTime> &days = m_model.monthDays();
    const QDateTime &today = m_model.today();
    const QDateTime &selected = m_model.selectedDate();
    const QDateTime anchorDay = anchor();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QStringList symbols = weekdaySymbols(calendar);
    const int todaysColumn = todayColumn(calendar, today);
    painter.setFont(headerFont());
    for (int column = 0; column < kColumns; ++column) {
        painter.setPen(look.color(column == todaysColumn ? Theme::pickAccent : Theme::pickText2));
        painter.drawText(headerCellRect(column), Qt::AlignCenter | Qt::TextSingleLine,
                         symbols[column]);
    }

    // Painted before the numbers, so the band lies behind them. An anchor that is not among the
    // grid's days gets no band.
    if (const auto week = highlightedWeek(days, anchorDay)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.subtleFill());
        painter.drawRoundedRect(weekRect(*week), kWeekCornerRadius, kWeekCornerRadius);
    }

    const QFont regular = Fonts::system(kNumberFontSize);
    const QFont semibold = Fonts::system(kNumberFontSize, QFont::DemiBold);
    const QColor accent = look.color(Theme::pickAccent);
    QColor selectedMark = accent;
    selectedMark.setAlphaF(float(kSelectedMarkOpacity));
    // The layout has 42 places, so further days are not painted; a shorter list leaves the last
    // places blank.
    const qsizetype shown = std::min<qsizetype>(days.size(), kColumns * kWeeks);
    for (int index = 0; index < shown; ++index) {
        const QDateTime &day = days[index];
        const bool isSelected = day == selected;
        const bool isToday = day == today;
        const bool inMonth = sameMonth(calendar, day, anchorDay);

        const QRectF number = numberRect(index);
        if (isToday || isSelected) {
            painter.setPen(Qt::NoPen);
            // When today is also the selected day, the full accent wins over the pale mark. The
            // number colours below follow the same order.
            painter.setBrush(isToday ? accent : selectedMark);
            painter.drawEllipse(number);
        }
        // Faint remains only for a plain day outside the anchor's month; today and the selected
        // day keep their own colours even there.
        Theme::Picker numberColor = Theme::pickFaint;
        if (isToday)
            numberColor = Theme::pickOnAccent;
        else if (isSelected)
            numberColor = Theme::pickAccent;
        else if (inMonth)
            numberColor = Theme::pickText;
        painter.setFont(isToday || isSelected ? semibold : regular);
        painter.setPen(look.color(numberColor));
        MonospacedDigits::draw(painter, number, Qt::AlignCenter, dayNumber(day, calendar));

        const QList<RGB> dots = m_model.dayDots().value(day);
        if (dots.isEmpty()) continue;
        const QRectF row = dotRowRect(index);
        // There is one gap fewer than there are dots: three take 3 * 3.5 + 2 * 2 = 14.5, so the
        // first starts 7.25 left of the cell's centre.
        const qreal total = dots.size() * kDot + (dots.size() - 1) * kDotSpacing;
        qreal x = row.center().x() - total / 2;
        painter.setPen(Qt::NoPen);
        for (const RGB &rgb : dots) {
            QColor color = look.readable(rgb);
            if (!inMonth) color.setAlphaF(float(kOutOfMonthDotOpacity));
            painter.setBrush(color);
            painter.drawEllipse(QRectF(x, row.top(), kDot, kDot));
            x += kDot + kDotSpacing;
        }
    }
}

void MonthGridView::mousePressEvent(QMouseEvent *event) {
    // A press with another button, or away from the days, leaves no index, so the release after it
    // selects nothing.
    m_pressedIndex =
        event->button() == Qt::LeftButton ? dayIndexAt(event->position()) : std::nullopt;
    event->accept();
}

void MonthGridView::mouseReleaseEvent(QMouseEvent *event) {
    // Taking the index out first means that whichever button is released ends the press.
    const std::optional<int> pressed = std::exchange(m_pressedIndex, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed) return;
    // Letting go over another cell, or outside the days, cancels the click.
    if (dayIndexAt(event->position()) != pressed) return;
    // The model rebuilds the grid on selection, so the date is read before the call.
    const QDateTime day = m_model.monthDays().value(*pressed);
    if (day.isValid()) m_model.selectDate(day);
}

QList<AccessibleItem> MonthGridView::accessibleItems() const {
    const QList<QDateTime> &days = m_model.monthDays();
    const UserCalendar &calendar = m_model.calendar();
    const QDateTime anchorDay = anchor();
    // An item's action may run after the widget is gone, so it holds a guarded pointer and tests
    // it first.
    const QPointer<MonthGridView> self(const_cast<MonthGridView *>(this));
    QList<AccessibleItem> items;
    items.reserve(days.size());
    for (int i = 0; i < days.size(); ++i) {
        const QDateTime &day = days[i];
        QStringList notes;
        QAccessible::State state;
        state.selectable = true;
        if (day == m_model.today()) notes.append(QStringLiteral("today"));
        if (day == m_model.selectedDate()) {
            notes.append(QStringLiteral("selected"));
            state.selected = true;
        }
        if (!sameMonth(calendar, day, anchorDay)) notes.append(QStringLiteral("not in this month"));
        const int count = m_model.dayEventCounts().value(day);
        if (count > 0)
            notes.append(count == 1 ? QStringLiteral("1 event")
                                    : QStringLiteral("%1 events").arg(count));
        // The action captures the day by value, because selecting a date rebuilds the list that
        // the reference points into.
        items.append(
            {QAccessible::Cell, DateText::fromTemplate(day, QStringLiteral("EEEEyMMMMd"), calendar),
             notes.join(QStringLiteral(", ")), dayCellRect(i).toAlignedRect(), state, [self, day] {
                 if (self) self->m_model.selectDate(day);
             }});
    }
    return items;
}

QList<AccessibleItem> MonthGridView::accessibleColumnHeaders() const {
    const QList<QDateTime> &days = m_model.monthDays();
    QList<AccessibleItem> headers;
    // The names come from the grid's own first row, so no rotation is needed here. With fewer than
    // seven days there are fewer headers.
    for (int column = 0; column < kColumns && column < days.size(); ++column)
        headers.append(
            {QAccessible::ColumnHeader,
             DateText::fromTemplate(days[column], QStringLiteral("EEEE"), m_model.calendar()),
             {},
             headerCellRect(column).toAlignedRect(),
             {},
             {}});
    return headers;
}

void MonthGridView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The header's height is measured from its font, so either kind of font change can alter the
    // size hint.
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace tarvel
