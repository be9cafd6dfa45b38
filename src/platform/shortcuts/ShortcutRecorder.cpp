/*
 * Lets the user type a new shortcut into a button and hands it to GlobalShortcuts. A click starts
 * recording, which grabs the keyboard; eventFilter() then collects the keys, and the release of
 * the main key calls record(). Refusal may come during the binding or later, through
 * problemChanged, so the replaced keys are kept in m_replaced and put back when it does. The
 * field's text is computed afresh from the recording state and the current shortcut at each
 * refresh(). The GlobalShortcuts object must outlive the widget.
 */
#include "platform/shortcuts/ShortcutRecorder.h"

#include "platform/shortcuts/GlobalShortcuts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvel {

namespace {

// Masking with these drops flags such as the keypad's, which would otherwise become part of the
// stored keys.
constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// AltGr counts as Alt, and Super and Hyper as Qt's Meta. None means that the key adds no modifier
// flag.
std::optional<Qt::KeyboardModifier> modifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return Qt::MetaModifier;
    default:
        return std::nullopt;
    }
}

bool isModifierKey(int key) {
    // The lock keys add no flag here, but they cannot be the main key of a shortcut either.
    return modifierOfKey(key).has_value() || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(GlobalShortcuts &shortcuts, QString name, QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
    , m_name(std::move(name)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_field = new QPushButton(this);
    m_field->setMinimumWidth(150);
    m_field->setFocusPolicy(Qt::StrongFocus);
    // Key events of the field pass through eventFilter() first, so the button does not act on keys
    // typed while recording.
    m_field->installEventFilter(this);
    m_clear = new QToolButton(this);
    m_clear->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(tr("Clear"));
    m_clear->setAccessibleName(tr("Clear shortcut"));
    row->addWidget(m_field);
    row->addWidget(m_clear);
    row->addStretch();
    column->addLayout(row);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_messageLabel->setPalette(palette);
    m_messageLabel->hide();
    column->addWidget(m_messageLabel);

    connect(m_field, &QPushButton::clicked, this, [this] {
        if (m_recording)
            cancelRecording();
        else
            startRecording();
    });
    connect(m_clear, &QToolButton::clicked, this, &ShortcutRecorder::clearShortcut);
    connect(&m_shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](const QString &name) {
        if (name == m_name) refresh();
    });
    connect(&m_shortcuts, &GlobalShortcuts::problemChanged, this, [this](const QString &name) {
        if (name != m_name || !m_replaced) return;
        const QString problem = m_shortcuts.problem(name);
        // Setting new keys first clears an old problem, which also lands here; m_replaced must
        // survive that for a refusal still to come.
        if (problem.isEmpty()) return;
        // Read before the old keys are put back, since the message names the refused ones.
        const auto refused = m_shortcuts.shortcut(name);
        const std::optional<QKeyCombination> old = *m_replaced;
        // Reset before setShortcut(), which can emit problemChanged again; otherwise a refusal of
        // the old keys would start another restore.
        m_replaced.reset();
        m_shortcuts.setShortcut(name, old);
        setMessage(refused ? GlobalShortcuts::displayText(*refused) + QStringLiteral(": ") + problem
                           : problem);
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
    // The flag lives in the shared GlobalShortcuts; left on, it would keep all shortcut handlers
    // silent after this widget is gone.
    if (m_recording) m_shortcuts.setRecording(false);
}

QString ShortcutRecorder::fieldText() const {
    if (m_recording) {
        if (m_heldModifiers == Qt::NoModifier) return tr("Type Shortcut");
        // The held modifiers, then an ellipsis for the key still to come.
        QString held = GlobalShortcuts::displayText(QKeyCombination(m_heldModifiers, Qt::Key_A));
        // Key_A only fills the place of the missing key: with Ctrl and Alt held, "Ctrl+Alt+A"
        // loses its last letter and the field shows "Ctrl+Alt+…".
        held.chop(1);
        return held + u'…';
    }
    const auto keys = m_shortcuts.shortcut(m_name);
    return keys ? GlobalShortcuts::displayText(*keys) : tr("Record Shortcut");
}

// Shift alone is not enough, since Shift+A is ordinary typing: Shift+A is refused, Ctrl+Shift+A
// and a bare F5 are accepted.
bool ShortcutRecorder::isAcceptable(QKeyCombination keys) {
    const int key = keys.key();
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key)) return false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return true;
    return keys.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

void ShortcutRecorder::startRecording() {
    if (m_recording) return;
    m_recording = true;
    m_heldModifiers = Qt::NoModifier;
    m_pressed.reset();
    m_shortcuts.setRecording(true);
    m_field->setFocus(Qt::OtherFocusReason);
    // An active grab also takes the keys of the global shortcuts, so they can be recorded.
    m_field->grabKeyboard();
    refresh();
}

// Does nothing when not recording, so callers need not check. It leaves the field's text alone;
// callers refresh() afterwards.
void ShortcutRecorder::stopRecording() {
    if (!m_recording) return;
    m_recording = false;
    m_field->releaseKeyboard();
    m_shortcuts.setRecording(false);
    m_heldModifiers = Qt::NoModifier;
    m_pressed.reset();
}

void ShortcutRecorder::cancelRecording() {
    stopRecording();
    refresh();
}

void ShortcutRecorder::clearShortcut() {
    stopRecording();
    // Without this, a problem reported after clearing would bring the replaced keys back.
    m_replaced.reset();
    setMessage({});
    m_shortcuts.setShortcut(m_name, std::nullopt);
    refresh();
}

// The keys come by value because the caller passes the content of m_pressed, which stopRecording()
// resets.
void ShortcutRecorder::record(QKeyCombination keys) {
    stopRecording();
    if (!isAcceptable(keys)) {
        setMessage(tr("Use Ctrl, Alt or Super with a key, or a function key."));
        refresh();
        return;
    }
    // The message is cleared and m_replaced set before the new keys are bound: a backend may
    // refuse them inside setShortcut(), and the handler then needs the old keys and writes its own
    // message.
    setMessage({});
    m_replaced = m_shortcuts.shortcut(m_name);
    m_shortcuts.setShortcut(m_name, keys);
    refresh();
}

void ShortcutRecorder::setMessage(const QString &message) {
    m_message = message;
    m_messageLabel->setText(message);
    m_messageLabel->setVisible(!message.isEmpty());
}

void ShortcutRecorder::refresh() {
    m_field->setText(fieldText());
    m_field->setAccessibleName(fieldText());
    // Hidden during recording and when there is nothing to clear.
    m_clear->setVisible(!m_recording && m_shortcuts.shortcut(m_name).has_value());
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_field || !m_recording) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // While recording, no shortcut of the window may take the keys.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & kShortcutModifiers;
        if (const auto modifier = modifierOfKey(key->key())) {
            // The event's modifiers may not yet include the key being pressed, so its own flag is
            // added.
            m_heldModifiers = modifiers | *modifier;
            refresh();
            return true;
        }
        if (isModifierKey(key->key()) || key->isAutoRepeat()) return true;
        // Escape, Backspace and Delete act as commands only without modifiers; Ctrl+Backspace, for
        // example, can be recorded.
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            cancelRecording();
            return true;
        }
        if (modifiers == Qt::NoModifier &&
            (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
            clearShortcut();
            return true;
        }
        // Remembered here and recorded on release, with the modifiers as they were at the press:
        // letting go of Ctrl before C still records Ctrl+C. Another key pressed meanwhile takes
        // its place.
        m_pressed = QKeyCombination(modifiers, Qt::Key(key->key()));
        return true;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat()) return true;
        if (m_pressed && key->key() == m_pressed->key()) {
            record(*m_pressed);
            return true;
        }
        if (const auto modifier = modifierOfKey(key->key())) {
            // Changes only the text shown while recording; the combination in m_pressed keeps its
            // modifiers.
            m_heldModifiers &= ~Qt::KeyboardModifiers(*modifier);
            refresh();
        }
        return true;
    }
    case QEvent::FocusOut:
        cancelRecording();
        // Not swallowed, so that the button still handles its own loss of focus.
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace tarvel
