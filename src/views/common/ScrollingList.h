#pragma once

#include <QAbstractScrollArea>
#include <QRectF>
#include <QSizeF>

#include <chrono>

class QPainter;
class QTimer;
class QVariantAnimation;
class QWheelEvent;

namespace tarvel {

class ViewLook;

// What the panel's lists of painted rows (the agenda, the search results) scroll with: the
// eased scroll that brings a row into view, steps of the wheel, and the thin indicator drawn
// over the rows for a moment while the list moves.
class ScrollingList : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A wheel notch moves three steps.
    static constexpr int kScrollStep = 16;
    static constexpr int kWheelStepsPerNotch = 3;
    static constexpr qreal kIndicatorWidth = 5;
    static constexpr qreal kIndicatorInset = 2;
    static constexpr qreal kIndicatorMinLength = 24;
    static constexpr qreal kIndicatorOpacity = 0.35;
    static constexpr std::chrono::milliseconds kIndicatorShownFor{1000};

    [[nodiscard]] int scrollOffset() const;
    // Whether an eased scroll is still running.
    [[nodiscard]] bool isEasing() const;
    // Where the indicator lies over a viewport of this size on content of this height,
    // scrolled by `offset`.
    [[nodiscard]] static QRectF indicatorRect(QSizeF viewport, qreal contentHeight, qreal offset);

protected:
    ScrollingList(std::chrono::milliseconds easeDuration, QWidget *parent);

    // Eases the offset to `target`, kept within the range; stops a running ease first.
    void easeTo(int target);
    void stopEasing();
    // Shows the indicator for a while, when the content is taller than the view.
    void flashIndicator(qreal contentHeight);
    void paintIndicator(QPainter &painter, const ViewLook &look, qreal contentHeight) const;
    // Stops an ease and moves by the wheel's pixels, or by steps for each notch.
    void wheelEvent(QWheelEvent *event) override;

private:
    QVariantAnimation *m_ease = nullptr; // child
    QTimer *m_indicatorTimer = nullptr;  // child
    bool m_indicatorShown = false;
};

} // namespace tarvel
