/*
 * Paints one reminder as an agenda row and holds the rules behind it: when it is due, whether it
 * is overdue, and which mark and trailing text it gets. The rules are static and take the calendar
 * and the moments they compare with as arguments, so they read no clock themselves. paint()
 * combines them with the row's stored day and the caller's now, and lays the row out from both
 * ends, leaving the title what remains in the middle. Row height and checkbox position come from
 * the same content height, which keeps them in line.
 */
#include "views/panel/ReminderRow.h"

#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"
#include "core/text/KeyLabel.h"
#include "views/common/Fonts.h"
#include "views/common/PerApplicationFont.h"
#include "views/common/Symbols.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace tarvel {

namespace {

constexpr qreal kTitleFontSize = 13;

const QString kNoTitle = QStringLiteral("(No title)");

struct RowFonts {
    QFont title = Fonts::system(kTitleFontSize, QFont::Medium);
    QFont doneTitle = [] {
        QFont font = Fonts::system(kTitleFontSize, QFont::Medium);
        font.setStrikeOut(true);
        return font;
    }();
    QFont mark = [] {
        QFont font = Fonts::caption();
        font.setWeight(QFont::Bold);
        return font;
    }();
    QFont caption = Fonts::caption();
    // Members are initialised in the order they are declared, so this has to stay below title,
    // which it measures.
    qreal titleHeight = QFontMetricsF(title).height();
};

const RowFonts &fonts() {
    return perApplicationFont<RowFonts>();
}

// The taller of the title line and the checkbox symbol decides, which makes the height independent
// of the reminder's text.
qreal contentHeight() {
    return std::max(fonts().titleHeight, Symbols::extent(ReminderRow::kCheckboxSymbolSize));
}

// The title is drawn as a single line from a point, so line breaks become spaces. A pair of
// carriage return and newline leaves two spaces.
QString oneLine(QString text) {
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

ReminderRow::ReminderRow(ReminderPtr reminder, QDateTime today, bool isSelected,
                         std::function<void()> toggle)
    : m_reminder(std::move(reminder))
    , m_today(std::move(today))
    , m_isSelected(isSelected)
    , m_toggle(std::move(toggle)) {
    // A reminder is required, as paint() dereferences it without a test. The toggle may be left
    // empty.
    Q_ASSERT(m_reminder);
}

std::optional<QDateTime> ReminderRow::due(const Reminder &reminder, const UserCalendar &calendar) {
    if (!reminder.dueDateComponents || !reminder.dueDateComponents->date.isValid())
        return std::nullopt;
    const DueDate &components = *reminder.dueDateComponents;
    // A date without a time becomes the start of that day, which isOverdue() relies on when it
    // compares whole days.
    const QDateTime moment = components.time ? calendar.dateTime(components.date, *components.time)
                                             : calendar.startOfDay(components.date);
    if (!moment.isValid()) return std::nullopt;
    return moment;
}

bool ReminderRow::hasDueTime(const Reminder &reminder) {
    return reminder.dueDateComponents && reminder.dueDateComponents->time.has_value();
}

// A timed reminder is overdue once its moment has passed: due at 15:00, it is not overdue at 15:00
// exactly but is a second later. One with only a date is compared with today, which must be the
// start of the current day; a later moment would make reminders due today count as overdue
// already.
bool ReminderRow::isOverdue(const Reminder &reminder, const QDateTime &today, const QDateTime &now,
                            const UserCalendar &calendar) {
    if (reminder.isCompleted) return false;
    const std::optional<QDateTime> dueDate = due(reminder, calendar);
    if (!dueDate) return false;
    return hasDueTime(reminder) ? *dueDate < now : *dueDate < today;
}

QString ReminderRow::priorityMark(int priority) {
    if (priority >= 1 && priority <= 4) return QStringLiteral("!!!");
    if (priority == 5) return QStringLiteral("!!");
    if (priority >= 6 && priority <= 9) return QStringLiteral("!");
    // Zero, negative numbers and anything above 9 get an empty mark, for which paint() reserves no
    // room.
    return {};
}

QString ReminderRow::checkboxToolTip(const Reminder &reminder) {
    const QString key = KeyLabel::keyName(Qt::Key_X);
    return reminder.isCompleted ? QStringLiteral("Mark not done (%1)").arg(key)
                                : QStringLiteral("Mark done (%1)").arg(key);
}

QString ReminderRow::trailingText(const Reminder &reminder, const QDateTime &today,
                                  const QDateTime &now, const UserCalendar &calendar) {
    // Tested first so that the word replaces the time of a late reminder. A completed one is never
    // overdue and falls through to the empty text, as does one with a date but no time.
    if (isOverdue(reminder, today, now, calendar)) return QStringLiteral("Overdue");
    if (reminder.isCompleted || !hasDueTime(reminder)) return {};
    const std::optional<QDateTime> dueDate = due(reminder, calendar);
    return dueDate ? DateText::shortTime(*dueDate, calendar) : QString();
}

void ReminderRow::toggle() const {
    if (m_toggle) m_toggle();
}

qreal ReminderRow::rowHeight() {
    return 2 * kVerticalPadding + contentHeight();
}

QRectF ReminderRow::checkboxRect(const QRectF &rect) const {
    const qreal side = Symbols::extent(kCheckboxSymbolSize);
    // Measured from the top of the rectangle and not from its middle, so a rectangle taller than
    // rowHeight() leaves the checkbox at the top. With the left edge at 0 the column runs from 8
    // to 62.
    const qreal centre = rect.top() + kVerticalPadding + contentHeight() / 2;
    return {rect.left() + kHorizontalPadding, centre - side / 2, kCheckboxColumnWidth, side};
}

void ReminderRow::paint(QPainter &painter, const QRectF &rect, const ViewLook &look,
                        const UserCalendar &calendar, const QDateTime &now) const {
    const Reminder &reminder = *m_reminder;
    const RowFonts &f = fonts();
    // Saved here and restored at the end, so the pen, brush, font and render hint set in between
    // do not leak into the caller's painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isSelected) {
        QColor tint = look.color(Theme::pickAccent);
        tint.setAlphaF(float(kSelectedOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect, kCornerRadius, kCornerRadius);
    }

    // The symbol sits at the trailing edge of its column.
    const QRectF box = checkboxRect(rect);
    const qreal side = box.height();
    const QColor calendarColor =
        look.calendarColor(reminder.calendar ? reminder.calendar->color : QString());
    Symbols::draw(painter, QRectF(box.right() - side, box.top(), side, side),
                  reminder.isCompleted ? u"checkmark.circle.fill" : u"circle", kCheckboxSymbolSize,
                  calendarColor);

    // Title, mark and trailing text share the title's baseline.
    const QFont &titleFont = reminder.isCompleted ? f.doneTitle : f.title;
    const QFontMetricsF titleMetrics(titleFont);
    const qreal centre = box.center().y();
    // Centres the line's full height on the checkbox. With ascent 12 and descent 4 the baseline
    // lies 4 below the centre, and the text reaches 8 above and 8 below it.
    const qreal baseline = centre + (titleMetrics.ascent() - titleMetrics.descent()) / 2;
    const qreal left = rect.left() + kTitleOffset;
    qreal right = rect.right() - kHorizontalPadding;

    const QString trailing = trailingText(reminder, m_today, now, calendar);
    const QFontMetricsF captionMetrics(f.caption);
    // The trailing text comes before the title because its width decides how much room the title
    // has.
    if (!trailing.isEmpty()) {
        const qreal width = captionMetrics.horizontalAdvance(trailing);
        painter.setFont(f.caption);
        painter.setPen(look.color(isOverdue(reminder, m_today, now, calendar) ? Theme::pickWarning
                                                                              : Theme::pickText2));
        painter.drawText(QPointF(right - width, baseline), trailing);
        right -= width + kSpacing;
    }
    // The spacer before the trailing end keeps its spacing even at zero length.
    right -= kSpacing;

    const QString mark = priorityMark(reminder.priority);
    const qreal markWidth = mark.isEmpty() ? 0 : QFontMetricsF(f.mark).horizontalAdvance(mark);
    // For a row 300 wide starting at 0, the title begins at 81 and the end padding leaves 292. A
    // trailing text 40 wide and the two spacings bring that to 236, and a mark 12 wide with its
    // spacing leaves 135 for the title. A very narrow row gives zero, not a negative width.
    const qreal titleRoom =
        std::max<qreal>(0, right - left - (mark.isEmpty() ? 0 : markWidth + kSpacing));
    const QString title = titleMetrics.elidedText(
        oneLine(reminder.title.isEmpty() ? kNoTitle : reminder.title), Qt::ElideRight, titleRoom);
    painter.setFont(titleFont);
    painter.setPen(look.color(reminder.isCompleted ? Theme::pickText2 : Theme::pickText));
    painter.drawText(QPointF(left, baseline), title);
    if (!mark.isEmpty()) {
        painter.setFont(f.mark);
        painter.setPen(look.color(Theme::pickWarning));
        // Placed after the title as drawn, elided or not, so the mark stays beside a short title
        // and does not move to the row's end.
        painter.drawText(QPointF(left + titleMetrics.horizontalAdvance(title) + kSpacing, baseline),
                         mark);
    }
    painter.restore();
}

} // namespace tarvel
