/*
 * Draws the month line and its buttons by hand in one widget, without child widgets. layout()
 * works out the rectangles from the current width, fonts and model, and painting, hit testing,
 * tooltips and accessibility ask it anew, so no stored geometry can go stale. A left press stores
 * a button in m_pressed, the release on that same button calls run(), and run() changes the model,
 * whose signals bring the repaint.
 */
#include "views/panel/PanelHeader.h"

#include "core/calendar/Clock.h"
#include "core/text/DateText.h"
#include "core/text/KeyLabel.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/Symbols.h"
#include "views/common/ToolTips.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <array>
#include <utility>

namespace tarvel {

namespace {

constexpr qreal kHorizontalPadding = 14;
constexpr qreal kTopPadding = 12;
constexpr qreal kBottomPadding = 10;
constexpr qreal kSpacing = 6;
constexpr qreal kButtonSpacing = 2;
constexpr qreal kTitleSize = 17;
constexpr qreal kTitleTracking = -0.2;
constexpr qreal kPinSize = 9;
constexpr qreal kIconSize = 10.5;
constexpr QSizeF kIconFrame{22, 20};
constexpr qreal kTodaySize = 11;
constexpr QSizeF kTodayPadding{8, 3};
constexpr qreal kCapsuleLine = 0.5;
// A pressed plain button dims, as the desktop's flat buttons do.
constexpr qreal kPressedOpacity = 0.5;

// Left to right on screen, and also in the order the enum declares them: buttonRect() uses the
// enum value as an index into rectangles that layout() fills by position here. Reordering one
// without the other would hand out the wrong rectangle.
constexpr std::array kButtons{PanelHeader::Button::search, PanelHeader::Button::previousMonth,
                              PanelHeader::Button::today, PanelHeader::Button::nextMonth};

QFont monthFont() {
    return Fonts::tracked(Fonts::system(kTitleSize, QFont::DemiBold), kTitleTracking);
}

QFont yearFont() {
    return Fonts::tracked(Fonts::system(kTitleSize), kTitleTracking);
}

QFont todayFont() {
    return Fonts::system(kTodaySize, QFont::Medium);
}

// One string for measuring, painting and the accessible name, so the capsule is sized for the text
// drawn in it.
const QString &todayText() {
    static const QString text = QStringLiteral("Today");
    return text;
}

const char16_t *symbolOf(PanelHeader::Button button) {
    switch (button) {
    case PanelHeader::Button::search:
        return u"magnifyingglass";
    case PanelHeader::Button::previousMonth:
        return u"chevron.left";
    case PanelHeader::Button::nextMonth:
        return u"chevron.right";
    case PanelHeader::Button::today:
        break;
    }
    return u"";
}

} // namespace

// In widget coordinates. The title is drawn on the baseline and the pin stands on it; the pin is
// empty while the panel is not pinned. The buttons follow the order of kButtons.
struct PanelHeader::Layout {
    qreal lineTop = 0;
    qreal lineHeight = 0;
    qreal baseline = 0;
    QRectF title;
    std::optional<QRectF> pin;
    std::array<QRectF, kButtons.size()> buttons;
};

PanelHeader::PanelHeader(PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Month"));
    // A further model value shown in paintEvent() needs its signal here too, or the header keeps
    // its old picture until something else repaints it.
    for (auto signal : {&PanelModel::scrolledDateChanged, &PanelModel::selectedDateChanged,
                        &PanelModel::isPinnedChanged})
        connect(&model, signal, this, qOverload<>(&QWidget::update));
}

QString PanelHeader::monthText() const {
    return DateText::fromTemplate(m_model.shownDate(), QStringLiteral("MMMM"), m_model.calendar());
}

QString PanelHeader::yearText() const {
    return DateText::fromTemplate(m_model.shownDate(), QStringLiteral("y"), m_model.calendar());
}

QString PanelHeader::toolTip(Button button) {
    switch (button) {
    case Button::search:
        return QStringLiteral("Find an event (%1)").arg(KeyLabel::text(Qt::CTRL | Qt::Key_F));
    case Button::previousMonth:
        return QStringLiteral("Previous month (%1)").arg(KeyLabel::text(Qt::ALT | Qt::Key_Left));
    case Button::today:
        return QStringLiteral("Today (%1)").arg(KeyLabel::keyName(Qt::Key_Space));
    case Button::nextMonth:
        return QStringLiteral("Next month (%1)").arg(KeyLabel::text(Qt::ALT | Qt::Key_Right));
    }
    return {};
}

QString PanelHeader::accessibleName(Button button) {
    switch (button) {
    case Button::search:
        return QStringLiteral("Search");
    case Button::previousMonth:
        return QStringLiteral("Previous month");
    case Button::today:
        return todayText();
    case Button::nextMonth:
        return QStringLiteral("Next month");
    }
    return {};
}

QList<AccessibleItem> PanelHeader::accessibleItems() const {
    const Layout l = layout();
    QList<AccessibleItem> items;
    // Qt has no heading role: the month is its text, described as what it is.
    items.append({QAccessible::StaticText,
                  monthText() + u' ' + yearText(),
                  QStringLiteral("heading"),
                  l.title.toAlignedRect(),
                  {},
                  {}});
    if (l.pin)
        items.append({QAccessible::StaticText,
                      QStringLiteral("Pinned"),
                      {},
                      l.pin->toAlignedRect(),
                      {},
                      {}});
    // The items' actions call run(), which is not const, while this method has to be.
    auto *self = const_cast<PanelHeader *>(this);
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const Button button = kButtons[i];
        QAccessible::State state;
        state.focusable = false;
        // Shown as pressed for as long as the search is open, since the button toggles it.
        if (button == Button::search && m_model.search().isSearching()) state.pressed = true;
        // The action may be called after the header is gone, so it holds a QPointer and then does
        // nothing.
        items.append({QAccessible::Button, accessibleName(button), toolTip(button),
                      l.buttons[i].toAlignedRect(), state, [view = QPointer(self), button] {
                          if (view) view->run(button);
                      }});
    }
    return items;
}

PanelHeader::Layout PanelHeader::layout() const {
    Layout l;
    const QFontMetricsF month(monthFont());
    const QFontMetricsF today(todayFont());
    const QSizeF todaySize(today.horizontalAdvance(todayText()) + 2 * kTodayPadding.width(),
                           today.height() + 2 * kTodayPadding.height());
    l.lineTop = kTopPadding;
    // The tallest of the three sets the line and the others are centred in it. In a line of 24, an
    // icon 20 high starts at 12 + 2 = 14.
    l.lineHeight = std::max({month.height(), kIconFrame.height(), todaySize.height()});
    l.baseline = l.lineTop + (l.lineHeight - month.height()) / 2 + month.ascent();

    // Placed from the right edge leftwards, so the buttons stay put whatever the month's length.
    // At a width of 320 with a capsule 50 wide, next month starts at 306 - 22 = 284, today at 282
    // - 50 = 232, previous month at 230 - 22 = 208 and search at 206 - 22 = 184.
    qreal x = width() - kHorizontalPadding;
    for (qsizetype i = qsizetype(kButtons.size()) - 1; i >= 0; --i) {
        const QSizeF size = kButtons[i] == Button::today ? todaySize : kIconFrame;
        x -= size.width();
        l.buttons[i] = QRectF(QPointF(x, l.lineTop + (l.lineHeight - size.height()) / 2), size);
        x -= kButtonSpacing;
    }
    const qreal buttonsLeft = l.buttons.front().left();

    // The space is measured in the month's font, as paintEvent() draws it, so the year starts
    // where this width expects it.
    const qreal titleWidth = month.horizontalAdvance(monthText() + u' ') +
                             QFontMetricsF(yearFont()).horizontalAdvance(yearText());
    qreal titleRight = kHorizontalPadding + titleWidth;
    if (m_model.isPinned()) {
        const qreal pin = Symbols::extent(kPinSize);
        // Sits on the title's baseline, as the stack aligns its items.
        l.pin = QRectF(titleRight + kSpacing, l.baseline - pin, pin, pin);
        titleRight = l.pin->right();
    }
    // The title gives way to the buttons: with search starting at 184 it gets at most 184 - 6 - 14
    // = 164, and paintEvent() clips the rest.
    l.title =
        QRectF(kHorizontalPadding, l.lineTop,
               std::min(titleWidth, buttonsLeft - kSpacing - kHorizontalPadding), l.lineHeight);
    return l;
}

QRectF PanelHeader::buttonRect(Button button) const {
    return layout().buttons[size_t(button)];
}

std::optional<QRectF> PanelHeader::pinRect() const {
    return layout().pin;
}

// Repeats the line height of layout(), so a change to one belongs in the other. A line of 22 gives
// 12 + 22 + 10 = 44. The width of 0 leaves the width to the parent's layout.
QSize PanelHeader::sizeHint() const {
    const QFontMetricsF month(monthFont());
    const QFontMetricsF today(todayFont());
    const qreal line = std::max(
        {month.height(), kIconFrame.height(), today.height() + 2 * kTodayPadding.height()});
    return {0, qCeil(kTopPadding + line + kBottomPadding)};
}

std::optional<PanelHeader::Button> PanelHeader::buttonAt(QPointF point) const {
    const Layout l = layout();
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (l.buttons[i].contains(point)) return kButtons[i];
    return std::nullopt;
}

bool PanelHeader::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Layout l = layout();
        QString tip;
        if (const auto button = buttonAt(help->pos()))
            tip = toolTip(*button);
        else if (l.pin && l.pin->contains(help->pos()))
            tip = QStringLiteral("Pinned (%1)").arg(KeyLabel::keyName(Qt::Key_P));
        // The tip is empty over the title and the gaps, yet the event counts as handled and does
        // not go on to the parent.
        ToolTips::answer(help, tip, this);
        return true;
    }
    return QWidget::event(event);
}

void PanelHeader::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    const Layout l = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QString month = monthText() + u' ';
    const QFontMetricsF monthMetrics(monthFont());
    painter.save();
    // save() and restore() confine this clip to the title; left in place it would cut off the pin
    // and the buttons.
    painter.setClipRect(l.title);
    painter.setFont(monthFont());
    painter.setPen(look.color(Theme::pickText));
    painter.drawText(QPointF(l.title.left(), l.baseline), month);
    painter.setFont(yearFont());
    painter.setPen(look.color(Theme::pickAccent));
    painter.drawText(QPointF(l.title.left() + monthMetrics.horizontalAdvance(month), l.baseline),
                     yearText());
    painter.restore();

    if (l.pin) Symbols::draw(painter, *l.pin, u"pin.fill", kPinSize, look.color(Theme::pickText3));

    for (size_t i = 0; i < kButtons.size(); ++i) {
        const Button button = kButtons[i];
        const QRectF &rect = l.buttons[i];
        painter.setOpacity(m_pressed == button ? kPressedOpacity : 1);
        const QColor color = look.color(Theme::pickText2);
        if (button != Button::today) {
            Symbols::draw(painter, rect, symbolOf(button), kIconSize, color);
            continue;
        }
        QColor line = look.hairlineColor();
        // Twice the hairline's opacity, capped at full: 0.3 becomes 0.6, 0.7 becomes 1.
        line.setAlphaF(std::min<float>(1, line.alphaF() * 2));
        // A stroke is centred on its path, so moving the path in by half the line, 0.25, keeps the
        // whole stroke inside the button's rectangle.
        const QRectF capsule =
            rect.adjusted(kCapsuleLine / 2, kCapsuleLine / 2, -kCapsuleLine / 2, -kCapsuleLine / 2);
        painter.setPen(QPen(line, kCapsuleLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(todayFont());
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, todayText());
    }
    painter.setOpacity(1);
}

void PanelHeader::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A press off the buttons stores nothing and goes to QWidget, which ignores it, so that the
    // parent gets it.
    m_pressed = buttonAt(event->position());
    if (!m_pressed) return QWidget::mousePressEvent(event);
    update();
    event->accept();
}

void PanelHeader::mouseReleaseEvent(QMouseEvent *event) {
    // Cleared whatever comes next, so the button loses its dimming even when the mouse is released
    // elsewhere.
    const std::optional<Button> pressed = std::exchange(m_pressed, std::nullopt);
    if (!pressed) return QWidget::mouseReleaseEvent(event);
    update();
    event->accept();
    // Sliding off the button before letting go cancels it. The action comes last, when m_pressed
    // is already empty.
    if (buttonAt(event->position()) == pressed) run(*pressed);
}

void PanelHeader::run(Button button) {
    switch (button) {
    case Button::search:
        if (m_model.search().isSearching())
            m_model.endSearch();
        else
            m_model.beginSearch();
        break;
    case Button::previousMonth:
        m_model.shiftMonth(-1);
        break;
    case Button::today:
        // Asks the model's clock at the time of the click instead of using a day stored earlier.
        m_model.selectDate(m_model.clock().now());
        break;
    case Button::nextMonth:
        m_model.shiftMonth(1);
        break;
    }
}

} // namespace tarvel
