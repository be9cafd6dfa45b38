/*
 * Draws a button that previews a theme as a tiny calendar, with the theme's name below it. The
 * setters store a value and ask for a repaint, and paintEvent() then draws everything from the
 * stored state. The layout is not kept anywhere: previewHeight(), cardRect(), highlightRect() and
 * paintEvent() each work it out from the same constants and font heights, so a change to one must
 * be carried into the others.
 */
#include "views/settings/ThemeCard.h"

#include "core/look/LookColors.h"
#include "core/look/Theme.h"
#include "views/common/Fonts.h"
#include "views/common/MonospacedDigits.h"
#include "views/common/QtColors.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace tarvel {

namespace {

// The ring takes the outer 2 of the 3 points of padding, which leaves a gap of 1 before the card.
// The radii share a centre: 12 less 3 gives the card's 9.
constexpr qreal kRingPadding = 3;
constexpr qreal kRingWidth = 2;
constexpr qreal kRingRadius = 12;
constexpr qreal kCardRadius = 9;
constexpr qreal kCardPadding = 9;
constexpr qreal kRowSpacing = 5;
constexpr qreal kNameSpacing = 6;
constexpr qreal kDayCell = 17;
constexpr qreal kTimeWidth = 26;

struct SampleEvent {
    const char *time;
    const char *title;
};
// The number of entries goes into previewHeight(), so another event makes the card taller. The
// texts are read as Latin-1.
constexpr std::array kEvents{SampleEvent{"9:30", "Standup"}, SampleEvent{"12:00", "Lunch"}};
constexpr int kFirstDay = 14;
constexpr int kLastDay = 18;
// Has to lie within the first and last day, or no day is marked.
constexpr int kHighlightedDay = 16;

QFont headerFont(QFont::Weight weight = QFont::Normal) {
    return Fonts::system(11, weight);
}
QFont smallFont(QFont::Weight weight = QFont::Normal) {
    return Fonts::system(9, weight);
}

qreal lineHeight(const QFont &font) {
    return QFontMetricsF(font).height();
}

// A rounded rectangle's border stroked inside its bounds.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, qreal width,
                  const QColor &color) {
    // An unselected card's ring arrives here as a transparent colour and is skipped.
    if (width <= 0 || color.alpha() == 0) return;
    const qreal half = width / 2;
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the width. For width 2 and radius
    // 12 it runs 1 inside with radius 11, and the outer edge falls on the bounds.
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
}

} // namespace

ThemeCard::ThemeCard(ThemeID theme, QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(theme) {
    // Gives the preview the right theme even before setLook() is called.
    m_look.theme = theme;
    setCursor(Qt::PointingHandCursor);
    // Needed for setSelected(), as setChecked() does nothing on a button that is not checkable.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

QString ThemeCard::name(ThemeID theme) {
    // Only the first letter is changed. An empty value is returned as it is, for it has no first
    // letter to write to.
    QString raw = ThemeIDs::rawValue(theme);
    if (!raw.isEmpty()) raw[0] = raw[0].toUpper();
    return raw;
}

void ThemeCard::setLook(const Look &look) {
    // An unchanged look costs no repaint. A new one replaces the whole look, theme included, while
    // the name under the card still comes from m_theme.
    if (m_look == look) return;
    m_look = look;
    update();
}

void ThemeCard::setDark(bool dark) {
    if (m_dark == dark) return;
    m_dark = dark;
    update();
}

void ThemeCard::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    // Checked is the selected trait a screen reader reads.
    setChecked(selected);
    update();
}

// The fixed parts add up to 56: 17 for the days, three row gaps of 5, and 24 of padding. One
// header line and two small lines come on top.
qreal ThemeCard::previewHeight() const {
    const qreal content = lineHeight(headerFont()) + kRowSpacing + kDayCell +
                          kEvents.size() * (kRowSpacing + lineHeight(smallFont()));
    return content + 2 * kCardPadding + 2 * kRingPadding;
}

QSize ThemeCard::sizeHint() const {
    const qreal height = previewHeight() + kNameSpacing + lineHeight(Fonts::system(11));
    // Rounded up, so a fractional font height does not cut off the bottom of the name.
    return QSize(140, qCeil(height));
}

QSize ThemeCard::minimumSizeHint() const {
    // A layout may squeeze the width well below 140, but not the height.
    return QSize(10, sizeHint().height());
}

QRectF ThemeCard::cardRect() const {
    return QRectF(0, 0, width(), previewHeight())
        .adjusted(kRingPadding, kRingPadding, -kRingPadding, -kRingPadding);
}

// Gives the accent circle's place by the same sums as paintEvent(). At width 140 the content
// starts at 12 and is 116 wide, a cell is 23.2, and day 16 is centred at 12 + 2.5 × 23.2 = 70, so
// the circle's left edge is at 61.5.
QRectF ThemeCard::highlightRect() const {
    const QRectF content =
        cardRect().adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    const qreal top = content.top() + lineHeight(headerFont()) + kRowSpacing;
    const int days = kLastDay - kFirstDay + 1;
    const qreal cell = content.width() / days;
    const qreal centre = content.left() + cell * (kHighlightedDay - kFirstDay + 0.5);
    return QRectF(centre - kDayCell / 2, top, kDayCell, kDayCell);
}

void ThemeCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const LookColors colors = Theme::colors(m_look, m_dark);
    const QColor background = QtColors::toQColor(colors.background);
    const QColor text = QtColors::toQColor(colors.text);
    const QColor text2 = QtColors::toQColor(colors.text2);
    const QColor accent = QtColors::toQColor(colors.accent);
    const QColor onAccent = QtColors::toQColor(colors.onAccent);
    // The ring and the name keep the window's own colour, whichever variant is previewed.
    const QColor primary = palette().color(QPalette::WindowText);

    const QRectF card = cardRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
    QColor border = primary;
    border.setAlphaF(0.15);
    strokeInside(painter, card, kCardRadius, 0.5, border);

    const QRectF ring(0, 0, width(), previewHeight());
    strokeInside(painter, ring, kRingRadius, kRingWidth,
                 m_selected ? primary : QColor(Qt::transparent));

    const QRectF content = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    // The clip cuts off texts that do not fit a narrow card. It is saved first because the name
    // and the focus ring lie outside this area.
    painter.save();
    painter.setClipRect(content);

    // Header: "Dec 2026".
    qreal y = content.top();
    const QFont month = headerFont(QFont::DemiBold);
    const QFont year = headerFont();
    // The regular weight's height is used for both texts, as previewHeight() does.
    const qreal headerHeight = lineHeight(year);
    const QString monthText = QStringLiteral("Dec");
    painter.setFont(month);
    painter.setPen(text);
    const qreal monthWidth = QFontMetricsF(month).horizontalAdvance(monthText);
    // The extra point is slack for rounding, so the last letter is not clipped.
    painter.drawText(QRectF(content.left(), y, monthWidth + 1, headerHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, monthText);
    painter.setFont(year);
    painter.setPen(accent);
    painter.drawText(QRectF(content.left() + monthWidth + 3, y, content.width(), headerHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("2026"));
    y += headerHeight + kRowSpacing;

    // Days 14 to 18, sharing the row's width; 16 on the accent circle.
    const int days = kLastDay - kFirstDay + 1;
    const qreal cell = content.width() / days;
    for (int day = kFirstDay; day <= kLastDay; ++day) {
        const bool highlighted = day == kHighlightedDay;
        // The slot is a day's equal share of the width; the circle keeps its fixed size in the
        // slot's middle, however wide the slot is.
        const QRectF slot(content.left() + cell * (day - kFirstDay), y, cell, kDayCell);
        const QRectF circle(slot.center().x() - kDayCell / 2, y, kDayCell, kDayCell);
        if (highlighted) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(circle);
        }
        painter.setFont(smallFont(highlighted ? QFont::DemiBold : QFont::Normal));
        painter.setPen(highlighted ? onAccent : text);
        MonospacedDigits::draw(painter, circle, Qt::AlignCenter, QString::number(day));
    }
    y += kDayCell;

    // The two sample events: time, accent bar, title.
    const QFont eventFont = smallFont();
    const qreal eventHeight = lineHeight(eventFont);
    painter.setFont(eventFont);
    for (const SampleEvent &event : kEvents) {
        // The gap goes before each event, so the last one ends at the bottom of the content, as
        // previewHeight() reckons.
        y += kRowSpacing;
        painter.setPen(text2);
        painter.drawText(QRectF(content.left(), y, kTimeWidth, eventHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(event.time));
        const qreal barLeft = content.left() + kTimeWidth + 4;
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        // Centres the bar, 9 tall, on the text line: with a line height of 13 it starts 2 below
        // the top.
        painter.drawRoundedRect(QRectF(barLeft, y + (eventHeight - 9) / 2, 2, 9), 1, 1);
        painter.setPen(text);
        // The title starts after the bar's 2 and a gap of 4; taking the same 6 off the width ends
        // it at the content's right edge.
        painter.drawText(QRectF(barLeft + 2 + 4, y, content.right() - barLeft - 6, eventHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(event.title));
        y += eventHeight;
    }
    painter.restore();

    // The name under the card.
    const QFont nameFont = Fonts::system(11, m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(nameFont);
    painter.setPen(primary);
    const QRectF nameRect(0, previewHeight() + kNameSpacing, width(), lineHeight(nameFont));
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop, name(m_theme));

    // Drawn last and 1 wide, so on a selected card it covers just the outer half of the ring and
    // both stay visible.
    if (hasFocus()) {
        QColor focus = palette().color(QPalette::Highlight);
        strokeInside(painter, ring, kRingRadius, 1, focus);
    }
}

} // namespace tarvel
