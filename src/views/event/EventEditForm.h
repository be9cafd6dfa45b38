#pragma once

#include "core/calendar/EventDraft.h"
#include "core/calendar/UserCalendar.h"
#include "platform/calendar/CalendarRecords.h"

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarvel {

class PanelModel;

// The pop-up's in-place editor of one occurrence: title, all day, start and end, place,
// link, calendar (of the same account) and notes, on a working copy that reaches the store
// only on Save. Escape cancels; Ctrl+S and Return in a one-line field save.
class EventEditForm final : public QWidget {
    Q_OBJECT
public:
    EventEditForm(EventPtr event, PanelModel &model, QWidget *parent = nullptr);

    // The rules, on plain values.
    // Whether the pickers show the time of day.
    [[nodiscard]] static bool pickersShowTime(bool isAllDay) { return !isAllDay; }
    // The end after the start moved from `oldStart` to `newStart`. A timed draft keeps its
    // length in elapsed time; an all-day draft its number of days, which a change of the
    // clocks in between would otherwise stretch into one more.
    [[nodiscard]] static QDateTime shiftedEnd(const QDateTime &end, const QDateTime &oldStart,
                                              const QDateTime &newStart, bool isAllDay,
                                              const UserCalendar &calendar);
    // "Ends before it starts": a title is there, yet the draft is not valid.
    [[nodiscard]] static bool showsDateWarning(const EventDraft &draft,
                                               const UserCalendar &calendar);
    // The writable calendars of the event's own account, in the order given.
    [[nodiscard]] static QList<CalendarPtr> movableCalendars(const Event &event,
                                                             const QList<CalendarPtr> &writable);

    [[nodiscard]] const EventDraft &draft() const { return m_draft; }
    [[nodiscard]] bool isValid() const;

    void save();
    void cancel();

    // For tests.
    [[nodiscard]] QLineEdit *titleField() const { return m_title; }
    [[nodiscard]] QLineEdit *locationField() const { return m_location; }
    [[nodiscard]] QLineEdit *urlField() const { return m_url; }
    [[nodiscard]] QPlainTextEdit *notesField() const { return m_notes; }
    [[nodiscard]] QCheckBox *allDayToggle() const { return m_allDay; }
    [[nodiscard]] QDateTimeEdit *startPicker() const { return m_start; }
    [[nodiscard]] QDateTimeEdit *endPicker() const { return m_end; }
    [[nodiscard]] QComboBox *calendarPicker() const { return m_calendarPicker; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    // "Changes this occurrence only", for a repeating event.
    [[nodiscard]] QLabel *occurrenceNote() const { return m_occurrenceNote; }
    [[nodiscard]] bool showsWarning() const;
    [[nodiscard]] QColor titleBarColor() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusTitle();
    void refresh();
    void showDates();
    void startEdited();
    void endEdited();
    // Shows the draft's moment when the picker holds another (a time in a gap of the clocks).
    void showInPicker(QDateTimeEdit *picker, const QDateTime &moment);
    [[nodiscard]] QDateTime fromPicker(const QDateTime &shown) const;
    [[nodiscard]] QDateTime toPicker(const QDateTime &moment) const;
    void styleFields();

    EventPtr m_event;
    PanelModel &m_model;
    EventDraft m_draft;
    QList<CalendarPtr> m_movable;

    QWidget *m_titleBar = nullptr;
    QLineEdit *m_title = nullptr;
    QCheckBox *m_allDay = nullptr;
    QDateTimeEdit *m_start = nullptr;
    QDateTimeEdit *m_end = nullptr;
    QLabel *m_warning = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_url = nullptr;
    QComboBox *m_calendarPicker = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_occurrenceNote = nullptr;
    bool m_syncing = false;
};

} // namespace tarvel
