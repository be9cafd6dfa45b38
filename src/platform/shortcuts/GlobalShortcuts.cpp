/*
 * Ties named shortcuts to a backend that reports key events by name and to a storage that keeps
 * the user's choice as text. Defining or changing a shortcut records its keys, clears its old
 * problem and then binds it; failures the backend reports end up in setProblem. Presses and
 * releases run the handlers added for that name, unless recording is on.
 */
#include "platform/shortcuts/GlobalShortcuts.h"

#include <QKeySequence>
#include <QLoggingCategory>

namespace tarvel {

Q_LOGGING_CATEGORY(lcShortcuts, "tarvel.shortcuts")

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<ShortcutBackend> backend, ShortcutStorage &storage,
                                 QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_storage(storage) {
    m_backend->setParent(nullptr); // owned by the unique_ptr
    connect(m_backend.get(), &ShortcutBackend::released, this, [this](const QString &name) {
        if (m_recording) return;
        // A copy: a handler may register another one.
        const auto handlers = m_handlers.value(name);
        for (const auto &handler : handlers)
            handler();
    });
    connect(m_backend.get(), &ShortcutBackend::pressed, this, [this](const QString &name) {
        if (m_recording) return;
        const auto handlers = m_downHandlers.value(name);
        for (const auto &handler : handlers)
            handler();
    });
    connect(m_backend.get(), &ShortcutBackend::failed, this, &GlobalShortcuts::setProblem);
    connect(m_backend.get(), &ShortcutBackend::availabilityChanged, this,
            &GlobalShortcuts::availabilityChanged);
}

GlobalShortcuts::~GlobalShortcuts() = default;

void GlobalShortcuts::define(const QString &name, std::optional<QKeyCombination> defaultKeys) {
    std::optional<QKeyCombination> keys = defaultKeys;
    // Nothing stored keeps the default, an empty text means the user cleared the shortcut, and an
    // unreadable one falls back to the default while the stored text stays.
    if (const auto stored = m_storage.value(name)) {
        if (stored->isEmpty())
            keys = std::nullopt;
        else if (const auto parsed = fromStoredText(*stored))
            keys = parsed;
        else
            qCWarning(lcShortcuts) << "ignoring unreadable shortcut" << name << *stored;
    }
    m_shortcuts.insert(name, keys);
    // Before the bind, so that a failure reported during it is not wiped.
    setProblem(name, {});
    m_backend->bind(name, keys);
}

// Handlers add up and run in the order they were added. None can be removed, so what a handler
// captures must outlive this object or its last key event.
void GlobalShortcuts::onKeyUp(const QString &name, std::function<void()> handler) {
    m_handlers[name].append(std::move(handler));
}

void GlobalShortcuts::onKeyDown(const QString &name, std::function<void()> handler) {
    m_downHandlers[name].append(std::move(handler));
}

std::optional<QKeyCombination> GlobalShortcuts::shortcut(const QString &name) const {
    return m_shortcuts.value(name);
}

void GlobalShortcuts::setShortcut(const QString &name, std::optional<QKeyCombination> keys) {
    m_storage.setValue(name, storedText(keys));
    // The choice is stored even when the keys stay the same, so picking the default by hand
    // outlasts a later change of default. The contains check matters because an undefined name
    // also reads as no keys, and clearing it would otherwise return here without a bind.
    if (m_shortcuts.contains(name) && m_shortcuts.value(name) == keys) return;
    m_shortcuts.insert(name, keys);
    setProblem(name, {});
    m_backend->bind(name, keys);
    Q_EMIT shortcutChanged(name);
}

void GlobalShortcuts::setProblem(const QString &name, const QString &problem) {
    // A name without an entry reads as empty, so clearing a problem that is not there emits
    // nothing.
    if (m_problems.value(name) == problem) return;
    if (problem.isEmpty())
        m_problems.remove(name);
    else
        m_problems.insert(name, problem);
    Q_EMIT problemChanged(name);
}

QString GlobalShortcuts::displayText(QKeyCombination keys) {
    // Qt calls the Super key "Meta"; desktops on Linux call it Super.
    QString text = QKeySequence(keys).toString(QKeySequence::PortableText);
    // For display only: "Meta+C" is shown as "Super+C", but the stored text keeps "Meta".
    text.replace(QStringLiteral("Meta+"), QStringLiteral("Super+"));
    return text;
}

QString GlobalShortcuts::storedText(std::optional<QKeyCombination> keys) {
    return keys ? QKeySequence(*keys).toString(QKeySequence::PortableText) : QString();
}

std::optional<QKeyCombination> GlobalShortcuts::fromStoredText(const QString &text) {
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // The count comes first, so sequence[0] is read only when it exists. A chord such as "Ctrl+K,
    // Ctrl+C" counts two and is refused.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown ||
        sequence[0].key() == Qt::Key(0))
        return std::nullopt;
    return sequence[0];
}

} // namespace tarvel
