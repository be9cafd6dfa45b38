/*
 * Builds the fixtures for panel tests: an event store kept in memory, a desktop that records
 * requests, and a harness that wires both to a real PanelModel and PanelController. Events put in
 * the store reach the model through CalendarStore, and what the controller asks of the outside
 * ends in lists and counters that a test reads back. Access and reminder requests run their
 * completion before the call returns. Saving and removing report success but leave the stored list
 * as it was.
 */
#include "PanelTestSupport.h"

#include "X11TestSupport.h"
#include "app/FloatingPanel.h"
#include "platform/calendar/RecordSnapshot.h"

#include <QTimeZone>

namespace tarvel::test {

QDateTime berlin(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

MemoryEventStore::MemoryEventStore()
    : calendar(std::make_shared<Calendar>(
          Calendar{QStringLiteral("home/work"), QStringLiteral("Work"), QStringLiteral("#3366cc"),
                   true, CalendarType::local, nullptr})) {}

AuthorizationStatus MemoryEventStore::authorizationStatus(EntityType) const {
    return AuthorizationStatus::fullAccess;
}

void MemoryEventStore::requestFullAccess(EntityType, AccessCompletion completion) {
    completion(true, std::nullopt);
}

QList<CalendarPtr> MemoryEventStore::calendars(EntityType type) const {
    if (type == EntityType::event) return {calendar};
    return {};
}

QList<EventPtr> MemoryEventStore::events(const QDateTime &start, const QDateTime &end) const {
    QList<EventPtr> found;
    for (const EventPtr &e : stored) {
        // Both comparisons are strict, so an event that only touches the range is left out. For
        // 09:00 to 10:00, an event from 08:30 to 09:00 is dropped and one from 08:30 to 09:01 is
        // found.
        if (e->startDate() < end && e->endDate() > start) found.append(e);
    }
    return found;
}

EventSnapshotPtr MemoryEventStore::snapshot(const QDateTime &start, const QDateTime &end) const {
    return std::make_shared<RecordSnapshot>(events(start, end));
}

void MemoryEventStore::fetchReminders(const ReminderPredicate &, ReminderCompletion completion) {
    completion(QList<ReminderPtr>{});
}

// The new event belongs to the calendar but is not in `stored`, and saveEvent does not put it
// there, so events() will not find it. Use addEvent for an event that must show up.
EventPtr MemoryEventStore::newEvent() {
    auto event = std::make_shared<Event>();
    event->setCalendar(calendar);
    return event;
}

std::expected<void, StoreError> MemoryEventStore::saveEvent(Event &, Span) {
    return {};
}

std::expected<void, StoreError> MemoryEventStore::removeEvent(const Event &, Span) {
    return {};
}

std::expected<void, StoreError> MemoryEventStore::saveReminder(Reminder &) {
    return {};
}

CalendarPtr MemoryEventStore::defaultCalendarForNewEvents() const {
    return calendar;
}

EventPtr MemoryEventStore::addEvent(const QString &id, const QString &title, const QDateTime &start,
                                    int minutes, const QUrl &url) {
    auto event = std::make_shared<Event>();
    event->setCalendarItemIdentifier(id);
    event->setTitle(title);
    event->setStartDate(start);
    // addSecs counts elapsed time, so across a clock change the wall time moves differently: 60
    // minutes from 01:30 on 29 March 2026 in Berlin end at 03:30.
    event->setEndDate(start.addSecs(60 * minutes));
    event->setCalendar(calendar);
    event->setURL(url);
    event->setLastModifiedDate(start.addDays(-1));
    event->setOccurrenceDate(start);
    stored.append(event);
    return event;
}

bool RecordingDesktop::openURL(const QUrl &url) {
    opened.append(url);
    return true;
}

bool RecordingDesktop::launch(Application application) {
    // Recorded before the outcome is known, so a launch that fails is in the list too.
    launched.append(application);
    return hasCalendarApp;
}

// Members are initialised in the order the header declares them: `defaults` needs `dir`, and
// `store` needs the four members passed to it. Keep that order when adding a member.
PanelHarness::PanelHarness()
    : defaults(dir.filePath(QStringLiteral("defaults.json")))
    , settings(defaults)
    , clock(berlin(2026, 3, 10, 9, 0))
    , calendar(QTimeZone("Europe/Berlin"), Qt::Monday, QStringLiteral("en_US"))
    , store(events, settings, clock, calendar) {
    model = std::make_unique<PanelModel>(store, clock, calendar);
    // These callbacks capture `this`, so the harness has to stay at its address for as long as the
    // controller lives.
    PanelController::Services services{
        [this] { ++settingsShown; },
        [this] { ++quits; },
        [this] { ++beeps; },
        [this] { ++setsShown; },
    };
    controller = std::make_unique<PanelController>(*model, desktop, std::move(services));
}

std::optional<QString> PanelHarness::rowID(const EventPtr &event) const {
    for (const PanelModel::AgendaDay &day : model->agenda()) {
        for (const PanelModel::AgendaRow &row : day.rows) {
            // Compares pointers, not contents: pass the very event that addEvent returned. An
            // event outside the agenda gives no row, and one listed on several days gives its
            // first.
            if (row.event() == event) return row.id();
        }
    }
    return std::nullopt;
}

void PanelOnX11::SetUp() {
    if (!X11Test::available()) GTEST_SKIP() << "needs the xcb platform";
}

void PanelOnX11::showPanel() {
    controller.show(QRect(1200, 0, 24, 24));
    FloatingPanel *panel = controller.panel();
    // Activation arrives from the X server some time after show(), and keys sent earlier could go
    // to another window.
    ASSERT_TRUE(X11Test::waitFor([&] { return panel->isActiveWindow(); }));
}

} // namespace tarvel::test
