#pragma once

#include "platform/display/X11Desktop.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace tarvel {

// Notices left and right button presses anywhere on the screen, also in other
// applications' windows and on the desktop, which take no keyboard focus and so never
// deactivate the panel. On X11 the server reports every press as an XInput 2 raw event,
// without a grab that would swallow it, so the watch costs nothing until a click. A server
// without XInput 2 has the pointer's buttons sampled instead; a press is then a button
// found down that was up at the last sample. Does nothing on other platforms.
class OutsideClickWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    using InsideTest = std::function<bool(QPoint globalPosition)>;

    // Short enough that no ordinary click (80 ms and more) falls between two samples.
    static constexpr std::chrono::milliseconds kSampleInterval{25};

    explicit OutsideClickWatch(InsideTest inside, QObject *parent = nullptr);
    ~OutsideClickWatch() override;
    Q_DISABLE_COPY_MOVE(OutsideClickWatch)

    // A button already held when the watch starts is no new press.
    void start();
    void stop();
    [[nodiscard]] bool isActive() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void pressedOutside();

private:
    void sample();
    // A press outside, reported a turn of the loop after it came.
    void pressed();

    InsideTest m_inside;
    QTimer *m_timer = nullptr; // child
    X11Desktop::PointerButtons m_last;
    std::optional<int> m_rawOpcode; // while raw presses are selected
};

} // namespace tarvel
