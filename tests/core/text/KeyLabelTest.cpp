/*
 * Checks the label written for a key combination: modifiers in a fixed order, then the key's name,
 * character or arrow, joined by plus signs. The order in which a row combines its modifiers has no
 * effect, as they are flags.
 */
#include "core/text/KeyLabel.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

struct KeyCase {
    QKeyCombination keys;
    const char16_t *expected;
};

TEST(KeyLabelTest, NamesKeysTheLinuxWay) {
    const KeyCase cases[] = {
        {Qt::CTRL | Qt::Key_F, u"Ctrl+F"},
        {Qt::CTRL | Qt::Key_Backspace, u"Ctrl+Backspace"},
        {Qt::CTRL | Qt::Key_Comma, u"Ctrl+,"},
        {Qt::CTRL | Qt::Key_Left, u"Ctrl+←"},
        {Qt::ALT | Qt::Key_Return, u"Alt+Return"},
        // The other platform's Control is Super; modifiers keep the desktop's order.
        {Qt::META | Qt::SHIFT | Qt::CTRL | Qt::Key_N, u"Ctrl+Shift+Super+N"},
        {Qt::CTRL | Qt::ALT | Qt::Key_C, u"Ctrl+Alt+C"},
        {QKeyCombination(Qt::Key_Escape), u"Esc"},
        {QKeyCombination(Qt::Key_Down), u"↓"},
        {QKeyCombination(Qt::Key_1), u"1"},
        {QKeyCombination(Qt::Key_Question), u"?"},
        {QKeyCombination(Qt::Key_F12), u"F12"},
        {QKeyCombination(Qt::Key_Space), u"Space"},
    };
    // The label is streamed as well, so a failure shows which row it came from.
    for (const KeyCase &c : cases)
        EXPECT_EQ(KeyLabel::text(c.keys), QString::fromUtf16(c.expected))
            << KeyLabel::text(c.keys).toStdString();
}

TEST(KeyLabelTest, UnknownKeyHasNoName) {
    EXPECT_TRUE(KeyLabel::keyName(Qt::Key_unknown).isEmpty());
    // The modifiers are written even when the key has no name, which leaves a trailing plus sign.
    EXPECT_EQ(KeyLabel::text(QKeyCombination(Qt::ControlModifier, Qt::Key_unknown)),
              QStringLiteral("Ctrl+"));
}

} // namespace
} // namespace tarvel
