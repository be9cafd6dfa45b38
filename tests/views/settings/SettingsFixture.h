/*
 * Gives each settings test a complete, already loaded set of parts. The constructor fills the
 * temporary folder, opens defaults, settings and stores on top of it, starts the calendar store
 * and runs the event loop briefly, so a test body begins with the calendars in place.
 */
#pragma once

// The settings views over real parts: preferences in a real defaults file, a folder store
// in a temporary root with two accounts, and a fixed clock.

#include "core/calendar/CalendarStore.h"
#include "core/calendar/Clock.h"
#include "core/calendar/UserCalendar.h"
#include "core/settings/AppSettings.h"
#include "platform/calendar/FolderStore.h"
#include "platform/defaults/FileUserDefaults.h"

#include "TempConfigHome.h"
#include "TempStore.h"
#include "ViewTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>

#include <memory>

namespace tarvel::test {

class SettingsFixture : public ViewTest {
protected:
    SettingsFixture()
        : m_clock(QDateTime(QDate(2026, 12, 21), QTime(9, 30), QTimeZone("Europe/Berlin"))) {
        // Accounts and calendars are written before FolderStore opens the root. Tests rely on
        // these titles, including the small letter in "family".
        m_store.addAccount(QStringLiteral("home"), QStringLiteral("Home"));
        m_store.addCalendar(QStringLiteral("home"), QStringLiteral("family"),
                            {QStringLiteral("family"), QStringLiteral("#34C759"), false, {}});
        m_store.addCalendar(QStringLiteral("home"), QStringLiteral("chores"),
                            {QStringLiteral("Chores"), QStringLiteral("#FF9500"), false, {}});
        m_store.addAccount(QStringLiteral("work"), QStringLiteral("Work"));
        m_store.addCalendar(QStringLiteral("work"), QStringLiteral("team"),
                            {QStringLiteral("Team"), QStringLiteral("#007AFF"), false, {}});
        m_defaults = std::make_unique<FileUserDefaults>(m_home.defaultsFile());
        m_settings = std::make_unique<AppSettings>(*m_defaults);
        m_eventStore = std::make_unique<FolderStore>(m_store.root(), QTimeZone("Europe/Berlin"));
        m_calendarStore = std::make_unique<CalendarStore>(
            *m_eventStore, *m_settings, m_clock,
            UserCalendar(QTimeZone("Europe/Berlin"), Qt::Monday, QStringLiteral("en_US")));
        m_calendarStore->start();
        settle();
    }

    // Lets queued notices and access answers arrive.
    static void settle(int ms = 50) {
        // Runs for the full time even when nothing is pending, so each call costs at least that
        // long.
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Order matters: members are destroyed in reverse, so the calendar store goes before the event
    // store, settings and clock it was built on, and the temporary folders go last.
    TempConfigHome m_home;
    TempStore m_store;
    ManualClock m_clock;
    std::unique_ptr<FileUserDefaults> m_defaults;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<FolderStore> m_eventStore;
    std::unique_ptr<CalendarStore> m_calendarStore;
};

} // namespace tarvel::test
