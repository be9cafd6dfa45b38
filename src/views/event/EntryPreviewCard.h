#pragma once

#include "core/entry/ParsedEvent.h"
#include "core/look/Theme.h"
#include "models/PanelModel.h"
#include "platform/calendar/CalendarRecords.h"
#include "views/common/AccessibleItems.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace tarvel {

class CalendarStore;
class UserCalendar;
class ViewLook;

// What the typed sentence will become, shown under the quick-entry field: the title with
// its calendar's colour, the date and time in words, the place and the calendar. Rebuilt
// from the reading it is given; it keeps nothing else.
class EntryPreviewCard final : public QWidget, public AccessibleItemSource {
    Q_OBJECT
public:
    static constexpr qreal kHorizontalPadding = 10;
    static constexpr qreal kVerticalPadding = 8;
    static constexpr qreal kRowSpacing = 3;
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kTitleSize = 13;
    static constexpr qreal kLabelSize = 11.5;
    static constexpr qreal kCapsuleWidth = 3;
    static constexpr qreal kCapsuleHeight = 13;
    static constexpr qreal kTitleSpacing = 6;
    static constexpr qreal kIconSpacing = 6;

    struct Row {
        enum class Kind { title, time, place, calendar };
        Kind kind = Kind::title;
        QString symbol; // none for the title row, which shows the calendar capsule
        QString text;
        Theme::Picker color = Theme::pickText;
        bool wraps = false; // all others stay on one line, cut off at the end

        friend bool operator==(const Row &, const Row &) = default;
    };

    // --- rules
    // Where a commit puts the event: the named writable calendar, else the edited event's
    // own, else the store's default for new events; null when there is none.
    [[nodiscard]] static CalendarPtr
    targetCalendar(const std::optional<QString> &calendarName,
                   const std::optional<PanelModel::EntryMode> &mode, const CalendarStore &store);
    // "Tue, Mar 4 · 12:30 – 1:30 PM (1h)", "Fri, Mar 7 · All day, 3 days".
    [[nodiscard]] static QString timeSummary(const ParsedEvent &parsed,
                                             const UserCalendar &calendar);
    [[nodiscard]] static QList<Row> rows(const ParsedEvent &parsed, const CalendarPtr &target,
                                         const UserCalendar &calendar);

    explicit EntryPreviewCard(PanelModel &model, QWidget *parent = nullptr);
    ~EntryPreviewCard() override;

    // Looks the target calendar up again and shows the reading.
    void setParsed(const ParsedEvent &parsed);
    [[nodiscard]] const QList<Row> &shownRows() const { return m_rows; }
    [[nodiscard]] const CalendarPtr &target() const { return m_target; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Each row a label: the title, when, where, which calendar.
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Each row's height at a card width, top to bottom.
    [[nodiscard]] QList<qreal> rowHeights(qreal width) const;

    PanelModel &m_model;
    QList<Row> m_rows;
    CalendarPtr m_target;
};

} // namespace tarvel
