// A change of the system's zone while Tarvel runs, announced by timedated on a bus of the
// test's own or found when the panel opens: the status item, the panel's days, new entries
// and floating times follow the new zone.

#include "PrivateBus.h"
#include "ShellTestSupport.h"
#include "app/MenuBarController.h"
#include "core/calendar/CalendarStore.h"
#include "core/calendar/UserCalendar.h"
#include "models/PanelModel.h"
#include "platform/power/LogindSleepMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QTimeZone kTokyo("Asia/Tokyo");

class ZoneChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        // 23:30 in Berlin is 07:30 the next morning in Tokyo.
        h.clock.set(QDateTime(QDate(2026, 3, 10), QTime(23, 30), kBerlin));
        // 00:30 on 12 March in Tokyo, still 11 March in Berlin.
        h.addEvent(QStringLiteral("late"), QStringLiteral("Late"),
                   QDateTime(QDate(2026, 3, 11), QTime(16, 30), kBerlin), 30);
        h.folders.writeItem(
            QString::fromLatin1(test::ShellHarness::kCalendar), QStringLiteral("floating.ics"),
            test::TempStore::calendar(test::TempStore::event(
                QStringLiteral("floating"), QStringLiteral("Floating"),
                QStringLiteral("20260312T090000"), QStringLiteral("20260312T100000"))));
        h.eventStore.refreshSourcesIfNecessary();
        h.settings.setMenuBarStyle(MenuBarStyle::dateText);

        store.setZoneSource([this] { return systemZone; });
        store.setSleepMonitor(&monitor);
        model = std::make_unique<PanelModel>(store, h.clock, h.calendar);
        auto item = std::make_unique<test::FakeStatusItem>();
        fake = item.get();
        menuBar = std::make_unique<MenuBarController>(
            store, std::move(item), h.clock, [](const std::optional<QRect> &) {},
            AppMenus::AppMenuServices{}, &monitor);
        store.start();
        test::spin();
    }

    // timedated's notice after it pointed /etc/localtime at another zone.
    void announceZone(const QString &zone) {
        QDBusConnection timedated = bus.connect(QStringLiteral("timedated"));
        ASSERT_TRUE(timedated.registerService(QStringLiteral("org.freedesktop.timedate1")));
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
                                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.freedesktop.timedate1")
               << QVariantMap{{QStringLiteral("Timezone"), zone}} << QStringList();
        ASSERT_TRUE(timedated.send(signal));
    }

    [[nodiscard]] std::optional<QDateTime> dayOf(const QString &title) const {
        for (const PanelModel::AgendaDay &day : model->agenda()) {
            for (const PanelModel::AgendaRow &row : day.rows) {
                if (row.event() && row.event()->title() == title) return day.date;
            }
        }
        return std::nullopt;
    }

    test::PrivateBus bus;
    test::ShellHarness h;
    QTimeZone systemZone = kBerlin;
    CalendarStore store{h.eventStore, h.settings, h.clock, h.calendar};
    LogindSleepMonitor monitor{bus.connect(QStringLiteral("tarvel"))};
    std::unique_ptr<PanelModel> model;
    std::unique_ptr<MenuBarController> menuBar;
    test::FakeStatusItem *fake = nullptr;
};

TEST_F(ZoneChangeTest, TimedatedsNoticeMovesEveryTimeToTheNewZone) {
    ASSERT_EQ(fake->title, QStringLiteral("Tue, Mar 10"));
    ASSERT_EQ(model->selectedDate(), QDateTime(QDate(2026, 3, 10), QTime(0, 0), kBerlin));
    ASSERT_EQ(dayOf(QStringLiteral("Late")), QDateTime(QDate(2026, 3, 11), QTime(0, 0), kBerlin));
    QSignalSpy calendarChanges(model.get(), &PanelModel::calendarChanged);

    systemZone = kTokyo;
    announceZone(QStringLiteral("Asia/Tokyo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendarChanges.count() > 0; }, 5000));

    EXPECT_EQ(calendarChanges.count(), 1);
    EXPECT_EQ(model->calendar().timeZone(), kTokyo);
    EXPECT_EQ(store.userCalendar().timeZone(), kTokyo);
    EXPECT_EQ(model->calendar().firstWeekday(), Qt::Monday) << "kept";
    EXPECT_EQ(model->calendar().localeName(), QStringLiteral("en_US")) << "kept";

    EXPECT_EQ(fake->title, QStringLiteral("Wed, Mar 11"));
    // Today rolled to Tokyo's day, and the day boundaries are Tokyo's midnights.
    const QDateTime tokyoToday(QDate(2026, 3, 11), QTime(0, 0), kTokyo);
    EXPECT_EQ(model->today(), tokyoToday);
    EXPECT_EQ(model->selectedDate(), tokyoToday);
    ASSERT_FALSE(model->agenda().isEmpty());
    EXPECT_EQ(model->agenda().front().date, tokyoToday);
    EXPECT_EQ(dayOf(QStringLiteral("Late")), QDateTime(QDate(2026, 3, 12), QTime(0, 0), kTokyo));
    EXPECT_EQ(model->monthDays().front(), QDateTime(QDate(2026, 2, 23), QTime(0, 0), kTokyo));

    // Floating times are the new zone's wall clock.
    const QList<EventPtr> floating = store.events(tokyoToday, tokyoToday.addDays(3), true);
    const auto it = std::find_if(floating.begin(), floating.end(), [](const EventPtr &e) {
        return e->title() == QStringLiteral("Floating");
    });
    ASSERT_NE(it, floating.end());
    EXPECT_EQ((*it)->startDate(), QDateTime(QDate(2026, 3, 12), QTime(9, 0), kTokyo));

    // What the user types now is in Tokyo's time.
    model->beginNewEntry();
    model->setEntryText(QStringLiteral("Lunch tomorrow at 12pm"));
    const std::optional<ParsedEvent> parsed = model->parsedEntry();
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->start, QDateTime(QDate(2026, 3, 12), QTime(12, 0), kTokyo));
}

TEST_F(ZoneChangeTest, AZoneChangedWithoutANoticeIsFoundWhenThePanelOpens) {
    QSignalSpy calendarChanges(model.get(), &PanelModel::calendarChanged);
    store.bump();
    EXPECT_EQ(calendarChanges.count(), 0) << "the same zone changes nothing";

    systemZone = QTimeZone("America/New_York");
    store.refreshAccess();
    store.bump(); // as showing the panel does
    EXPECT_EQ(calendarChanges.count(), 1);
    EXPECT_EQ(model->calendar().timeZone(), systemZone);
    // 23:30 in Berlin is 17:30 the same day in New York.
    EXPECT_EQ(model->selectedDate(), QDateTime(QDate(2026, 3, 10), QTime(0, 0), systemZone));
    EXPECT_EQ(fake->title, QStringLiteral("Tue, Mar 10"));
    EXPECT_EQ(dayOf(QStringLiteral("Late")),
              QDateTime(QDate(2026, 3, 11), QTime(0, 0), systemZone));
}

} // namespace
} // namespace tarvel
