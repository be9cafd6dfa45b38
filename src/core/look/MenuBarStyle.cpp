/*
 * Translates the status item's styles to their stored text, back again, and to the titles shown.
 * The way back searches allCases by rawValue, so a new style has to be in that list as well as in
 * both switches.
 */
#include "core/look/MenuBarStyle.h"

namespace tarvel::MenuBarStyles {

const std::array<MenuBarStyle, 4> &allCases() {
    static constexpr std::array<MenuBarStyle, 4> cases{
        MenuBarStyle::nextUp, MenuBarStyle::icon, MenuBarStyle::iconDate, MenuBarStyle::dateText};
    return cases;
}

// Settings store these texts. After a change to one, a value stored earlier no longer matches and
// loading keeps the default style.
QString rawValue(MenuBarStyle style) {
    switch (style) {
    case MenuBarStyle::nextUp:
        return QStringLiteral("nextUp");
    case MenuBarStyle::icon:
        return QStringLiteral("icon");
    case MenuBarStyle::iconDate:
        return QStringLiteral("iconDate");
    case MenuBarStyle::dateText:
        return QStringLiteral("dateText");
    }
    return {};
}

std::optional<MenuBarStyle> initRawValue(const QString &text) {
    for (MenuBarStyle style : allCases())
        if (rawValue(style) == text) return style;
    return std::nullopt;
}

QString title(MenuBarStyle style) {
    switch (style) {
    case MenuBarStyle::nextUp:
        return QStringLiteral("Next up");
    case MenuBarStyle::icon:
        return QStringLiteral("Calendar icon");
    case MenuBarStyle::iconDate:
        return QStringLiteral("Icon with today's date");
    case MenuBarStyle::dateText:
        return QStringLiteral("Date");
    }
    return {};
}

} // namespace tarvel::MenuBarStyles
