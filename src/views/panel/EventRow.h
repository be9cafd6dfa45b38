#pragma once

#include "models/PanelModel.h"
#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <optional>

class QPainter;

namespace tarvel {

class UserCalendar;
class ViewLook;

// One event of the agenda, painted: a coloured pill for an all-day event; for a timed one
// the time column, the calendar bar, the title with its invitation badge and location, and
// a Join button for a call that has not ended; the details block under a selected row.
// A value made for each paint and hit test; the agenda list keeps only its height.
class EventRow {
public:
    static constexpr qreal kHorizontalPadding = 8;
    static constexpr qreal kTimedVerticalPadding = 4;
    static constexpr qreal kAllDayVerticalPadding = 2;
    static constexpr qreal kCornerRadius = 7;
    static constexpr qreal kSelectedOpacity = 0.18;
    static constexpr qreal kNowOpacity = 0.07;
    static constexpr qreal kTimeColumnWidth = 54;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kBarWidth = 3;
    static constexpr qreal kPillHeight = 22;
    static constexpr qreal kJoinMinSide = 20;
    static constexpr qreal kDetailsIndent = kTimeColumnWidth + kSpacing;
    static constexpr qreal kDetailsSpacing = 4;
    // The leading edge of a timed event's title, from the row's leading edge.
    static constexpr qreal kTitleOffset =
        kHorizontalPadding + kTimeColumnWidth + kSpacing + kBarWidth + kSpacing;
    // A call this close ahead gets the prominent Join button.
    static constexpr qint64 kProminentJoinSeconds = 600;

    EventRow(const PanelModel::AgendaRow &row, EventPtr event, QDateTime now, bool isSelected,
             bool showDetails);

    // --- rules
    [[nodiscard]] static bool isInvitePending(const Event &event);
    [[nodiscard]] static bool isPast(const Event &event, const QDateTime &now);
    [[nodiscard]] static bool isNow(const Event &event, const QDateTime &now);
    // "Cont." for an event that began on an earlier day, else the start's short time.
    [[nodiscard]] static QString timeLabel(const Event &event, const QDateTime &day,
                                           const UserCalendar &calendar);
    // Whole minutes cut toward zero: "45m", "2h", "1h 30m".
    [[nodiscard]] static QString durationLabel(const Event &event);
    [[nodiscard]] static QString durationLabel(qint64 seconds);
    [[nodiscard]] static bool isJoinProminent(const Event &event, const QDateTime &now);
    // Whether a timed event listed under `day` starts before it or ends after it.
    [[nodiscard]] static bool spansDays(const Event &event, const QDateTime &day);
    // The details' times: "9:00 AM – 5:00 PM" within the day; with each end's date, an end a
    // line, for an event that runs over more than the day.
    [[nodiscard]] static QStringList detailTimes(const Event &event, const QDateTime &day,
                                                 const UserCalendar &calendar);
    [[nodiscard]] static QString joinToolTip();
    [[nodiscard]] static QString detailsHint();

    [[nodiscard]] const EventPtr &event() const { return m_event; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    [[nodiscard]] bool showDetails() const { return m_showDetails; }
    [[nodiscard]] bool isPast() const { return isPast(*m_event, m_now); }
    [[nodiscard]] bool isNow() const { return isNow(*m_event, m_now); }
    [[nodiscard]] bool isDimmed() const { return isPast() && !m_isSelected; }
    [[nodiscard]] bool isContinued() const;
    // The call link when the row shows a Join button (a link, and not past).
    [[nodiscard]] std::optional<QUrl> joinLink() const;

    // The line heights a row's height depends on, for the current fonts.
    struct Metrics {
        qreal time = 0;
        qreal duration = 0;
        qreal titleLine = 0;
        qreal location = 0;
        [[nodiscard]] static Metrics current();
    };
    // The height without details, from what decides it alone: the list lays out every row
    // of a year with it.
    [[nodiscard]] static qreal collapsedHeight(const Event &event, bool continued,
                                               const QDateTime &now, const Metrics &metrics);
    // Layout for a row of this width; the details block wraps in it.
    [[nodiscard]] qreal height(qreal width) const;
    [[nodiscard]] std::optional<QRectF> joinButtonRect(const QRectF &rect) const;
    void paint(QPainter &painter, const QRectF &rect, const ViewLook &look,
               const UserCalendar &calendar) const;

    // The row as a person would say it: its times, title, calendar, place, a call and a
    // pending invitation, each only when the row shows it.
    [[nodiscard]] QString accessibleName(const UserCalendar &calendar) const;

private:
    [[nodiscard]] qreal mainHeight() const;
    [[nodiscard]] static qreal mainHeight(const Event &event, bool continued, bool showDetails,
                                          const QDateTime &now, const Metrics &metrics);
    [[nodiscard]] qreal detailsHeight(qreal width) const;
    [[nodiscard]] qreal verticalPadding() const;
    void paintAllDay(QPainter &painter, const QRectF &content, const ViewLook &look) const;
    void paintTimed(QPainter &painter, const QRectF &content,
                    const std::optional<QRectF> &joinButton, const ViewLook &look,
                    const UserCalendar &calendar) const;
    void paintJoin(QPainter &painter, const QRectF &button, const ViewLook &look) const;
    void paintDetails(QPainter &painter, const QRectF &area, const ViewLook &look,
                      const UserCalendar &calendar) const;

    QDateTime m_day;
    EventPtr m_event;
    QDateTime m_now;
    bool m_isSelected = false;
    bool m_showDetails = false;
};

} // namespace tarvel
