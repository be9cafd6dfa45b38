#pragma once

#include "shell/X11Desktop.h"

#include <QObject>
#include <QPoint>

#include <chrono>
#include <functional>

class QTimer;

namespace tarvel {

// Notices left and right button presses anywhere on the screen, also in other
// applications' windows and on the desktop, which take no keyboard focus and so never
// deactivate the panel. X11 gives a client no way to see other clients' clicks short of
// grabbing the pointer (which would swallow them), so the watch samples the pointer's
// buttons while it runs; a press is a button found down that was up at the last sample.
// Does nothing on other platforms.
class OutsideClickWatch final : public QObject {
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

signals:
    void pressedOutside();

private:
    void sample();

    InsideTest m_inside;
    QTimer *m_timer = nullptr; // child
    X11Desktop::PointerButtons m_last;
};

} // namespace tarvel
