/*
 * Paints the "New event" button or the entry row with its hint, and keeps a text field and a
 * preview card in step with the model. A click or the accessible action only asks the model to
 * begin an entry; the bar changes state when the model's mode signal comes back. Typed text goes
 * to the model, whose text signal then refreshes the field and the card. Heights, the child
 * geometry and the hint's rectangle are computed separately from the same constants and the card's
 * visibility, so a change to one has to be made in the others.
 */
#include "views/event/EntryBar.h"

#include "core/text/KeyLabel.h"
#include "models/PanelModel.h"
#include "views/common/FieldColors.h"
#include "views/common/Fonts.h"
#include "views/common/KeyCap.h"
#include "views/common/QtColors.h"
#include "views/common/Symbols.h"
#include "views/common/ViewLook.h"
#include "views/event/EntryPreviewCard.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace tarvel {

namespace {

QFont buttonFont() {
    return Fonts::system(EntryBar::kButtonFontSize);
}

QFont hintFont() {
    return Fonts::system(EntryBar::kHintFontSize);
}

QString newKey() {
    return KeyLabel::keyName(Qt::Key_N);
}

} // namespace

QString EntryBar::prompt(bool editing) {
    return editing ? QStringLiteral("Edit event")
                   : QStringLiteral("Lunch w Jorv tue 12:30 at Grits 1h");
}

QString EntryBar::hint(bool editing) {
    return editing
               ? QStringLiteral("Return to save \u00B7 Esc to cancel")
               : QStringLiteral("Return to add \u00B7 Esc to cancel \u00B7 /name picks a calendar");
}

EntryBar::EntryBar(PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit(this))
    , m_card(new EntryPreviewCard(model, this)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_field->setFrame(false);
    m_field->setFont(Fonts::system(kFieldFontSize));
    m_field->setAccessibleName(QStringLiteral("Event"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->hide();
    m_card->hide();
    // Only the user's edits write the model; the model's changes are shown without echo.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setEntryText(text); });
    connect(&m_model, &PanelModel::entryModeChanged, this, &EntryBar::onEntryModeChanged);
    connect(&m_model, &PanelModel::entryTextChanged, this, &EntryBar::onEntryTextChanged);
    // The model may already hold an open entry when the bar is built, so its present state is
    // taken over here without waiting for a signal.
    onEntryModeChanged();
}

EntryBar::~EntryBar() = default;

bool EntryBar::isEditing() const {
    return m_model.entryMode() && m_model.entryMode()->isEdit();
}

bool EntryBar::isEntering() const {
    return m_entering;
}

QString EntryBar::iconName() const {
    const auto &mode = m_model.entryMode();
    return mode && mode->isEdit() ? QStringLiteral("pencil") : QStringLiteral("plus");
}

void EntryBar::onEntryModeChanged() {
    const bool entering = m_model.entryMode().has_value();
    // Focus is taken only on the step from no entry to an entry. Going from one mode straight to
    // another keeps the caret where it is.
    const bool opened = entering && !m_entering;
    // Set before onEntryTextChanged() runs below, which reads it to decide whether there is a
    // reading to preview.
    m_entering = entering;
    const bool editing = entering && m_model.entryMode()->isEdit();
    m_field->setPlaceholderText(prompt(editing));
    m_field->setVisible(entering);
    onEntryTextChanged();
    relayout();
    update();
    if (opened) scheduleFocus();
}

void EntryBar::onEntryTextChanged() {
    // Text that came from the field itself is already equal here. Setting it again would move the
    // caret to the end while the user types in the middle.
    if (m_field->text() != m_model.entryText()) m_field->setText(m_model.entryText());
    const std::optional<ParsedEvent> parsed =
        m_entering ? m_model.parsedEntry() : std::optional<ParsedEvent>();
    // The card gets its rows before it is shown, so it does not appear with those of an earlier
    // reading. Without a reading it is hidden and takes no height.
    if (parsed) m_card->setParsed(*parsed);
    m_card->setVisible(parsed.has_value());
    // The card's height follows its time line, which may wrap.
    relayout();
}

void EntryBar::scheduleFocus() {
    // The display hands over a fast typist's keys in one batch: the key after the one that
    // opened the entry is delivered before the next turn, so the field takes the focus now.
    if (m_field->isVisible()) m_field->setFocus(Qt::OtherFocusReason);
    // The deferred steps are dropped with the field, and neither reaches a panel that has
    // closed or a bar that went idle meanwhile.
    QTimer::singleShot(0, m_field, [field = m_field] {
        // An entry can be closed again before this turn comes, and the hidden field must not pull
        // the window to the front.
        if (!field->isVisible()) return;
        field->window()->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(kCaretDelay, field, [field] {
            if (field->isVisible()) field->end(false);
        });
    });
}

qreal EntryBar::hintHeight(qreal width) const {
    // The hint wraps where the bar is too narrow for it.
    const bool editing = isEditing();
    // Side and hint padding come off both edges: a bar 320 wide leaves 320 - 2 * (10 + 2) = 296
    // for the text. The lower bound of 1 keeps the width positive in a very narrow bar.
    const qreal textWidth = std::max<qreal>(1, width - 2 * (kSidePadding + kHintPadding));
    // The height of 1000 is just room for the wrapped lines; the result is the height the text
    // really takes.
    return QFontMetricsF(hintFont())
        .boundingRect(QRectF(0, 0, textWidth, 1000), Qt::AlignLeft | Qt::TextWordWrap,
                      hint(editing))
        .height();
}

qreal EntryBar::cardHeight(qreal width) const {
    // isVisibleTo() asks whether the card would show if the bar did, so measuring also works
    // before the bar is on screen, where isVisible() is still false.
    return m_card->isVisibleTo(this) ? m_card->heightForWidth(int(width - 2 * kSidePadding)) : 0;
}

QRectF EntryBar::rowRect() const {
    return {kSidePadding, kTopPadding, width() - 2 * kSidePadding, kRowHeight};
}

QRectF EntryBar::hintRect() const {
    if (!m_entering) return {};
    // Without a card the hint starts at 10 + 28 + 8 = 46. A card takes that place and pushes the
    // hint down by its own height and one more gap.
    qreal top = rowRect().bottom() + kSpacing;
    if (m_card->isVisibleTo(this)) top += cardHeight(width()) + kSpacing;
    return {kSidePadding + kHintPadding, top, width() - 2 * (kSidePadding + kHintPadding),
            hintHeight(width())};
}

// Idle, the bar is 10 + 28 = 38 high. Entering, it is 50 plus the hint's height, and a visible
// card adds its height and 8 more. The sum ends kEnteringBottomPadding below hintRect(), and
// rounding up keeps a fractional last line from being cut.
int EntryBar::heightForWidth(int width) const {
    if (!m_entering) return int(kTopPadding + kRowHeight);
    qreal height = kTopPadding + kRowHeight + kSpacing + hintHeight(width) + kEnteringBottomPadding;
    if (m_card->isVisibleTo(this)) height += cardHeight(width) + kSpacing;
    return int(std::ceil(height));
}

QSize EntryBar::sizeHint() const {
    // The panel's width until the bar has one of its own.
    const int width = this->width() > 0 && testAttribute(Qt::WA_Resized) ? this->width() : 320;
    return {width, heightForWidth(width)};
}

QSize EntryBar::minimumSizeHint() const {
    // No minimum width, so the bar does not hold the panel wide, but the full height for the
    // present width.
    return {0, sizeHint().height()};
}

void EntryBar::relayout() {
    const QRectF row = rowRect();
    // The same steps as in paintIdle() lead past the icon, so the typed text starts where the "New
    // event" label stood.
    const qreal fieldLeft = row.left() + kRowPadding + Symbols::extent(kIconSize) + kRowSpacing;
    m_field->setGeometry(
        QRectF(fieldLeft, row.top(), row.right() - kRowPadding - fieldLeft, row.height()).toRect());
    if (m_card->isVisibleTo(this)) {
        // Truncated just as in cardHeight(), so the card is measured and placed at the same width.
        const int cardWidth = int(width() - 2 * kSidePadding);
        m_card->setGeometry(int(kSidePadding), int(row.bottom() + kSpacing), cardWidth,
                            m_card->heightForWidth(cardWidth));
    }
    // Tells the parent layout that the height may have changed; setting the children's geometry
    // alone would not make it ask again.
    updateGeometry();
    update();
}

void EntryBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void EntryBar::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    FieldColors::sync(m_field, look);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_entering)
        paintEntering(painter, look);
    else
        paintIdle(painter, look);
}

void EntryBar::paintIdle(QPainter &painter, const ViewLook &look) {
    const QRectF row = rowRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.subtleFill());
    painter.drawRoundedRect(row, kRowRadius, kRowRadius);

    const QColor color = look.color(Theme::pickText2);
    const qreal iconSide = Symbols::extent(kIconSize);
    qreal x = row.left() + kRowPadding;
    Symbols::draw(painter, QRectF(x, row.top(), iconSide, row.height()), u"plus", kIconSize, color);
    x += iconSide + kRowSpacing;

    const QSizeF cap = KeyCap::capSize(newKey());
    // The key cap sits against the right padding, centred in the row: a cap 16 high would lie (28
    // - 16) / 2 = 6 below the row's top. The label ends one spacing before it.
    const QRectF capRect(row.right() - kRowPadding - cap.width(),
                         row.top() + (row.height() - cap.height()) / 2, cap.width(), cap.height());
    painter.setFont(buttonFont());
    painter.setPen(color);
    painter.drawText(QRectF(x, row.top(), capRect.left() - kRowSpacing - x, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("New event"));
    KeyCap::paint(painter, capRect, newKey(), look);
}

void EntryBar::paintEntering(QPainter &painter, const ViewLook &look) {
    FieldRow::paint(painter, look, rowRect(), iconName());

    const bool editing = isEditing();
    painter.setFont(hintFont());
    painter.setPen(look.color(Theme::pickText3));
    const QRectF hint = hintRect();
    painter.drawText(hint, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     EntryBar::hint(editing));
}

void EntryBar::mousePressEvent(QMouseEvent *event) {
    // Assigned on any press, so a press with another button or outside the row also clears an
    // earlier one.
    m_pressed =
        !m_entering && event->button() == Qt::LeftButton && rowRect().contains(event->position());
    event->accept();
}

QList<AccessibleItem> EntryBar::accessibleItems() const {
    if (m_entering)
        return {
            {QAccessible::StaticText, hint(isEditing()), {}, hintRect().toAlignedRect(), {}, {}}};
    // The action may be invoked after the bar is gone, so it holds a guarded pointer and then does
    // nothing. The cast is needed because this method is const and the guard points to a mutable
    // bar.
    const QPointer<EntryBar> self(const_cast<EntryBar *>(this));
    return {{QAccessible::Button,
             QStringLiteral("New event"),
             newKey(),
             rowRect().toAlignedRect(),
             {},
             [self] {
                 if (self) self->m_model.beginNewEntry();
             }}};
}

void EntryBar::mouseReleaseEvent(QMouseEvent *event) {
    // Cleared whatever follows, so one press starts at most one entry. The entry state is tested
    // again because a key can open an entry while the button is held, and a release outside the
    // row cancels the click.
    const bool pressed = std::exchange(m_pressed, false);
    event->accept();
    if (pressed && !m_entering && event->button() == Qt::LeftButton &&
        rowRect().contains(event->position()))
        m_model.beginNewEntry();
}

} // namespace tarvel
