/*
 * Shows a search field with a row under it for the scope and a key hint, and passes what is typed
 * or chosen to the search model. The text field is a real widget; the clear button, scope name,
 * chevron and hint are only painted, so the rectangle functions are shared by painting, hit
 * testing, tool tips and accessibility and must stay in agreement. The model holds the text and
 * the scope. Handlers set them there, and its change signals bring the field, the layout and the
 * painting up to date.
 */
#include "views/event/SearchBar.h"

#include "models/PanelModel.h"
#include "views/common/FieldColors.h"
#include "views/common/Fonts.h"
#include "views/common/QtColors.h"
#include "views/common/Symbols.h"
#include "views/common/ToolTips.h"
#include "views/common/ViewLook.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace tarvel {

namespace {

// The system grey that stands for a calendar without a colour.
const QColor kSystemGray(142, 142, 147);
// The gap and the chevron count both in the room kept free beside the name and in the button's
// width, so a click on the chevron also opens the menu.
constexpr qreal kChevronWidth = 6;
constexpr qreal kChevronGap = 3;

// Measuring and painting of the scope row both use this font; with two different ones the text
// would no longer fit its rectangles.
QFont scopeFont() {
    return Fonts::system(SearchBar::kScopeFontSize);
}

// A menu item's text shows "&" itself, not as a mnemonic mark.
QString menuText(QString text) {
    // "R&D" becomes "R&&D", which the menu shows as "R&D".
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// An identifier that is not in the list reads as "All calendars", just as no identifier does. The
// first match wins.
QString SearchBar::scopeName(const std::optional<QString> &calendarID,
                             const QList<CalendarPtr> &calendars) {
    if (calendarID) {
        for (const CalendarPtr &calendar : calendars)
            if (calendar->calendarIdentifier == *calendarID) return calendar->title;
    }
    return QStringLiteral("All calendars");
}

QString SearchBar::hintText() {
    return QStringLiteral("\u2191\u2193 \u00B7 Return to go \u00B7 Esc");
}

// Grey stands in twice: for an empty string, and for a string that QColor cannot read and so turns
// into an invalid colour.
QIcon SearchBar::calendarSwatch(const QString &color) {
    const QColor fill = color.isEmpty() ? kSystemGray : QColor(color);
    QIcon icon;
    // One pixmap for plain screens and one with twice the pixels per side. As the ratio is set
    // before painting, the same coordinates draw the same circle in both.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(kSwatchSide, kSwatchSide) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill.isValid() ? fill : kSystemGray);
        painter.drawEllipse(QRectF(kSwatchInset, kSwatchInset, kSwatchSide - 2 * kSwatchInset,
                                   kSwatchSide - 2 * kSwatchInset));
        // The painter has to let go of the pixmap before the icon takes its copy.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

SearchBar::SearchBar(PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit(this))
    , m_menu(new QMenu(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->setFrame(false);
    m_field->setFont(Fonts::system(kFieldFontSize));
    m_field->setPlaceholderText(QStringLiteral("Find an event"));
    m_field->setAccessibleName(QStringLiteral("Find an event"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // textEdited comes from the user's typing alone. With textChanged, the setText() in
    // onSearchTextChanged() would be sent back to the model as well.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.search().setSearchText(text); });
    connect(&m_model.search(), &SearchModel::searchTextChanged, this,
            &SearchBar::onSearchTextChanged);
    // A repaint is enough for a new scope, since the scope's rectangles are worked out afresh at
    // each use and the field does not depend on them.
    connect(&m_model.search(), &SearchModel::searchCalendarIDChanged, this, [this] { update(); });
    // Takes up a text that the model may already hold when the bar is made.
    onSearchTextChanged();
    setFixedHeight(sizeHint().height());
}

SearchBar::~SearchBar() = default;

// The comparison matters while typing: setText() moves the cursor to the end, so an edit in the
// middle of a word would lose its place when the model reports the text back. The layout is redone
// in either case, as the clear button comes and goes with the text.
void SearchBar::onSearchTextChanged() {
    if (m_field->text() != m_model.search().searchText())
        m_field->setText(m_model.search().searchText());
    relayout();
}

QString SearchBar::currentScopeName() const {
    return scopeName(m_model.search().searchCalendarID(), m_model.search().searchCalendars());
}

// Filled anew at each call, so it shows the calendars of the moment. clear() deletes the old
// actions and their connections with them, so repeated calls do not pile up handlers on the one
// menu.
QMenu *SearchBar::scopeMenu() {
    m_menu->clear();
    m_menu->setToolTipsVisible(false);
    connect(m_menu->addAction(QStringLiteral("All calendars")), &QAction::triggered, this,
            [this] { m_model.search().setSearchCalendarID(std::nullopt); });
    m_menu->addSeparator();
    for (const CalendarPtr &calendar : m_model.search().searchCalendars()) {
        QAction *action =
            m_menu->addAction(calendarSwatch(calendar->color), menuText(calendar->title));
        action->setData(calendar->calendarIdentifier);
        // The identifier is captured by copy, so the choice still works if the list of calendars
        // changes while the menu is open.
        connect(action, &QAction::triggered, this, [this, id = calendar->calendarIdentifier] {
            m_model.search().setSearchCalendarID(id);
        });
    }
    return m_menu;
}

QRectF SearchBar::fieldRowRect() const {
    return {kSidePadding, kTopPadding, width() - 2 * kSidePadding, kRowHeight};
}

// Without text the rectangle is empty. That is the sign for "no button": relayout() gives the
// field the space, nothing is drawn, and no point is inside it.
QRectF SearchBar::clearButtonRect() const {
    if (m_model.search().searchText().isEmpty()) return {};
    const QRectF row = fieldRowRect();
    const qreal side = Symbols::extent(kFieldFontSize);
    return {row.right() - kRowPadding - side, row.top() + (row.height() - side) / 2, side, side};
}

qreal SearchBar::scopeRowTop() const {
    return fieldRowRect().bottom() + kSpacing;
}

qreal SearchBar::scopeRowHeight() const {
    return QFontMetricsF(scopeFont()).height();
}

qreal SearchBar::scopeNameLeft() const {
    return kSidePadding + kScopePadding +
           QFontMetricsF(scopeFont()).horizontalAdvance(QStringLiteral("In")) + kScopeSpacing;
}

// The hint keeps its full width and the name gives way. With the name starting at 40 and its right
// limit at 149, 109 - 3 - 6 leaves 100 for the text, and a longer name ends in an ellipsis. In a
// very narrow bar the room is held at 0 rather than going negative.
QString SearchBar::shownScopeName() const {
    const QFontMetricsF metrics(scopeFont());
    // Up to the key hint at the row's other end, a spacing apart.
    const qreal right = hintRect().left() - kScopeSpacing;
    const qreal room = std::max<qreal>(0, right - scopeNameLeft() - kChevronGap - kChevronWidth);
    return metrics.elidedText(currentScopeName(), Qt::ElideRight, room);
}

// Must not depend on the scope button's rectangle, which is itself measured from this one by way
// of shownScopeName().
QRectF SearchBar::hintRect() const {
    const qreal right = width() - kSidePadding - kScopePadding;
    const qreal hint = QFontMetricsF(scopeFont()).horizontalAdvance(hintText());
    return {right - hint, scopeRowTop(), hint, scopeRowHeight()};
}

// Measured from the shortened name, so the button ends where the drawn chevron does.
QRectF SearchBar::scopeButtonRect() const {
    const QFontMetricsF metrics(scopeFont());
    const qreal width = metrics.horizontalAdvance(shownScopeName()) + kChevronGap + kChevronWidth;
    return {scopeNameLeft(), scopeRowTop(), width, scopeRowHeight()};
}

// The height is rounded up so that a fractional font height is not cut off: a sum of 61.3 gives
// 62.
QSize SearchBar::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 320;
    return {width, int(std::ceil(kTopPadding + kRowHeight + kSpacing + scopeRowHeight() +
                                 kBottomPadding))};
}

QSize SearchBar::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

// The field runs from the search symbol to the clear button, or to the row's padding when there is
// none. Without this step after a change of text, the field would lie over the button and take its
// clicks.
void SearchBar::relayout() {
    const QRectF row = fieldRowRect();
    const qreal left = row.left() + kRowPadding + Symbols::extent(kIconSize) + kRowSpacing;
    const QRectF clear = clearButtonRect();
    const qreal right = clear.isEmpty() ? row.right() - kRowPadding : clear.left() - kRowSpacing;
    m_field->setGeometry(QRectF(left, row.top(), right - left, row.height()).toRect());
    update();
}

void SearchBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void SearchBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // At once, as keys typed right behind the one that began the search may already be
    // on their way; again on the next turn, once the bar is on screen, dropped with the
    // field and never for a bar or panel that is gone from the screen by then.
    if (m_field->isVisible()) m_field->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, m_field, [field = m_field] {
        if (field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    });
}

void SearchBar::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    FieldColors::sync(m_field, look);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The row comes first because the clear symbol lies inside it and has to end up on top.
    FieldRow::paint(painter, look, fieldRowRect(), u"magnifyingglass");
    if (const QRectF clear = clearButtonRect(); !clear.isEmpty())
        Symbols::draw(painter, clear, u"xmark.circle.fill", kFieldFontSize,
                      look.color(Theme::pickText3));

    const QFont font = scopeFont();
    const QFontMetricsF metrics(font);
    const QColor color = look.color(Theme::pickText2);
    const qreal top = scopeRowTop();
    const qreal height = scopeRowHeight();
    painter.setFont(font);
    painter.setPen(color);
    const qreal left = kSidePadding + kScopePadding;
    const qreal right = width() - kSidePadding - kScopePadding;
    painter.drawText(QRectF(left, top, right - left, height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("In"));
    const QRectF scope = scopeButtonRect();
    const QString name = shownScopeName();
    painter.drawText(QRectF(scope.left(), top, metrics.horizontalAdvance(name), height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    // The menu's down chevron.
    const qreal cx = scope.right() - kChevronWidth / 2;
    const qreal cy = top + height / 2;
    // With the centre at (100, 20) and a width of 6, the line goes from (97, 18.5) down to (100,
    // 21.5) and up to (103, 18.5).
    QPainterPath chevron;
    chevron.moveTo(cx - kChevronWidth / 2, cy - kChevronWidth / 4);
    chevron.lineTo(cx, cy + kChevronWidth / 4);
    chevron.lineTo(cx + kChevronWidth / 2, cy - kChevronWidth / 4);
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    painter.setPen(color);
    painter.drawText(hintRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     hintText());
}

// The two buttons lie in different rows, so the order of the tests does not matter.
SearchBar::Target SearchBar::targetAt(const QPointF &point) const {
    if (clearButtonRect().contains(point)) return Target::clear;
    if (scopeButtonRect().contains(point)) return Target::scope;
    return Target::none;
}

// Away from the buttons the tip stays empty but is still passed on, and the event ends here in
// either case.
bool SearchBar::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString tip;
        switch (targetAt(help->pos())) {
        case Target::clear:
            tip = QStringLiteral("Clear");
            break;
        case Target::scope:
            tip = QStringLiteral("Search one calendar or feed");
            break;
        case Target::none:
            break;
        }
        ToolTips::answer(help, tip, this);
        return true;
    }
    return QWidget::event(event);
}

// The clear button only remembers the press and acts on release. Other mouse buttons set the
// target to none, so their release does nothing.
void SearchBar::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position()) : Target::none;
    event->accept();
    if (m_pressed == Target::scope) {
        // A menu opens on the press, as menus do.
        m_pressed = Target::none;
        const QRectF scope = scopeButtonRect();
        // popup() returns at once, with the menu open below the scope name's left edge.
        scopeMenu()->popup(mapToGlobal(QPointF(scope.left(), scope.bottom()).toPoint()));
    }
}

// The actions may be called after the bar is gone, so they hold a guarded pointer and check it.
// The cast is needed because this method is const while the actions change the search or open the
// menu.
QList<AccessibleItem> SearchBar::accessibleItems() const {
    const QPointer<SearchBar> self(const_cast<SearchBar *>(this));
    QList<AccessibleItem> items;
    const QRectF clear = clearButtonRect();
    QAccessible::State clearState;
    // The clear button stays in the list without text, marked invisible, so the items after it
    // keep their positions.
    clearState.invisible = clear.isEmpty();
    items.append({QAccessible::Button,
                  QStringLiteral("Clear"),
                  {},
                  clear.toAlignedRect(),
                  clearState,
                  [self] {
                      if (self) self->m_model.search().setSearchText(QString());
                  }});
    items.append({QAccessible::ButtonMenu,
                  QStringLiteral("Search in: ") + currentScopeName(),
                  {},
                  scopeButtonRect().toAlignedRect(),
                  {},
                  [self] {
                      if (!self) return;
                      // Worked out when the action runs, as the bar may have been resized or the
                      // scope changed since the list was made.
                      const QRectF scope = self->scopeButtonRect();
                      self->scopeMenu()->popup(
                          self->mapToGlobal(QPointF(scope.left(), scope.bottom()).toPoint()));
                  }});
    items.append({QAccessible::StaticText, hintText(), {}, hintRect().toAlignedRect(), {}, {}});
    return items;
}

// Clears the search only if both press and release were on the button, so sliding off it before
// letting go cancels. The remembered press is reset before anything else happens.
void SearchBar::mouseReleaseEvent(QMouseEvent *event) {
    const Target pressed = std::exchange(m_pressed, Target::none);
    event->accept();
    if (pressed == Target::clear && targetAt(event->position()) == Target::clear)
        m_model.search().setSearchText(QString());
}

} // namespace tarvel
