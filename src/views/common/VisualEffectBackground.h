#pragma once

#include <QWidget>

namespace tarvel {

// The see-through layer under a translucent panel background. Linux has no blur view a
// client can place; this layer only keeps the desktop visible through the window, and a
// compositor that blurs behind translucent windows does the rest.
class VisualEffectBackground final : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectBackground(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarvel
