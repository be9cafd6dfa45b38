#pragma once

#include <QKeyCombination>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tarvel {

class GlobalShortcuts;

// The shortcut component's recorder for one named shortcut: click it, hold the keys and let
// go, and the combination becomes the shortcut. Escape cancels, Backspace or Delete clears,
// and a combination another program holds is refused with the reason, keeping the old one.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorder(GlobalShortcuts &shortcuts, QString name, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    [[nodiscard]] bool isRecording() const { return m_recording; }
    // What the field shows: the shortcut, "Record Shortcut" when none, "Type Shortcut" while
    // recording (with the modifiers held so far).
    [[nodiscard]] QString fieldText() const;
    // Why the last recorded combination was refused; empty otherwise.
    [[nodiscard]] QString message() const { return m_message; }

    void startRecording();
    void cancelRecording();
    void clearShortcut();

    // Whether a combination can be a global shortcut: a key with Ctrl, Alt or Super, or a
    // function key alone. Shift alone would take a typed character from every program.
    [[nodiscard]] static bool isAcceptable(QKeyCombination keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void record(QKeyCombination keys);
    void setMessage(const QString &message);
    void stopRecording();
    void refresh();

    GlobalShortcuts &m_shortcuts;
    QString m_name;
    QPushButton *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_messageLabel = nullptr;
    bool m_recording = false;
    Qt::KeyboardModifiers m_heldModifiers;
    std::optional<QKeyCombination> m_pressed;
    // The keys the last recording replaced, until the backend has taken the new ones.
    std::optional<std::optional<QKeyCombination>> m_replaced;
    QString m_message;
};

} // namespace tarvel
