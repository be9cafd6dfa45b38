#pragma once

#include <QWidget>

namespace tarvel {

class ViewLook;
class VisualEffectBackground;

// The themed background of the panel and its sheets: opaque, or with the see-through
// layer under the background colour at 1 - 0.28 x translucency. Lay content over it.
class PanelBackground final : public QWidget {
    Q_OBJECT
public:
    explicit PanelBackground(QWidget *parent = nullptr);
    explicit PanelBackground(bool solid, QWidget *parent = nullptr);

    [[nodiscard]] bool isSolid() const { return m_solid; }
    void setSolid(bool solid);
    // Not solid, a translucency other than 0, and a window that lets the desktop through
    // (a translucent window, which the panel asks for only where a compositor runs).
    [[nodiscard]] bool isTranslucent() const;

    // For views that draw the background themselves, the see-through layer included.
    static void paint(QPainter &painter, const QRectF &rect, const ViewLook &look,
                      bool translucent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followLook();
    void syncEffect();

    bool m_solid = false;
    VisualEffectBackground *m_effect = nullptr;
    QMetaObject::Connection m_lookConnection;
};

} // namespace tarvel
