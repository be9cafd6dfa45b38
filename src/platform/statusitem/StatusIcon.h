#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tarvel {

// A template image of the status item: a shape with no colour of its own, which the item
// colours to suit the tray. Kept as a vector, so that every size a tray asks for is drawn
// sharp and a host that recolours symbolic icons can be handed the shape itself.
class StatusIcon {
public:
    StatusIcon() = default;
    // `name` tells shapes apart and names the shape's file ("tarvel-day-28"): letters,
    // digits and "-" only. `shape` lies in the rectangle (0, 0, size), in points.
    StatusIcon(QString name, QSizeF size, QPainterPath shape, QString description);

    [[nodiscard]] bool isNull() const { return m_shape.isEmpty(); }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] QSizeF size() const { return m_size; }
    [[nodiscard]] const QPainterPath &shape() const { return m_shape; }
    [[nodiscard]] const QString &description() const { return m_description; }

    // A square of `pixels` with the shape centred in it, in the tint, ringed in black or
    // white, whichever stands out more from the tint. Without a tint light with a dark
    // ring: the tray's colour is unknown, and that reads on dark and light trays alike.
    [[nodiscard]] QImage image(int pixels, std::optional<QColor> tint = std::nullopt) const;
    // The shape alone in black, placed in the square exactly as image() places it.
    [[nodiscard]] QImage mask(int pixels) const;
    // The shape as a symbolic SVG icon: hosts that recolour symbolic icons (by the
    // "-symbolic" name, or by the colour-scheme class) draw it in their text colour; a
    // host that does not draws it mid grey, readable on light and dark trays.
    [[nodiscard]] QByteArray symbolicSvg() const;

    friend bool operator==(const StatusIcon &, const StatusIcon &) = default;

private:
    QString m_name;
    QSizeF m_size;
    QPainterPath m_shape;
    QString m_description;
};

} // namespace tarvel
