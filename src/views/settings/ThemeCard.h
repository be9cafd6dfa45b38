#pragma once

#include "core/look/Look.h"

#include <QAbstractButton>

namespace tarvel {

// A theme's button in the Appearance tab: a miniature of the panel in the colours the
// theme and look resolve to (a month header, five days with one highlighted, two events),
// with the theme's name under it.
class ThemeCard final : public QAbstractButton {
    Q_OBJECT
public:
    ThemeCard(ThemeID theme, QWidget *parent = nullptr);

    [[nodiscard]] ThemeID theme() const { return m_theme; }
    void setLook(const Look &look);
    void setDark(bool dark);
    void setSelected(bool selected);
    [[nodiscard]] const Look &look() const { return m_look; }
    [[nodiscard]] bool isDark() const { return m_dark; }
    [[nodiscard]] bool isSelected() const { return m_selected; }

    // "Classic", "Ink": the raw value with its first letter raised.
    [[nodiscard]] static QString name(ThemeID theme);

    // Where the parts are drawn, for tests: the card's filled rectangle and the circle
    // behind day 16.
    [[nodiscard]] QRectF cardRect() const;
    [[nodiscard]] QRectF highlightRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A click asks for the theme; only the settings' answer selects it.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] qreal previewHeight() const;

    ThemeID m_theme;
    Look m_look;
    bool m_dark = false;
    bool m_selected = false;
};

} // namespace tarvel
