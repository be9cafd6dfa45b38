#pragma once

#include "core/calendar/UserCalendar.h"
#include "platform/calendar/CalendarRecords.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace tarvel {

// The detail pop-up's information rows (place, call, web link, organizer, attendees,
// alarms) and its notes block, each shown only when the event has what it shows.
class EventDetailRows final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownAttendeeLimit = 8;
    static constexpr int kNotesMaxHeight = 160;

    using OpenLink = std::function<void(const QUrl &)>;

    EventDetailRows(const Event &event, const UserCalendar &calendar, OpenLink openLink,
                    QWidget *parent = nullptr);

    // The rules, on the event alone.
    [[nodiscard]] static QString trimmedLocation(const Event &event);
    // The web link row's address: http or https (exactly, in lower case) and not the call.
    [[nodiscard]] static std::optional<QUrl> webLink(const Event &event,
                                                     const std::optional<QUrl> &meetingLink);
    [[nodiscard]] static std::optional<QString> organizerText(const Event &event);
    [[nodiscard]] static QString participantName(const Participant &participant);
    [[nodiscard]] static QString alarmDescription(const Alarm &alarm, const UserCalendar &calendar);
    [[nodiscard]] static QString alarmsText(const QList<Alarm> &alarms,
                                            const UserCalendar &calendar);
    // "and 3 more" under the first eight attendees.
    [[nodiscard]] static std::optional<QString> moreLine(qsizetype attendees);
    [[nodiscard]] static QString trimmedNotes(const Event &event);

    // For tests: each shown row's symbol and text, in order.
    [[nodiscard]] QStringList rowTexts() const { return m_rowTexts; }
    [[nodiscard]] QScrollArea *notesArea() const { return m_notes; }

private:
    QStringList m_rowTexts;
    QScrollArea *m_notes = nullptr;
};

} // namespace tarvel
