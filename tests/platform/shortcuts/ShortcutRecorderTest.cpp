/*
 * Drives a ShortcutRecorder widget with synthetic Qt key events and checks what it records,
 * refuses and shows. Each test starts with one shortcut defined in GlobalShortcuts, which talks to
 * a FakeBackend in place of the desktop and saves into a MapStorage. Key events go to the
 * recorder's focus widget, and the outcome is then read from all four places: recorder text,
 * shortcut, backend and storage.
 */
#include "platform/shortcuts/ShortcutRecorder.h"

#include "platform/shortcuts/GlobalShortcuts.h"

#include "FakeShortcutBackend.h"
#include "MapStorage.h"
#include "QtTestPrinters.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::FakeBackend;
using test::MapStorage;

const QString kToggle = QStringLiteral("togglePanel");
const QKeyCombination kCtrlAltC = Qt::CTRL | Qt::ALT | Qt::Key_C;

class ShortcutRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<FakeBackend>();
        // The raw pointer must be taken before the move in the next statement, which hands
        // ownership to GlobalShortcuts.
        m_backend = backend.get();
        m_shortcuts = std::make_unique<GlobalShortcuts>(std::move(backend), m_storage);
        m_shortcuts->define(kToggle, kCtrlAltC);
        m_recorder = std::make_unique<ShortcutRecorder>(*m_shortcuts, kToggle);
        m_recorder->show();
    }

    // QWidget::focusWidget() names the child that last asked for focus even when the window is not
    // active, so the tests don't depend on a window manager activating it.
    QWidget *field() const { return m_recorder->focusWidget(); }

    // Holds the modifiers down one by one, presses and releases the key, then lets go of
    // the modifiers in the same order, as fingers do.
    void type(Qt::KeyboardModifiers modifiers, Qt::Key key) {
        QWidget *target = field();
        // A fatal assertion leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_NE(target, nullptr);
        // Each press carries the modifiers that were down before it. For Ctrl+Alt+X, Control goes
        // out with none, Alt with Ctrl and X with both; on the way up, Control's release carries
        // Alt and Alt's release carries none.
        Qt::KeyboardModifiers held;
        const std::pair<Qt::KeyboardModifier, Qt::Key> keys[] = {
            {Qt::ControlModifier, Qt::Key_Control},
            {Qt::AltModifier, Qt::Key_Alt},
            {Qt::ShiftModifier, Qt::Key_Shift},
            {Qt::MetaModifier, Qt::Key_Meta},
        };
        for (const auto &[modifier, modifierKey] : keys) {
            if (!(modifiers & modifier)) continue;
            QTest::keyPress(target, modifierKey, held);
            held |= modifier;
        }
        QTest::keyPress(target, key, held);
        QTest::keyRelease(target, key, held);
        for (const auto &[modifier, modifierKey] : keys) {
            if (!(modifiers & modifier)) continue;
            held &= ~Qt::KeyboardModifiers(modifier);
            QTest::keyRelease(target, modifierKey, held);
        }
    }

    // Declaration order matters for teardown: the recorder goes first, then the GlobalShortcuts it
    // refers to, and the storage last.
    MapStorage m_storage;
    // Not owned; valid as long as m_shortcuts lives.
    FakeBackend *m_backend = nullptr;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<ShortcutRecorder> m_recorder;
};

TEST_F(ShortcutRecorderTest, RecordsTheCombinationWhenItsKeyGoesUp) {
    EXPECT_EQ(m_recorder->fieldText(), QStringLiteral("Ctrl+Alt+C"));
    m_recorder->startRecording();
    EXPECT_EQ(m_recorder->fieldText(), QStringLiteral("Type Shortcut"));

    QTest::keyPress(field(), Qt::Key_Control);
    QTest::keyPress(field(), Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(m_recorder->fieldText(), QStringLiteral("Ctrl+Shift+…"));
    QTest::keyPress(field(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Not yet: the key is still down.
    EXPECT_TRUE(m_recorder->isRecording());
    EXPECT_EQ(m_shortcuts->shortcut(kToggle), kCtrlAltC);
    QTest::keyRelease(field(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_shortcuts->shortcut(kToggle), Qt::CTRL | Qt::SHIFT | Qt::Key_K);
    EXPECT_EQ(m_storage.values.value(kToggle), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(m_recorder->fieldText(), QStringLiteral("Ctrl+Shift+K"));
}

TEST_F(ShortcutRecorderTest, EscapeCancelsAndBackspaceClears) {
    m_recorder->startRecording();
    type(Qt::NoModifier, Qt::Key_Escape);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_shortcuts->shortcut(kToggle), kCtrlAltC);

    m_recorder->startRecording();
    type(Qt::NoModifier, Qt::Key_Backspace);
    EXPECT_FALSE(m_recorder->isRecording());
    // Clearing is a choice of its own: the shortcut becomes nullopt instead of falling back to the
    // default given to define().
    EXPECT_EQ(m_shortcuts->shortcut(kToggle), std::nullopt);
    EXPECT_EQ(m_storage.values.value(kToggle), QString());
    EXPECT_EQ(m_recorder->fieldText(), QStringLiteral("Record Shortcut"));
}

TEST_F(ShortcutRecorderTest, ACombinationAnotherProgramHoldsIsRefusedAndTheOldOneKept) {
    m_recorder->startRecording();
    type(Qt::ControlModifier | Qt::AltModifier, Qt::Key_X);
    // The new keys are in force before the backend has answered. Without this check, a recording
    // that never took effect would look like a successful rollback below.
    ASSERT_EQ(m_shortcuts->shortcut(kToggle), Qt::CTRL | Qt::ALT | Qt::Key_X);
    // The desktop answers after a round trip.
    m_backend->refuse(kToggle, QStringLiteral("Another program already uses this shortcut."));

    EXPECT_EQ(m_shortcuts->shortcut(kToggle), kCtrlAltC);
    // The rollback has to reach the backend too, or the old keys would be shown and saved but no
    // longer bound.
    EXPECT_EQ(m_backend->bound.value(kToggle), kCtrlAltC);
    EXPECT_EQ(m_storage.values.value(kToggle), QStringLiteral("Ctrl+Alt+C"));
    EXPECT_EQ(m_recorder->message(),
              QStringLiteral("Ctrl+Alt+X: Another program already uses this shortcut."));
    EXPECT_EQ(m_recorder->fieldText(), QStringLiteral("Ctrl+Alt+C"));

    // The next good recording takes the message away.
    m_recorder->startRecording();
    type(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_Y);
    EXPECT_EQ(m_shortcuts->shortcut(kToggle), Qt::CTRL | Qt::META | Qt::Key_Y);
    EXPECT_TRUE(m_recorder->message().isEmpty());
}

TEST_F(ShortcutRecorderTest, AKeyWithoutCtrlAltOrSuperIsNoShortcut) {
    m_recorder->startRecording();
    // Shift alone doesn't qualify: Shift+A ends the recording, leaves the old shortcut and
    // explains itself in the message.
    type(Qt::ShiftModifier, Qt::Key_A);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_shortcuts->shortcut(kToggle), kCtrlAltC);
    EXPECT_FALSE(m_recorder->message().isEmpty());
    // A function key is acceptable with no modifier at all, while Alt plus the Alt key is refused
    // because its key is itself a modifier.
    EXPECT_TRUE(ShortcutRecorder::isAcceptable(QKeyCombination(Qt::Key_F9)));
    EXPECT_FALSE(ShortcutRecorder::isAcceptable(Qt::ALT | Qt::Key_Alt));
}

TEST_F(ShortcutRecorderTest, TheShortcutsRunNoHandlerWhileRecording) {
    int toggles = 0;
    m_shortcuts->onKeyUp(kToggle, [&] { ++toggles; });
    m_recorder->startRecording();
    // The same backend press is sent twice, so the count can differ only because recording was on
    // the first time and cancelled the second.
    m_backend->press(kToggle);
    EXPECT_EQ(toggles, 0);
    m_recorder->cancelRecording();
    m_backend->press(kToggle);
    EXPECT_EQ(toggles, 1);
}

TEST_F(ShortcutRecorderTest, FollowsAChangeMadeElsewhere) {
    // The change bypasses the recorder, and no event loop turn follows here, so the text must
    // already be right when setShortcut() returns.
    m_shortcuts->setShortcut(kToggle, Qt::ALT | Qt::Key_F2);
    EXPECT_EQ(m_recorder->fieldText(), QStringLiteral("Alt+F2"));
}

} // namespace
} // namespace tarvel
