#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace tarvel {

// Keeps the keys typed while a window is on its way to the screen: from the opening
// shortcut's key-down until the window has the keyboard, the keyboard is held (X11 grab)
// and every key goes to that window in the order typed, as if it had had the keyboard
// all along. Nothing happens off X11. Main thread only.
class KeyboardHold final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Never longer than this: a window that does not come leaves the keyboard free again.
    static constexpr int kLongestMs = 1500;

    explicit KeyboardHold(QObject *parent = nullptr);
    ~KeyboardHold() override;
    Q_DISABLE_COPY_MOVE(KeyboardHold)

    // Holds the keyboard for the window; it lets go once the window is active or hidden.
    void start(QWidget *window);
    void stop();
    [[nodiscard]] bool isHolding() const { return m_window != nullptr; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    // Held keys are sent on to this window until the end mark comes back: keys typed
    // before the keyboard was let go may still be on their way.
    quint32 m_windowId = 0;
    quint32 m_root = 0;
    quint32 m_endMark = 0; // the atom of the client message that marks the end
    QTimer m_timeout;
};

} // namespace tarvel
