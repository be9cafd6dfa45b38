#pragma once

#include "core/look/AccentPreset.h"
#include "core/look/Look.h"
#include "core/look/RGB.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QSlider;
class QToolButton;

namespace tarvel {

class AppSettings;
class ThemeCard;

// The theme, light or dark, accent, translucency and stronger text, each written to the
// preferences the moment it changes.
class AppearanceTab final : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceTab(AppSettings &settings, QWidget *parent = nullptr);

    // The rules, on plain values.
    [[nodiscard]] static bool isDark(LookMode mode, bool schemeIsDark);
    [[nodiscard]] static QString themeName(ThemeID theme);
    [[nodiscard]] static QString themeDescription(ThemeID theme);
    [[nodiscard]] static QString themeAccessibilityLabel(ThemeID theme);
    [[nodiscard]] static QString modeLabel(LookMode mode);
    [[nodiscard]] static bool isPresetSelected(const std::optional<RGB> &accent,
                                               const AccentPreset &preset);
    // The colour the custom picker shows: the stored accent, else the theme's own base.
    [[nodiscard]] static RGB customAccent(const std::optional<RGB> &accent, ThemeID theme,
                                          bool dark);

    void selectTheme(ThemeID theme);
    void clearAccent();
    void choosePreset(const AccentPreset &preset);
    void setCustomAccent(const QColor &color);

    // The darkness the cards and the theme's own swatch are drawn in.
    [[nodiscard]] bool effectiveDark() const;

    // For tests.
    [[nodiscard]] QList<ThemeCard *> cards() const { return m_cards; }
    [[nodiscard]] QList<QAbstractButton *> swatches() const { return m_swatches; }
    [[nodiscard]] QList<QAbstractButton *> modeButtons() const;
    [[nodiscard]] QSlider *translucencySlider() const { return m_slider; }
    [[nodiscard]] QCheckBox *strongToggle() const { return m_strong; }
    [[nodiscard]] QToolButton *customButton() const { return m_custom; }
    // Made by the first click on the custom button.
    [[nodiscard]] QColorDialog *colorDialog() const { return m_colorDialog; }

private:
    void refresh();

    AppSettings &m_settings;
    QList<ThemeCard *> m_cards;
    // The theme's own swatch first, then the presets in order.
    QList<QAbstractButton *> m_swatches;
    QButtonGroup *m_modes = nullptr;
    QToolButton *m_custom = nullptr;
    QColorDialog *m_colorDialog = nullptr;
    // What Cancel in the dialog puts back: the accent before it opened.
    std::optional<RGB> m_accentBeforeDialog;
    QSlider *m_slider = nullptr;
    QCheckBox *m_strong = nullptr;
};

} // namespace tarvel
