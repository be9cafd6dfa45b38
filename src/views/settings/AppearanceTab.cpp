/*
 * Builds the settings page for theme, light or dark mode, accent, background and text strength,
 * and keeps its controls in step with the settings. Control runs in a circle: a control calls a
 * setter on AppSettings, the change signal calls refresh(), and refresh() writes the stored state
 * back into the controls. That way back must not trigger the setters again, so the page listens to
 * clicks or blocks signals while it writes. refresh() also depends on the order in which the
 * constructor adds things: the theme's own swatch comes first, the presets follow, and the mode
 * buttons are numbered as LookModes lists them.
 */
#include "views/settings/AppearanceTab.h"

#include "core/look/Palette.h"
#include "core/look/Theme.h"
#include "core/settings/AppSettings.h"
#include "views/common/Fonts.h"
#include "views/common/QtColors.h"
#include "views/common/ViewLook.h"
#include "views/settings/SettingsStyle.h"
#include "views/settings/ThemeCard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tarvel {

namespace {

// The slider works in whole numbers while the translucency is a fraction, so 0.35 is stored for
// position 350.
constexpr int kSliderSteps = 1000;

// A round colour sample; the selected one wears a ring in the window's text colour.
class Swatch final : public QAbstractButton {
public:
    Swatch(QWidget *parent)
        : QAbstractButton(parent) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        // Checked is the selected trait a screen reader reads; the settings decide it.
        setCheckable(true);
    }
    void setColor(const QColor &color) {
        if (m_color == color) return;
        m_color = color;
        update();
    }
    // Called by refresh() alone, which passes on what the settings say. Because of the early
    // return, a swatch that was never selected does not have the property set at all.
    void setSelected(bool selected) {
        if (m_selected == selected) return;
        m_selected = selected;
        // Read by tests and by accessibility tools that show object properties.
        setProperty("selectedSwatch", selected);
        setChecked(selected);
        update();
    }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] const QColor &color() const { return m_color; }

protected:
    // A click asks for the colour; only the settings' answer selects it.
    void nextCheckState() override {}
    // Makes only the round area clickable. At 24 wide the radius is 12, so a click in the corner,
    // about 17 from the centre, misses.
    bool hitButton(const QPoint &pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= width() / 2.0;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(3, 3, 18, 18));
        if (m_selected) {
            painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
            painter.setBrush(Qt::NoBrush);
            // With its pen 2 wide the ring covers the outermost 2 pixels of the 24, and the disc
            // starts at 3, which leaves a gap of one pixel between them.
            painter.drawEllipse(QRectF(1, 1, 22, 22));
        }
    }

private:
    QColor m_color;
    bool m_selected = false;
};

// The stretch comes right after the title, so whatever the caller adds to the returned row lines
// up at the trailing end. The row belongs to the layout it was added to and must not be deleted by
// the caller.
QHBoxLayout *labelledRow(const QString &title, QWidget *parent, QVBoxLayout *rows) {
    auto *row = new QHBoxLayout;
    row->setSpacing(7);
    row->addWidget(SettingsStyle::label(title, parent));
    row->addStretch();
    rows->addLayout(row);
    return row;
}

} // namespace

AppearanceTab::AppearanceTab(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings) {
    const auto [body, column] = SettingsStyle::scrollingPage(this);

    // Theme.
    SettingsStyle::Section themes = SettingsStyle::section(QStringLiteral("Theme"), {}, body);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    grid->setContentsMargins(0, 4, 0, 4);
    int index = 0;
    for (const ThemeID theme : ThemeIDs::allCases()) {
        auto *card = new ThemeCard(theme, body);
        card->setToolTip(themeDescription(theme));
        card->setAccessibleName(themeAccessibilityLabel(theme));
        connect(card, &QAbstractButton::clicked, this, [this, theme] { selectTheme(theme); });
        // Three cards to a row, filled from the left: index 4 lands in the second row, middle
        // column. The equal stretch keeps the columns the same width.
        grid->addWidget(card, index / 3, index % 3);
        grid->setColumnStretch(index % 3, 1);
        m_cards.append(card);
        ++index;
    }
    themes.rows->addLayout(grid);

    auto *modeRow = labelledRow(QStringLiteral("Light or dark"), body, themes.rows);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    int modeIndex = 0;
    for (const LookMode mode : LookModes::allCases()) {
        auto *button = new QPushButton(modeLabel(mode), body);
        button->setCheckable(true);
        // The id is the mode's position in allCases(). refresh() counts through the same list to
        // find the button, so both loops have to keep that order.
        m_modes->addButton(button, modeIndex++);
        segments->addWidget(button);
        // Uses clicked, which setChecked() does not emit, so refresh() can check a button without
        // setting the mode again. The checkbox for stronger text further down relies on the same
        // thing.
        connect(button, &QPushButton::clicked, this, [this, mode] { m_settings.setMode(mode); });
    }
    modeRow->addLayout(segments);
    column->addWidget(themes.widget);

    // Customize.
    SettingsStyle::Section customize = SettingsStyle::section(
        QStringLiteral("Customize"),
        QStringLiteral("Tarvel adjusts your colors when needed, so text stays readable over any "
                       "window. Pin the panel (P) to watch changes live."),
        body);
    auto *accentRow = labelledRow(QStringLiteral("Accent"), body, customize.rows);
    auto *own = new Swatch(body);
    own->setToolTip(QStringLiteral("Theme's own"));
    own->setAccessibleName(QStringLiteral("Theme's own accent"));
    // Choosing the theme's own colour stores no colour but removes the stored accent, so the
    // accent changes along with the theme from then on.
    connect(own, &QAbstractButton::clicked, this, &AppearanceTab::clearAccent);
    accentRow->addWidget(own);
    m_swatches.append(own);
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    accentRow->addWidget(divider);
    for (const AccentPreset &preset : Theme::accentPresets()) {
        auto *swatch = new Swatch(body);
        swatch->setColor(QtColors::toQColor(preset.color));
        swatch->setToolTip(preset.name);
        swatch->setAccessibleName(preset.name + QStringLiteral(" accent"));
        // The preset is captured by value, as the loop's reference is gone by the time a click
        // arrives.
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] { choosePreset(preset); });
        accentRow->addWidget(swatch);
        m_swatches.append(swatch);
    }
    m_custom = new QToolButton(body);
    m_custom->setToolTip(QStringLiteral("Any color"));
    m_custom->setAccessibleName(QStringLiteral("Custom color"));
    m_custom->setFixedSize(32, 24);
    connect(m_custom, &QToolButton::clicked, this, [this] {
        // The dialog is made on the first click and then reused, so its signals are connected only
        // once.
        if (!m_colorDialog) {
            m_colorDialog = new QColorDialog(this);
            m_colorDialog->setWindowTitle(QStringLiteral("Custom color"));
            m_colorDialog->setOption(QColorDialog::ShowAlphaChannel, false);
            // The accent follows the dialog live, so the panel can be watched while picking.
            connect(m_colorDialog, &QColorDialog::currentColorChanged, this,
                    &AppearanceTab::setCustomAccent);
            connect(m_colorDialog, &QDialog::rejected, this,
                    [this] { m_settings.setAccent(m_accentBeforeDialog); });
        }
        // Taken at each opening, since the live updates overwrite the accent while the user picks.
        // Cancelling puts this value back, and that may be no accent at all, which returns to the
        // theme's own.
        m_accentBeforeDialog = m_settings.accent();
        const RGB shown = customAccent(m_settings.accent(), m_settings.theme(), effectiveDark());
        // Setting the starting colour would otherwise emit currentColorChanged, and merely opening
        // the dialog would store the theme's own accent as a custom one.
        QSignalBlocker blocker(m_colorDialog);
        m_colorDialog->setCurrentColor(QtColors::toQColor(shown));
        // open() returns at once and does not wait for a choice, which is why the earlier accent
        // is kept in a member and not in a local variable.
        m_colorDialog->open();
    });
    accentRow->addWidget(m_custom);

    auto *backgroundRow = labelledRow(QStringLiteral("Background"), body, customize.rows);
    backgroundRow->addWidget(
        SettingsStyle::label(QStringLiteral("Solid"), body, SettingsStyle::Level::primary, true));
    m_slider = new QSlider(Qt::Horizontal, body);
    m_slider->setRange(0, kSliderSteps);
    m_slider->setFixedWidth(260);
    m_slider->setAccessibleName(QStringLiteral("Background"));
    // valueChanged reports dragging, keys and clicks on the groove alike, but also setValue(), so
    // refresh() has to block it.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_settings.setTranslucency(double(value) / kSliderSteps); });
    backgroundRow->addWidget(m_slider);
    backgroundRow->addWidget(
        SettingsStyle::label(QStringLiteral("Glass"), body, SettingsStyle::Level::primary, true));

    m_strong = new QCheckBox(QStringLiteral("Stronger text and lines"), body);
    connect(m_strong, &QCheckBox::clicked, this, [this](bool on) { m_settings.setStrongText(on); });
    customize.rows->addWidget(m_strong);
    column->addWidget(customize.widget);
    column->addStretch();

    // The signals can share one list only because they have the same signature; one with other
    // parameters needs a connection of its own.
    for (auto signal :
         {&AppSettings::themeChanged, &AppSettings::modeChanged, &AppSettings::translucencyChanged,
          &AppSettings::strongTextChanged, &AppSettings::accentChanged})
        connect(&m_settings, signal, this, &AppearanceTab::refresh);
    // The cards and the theme's own accent depend on effectiveDark(), which reads the shared look,
    // so a change there needs a refresh as well.
    connect(&ViewLook::shared(), &ViewLook::changed, this, &AppearanceTab::refresh);
    // Fills in the first state. It has to come last, since refresh() uses the cards, swatches,
    // buttons, slider and checkbox without testing that they exist.
    refresh();
}

// Only the automatic mode looks at schemeIsDark; light and dark ignore it. With no default case,
// compilers can warn when a new mode is not handled, and the last return covers values outside the
// enumeration.
bool AppearanceTab::isDark(LookMode mode, bool schemeIsDark) {
    switch (mode) {
    case LookMode::dark:
        return true;
    case LookMode::light:
        return false;
    case LookMode::automatic:
        return schemeIsDark;
    }
    return schemeIsDark;
}

QString AppearanceTab::themeName(ThemeID theme) {
    return ThemeCard::name(theme);
}

QString AppearanceTab::themeDescription(ThemeID theme) {
    switch (theme) {
    case ThemeID::classic:
        return QStringLiteral("Neutral gray with Tarvel orange");
    case ThemeID::paper:
        return QStringLiteral("Warm cream and dark ink");
    case ThemeID::midnight:
        return QStringLiteral("Deep navy and pale blue");
    case ThemeID::evergreen:
        return QStringLiteral("Forest and sage");
    case ThemeID::rosewood:
        return QStringLiteral("Wine and blush");
    case ThemeID::ink:
        return QStringLiteral("Pure black and white");
    }
    return {};
}

QString AppearanceTab::themeAccessibilityLabel(ThemeID theme) {
    return themeName(theme) + QStringLiteral(". ") + themeDescription(theme);
}

QString AppearanceTab::modeLabel(LookMode mode) {
    switch (mode) {
    // Follows the desktop's own light or dark setting.
    case LookMode::automatic:
        return QStringLiteral("Match System");
    case LookMode::light:
        return QStringLiteral("Light");
    case LookMode::dark:
        return QStringLiteral("Dark");
    }
    return {};
}

// Compares the colour itself, so a custom colour equal to a preset selects that preset's swatch.
// Without a stored accent no preset matches, even if the theme's own accent has the same colour.
bool AppearanceTab::isPresetSelected(const std::optional<RGB> &accent, const AccentPreset &preset) {
    return accent && accent->r == preset.color.r && accent->g == preset.color.g &&
           accent->b == preset.color.b;
}

// The colour to show for the custom button: the stored accent, or the accent of the theme's light
// or dark palette when none is stored.
RGB AppearanceTab::customAccent(const std::optional<RGB> &accent, ThemeID theme, bool dark) {
    return accent ? *accent : Palette::of(theme, dark).accent;
}

bool AppearanceTab::effectiveDark() const {
    // The shared look is dark exactly when the mode says so, or when it follows the
    // desktop and the desktop is dark.
    return ViewLook::shared().isDark();
}

void AppearanceTab::selectTheme(ThemeID theme) {
    m_settings.setTheme(theme);
}

void AppearanceTab::clearAccent() {
    m_settings.setAccent(std::nullopt);
}

// Only the colour is stored, not which preset it came from; isPresetSelected() finds the swatch
// again by its colour.
void AppearanceTab::choosePreset(const AccentPreset &preset) {
    m_settings.setAccent(preset.color);
}

// Runs for each colour change in the open dialog, not just for the one finally accepted.
void AppearanceTab::setCustomAccent(const QColor &color) {
    m_settings.setAccent(QtColors::toRGB(color));
}

QList<QAbstractButton *> AppearanceTab::modeButtons() const {
    return m_modes->buttons();
}

void AppearanceTab::refresh() {
    const bool dark = effectiveDark();
    const Look look = m_settings.look();
    for (ThemeCard *card : m_cards) {
        // Each card previews the current settings with only the theme exchanged, so a chosen
        // accent or stronger text shows on all the cards and not just on the selected one.
        Look shown = look;
        shown.theme = card->theme();
        card->setLook(shown);
        card->setDark(dark);
        card->setSelected(card->theme() == m_settings.theme());
    }
    const std::optional<RGB> accent = m_settings.accent();
    // The casts here and below hold because the constructor puts nothing but Swatch objects into
    // the list, this one first.
    auto *own = static_cast<Swatch *>(m_swatches.first());
    own->setColor(QtColors::toQColor(Palette::of(m_settings.theme(), dark).accent));
    own->setSelected(!accent);
    const QList<AccentPreset> &presets = Theme::accentPresets();
    // Preset i sits at i + 1, behind the theme's own swatch. A custom colour that equals no preset
    // leaves all of them unselected, the first one included.
    for (qsizetype i = 0; i < presets.size(); ++i)
        static_cast<Swatch *>(m_swatches[i + 1])->setSelected(isPresetSelected(accent, presets[i]));

    // The button's icon is a small filled area in the accent now in effect, so it changes with the
    // theme as long as no accent is stored.
    QPixmap well(20, 14);
    well.fill(QtColors::toQColor(customAccent(accent, m_settings.theme(), dark)));
    m_custom->setIcon(QIcon(well));
    m_custom->setIconSize(well.size());

    int modeIndex = 0;
    for (const LookMode mode : LookModes::allCases()) {
        // The group is exclusive, so checking this button unchecks the one before.
        if (mode == m_settings.mode()) m_modes->button(modeIndex)->setChecked(true);
        ++modeIndex;
    }
    {
        // The slider rounds to its steps: a stored 0.3456 shows as 346, and without the blocker
        // valueChanged would write 0.346 back, changing the setting just by displaying it.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(int(std::lround(m_settings.translucency() * kSliderSteps)));
    }
    m_strong->setChecked(m_settings.strongText());
}

} // namespace tarvel
