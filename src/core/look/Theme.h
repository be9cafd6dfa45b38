#pragma once

#include "core/look/AccentPreset.h"
#include "core/look/Look.h"
#include "core/look/LookColors.h"
#include "core/look/Palette.h"
#include "core/look/RGB.h"
#include "core/look/ThemeColor.h"

#include <QList>

#include <optional>

namespace tarvel {

// Every themed colour, resolved for a look and the appearance (dark or light) of the
// surface it is drawn on. Nothing is cached: a view resolves at paint time, so one view
// follows a change of either without being rebuilt.
namespace Theme {

// Which member of the resolved colours a view draws with.
using Picker = RGB LookColors::*;
inline constexpr Picker pickText = &LookColors::text;
inline constexpr Picker pickText2 = &LookColors::text2;
inline constexpr Picker pickText3 = &LookColors::text3;
inline constexpr Picker pickFaint = &LookColors::faint;
inline constexpr Picker pickAccent = &LookColors::accent;
inline constexpr Picker pickOnAccent = &LookColors::onAccent;
inline constexpr Picker pickWarning = &LookColors::warning;
inline constexpr Picker pickBackground = &LookColors::background;

[[nodiscard]] LookColors colors(const Look &look, bool dark);
[[nodiscard]] Palette palette(ThemeID theme, bool dark);
// Orange, Gold, Green, Blue, Purple, Pink, in the order the settings show them.
[[nodiscard]] const QList<AccentPreset> &accentPresets();

[[nodiscard]] RGB color(const Look &look, Picker picker, bool dark);
// A calendar's colour made readable over every surface of the look.
[[nodiscard]] RGB readable(const Look &look, const RGB &color, bool dark);
// As readable, with the system grey for a calendar without a colour.
[[nodiscard]] RGB calendarColor(const Look &look, const std::optional<RGB> &color, bool dark);

[[nodiscard]] ThemeColor hairlineColor(const Look &look, bool dark);
// Height of a hairline in device-independent pixels.
[[nodiscard]] double hairlineThickness(const Look &look);
[[nodiscard]] ThemeColor subtleFill(const Look &look, bool dark);
[[nodiscard]] ThemeColor panelBackgroundColor(const Look &look, bool dark);
// 1 at translucency 0, down to 0.72 at translucency 1.
[[nodiscard]] double panelBackgroundOpacity(const Look &look);
// Black at this alpha behind the panel's middle section.
[[nodiscard]] double shadeAlpha(bool dark);
[[nodiscard]] ThemeColor shade(bool dark);
// The status item's title colour for an event about to start.
[[nodiscard]] RGB urgentTint(bool dark);

// The platform's named grey the views refer to (light-appearance value).
[[nodiscard]] RGB systemGray();

} // namespace Theme

} // namespace tarvel
