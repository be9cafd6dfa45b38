/*
 * Lays out, paints and answers input for the scrolling sheet of keys. layout() computes the
 * rectangles in content coordinates, as if nothing were scrolled; painting, hit tests, tooltips,
 * accessibility and the scroll range each call it afresh, so they agree without a cache to keep
 * valid. The scroll bar's value links the two coordinate systems: subtract it to go from content
 * to the sheet, add it to go from a pointer position to content. Row rectangles form one flat list
 * across the sections, so a loop that pairs them with rows must walk m_sections in order with a
 * running index. A change of sections or size has to be followed by updateScrollRange().
 */
#include "views/panel/HelpOverlay.h"

#include "views/common/Fonts.h"
#include "views/common/PanelBackground.h"
#include "views/common/ToolTips.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextOption>

#include <tuple>

namespace tarvel {

namespace {

constexpr qreal kStackSpacing = 12;  // between the header and the sections
constexpr qreal kSectionSpacing = 4; // between a section's title and its rows
constexpr qreal kColumnSpacing = 8;  // between the key column and the description
constexpr qreal kDonePadding = 4;    // around "Done", to make it easier to hit
constexpr qreal kHeadlineSize = 13;
constexpr qreal kSectionTitleSize = 10;
constexpr qreal kRowTextSize = 12;
constexpr qreal kIndicatorWidth = 3;
constexpr qreal kIndicatorInset = 3;
constexpr qreal kIndicatorMinimum = 24;

// Measured in layout() and drawn in paintEvent(), so the button's width fits the text it shows.
const QString &doneText() {
    static const QString text = QStringLiteral("Done");
    return text;
}

const QString &titleText() {
    static const QString text = QStringLiteral("Keyboard Shortcuts");
    return text;
}

QFont headlineFont() {
    return Fonts::system(kHeadlineSize, QFont::DemiBold);
}

QFont sectionFont() {
    return Fonts::system(kSectionTitleSize, QFont::DemiBold);
}

QFont keyFont() {
    return Fonts::system(kRowTextSize, QFont::Normal, Fonts::Design::monospaced);
}

// Also the font of "Done": layout() measures the button with it, so paintEvent() must draw it in
// the same one.
QFont descriptionFont() {
    return Fonts::callout();
}

// Painting breaks lines at words, and inside a word that is wider than its column. wrappedHeight()
// measures by the same rule through other flags; change both together, or text would outgrow its
// row.
QTextOption wrapping() {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// A text broken over as many lines as the width needs.
qreal wrappedHeight(const QFont &font, const QString &text, qreal width) {
    // The height of 1e6 only keeps the box from limiting the text; the result is the height of the
    // lines actually needed.
    const QFontMetricsF metrics(font);
    return metrics
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
        .height();
}

} // namespace

// Content coordinates throughout. sectionTitles runs parallel to m_sections, and height includes
// the padding above and below.
struct HelpOverlay::Layout {
    QRectF title;
    QRectF done;
    QList<QRectF> sectionTitles;
    QList<RowGeometry> rows;
    qreal height = 0;
};

HelpOverlay::HelpOverlay(std::function<void()> dismiss, QList<Section> sections, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_dismiss(std::move(dismiss))
    , m_sections(std::move(sections)) {
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a frame or a visible bar the viewport is the whole sheet, so the layout
    // reads the sheet's own size (set before the viewport's, which follows on show).
    // The bar itself stays hidden (it still takes the wheel); a thin indicator drawn over
    // the sheet shows where the list is, as the panel's other lists do.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent() covers the whole viewport with an opaque background, so Qt need not fill it
    // first.
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setAutoFillBackground(false);
    updateScrollRange();
}

// y is the running top edge: padding, header, then for each section a gap, its title and its rows,
// each row after a gap of its own. With no sections the height is the header plus twice the
// padding.
HelpOverlay::Layout HelpOverlay::layout() const {
    Layout l;
    const qreal width = this->width();
    const qreal inner = std::max<qreal>(0, width - 2 * kPadding);
    qreal y = kPadding;

    const QFontMetricsF headline(headlineFont());
    const QFontMetricsF body(descriptionFont());
    // In a sheet 400 wide with a text 30 wide, doneWidth is 38 and the button spans 350 to 388.
    // The centred text then ends at 384, level with the padding of 16.
    const qreal doneWidth = body.horizontalAdvance(doneText()) + 2 * kDonePadding;
    const qreal doneHeight = body.height() + 2 * kDonePadding;
    const qreal headerHeight = std::max(headline.height(), doneHeight);
    l.title = QRectF(kPadding, y, inner - doneWidth, headerHeight);
    // The text ends at the padding; its hit area reaches a little beyond.
    l.done = QRectF(width - kPadding - doneWidth + kDonePadding,
                    y + (headerHeight - doneHeight) / 2, doneWidth, doneHeight);
    y += headerHeight;

    const qreal sectionHeight = QFontMetricsF(sectionFont()).height();
    // Descriptions start at 16 + 110 + 8 = 134, so a sheet 400 wide leaves them 250. At 150 or
    // less the width is held at zero instead of going negative.
    const qreal descriptionX = kPadding + kKeyColumnWidth + kColumnSpacing;
    const qreal descriptionWidth = std::max<qreal>(0, width - kPadding - descriptionX);
    for (const Section &section : m_sections) {
        y += kStackSpacing;
        l.sectionTitles.append(QRectF(kPadding, y, inner, sectionHeight));
        y += sectionHeight;
        for (const Row &row : section.rows) {
            y += kSectionSpacing;
            // Linux key names are longer than key symbols: a long key text wraps inside its
            // column rather than pushing the descriptions out of line.
            const qreal keyHeight = wrappedHeight(keyFont(), row.keys, kKeyColumnWidth);
            const qreal textHeight =
                wrappedHeight(descriptionFont(), row.description, descriptionWidth);
            // The taller cell sets the row's height and the other is centred in it: a key 15 high
            // beside a description 45 high starts 15 further down.
            const qreal height = std::max(keyHeight, textHeight);
            l.rows.append(
                {QRectF(kPadding, y + (height - keyHeight) / 2, kKeyColumnWidth, keyHeight),
                 QRectF(descriptionX, y + (height - textHeight) / 2, descriptionWidth,
                        textHeight)});
            y += height;
        }
    }
    l.height = y + kPadding;
    return l;
}

// The range is renewed before the repaint because setRange() clamps the scroll value; a shorter
// list would otherwise be drawn from an offset beyond its end. Row tooltips stay, as they are
// looked up by key text.
void HelpOverlay::setSections(QList<Section> sections) {
    m_sections = std::move(sections);
    updateScrollRange();
    viewport()->update();
}

void HelpOverlay::setRowToolTips(QHash<QString, QString> byKeys) {
    m_toolTips = std::move(byKeys);
}

bool HelpOverlay::viewportEvent(QEvent *event) {
    // The base class passes the other events on to the handlers below, such as paintEvent() and
    // mousePressEvent().
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    // With the list scrolled by 120, a pointer at y 50 is tested against content y 170.
    const QPointF point = help->pos() + QPointF(0, verticalScrollBar()->value());
    const QList<RowGeometry> rows = rowGeometry();
    QString tip;
    qsizetype index = 0;
    for (const Section &section : std::as_const(m_sections)) {
        for (const Row &row : section.rows) {
            const RowGeometry &g = rows.at(index++);
            // Uniting the two cells makes the gap between the columns count as part of the row;
            // the gaps between rows belong to none.
            if (g.keys.united(g.description).contains(point)) tip = rowToolTip(row.keys);
        }
    }
    ToolTips::answer(help, tip, viewport());
    return true;
}

QList<HelpOverlay::RowGeometry> HelpOverlay::rowGeometry() const {
    return layout().rows;
}

QRectF HelpOverlay::doneRect() const {
    return layout().done.translated(0, -verticalScrollBar()->value());
}

qreal HelpOverlay::contentHeight() const {
    return layout().height;
}

void HelpOverlay::updateScrollRange() {
    // Rounding up keeps the last fraction of a pixel reachable: content of 500.2 in a sheet 400
    // high scrolls by 101. Content that fits gives an empty range, which also hides the indicator.
    const int overflow = qCeil(layout().height) - height();
    verticalScrollBar()->setRange(0, std::max(0, overflow));
    verticalScrollBar()->setPageStep(height());
    verticalScrollBar()->setSingleStep(20);
}

void HelpOverlay::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width can wrap texts differently, so the content height may change along with the
    // visible height.
    updateScrollRange();
}

void HelpOverlay::scrollContentsBy(int, int) {
    // Repaints everything instead of shifting pixels, since the background and the indicator do
    // not move with the content.
    viewport()->update();
}

void HelpOverlay::paintIndicator(QPainter &painter, const ViewLook &look) const {
    const QScrollBar *bar = verticalScrollBar();
    // Nothing to scroll means nothing to show, and it keeps the division by maximum() below from
    // being one by zero.
    if (bar->maximum() <= 0) return;
    const qreal track = height() - 2 * kIndicatorInset;
    // Range plus page is the content height. For content of 1000 in a sheet 400 high: maximum 600,
    // track 394, thumb 157.6 long; at value 300 its top is 3 + 236.4 / 2 = 121.2.
    const qreal total = bar->maximum() + bar->pageStep();
    const qreal length = std::max(kIndicatorMinimum, track * bar->pageStep() / total);
    const qreal top = kIndicatorInset + (track - length) * bar->value() / bar->maximum();
    QColor color = look.color(Theme::pickText3);
    color.setAlphaF(0.6f);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRectF thumb(width() - kIndicatorInset - kIndicatorWidth, top, kIndicatorWidth, length);
    painter.drawRoundedRect(thumb, kIndicatorWidth / 2, kIndicatorWidth / 2);
}

void HelpOverlay::paintEvent(QPaintEvent *) {
    const ViewLook &look = ViewLook::of(this);
    QPainter painter(viewport());
    // Opaque whatever the translucency: the panel must not show through the list.
    PanelBackground::paint(painter, rect(), look, false);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Comes after the background, which stays fixed, and lets everything up to resetTransform()
    // use the rectangles of layout() unchanged.
    painter.translate(0, -verticalScrollBar()->value());

    const Layout l = layout();
    const QColor text = look.color(Theme::pickText);
    const QColor text2 = look.color(Theme::pickText2);

    painter.setPen(text);
    painter.setFont(headlineFont());
    painter.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, titleText());
    painter.setPen(m_donePressed ? text2 : look.color(Theme::pickAccent));
    painter.setFont(descriptionFont());
    painter.drawText(l.done, Qt::AlignCenter | Qt::TextSingleLine, doneText());

    qsizetype rowIndex = 0;
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections.at(s);
        painter.setPen(text2);
        painter.setFont(sectionFont());
        // Upper case is for the eye only; accessibleItems() passes the title as it was given.
        painter.drawText(l.sectionTitles.at(s),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         section.title.toUpper());
        for (const Row &row : section.rows) {
            const RowGeometry &g = l.rows.at(rowIndex++);
            painter.setPen(text);
            painter.setFont(keyFont());
            painter.drawText(g.keys, row.keys, wrapping());
            painter.setFont(descriptionFont());
            painter.drawText(g.description, row.description, wrapping());
        }
    }
    // The indicator is placed in the sheet's coordinates, so the scroll offset must be gone before
    // it is drawn.
    painter.resetTransform();
    paintIndicator(painter, look);
}

void HelpOverlay::mousePressEvent(QMouseEvent *event) {
    // Only arms the button; mouseReleaseEvent() decides. A press elsewhere or with another button
    // disarms it.
    m_donePressed = event->button() == Qt::LeftButton && doneRect().contains(event->position());
    if (m_donePressed) viewport()->update();
    event->accept();
}

// Counts neither the column headers nor "Done", matching the pairs of cells from
// accessibleItems().
int HelpOverlay::accessibleRows() const {
    int rows = 0;
    for (const Section &section : m_sections)
        rows += int(section.rows.size());
    return rows;
}

QList<AccessibleItem> HelpOverlay::accessibleColumnHeaders() const {
    return {{QAccessible::ColumnHeader, QStringLiteral("Key"), {}, {}, {}, {}},
            {QAccessible::ColumnHeader, QStringLiteral("Meaning"), {}, {}, {}, {}}};
}

QList<AccessibleItem> HelpOverlay::accessibleItems() const {
    const QList<RowGeometry> geometry = rowGeometry();
    // Moves a content rectangle to where it currently lies in the sheet. The visible area below
    // goes the other way, into content coordinates, so a cell is tested for visibility before it
    // is translated.
    const QPoint origin =
        viewport()->geometry().topLeft() - QPoint(0, verticalScrollBar()->value());
    const QRect visible = viewport()->rect().translated(0, verticalScrollBar()->value());
    QList<AccessibleItem> items;
    qsizetype index = 0;
    for (const Section &section : m_sections) {
        for (const Row &row : section.rows) {
            const RowGeometry place = geometry.value(index++);
            // The key cell is described by its section's title, the meaning cell by the row's
            // tooltip, which is empty when none was set.
            for (const auto &[text, rect, description] :
                 {std::tuple{row.keys, place.keys.toAlignedRect(), section.title},
                  std::tuple{row.description, place.description.toAlignedRect(),
                             rowToolTip(row.keys)}}) {
                QAccessible::State state;
                state.offscreen = !visible.intersects(rect);
                items.append(
                    {QAccessible::Cell, text, description, rect.translated(origin), state, {}});
            }
        }
    }
    // The action is stored in the returned item and can run after the sheet is destroyed; the
    // pointer is null by then and the action does nothing.
    const QPointer<HelpOverlay> self(const_cast<HelpOverlay *>(this));
    items.append(
        {QAccessible::Button, QStringLiteral("Done"), {}, doneRect().toAlignedRect(), {}, [self] {
             if (self && self->m_dismiss) self->m_dismiss();
         }});
    return items;
}

void HelpOverlay::mouseReleaseEvent(QMouseEvent *event) {
    // A click needs both press and release on the button, so dragging off it cancels. The press
    // state is read here before it is cleared.
    const bool clicked = m_donePressed && doneRect().contains(event->position());
    m_donePressed = false;
    viewport()->update();
    event->accept();
    // Last on purpose: the callback is the owner's and may do away with the sheet, so no member is
    // touched after it.
    if (clicked && m_dismiss) m_dismiss();
}

} // namespace tarvel
