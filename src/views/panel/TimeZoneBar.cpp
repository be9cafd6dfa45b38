/*
 * Draws a globe and one line of clocks for the stored zones, and keeps them current with a timer
 * armed anew for each minute while the bar is shown. clocks() turns the stored entries into labels
 * and times, clocksText() joins them, and fit() finds the font size and the cut text that
 * paintEvent() draws. accessibleItems() walks the same clocks with the same font and spacing to
 * tell where each one stands. The text is not cached: it is built from the settings, the clock and
 * the calendar whenever it is needed.
 */
#include "views/panel/TimeZoneBar.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "core/text/DateText.h"
#include "core/zones/ZoneEntry.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/MonospacedDigits.h"
#include "views/common/Symbols.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

namespace tarvel {

namespace {

constexpr qreal kHorizontalPadding = 14;
constexpr qreal kVerticalPadding = 6;
constexpr qreal kSpacing = 6;
constexpr qreal kGlobeSize = 10;
constexpr qreal kShrinkStep = 0.1;
constexpr char16_t kSeparator[] = u"  \u00B7  ";
constexpr char16_t kEllipsis = u'\u2026';
// Past the minute's boundary, so the redraw never lands a hair before it.
constexpr qint64 kMinuteSlackMs = 20;

QFont barFont(qreal size) {
    return Fonts::system(size);
}

// The longest start of the text that fits with an ellipsis after it.
QString elideEnd(const QFont &font, const QString &text, qreal width) {
    if (MonospacedDigits::width(font, text) <= width) return text;
    // A binary search for the number of characters to keep. Rounding mid up is what ends the loop:
    // with low 3 and high 4 it tries 4, whereas rounding down would try 3 again and again.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (MonospacedDigits::width(font, text.left(mid) + kEllipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // Where not even one character fits, the ellipsis stands alone, even if it is wider than the
    // room.
    return text.left(low) + kEllipsis;
}

} // namespace

TimeZoneBar::TimeZoneBar(PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_minuteTimer(new QTimer(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Other time zones"));
    // Single shot, because each timeout measures the distance to the next minute afresh, so delays
    // do not add up.
    m_minuteTimer->setSingleShot(true);
    connect(m_minuteTimer, &QTimer::timeout, this, [this] {
        update();
        armMinuteTimer();
    });
    connect(&model.store().settings(), &AppSettings::timeZoneIDsChanged, this,
            qOverload<>(&QWidget::update));
}

QList<TimeZoneBar::Clock> TimeZoneBar::clocks(const QStringList &zoneIDs, const QDateTime &at,
                                              const UserCalendar &calendar) {
    QList<Clock> all;
    for (const QString &stored : zoneIDs) {
        const std::optional<ZoneEntry> entry = ZoneEntry::initStoredID(stored);
        if (!entry) continue;
        const QTimeZone zone(entry->identifier.toUtf8());
        if (!zone.isValid()) continue;
        // Only the zone differs from the user's calendar; the first weekday and the locale are
        // carried over, so the times read in the user's own format.
        const UserCalendar there(zone, calendar.firstWeekday(), calendar.localeName());
        all.append({entry->label, DateText::shortTime(at, there)});
    }
    return all;
}

// Two zones give a text such as "Tokyo 6:41 PM  ·  Paris 11:41 AM"; no usable entry gives an empty
// one.
QString TimeZoneBar::clocksText(const QStringList &zoneIDs, const QDateTime &at,
                                const UserCalendar &calendar) {
    QStringList texts;
    for (const Clock &clock : clocks(zoneIDs, at, calendar))
        texts.append(clock.label + u' ' + clock.time);
    return texts.join(QString::fromUtf16(kSeparator));
}

QList<AccessibleItem> TimeZoneBar::accessibleItems() const {
    const QList<Clock> all =
        clocks(m_model.store().settings().timeZoneIDs(), m_model.clock().now(), m_model.calendar());
    const Fit fitted = fit();
    // The size comes from fit(), so the measured positions match the text as paintEvent() draws
    // it, shrunk or not.
    const QFont font = barFont(fitted.fontSize);
    const qreal left = kHorizontalPadding + Symbols::extent(kGlobeSize) + kSpacing;
    const qreal right = left + textWidth();
    const QString separator = QString::fromUtf16(kSeparator);
    QList<AccessibleItem> items;
    qreal x = left;
    for (const Clock &clock : all) {
        const QString shown = clock.label + u' ' + clock.time;
        const qreal width = MonospacedDigits::width(font, shown);
        QAccessible::State state;
        // Past the room the bar has, the clock is cut off or not drawn at all.
        state.offscreen = x + width > right + 0.5;
        // The frame is clipped to the text's room. With right at 300, a clock 50 wide starting at
        // 280 gets a frame 20 wide, and one starting at 320 gets a width of zero. Both are still
        // listed, marked as off screen.
        items.append({QAccessible::StaticText,
                      clock.label + QStringLiteral(", ") + clock.time,
                      {},
                      QRectF(x, kVerticalPadding, std::max<qreal>(0, std::min(width, right - x)),
                             height() - 2 * kVerticalPadding)
                          .toAlignedRect(),
                      state,
                      {}});
        x += width + MonospacedDigits::width(font, separator);
    }
    return items;
}

QString TimeZoneBar::text() const {
    return clocksText(m_model.store().settings().timeZoneIDs(), m_model.clock().now(),
                      m_model.calendar());
}

// Never negative: a bar narrower than its padding and globe has a text width of zero.
qreal TimeZoneBar::textWidth() const {
    return std::max<qreal>(0, width() - 2 * kHorizontalPadding - Symbols::extent(kGlobeSize) -
                                  kSpacing);
}

TimeZoneBar::Fit TimeZoneBar::fit() const {
    const QString full = text();
    const qreal room = textWidth();
    const qreal natural = MonospacedDigits::width(barFont(kFontSize), full);
    if (natural <= room) return {kFontSize, full};
    // Text widths do not scale exactly with the font size (hinting), so step down from
    // the proportional size until it fits or the smallest size is reached.
    const qreal smallest = kFontSize * kMinimumScale;
    // natural is greater than room here and room is at least zero, so the division is sound. With
    // the text 400 wide and room for 360 the search starts at 10.35. With room for 300 the
    // proportional 8.625 is raised to the smallest size, 9.775, and the text is cut.
    qreal size = std::max(smallest, kFontSize * room / natural);
    while (size > smallest && MonospacedDigits::width(barFont(size), full) > room)
        size = std::max(smallest, size - kShrinkStep);
    return {size, elideEnd(barFont(size), full, room)};
}

qreal TimeZoneBar::fittedFontSize() const {
    return fit().fontSize;
}

QString TimeZoneBar::fittedText() const {
    return fit().text;
}

// Measured at the full font size, so the bar keeps its height when the text shrinks. The width of
// zero leaves it to the expanding size policy.
QSize TimeZoneBar::sizeHint() const {
    const qreal line =
        std::max(QFontMetricsF(barFont(kFontSize)).height(), Symbols::extent(kGlobeSize));
    return {0, qCeil(line + 2 * kVerticalPadding)};
}

void TimeZoneBar::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    const QColor color = look.color(Theme::pickText3);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF line(kHorizontalPadding, kVerticalPadding, width() - 2 * kHorizontalPadding,
                      height() - 2 * kVerticalPadding);
    const qreal globe = Symbols::extent(kGlobeSize);
    Symbols::draw(painter, QRectF(line.left(), line.top(), globe, line.height()), u"globe",
                  kGlobeSize, color);
    const Fit fitted = fit();
    painter.setFont(barFont(fitted.fontSize));
    painter.setPen(color);
    MonospacedDigits::draw(
        painter, QRectF(line.left() + globe + kSpacing, line.top(), textWidth(), line.height()),
        Qt::AlignLeft | Qt::AlignVCenter, fitted.text);
}

void TimeZoneBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The timer runs only while the bar is shown; hideEvent() stops it, and showing the bar paints
    // the current time anyway.
    armMinuteTimer();
}

void TimeZoneBar::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_minuteTimer->stop();
}

void TimeZoneBar::armMinuteTimer() {
    const qint64 now = m_model.clock().now().toMSecsSinceEpoch();
    // The doubled remainder stays in range for moments before 1970 too, where a plain one would be
    // negative. At 45.5 seconds past the minute the wait is 14500 ms plus the slack, and exactly
    // on the minute it is a full 60000 plus the slack.
    const qint64 untilNextMinute = 60'000 - (now % 60'000 + 60'000) % 60'000;
    m_minuteTimer->start(int(untilNextMinute + kMinuteSlackMs));
}

} // namespace tarvel
