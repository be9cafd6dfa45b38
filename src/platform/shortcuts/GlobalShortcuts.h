#pragma once

#include "platform/shortcuts/ShortcutBackend.h"
#include "platform/shortcuts/ShortcutStorage.h"

#include <QHash>
#include <QKeyCombination>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tarvel {

// Named global shortcuts with defaults and key-up handlers. The user's choice is kept in
// the storage under the shortcut's name: the key combination's portable text
// ("Ctrl+Alt+C"), or an empty text when the user cleared it.
class GlobalShortcuts final : public QObject {
    Q_OBJECT
public:
    GlobalShortcuts(std::unique_ptr<ShortcutBackend> backend, ShortcutStorage &storage,
                    QObject *parent = nullptr);
    ~GlobalShortcuts() override;

    // Creates a named shortcut; the stored choice wins over the default.
    void define(const QString &name, std::optional<QKeyCombination> defaultKeys);
    // Runs on the main thread each time the name's keys go up.
    void onKeyUp(const QString &name, std::function<void()> handler);
    // Runs when the name's keys go down, where the desktop tells (X11), before any key
    // typed after them reaches a window: to hold on to those keys.
    void onKeyDown(const QString &name, std::function<void()> handler);

    [[nodiscard]] std::optional<QKeyCombination> shortcut(const QString &name) const;
    // Stores and binds the user's choice; none clears the shortcut.
    void setShortcut(const QString &name, std::optional<QKeyCombination> keys);

    // While a recorder listens, the shortcuts' keys go to it and run no handler.
    void setRecording(bool recording) { m_recording = recording; }
    [[nodiscard]] bool isRecording() const { return m_recording; }

    [[nodiscard]] bool isAvailable() const { return m_backend->isAvailable(); }
    // Why the name's keys could not be bound (another program holds them); empty if bound.
    [[nodiscard]] QString problem(const QString &name) const { return m_problems.value(name); }

    // "Ctrl+Alt+C": the desktop's names of the keys.
    [[nodiscard]] static QString displayText(QKeyCombination keys);
    // The stored form and back; none for a text that names no key.
    [[nodiscard]] static QString storedText(std::optional<QKeyCombination> keys);
    [[nodiscard]] static std::optional<QKeyCombination> fromStoredText(const QString &text);

Q_SIGNALS:
    void shortcutChanged(const QString &name);
    void problemChanged(const QString &name);
    void availabilityChanged(bool available);

private:
    void setProblem(const QString &name, const QString &problem);

    std::unique_ptr<ShortcutBackend> m_backend;
    ShortcutStorage &m_storage;
    QHash<QString, std::optional<QKeyCombination>> m_shortcuts;
    QHash<QString, QList<std::function<void()>>> m_handlers;
    QHash<QString, QList<std::function<void()>>> m_downHandlers;
    QHash<QString, QString> m_problems;
    bool m_recording = false;
};

} // namespace tarvel
