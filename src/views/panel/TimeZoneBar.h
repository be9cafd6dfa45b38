#pragma once

#include "views/common/AccessibleItems.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class QTimer;

namespace tarvel {

class PanelModel;
class UserCalendar;

// One line of other time zones: a globe, then each chosen zone's label and local time,
// shrinking a little and then cut off when they do not fit. Redraws at every new minute.
class TimeZoneBar final : public QWidget, public AccessibleItemSource {
    Q_OBJECT
public:
    static constexpr qreal kFontSize = 11.5;
    static constexpr qreal kMinimumScale = 0.85;

    explicit TimeZoneBar(PanelModel &model, QWidget *parent = nullptr);

    // The clocks of the stored zone entries at a moment, in the calendar's locale; entries
    // that are malformed or name no known zone are left out.
    [[nodiscard]] static QString clocksText(const QStringList &zoneIDs, const QDateTime &at,
                                            const UserCalendar &calendar);
    struct Clock {
        QString label;
        QString time;
    };
    // The same clocks one by one.
    [[nodiscard]] static QList<Clock> clocks(const QStringList &zoneIDs, const QDateTime &at,
                                             const UserCalendar &calendar);
    // What the bar shows now.
    [[nodiscard]] QString text() const;

    // Each clock a label of its own, "Tokyo, 6:41 PM", where the bar draws it.
    [[nodiscard]] QList<AccessibleItem> accessibleItems() const override;
    // The font size the text is drawn at to fit the bar, and the text as drawn.
    [[nodiscard]] qreal fittedFontSize() const;
    [[nodiscard]] QString fittedText() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Fit {
        qreal fontSize = kFontSize;
        QString text;
    };
    [[nodiscard]] Fit fit() const;
    [[nodiscard]] qreal textWidth() const;
    void armMinuteTimer();

    PanelModel &m_model;
    QTimer *m_minuteTimer = nullptr; // child
};

} // namespace tarvel
