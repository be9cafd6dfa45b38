#pragma once

#include "models/PanelKeyMap.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tarvel {

// Gives every key-down in one top-level widget's window, and in the windows it owns (the
// event pop-up; not its menus, whose keys are the menu's), to a handler before the
// focused field sees it, exactly once. Installed on the application, because a key reaches the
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
    // What tells one key-down from another. Qt builds the override and the press of
    // consecutive keys at the same stack address, so an address names no key-down; the
    // event's own data does, down to the server's timestamp.
    struct KeyDown {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode = 0;
        quint32 virtualKey = 0;
        quint64 timestamp = 0;
        bool autoRepeat = false;
        [[nodiscard]] static KeyDown of(const QKeyEvent &event);
        friend bool operator==(const KeyDown &, const KeyDown &) = default;
    };
    struct Asked {
        KeyDown keyDown;
        bool consumed = false;
    };

    [[nodiscard]] bool belongsToWindow(QObject *watched) const;
    [[nodiscard]] bool isOwnedWindow(const QWidget *window) const;
    // The handler's answer for the event's key-down: asked at its first stage, remembered
    // for the later ones.
    bool ask(const QKeyEvent &event);
    [[nodiscard]] bool isComposing() const;

    QPointer<QWidget> m_window;
    Handler m_handler;
    // The server repeats a held key as a release and a press at the same moment; Qt
    // tells them apart only while the press is already queued behind the release.
    struct Release {
        int key = 0;
        quint64 timestamp = 0;
    };
    std::optional<Release> m_lastRelease;
    std::optional<Asked> m_asked;
    // The field showing an input method's unfinished text: its keys belong to the input
    // method, so the map must not take Return, Escape or an arrow from under it.
    QPointer<QObject> m_composing;
};

} // namespace tarvel
