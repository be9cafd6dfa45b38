#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

struct icalcomponent_impl;

namespace tarvel {

// An item file held for editing. Every property, parameter and component stays as it was
// unless an edit names it, so attendees, alarms, X- properties and zones survive a save.
// A file may hold several calendar objects one after the other; each object an edit leaves
// alone is written back as the file had it.
class IcalDocument {
public:
    // Times of an occurrence as the store reported them (an all-day end is the last second).
    struct Timing {
        QDateTime start;
        QDateTime end;
        bool allDay = false;
        friend bool operator==(const Timing &, const Timing &) = default;
    };

    // What an edit changes; an absent field stays as the file has it.
    struct EventChanges {
        std::optional<QString> title;
        std::optional<Timing> timing;
        std::optional<QString> location;
        std::optional<QString> notes;
        std::optional<QUrl> url;
        [[nodiscard]] bool isEmpty() const {
            return !title && !timing && !location && !notes && !url;
        }
    };

    IcalDocument(IcalDocument &&other) noexcept;
    IcalDocument &operator=(IcalDocument &&other) noexcept;
    ~IcalDocument();

    // Fails for text that is not an iCalendar object or that libical could only read in
    // part: rewriting it would drop what it could not read.
    [[nodiscard]] static std::expected<IcalDocument, QString> parse(const QByteArray &bytes);
    [[nodiscard]] static IcalDocument create();
    [[nodiscard]] QByteArray serialize() const;

    // A new VEVENT with the given fields, its times in the user's zone.
    void addEvent(const QString &uid, const QString &title, const Timing &timing,
                  const QString &location, const QString &notes, const QUrl &url,
                  const QTimeZone &userZone, const QDateTime &now);

    // Edits the series' master, or with an original start, that occurrence's override, made
    // from the master (with the occurrence's stored times) when there is none yet.
    [[nodiscard]] bool editEvent(const QString &uid, const std::optional<QDateTime> &originalStart,
                                 const Timing &stored, const EventChanges &changes,
                                 const QTimeZone &userZone, const QDateTime &now);
    // Leaves out one occurrence: an EXDATE on the master, and its override dropped.
    // Without a master the override itself goes. False when nothing matched.
    [[nodiscard]] bool excludeOccurrence(const QString &uid, const QDateTime &originalStart,
                                         const QTimeZone &userZone, const QDateTime &now);
    // One occurrence as a standalone item under a new UID (for a move to another calendar).
    [[nodiscard]] std::optional<IcalDocument>
    detachOccurrence(const QString &uid, const QDateTime &originalStart, const Timing &stored,
                     const QString &newUid, const QTimeZone &userZone, const QDateTime &now);
    // Takes a series (its master and overrides) out of the file, as a file of its own with
    // the zones it uses; the file's other items stay. Empty when the file has no such series.
    [[nodiscard]] std::optional<IcalDocument> takeSeries(const QString &uid);
    // Whether the series is all the file holds besides zones.
    [[nodiscard]] bool holdsOnly(const QString &uid) const;
    // Gives a series a new UID (a move into a calendar already using it).
    void setUid(const QString &oldUid, const QString &newUid);
    [[nodiscard]] bool setTodoCompleted(const QString &uid, bool completed, const QDateTime &now);

    // Drops every VEVENT of a series.
    [[nodiscard]] bool removeSeries(const QString &uid);
    // Whether anything but zones is left: an event, a to-do, a journal or a component
    // Tarvel does not read, any of which keeps the file.
    [[nodiscard]] bool hasContentBesidesZones() const;

private:
    struct Free {
        void operator()(icalcomponent_impl *calendar) const;
    };
    // A calendar object, or the text between objects (no calendar).
    struct Segment {
        QByteArray text; // as the file has it
        std::unique_ptr<icalcomponent_impl, Free> calendar;
        QByteArray written; // the object as libical wrote it once read
        bool hadContent = false;
    };

    IcalDocument() = default;
    [[nodiscard]] std::vector<icalcomponent_impl *> calendars() const;
    // The first calendar object holding a VEVENT or VTODO of the UID; null when none does.
    [[nodiscard]] icalcomponent_impl *calendarHolding(const QString &uid) const;
    std::vector<Segment> m_segments;
};

} // namespace tarvel
