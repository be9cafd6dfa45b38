#pragma once

#include "app/PanelController.h"
#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "models/PanelModel.h"
#include "platform/calendar/EventStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/workspace/Workspace.h"

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

namespace tarvel::test {

// A calendar store in memory: full access, one writable calendar, the events it is given.
class MemoryEventStore final : public EventStore {
public:
    MemoryEventStore();

    QList<EventPtr> stored;
    int sourceRefreshes = 0;
    CalendarPtr calendar;

    [[nodiscard]] AuthorizationStatus authorizationStatus(EntityType type) const override;
    void requestFullAccess(EntityType type, AccessCompletion completion) override;
    [[nodiscard]] QList<CalendarPtr> calendars(EntityType type) const override;
    [[nodiscard]] QList<EventPtr> events(const QDateTime &start,
                                         const QDateTime &end) const override;
    [[nodiscard]] EventSnapshotPtr snapshot(const QDateTime &start,
                                            const QDateTime &end) const override;
    void fetchReminders(const ReminderPredicate &predicate, ReminderCompletion completion) override;
    [[nodiscard]] EventPtr newEvent() override;
    [[nodiscard]] std::expected<void, StoreError> saveEvent(Event &event, Span span) override;
    [[nodiscard]] std::expected<void, StoreError> removeEvent(const Event &event,
                                                              Span span) override;
    [[nodiscard]] std::expected<void, StoreError> saveReminder(Reminder &reminder) override;
    [[nodiscard]] CalendarPtr defaultCalendarForNewEvents() const override;
    void refreshSourcesIfNecessary() override { ++sourceRefreshes; }
    [[nodiscard]] QString folder() const override { return folderPath; }

    QString folderPath;

    // An event of the one calendar, `minutes` long.
    EventPtr addEvent(const QString &id, const QString &title, const QDateTime &start, int minutes,
                      const QUrl &url = {});
};

// Records what would have been opened or launched.
class RecordingDesktop final : public Workspace {
public:
    QList<QUrl> opened;
    QList<Application> launched;
    // Whether the desktop names an application for calendars; launching fails without.
    bool hasCalendarApp = true;
    QStringList folders;

    [[nodiscard]] bool hasHandler(const QString &) const override { return false; }
    bool openURL(const QUrl &url) override;
    bool launch(Application application) override;
    bool openFolder(const QString &path) override {
        folders.append(path);
        return true;
    }
};

// A panel over an in-memory store at a fixed moment (Tuesday 10 March 2026, 09:00 in
// Berlin), with recorders for the settings window, quitting and the beep.
struct PanelHarness {
    PanelHarness();

    QTemporaryDir dir;
    FileUserDefaults defaults;
    AppSettings settings;
    MemoryEventStore events;
    ManualClock clock;
    UserCalendar calendar;
    CalendarStore store;
    RecordingDesktop desktop;
    int settingsShown = 0;
    int setsShown = 0;
    int quits = 0;
    int beeps = 0;
    // Built last, over everything above.
    std::unique_ptr<PanelModel> model;
    std::unique_ptr<PanelController> controller;

    // The agenda row of an event, for selecting it.
    [[nodiscard]] std::optional<QString> rowID(const EventPtr &event) const;
};

// A harness whose panel a test shows on the X server, where it takes the keyboard.
class PanelOnX11 : public ::testing::Test {
protected:
    void SetUp() override;
    void showPanel();

    PanelHarness h;
    PanelModel &model = *h.model;
    PanelController &controller = *h.controller;
};

[[nodiscard]] QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0);

} // namespace tarvel::test
