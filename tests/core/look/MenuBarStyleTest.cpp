/*
 * Fixes the menu order, raw strings and titles of the menu bar styles, and checks that each raw
 * string reads back as its own case while near misses are rejected.
 */
#include "core/look/MenuBarStyle.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(MenuBarStyleTest, CasesInMenuOrderWithRawValuesAndTitles) {
    const std::array<MenuBarStyle, 4> &cases = MenuBarStyles::allCases();
    const std::array<MenuBarStyle, 4> order{MenuBarStyle::nextUp, MenuBarStyle::icon,
                                            MenuBarStyle::iconDate, MenuBarStyle::dateText};
    const char *raw[] = {"nextUp", "icon", "iconDate", "dateText"};
    const char *titles[] = {"Next up", "Calendar icon", "Icon with today's date", "Date"};
    EXPECT_EQ(cases, order);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(MenuBarStyles::rawValue(cases[i]), QString::fromLatin1(raw[i]));
        EXPECT_EQ(MenuBarStyles::title(cases[i]), QString::fromLatin1(titles[i]));
        EXPECT_EQ(MenuBarStyles::initRawValue(QString::fromLatin1(raw[i])), cases[i]);
    }
}

TEST(MenuBarStyleTest, RawValuesMatchExactly) {
    // Titles and shortened names do not count: Date is the title of dateText, whose raw value is
    // the only string that reads back as it.
    for (const char *text : {"NextUp", "icondate", "date", "Date", "", "nextUp "})
        EXPECT_FALSE(MenuBarStyles::initRawValue(QString::fromLatin1(text)).has_value()) << text;
}

} // namespace
} // namespace tarvel
