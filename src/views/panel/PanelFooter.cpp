/*
 * Lays out and paints a footer that shows either a fading toast or a shortcuts button on the left,
 * and a calendar-set button and a gear on the right. layout() works the geometry out anew for
 * painting, hit testing, the size hint and accessibility, so they agree on what is visible. A
 * toast from the model is copied into the widget and stays there after the model drops it, until
 * the fade to zero ends and the shortcuts button returns. Clicks leave as signals, sent on release
 * over the button that was pressed.
 */
#include "views/panel/PanelFooter.h"

#include "core/calendar/CalendarStore.h"
#include "core/settings/AppSettings.h"
#include "core/text/KeyLabel.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/KeyCap.h"
#include "views/common/Symbols.h"
#include "views/common/ToolTips.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <utility>

namespace tarvel {

namespace {

constexpr qreal kHorizontalPadding = 14;
// Added both above and below, so the footer is 16 taller than its content.
constexpr qreal kVerticalPadding = 8;
// The gap between the leading part, the set button and the gear; layout() subtracts it twice, once
// for each gap.
constexpr qreal kSpacing = 10;
constexpr qreal kCapSpacing = 5;
constexpr qreal kSetSpacing = 3;
constexpr qreal kSetChevronSize = 8;
constexpr qreal kGearSize = 12;
constexpr qreal kPressedOpacity = 0.5;
// Measuring in wrappedToast() and drawing in paintEvent() must share these flags, or the text
// could wrap to more lines than the layout made room for.
constexpr int kToastFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

QFont footerFont() {
    return Fonts::system(PanelFooter::kFontSize);
}

const QString &shortcutsText() {
    static const QString text = QStringLiteral("Shortcuts");
    return text;
}

const QString &helpKey() {
    // Built on the first call and then kept, so the cap is measured and drawn with the same label.
    static const QString key = KeyLabel::keyName(Qt::Key_Question);
    return key;
}

} // namespace

// A snapshot for the present width, toast and set name. Rectangles of parts that are not shown
// stay empty, so readers check the buttons flag or m_toast before using them.
struct PanelFooter::Layout {
    // The first line's area inside the paddings; a toast on two lines reaches below it.
    QRectF line;
    QRectF leading; // the toast's room, or the "Shortcuts" button
    QRectF keyCap;
    QRectF shortcutsText;
    bool buttons = true; // false while a toast takes the whole width
    QRectF setButton;
    QRectF setText;
    QString setName; // cut to its room
    QRectF setChevron;
    QRectF gear;
    QString toast; // as drawn: whole where two lines of the whole width hold it
};

PanelFooter::PanelFooter(PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_fade(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Panel footer"));
    m_fade->setDuration(kToastFadeMs);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Each step stores the opacity, which paintEvent() draws with and from which a reversed fade
    // sets out.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_toastOpacity = value.toReal();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, &PanelFooter::onFadeFinished);
    connect(&model, &PanelModel::toastChanged, this, &PanelFooter::onToastChanged);
    AppSettings &settings = model.store().settings();
    // The set's name is read from the settings at each layout, so a repaint is enough to show a
    // new one.
    connect(&settings, &AppSettings::setsChanged, this, qOverload<>(&QWidget::update));
    connect(&settings, &AppSettings::activeSetIDChanged, this, qOverload<>(&QWidget::update));
    // Picks up a toast the model already holds, for which no change signal would come. It may
    // start the fade, so it has to follow the set-up above.
    onToastChanged();
}

QString PanelFooter::setName() const {
    const std::optional<CalendarSet> set = m_model.store().settings().activeSet();
    return set ? set->name : QStringLiteral("All calendars");
}

QString PanelFooter::toolTip(Button button) {
    switch (button) {
    case Button::shortcuts:
        break;
    case Button::calendarSet:
        return QStringLiteral("Calendar set (1\u20139)");
    case Button::gear:
        return QStringLiteral("Settings, Open Calendar, Quit");
    }
    // The shortcuts button ends up here: an empty string stands for no tip.
    return {};
}

QList<AccessibleItem> PanelFooter::accessibleItems() const {
    const Layout l = layout();
    const QPointer<PanelFooter> self(const_cast<PanelFooter *>(this));
    // The global position is worked out when the action runs, not when the item is built, so it
    // follows a window moved in between.
    const auto at = [self](const QRectF &rect) {
        return self ? self->mapToGlobal(rect.center().toPoint()) : QPoint();
    };
    QList<AccessibleItem> items;
    QAccessible::State toastState;
    toastState.invisible = !m_toast;
    // The same four items are appended whatever is shown. A hidden one is marked invisible and
    // given an empty rectangle instead of being left out, so the others keep their index.
    items.append({QAccessible::StatusBar,
                  m_toast.value_or(QString()),
                  {},
                  m_toast ? l.leading.toAlignedRect() : QRect(),
                  toastState,
                  {}});
    QAccessible::State shortcutsState;
    shortcutsState.invisible = m_toast.has_value();
    items.append({QAccessible::Button, shortcutsText(),
                  QStringLiteral("Keyboard shortcuts (%1)").arg(helpKey()),
                  m_toast ? QRect() : l.leading.toAlignedRect(), shortcutsState, [self] {
                      if (self) emit self->shortcutsClicked();
                  }});
    // A toast that takes the whole width hides the two menus while it shows.
    QAccessible::State menuState;
    menuState.invisible = !l.buttons;
    items.append({QAccessible::ButtonMenu, QStringLiteral("Calendar set: ") + setName(),
                  toolTip(Button::calendarSet), l.buttons ? l.setButton.toAlignedRect() : QRect(),
                  menuState, [self, at, rect = l.setButton] {
                      if (self) emit self->setMenuRequested(at(rect));
                  }});
    items.append({QAccessible::ButtonMenu, QStringLiteral("Menu"), toolTip(Button::gear),
                  l.buttons ? l.gear.toAlignedRect() : QRect(), menuState,
                  [self, at, rect = l.gear] {
                      if (self) emit self->appMenuRequested(at(rect));
                  }});
    return items;
}

qreal PanelFooter::lineHeight() {
    // The tallest of text, key cap and gear sets the height, so the line has room for each of
    // them.
    return std::max({QFontMetricsF(footerFont()).height(), KeyCap::capSize(helpKey()).height(),
                     Symbols::extent(kGearSize)});
}

QString PanelFooter::wrappedToast(const QString &toast, qreal width, int *lines) {
    const QFontMetricsF metrics(footerFont());
    const auto lineCount = [&](const QString &text) {
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), kToastFlags, text);
        // Rounding absorbs small differences between the measured height and a whole number of
        // line spacings.
        return int(std::lround(bounds.height() / metrics.lineSpacing()));
    };
    // Two full widths are only a first try, as wrapping at words leaves line ends unused. The room
    // then shrinks by an eighth of the width: at a width of 240 it goes 480, 450, 420 and so on,
    // down to 30 at the least. Each try cuts the original toast, so cuts do not pile up.
    QString shown = toast;
    // Longer than two lines (a long title): cut in the middle until two lines hold it.
    for (qreal room = 2 * width; lineCount(shown) > kToastLines && room > 0; room -= width / 8)
        shown = metrics.elidedText(toast, Qt::ElideMiddle, room);
    // Kept between 1 and 2, so even empty text counts as one line and layout() does not get a
    // height below that.
    if (lines) *lines = std::clamp(lineCount(shown), 1, kToastLines);
    return shown;
}

PanelFooter::Layout PanelFooter::layout() const {
    Layout l;
    const QFontMetricsF metrics(footerFont());
    const QSizeF cap = KeyCap::capSize(helpKey());
    const qreal line = lineHeight();
    l.line = QRectF(kHorizontalPadding, kVerticalPadding, width() - 2 * kHorizontalPadding, line);

    // A toast that does not fit beside the buttons takes the whole width while it shows,
    // on a second line where one is not enough.
    const qreal shortcutsWidth =
        cap.width() + kCapSpacing + metrics.horizontalAdvance(shortcutsText());
    const qreal gear = Symbols::extent(kGearSize);
    const qreal chevron = Symbols::extent(kSetChevronSize);
    // The set's name takes what the "Shortcuts" button and the gear leave it.
    const qreal nameRoom = std::max<qreal>(0, l.line.width() - gear - kSetSpacing - chevron -
                                                  2 * kSpacing - shortcutsWidth);
    // The name is cut to leave room for the shortcuts button even while a toast is up, so the set
    // button keeps its place when a short toast comes or goes.
    l.setName = metrics.elidedText(setName(), Qt::ElideRight, nameRoom);
    const qreal nameWidth = metrics.horizontalAdvance(l.setName);
    const qreal setWidth = nameWidth + kSetSpacing + chevron;
    // What a toast may take beside the buttons. If the line is 272 wide, the gear 14 and the set
    // button 90, it is 272 - 14 - 90 - 2 * 10 = 148. The limit at zero covers a very narrow
    // widget.
    const qreal room = std::max<qreal>(0, l.line.width() - gear - setWidth - 2 * kSpacing);
    if (m_toast && metrics.horizontalAdvance(*m_toast) > room) {
        int lines = 1;
        l.toast = wrappedToast(*m_toast, l.line.width(), &lines);
        l.buttons = false;
        // A second line adds the font's line spacing, not another footer line, which the key cap
        // or gear may have made taller than the text. Returning here leaves the button rectangles
        // empty, as the flag above tells readers.
        l.leading = QRectF(l.line.left(), l.line.top(), l.line.width(),
                           line + (lines - 1) * metrics.lineSpacing());
        return l;
    }

    // Placed from the right edge leftwards, so the gear stays put and a longer name widens the set
    // button to the left.
    l.gear = QRectF(l.line.right() - gear, l.line.top(), gear, line);
    l.setButton = QRectF(l.gear.left() - kSpacing - setWidth, l.line.top(), setWidth, line);
    l.setText = QRectF(l.setButton.left(), l.line.top(), nameWidth, line);
    l.setChevron = QRectF(l.setText.right() + kSetSpacing, l.line.top(), chevron, line);
    if (m_toast) {
        l.toast = *m_toast;
        l.leading = QRectF(l.line.left(), l.line.top(), room, line);
    } else {
        l.keyCap = QRectF(QPointF(l.line.left(), l.line.top() + (line - cap.height()) / 2), cap);
        // The button ends where its label does, so a click in the free space before the set button
        // misses it.
        l.leading = QRectF(l.line.left(), l.line.top(), std::min(room, shortcutsWidth), line);
        l.shortcutsText =
            QRectF(l.line.left() + cap.width() + kCapSpacing, l.line.top(),
                   std::max<qreal>(0, l.leading.width() - cap.width() - kCapSpacing), line);
    }
    return l;
}

QString PanelFooter::shownSetName() const {
    return layout().setName;
}

std::optional<QString> PanelFooter::shownToast() const {
    if (!m_toast) return std::nullopt;
    return layout().toast;
}

QRectF PanelFooter::toastRect() const {
    return m_toast ? layout().leading : QRectF();
}

std::optional<QRectF> PanelFooter::buttonRect(Button button) const {
    const Layout l = layout();
    switch (button) {
    case Button::shortcuts:
        // The widget's own copy is tested, not the model's toast, so the button stays away until
        // the fade-out has ended.
        if (m_toast) return std::nullopt;
        return l.leading;
    case Button::calendarSet:
        if (!l.buttons) return std::nullopt;
        return l.setButton;
    case Button::gear:
        if (!l.buttons) return std::nullopt;
        return l.gear;
    }
    return std::nullopt;
}

QSize PanelFooter::sizeHint() const {
    // Only a toast can need more than one line, and whether it does depends on the width the
    // widget has now.
    const qreal content =
        m_toast ? std::max(lineHeight(), layout().leading.height()) : lineHeight();
    return {0, qCeil(content + 2 * kVerticalPadding)};
}

void PanelFooter::fadeTo(qreal opacity) {
    // A fade already heading for this value is left to run; restarting it would draw it out.
    if (m_fade->state() == QAbstractAnimation::Running && m_fade->endValue().toReal() == opacity)
        return;
    m_fade->stop();
    // With nothing to fade, the clean-up must still run: a toast withdrawn while its opacity is
    // still 0 would otherwise stay in m_toast.
    if (m_toastOpacity == opacity) return onFadeFinished();
    // Starting from the present opacity avoids a jump: a toast that arrives when the old one has
    // faded to 0.4 goes from 0.4 to 1.
    m_fade->setStartValue(m_toastOpacity);
    m_fade->setEndValue(opacity);
    m_fade->start();
}

void PanelFooter::onFadeFinished() {
    // Fades in both directions end here. The toast may be dropped only once it is fully faded out,
    // and not if the model holds a toast again.
    if (m_toastOpacity > 0 || m_model.toast()) return;
    // Faded out: the "Shortcuts" button comes back.
    m_toast.reset();
    updateGeometry();
    update();
    accessibility::nameChanged(this, 0);
}

void PanelFooter::onToastChanged() {
    if (const std::optional<QString> &toast = m_model.toast()) {
        // A new toast replaces the shown one at once; only an appearing one fades in.
        m_toast = toast;
        fadeTo(1);
    } else if (m_toast) {
        fadeTo(0);
    }
    // A toast on two lines makes the footer taller while it shows.
    updateGeometry();
    update();
    // The 0 is the index of the status line, the first item that accessibleItems() appends.
    accessibility::nameChanged(this, 0);
}

std::optional<QRectF> PanelFooter::keyCapRect() const {
    if (m_toast) return std::nullopt;
    return layout().keyCap;
}

std::optional<PanelFooter::Button> PanelFooter::buttonAt(QPointF point) const {
    for (Button button : {Button::shortcuts, Button::calendarSet, Button::gear}) {
        const std::optional<QRectF> rect = buttonRect(button);
        // A hidden button has no rectangle, so it can be neither pressed nor give a tip.
        if (rect && rect->contains(point)) return button;
    }
    return std::nullopt;
}

bool PanelFooter::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<Button> button = buttonAt(help->pos());
        const QString tip = button ? toolTip(*button) : QString();
        ToolTips::answer(help, tip, this);
        // Reported as handled even with no button under the pointer, so the base class does not
        // process the event as well.
        return true;
    }
    return QWidget::event(event);
}

void PanelFooter::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    const Layout l = layout();
    const QColor text2 = look.color(Theme::pickText2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(footerFont());

    if (m_toast) {
        painter.setOpacity(m_toastOpacity);
        painter.setPen(look.color(Theme::pickText));
        painter.drawText(l.leading, kToastFlags, l.toast);
        painter.setOpacity(1);
    } else {
        painter.setOpacity(m_pressed == Button::shortcuts ? kPressedOpacity : 1);
        KeyCap::paint(painter, l.keyCap, helpKey(), look);
        // Set again after the key cap has used the same painter, so the label does not depend on
        // the font left behind.
        painter.setFont(footerFont());
        painter.setPen(text2);
        painter.drawText(l.shortcutsText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         shortcutsText());
    }

    if (!l.buttons) return;
    painter.setOpacity(m_pressed == Button::calendarSet ? kPressedOpacity : 1);
    painter.setPen(text2);
    painter.drawText(l.setText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.setName);
    Symbols::draw(painter, l.setChevron, u"chevron.up.chevron.down", kSetChevronSize, text2);
    painter.setOpacity(m_pressed == Button::gear ? kPressedOpacity : 1);
    Symbols::draw(painter, l.gear, u"gearshape", kGearSize, text2);
}

void PanelFooter::mousePressEvent(QMouseEvent *event) {
    // Other mouse buttons, and presses that miss the footer's buttons, go to the base class, which
    // ignores them so that the parent can have them.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = buttonAt(event->position());
    if (!m_pressed) return QWidget::mousePressEvent(event);
    update();
    event->accept();
}

void PanelFooter::mouseReleaseEvent(QMouseEvent *event) {
    const std::optional<Button> pressed = std::exchange(m_pressed, std::nullopt);
    if (!pressed) return QWidget::mouseReleaseEvent(event);
    // Requested before the test below, so the dimming also goes away when the release is off the
    // button.
    update();
    event->accept();
    // The rectangles are worked out again at release, so a press on a button that a toast has
    // since hidden sends nothing.
    if (buttonAt(event->position()) != pressed) return;
    const QPoint global = event->globalPosition().toPoint();
    switch (*pressed) {
    case Button::shortcuts:
        emit shortcutsClicked();
        break;
    case Button::calendarSet:
        emit setMenuRequested(global);
        break;
    case Button::gear:
        emit appMenuRequested(global);
        break;
    }
}

} // namespace tarvel
