#pragma once

#include "shell/PanelKeyMap.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tarvel {

// Gives every key-down in one top-level widget's window to a handler before the focused
// field sees it, exactly once. Installed on the application, because a key reaches the
// window twice: first as a shortcut override (sent to the focus widget, so that the
// window's keys beat any shortcut), then as the key press (sent to the window, then on
// to the focus widget and its parents). The handler is asked at the first of these; a
// consumed key is swallowed at every later stage, an unconsumed one passes on untouched.
class PanelKeyFilter final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const PanelKey &)>;

    explicit PanelKeyFilter(QWidget *window, QObject *parent = nullptr);
    ~PanelKeyFilter() override;
    Q_DISABLE_COPY_MOVE(PanelKeyFilter)

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    [[nodiscard]] static PanelKey keyOf(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One key-down asked about, and the stages of it already seen.
    struct Asked {
        const QEvent *override = nullptr;
        const QEvent *press = nullptr;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode = 0;
        quint64 timestamp = 0;
        bool consumed = false;
    };

    [[nodiscard]] bool belongsToWindow(QObject *watched) const;
    [[nodiscard]] bool isPressOfAsked(const QKeyEvent &press) const;
    [[nodiscard]] bool isComposing() const;
    Asked askFresh(const QKeyEvent &event, const QEvent *override, const QEvent *press);

    QPointer<QWidget> m_window;
    Handler m_handler;
    std::optional<Asked> m_asked;
    // The field showing an input method's unfinished text: its keys belong to the input
    // method, so the map must not take Return, Escape or an arrow from under it.
    QPointer<QObject> m_composing;
};

} // namespace tarvel
