/*
 * Shows the agenda as one flat list of painted items: an invite banner when there are invites,
 * then each day's header with its rows or an empty-day text, then a footer. Model signals mark the
 * layout dirty and queue a single relayout, which queues settle to report the day at the top, grow
 * the agenda while the footer is in view and place the pop-up. Clicks mostly write to the model,
 * and its signals bring the change back here. Items hold indices into the model's agenda, so code
 * that reads them calls ensureLayout first.
 */
#include "views/panel/AgendaView.h"

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/text/DateText.h"
#include "core/text/KeyLabel.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/KeyCap.h"
#include "views/common/PerApplicationFont.h"
#include "views/common/QtColors.h"
#include "views/common/ToolTips.h"
#include "views/common/ViewLook.h"
#include "views/panel/EventRow.h"
#include "views/panel/PopoverWindow.h"
#include "views/panel/ReminderRow.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvel {

namespace {

constexpr qreal kBannerTopPadding = 8;
constexpr qreal kBannerHeight = 26;
constexpr qreal kBannerPadding = 8;
constexpr qreal kBannerSpacing = 6;
constexpr qreal kBannerDot = 6;
constexpr qreal kBannerRadius = 7;
constexpr qreal kBannerOpacity = 0.12;
constexpr qreal kBannerFontSize = 11.5;
constexpr qreal kHeaderTopPadding = 10;
constexpr qreal kHeaderBottomPadding = 3;
constexpr qreal kHeaderPadding = 8;
constexpr qreal kHeaderSpacing = 6;
constexpr qreal kHeaderTitleSize = 10;
constexpr qreal kHeaderTracking = 0.6;
constexpr qreal kHeaderSubtitleSize = 11;
constexpr qreal kEmptyFontSize = 13;
constexpr qreal kEmptyPadding = 8;
constexpr qreal kEmptyVerticalPadding = 3;
constexpr qreal kFooterTopPadding = 12;
constexpr qreal kFooterFontSize = 11;
// The small spinning progress indicator.
constexpr qreal kSpinnerSide = 16;
constexpr int kSpinnerSpokes = 8;
constexpr int kSpinnerStepMs = 100;
constexpr qint64 kMinuteMs = 60'000;

// Keeps the fonts together with the measurements the layout takes from them. Members are
// initialised in the order they are declared, so the fonts have to stay above the measurements.
struct AgendaFonts {
    QFont banner = Fonts::system(kBannerFontSize, QFont::Medium);
    QFont headerTitle =
        Fonts::tracked(Fonts::system(kHeaderTitleSize, QFont::DemiBold), kHeaderTracking);
    QFont headerSubtitle = Fonts::system(kHeaderSubtitleSize);
    QFont empty = Fonts::system(kEmptyFontSize);
    QFont footer = Fonts::system(kFooterFontSize);
    // Title and subtitle share one baseline, so the header takes the larger ascent and the larger
    // descent of the two fonts.
    qreal headerAscent =
        std::max(QFontMetricsF(headerTitle).ascent(), QFontMetricsF(headerSubtitle).ascent());
    qreal headerDescent =
        std::max(QFontMetricsF(headerTitle).descent(), QFontMetricsF(headerSubtitle).descent());
    qreal emptyHeight = QFontMetricsF(empty).height();
    qreal footerTextHeight = QFontMetricsF(footer).height();
};

const AgendaFonts &fonts() {
    return perApplicationFont<AgendaFonts>();
}

qreal headerHeight() {
    const AgendaFonts &f = fonts();
    return kHeaderTopPadding + f.headerAscent + f.headerDescent + kHeaderBottomPadding;
}

} // namespace

AgendaView::AgendaView(PanelModel &model, QWidget *parent)
    : ScrollingList(kSelectionScrollDuration, parent)
    , m_model(model)
    , m_minuteTimer(new QTimer(this))
    , m_spinTimer(new QTimer(this)) {
    setAccessibleName(QStringLiteral("Agenda"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setFocusPolicy(Qt::NoFocus);
    viewport()->setMouseTracking(false);

    // Fires once and is armed again for the next whole minute, so delays don't add up as they
    // could with a repeating interval.
    m_minuteTimer->setSingleShot(true);
    connect(m_minuteTimer, &QTimer::timeout, this, [this] {
        // A new minute can change more than colours: collapsed event heights are worked out from
        // the current minute, so the list is laid out again instead of just repainted.
        relayout();
        armMinuteTimer();
    });
    m_spinTimer->setInterval(kSpinnerStepMs);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_spinPhase = (m_spinPhase + 1) % kSpinnerSpokes;
        // Repaints the footer alone. Its rectangle is in content coordinates, so the scroll offset
        // is taken off to get viewport coordinates.
        viewport()->update(footerRect().translated(0, -scrollOffset()).toAlignedRect());
    });

    const auto relayoutSignals = {&PanelModel::agendaChanged, &PanelModel::pendingInvitesChanged,
                                  &PanelModel::agendaLengthChanged, &PanelModel::showDetailsChanged,
                                  &PanelModel::todayChanged};
    for (auto signal : relayoutSignals)
        connect(&m_model, signal, this, &AgendaView::invalidateLayout);
    // Just notes the wish. The next relayout does the scrolling, once the days for the new date
    // are there.
    connect(&m_model, &PanelModel::selectedDateChanged, this,
            [this] { m_scrollToFirstDay = true; });
    connect(&m_model, &PanelModel::firstDayRequested, this, [this] {
        m_scrollToFirstDay = true;
        invalidateLayout();
    });
    // The selected row may show its details, so a new selection can change the heights of both the
    // old row and the new one.
    connect(&m_model, &PanelModel::selectedRowIDChanged, this, [this] {
        invalidateLayout();
        // After the event that changed it has set everything it sets: a double click sets
        // the pop-up's row after the selection.
        QMetaObject::invokeMethod(this, &AgendaView::onSelectedRowChanged, Qt::QueuedConnection);
    });
    connect(&m_model, &PanelModel::popoverRowIDChanged, this, &AgendaView::syncPopover);
    relayout();
}

AgendaView::~AgendaView() = default;

QSize AgendaView::sizeHint() const {
    return {320, int(kHeight)};
}

QSize AgendaView::minimumSizeHint() const {
    return {160, int(kHeight) / 2};
}

PopoverWindow *AgendaView::popover() const {
    return m_popover;
}

// Used when the pop-up is next filled for a row; one that is already showing keeps its content.
// Without a factory the pop-up is given null content.
void AgendaView::setPopoverContentFactory(PopoverContentFactory factory) {
    m_popoverFactory = std::move(factory);
}

// --- rules

std::optional<QDateTime> AgendaView::topDay(const QList<HeaderPosition> &headers) {
    // Header offsets are measured from the top of the view. The day at the top is the one whose
    // header is lowest among those at or above the kNearTop line; if there is none, it is the
    // highest header below the line. With offsets -300, -20 and 500 and the line between the last
    // two, the header at -20 wins.
    const HeaderPosition *nearest = nullptr;
    const HeaderPosition *highest = nullptr;
    for (const HeaderPosition &header : headers) {
        if (header.second <= kNearTop) {
            if (!nearest || header.second > nearest->second) nearest = &header;
        } else if (!highest || header.second < highest->second) {
            highest = &header;
        }
    }
    if (nearest) return nearest->first;
    if (highest) return highest->first;
    return std::nullopt;
}

// A count of 1 gives "1 invite waiting for a reply" and 3 gives "3 invites waiting for a reply".
// The banner is left out of the layout when no invites are pending.
QString AgendaView::inviteText(qsizetype count) {
    return QString::number(count) + QStringLiteral(" invite") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" waiting for a reply");
}

QString AgendaView::dayTitle(const QDateTime &day, const QDateTime &now,
                             const UserCalendar &calendar) {
    // Counts calendar days, not spans of 24 hours: at 23:30, a time of 00:30 the next morning is
    // already "Tomorrow".
    const qint64 fromToday = calendar.date(now).daysTo(calendar.date(day));
    if (fromToday == 0) return QStringLiteral("Today");
    if (fromToday == 1) return QStringLiteral("Tomorrow");
    if (fromToday == -1) return QStringLiteral("Yesterday");
    return DateText::fromTemplate(day, QStringLiteral("EEEE"), calendar);
}

QString AgendaView::daySubtitle(const QDateTime &day, const QDateTime &now,
                                const UserCalendar &calendar) {
    const QDate date = calendar.date(day);
    const QDate today = calendar.date(now);
    // Next to today the title is a word such as "Tomorrow", so the weekday goes into the subtitle;
    // further away the title has it. This test comes before the one on the year, so on 31 December
    // the next day's subtitle has no year although it falls in another one.
    if (std::abs(today.daysTo(date)) <= 1)
        return DateText::fromTemplate(day, QStringLiteral("EEEMMMd"), calendar);
    if (date.year() == today.year())
        return DateText::fromTemplate(day, QStringLiteral("MMMd"), calendar);
    return DateText::fromTemplate(day, QStringLiteral("yMMMd"), calendar);
}

QString AgendaView::emptyDayText(const QDateTime &day, const QDateTime &now,
                                 const UserCalendar &calendar) {
    return calendar.isSameDay(day, now) ? QStringLiteral("Nothing scheduled")
                                        : QStringLiteral("No events");
}

// --- layout

QDateTime AgendaView::now() const {
    // The rows' states change at whole minutes, like a clock that ticks every minute.
    const qint64 ms = m_model.clock().now().toMSecsSinceEpoch();
    // Drops the seconds and milliseconds: 12:34:56.789 becomes 12:34:00.000. armMinuteTimer wakes
    // the view at the same boundaries.
    return QDateTime::fromMSecsSinceEpoch(ms - ms % kMinuteMs, QTimeZone::utc());
}

qreal AgendaView::contentWidth() const {
    return viewport()->width() - 2 * kHorizontalPadding;
}

// The result is in content coordinates, where 0 is the top of the whole list. Callers subtract the
// scroll offset to get a place in the viewport.
QRectF AgendaView::itemRect(const Item &item) const {
    return {kHorizontalPadding, item.top, contentWidth(), item.height};
}

// Takes items of kind row. The day and row indices are used unchecked, and they fit the agenda the
// items were laid out from.
QString AgendaView::rowID(const Item &item) const {
    return m_model.agenda()[item.day].rows[item.row].id();
}

// Searches the items in order and returns an index into m_items, or -1 when no row has this id. It
// doesn't bring the layout up to date itself, since relayout calls it too; other callers do that
// first.
int AgendaView::findRow(const QString &id) const {
    const QList<PanelModel::AgendaDay> &agenda = m_model.agenda();
    const bool reminder = id.startsWith(QLatin1String("r|"));
    for (int i = 0; i < int(m_items.size()); ++i) {
        const Item &item = m_items[i];
        if (item.kind != Item::Kind::row) continue;
        const PanelModel::AgendaRow &row = agenda[item.day].rows[item.row];
        // Most rows are told apart by their item identifier alone, without writing their
        // whole identity.
        if (const ReminderPtr r = row.reminder()) {
            // A reminder's id is "r|" followed by its identifier, so skipping two characters
            // leaves the part to compare.
            if (reminder && QStringView(id).mid(2) == r->calendarItemIdentifier) return i;
        } else if (!reminder && id.contains(row.event()->calendarItemIdentifier()) &&
                   row.id() == id) {
            return i;
        }
    }
    return -1;
}

// relayout calls this for the footer and for a selected row with details. It works out the other
// heights itself with the same formulas, so a change to a banner, header or empty-day height has
// to be made in both places.
qreal AgendaView::itemHeight(const Item &item, bool selected, bool details) const {
    switch (item.kind) {
    case Item::Kind::banner:
        return kBannerTopPadding + kBannerHeight;
    case Item::Kind::header:
        return headerHeight();
    case Item::Kind::empty:
        return 2 * kEmptyVerticalPadding + fonts().emptyHeight;
    case Item::Kind::footer:
        // While the agenda can still grow the footer holds the spinner, and at the maximum length
        // a line of text. paintFooter chooses by the same limit.
        return kFooterTopPadding + (m_model.agendaLength() < PanelModel::kMaxAgendaLength
                                        ? kSpinnerSide
                                        : fonts().footerTextHeight);
    case Item::Kind::row:
        break;
    }
    const PanelModel::AgendaRow &row = m_model.agenda()[item.day].rows[item.row];
    if (const ReminderPtr reminder = row.reminder())
        return ReminderRow(reminder, m_model.today(), selected).height();
    return EventRow(row, row.event(), now(), selected, details).height(contentWidth());
}

void AgendaView::invalidateLayout() {
    // Dirty and pending are separate flags. A getter may call ensureLayout and lay out before the
    // queued call arrives; that call then finds nothing dirty and does no second layout.
    m_layoutDirty = true;
    if (m_relayoutPending) return;
    m_relayoutPending = true;
    // One layout for all the changes a rebuild signals, once it has finished.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPending = false;
            ensureLayout();
        },
        Qt::QueuedConnection);
}

void AgendaView::ensureLayout() const {
    // Lets const getters and event handlers lay out on demand, so they don't read items whose
    // indices belong to an earlier agenda.
    if (m_layoutDirty) const_cast<AgendaView *>(this)->relayout();
}

qreal AgendaView::contentHeight() const {
    ensureLayout();
    return m_contentHeight;
}

void AgendaView::relayout() {
    // Cleared first, so that a getter reached from within this call doesn't start another layout.
    m_layoutDirty = false;
    m_items.clear();
    m_headers.clear();
    const QList<PanelModel::AgendaDay> &agenda = m_model.agenda();
    const QDateTime minute = now();
    const qreal header = headerHeight();
    const qreal empty = 2 * kEmptyVerticalPadding + fonts().emptyHeight;
    const qreal reminder = ReminderRow::rowHeight();
    const EventRow::Metrics metrics = EventRow::Metrics::current();
    // Two for the banner and the footer, one header for each day, then one item for each row, or
    // one for a day without rows. Two days with 3 and 0 rows give 2 + 2 + 3 + 1 = 8. Without a
    // banner one place stays unused.
    qsizetype count = 2 + agenda.size();
    for (const PanelModel::AgendaDay &day : agenda)
        count += std::max<qsizetype>(1, day.rows.size());
    m_items.reserve(count);
    m_headers.reserve(agenda.size());
    qreal y = 0;
    // Places an item below the previous one and leaves y at its bottom edge. The spacing goes
    // between items, so the first one starts at 0.
    auto add = [&](Item item, qreal height) {
        if (!m_items.empty()) y += kChildSpacing;
        item.top = y;
        item.height = height;
        y = item.bottom();
        m_items.push_back(item);
    };
    if (!m_model.pendingInvites().isEmpty())
        add({Item::Kind::banner}, kBannerTopPadding + kBannerHeight);
    // A year of a busy calendar holds tens of thousands of rows: each row's height comes
    // from a few of its fields, without building the row.
    for (int d = 0; d < int(agenda.size()); ++d) {
        // Stores the index the header is about to get, so this has to come before add. The indices
        // rise with the position in the list, which lets reportedHeaders search them by halves.
        m_headers.push_back(int(m_items.size()));
        add({Item::Kind::header, d}, header);
        const QList<PanelModel::AgendaRow> &rows = agenda[d].rows;
        if (rows.isEmpty()) add({Item::Kind::empty, d}, empty);
        const qint64 dayStart = agenda[d].date.toMSecsSinceEpoch();
        for (int r = 0; r < int(rows.size()); ++r) {
            // Reads the event straight from the row's variant; anything else gets the fixed
            // reminder height. The second argument below says whether the event began before this
            // day, as one running from 22:00 to 02:00 does when listed on its second day.
            const auto *event = std::get_if<EventPtr>(&rows[r].item);
            add({Item::Kind::row, d, r},
                event ? EventRow::collapsedHeight(**event, (*event)->startMSecs() < dayStart,
                                                  minute, metrics)
                      : reminder);
        }
    }
    // The footer is added last on every layout, and footerRect relies on that.
    Item footer{Item::Kind::footer};
    add(footer, itemHeight(footer, false, false));
    m_contentHeight = y + kBottomPadding;

    // Only the selected row can show its details, so only its height changes with them.
    if (const auto &selected = m_model.selectedRowID(); selected && m_model.showDetails()) {
        const int index = findRow(*selected);
        if (index >= 0) {
            Item &item = m_items[index];
            // The rows were laid out collapsed, so the selected one now gets its full height and
            // everything below it moves down by the difference. A row growing from 40 to 100
            // pushes the later items, and the end of the content, down by 60.
            const qreal grown = itemHeight(item, true, true) - item.height;
            item.height += grown;
            for (size_t i = index + 1; i < m_items.size(); ++i)
                m_items[i].top += grown;
            m_contentHeight += grown;
        }
    }

    // The range has to be set before scrolling: a scroll bar clamps its value, so a position valid
    // for the new content could be cut to the old range.
    updateScrollRange();
    if (m_scrollToFirstDay) scrollFirstDayToTop();
    viewport()->update();
    scheduleSettle();
}

void AgendaView::updateScrollRange() {
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Rounds the content up so that its last fraction of a pixel can be reached: 1000.3 in a
    // viewport of 400 gives a maximum of 601. Content shorter than the viewport gives 0, which
    // means no scrolling.
    bar->setRange(0, std::max(0, int(std::ceil(m_contentHeight)) - viewport()->height()));
}

std::optional<QRectF> AgendaView::rowRect(const QString &id) const {
    ensureLayout();
    const int index = findRow(id);
    if (index < 0) return std::nullopt;
    return itemRect(m_items[index]);
}

std::optional<QRectF> AgendaView::headerRect(const QDateTime &day) const {
    ensureLayout();
    const QList<PanelModel::AgendaDay> &agenda = m_model.agenda();
    for (int index : m_headers) {
        // Compares the exact date-time, so the caller has to pass the agenda's own value for the
        // day. Another time on the same day finds no header.
        if (agenda[m_items[index].day].date == day) return itemRect(m_items[index]);
    }
    return std::nullopt;
}

std::optional<QRectF> AgendaView::bannerRect() const {
    ensureLayout();
    if (m_items.empty() || m_items.front().kind != Item::Kind::banner) return std::nullopt;
    // The banner's item includes the padding above it. Taking that off leaves the visible box, the
    // same one paintItem draws, so a click in the padding doesn't count.
    return itemRect(m_items.front()).adjusted(0, kBannerTopPadding, 0, 0);
}

QRectF AgendaView::footerRect() const {
    ensureLayout();
    return m_items.empty() ? QRectF() : itemRect(m_items.back());
}

QList<AgendaView::HeaderPosition> AgendaView::reportedHeaders() const {
    ensureLayout();
    QList<HeaderPosition> result;
    if (m_headers.empty()) return result;
    const QList<PanelModel::AgendaDay> &agenda = m_model.agenda();
    const qreal top = scrollOffset();
    const qreal height = viewport()->height();
    // Headers near the visible area, like the ones a lazy list has built, and the last one
    // at or above the line, so that a day taller than the view still names itself.
    auto atOrAbove = std::upper_bound(m_headers.begin(), m_headers.end(), top + kNearTop,
                                      [&](qreal y, int index) { return y < m_items[index].top; });
    // With no header above the line, end() stands for none, and the loop below doesn't reach it.
    const auto lastAbove = atOrAbove == m_headers.begin() ? m_headers.end() : atOrAbove - 1;
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        const Item &item = m_items[*it];
        // Near means within one viewport height above or below the visible part. Scrolled to 1000
        // with a height of 400, it covers items that reach 600 or lower and start no later than
        // 1800.
        const bool near = item.bottom() >= top - height && item.top <= top + 2 * height;
        // Offsets are given relative to the top of the view, as topDay expects. Tops rise along
        // the list, so the loop can stop at the first header beyond the range.
        if (near || it == lastAbove) result.append({agenda[item.day].date, item.top - top});
        if (item.top > top + 2 * height) break;
    }
    return result;
}

// --- reactions

void AgendaView::scheduleSettle() {
    // Folds a burst of scroll steps and layouts into one settle, run from the event loop after the
    // code that caused them has returned.
    if (m_settlePending) return;
    m_settlePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before settling, so that a scroll or layout caused by settle can queue the
            // next round.
            m_settlePending = false;
            settle();
        },
        Qt::QueuedConnection);
}

void AgendaView::settle() {
    ensureLayout();
    // Every layout of the rebuild that a change of day causes has put the new first day at
    // the top by now.
    m_scrollToFirstDay = false;
    if (const auto day = topDay(reportedHeaders())) m_model.agendaScrolled(*day);
    checkFooter();
    // Scrolling or a new layout may have moved the row, so the pop-up is placed against it again.
    syncPopover();
}

void AgendaView::checkFooter() {
    const bool growing = m_model.agendaLength() < PanelModel::kMaxAgendaLength;
    const QRectF visible(0, scrollOffset(), viewport()->width(), viewport()->height());
    const bool inView = isVisible() && !m_items.empty() && footerRect().intersects(visible);
    // With the footer out of view, the view hidden or the agenda at its full length there is
    // nothing to animate, so the timer stops and causes no more repaints.
    if (!inView || !growing) {
        m_spinTimer->stop();
        return;
    }
    // Starting a running timer would restart its interval, and steady scrolling could then keep
    // the spinner from turning.
    if (!m_spinTimer->isActive()) m_spinTimer->start();
    // A step a turn: the layout after it settles here again, and a sparse agenda goes on
    // growing while its end stays in view, until it is out of view or a year is listed.
    m_model.extendAgenda();
}

void AgendaView::onSelectedRowChanged() {
    ensureLayout();
    const std::optional<QString> &selected = m_model.selectedRowID();
    // The pop-up belongs to the selected row, so one open for another row is closed. After a
    // double click both ids are already equal when this queued call runs, and the pop-up stays.
    if (m_model.popoverRowID() && m_model.popoverRowID() != selected)
        m_model.setPopoverRowID(std::nullopt);
    if (!selected) return;
    // The index into m_items also serves as the accessible index, because accessibleItems makes
    // one entry for each item in the same order.
    accessibility::focusMoved(this, findRow(*selected));
    const auto rect = rowRect(*selected);
    if (!rect) return;
    // Brings the middle of the row to the middle of the view: a row centred at 900 in a viewport
    // of 400 asks for a scroll position of 700.
    easeTo(int(std::lround(rect->center().y() - viewport()->height() / 2.0)));
}

void AgendaView::scrollFirstDayToTop() {
    if (m_headers.empty()) return;
    // An ease still running would carry on from its own target and move the list away again.
    stopEasing();
    // Scrolls to the first day's header, not to 0, so that a banner above it moves out of view
    // when there is enough content to scroll.
    verticalScrollBar()->setValue(int(std::lround(m_items[m_headers.front()].top)));
}

void AgendaView::armMinuteTimer() {
    const qint64 ms = m_model.clock().now().toMSecsSinceEpoch();
    // Waits for the rest of the current minute: at 12:34:56.789 that is 3211 ms. Exactly on a
    // boundary it waits the full 60000, so the timer isn't started with 0.
    m_minuteTimer->start(int(kMinuteMs - ms % kMinuteMs));
}

// --- the pop-up

void AgendaView::syncPopover() {
    // Makes the pop-up match the model's popoverRowID: hides it, fills it for another row, or
    // moves it along with its row. It runs after each settle, when the id changes and when the
    // window moves, so repeated calls with nothing changed have to leave the content alone.
    ensureLayout();
    const std::optional<QString> &id = m_model.popoverRowID();
    // A hidden view, or an id that isn't in the list, counts as no pop-up wanted. The same goes
    // for a reminder below, which has no event to show.
    const int index = id && isVisible() ? findRow(*id) : -1;
    const PanelModel::AgendaRow *row =
        index >= 0 ? &m_model.agenda()[m_items[index].day].rows[m_items[index].row] : nullptr;
    if (!row || !row->event()) {
        // Forgotten before the pop-up is hidden, so if onPopoverDismissed runs as a result, it
        // finds no shown row and leaves the model's choice as it is.
        m_popoverShownFor.reset();
        if (!m_popover || !m_popover->isVisible()) return;
        // Closed with the keyboard in it (Escape, a save, another row chosen): the keyboard
        // goes back to the panel, not to whatever the window manager picks. Asked for before
        // the pop-up goes, so the window manager never sees its focused window vanish.
        if (m_popover->isActiveWindow() && window()->isVisible()) window()->activateWindow();
        m_popover->hide();
        return;
    }
    if (!m_popover) {
        m_popover = new PopoverWindow(this);
        connect(m_popover, &PopoverWindow::dismissed, this, &AgendaView::onPopoverDismissed);
    }
    // New content is made when the row changes. Scrolling or moving the window with the same row
    // just places the pop-up again and keeps what is in it.
    if (m_popoverShownFor != id) {
        m_popover->setContent(m_popoverFactory ? m_popoverFactory(row->event(), m_model) : nullptr);
        m_popoverShownFor = id;
    }
    // Anchored to the row, kept within the visible part of the list.
    QRectF anchor = itemRect(m_items[index]).translated(0, -scrollOffset());
    // A row partly above the view, from -30 to 20, gives an anchor from 0 to 20. A row scrolled
    // out completely shrinks to an anchor of no height at the nearer edge.
    anchor.setTop(std::clamp<qreal>(anchor.top(), 0, viewport()->height()));
    // std::clamp needs its lower bound not to exceed the upper one. The top was limited to the
    // viewport's height just before, so the order of these two lines matters.
    anchor.setBottom(std::clamp<qreal>(anchor.bottom(), anchor.top(), viewport()->height()));
    const QRect global(viewport()->mapToGlobal(anchor.topLeft().toPoint()), anchor.size().toSize());
    const QScreen *where = screen();
    m_popover->present(global, where ? where->availableGeometry()
                                     : QRect(global.topLeft(), QSize(4096, 4096)));
}

void AgendaView::onPopoverDismissed() {
    // The pop-up closed on its own: forget it unless another row's pop-up is wanted now.
    const std::optional<QString> shown = m_popoverShownFor;
    // Clearing the model's id leads back to syncPopover through popoverRowIDChanged, and that
    // resets m_popoverShownFor.
    if (shown && m_model.popoverRowID() == shown) m_model.setPopoverRowID(std::nullopt);
}

// --- events

void AgendaView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // The width can change the height of a row with details, and the viewport's height sets the
    // scroll range. The layout is made at once, not queued, so it fits the new size when this
    // returns.
    relayout();
}

void AgendaView::scrollContentsBy(int, int) {
    // The items aren't child widgets that could be moved. They are painted at the current offset,
    // so a scroll means painting the viewport again.
    viewport()->update();
    flashIndicator(m_contentHeight);
    scheduleSettle();
}

void AgendaView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    // The pop-up is a window of its own and is placed in screen coordinates, so this view has to
    // see its window move. It can end up in another window between two shows, so the filter is
    // moved over when that happens.
    if (QWidget *w = window(); w != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    // The minute timer doesn't run while the view is hidden, so the times behind the current
    // layout may be out of date.
    relayout();
    armMinuteTimer();
}

void AgendaView::hideEvent(QHideEvent *event) {
    QAbstractScrollArea::hideEvent(event);
    m_minuteTimer->stop();
    // checkFooter starts the spinner again after the next show, since the layout made there leads
    // to a settle.
    m_spinTimer->stop();
    if (m_popover) m_popover->hide();
    // Without a remembered row the next syncPopover fills the pop-up again, if the model still
    // wants one when the view comes back.
    m_popoverShownFor.reset();
}

bool AgendaView::eventFilter(QObject *watched, QEvent *event) {
    // Only looks at the move. The result comes from the base class, so the event still reaches the
    // window.
    if (watched == m_watchedWindow && event->type() == QEvent::Move && m_popover &&
        m_popover->isVisible())
        syncPopover();
    return QAbstractScrollArea::eventFilter(watched, event);
}

AgendaView::Hit AgendaView::hitAt(const QPointF &point) const {
    ensureLayout();
    const qreal y = point.y() + scrollOffset();
    // Items are ordered and don't overlap, so halving finds the first one whose bottom isn't above
    // the point. With items from 0 to 26 and from 30 to 70, a point at 28 finds the second; its
    // top lies below the point, so the next line reports no hit.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), y,
                                     [](const Item &item, qreal y) { return item.bottom() < y; });
    if (it == m_items.end() || y < it->top) return {};
    const int index = int(it - m_items.begin());
    const QRectF rect = itemRect(*it);
    if (point.x() < rect.left() || point.x() > rect.right()) return {};
    const QPointF content(point.x(), y);
    switch (it->kind) {
    case Item::Kind::banner:
        if (bannerRect()->contains(content)) return {Hit::Target::banner, index};
        return {};
    case Item::Kind::row: {
        const PanelModel::AgendaRow &row = m_model.agenda()[it->day].rows[it->row];
        // The checkbox or join button is tested before the row that holds it, and the rest of the
        // row counts as the row itself. The row objects here are temporary and serve just to work
        // out the geometry.
        if (const ReminderPtr reminder = row.reminder()) {
            if (ReminderRow(reminder, m_model.today(), false).checkboxRect(rect).contains(content))
                return {Hit::Target::checkbox, index};
        } else if (const auto join =
                       EventRow(row, row.event(), now(), false, false).joinButtonRect(rect);
                   join && join->contains(content)) {
            return {Hit::Target::join, index};
        }
        return {Hit::Target::row, index};
    }
    default:
        return {};
    }
}

void AgendaView::mousePressEvent(QMouseEvent *event) {
    // A press with another button clears the stored hit, so the release that follows does nothing.
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position()) : Hit{};
    // A list still easing would slide the pressed item away from the pointer, and the release
    // would then miss it.
    if (m_pressed.target != Hit::Target::none) stopEasing();
    event->accept();
}

void AgendaView::mouseDoubleClickEvent(QMouseEvent *event) {
    // Taken and cleared in one step, so one click can't be paired with two double clicks.
    const std::optional<Click> click = std::exchange(m_lastClick, std::nullopt);
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The first click chose a row and may have eased another one, or a day's header, under
    // the pointer since: the double-click is on the row it chose.
    const bool second =
        click && event->timestamp() - click->timestamp <=
                     quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // Also brings the layout up to date, which findRow and the indices below depend on.
    const Hit hit = hitAt(event->position());
    // Within the double-click interval the row is looked up by the first click's id, not by
    // position. With an interval of 400 ms, a click at 1000 and a double click at 1250 belong
    // together; at 1600 the row under the pointer counts instead.
    const int index = second                           ? findRow(click->rowID)
                      : hit.target == Hit::Target::row ? hit.item
                                                       : -1;
    const PanelModel::AgendaRow *row =
        index >= 0 ? &m_model.agenda()[m_items[index].day].rows[m_items[index].row] : nullptr;
    if (row && row->event()) {
        const QString id = row->id();
        // Without a stored press, the release that ends the double click doesn't act as another
        // click.
        m_pressed = {};
        m_model.setSelectedRowID(id);
        m_model.setPopoverRowID(id);
        event->accept();
        return;
    }
    // Buttons take a double click as a second click.
    mousePressEvent(event);
}

void AgendaView::mouseReleaseEvent(QMouseEvent *event) {
    // Any release ends the press, whichever button it came from and wherever it lands.
    const Hit pressed = std::exchange(m_pressed, Hit{});
    event->accept();
    if (event->button() != Qt::LeftButton || pressed.target == Hit::Target::none) return;
    // The release has to land on the same part of the same item as the press. Dragging from the
    // join button onto the rest of its row does nothing.
    if (hitAt(event->position()) != pressed) return;
    const Item &item = m_items[pressed.item];
    switch (pressed.target) {
    case Hit::Target::banner:
        m_model.showNextInvite();
        return;
    case Hit::Target::checkbox: {
        const ReminderPtr reminder = m_model.agenda()[item.day].rows[item.row].reminder();
        // The row object lives just for this call. Its callback hands the change on to the model
        // and holds the reminder itself, not an index that a new agenda could shift.
        ReminderRow(reminder, m_model.today(), false, [this, reminder] {
            m_model.toggleReminder(reminder);
        }).toggle();
        return;
    }
    case Hit::Target::join: {
        const PanelModel::AgendaRow &row = m_model.agenda()[item.day].rows[item.row];
        if (const auto link = EventRow(row, row.event(), now(), false, false).joinLink())
            emit joinRequested(*link);
        return;
    }
    case Hit::Target::row:
        // Remembered before the selection changes, because the selection may ease the row away and
        // a double click then needs the id to find it again.
        m_lastClick = Click{rowID(item), event->timestamp()};
        m_model.setSelectedRowID(rowID(item));
        return;
    case Hit::Target::none:
        return;
    }
}

bool AgendaView::viewportEvent(QEvent *event) {
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const Hit hit = hitAt(help->pos());
    QString tip;
    if (hit.target == Hit::Target::join) {
        tip = EventRow::joinToolTip();
    } else if (hit.target == Hit::Target::checkbox) {
        const Item &item = m_items[hit.item];
        tip = ReminderRow::checkboxToolTip(*m_model.agenda()[item.day].rows[item.row].reminder());
    }
    // Answered with an empty text too, for places without a tip of their own, and the event counts
    // as handled either way.
    ToolTips::answer(help, tip, viewport());
    return true;
}

// --- painting

void AgendaView::paintEvent(QPaintEvent *event) {
    ensureLayout();
    const ViewLook &look = ViewLook::of(this);
    const UserCalendar &calendar = m_model.calendar();
    const QDateTime minute = now();
    const qreal offset = scrollOffset();
    // Moves the area to repaint into content coordinates, so that it can be compared with the
    // items' positions.
    const QRectF dirty = QRectF(event->rect()).translated(0, offset);

    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0, -offset);
    // Starts at the first item that reaches into the area and stops at the first one that begins
    // below it. The cost of painting follows what is visible, not the length of the agenda.
    auto it = std::lower_bound(m_items.begin(), m_items.end(), dirty.top(),
                               [](const Item &item, qreal y) { return item.bottom() < y; });
    for (; it != m_items.end() && it->top <= dirty.bottom(); ++it)
        paintItem(painter, *it, look, calendar, minute);
    // The indicator stays in place while the content scrolls, so it is painted in viewport
    // coordinates.
    painter.resetTransform();
    paintIndicator(painter, look, m_contentHeight);
}

// Describes each item in list order, including those out of view. The order has to match m_items,
// since onSelectedRowChanged announces a row by its index there.
QList<AccessibleItem> AgendaView::accessibleItems() const {
    ensureLayout();
    const QList<PanelModel::AgendaDay> &agenda = m_model.agenda();
    const UserCalendar &calendar = m_model.calendar();
    const QDateTime minute = now();
    // Turns content coordinates into the widget's own: the viewport's corner within the widget,
    // less what has been scrolled.
    const QPoint origin = viewport()->geometry().topLeft() - QPoint(0, scrollOffset());
    const QRect visible = viewport()->rect();
    // An assistive tool may keep an entry and activate it after the view is gone. The guarded
    // pointer is null by then, and the callbacks do nothing.
    const QPointer<AgendaView> self(const_cast<AgendaView *>(this));
    QList<AccessibleItem> items;
    items.reserve(qsizetype(m_items.size()));
    for (const Item &item : m_items) {
        AccessibleItem a;
        const QRect inContent = itemRect(item).toAlignedRect();
        a.rect = inContent.translated(origin);
        a.state.offscreen = !visible.intersects(inContent.translated(0, -scrollOffset()));
        switch (item.kind) {
        case Item::Kind::banner:
            a.role = QAccessible::Button;
            a.name = inviteText(m_model.pendingInvites().size());
            a.description =
                QStringLiteral("Shows the next invitation (%1)").arg(KeyLabel::keyName(Qt::Key_I));
            a.activate = [self] {
                if (self) self->m_model.showNextInvite();
            };
            break;
        case Item::Kind::header: {
            const QDateTime &day = agenda[item.day].date;
            // Qt has no heading role: the day is its text, described as what it is.
            a.name = dayTitle(day, minute, calendar) + QStringLiteral(", ") +
                     daySubtitle(day, minute, calendar);
            a.description = QStringLiteral("heading");
            break;
        }
        case Item::Kind::empty:
            a.name = emptyDayText(agenda[item.day].date, minute, calendar);
            break;
        case Item::Kind::footer:
            if (m_model.agendaLength() >= PanelModel::kMaxAgendaLength) {
                a.name = QStringLiteral("That's the next year");
            } else {
                a.role = QAccessible::ProgressBar;
                a.name = QStringLiteral("Loading more days");
                a.state.busy = true;
            }
            break;
        case Item::Kind::row: {
            const PanelModel::AgendaRow &row = agenda[item.day].rows[item.row];
            const QString id = row.id();
            const bool selected = m_model.selectedRowID() == id;
            a.state.selectable = true;
            a.state.focusable = true;
            a.state.selected = selected;
            // The view doesn't take keyboard focus, so the selected row is reported as the focused
            // one.
            a.state.focused = selected;
            if (const ReminderPtr reminder = row.reminder()) {
                a.role = QAccessible::CheckBox;
                a.name = reminder->title.isEmpty() ? QStringLiteral("Reminder") : reminder->title;
                a.description =
                    ReminderRow::trailingText(*reminder, m_model.today(), minute, calendar);
                a.state.checkable = true;
                a.state.checked = reminder->isCompleted;
                // Captures the reminder, not its place in the list, so the callback still means
                // the same reminder after a new layout.
                a.activate = [self, reminder] {
                    if (self) self->m_model.toggleReminder(reminder);
                };
            } else {
                const EventRow shown(row, row.event(), minute, selected,
                                     selected && m_model.showDetails());
                a.role = QAccessible::ListItem;
                a.name = shown.accessibleName(calendar);
                a.description = shown.isNow()    ? QStringLiteral("now")
                                : shown.isPast() ? QStringLiteral("past")
                                                 : QString();
                // Activating an event selects it, like a single click, and doesn't open its
                // pop-up.
                a.activate = [self, id] {
                    if (self) self->m_model.setSelectedRowID(id);
                };
            }
            break;
        }
        }
        items.append(std::move(a));
    }
    return items;
}

// The painter is already shifted by the scroll offset, so the rectangles here stay in content
// coordinates. The time passed in is the whole minute that paintEvent took once for the entire
// pass.
void AgendaView::paintItem(QPainter &painter, const Item &item, const ViewLook &look,
                           const UserCalendar &calendar, const QDateTime &now) const {
    const QRectF rect = itemRect(item);
    switch (item.kind) {
    case Item::Kind::banner:
        paintBanner(painter, rect.adjusted(0, kBannerTopPadding, 0, 0), look);
        return;
    case Item::Kind::header:
        paintHeader(painter, rect, m_model.agenda()[item.day].date, look, calendar, now);
        return;
    case Item::Kind::empty: {
        const AgendaFonts &f = fonts();
        const QFontMetricsF metrics(f.empty);
        painter.setFont(f.empty);
        painter.setPen(look.color(Theme::pickText3));
        painter.drawText(QPointF(rect.left() + kEmptyPadding,
                                 rect.top() + kEmptyVerticalPadding + metrics.ascent()),
                         emptyDayText(m_model.agenda()[item.day].date, now, calendar));
        return;
    }
    case Item::Kind::footer:
        paintFooter(painter, rect, look);
        return;
    case Item::Kind::row:
        break;
    }
    const PanelModel::AgendaRow &row = m_model.agenda()[item.day].rows[item.row];
    const bool selected = m_model.selectedRowID() == row.id();
    if (const ReminderPtr reminder = row.reminder()) {
        ReminderRow(reminder, m_model.today(), selected).paint(painter, rect, look, calendar, now);
        return;
    }
    // Details are drawn under the same condition that makes relayout give the row its extra
    // height. If the two differed, the details would run into the next row.
    EventRow(row, row.event(), now, selected, selected && m_model.showDetails())
        .paint(painter, rect, look, calendar);
}

void AgendaView::paintBanner(QPainter &painter, const QRectF &rect, const ViewLook &look) const {
    const AgendaFonts &f = fonts();
    const QColor accent = look.color(Theme::pickAccent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(accent, kBannerOpacity));
    painter.drawRoundedRect(rect, kBannerRadius, kBannerRadius);

    // The dot is placed from the left and the key cap from the right; the text gets what remains
    // between them.
    qreal x = rect.left() + kBannerPadding;
    const qreal centre = rect.center().y();
    painter.setBrush(accent);
    painter.drawEllipse(QRectF(x, centre - kBannerDot / 2, kBannerDot, kBannerDot));
    x += kBannerDot + kBannerSpacing;

    const QString key = KeyLabel::keyName(Qt::Key_I);
    const QSizeF cap = KeyCap::capSize(key);
    const qreal capLeft = rect.right() - kBannerPadding - cap.width();
    KeyCap::paint(painter, QRectF(QPointF(capLeft, centre - cap.height() / 2), cap), key, look);

    const QFontMetricsF metrics(f.banner);
    painter.setFont(f.banner);
    painter.setPen(look.color(Theme::pickText));
    // The flexible spacer keeps its spacing on both sides.
    const qreal room = std::max<qreal>(0, capLeft - 2 * kBannerSpacing - x);
    painter.drawText(
        QPointF(x, centre + (metrics.ascent() - metrics.descent()) / 2),
        metrics.elidedText(inviteText(m_model.pendingInvites().size()), Qt::ElideRight, room));
}

void AgendaView::paintHeader(QPainter &painter, const QRectF &rect, const QDateTime &day,
                             const ViewLook &look, const UserCalendar &calendar,
                             const QDateTime &now) const {
    const AgendaFonts &f = fonts();
    const qreal baseline = rect.top() + kHeaderTopPadding + f.headerAscent;
    const qreal left = rect.left() + kHeaderPadding;
    const qreal right = rect.right() - kHeaderPadding;
    // Upper case follows the calendar's locale, because the rules differ between languages:
    // Turkish turns a small i into a dotted capital.
    const QString title = QLocale(calendar.localeName()).toUpper(dayTitle(day, now, calendar));
    const QFontMetricsF titleMetrics(f.headerTitle);
    const QString shownTitle = titleMetrics.elidedText(title, Qt::ElideRight, right - left);
    painter.setFont(f.headerTitle);
    painter.setPen(look.color(calendar.isSameDay(day, now) ? Theme::pickAccent : Theme::pickText));
    painter.drawText(QPointF(left, baseline), shownTitle);
    // The title takes the room it needs first, and the subtitle starts after the text as shown,
    // shortened or not. When nothing is left before the right edge the subtitle is dropped.
    const qreal x = left + titleMetrics.horizontalAdvance(shownTitle) + kHeaderSpacing;
    if (x >= right) return;
    const QFontMetricsF subtitleMetrics(f.headerSubtitle);
    painter.setFont(f.headerSubtitle);
    painter.setPen(look.color(Theme::pickText3));
    painter.drawText(
        QPointF(x, baseline),
        subtitleMetrics.elidedText(daySubtitle(day, now, calendar), Qt::ElideRight, right - x));
}

void AgendaView::paintFooter(QPainter &painter, const QRectF &rect, const ViewLook &look) const {
    const QRectF area = rect.adjusted(0, kFooterTopPadding, 0, 0);
    if (m_model.agendaLength() >= PanelModel::kMaxAgendaLength) {
        painter.setFont(fonts().footer);
        painter.setPen(look.color(Theme::pickText3));
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("That's the next year"));
        return;
    }
    // Spokes fading behind the leading one, which moves on at every step.
    const QPointF centre(area.center().x(), area.top() + kSpinnerSide / 2);
    const QColor color = look.color(Theme::pickText3);
    // The same painter goes on to draw other items, so the shift and the turns made for the
    // spinner have to be undone.
    painter.save();
    painter.translate(centre);
    QPen pen(color, 1.5, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        // Counts how many steps a spoke lies behind the leading one. Adding the number of spokes
        // keeps the remainder from going negative: in phase 2, spoke 1 has age 1 and spoke 3 has
        // (2 - 3 + 8) % 8 = 7.
        const int age = (m_spinPhase - i + kSpinnerSpokes) % kSpinnerSpokes;
        // With 8 spokes each step back takes off 0.1, from 1.0 for the leading spoke down to 0.3
        // for the oldest, so none disappears completely.
        pen.setColor(withAlpha(color, 1.0 - age * 0.8 / kSpinnerSpokes));
        painter.setPen(pen);
        // Each spoke is drawn pointing up, from 4 to 7 above the centre, and the painter then
        // turns by 45 degrees for the next one.
        painter.drawLine(QPointF(0, -kSpinnerSide / 4), QPointF(0, -kSpinnerSide / 2 + 1));
        painter.rotate(360.0 / kSpinnerSpokes);
    }
    painter.restore();
}

} // namespace tarvel
