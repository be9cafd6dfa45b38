#include "platform/display/OutsideClickWatch.h"

#include <QCoreApplication>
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

OutsideClickWatch::~OutsideClickWatch() {
    stop();
}

void OutsideClickWatch::start() {
    if (isActive()) return;
    m_rawOpcode = X11Desktop::selectRawButtonPresses(true);
    if (m_rawOpcode) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        return;
    }
    const std::optional<X11Desktop::PointerButtons> buttons = X11Desktop::pointerButtons();
    if (!buttons) return;
    m_last = *buttons;
    m_timer->start();
}

void OutsideClickWatch::stop() {
    m_timer->stop();
    if (!m_rawOpcode) return;
    m_rawOpcode.reset();
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    (void)X11Desktop::selectRawButtonPresses(false);
}

bool OutsideClickWatch::isActive() const {
    return m_rawOpcode.has_value() || m_timer->isActive();
}

bool OutsideClickWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (!m_rawOpcode || eventType != "xcb_generic_event_t") return false;
    const std::optional<int> button = X11Desktop::rawPressButton(message, *m_rawOpcode);
    // Raw events carry unmapped buttons: 1 and 3 are left and right, also swapped.
    // Where the press landed is judged now, while the windows stand as they were pressed:
    // the same press reaches a menu, whose release closes it before the loop turns again.
    if ((button == 1 || button == 3) && !(m_inside && m_inside(QCursor::pos()))) {
        // Closing the panel from inside the platform's event handling could destroy the
        // window it is working on; the loop's next turn is soon enough.
        QMetaObject::invokeMethod(this, &OutsideClickWatch::pressed, Qt::QueuedConnection);
    }
    return false;
}

void OutsideClickWatch::pressed() {
    if (isActive()) emit pressedOutside();
}

void OutsideClickWatch::sample() {
    const std::optional<X11Desktop::PointerButtons> buttons = X11Desktop::pointerButtons();
    if (!buttons) return;
    const bool pressed = (buttons->left && !m_last.left) || (buttons->right && !m_last.right);
    m_last = *buttons;
    if (pressed && !(m_inside && m_inside(QCursor::pos()))) emit pressedOutside();
}

} // namespace tarvel
