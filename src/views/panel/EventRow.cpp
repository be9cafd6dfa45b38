/*
 * Measures and paints one event row of the agenda: an all-day event as a coloured pill, a timed
 * one as a time column, calendar bar, title column and optional Join button, with wrapped details
 * below when they are open. The static rules at the top decide what a row says and which state it
 * is in, from an event, a day and a moment. The height methods and the paint methods work the
 * geometry out separately from the same font metrics and conditions, so a change to one side needs
 * the matching change on the other. height() and paint() must also be given the same width,
 * because the details wrap by it.
 */
#include "views/panel/EventRow.h"

#include "core/calendar/MeetingLinks.h"
#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"
#include "core/text/KeyLabel.h"
#include "views/common/Fonts.h"
#include "views/common/MonospacedDigits.h"
#include "views/common/PerApplicationFont.h"
#include "views/common/QtColors.h"
#include "views/common/Symbols.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace tarvel {

namespace {

constexpr qreal kTimeFontSize = 11.5;
constexpr qreal kDurationFontSize = 10;
constexpr qreal kColumnSpacing = 1;
constexpr qreal kBarInset = 1;
constexpr qreal kBarRadius = 1.5;
constexpr qreal kDimmedBarOpacity = 0.5;
constexpr qreal kTitleFontSize = 13;
constexpr qreal kTitleLineSpacing = 5;
constexpr qreal kLocationFontSize = 11.5;
constexpr qreal kBadgeFontSize = 8.5;
constexpr qreal kBadgeTracking = 0.4;
constexpr qreal kBadgeHorizontalPadding = 4;
constexpr qreal kBadgeVerticalPadding = 1.5;
constexpr qreal kBadgeOpacity = 0.15;
constexpr qreal kPillFontSize = 12;
constexpr qreal kPillPadding = 8;
constexpr qreal kPillSpacing = 6;
constexpr qreal kPillRadius = 6;
constexpr qreal kPillOpacity = 0.20;
constexpr qreal kStrongPillOpacity = 0.28;
constexpr qreal kStripeInset = 4;
constexpr qreal kGiftSize = 10;
constexpr qreal kJoinSymbolSize = 9;
constexpr qreal kJoinFontSize = 10.5;
constexpr qreal kJoinSpacing = 3;
constexpr qreal kJoinPadding = 8;
constexpr qreal kDetailsFontSize = 11.5;
constexpr qreal kDetailsLineSpacing = 3;
constexpr qreal kLabelSpacing = 5;
constexpr int kLocationLines = 2;
constexpr int kNotesLines = 3;
// Lines without a limit of their own wrap as far as they need.
constexpr int kUnlimitedLines = 1000;

const QString kNoTitle = QStringLiteral("(No title)");

// The members initialise in the order they are declared, so each font has to stay above the
// metrics measured from it. The widths of "INVITE" and "Join" are measured here but the words are
// drawn in paintTimed() and paintJoin(), so a new wording has to change in both places.
struct RowFonts {
    QFont time = Fonts::system(kTimeFontSize, QFont::Medium);
    QFont duration = Fonts::system(kDurationFontSize);
    QFont title = Fonts::system(kTitleFontSize, QFont::Medium);
    QFont dimmedTitle = Fonts::system(kTitleFontSize);
    QFont location = Fonts::system(kLocationFontSize);
    QFont badge = Fonts::tracked(Fonts::system(kBadgeFontSize, QFont::Bold), kBadgeTracking);
    QFont pill = Fonts::system(kPillFontSize, QFont::Medium);
    QFont join = Fonts::system(kJoinFontSize, QFont::DemiBold);
    QFont details = Fonts::system(kDetailsFontSize);
    qreal timeHeight = QFontMetricsF(time).height();
    qreal durationHeight = QFontMetricsF(duration).height();
    qreal titleHeight = QFontMetricsF(title).height();
    qreal locationHeight = QFontMetricsF(location).height();
    qreal badgeHeight = QFontMetricsF(badge).height() + 2 * kBadgeVerticalPadding;
    qreal detailsHeight = QFontMetricsF(details).height();
    qreal badgeWidth = QFontMetricsF(badge).horizontalAdvance(QStringLiteral("INVITE")) +
                       2 * kBadgeHorizontalPadding;
    qreal joinTextWidth = QFontMetricsF(join).horizontalAdvance(QStringLiteral("Join"));
};

const RowFonts &fonts() {
    return perApplicationFont<RowFonts>();
}

// Only a truly empty title gets the placeholder; one made of spaces is kept as it is.
QString titleOf(const Event &event) {
    return event.title().isEmpty() ? kNoTitle : event.title();
}

// A one-line text: line breaks become spaces.
QString oneLine(QString text) {
    // Characters are swapped one for one, so the length stays the same and "\r\n" becomes two
    // spaces.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// The text wrapped into at most maxLines lines of the width, the last one elided.
QStringList wrapped(const QFont &font, QString text, qreal width, int maxLines) {
    // QTextLayout breaks a line at LineSeparator, not at '\n', so the breaks are converted first.
    // Dropping '\r' makes "\r\n" a single break. The layout is built from this changed text, which
    // is why textStart() and textLength() can index into it below.
    text.replace(u'\n', QChar::LineSeparator);
    text.remove(u'\r');
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        // The last permitted line takes all the remaining text, later paragraphs included, and
        // elides it if it is too wide. With maxLines 3, two lines are wrapped normally, and once
        // the list holds 2 the third gets the rest. With maxLines 1 the whole text goes through
        // here on the first pass.
        if (lines.size() == maxLines - 1) {
            lines.append(QFontMetricsF(font).elidedText(oneLine(text.mid(line.textStart())),
                                                        Qt::ElideRight, width));
            break;
        }
        // A wrapped line can end in the space or separator it broke at; oneLine() turns the
        // separator into a space and trimmed() removes it.
        lines.append(oneLine(text.mid(line.textStart(), line.textLength())).trimmed());
    }
    layout.endLayout();
    return lines;
}

// One entry of the details: a symbol beside the first line and the text lines below each other.
// The colour is kept as a picker and looked up only when painting, so measuring needs no ViewLook.
struct DetailLine {
    QString symbol; // empty: no symbol
    QStringList lines;
    Theme::Picker color;
};

// Builds the entries for both detailsHeight(), which passes no calendar, and paintDetails(), which
// does. Both calls must give the same number of lines for the same width, or the painted text
// would not fit the height reserved for it.
QList<DetailLine> detailLines(const Event &event, const QDateTime &day, qreal width,
                              const UserCalendar *calendar) {
    const RowFonts &f = fonts();
    // Entries with a symbol lose the symbol and its gap from their width, the same amount by which
    // paintDetails() shifts their text. The notes and the hint have no symbol and wrap at the full
    // width.
    const qreal labelWidth = width - Symbols::extent(kDetailsFontSize) - kLabelSpacing;
    auto label = [&](const char *symbol, const QString &text, int maxLines = kUnlimitedLines) {
        return DetailLine{QString::fromLatin1(symbol),
                          wrapped(f.details, text, labelWidth, maxLines), Theme::pickText};
    };
    QList<DetailLine> lines;
    if (!event.isAllDay()) {
        // Times are only needed to paint; a layout pass passes no calendar, and needs only
        // how many lines they take.
        QStringList times = calendar ? EventRow::detailTimes(event, day, *calendar)
                                     : QStringList(EventRow::spansDays(event, day) ? 2 : 1,
                                                   QStringLiteral("\u2013"));
        // Each time is held to exactly one line, elided if need be, so the count stays at the 1 or
        // 2 that the layout pass assumes.
        for (QString &line : times)
            line = wrapped(f.details, line, labelWidth, 1).value(0);
        lines.append({QStringLiteral("clock"), times, Theme::pickText});
    }
    if (event.calendar()) lines.append(label("calendar", event.calendar()->title));
    if (!event.location().isEmpty())
        lines.append(label("mappin.and.ellipse", event.location(), kLocationLines));
    if (!event.attendees().isEmpty())
        lines.append(label("person.2",
                           QString::number(event.attendees().size()) + QStringLiteral(" invited")));
    // Trimmed before the test, so notes of blanks alone add no entry.
    const QString notes = event.notes().trimmed();
    if (!notes.isEmpty())
        lines.append({QString(), wrapped(f.details, notes, width, kNotesLines), Theme::pickText2});
    // The hint is added for every event, so the list is never empty; detailsHeight() relies on
    // that when it counts the gaps as size minus one.
    lines.append({QString(), wrapped(f.details, EventRow::detailsHint(), width, kUnlimitedLines),
                  Theme::pickText3});
    return lines;
}

// Leaves the painter without a pen and with this brush. Text drawn afterwards needs its pen set
// again, as the callers here do.
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

// Of the agenda row only the day is kept, and the event is passed separately. The moment is fixed
// at construction, so past, running and prominent are all judged against the same time while the
// row is measured and painted.
EventRow::EventRow(const PanelModel::AgendaRow &row, EventPtr event, QDateTime now, bool isSelected,
                   bool showDetails)
    : m_day(row.day)
    , m_event(std::move(event))
    , m_now(std::move(now))
    , m_isSelected(isSelected)
    , m_showDetails(showDetails) {
    // The methods dereference the event without a test, so a null one breaks the precondition; the
    // assertion catches it in builds that have assertions enabled.
    Q_ASSERT(m_event);
}

// --- rules

bool EventRow::isInvitePending(const Event &event) {
    // The first attendee marked as the current user settles the answer and later ones are not
    // looked at. A pending reply counts unless the user is also the organizer; an event without an
    // organizer still counts. Without such an attendee there is no invitation.
    for (const Participant &attendee : event.attendees()) {
        if (!attendee.isCurrentUser) continue;
        if (attendee.participantStatus != ParticipantStatus::pending) return false;
        return !event.organizer() || !event.organizer()->isCurrentUser;
    }
    return false;
}

// The end is exclusive: an event from 9:00 to 10:00 is running at 9:00 and already past at 10:00,
// so it is never both. One that starts and ends at 10:00 goes straight to past. All-day events are
// neither.
bool EventRow::isPast(const Event &event, const QDateTime &now) {
    return !event.isAllDay() && event.endDate() <= now;
}

bool EventRow::isNow(const Event &event, const QDateTime &now) {
    return !event.isAllDay() && event.startDate() <= now && now < event.endDate();
}

// Relies on day being the start of the row's day: an event beginning exactly then shows its time,
// one beginning any earlier shows "Cont.".
QString EventRow::timeLabel(const Event &event, const QDateTime &day,
                            const UserCalendar &calendar) {
    if (event.startDate() < day) return QStringLiteral("Cont.");
    return DateText::shortTime(event.startDate(), calendar);
}

// Measures the whole event, not just the part that falls on the row's day.
QString EventRow::durationLabel(const Event &event) {
    return durationLabel(event.startDate().secsTo(event.endDate()));
}

// For example, 5400 seconds are 90 minutes and give "1h 30m", 7200 give "2h", and 59 give "0m".
// Hours are not folded into days, so 90000 seconds give "25h".
QString EventRow::durationLabel(qint64 seconds) {
    const qint64 minutes = seconds / 60; // integer division cuts toward zero
    if (minutes < 60) return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0) return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

bool EventRow::isJoinProminent(const Event &event, const QDateTime &now) {
    if (isNow(event, now)) return true;
    const qint64 ahead = now.secsTo(event.startDate());
    // The first test keeps out events that have already begun: their distance is negative and
    // would pass the limit on its own.
    return event.startDate() > now && ahead <= kProminentJoinSeconds;
}

QString EventRow::joinToolTip() {
    return QStringLiteral("Join call (%1)").arg(KeyLabel::keyName(Qt::Key_J));
}

QString EventRow::detailsHint() {
    return QStringLiteral("Double-click for more \u00B7 %1 opens in your calendar app")
        .arg(KeyLabel::keyName(Qt::Key_O));
}

// An event that ends exactly at the next day's start does not count as spanning. The end of the
// day comes from addDays(1), a calendar step, and not from adding 24 hours.
bool EventRow::spansDays(const Event &event, const QDateTime &day) {
    return event.startDate() < day || event.endDate() > day.addDays(1);
}

// Gives one string when the event stays within the day and two when it does not. detailLines()
// predicts that count from spansDays() without calling this, so the two must agree.
QStringList EventRow::detailTimes(const Event &event, const QDateTime &day,
                                  const UserCalendar &calendar) {
    const QString dash = QStringLiteral(" \u2013 ");
    const QDateTime &start = event.startDate();
    const QDateTime &end = event.endDate();
    if (!spansDays(event, day))
        return {DateText::shortTime(start, calendar) + dash + DateText::shortTime(end, calendar)};
    // Used when the ends lie on different days, so each carries its date. The first line ends in
    // the dash, and chopped(1) takes off the space that would trail it.
    const auto dated = [&](const QDateTime &moment) {
        return DateText::fromTemplate(moment, QStringLiteral("EEEMMMd"), calendar) + u' ' +
               DateText::shortTime(moment, calendar);
    };
    // One end a line: both would not fit the details' width.
    return {dated(start) + dash.chopped(1), dated(end)};
}

// The same comparison as in timeLabel(). A continued row shows no duration, and mainHeight()
// leaves out that line as well.
bool EventRow::isContinued() const {
    return m_event->startDate() < m_day;
}

// The one gate for the Join button: joinButtonRect() and accessibleName() both ask here, so an
// all-day or past event offers no call even if it contains a link.
std::optional<QUrl> EventRow::joinLink() const {
    if (m_event->isAllDay() || isPast()) return std::nullopt;
    return MeetingLinks::link(*m_event);
}

// --- layout

qreal EventRow::verticalPadding() const {
    return m_event->isAllDay() ? kAllDayVerticalPadding : kTimedVerticalPadding;
}

// The title line is as high as the taller of title and badge, whether or not there is an
// invitation, so the row keeps its height when the invitation is answered. paintTimed() takes the
// same maximum.
EventRow::Metrics EventRow::Metrics::current() {
    const RowFonts &f = fonts();
    return {f.timeHeight, f.durationHeight, std::max(f.titleHeight, f.badgeHeight),
            f.locationHeight};
}

qreal EventRow::mainHeight() const {
    return mainHeight(*m_event, isContinued(), m_showDetails, m_now, Metrics::current());
}

qreal EventRow::mainHeight(const Event &event, bool continued, bool showDetails,
                           const QDateTime &now, const Metrics &metrics) {
    if (event.isAllDay()) return kPillHeight;
    qreal timeColumn = metrics.time;
    if (!continued) timeColumn += kColumnSpacing + metrics.duration;
    qreal titleColumn = metrics.titleLine;
    // Open details list the location themselves, so it leaves the title column. paintTimed() tests
    // the same condition before drawing it.
    if (!showDetails && !event.location().isEmpty())
        titleColumn += kColumnSpacing + metrics.location;
    qreal height = std::max(timeColumn, titleColumn);
    // The Join button only decides the height when both columns are shorter; the link
    // lookup is skipped otherwise.
    if (height < kJoinMinSide && !isPast(event, now) && MeetingLinks::link(event))
        height = kJoinMinSide;
    return height;
}

// Joins into one phrase what the row shows by position, colour and symbol, such as "All day, (No
// title), Work" for an untitled event in a calendar named Work. Parts that do not apply are left
// out, so no empty pieces appear between the commas.
QString EventRow::accessibleName(const UserCalendar &calendar) const {
    const Event &event = *m_event;
    QStringList parts;
    if (event.isAllDay())
        parts.append(QStringLiteral("All day"));
    else if (isContinued())
        parts.append(QStringLiteral("Continued, until ") +
                     DateText::shortTime(event.endDate(), calendar));
    else
        parts.append(DateText::shortTime(event.startDate(), calendar) + QStringLiteral(" to ") +
                     DateText::shortTime(event.endDate(), calendar));
    parts.append(oneLine(titleOf(event)));
    if (event.calendar() && !event.calendar()->title.isEmpty())
        parts.append(event.calendar()->title);
    if (!event.isAllDay() && !event.location().isEmpty()) parts.append(oneLine(event.location()));
    if (joinLink()) parts.append(QStringLiteral("video call"));
    if (isInvitePending(event)) parts.append(QStringLiteral("invitation waiting for a reply"));
    return parts.join(QStringLiteral(", "));
}

// The height a row has with its details closed, found without building an EventRow. It has to
// match height() for that case: twice the padding plus the main part, with the location counted.
qreal EventRow::collapsedHeight(const Event &event, bool continued, const QDateTime &now,
                                const Metrics &metrics) {
    const qreal padding = event.isAllDay() ? kAllDayVerticalPadding : kTimedVerticalPadding;
    return 2 * padding + mainHeight(event, continued, false, now, metrics);
}

// Entries are separated by a gap, but the lines inside one are not. Entries of 1, 2 and 1 lines
// take four line heights plus two gaps of 3.
qreal EventRow::detailsHeight(qreal width) const {
    const QList<DetailLine> lines = detailLines(*m_event, m_day, width, nullptr);
    qreal height = 0;
    for (const DetailLine &line : lines)
        height += line.lines.size() * fonts().detailsHeight;
    return height + (lines.size() - 1) * kDetailsLineSpacing;
}

qreal EventRow::height(qreal width) const {
    qreal height = 2 * verticalPadding() + mainHeight();
    if (m_showDetails) {
        // Must equal the width paint() gives to paintDetails(): the row less both side paddings
        // and the indent. A different width could wrap the text into another number of lines.
        const qreal detailsWidth = width - 2 * kHorizontalPadding - kDetailsIndent;
        height += kDetailsSpacing + detailsHeight(detailsWidth);
    }
    return height;
}

// Takes the full row rectangle, not the padded content. The button sits at the right padding: a
// pill wide enough for symbol and word when prominent, otherwise a square of kJoinMinSide. Using
// the timed padding for the top is enough, because all-day rows return before this.
std::optional<QRectF> EventRow::joinButtonRect(const QRectF &rect) const {
    if (!joinLink()) return std::nullopt;
    const qreal width = isJoinProminent(*m_event, m_now)
                            ? kJoinPadding + Symbols::extent(kJoinSymbolSize) + kJoinSpacing +
                                  fonts().joinTextWidth + kJoinPadding
                            : kJoinMinSide;
    const qreal right = rect.right() - kHorizontalPadding;
    return QRectF(right - std::max(width, kJoinMinSide), rect.top() + kTimedVerticalPadding,
                  std::max(width, kJoinMinSide), kJoinMinSide);
}

// --- painting

void EventRow::paint(QPainter &painter, const QRectF &rect, const ViewLook &look,
                     const UserCalendar &calendar) const {
    // The paint methods below change font, pen and brush freely and leave them changed; the
    // restore at the end undoes that for the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Selection comes before the running state, so a selected running row gets a single tint
    // rather than two laid over each other.
    if (m_isSelected)
        fillRounded(painter, rect, kCornerRadius,
                    withAlpha(look.color(Theme::pickAccent), kSelectedOpacity));
    else if (isNow())
        fillRounded(painter, rect, kCornerRadius,
                    withAlpha(look.color(Theme::pickAccent), kNowOpacity));

    const qreal padding = verticalPadding();
    // Covers the main part only; its bottom edge is where the details begin, after their spacing.
    const QRectF content(rect.left() + kHorizontalPadding, rect.top() + padding,
                         rect.width() - 2 * kHorizontalPadding, mainHeight());
    const std::optional<QRectF> button = joinButtonRect(rect);
    if (m_event->isAllDay())
        paintAllDay(painter, content, look);
    else
        paintTimed(painter, content, button, look, calendar);
    if (button) paintJoin(painter, *button, look);
    if (m_showDetails) {
        // The height is what remains of the row, but paintDetails() reads just the top, left and
        // width and does not clip. The text stays inside only if the row was given the height from
        // height().
        const QRectF details(content.left() + kDetailsIndent, content.bottom() + kDetailsSpacing,
                             content.width() - kDetailsIndent,
                             rect.bottom() - padding - content.bottom() - kDetailsSpacing);
        paintDetails(painter, details, look, calendar);
    }
    painter.restore();
}

void EventRow::paintAllDay(QPainter &painter, const QRectF &pill, const ViewLook &look) const {
    const RowFonts &f = fonts();
    const QColor calendarColor =
        look.calendarColor(m_event->calendar() ? m_event->calendar()->color : QString());
    fillRounded(painter, pill, kPillRadius,
                withAlpha(calendarColor, look.look().strong ? kStrongPillOpacity : kPillOpacity));
    // A birthday has the gift symbol in place of the stripe, and its title starts further right.
    const bool birthday = isBirthday(*m_event);
    if (!birthday)
        fillRounded(painter,
                    QRectF(pill.left(), pill.top() + kStripeInset, kBarWidth,
                           pill.height() - 2 * kStripeInset),
                    kBarRadius, calendarColor);

    // For a pill from 0 to 200, x is 8 and right is 192, which leaves the title 192 - 8 - 6 = 178.
    // A gift symbol takes its own side and another 6 from that.
    qreal x = pill.left() + kPillPadding;
    const qreal right = pill.right() - kPillPadding;
    if (birthday) {
        const qreal side = Symbols::extent(kGiftSize);
        Symbols::draw(painter, QRectF(x, pill.center().y() - side / 2, side, side), u"gift.fill",
                      kGiftSize, calendarColor);
        x += side + kPillSpacing;
    }
    // The spacer after the title keeps its spacing even at zero length.
    const qreal titleWidth = std::max<qreal>(0, right - x - kPillSpacing);
    const QFontMetricsF metrics(f.pill);
    painter.setFont(f.pill);
    painter.setPen(look.color(Theme::pickText));
    // drawText() at a point places the baseline there, so it is shifted to centre the text. With
    // the centre at 20, ascent 12 and descent 4, the baseline is 24 and the text reaches from 12
    // to 28.
    const qreal baseline = pill.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline),
                     metrics.elidedText(oneLine(titleOf(*m_event)), Qt::ElideRight, titleWidth));
}

void EventRow::paintTimed(QPainter &painter, const QRectF &content,
                          const std::optional<QRectF> &joinButton, const ViewLook &look,
                          const UserCalendar &calendar) const {
    const RowFonts &f = fonts();
    const bool dimmed = isDimmed();

    // Time column, trailing-aligned.
    const QRectF timeColumn(content.left(), content.top(), kTimeColumnWidth, content.height());
    Theme::Picker timeColor = Theme::pickText2;
    // Running is tested first, so the accent colour wins over dimming.
    if (isNow())
        timeColor = Theme::pickAccent;
    else if (dimmed)
        timeColor = Theme::pickText3;
    painter.setFont(f.time);
    painter.setPen(look.color(timeColor));
    MonospacedDigits::draw(
        painter, QRectF(timeColumn.left(), timeColumn.top(), timeColumn.width(), f.timeHeight),
        Qt::AlignRight | Qt::AlignTop, timeLabel(*m_event, m_day, calendar));
    if (!isContinued()) {
        painter.setFont(f.duration);
        painter.setPen(look.color(Theme::pickText3));
        MonospacedDigits::draw(painter,
                               QRectF(timeColumn.left(),
                                      timeColumn.top() + f.timeHeight + kColumnSpacing,
                                      timeColumn.width(), f.durationHeight),
                               Qt::AlignRight | Qt::AlignTop, durationLabel(*m_event));
    }

    // The calendar bar.
    const QColor calendarColor =
        look.calendarColor(m_event->calendar() ? m_event->calendar()->color : QString());
    // The columns follow from left to right, each starting one kSpacing after the one before. The
    // bar takes the content's height and so spans the taller column.
    const qreal barLeft = timeColumn.right() + kSpacing;
    fillRounded(
        painter,
        QRectF(barLeft, content.top() + kBarInset, kBarWidth, content.height() - 2 * kBarInset),
        kBarRadius, withAlpha(calendarColor, dimmed ? kDimmedBarOpacity : 1));

    // Title column, up to the spacer before the Join button.
    const qreal left = barLeft + kBarWidth + kSpacing;
    qreal right = content.right() - kSpacing;
    // With a button the title stops two spacings before it; without one it stops a single spacing
    // before the content's edge.
    if (joinButton) right = joinButton->left() - 2 * kSpacing;
    const qreal width = std::max<qreal>(0, right - left);
    const bool invite = isInvitePending(*m_event);
    const qreal lineHeight = std::max(f.titleHeight, f.badgeHeight);
    const qreal lineCentre = content.top() + lineHeight / 2;

    const QFont &titleFont = dimmed ? f.dimmedTitle : f.title;
    const QFontMetricsF titleMetrics(titleFont);
    // Room for the badge is set aside before the title is elided, so a long title shortens instead
    // of pushing the badge out. With a width of 200 and a badge of 40, the title gets 200 - 5 - 40
    // = 155. In a very narrow row this goes below zero, hence the clamp where it is used.
    const qreal titleRoom = invite ? width - kTitleLineSpacing - f.badgeWidth : width;
    const QString title = titleMetrics.elidedText(oneLine(titleOf(*m_event)), Qt::ElideRight,
                                                  std::max<qreal>(0, titleRoom));
    painter.setFont(titleFont);
    painter.setPen(look.color(dimmed ? Theme::pickText3 : Theme::pickText));
    painter.drawText(
        QPointF(left, lineCentre + (titleMetrics.ascent() - titleMetrics.descent()) / 2), title);
    if (invite) {
        // Placed after the title as drawn, already elided, so the badge follows a short title
        // closely rather than standing at the column's edge.
        const QRectF badge(left + titleMetrics.horizontalAdvance(title) + kTitleLineSpacing,
                           lineCentre - f.badgeHeight / 2, f.badgeWidth, f.badgeHeight);
        const QColor accent = look.color(Theme::pickAccent);
        fillRounded(painter, badge, badge.height() / 2, withAlpha(accent, kBadgeOpacity));
        painter.setFont(f.badge);
        painter.setPen(accent);
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("INVITE"));
    }
    if (!m_showDetails && !m_event->location().isEmpty()) {
        const QFontMetricsF metrics(f.location);
        painter.setFont(f.location);
        painter.setPen(look.color(dimmed ? Theme::pickText3 : Theme::pickText2));
        painter.drawText(
            QPointF(left, content.top() + lineHeight + kColumnSpacing + metrics.ascent()),
            metrics.elidedText(oneLine(m_event->location()), Qt::ElideRight, width));
    }
}

void EventRow::paintJoin(QPainter &painter, const QRectF &button, const ViewLook &look) const {
    // The same test that chose the width in joinButtonRect(), with the same moment, so the pill
    // with its word is drawn only in a rectangle sized for it.
    const bool prominent = isJoinProminent(*m_event, m_now);
    const QColor color = look.color(prominent ? Theme::pickOnAccent : Theme::pickText2);
    const qreal symbol = Symbols::extent(kJoinSymbolSize);
    if (!prominent) {
        Symbols::draw(painter, button, u"video.fill", kJoinSymbolSize, color);
        return;
    }
    fillRounded(painter, button, button.height() / 2, look.color(Theme::pickAccent));
    // From here the offsets repeat the sum in joinButtonRect(): padding, symbol, spacing, word,
    // padding. Changing one of them means changing both.
    const qreal x = button.left() + kJoinPadding;
    Symbols::draw(painter, QRectF(x, button.center().y() - symbol / 2, symbol, symbol),
                  u"video.fill", kJoinSymbolSize, color);
    const RowFonts &f = fonts();
    const QFontMetricsF metrics(f.join);
    painter.setFont(f.join);
    painter.setPen(color);
    painter.drawText(QPointF(x + symbol + kJoinSpacing,
                             button.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                     QStringLiteral("Join"));
}

void EventRow::paintDetails(QPainter &painter, const QRectF &area, const ViewLook &look,
                            const UserCalendar &calendar) const {
    const RowFonts &f = fonts();
    const QFontMetricsF metrics(f.details);
    const qreal symbol = Symbols::extent(kDetailsFontSize);
    painter.setFont(f.details);
    qreal y = area.top();
    // Built again with the calendar, this time with the real times; the area's width has to be the
    // one detailsHeight() measured with.
    for (const DetailLine &line : detailLines(*m_event, m_day, area.width(), &calendar)) {
        const QColor color = look.color(line.color);
        qreal x = area.left();
        if (!line.symbol.isEmpty()) {
            // The symbol is centred on the entry's first line. Further lines keep the shifted x
            // and so line up under the first one's text.
            Symbols::draw(painter, QRectF(x, y + (f.detailsHeight - symbol) / 2, symbol, symbol),
                          line.symbol, kDetailsFontSize, color);
            x += symbol + kLabelSpacing;
        }
        // Set again for each entry after its symbol, so the text does not depend on the state that
        // drawing the symbol leaves behind.
        painter.setFont(f.details);
        painter.setPen(color);
        for (const QString &text : line.lines) {
            painter.drawText(QPointF(x, y + metrics.ascent()), text);
            y += f.detailsHeight;
        }
        y += kDetailsLineSpacing;
    }
}

} // namespace tarvel
