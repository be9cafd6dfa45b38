/*
 * Turns the search model's results into a scrollable stack of painted rows, with the selection,
 * mouse and accessibility handling that goes with them. Signals of the search model lead to
 * refresh(), which takes over the results and their ids, has relayout() compute the blocks and the
 * scroll range, and moves the list when the ids have changed. m_results, m_ids and m_blocks run in
 * parallel: one index serves all three in painting, hit testing and accessible items, so they must
 * be refilled together, the blocks last. m_topID remembers the result the list is positioned on,
 * through resizes and eased scrolls. A click or an accessible action goes back to the model
 * through openSearchResult().
 */
#include "views/event/SearchResultsView.h"

#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/MonospacedDigits.h"
#include "views/common/QtColors.h"
#include "views/common/ViewLook.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvel {

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");
constexpr qreal kDateSize = 11.5;
constexpr qreal kTimeSize = 10;
constexpr qreal kTitleSize = 13;
constexpr qreal kDetailSize = 11.5;
constexpr qreal kDividerSize = 10;
constexpr qreal kEmptySize = 13;
constexpr qreal kLineSpacing = 1;

// The member initialisers run on construction, so a changed application font is picked up by
// building a new set, as fonts() does.
struct ResultFonts {
    QFont date = Fonts::system(kDateSize, QFont::Medium);
    QFont time = Fonts::system(kTimeSize);
    QFont title = Fonts::system(kTitleSize, QFont::Medium);
    QFont detail = Fonts::system(kDetailSize);
    QFont divider = Fonts::tracked(Fonts::system(kDividerSize, QFont::DemiBold),
                                   SearchResultsView::kDividerTracking);
    QFont empty = Fonts::system(kEmptySize);
};

// The returned reference is good until a later call rebuilds the set, so hold it for a single
// layout or paint and do not store it.
const ResultFonts &fonts() {
    // Rebuilt only when the application font changes: every row of every paint asks.
    static std::unique_ptr<ResultFonts> cached;
    static QFont base;
    // The null check covers the first call, when base has not yet been taken from the application.
    if (!cached || QGuiApplication::font() != base) {
        base = QGuiApplication::font();
        cached = std::make_unique<ResultFonts>();
    }
    return *cached;
}

qreal lineHeight(const QFont &font) {
    return QFontMetricsF(font).height();
}

// The taller of the two text columns decides. With line heights of 14 and 12 for date and time and
// 16 and 14 for title and detail, the columns are 27 and 31 high, and the row is 2 * 4 + 31 = 39.
qreal rowHeight() {
    const ResultFonts &f = fonts();
    const qreal dates = lineHeight(f.date) + kLineSpacing + lineHeight(f.time);
    const qreal titles = lineHeight(f.title) + kLineSpacing + lineHeight(f.detail);
    return 2 * SearchResultsView::kRowVerticalPadding + std::max(dates, titles);
}

qreal dividerHeight() {
    return 2 * SearchResultsView::kDividerVerticalPadding + lineHeight(fonts().divider);
}

} // namespace

// --- rules

QString SearchResultsView::emptyText(const QString &searchText,
                                     const std::optional<QString> &calendarID) {
    // A chosen calendar counts as a search of its own, so with empty text and a calendar set the
    // answer is still "No matching events".
    if (!searchText.isEmpty() || calendarID) return QStringLiteral("No matching events");
    return QStringLiteral("Type to search titles, places, notes, and calendar names");
}

// True for one row at most among distinct ids: the upcoming one, provided another result stands
// before it. With rows a, b, c and c upcoming, c gets the divider; with a upcoming none does, as
// there is nothing above to separate.
bool SearchResultsView::showsDivider(const QString &rowID, const std::optional<QString> &upcomingID,
                                     const std::optional<QString> &firstID) {
    return upcomingID && *upcomingID == rowID && upcomingID != firstID;
}

// An upcoming result that is also the first needs no extra room, because the list already shows it
// at offset 0.
bool SearchResultsView::showsTail(const std::optional<QString> &upcomingID,
                                  const std::optional<QString> &firstID) {
    return upcomingID && upcomingID != firstID;
}

QString SearchResultsView::dateLabel(const QDateTime &start, const QDateTime &now,
                                     const UserCalendar &calendar) {
    // Both years are taken in the user's calendar, so the comparison follows that calendar's idea
    // of where a year begins. The year is left out of the label while it equals the current one.
    const bool thisYear = calendar.date(start).year() == calendar.date(now).year();
    return DateText::fromTemplate(
        start, thisYear ? QStringLiteral("MMMd") : QStringLiteral("MMMdyy"), calendar);
}

QString SearchResultsView::timeText(const Event &event, const UserCalendar &calendar) {
    // Must come before the time is formatted: an all-day event's start time is not something to
    // show.
    if (event.isAllDay()) return QStringLiteral("All day");
    return DateText::shortTime(event.startDate(), calendar);
}

QString SearchResultsView::titleText(const Event &event) {
    // A null title gets the placeholder; an empty but non-null one is returned as it is, which
    // accessibleItems() allows for when it joins its parts.
    return event.title().isNull() ? QStringLiteral("(No title)") : event.title();
}

// Ended events are dimmed, except the selected one, which keeps the full text colour on its tinted
// background. The comparison is strict, so an event ending exactly now is not dimmed.
Theme::Picker SearchResultsView::titleColor(const QDateTime &end, const QDateTime &now,
                                            bool isSelected) {
    return end < now && !isSelected ? Theme::pickText3 : Theme::pickText;
}

QString SearchResultsView::detailText(const Event &event) {
    QStringList parts;
    // An event may come without a calendar, and either part may be empty; joining just the parts
    // present keeps a stray separator from appearing at either end.
    if (event.calendar() && !event.calendar()->title.isEmpty())
        parts.append(event.calendar()->title);
    if (!event.location().isEmpty()) parts.append(event.location());
    return parts.join(kSeparator);
}

// --- the view

SearchResultsView::SearchResultsView(PanelModel &model, QWidget *parent)
    : ScrollingList(kFollowDuration, parent)
    , m_model(model) {
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Search results"));
    // With no focus on the list or its viewport, a click on a row does not take the keyboard from
    // the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // relayout() computes the tail from kHeight, not from the viewport, so it counts on this fixed
    // height together with the missing frame and the hidden scroll bars.
    setFixedHeight(int(kHeight));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setFocusPolicy(Qt::NoFocus);

    connect(&m_model.search(), &SearchModel::isSearchingChanged, this,
            &SearchResultsView::onSearchingChanged);
    connect(&m_model.search(), &SearchModel::searchTextChanged, this, &SearchResultsView::refresh);
    connect(&m_model.search(), &SearchModel::searchCalendarIDChanged, this,
            &SearchResultsView::refresh);
    connect(&m_model.search(), &SearchModel::selectedResultIDChanged, this,
            &SearchResultsView::onSelectedResultChanged);
    // A search may already be running when the view is built, and no signal would then announce
    // it.
    onSearchingChanged();
}

SearchResultsView::~SearchResultsView() = default;

QSize SearchResultsView::sizeHint() const {
    return {320, int(kHeight)};
}

QSize SearchResultsView::minimumSizeHint() const {
    return {160, int(kHeight)};
}

QDateTime SearchResultsView::now() const {
    return m_model.clock().now();
}

// The width between the side paddings: a viewport 320 wide leaves 320 - 2 * 6 = 308.
qreal SearchResultsView::contentWidth() const {
    return viewport()->width() - 2 * kSidePadding;
}

bool SearchResultsView::isFollowing() const {
    return isEasing();
}

void SearchResultsView::onSearchingChanged() {
    // Each search starts a list of its own: no position carried over.
    m_listKey.reset();
    m_topID.reset();
    // The cleared key differs from whatever hash refresh() computes, so a new search is positioned
    // afresh even when its results equal those of the search before.
    refresh();
}

// Runs on a change of the text, the calendar or the searching state. Outside a search it empties
// the list and leaves m_listKey alone, since onSearchingChanged() has reset it by then.
void SearchResultsView::refresh() {
    if (!m_model.search().isSearching()) {
        m_results.clear();
        m_ids.clear();
        relayout();
        return;
    }
    m_results = m_model.search().searchResults();
    m_ids.clear();
    m_ids.reserve(m_results.size());
    for (const EventPtr &event : std::as_const(m_results))
        m_ids.append(SearchModel::searchResultID(*event));
    // The ids are joined in order before hashing, so the same results in another order give a
    // different joined string and count as a new list.
    const size_t key = qHash(m_ids.join(u','));
    relayout();
    // Only a new set or order of results moves the list; the same results stay put.
    if (m_listKey != key) {
        m_listKey = key;
        // Set after relayout(): adjusting the scroll range there can move the bar, and
        // scrollContentsBy() then writes m_topID itself. The scroll below also needs the new
        // blocks and range.
        m_topID = upcomingID();
        scrollToTopID(false);
    }
}

// The model's default result, which may be one that has ended. It serves as the fallback
// selection, the starting position and the reason for a tail; dividerID() is the stricter form for
// "NOW".
std::optional<QString> SearchResultsView::upcomingID() const {
    if (m_results.isEmpty()) return std::nullopt;
    const EventPtr upcoming = m_model.search().defaultSearchResult(m_results);
    return upcoming ? std::optional(SearchModel::searchResultID(*upcoming)) : std::nullopt;
}

std::optional<QString> SearchResultsView::selectedID() const {
    if (m_results.isEmpty()) return std::nullopt;
    // The model's selection can name a result that the current text or calendar no longer matches;
    // the default result then stands in for it.
    if (const auto &chosen = m_model.search().selectedResultID(); chosen && m_ids.contains(*chosen))
        return chosen;
    return upcomingID();
}

bool SearchResultsView::hasTail() const {
    return showsTail(upcomingID(),
                     m_ids.isEmpty() ? std::nullopt : std::optional<QString>(m_ids.front()));
}

std::optional<QString> SearchResultsView::dividerID() const {
    if (m_results.isEmpty()) return std::nullopt;
    // When every result has ended, the last one is the default but nothing is still to come.
    const EventPtr upcoming = m_model.search().defaultSearchResult(m_results);
    // Strictly earlier than now: a result ending at this very moment still gets the divider.
    if (!upcoming || upcoming->endDate() < now()) return std::nullopt;
    return SearchModel::searchResultID(*upcoming);
}

// Rebuilds the blocks from m_ids, which must already match m_results. Tops are in content
// coordinates, running down from kVerticalPadding with kSpacing between blocks.
void SearchResultsView::relayout() {
    m_blocks.clear();
    const std::optional<QString> upcoming = upcomingID();
    const std::optional<QString> marked = dividerID();
    const std::optional<QString> first =
        m_ids.isEmpty() ? std::nullopt : std::optional<QString>(m_ids.front());
    const qreal row = rowHeight();
    const qreal divider = dividerHeight();
    qreal y = kVerticalPadding;
    if (m_ids.isEmpty()) {
        y += kEmptyTopPadding + lineHeight(fonts().empty);
    } else {
        m_blocks.reserve(m_ids.size());
        for (const QString &id : std::as_const(m_ids)) {
            if (!m_blocks.empty()) y += kSpacing;
            Block block;
            block.top = y;
            block.divider = showsDivider(id, marked, first);
            // The divider belongs to the block of the row below it, so scrolling to that result
            // shows "NOW" as well. With a row of 39 and a divider of 22, a plain block at 8 ends
            // at 47, and a marked one after it starts at 48 and is 22 + 1 + 39 = 62 high, ending
            // at 110.
            block.height = block.divider ? divider + kSpacing + row : row;
            y = block.bottom();
            m_blocks.push_back(block);
        }
        if (showsTail(upcoming, first)) {
            // Room enough for the default result's block to reach the top, also when no
            // divider makes the last block taller.
            const qreal below = y - m_blocks[size_t(blockIndex(*upcoming))].top;
            // Here below is the height from the default block's top to the end of the last block.
            // If it is 40, the tail is max(200, 264 - 8 - 1 - 40) = 215, and 40 + 1 + 215 + 8
            // makes exactly 264, one full view. If it is 60, the minimum of 200 applies and the
            // total is 269.
            y += kSpacing + std::max(kTailHeight, kHeight - kVerticalPadding - kSpacing - below);
        }
    }
    m_contentHeight = y + kVerticalPadding;
    // The blocks have to be complete by now, because a narrower range can clamp the bar's value
    // and so call scrollContentsBy(), which looks up m_blocks and m_ids.
    updateScrollRange();
    viewport()->update();
}

void SearchResultsView::updateScrollRange() {
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Rounded up so that a fractional content height can still be scrolled to its end. Content
    // shorter than the viewport gives the range 0 to 0, which also keeps the bounds valid for the
    // clamp in targetOffset().
    bar->setRange(0, std::max(0, int(std::ceil(m_contentHeight)) - viewport()->height()));
}

// Gives -1 for an unknown id and for one that has no block yet, as m_ids is filled before
// m_blocks. Should an id occur twice, the first occurrence is found.
int SearchResultsView::blockIndex(const QString &id) const {
    const qsizetype index = m_ids.indexOf(id);
    return index < 0 || size_t(index) >= m_blocks.size() ? -1 : int(index);
}

// Binary search for the first block whose bottom is not above y, which relies on the blocks being
// sorted from top to bottom. The gap between two blocks belongs to neither: with blocks at 8 to 47
// and 48 to 87, y = 47.5 finds the second, lies above its top, and gives -1.
int SearchResultsView::blockAt(qreal y) const {
    const auto it =
        std::lower_bound(m_blocks.begin(), m_blocks.end(), y,
                         [](const Block &block, qreal y) { return block.bottom() < y; });
    if (it == m_blocks.end() || y < it->top) return -1;
    return int(it - m_blocks.begin());
}

std::optional<QRectF> SearchResultsView::blockRect(const QString &id) const {
    const int index = blockIndex(id);
    if (index < 0) return std::nullopt;
    const Block &block = m_blocks[size_t(index)];
    return QRectF(kSidePadding, block.top, contentWidth(), block.height);
}

// The block without its divider and the spacing after it: the part that is highlighted and can be
// clicked.
std::optional<QRectF> SearchResultsView::rowRect(const QString &id) const {
    auto rect = blockRect(id);
    if (rect && m_blocks[size_t(blockIndex(id))].divider)
        rect->setTop(rect->top() + dividerHeight() + kSpacing);
    return rect;
}

std::optional<QRectF> SearchResultsView::dividerRect() const {
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i].divider)
            return QRectF(kSidePadding, m_blocks[i].top, contentWidth(), dividerHeight());
    }
    return std::nullopt;
}

int SearchResultsView::targetOffset(const QString &id) const {
    const int index = blockIndex(id);
    if (index <= 0) return 0; // the first row shows the list from its top
    const QScrollBar *bar = verticalScrollBar();
    return std::clamp(int(std::lround(m_blocks[size_t(index)].top)), bar->minimum(),
                      bar->maximum());
}

void SearchResultsView::scrollToTopID(bool animated) {
    // An ease still running would otherwise go on pulling the list towards its old target.
    stopEasing();
    const int target = m_topID ? targetOffset(*m_topID) : 0;
    if (animated)
        easeTo(target);
    else
        verticalScrollBar()->setValue(target);
}

void SearchResultsView::onSelectedResultChanged() {
    viewport()->update();
    const std::optional<QString> &selected = m_model.search().selectedResultID();
    // The selection may be cleared or name a result not in this list; the repaint above is then
    // all that is needed, and the position stays.
    if (!selected || blockIndex(*selected) < 0) return;
    const int block = blockIndex(*selected);
    // The divider is an item of its own before the first coming result.
    const bool afterDivider = std::any_of(m_blocks.begin(), m_blocks.begin() + block + 1,
                                          [](const Block &b) { return b.divider; });
    // The index has to follow the order of accessibleItems(). With the divider above the third
    // result the items are row 0, row 1, divider, row 2, so selecting block 2 reports item 3 while
    // block 1 stays item 1.
    accessibility::focusMoved(this, block + (afterDivider ? 1 : 0));
    // Set before the ease begins, and left alone by scrollContentsBy() while it runs, so it names
    // the destination rather than the rows passing by.
    m_topID = selected;
    scrollToTopID(true);
}

void SearchResultsView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // The range comes first because targetOffset() clamps to it. Block heights do not depend on
    // the width, so no new layout is needed.
    updateScrollRange();
    // A running ease is left to finish; setting the value here would interfere with it.
    if (m_topID && !isFollowing()) verticalScrollBar()->setValue(targetOffset(*m_topID));
}

// The rows are painted rather than child widgets, so there is nothing to move: the whole viewport
// is repainted at the new offset.
void SearchResultsView::scrollContentsBy(int, int) {
    viewport()->update();
    if (!isFollowing()) {
        // By hand: the row now at the top becomes the position; the selection stays.
        const int index = blockAt(scrollOffset() + kVerticalPadding);
        if (index >= 0) m_topID = m_ids[index];
    }
    flashIndicator(m_contentHeight);
}

int SearchResultsView::rowAt(const QPointF &viewportPoint) const {
    // Mouse positions are relative to the viewport and blocks to the content, so the scroll offset
    // is added before the lookup.
    const QPointF point = viewportPoint + QPointF(0, scrollOffset());
    const int index = blockAt(point.y());
    if (index < 0) return -1;
    // The divider above a row is no part of it.
    const auto row = rowRect(m_ids[index]);
    return row && row->contains(point) ? index : -1;
}

void SearchResultsView::mousePressEvent(QMouseEvent *event) {
    m_pressed.reset();
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // The id is kept, not the index, since an index could mean another result once the list has
    // been rebuilt. A press outside the rows leaves m_pressed empty.
    if (const int index = rowAt(event->position()); index >= 0) m_pressed = m_ids[index];
}

void SearchResultsView::mouseReleaseEvent(QMouseEvent *event) {
    // Taken and cleared before the checks, so a release of any button ends the press and one press
    // cannot open a result twice.
    const std::optional<QString> pressed = std::exchange(m_pressed, std::nullopt);
    event->accept();
    if (!pressed || event->button() != Qt::LeftButton) return;
    // Typing may have rebuilt the list since the press: only the same result still under
    // the pointer opens.
    const int index = rowAt(event->position());
    if (index < 0 || m_ids[index] != *pressed) return;
    // Held here: opening ends the search, which empties this list.
    const EventPtr event_ = m_results[index];
    m_model.openSearchResult(event_);
}

QList<AccessibleItem> SearchResultsView::accessibleItems() const {
    // Two opposite shifts: origin carries content coordinates to those of this widget for the
    // reported rectangles, while visible is the viewport expressed in content coordinates for the
    // offscreen tests.
    const QPoint origin = viewport()->geometry().topLeft() - QPoint(0, scrollOffset());
    const QRect visible = viewport()->rect().translated(0, scrollOffset());
    QList<AccessibleItem> items;
    if (m_ids.isEmpty()) {
        items.append({QAccessible::StaticText,
                      emptyText(m_model.search().searchText(), m_model.search().searchScope()),
                      {},
                      viewport()->geometry(),
                      {},
                      {}});
        return items;
    }
    const UserCalendar &calendar = m_model.calendar();
    const QDateTime moment = now();
    const std::optional<QString> selected = selectedID();
    // The activate callbacks may outlive the view; the guarded pointer turns null when it is
    // destroyed, and the callback then does nothing.
    const QPointer<SearchResultsView> self(const_cast<SearchResultsView *>(this));
    // Rows out of view are listed too, marked offscreen, so that assistive tools can reach the
    // whole list and the indices reported by onSelectedResultChanged() stay right.
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        const Block &block = m_blocks[i];
        QRect rect = QRectF(kSidePadding, block.top, contentWidth(), block.height).toAlignedRect();
        if (block.divider) {
            const QRect divider(rect.topLeft(), QSize(rect.width(), int(dividerHeight())));
            QAccessible::State state;
            state.offscreen = !visible.intersects(divider);
            items.append({QAccessible::Separator,
                          QStringLiteral("Now"),
                          {},
                          divider.translated(origin),
                          state,
                          {}});
            rect.setTop(divider.bottom() + int(kSpacing));
        }
        const EventPtr &event = m_results[qsizetype(i)];
        QStringList parts{dateLabel(event->startDate(), moment, calendar),
                          timeText(*event, calendar), titleText(*event)};
        if (const QString detail = detailText(*event); !detail.isEmpty()) parts.append(detail);
        // A null QString compares equal to an empty one, so this drops whatever part is empty,
        // such as an empty title, and the joined name has no doubled comma.
        parts.removeAll(QString());
        AccessibleItem item{QAccessible::ListItem,
                            parts.join(QStringLiteral(", ")),
                            event->endDate() <= moment ? QStringLiteral("past") : QString(),
                            rect.translated(origin),
                            {},
                            {}};
        item.state.selectable = true;
        item.state.selected = item.state.focused = selected == m_ids[qsizetype(i)];
        item.state.offscreen = !visible.intersects(rect);
        // The callback holds its own EventPtr, not an index, so a list rebuilt in the meantime
        // cannot make it open a different result.
        item.activate = [self, event] {
            if (self) self->m_model.openSearchResult(event);
        };
        items.append(std::move(item));
    }
    return items;
}

void SearchResultsView::paintEvent(QPaintEvent *event) {
    const ViewLook &look = ViewLook::of(this);
    const UserCalendar &calendar = m_model.calendar();
    // Read once for the whole paint, so that the rows are all judged against the same moment.
    const QDateTime moment = now();
    const qreal offset = scrollOffset();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on drawing uses content coordinates, the same as the blocks.
    painter.translate(0, -offset);

    if (m_ids.isEmpty()) {
        const QFont &font = fonts().empty;
        painter.setFont(font);
        painter.setPen(look.color(Theme::pickText3));
        // Three lines of height give the wrapped text room in a narrow panel.
        const QRectF rect(kSidePadding + kEmptyPadding, kVerticalPadding + kEmptyTopPadding,
                          contentWidth() - 2 * kEmptyPadding, lineHeight(font) * 3);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         emptyText(m_model.search().searchText(), m_model.search().searchScope()));
        return;
    }

    const std::optional<QString> selected = selectedID();
    const QRectF dirty = QRectF(event->rect()).translated(0, offset);
    // Skips straight to the first block reaching into the area to repaint; the loop then stops at
    // the first one starting below it, so the cost depends on what is in view and not on the
    // number of results.
    auto it = std::lower_bound(m_blocks.begin(), m_blocks.end(), dirty.top(),
                               [](const Block &block, qreal y) { return block.bottom() < y; });
    for (; it != m_blocks.end() && it->top <= dirty.bottom(); ++it) {
        const int index = int(it - m_blocks.begin());
        QRectF rect(kSidePadding, it->top, contentWidth(), it->height);
        if (it->divider) {
            paintDivider(painter, QRectF(rect.left(), rect.top(), rect.width(), dividerHeight()),
                         look);
            rect.setTop(rect.top() + dividerHeight() + kSpacing);
        }
        paintRow(painter, rect, *m_results[index], selected == m_ids[index], look, calendar,
                 moment);
    }
    // Back to viewport coordinates, or the indicator would be drawn shifted by the scroll offset
    // along with the rows.
    painter.resetTransform();
    paintIndicator(painter, look, m_contentHeight);
}

void SearchResultsView::paintDivider(QPainter &painter, const QRectF &rect,
                                     const ViewLook &look) const {
    const QFont &font = fonts().divider;
    const QColor accent = look.color(Theme::pickAccent);
    const QString text = QStringLiteral("NOW");
    const qreal left = rect.left() + kDividerPadding;
    const qreal right = rect.right() - kDividerPadding;
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    painter.setFont(font);
    painter.setPen(accent);
    painter.drawText(QRectF(left, rect.top(), width + 1, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    const qreal lineLeft = left + width + kDividerSpacing;
    // The line is 1 high and set on a whole coordinate, so that antialiasing does not smear it
    // over two rows: a centre at 60.3 gives round(59.8) = 60.
    painter.fillRect(QRectF(lineLeft, std::round(rect.center().y() - 0.5), right - lineLeft, 1),
                     withAlpha(accent, kDividerLineOpacity));
}

void SearchResultsView::paintRow(QPainter &painter, const QRectF &rect, const Event &event,
                                 bool selected, const ViewLook &look, const UserCalendar &calendar,
                                 const QDateTime &now) const {
    const ResultFonts &f = fonts();
    // The tint is painted first so that the texts and the calendar bar lie on top of it.
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(look.color(Theme::pickAccent), kSelectedOpacity));
        painter.drawRoundedRect(rect, kRowRadius, kRowRadius);
    }
    const QRectF content =
        rect.adjusted(kRowPadding, kRowVerticalPadding, -kRowPadding, -kRowVerticalPadding);

    // The date column, its texts against its trailing edge.
    const QRectF dateColumn(content.left(), content.top(), kDateColumnWidth, content.height());
    const qreal dateLine = lineHeight(f.date);
    painter.setFont(f.date);
    painter.setPen(look.color(Theme::pickText2));
    MonospacedDigits::draw(
        painter, QRectF(dateColumn.left(), dateColumn.top(), dateColumn.width(), dateLine),
        Qt::AlignRight | Qt::AlignVCenter,
        MonospacedDigits::elided(f.date, dateLabel(event.startDate(), now, calendar),
                                 kDateColumnWidth));
    painter.setFont(f.time);
    painter.setPen(look.color(Theme::pickText3));
    MonospacedDigits::draw(
        painter,
        QRectF(dateColumn.left(), dateColumn.top() + dateLine + kLineSpacing, dateColumn.width(),
               lineHeight(f.time)),
        Qt::AlignRight | Qt::AlignVCenter,
        MonospacedDigits::elided(f.time, timeText(event, calendar), kDateColumnWidth));

    // The calendar bar, as tall as the row's content.
    const QRectF bar(dateColumn.right() + kRowSpacing, content.top() + 1, kBarWidth,
                     content.height() - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.calendarColor(event.calendar() ? event.calendar()->color : QString()));
    painter.drawRoundedRect(bar, kBarRadius, kBarRadius);

    const qreal left = bar.right() + kRowSpacing;
    // A very narrow view could leave less than nothing beside the fixed columns, hence the floor
    // of 0. At a view width of 320 the text starts at 6 + 8 + 54 + 8 + 3 + 8 = 87 and ends at 306,
    // so it gets 219; at 160 it gets 59.
    const qreal width = std::max<qreal>(0, content.right() - left);
    const qreal titleLine = lineHeight(f.title);
    painter.setFont(f.title);
    painter.setPen(look.color(titleColor(event.endDate(), now, selected)));
    painter.drawText(QRectF(left, content.top(), width, titleLine),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(f.title).elidedText(titleText(event), Qt::ElideRight, width));
    painter.setFont(f.detail);
    painter.setPen(look.color(Theme::pickText2));
    painter.drawText(
        QRectF(left, content.top() + titleLine + kLineSpacing, width, lineHeight(f.detail)),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(f.detail).elidedText(detailText(event), Qt::ElideRight, width));
}

} // namespace tarvel
