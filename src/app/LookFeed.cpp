/*
 * Routes setting and desktop signals into one slot that recomputes both the look and the dark flag
 * from current values, so it need not know which of them changed.
 */
#include "app/LookFeed.h"

#include "core/settings/AppSettings.h"
#include "platform/appearance/SystemAppearance.h"
#include "views/common/ViewLook.h"

namespace tarvel {

LookFeed::LookFeed(AppSettings &settings, const SystemAppearance *appearance, ViewLook &target,
                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_appearance(appearance)
    , m_target(&target) {
    // Signals rather than the look callback: the panel controller holds that one.
    for (auto signal :
         {&AppSettings::themeChanged, &AppSettings::modeChanged, &AppSettings::translucencyChanged,
          &AppSettings::strongTextChanged, &AppSettings::accentChanged})
        connect(&settings, signal, this, &LookFeed::apply);
    // Without an appearance object, automatic mode means light and changes come from the settings
    // alone.
    if (appearance) {
        for (auto signal :
             {&SystemAppearance::prefersDarkChanged, &SystemAppearance::increaseContrastChanged,
              &SystemAppearance::reduceTransparencyChanged})
            connect(appearance, signal, this, &LookFeed::apply);
    }
    apply();
}

void LookFeed::apply() {
    // The feed does not own the view look; once that is deleted, the QPointer is null and later
    // signals do nothing.
    if (!m_target) return;
    const LookMode mode = m_settings.mode();
    const bool dark = mode == LookMode::dark ||
                      (mode == LookMode::automatic && m_appearance && m_appearance->prefersDark());
    m_target->setLook(m_settings.look());
    m_target->setDark(dark);
}

} // namespace tarvel
