#include "views/common/KeyCap.h"

#include "core/text/KeyLabel.h"
#include "views/common/ViewLook.h"

#include "ViewTestSupport.h"

#include <QWidget>

namespace tarvel {
namespace {

struct CapCase {
    const char *name;
    QString key;
    bool wide; // wider than the 15-point minimum
};

void PrintTo(const CapCase &c, std::ostream *out) {
    *out << c.name;
}

const CapCase kCaps[] = {
    {"LetterI", KeyLabel::keyName(Qt::Key_I), false},
    {"LetterN", KeyLabel::keyName(Qt::Key_N), false},
    {"Question", KeyLabel::keyName(Qt::Key_Question), false},
    {"CtrlF", KeyLabel::text(Qt::CTRL | Qt::Key_F), true},
    {"Backspace", KeyLabel::keyName(Qt::Key_Backspace), true},
};

class KeyCapSize : public test::ViewTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(KeyCapSize, IsFifteenHighAndAtLeastNineteenWide) {
    const CapCase &c = GetParam();
    const QSizeF size = KeyCap::capSize(c.key);
    EXPECT_DOUBLE_EQ(size.height(), 15);
    if (c.wide)
        EXPECT_GT(size.width(), 19);
    else
        EXPECT_DOUBLE_EQ(size.width(), 19);
    KeyCap cap(c.key);
    EXPECT_EQ(cap.sizeHint().height(), 15);
    EXPECT_GE(cap.sizeHint().width(), size.width());
    EXPECT_LT(cap.sizeHint().width(), size.width() + 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyCapSize, ::testing::ValuesIn(kCaps),
                         [](const auto &info) { return std::string(info.param.name); });

class KeyCapLook : public test::ViewTest, public ::testing::WithParamInterface<bool> {};

// The fill, the border and the text colour, and round corners, in a light and a dark look.
TEST_P(KeyCapLook, PaintsFillBorderAndText) {
    const bool dark = GetParam();
    const QColor paper = dark ? QColor(30, 30, 30) : QColor(Qt::white);
    ViewLook look;
    look.setDark(dark);
    QWidget window;
    look.attach(&window);
    window.resize(60, 30);
    auto *cap = new KeyCap(QStringLiteral("N"), &window);
    cap->setGeometry(QRect(QPoint(10, 5), cap->sizeHint()));
    const QImage image = test::render(window, 4, paper);

    // Device pixels at a ratio of 4: the cap spans x 40...116, y 20...80.
    const QColor fill = test::over(look.subtleFill(), paper);
    EXPECT_TRUE(test::near(test::pixel(image, {44, 50}), fill, 2))
        << testing::PrintToString(test::pixel(image, {44, 50}));
    // The half-point border covers the outermost two device rows.
    const QColor border = test::over(look.hairlineColor(), fill);
    EXPECT_TRUE(test::near(test::pixel(image, {78, 20}), border, 3))
        << testing::PrintToString(test::pixel(image, {78, 20}));
    // Radius 4: the very corner stays paper.
    EXPECT_EQ(test::pixel(image, {40, 20}), paper);
    EXPECT_EQ(test::pixel(image, {39, 50}), paper);

    // Somewhere in the middle the letter is drawn in text2.
    const QColor text2 = look.color(Theme::pickText2);
    bool found = false;
    for (int x = 60; x < 96 && !found; ++x)
        for (int y = 30; y < 70 && !found; ++y)
            found = test::near(test::pixel(image, {x, y}), test::over(text2, fill), 12);
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Appearances, KeyCapLook, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
} // namespace tarvel
