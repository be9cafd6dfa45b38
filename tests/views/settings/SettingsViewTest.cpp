/*
 * Checks that the symbols in the settings window are redrawn when the desktop switches between
 * light and dark. Each symbol is an entry in a table that pairs a name with a function finding it
 * in a live view and returning its colour. One parameterised test keeps a single view open while
 * the application palette goes light, dark and light again, and samples the colour after each
 * change.
 */
#include "views/settings/SettingsView.h"

#include "views/settings/CalendarSetsTab.h"
#include "views/settings/GeneralTab.h"
#include "views/settings/TimeZoneEditor.h"

#include "SettingsFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <ostream>

namespace tarvel {
namespace {

// The colour an icon is drawn in: its most opaque pixel.
QColor ink(const QImage &image) {
    // Starts at alpha 0 and needs a strictly higher alpha to change, so an empty picture returns a
    // transparent colour, which the test's first assertion rejects.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > best.alpha()) best = c;
        }
    return best;
}

QColor iconInk(const QIcon &icon) {
    return ink(icon.pixmap(QSize(14, 14)).toImage());
}

struct Symbol {
    const char *name;
    // Called anew after each palette change, so it reads the icon the widget holds at that moment.
    std::function<QColor(const SettingsView &)> ink;
};

void PrintTo(const Symbol &symbol, std::ostream *out) {
    *out << symbol.name;
}

const Symbol kSymbols[] = {
    {"GeneralTabIcon", [](const SettingsView &v) { return iconInk(v.tabs()->tabIcon(0)); }},
    {"AppearanceTabIcon", [](const SettingsView &v) { return iconInk(v.tabs()->tabIcon(1)); }},
    {"SetsTabIcon", [](const SettingsView &v) { return iconInk(v.tabs()->tabIcon(2)); }},
    {"SearchGlass",
     [](const SettingsView &v) {
         // With an empty query the glass is the editor's only picture.
         for (const QLabel *label : v.general()->timeZoneEditor()->findChildren<QLabel *>())
             if (!label->pixmap().isNull()) return ink(label->pixmap().toImage());
         // An invalid colour reports that the symbol was not found; the test asserts validity
         // before it compares lightness.
         return QColor();
     }},
    {"RemoveClock",
     [](const SettingsView &v) {
         for (const QToolButton *button :
              v.general()->timeZoneEditor()->findChildren<QToolButton *>())
             if (button->toolTip() == QStringLiteral("Remove")) return iconInk(button->icon());
         return QColor();
     }},
    {"AddSet", [](const SettingsView &v) { return iconInk(v.sets()->addButton()->icon()); }},
    {"RemoveSet", [](const SettingsView &v) { return iconInk(v.sets()->removeButton()->icon()); }},
};

class SettingsViewSymbols : public test::SettingsFixture,
                            public ::testing::WithParamInterface<Symbol> {
protected:
    // Undoes the application-wide palette, which would otherwise carry over into later tests.
    ~SettingsViewSymbols() override { QApplication::setPalette(QPalette()); }

    static QPalette desktop(bool dark) {
        QPalette palette;
        // Each row holds a palette role, its light colour and its dark one.
        for (const auto &[role, light, night] : {std::tuple{QPalette::Window, "#efefef", "#2a2e32"},
                                                 {QPalette::Base, "#ffffff", "#1b1e20"},
                                                 {QPalette::Button, "#e6e6e6", "#31363b"},
                                                 {QPalette::WindowText, "#000000", "#fcfcfc"},
                                                 {QPalette::Text, "#000000", "#fcfcfc"},
                                                 {QPalette::ButtonText, "#000000", "#fcfcfc"}})
            palette.setColor(role, QColor(QString::fromLatin1(dark ? night : light)));
        return palette;
    }
};

TEST_P(SettingsViewSymbols, FollowTheDesktopTurningDarkAndBack) {
    QApplication::setPalette(desktop(false));
    settle();
    SettingsView view(*m_calendarStore, {});
    view.show();
    settle();
    const QColor light = GetParam().ink(view);
    // Has to precede the lightness checks, because a missing or invisible symbol could otherwise
    // pass as dark.
    ASSERT_TRUE(light.isValid() && light.alpha() > 0);
    EXPECT_LT(light.lightness(), 100) << "dark on a light window";

    QApplication::setPalette(desktop(true));
    settle();
    // Lightness runs from 0 to 255, and the gap between the limits 100 and 160 means a middling
    // grey fails in both modes. The view is the same one as before, so its icons must have been
    // updated in place.
    EXPECT_GT(GetParam().ink(view).lightness(), 160) << "light on a dark window";

    // The way back catches an icon that changes once and then keeps its dark-mode colour.
    QApplication::setPalette(desktop(false));
    settle();
    EXPECT_LT(GetParam().ink(view).lightness(), 100);
}

INSTANTIATE_TEST_SUITE_P(Symbols, SettingsViewSymbols, ::testing::ValuesIn(kSymbols),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
