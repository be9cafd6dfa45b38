#include "core/calendar/Agenda.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

TEST(AgendaTest, Birthday) {
    Event event;
    event.setAllDay(true);
    event.setTitle(QStringLiteral("Jo's BIRTHDAY"));
    EXPECT_TRUE(isBirthday(event));
    event.setAllDay(false);
    EXPECT_FALSE(isBirthday(event));
    event.setAllDay(true);
    event.setTitle(QStringLiteral("Party"));
    EXPECT_FALSE(isBirthday(event));
    auto calendar = std::make_shared<Calendar>();
    calendar->type = CalendarType::birthday;
    event.setCalendar(calendar);
    EXPECT_TRUE(isBirthday(event));
    calendar->type = CalendarType::local;
    calendar->title = QStringLiteral("Birthdays");
    EXPECT_TRUE(isBirthday(event));
}

TEST(AgendaTest, ReminderOrder) {
    const auto make = [](QString title, int priority, bool completed) {
        Reminder r;
        r.title = std::move(title);
        r.priority = priority;
        r.isCompleted = completed;
        return r;
    };
    EXPECT_TRUE(reminderOrder(make("z", 0, false), make("a", 1, true)));
    EXPECT_TRUE(reminderOrder(make("z", 1, false), make("a", 5, false)));
    EXPECT_TRUE(reminderOrder(make("z", 9, false), make("a", 0, false)));
    EXPECT_FALSE(reminderOrder(make("a", 0, false), make("z", 9, false)));
    EXPECT_TRUE(reminderOrder(make("Zebra", 0, false), make("apple", 0, false)));
    EXPECT_FALSE(reminderOrder(make("same", 0, false), make("same", 0, false)));
    // Code points, not UTF-16 units: U+FF21 sorts before U+1F600.
    EXPECT_TRUE(reminderOrder(make(QString::fromUcs4(U"\uFF21"), 0, false),
                              make(QString::fromUcs4(U"\U0001F600"), 0, false)));
}

} // namespace
} // namespace tarvel
