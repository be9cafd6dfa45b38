/*
 * Checks the floating panel's window behaviour against a running X server: its window states, who
 * is asked about a key first, dragging, and which edge stays put on a resize. The fixture puts a
 * widget with a text field into the panel, and present() shows it and waits until that field has
 * the keyboard. Key tests install a handler that records what it is asked and returns whether the
 * key is consumed, then compare that record with the text that reached the field. Input comes
 * either from the X server through X11Test, which needs waits, or from events sent directly to the
 * field, which are handled before the call returns.
 */
#include "app/FloatingPanel.h"

#include "X11TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Letter keysyms equal their Latin-1 characters (0x61 is 'a'), which the overlap test relies on
// when it turns a keysym back into text. Escape and Control lie outside that range and cannot be
// converted that way.
constexpr uint32_t kKeyA = 0x61;
constexpr uint32_t kKeyF = 0x66;
constexpr uint32_t kKeyL = 0x6c;
constexpr uint32_t kKeyN = 0x6e;
constexpr uint32_t kKeyT = 0x74;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kControl = 0xffe3;
constexpr int kLeftButton = 1;

// A view of the panel's size with a text field that has the focus.
class FieldContent final : public QWidget {
public:
    FieldContent()
        : field(new QLineEdit(this)) {
        // The fixed height of 500 is the starting point for the resize tests, which later call
        // setFixedHeight() to make the panel follow.
        setFixedSize(FloatingPanel::kContentWidth, 500);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addStretch();
        setFocusProxy(field);
    }
    QLineEdit *field;
};

// Shared by the plain tests and, through derived classes, by the parameterised ones. Without the
// xcb platform SetUp() skips before content is made, so the pointer stays null and no test body
// runs.
class FloatingPanelX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!X11Test::available()) GTEST_SKIP() << "needs the xcb platform";
        content = new FieldContent;
        panel.setContent(content);
    }

    // Shows the panel with its top edge at y, as the controller does.
    void present(QPoint topLeft) {
        // The anchor names the edge that must not move when the content changes height. For
        // present(QPoint(200, 100)) it is the top edge at 100.
        panel.present(PanelPlacement::Result{topLeft,
                                             {PanelPlacement::Anchor::Edge::top, topLeft.y()},
                                             PanelPlacement::Side::below});
        // Exposure, activation and field focus are awaited in that order, since focus set in a
        // window that is not active yet would not give the field the keyboard.
        ASSERT_TRUE(X11Test::waitFor(
            [&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
        ASSERT_TRUE(X11Test::waitFor([&] { return panel.isActiveWindow(); }));
        content->field->setFocus();
        EXPECT_TRUE(X11Test::waitFor([&] { return content->field->hasFocus(); }));
        // Qt can call the window active a moment before the window manager has handed it
        // the keyboard; a key typed in that moment goes to the window before.
        X11Test::wait(300);
    }

    FloatingPanel panel;
    FieldContent *content = nullptr;
};

TEST_F(FloatingPanelX11Test, IsAToolWindowOnEveryDesktopAboveOthers) {
    present(QPoint(200, 100));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    // Openbox has no sticky state of its own; it honours the all-desktops number and keeps it.
    X11Test::wait(300);
    EXPECT_EQ(X11Test::cardinalProperty(panel.windowHandle(), "_NET_WM_DESKTOP"), 0xFFFFFFFFu);
    const QStringList states = X11Test::atomListProperty(panel.windowHandle(), "_NET_WM_STATE");
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
        << states.join(' ').toStdString();
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    // No compositor on the test server: an opaque panel.
    EXPECT_FALSE(panel.isTranslucent());
}

// The other window has to be active first; otherwise the panel could hold the keyboard without
// having taken it from anything.
TEST_F(FloatingPanelX11Test, TakesTheKeyboardFromAnotherWindowWhenShown) {
    QWidget other;
    other.setGeometry(700, 300, 200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(X11Test::waitFor([&] { return other.isActiveWindow(); }));

    present(QPoint(200, 100));
    EXPECT_EQ(QApplication::activeWindow(), &panel);
    EXPECT_EQ(panel.pos(), QPoint(200, 100));
}

TEST_F(FloatingPanelX11Test, EveryKeyReachesTheHandlerOnceBeforeTheField) {
    QList<PanelKey> seen;
    // Returning true consumes the key. Here "t" and "f" stop at the handler while "a" goes on to
    // the field.
    panel.setKeyHandler([&](const PanelKey &key) {
        seen.append(key);
        return key.baseText == u"t" || key.baseText == u"f";
    });
    int shortcutFired = 0;
    // Bound to the same key that the handler consumes, so it would fire if "t" got past the
    // handler.
    QShortcut shortcut(QKeySequence(Qt::Key_T), &panel);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcutFired; });
    present(QPoint(200, 100));

    X11Test::tapKey(kKeyT); // consumed: neither the field nor the shortcut sees it
    EXPECT_TRUE(X11Test::waitFor([&] { return seen.size() == 1; })) << seen.size();
    X11Test::tapKey(kKeyA); // not consumed: the field types it
    EXPECT_TRUE(X11Test::waitFor([&] { return content->field->text() == QStringLiteral("a"); }))
        << content->field->text().toStdString();
    // Control going down is not reported by itself: four keys are pressed in this test, but the
    // handler sees three, and "f" carries the modifier.
    X11Test::pressKey(kControl);
    X11Test::tapKey(kKeyF);
    X11Test::releaseKey(kControl);
    EXPECT_TRUE(X11Test::waitFor([&] { return seen.size() == 3; })) << seen.size();
    // Leaves time for a second report of the same key to arrive, so that the exact count below
    // would catch a key asked about twice.
    X11Test::wait(100);

    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].baseText, QStringLiteral("t"));
    EXPECT_EQ(seen[1].baseText, QStringLiteral("a"));
    EXPECT_EQ(seen[2].baseText, QStringLiteral("f"));
    EXPECT_EQ(seen[2].modifiers, Qt::ControlModifier);
    EXPECT_EQ(content->field->text(), QStringLiteral("a"));
    EXPECT_EQ(shortcutFired, 0);
}

// One kind of window opened from inside the panel, and whether the panel's handler is asked about
// its keys before the window gets them.
struct OwnedWindowCase {
    const char *name;
    Qt::WindowType type;
    bool handlerFirst;
};
const OwnedWindowCase kOwnedWindowCases[] = {
    {"PopUpBesideARow", Qt::Tool, true}, // the event pop-up
    {"DropDown", Qt::Popup, false},      // a menu or a combo box's list
};
class FloatingPanelOwnedWindowX11Test : public FloatingPanelX11Test,
                                        public ::testing::WithParamInterface<OwnedWindowCase> {};

// Types "t", which the handler would consume, and then "a", which it lets through. Where the
// handler comes first the field ends up with "a"; in a drop-down it gets "ta" and the handler is
// never asked.
TEST_P(FloatingPanelOwnedWindowX11Test, KeysInAWindowOfThePanelReachTheHandlerFirst) {
    QList<PanelKey> seen;
    panel.setKeyHandler([&](const PanelKey &key) {
        seen.append(key);
        return key.baseText == u"t";
    });
    present(QPoint(200, 100));
    // Made by a widget inside the panel, as the agenda makes its pop-up.
    QWidget owned(content, GetParam().type | Qt::FramelessWindowHint);
    auto *field = new QLineEdit(&owned);
    owned.setGeometry(600, 100, 200, 60);
    owned.show();
    // The keyboard must have moved from the panel's own field to this window, or the keys would
    // test the panel itself again.
    owned.activateWindow();
    ASSERT_TRUE(X11Test::waitFor([&] { return owned.isActiveWindow(); }));
    field->setFocus();
    X11Test::wait(300);

    X11Test::tapKey(kKeyT);
    X11Test::tapKey(kKeyA);
    // "a" is typed last, so once it shows up "t" has already been dealt with. Both expected texts
    // end in "a", which lets one condition serve both cases.
    ASSERT_TRUE(X11Test::waitFor([&] { return field->text().endsWith(u'a'); }))
        << field->text().toStdString();
    if (GetParam().handlerFirst) {
        EXPECT_EQ(field->text(), QStringLiteral("a"));
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[0].baseText, QStringLiteral("t"));
    } else {
        EXPECT_EQ(field->text(), QStringLiteral("ta"));
        EXPECT_TRUE(seen.isEmpty());
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, FloatingPanelOwnedWindowX11Test,
                         ::testing::ValuesIn(kOwnedWindowCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Keys normally reach the handler through the shortcut override that Qt sends ahead of a press.
// Without one the press itself must lead to the question, once for each press and not at all for a
// release.
TEST_F(FloatingPanelX11Test, KeysSentStraightToAWidgetAreAskedOnce) {
    int asked = 0;
    panel.setKeyHandler([&](const PanelKey &key) {
        ++asked;
        return key.key == Qt::Key_Escape;
    });
    present(QPoint(200, 100));

    // Events sent to a widget directly come without a shortcut override.
    const auto click = [&](Qt::Key key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(content->field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(content->field, &release);
    };
    click(Qt::Key_Escape, QStringLiteral("\x1b"));
    click(Qt::Key_Escape, QStringLiteral("\x1b"));
    click(Qt::Key_B, QStringLiteral("b"));
    // Three presses and three releases give three questions. The second Escape counts again
    // because the first was released in between.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(content->field->text(), QStringLiteral("b"));
}

// A held key as the server repeats it: a release and a press at the same moment, which Qt
// marks as repeated only when it finds the press already queued behind the release.
struct RepeatCase {
    // Describes the press that follows a Backspace release stamped 1000, and whether the handler
    // should see it as a repeat.
    const char *name;
    quint64 pressTime;
    Qt::Key pressKey;
    bool repeated;
};
// Both the time and the key must match the release. A Backspace press at 1000 is a repeat, one at
// 1030 is a new press, and a Delete at 1000 is a different key.
const RepeatCase kRepeatCases[] = {
    {"SameMomentSameKey", 1000, Qt::Key_Backspace, true},
    {"LaterPress", 1030, Qt::Key_Backspace, false},
    {"OtherKeyAtTheSameMoment", 1000, Qt::Key_Delete, false},
};
class FloatingPanelRepeatX11Test : public FloatingPanelX11Test,
                                   public ::testing::WithParamInterface<RepeatCase> {};

// The events are built without Qt's own auto-repeat mark, so the panel has to recognise the repeat
// from the release before it, by timestamp and key.
TEST_P(FloatingPanelRepeatX11Test, TellsARepeatedKeyDownFromANewOne) {
    QList<bool> repeats;
    panel.setKeyHandler([&](const PanelKey &key) {
        repeats.append(key.autoRepeat);
        return true;
    });
    present(QPoint(200, 100));
    const auto send = [&](QEvent::Type type, quint64 time, Qt::Key key) {
        QKeyEvent event(type, key, Qt::ControlModifier, QString());
        // A hand-made event has no server time, so the stamp is set explicitly; the comparison
        // depends on it.
        event.setTimestamp(time);
        QCoreApplication::sendEvent(content->field, &event);
    };
    send(QEvent::KeyPress, 900, Qt::Key_Backspace);
    send(QEvent::KeyRelease, 1000, Qt::Key_Backspace);
    send(QEvent::KeyPress, GetParam().pressTime, GetParam().pressKey);
    // The release is not reported, so three events leave two entries, and the first press at 900
    // is never a repeat.
    EXPECT_EQ(repeats, (QList<bool>{false, GetParam().repeated}));
}
INSTANTIATE_TEST_SUITE_P(Cases, FloatingPanelRepeatX11Test, ::testing::ValuesIn(kRepeatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Two keys held at once: the second goes down before the first comes up.
struct OverlapCase {
    // The two keysyms must be Latin letters, because the test converts them to the text it expects
    // the handler to see.
    const char *name;
    uint32_t first;
    uint32_t second;
    const char16_t *typed; // what the field gets of the keys the handler leaves alone
};

class FloatingPanelOverlapX11Test : public FloatingPanelX11Test,
                                    public ::testing::WithParamInterface<OverlapCase> {};

// Both keys are down together, so a handler decision remembered for the first must not be applied
// to the second. With "n" then "a", "n" is consumed and "a" is still asked about and typed.
TEST_P(FloatingPanelOverlapX11Test, AsksAboutTheSecondKeyToo) {
    QStringList seen;
    panel.setKeyHandler([&](const PanelKey &key) {
        seen.append(key.baseText);
        return key.baseText != u"a";
    });
    present(QPoint(200, 100));

    X11Test::pressKey(GetParam().first);
    X11Test::wait(50);
    X11Test::pressKey(GetParam().second);
    X11Test::wait(50);
    X11Test::releaseKey(GetParam().first);
    X11Test::releaseKey(GetParam().second);
    // Waits for at least two reports rather than exactly two; an extra one arriving during the
    // next wait then shows up in the list comparison.
    EXPECT_TRUE(X11Test::waitFor([&] { return seen.size() >= 2; })) << seen.size();
    X11Test::wait(100);

    // For example, 0x6e becomes "n".
    const QString first = QChar(char16_t(GetParam().first));
    const QString second = QChar(char16_t(GetParam().second));
    EXPECT_EQ(seen, QStringList({first, second}));
    EXPECT_EQ(content->field->text(), QString::fromUtf16(GetParam().typed));
}

const OverlapCase kOverlapCases[] = {
    {"BothConsumed", kKeyN, kKeyL, u""},
    {"ConsumedThenTyped", kKeyN, kKeyA, u"a"},
    {"TypedThenConsumed", kKeyA, kKeyN, u"a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FloatingPanelOverlapX11Test, ::testing::ValuesIn(kOverlapCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A key that closes the panel on its way down never reaches the panel on its way up.
struct HideCase {
    // The key pressed after the panel is shown again, as the keysym to send and as the Qt key the
    // handler should receive.
    const char *name;
    uint32_t next;
    Qt::Key nextKey;
};

class FloatingPanelHideX11Test : public FloatingPanelX11Test,
                                 public ::testing::WithParamInterface<HideCase> {};

// Because the panel misses the release of Escape, it must not treat that key as still held after
// it is shown again. The case that presses Escape twice is the strictest: the second press has to
// be asked about like any new key, giving two Escapes in the list.
TEST_P(FloatingPanelHideX11Test, AsksAboutTheFirstKeyAfterShowingAgain) {
    QList<int> seen;
    panel.setKeyHandler([&](const PanelKey &key) {
        seen.append(key.key);
        if (key.key == Qt::Key_Escape) panel.hide();
        return true;
    });
    present(QPoint(200, 100));

    // Press and release are sent apart so that the panel is already hidden when the key comes up.
    // A plain tap could deliver the release while the panel was still there.
    X11Test::pressKey(kEscape);
    ASSERT_TRUE(X11Test::waitFor([&] { return !panel.isVisible(); }));
    X11Test::wait(100);
    X11Test::releaseKey(kEscape); // goes to whichever window has the keyboard now
    X11Test::wait(50);
    present(QPoint(200, 100));
    X11Test::tapKey(GetParam().next);
    EXPECT_TRUE(X11Test::waitFor([&] { return seen.size() == 2; })) << seen.size();
    X11Test::wait(100);

    EXPECT_EQ(seen, QList<int>({Qt::Key_Escape, GetParam().nextKey}));
    EXPECT_EQ(content->field->text(), QString());
}

const HideCase kHideCases[] = {
    {"AnotherKey", kKeyT, Qt::Key_T},
    {"TheSameKey", kEscape, Qt::Key_Escape},
};

INSTANTIATE_TEST_SUITE_P(Cases, FloatingPanelHideX11Test, ::testing::ValuesIn(kHideCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FloatingPanelX11Test, ReportsLosingTheKeyboard) {
    present(QPoint(200, 100));
    // Counting starts after present(), so activation changes while the panel is being shown do not
    // count.
    int deactivated = 0;
    QObject::connect(&panel, &FloatingPanel::deactivated, [&] { ++deactivated; });
    QWidget other;
    other.setGeometry(700, 300, 200, 200);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(X11Test::waitFor([&] { return deactivated > 0; }));
}

// How far the panel should end up from its starting position after the same pointer movement.
struct DragCase {
    const char *name;
    bool movable;
    QPoint expectedShift;
};

class FloatingPanelDragX11Test : public FloatingPanelX11Test,
                                 public ::testing::WithParamInterface<DragCase> {};

// Also checks the anchor, because a drag has to move the remembered edge along with the window. If
// it kept the old edge, the next change in content height would pull the panel back to it.
TEST_P(FloatingPanelDragX11Test, DragsByTheBackgroundOnlyWhileMovable) {
    present(QPoint(200, 100));
    panel.setMovable(GetParam().movable);
    const QPoint start = panel.mapToGlobal(QPoint(150, 300)); // below the field
    X11Test::movePointer(start);
    X11Test::wait(50);
    X11Test::pressButton(kLeftButton);
    X11Test::wait(50);
    // Moves in four steps of (30, 20), a total of (120, 80), with the button held throughout.
    for (int step = 1; step <= 4; ++step) {
        X11Test::movePointer(start + QPoint(30, 20) * step);
        X11Test::wait(30);
    }
    X11Test::releaseButton(kLeftButton);
    X11Test::wait(200);

    EXPECT_EQ(panel.pos(), QPoint(200, 100) + GetParam().expectedShift);
    // A movable panel dropped 80 lower has its top at 180, and a fixed one stays at 100.
    const int anchoredTop = 100 + GetParam().expectedShift.y();
    EXPECT_EQ(panel.anchor(),
              (PanelPlacement::Anchor{PanelPlacement::Anchor::Edge::top, anchoredTop}));

    // A dragged panel keeps its dropped top edge when its content grows.
    content->setFixedHeight(600);
    EXPECT_TRUE(X11Test::waitFor([&] { return panel.height() == 600; })) << panel.height();
    X11Test::wait(100);
    EXPECT_EQ(panel.y(), anchoredTop);
}

// The movable shift equals the whole pointer path, so no distance may be lost at the start of the
// drag.
const DragCase kDragCases[] = {
    {"Movable", true, QPoint(120, 80)},
    {"Fixed", false, QPoint(0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Cases, FloatingPanelDragX11Test, ::testing::ValuesIn(kDragCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Grows from 500 to 600 and then shrinks to 300, since an edge kept in one direction could still
// slip in the other. The wait after each height change lets a late move show itself.
TEST_F(FloatingPanelX11Test, TopEdgeStaysWhenTheContentChangesSize) {
    present(QPoint(200, 100));
    content->setFixedHeight(600);
    EXPECT_TRUE(X11Test::waitFor([&] { return panel.height() == 600; })) << panel.height();
    X11Test::wait(100);
    EXPECT_EQ(panel.geometry().top(), 100);
    content->setFixedHeight(300);
    EXPECT_TRUE(X11Test::waitFor([&] { return panel.height() == 300; })) << panel.height();
    X11Test::wait(100);
    EXPECT_EQ(panel.geometry().top(), 100);
}

// Calls panel.present() directly because the fixture's helper anchors the top edge. With 500 of
// content and the bottom at 900 the top is at 400; at a height of 600 it has to move up to 300.
TEST_F(FloatingPanelX11Test, BottomEdgeStaysWhenOpenedAboveABottomTray) {
    panel.present(PanelPlacement::Result{QPoint(200, 400),
                                         {PanelPlacement::Anchor::Edge::bottom, 900},
                                         PanelPlacement::Side::above});
    ASSERT_TRUE(X11Test::waitFor(
        [&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    content->setFixedHeight(600);
    EXPECT_TRUE(X11Test::waitFor([&] { return panel.height() == 600; })) << panel.height();
    // The position is awaited separately from the height, as the two changes need not become
    // visible together.
    EXPECT_TRUE(X11Test::waitFor([&] { return panel.geometry().top() == 300; }))
        << panel.geometry().top();
}

} // namespace
} // namespace tarvel
