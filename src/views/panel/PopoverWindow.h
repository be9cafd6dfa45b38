#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QBoxLayout;

namespace tarvel {

// The window an agenda row's pop-up lives in: frameless, on top, with its arrow painted
// toward the row. It is made with a widget of the panel as its parent, so the panel's
// closing rules count it as the panel's own. It asks to be closed (dismissed) when it
// loses the keyboard to another window or Escape is pressed; the owner decides. It follows
// its content's size (the details turning into the taller edit form), staying beside the row.
class PopoverWindow final : public QWidget {
    Q_OBJECT
public:
    // The window edge that carries the arrow: the one facing the row.
    enum class ArrowEdge { right, left };

    struct Placement {
        QRect frame;
        ArrowEdge edge = ArrowEdge::right;
        int arrowCentre = 0; // along the arrow's edge, from the window's top
        friend bool operator==(const Placement &, const Placement &) = default;
    };

    static constexpr int kArrowDepth = 8;
    static constexpr int kArrowWidth = 16;
    static constexpr int kCornerRadius = 10;
    // The empty page shown until a content is given.
    static constexpr QSize kEmptyContentSize{300, 200};

    explicit PopoverWindow(QWidget *parent);

    // Hosts the content, replacing (and deleting) the one before.
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }

    // Beside the anchor (global coordinates): to its left, the arrow on the anchor's leading
    // edge, or to its right where the left has no room; kept inside the area.
    [[nodiscard]] static Placement place(QSize size, const QRect &anchor, const QRect &area);
    // Shows (or moves) the window beside the anchor and takes the keyboard.
    void present(const QRect &anchor, const QRect &area);
    [[nodiscard]] const Placement &placement() const { return m_placement; }

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] QSize windowSize() const;
    [[nodiscard]] QRect bodyRect() const;
    void setPlacement(const Placement &placement);
    void updateShape();

    QBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_content;
    Placement m_placement;
    // Where it was last presented, to place it again when its size changes.
    QRect m_anchor;
    QRect m_area;
    bool m_wasActive = false;
};

} // namespace tarvel
