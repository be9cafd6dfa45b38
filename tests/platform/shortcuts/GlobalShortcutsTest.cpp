/*
 * Drives GlobalShortcuts between two fakes: a storage map that stands for the user's saved choices
 * and a backend that records binds and emits key signals on demand. A test puts a choice in the
 * storage, calls define() with a default, then checks both the answer of shortcut() and what
 * reached the backend. The storage belongs to the fixture, so a second GlobalShortcuts made in the
 * same test sees what the first one saved.
 */
#include "platform/shortcuts/GlobalShortcuts.h"

#include <QHash>
#include <gtest/gtest.h>

#include "FakeShortcutBackend.h"
#include "MapStorage.h"

namespace tarvel {
namespace {

using test::FakeBackend;
using test::MapStorage;

const QKeyCombination kCtrlAltC = Qt::CTRL | Qt::ALT | Qt::Key_C;
const QString kToggle = QStringLiteral("togglePanel");

class GlobalShortcutsTest : public ::testing::Test {
protected:
    std::unique_ptr<GlobalShortcuts> make() {
        auto backend = std::make_unique<FakeBackend>();
        // Ownership moves into GlobalShortcuts on the next line, so the raw pointer is kept for
        // the test's use. It points at the newest backend only: a second make() redirects it, and
        // it dangles once that GlobalShortcuts is gone.
        m_backend = backend.get();
        return std::make_unique<GlobalShortcuts>(std::move(backend), m_storage);
    }
    MapStorage m_storage;
    FakeBackend *m_backend = nullptr;
};

struct StoredCase {
    const char *name;
    // No value means that nothing was saved and the default applies; an empty string is a saved
    // choice of no shortcut.
    std::optional<QString> stored;
    std::optional<QKeyCombination> expected;
};
const StoredCase kStoredCases[] = {
    {"NothingStoredGivesTheDefault", std::nullopt, kCtrlAltC},
    {"StoredChoiceWins", QStringLiteral("Ctrl+Shift+K"), Qt::CTRL | Qt::SHIFT | Qt::Key_K},
    {"EmptyMeansCleared", QStringLiteral(""), std::nullopt},
    {"UnreadableGivesTheDefault", QStringLiteral("Ctrl+Banana"), kCtrlAltC},
    {"TwoChordsAreNotAShortcut", QStringLiteral("Ctrl+A, Ctrl+B"), kCtrlAltC},
};
class GlobalShortcutsStored : public GlobalShortcutsTest,
                              public ::testing::WithParamInterface<StoredCase> {};
TEST_P(GlobalShortcutsStored, DefineReadsTheStoredChoice) {
    // The storage has to be filled before define(), which is the call that reads it.
    if (GetParam().stored) m_storage.values.insert(kToggle, *GetParam().stored);
    auto shortcuts = make();
    shortcuts->define(kToggle, kCtrlAltC);
    EXPECT_EQ(shortcuts->shortcut(kToggle), GetParam().expected);
    EXPECT_EQ(m_backend->bound.value(kToggle), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, GlobalShortcutsStored, ::testing::ValuesIn(kStoredCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GlobalShortcutsTest, SetShortcutStoresRebindsAndNotifiesOnce) {
    auto shortcuts = make();
    shortcuts->define(kToggle, kCtrlAltC);
    QStringList changed;
    QObject::connect(shortcuts.get(), &GlobalShortcuts::shortcutChanged,
                     [&](const QString &name) { changed.append(name); });

    shortcuts->setShortcut(kToggle, std::nullopt);
    EXPECT_EQ(m_storage.values.value(kToggle), QString());
    EXPECT_EQ(m_backend->bound.value(kToggle), std::nullopt);
    EXPECT_EQ(shortcuts->shortcut(kToggle), std::nullopt);

    // Setting the value already held must neither bind again nor notify: the bind count stays the
    // same and the list of changes still has its single entry.
    const int binds = m_backend->binds;
    shortcuts->setShortcut(kToggle, std::nullopt);
    EXPECT_EQ(m_backend->binds, binds);
    EXPECT_EQ(changed, QStringList{kToggle});

    shortcuts->setShortcut(kToggle, Qt::META | Qt::Key_Space);
    EXPECT_EQ(m_storage.values.value(kToggle), QStringLiteral("Meta+Space"));
    // The new object shares only m_storage with the first, so Meta+Space can come from nowhere but
    // the saved text, and it wins over the default passed to define().
    auto reloaded = make();
    reloaded->define(kToggle, kCtrlAltC);
    EXPECT_EQ(reloaded->shortcut(kToggle), Qt::META | Qt::Key_Space);
}

TEST_F(GlobalShortcutsTest, KeyUpRunsTheHandlersOfThatNameOnly) {
    auto shortcuts = make();
    shortcuts->define(kToggle, kCtrlAltC);
    shortcuts->define(QStringLiteral("joinNextCall"), Qt::CTRL | Qt::ALT | Qt::Key_J);
    int toggles = 0;
    int joins = 0;
    shortcuts->onKeyUp(kToggle, [&] { ++toggles; });
    shortcuts->onKeyUp(QStringLiteral("joinNextCall"), [&] { ++joins; });
    // On the fake, press() emits released, which is the key-up signal; keyDown() emits pressed.
    m_backend->press(kToggle);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(joins, 0);
}

TEST_F(GlobalShortcutsTest, KeyDownRunsItsHandlersExceptWhileRecording) {
    auto shortcuts = make();
    shortcuts->define(kToggle, kCtrlAltC);
    int downs = 0;
    int ups = 0;
    shortcuts->onKeyDown(kToggle, [&] { ++downs; });
    shortcuts->onKeyUp(kToggle, [&] { ++ups; });
    m_backend->keyDown(kToggle);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    // The count stays at 1 after this: a key-down that arrives while recording is on runs no
    // handler.
    shortcuts->setRecording(true);
    m_backend->keyDown(kToggle);
    EXPECT_EQ(downs, 1);
}

TEST_F(GlobalShortcutsTest, AFailedBindIsAProblemUntilTheShortcutChanges) {
    auto shortcuts = make();
    shortcuts->define(kToggle, kCtrlAltC);
    m_backend->refuse(kToggle);
    EXPECT_EQ(shortcuts->problem(kToggle), QStringLiteral("taken"));
    shortcuts->setShortcut(kToggle, Qt::CTRL | Qt::ALT | Qt::Key_K);
    EXPECT_TRUE(shortcuts->problem(kToggle).isEmpty());
}

struct DisplayCase {
    QKeyCombination keys;
    const char *text;
};
class GlobalShortcutsDisplay : public ::testing::TestWithParam<DisplayCase> {};
TEST_P(GlobalShortcutsDisplay, NamesTheLinuxKeys) {
    // Qt's Meta modifier is shown as Super, so Meta+Shift+F5 reads "Super+Shift+F5".
    EXPECT_EQ(GlobalShortcuts::displayText(GetParam().keys).toStdString(), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalShortcutsDisplay,
    ::testing::Values(DisplayCase{kCtrlAltC, "Ctrl+Alt+C"},
                      DisplayCase{Qt::CTRL | Qt::ALT | Qt::Key_J, "Ctrl+Alt+J"},
                      DisplayCase{Qt::META | Qt::SHIFT | Qt::Key_F5, "Super+Shift+F5"}));

} // namespace
} // namespace tarvel
