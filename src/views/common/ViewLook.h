#pragma once

#include "core/look/Look.h"
#include "core/look/LookColors.h"
#include "core/look/Theme.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace tarvel {

// The look and the appearance (dark or light) views draw with, resolved at paint time.
// The panel controller feeds the shared one (or attaches its own to a window); views
// only read it, and every widget drawing with it repaints when either changes.
class ViewLook final : public QObject {
    Q_OBJECT
public:
    explicit ViewLook(QObject *parent = nullptr);
    ~ViewLook() override;

    // What every window without an attached look draws with.
    [[nodiscard]] static ViewLook &shared();
    // The look attached to the widget's window or to a window it belongs to, else shared().
    [[nodiscard]] static ViewLook &of(const QWidget *widget);
    // The window and its child windows draw with this look from now on.
    void attach(QWidget *window);

    [[nodiscard]] const Look &look() const { return m_look; }
    void setLook(const Look &look);
    [[nodiscard]] bool isDark() const { return m_dark; }
    void setDark(bool dark);

    [[nodiscard]] LookColors colors() const;
    [[nodiscard]] QColor color(Theme::Picker picker) const;
    [[nodiscard]] QColor hairlineColor() const;
    [[nodiscard]] qreal hairlineThickness() const;
    [[nodiscard]] QColor subtleFill() const;
    [[nodiscard]] QColor panelBackgroundColor() const;
    [[nodiscard]] QColor shade() const;
    [[nodiscard]] QColor urgentTint() const;
    // A calendar's colour made readable; none (or an empty text) is the system grey.
    [[nodiscard]] QColor calendarColor(const std::optional<RGB> &color) const;
    [[nodiscard]] QColor calendarColor(const QString &hex) const;
    [[nodiscard]] QColor readable(const RGB &color) const;

signals:
    void changed();

private:
    void notify();

    Look m_look;
    bool m_dark = false;
    // Resolving a look adjusts every colour for contrast; views ask for them on every paint.
    mutable std::optional<LookColors> m_colors;
    mutable QHash<QString, QColor> m_calendarColors; // by "#RRGGBB", "" for none
    QList<QPointer<QWidget>> m_windows;
};

} // namespace tarvel
