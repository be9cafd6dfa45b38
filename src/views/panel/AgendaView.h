#pragma once

#include "platform/calendar/CalendarRecords.h"
#include "views/common/AccessibleItems.h"
#include "views/common/ScrollingList.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTimer;

namespace tarvel {

class PanelModel;
class PopoverWindow;
class UserCalendar;
class ViewLook;

// The scrolling, day-by-day agenda in the middle of the panel: the invitations banner, one
// section per day with its header and its event and reminder rows, and a footer that
// lengthens the agenda when it comes into view. One scroll area whose rows are painter
// routines with cached heights: only what is in view is painted, and no widget exists per
// row. Its state lives in the panel model; it reports the day at its top to the model.
class AgendaView final : public ScrollingList, public AccessibleItemSource {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 264;
    static constexpr qreal kHorizontalPadding = 6;
    static constexpr qreal kBottomPadding = 10;
    static constexpr qreal kChildSpacing = 1;
    // A header at most this far below the visible top counts as at the top.
    static constexpr qreal kNearTop = 24;
    static constexpr std::chrono::milliseconds kSelectionScrollDuration{150};

    // What a row's pop-up shows; without one the pop-up shows an empty page.
    using PopoverContentFactory = std::function<QWidget *(const EventPtr &event, PanelModel &)>;
    // A day and the position of its header from the visible top, negative above it.
    using HeaderPosition = std::pair<QDateTime, qreal>;

    explicit AgendaView(PanelModel &model, QWidget *parent = nullptr);
    ~AgendaView() override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    void setPopoverContentFactory(PopoverContentFactory factory);
    // The pop-up's window once a pop-up was first opened.
    [[nodiscard]] PopoverWindow *popover() const;

    // --- rules
    // The lowest header at or above the near-top line, else the highest one below it.
    [[nodiscard]] static std::optional<QDateTime> topDay(const QList<HeaderPosition> &headers);
    [[nodiscard]] static QString inviteText(qsizetype count);
    // "Today", "Tomorrow", "Yesterday" or the weekday's name (shown upper-cased).
    [[nodiscard]] static QString dayTitle(const QDateTime &day, const QDateTime &now,
                                          const UserCalendar &calendar);
    [[nodiscard]] static QString daySubtitle(const QDateTime &day, const QDateTime &now,
                                             const UserCalendar &calendar);
    [[nodiscard]] static QString emptyDayText(const QDateTime &day, const QDateTime &now,
                                              const UserCalendar &calendar);

    // --- layout, in content coordinates (0 is the top of the scrolled content)
    [[nodiscard]] qreal contentHeight() const;
    [[nodiscard]] std::optional<QRectF> rowRect(const QString &rowID) const;
    [[nodiscard]] std::optional<QRectF> headerRect(const QDateTime &day) const;
    // The banner's clickable rectangle, below its top padding.
    [[nodiscard]] std::optional<QRectF> bannerRect() const;
    [[nodiscard]] QRectF footerRect() const;
    // The headers near the visible area, as reported to the top-day rule.
    [[nodiscard]] QList<HeaderPosition> reportedHeaders() const;

    // A list of everything it lays out, in order: the banner, each day's header and rows,
    // the footer; rows out of view are marked off screen.
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;

signals:
    // A row's Join button was clicked; the panel opens the link and stays open.
    void joinRequested(const QUrl &link);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        enum class Kind { banner, header, empty, row, footer };
        Kind kind = Kind::row;
        int day = -1; // position in the model's agenda
        int row = -1; // position in that day's rows
        qreal top = 0;
        qreal height = 0;
        [[nodiscard]] qreal bottom() const { return top + height; }
    };

    struct Hit {
        enum class Target { none, banner, row, checkbox, join };
        Target target = Target::none;
        int item = -1;
        friend bool operator==(const Hit &, const Hit &) = default;
    };

    void invalidateLayout();
    void ensureLayout() const;
    void relayout();
    void updateScrollRange();
    void scheduleSettle();
    void settle();
    void checkFooter();
    void syncPopover();
    void onPopoverDismissed();
    void onSelectedRowChanged();
    void scrollFirstDayToTop();
    void armMinuteTimer();

    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] qreal contentWidth() const;
    [[nodiscard]] QRectF itemRect(const Item &item) const;
    [[nodiscard]] int findRow(const QString &rowID) const;
    [[nodiscard]] QString rowID(const Item &item) const;
    [[nodiscard]] Hit hitAt(const QPointF &viewportPoint) const;
    [[nodiscard]] qreal itemHeight(const Item &item, bool selected, bool details) const;
    void paintItem(QPainter &painter, const Item &item, const ViewLook &look,
                   const UserCalendar &calendar, const QDateTime &now) const;
    void paintBanner(QPainter &painter, const QRectF &rect, const ViewLook &look) const;
    void paintHeader(QPainter &painter, const QRectF &rect, const QDateTime &day,
                     const ViewLook &look, const UserCalendar &calendar,
                     const QDateTime &now) const;
    void paintFooter(QPainter &painter, const QRectF &rect, const ViewLook &look) const;

    PanelModel &m_model;
    std::vector<Item> m_items;
    std::vector<int> m_headers; // positions of the header items, in day order
    qreal m_contentHeight = 0;

    bool m_layoutDirty = true;
    bool m_relayoutPending = false;
    Hit m_pressed;
    // The row the last click chose, and when: the second click of a double-click acts on it,
    // though the first one scrolled another row under the pointer.
    struct Click {
        QString rowID;
        quint64 timestamp = 0;
    };
    std::optional<Click> m_lastClick;
    bool m_scrollToFirstDay = false;
    bool m_settlePending = false;
    int m_spinPhase = 0;

    PopoverContentFactory m_popoverFactory;
    QPointer<PopoverWindow> m_popover; // child window
    std::optional<QString> m_popoverShownFor;
    QPointer<QWidget> m_watchedWindow;

    QTimer *m_minuteTimer = nullptr; // child
    QTimer *m_spinTimer = nullptr;   // child
};

} // namespace tarvel
