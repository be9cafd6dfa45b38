#pragma once

#include "core/look/Theme.h"
#include "platform/calendar/CalendarRecords.h"
#include "views/common/AccessibleItems.h"
#include "views/common/ScrollingList.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

class QTimer;

namespace tarvel {

class PanelModel;
class UserCalendar;
class ViewLook;

// The events matching the search, in place of the agenda while a search runs: ended ones
// above a "NOW" divider, coming ones below it. It opens at the first result that has not
// ended, scrolls each newly selected result to its top, and opens a clicked result in the
// agenda. One scroll area whose rows are painter routines: only what is in view is painted.
class SearchResultsView final : public ScrollingList, public AccessibleItemSource {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 264;
    static constexpr qreal kSidePadding = 6;
    static constexpr qreal kVerticalPadding = 8;
    static constexpr qreal kSpacing = 1;
    static constexpr qreal kTailHeight = 200;
    static constexpr qreal kRowPadding = 8;
    static constexpr qreal kRowVerticalPadding = 4;
    static constexpr qreal kRowSpacing = 8;
    static constexpr qreal kRowRadius = 7;
    static constexpr qreal kSelectedOpacity = 0.18;
    static constexpr qreal kDateColumnWidth = 54;
    static constexpr qreal kBarWidth = 3;
    static constexpr qreal kBarRadius = 1.5;
    static constexpr qreal kDividerPadding = 8;
    static constexpr qreal kDividerVerticalPadding = 4;
    static constexpr qreal kDividerSpacing = 6;
    static constexpr qreal kDividerTracking = 0.6;
    static constexpr qreal kDividerLineOpacity = 0.5;
    static constexpr qreal kEmptyPadding = 8;
    static constexpr qreal kEmptyTopPadding = 12;
    static constexpr std::chrono::milliseconds kFollowDuration{120};

    // --- rules
    [[nodiscard]] static QString emptyText(const QString &searchText,
                                           const std::optional<QString> &calendarID);
    [[nodiscard]] static bool showsDivider(const QString &rowID,
                                           const std::optional<QString> &upcomingID,
                                           const std::optional<QString> &firstID);
    [[nodiscard]] static bool showsTail(const std::optional<QString> &upcomingID,
                                        const std::optional<QString> &firstID);
    [[nodiscard]] static QString dateLabel(const QDateTime &start, const QDateTime &now,
                                           const UserCalendar &calendar);
    [[nodiscard]] static QString timeText(const Event &event, const UserCalendar &calendar);
    [[nodiscard]] static QString titleText(const Event &event);
    [[nodiscard]] static Theme::Picker titleColor(const QDateTime &end, const QDateTime &now,
                                                  bool isSelected);
    [[nodiscard]] static QString detailText(const Event &event);

    explicit SearchResultsView(PanelModel &model, QWidget *parent = nullptr);
    ~SearchResultsView() override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // --- what is shown, from the model at the last change
    [[nodiscard]] const QList<EventPtr> &results() const { return m_results; }
    [[nodiscard]] const QStringList &resultIDs() const { return m_ids; }
    [[nodiscard]] std::optional<QString> selectedID() const;
    [[nodiscard]] std::optional<QString> upcomingID() const;
    [[nodiscard]] bool hasTail() const;
    // The result row at the top of the visible area; none without results.
    [[nodiscard]] const std::optional<QString> &topID() const { return m_topID; }
    // In content coordinates (0 is the top of the scrolled content).
    [[nodiscard]] std::optional<QRectF> blockRect(const QString &id) const;
    [[nodiscard]] std::optional<QRectF> rowRect(const QString &id) const;
    [[nodiscard]] std::optional<QRectF> dividerRect() const;
    [[nodiscard]] qreal contentHeight() const { return m_contentHeight; }
    // Whether the eased scroll to a selected row is still running.
    [[nodiscard]] bool isFollowing() const;

    // A list of the results, each named by its date, time, title and calendar, with the
    // "NOW" divider between the ended and the coming ones; the empty text when none.
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Block {
        qreal top = 0;
        qreal height = 0;
        bool divider = false;
        [[nodiscard]] qreal bottom() const { return top + height; }
    };

    void refresh();
    void onSearchingChanged();
    void onSelectedResultChanged();
    // The default result when it has not ended: the one "NOW" stands above.
    [[nodiscard]] std::optional<QString> dividerID() const;
    void relayout();
    void updateScrollRange();
    void scrollToTopID(bool animated);
    [[nodiscard]] int targetOffset(const QString &id) const;
    [[nodiscard]] int blockIndex(const QString &id) const;
    [[nodiscard]] int blockAt(qreal contentY) const;
    // The result whose row (not its divider) lies under the point; -1 for none.
    [[nodiscard]] int rowAt(const QPointF &viewportPoint) const;
    [[nodiscard]] qreal contentWidth() const;
    [[nodiscard]] QDateTime now() const;
    void paintRow(QPainter &painter, const QRectF &rect, const Event &event, bool selected,
                  const ViewLook &look, const UserCalendar &calendar, const QDateTime &now) const;
    void paintDivider(QPainter &painter, const QRectF &rect, const ViewLook &look) const;

    PanelModel &m_model;
    QList<EventPtr> m_results;
    QStringList m_ids;
    std::optional<size_t> m_listKey;
    std::vector<Block> m_blocks;
    qreal m_contentHeight = 0;
    std::optional<QString> m_topID;
    std::optional<QString> m_pressed; // the identity of the result pressed on
};

} // namespace tarvel
