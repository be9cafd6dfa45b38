#pragma once

#include "core/look/Theme.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace tarvel {

class ViewLook;

// One symbol in a colour resolved each time it is drawn, centred in its box.
class SymbolWidget final : public QWidget {
public:
    using Color = std::function<QColor(const ViewLook &)>;

    // In one of the look's colours; `width` 0 makes the box square.
    SymbolWidget(QString name, qreal size, Theme::Picker picker, QWidget *parent, int width = 0);
    SymbolWidget(QString name, qreal size, Color color, QWidget *parent, int width = 0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_size;
    Color m_color;
};

// A rounded bar in a colour worked out when drawn, such as a calendar's colour beside a title.
class ColorBar final : public QWidget {
public:
    ColorBar(std::function<QColor()> color, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_color;
};

} // namespace tarvel
