/*
 * Samples the pointer's buttons on a timer and emits pressedOutside when a left or right button
 * has newly gone down at a position the inside test does not claim.
 */
#include "shell/OutsideClickWatch.h"

#include <QCursor>
#include <QTimer>

namespace tarvel {

OutsideClickWatch::OutsideClickWatch(InsideTest inside, QObject *parent)
    : QObject(parent)
    , m_inside(std::move(inside))
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(kSampleInterval);
    connect(m_timer, &QTimer::timeout, this, &OutsideClickWatch::sample);
}

OutsideClickWatch::~OutsideClickWatch() = default;

void OutsideClickWatch::start() {
    const std::optional<X11Desktop::PointerButtons> buttons = X11Desktop::pointerButtons();
    // Without a reading there is no starting state to compare with, so the timer is not started.
    if (!buttons) return;
    m_last = *buttons;
    m_timer->start();
}

void OutsideClickWatch::stop() {
    m_timer->stop();
}

bool OutsideClickWatch::isActive() const {
    return m_timer->isActive();
}

void OutsideClickWatch::sample() {
    const std::optional<X11Desktop::PointerButtons> buttons = X11Desktop::pointerButtons();
    if (!buttons) return;
    const bool pressed = (buttons->left && !m_last.left) || (buttons->right && !m_last.right);
    // Each sample becomes the next one's baseline, so a held button is reported once.
    m_last = *buttons;
    if (pressed && !(m_inside && m_inside(QCursor::pos()))) emit pressedOutside();
}

} // namespace tarvel
