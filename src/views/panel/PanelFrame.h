#pragma once

#include <QWidget>

namespace tarvel {

// The panel's rounded edge, laid over everything in it: cuts the corners out of what is
// drawn beneath (where the window lets the desktop through), then strokes the hairline
// border inside the edge.
class PanelFrame final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 14;
    static constexpr qreal kBorderWidth = 0.5;

    explicit PanelFrame(QWidget *parent = nullptr);

    // Off on an opaque window, whose cut corners would show black.
    void setCutsCorners(bool cuts);
    [[nodiscard]] bool cutsCorners() const { return m_cutsCorners; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_cutsCorners = true;
};

} // namespace tarvel
