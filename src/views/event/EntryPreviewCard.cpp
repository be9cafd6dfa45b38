/*
 * Turns a parsed sentence into a small card of rows: title, time, an optional place and the
 * calendar. setParsed() picks the target calendar, builds the rows and stores both; measuring,
 * painting and the accessible items then read that state. rowHeights() is the one source of row
 * heights for all three, and the painted text has to use the fonts and widths it measured with.
 * Until the first setParsed() there are no rows, and the height is just the vertical padding.
 */
#include "views/event/EntryPreviewCard.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"
#include "views/common/Fonts.h"
#include "views/common/Symbols.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tarvel {

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");

QFont titleFont() {
    return Fonts::system(EntryPreviewCard::kTitleSize, QFont::DemiBold);
}

QFont labelFont() {
    return Fonts::system(EntryPreviewCard::kLabelSize);
}

qreal iconWidth() {
    return Symbols::extent(EntryPreviewCard::kLabelSize);
}

// Whole calendar days from one moment to another, as a calendar's day difference counts
// them: a day only once the time of day is reached again.
int wholeDays(const QDateTime &from, const QDateTime &to, const UserCalendar &calendar) {
    // Dates alone can count one day too many. Monday 22:00 to Tuesday 09:00 differs by one date,
    // but a day after the start is Tuesday 22:00, past the end, so the result is 0. The next line
    // but one does the same for a negative span, from Tuesday 09:00 back to Monday 22:00.
    int days = int(calendar.date(from).daysTo(calendar.date(to)));
    if (days > 0 && calendar.addDays(from, days) > to) --days;
    if (days < 0 && calendar.addDays(from, days) < to) ++days;
    return days;
}

// The lines a text takes at a width, broken at word boundaries.
int lineCount(const QString &text, const QFont &font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A line needs its width before the next is created, since that one begins where this one
        // stopped. The width is kept at 1 or more for a card narrower than its paddings.
        line.setLineWidth(std::max<qreal>(1, width));
        ++lines;
    }
    layout.endLayout();
    // Text that yields no line still takes the height of one, so a row does not collapse.
    return std::max(1, lines);
}

} // namespace

CalendarPtr EntryPreviewCard::targetCalendar(const std::optional<QString> &calendarName,
                                             const std::optional<PanelModel::EntryMode> &mode,
                                             const CalendarStore &store) {
    if (calendarName) {
        // A typed name that matches no writable calendar falls through to the same choice as if
        // none had been typed.
        if (CalendarPtr named = store.writableCalendar(calendarName)) return named;
    }
    // An edited event stays in its own calendar, not the default one. The result can be null,
    // which rows() shows as "Default calendar".
    if (mode && mode->isEdit()) return mode->event ? mode->event->calendar() : nullptr;
    return store.eventStore().defaultCalendarForNewEvents();
}

QString EntryPreviewCard::timeSummary(const ParsedEvent &parsed, const UserCalendar &calendar) {
    const QString day = DateText::fromTemplate(parsed.start, QStringLiteral("EEEMMMd"), calendar);
    if (parsed.isAllDay) {
        // The end counts as part of the last day, hence the added one. Monday 00:00 to Monday
        // 23:59 gives 0 + 1 and reads "All day"; Monday 00:00 to Wednesday 00:00 gives 2 + 1 and
        // reads "All day, 3 days".
        const int days = wholeDays(parsed.start, parsed.end, calendar) + 1;
        if (days < 2) return day + kSeparator + QStringLiteral("All day");
        return day + kSeparator + QStringLiteral("All day, ") + QString::number(days) +
               QStringLiteral(" days");
    }
    // The parser never ends a reading before its start; one that did reads as empty.
    const qint64 seconds = std::max<qint64>(0, parsed.start.secsTo(parsed.end));
    QString summary = day + kSeparator +
                      DateText::interval(parsed.start, parsed.end, QStringLiteral("jm"), calendar) +
                      QStringLiteral(" (") + ParsedEvent::durationLabel(double(seconds)) + u')';
    if (!parsed.hasExplicitDate) summary += QStringLiteral("  (no time typed: next hour)");
    return summary;
}

QList<EntryPreviewCard::Row> EntryPreviewCard::rows(const ParsedEvent &parsed,
                                                    const CalendarPtr &target,
                                                    const UserCalendar &calendar) {
    // The order here is the order on the card. The time is the one row that may wrap, and it is
    // drawn in the second text colour when its date was not typed, in line with the note
    // timeSummary() adds.
    QList<Row> result{
        {Row::Kind::title, QString(), parsed.title, Theme::pickText, false},
        {Row::Kind::time, QStringLiteral("clock"), timeSummary(parsed, calendar),
         parsed.hasExplicitDate ? Theme::pickText : Theme::pickText2, true},
    };
    if (parsed.location)
        result.append({Row::Kind::place, QStringLiteral("mappin.and.ellipse"), *parsed.location,
                       Theme::pickText, false});
    result.append({Row::Kind::calendar, QStringLiteral("calendar"),
                   target ? target->title : QStringLiteral("Default calendar"), Theme::pickText2,
                   false});
    return result;
}

EntryPreviewCard::EntryPreviewCard(PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QStringLiteral("New event preview"));
}

QList<AccessibleItem> EntryPreviewCard::accessibleItems() const {
    // Walks down the rows with the same start, heights and spacing as paintEvent(), so the
    // reported rectangles match what is drawn.
    const QList<qreal> heights = rowHeights(width());
    QList<AccessibleItem> items;
    qreal y = kVerticalPadding;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const qreal height = heights.value(i);
        items.append({QAccessible::StaticText,
                      m_rows[i].text,
                      {},
                      QRectF(kHorizontalPadding, y, width() - 2 * kHorizontalPadding, height)
                          .toAlignedRect(),
                      {},
                      {}});
        y += height + kRowSpacing;
    }
    return items;
}

EntryPreviewCard::~EntryPreviewCard() = default;

void EntryPreviewCard::setParsed(const ParsedEvent &parsed) {
    m_target = targetCalendar(parsed.calendarName, m_model.entryMode(), m_model.store());
    // Measured before m_rows is replaced, since heightForWidth() reads it.
    const int before = heightForWidth(width());
    m_rows = rows(parsed, m_target, m_model.calendar());
    // The layout is disturbed only if the height differs, as when the time wraps or a place
    // appears. The repaint is needed either way, because new text can take the same height.
    if (heightForWidth(width()) != before) updateGeometry();
    update();
}

QList<qreal> EntryPreviewCard::rowHeights(qreal width) const {
    const qreal titleLine = QFontMetricsF(titleFont()).height();
    const QFontMetricsF label(labelFont());
    // Has to equal the width of the text rectangle in paintEvent(). If it were wider, a time line
    // could wrap there into a line that has no room reserved here.
    const qreal textWidth = width - 2 * kHorizontalPadding - iconWidth() - kIconSpacing;
    QList<qreal> heights;
    for (const Row &row : m_rows) {
        if (row.kind == Row::Kind::title) {
            // The taller of capsule and text, so neither sticks out of the row when the font
            // changes.
            heights.append(std::max(kCapsuleHeight, titleLine));
            continue;
        }
        const int lines = row.wraps ? lineCount(row.text, labelFont(), textWidth) : 1;
        // Leading belongs between lines, not after the last. With a height of 13 and a leading of
        // 2, three lines take 3 * 15 - 2 = 43, and a single line takes 13.
        heights.append(lines * label.lineSpacing() - label.leading());
    }
    return heights;
}

int EntryPreviewCard::heightForWidth(int width) const {
    qreal height = 2 * kVerticalPadding;
    const QList<qreal> heights = rowHeights(width);
    // Spacing goes before each row but the first, so four rows have three gaps.
    for (qsizetype i = 0; i < heights.size(); ++i)
        height += heights[i] + (i > 0 ? kRowSpacing : 0);
    return int(std::ceil(height));
}

QSize EntryPreviewCard::sizeHint() const {
    // The fallback equals what EntryBar leaves the card at its own fallback width: 320 - 2 * 10 =
    // 300.
    const int width = this->width() > 0 ? this->width() : 300;
    return {width, heightForWidth(width)};
}

QSize EntryPreviewCard::minimumSizeHint() const {
    return {0, heightForWidth(width())};
}

void EntryPreviewCard::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.subtleFill());
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);

    const QList<qreal> heights = rowHeights(width());
    const qreal left = kHorizontalPadding;
    const qreal right = width() - kHorizontalPadding;
    qreal y = kVerticalPadding;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const qreal height = heights[i];
        const QColor color = look.color(row.color);
        if (row.kind == Row::Kind::title) {
            // Centred on the row, which is at least kCapsuleHeight high, so the offset is not
            // negative.
            const QRectF capsule(left, y + (height - kCapsuleHeight) / 2, kCapsuleWidth,
                                 kCapsuleHeight);
            painter.setPen(Qt::NoPen);
            // Without a target calendar the empty text selects the look's grey.
            painter.setBrush(look.calendarColor(m_target ? m_target->color : QString()));
            painter.drawRoundedRect(capsule, kCapsuleWidth / 2, kCapsuleWidth / 2);
            const QFont font = titleFont();
            const qreal textLeft = left + kCapsuleWidth + kTitleSpacing;
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(
                QRectF(textLeft, y, right - textLeft, height),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetricsF(font).elidedText(row.text, Qt::ElideRight, right - textLeft));
        } else {
            const QFont font = labelFont();
            const QFontMetricsF metrics(font);
            // The symbol is centred on the first line and not on the whole row, so it stays beside
            // the start of a time that wraps.
            const qreal firstLine = metrics.height();
            Symbols::draw(painter, QRectF(left, y, iconWidth(), firstLine), row.symbol, kLabelSize,
                          color);
            const qreal textLeft = left + iconWidth() + kIconSpacing;
            const QRectF textRect(textLeft, y, right - textLeft, height);
            painter.setFont(font);
            painter.setPen(color);
            // Only a row measured as wrapping is drawn so. The others were given the height of one
            // line and are shortened with an ellipsis instead.
            if (row.wraps)
                painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                 row.text);
            else
                painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                 metrics.elidedText(row.text, Qt::ElideRight, textRect.width()));
        }
        y += height + kRowSpacing;
    }
}

} // namespace tarvel
