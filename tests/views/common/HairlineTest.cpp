/*
 * Renders a Hairline in a small window and compares device rows with the classic theme's text
 * colour laid over white paper at the expected opacity. The cases vary strength, appearance and
 * device pixel ratio.
 */
#include "views/common/Hairline.h"

#include "views/common/ViewLook.h"

#include "ViewTestSupport.h"

#include <QWidget>

namespace tarvel {
namespace {

const QColor kPaper(Qt::white);

struct HairlineCase {
    const char *name;
    bool strong;
    bool dark;
    qreal devicePixelRatio;
    double alpha;    // of the text colour over the first device row
    int rowsCovered; // device rows the line covers
};

// GoogleTest prints the parameter with this instead of its raw bytes.
void PrintTo(const HairlineCase &c, std::ostream *out) {
    *out << c.name;
}

// Covered rows are thickness times ratio: the regular line is 0.5 point, one row at ratio 2, and
// the strong line is 1 point, one row at 1 and two at 2.
const HairlineCase kCases[] = {
    {"RegularLightHalfPoint", false, false, 2, 0.14, 1},
    {"RegularDarkHalfPoint", false, true, 2, 0.14, 1},
    {"StrongLightOnePoint", true, false, 1, 0.28, 1},
    {"StrongDarkOnePointAtTwo", true, true, 2, 0.28, 2},
};

class HairlineTest : public test::ViewTest, public ::testing::WithParamInterface<HairlineCase> {};

TEST_P(HairlineTest, DrawsTheTextColourAtItsOpacity) {
    const HairlineCase &c = GetParam();
    ViewLook look;
    look.setLook(Look{ThemeID::classic, 0.5, c.strong, std::nullopt});
    look.setDark(c.dark);
    QWidget window;
    look.attach(&window);
    window.resize(40, 4);
    auto *line = new Hairline(&window);
    line->setGeometry(0, 0, 40, line->sizeHint().height());
    // Widget heights are whole numbers, so even a half-point line occupies a widget 1 high.
    EXPECT_EQ(line->height(), 1);

    const QImage image = test::render(window, c.devicePixelRatio, kPaper);
    QColor text = look.color(Theme::pickText);
    text.setAlphaF(float(c.alpha));
    const QColor want = test::over(text, kPaper);
    for (int row = 0; row < c.rowsCovered; ++row)
        EXPECT_TRUE(test::near(test::pixel(image, {10, row}), want, 2))
            << "row " << row << ": " << testing::PrintToString(test::pixel(image, {10, row}))
            << " want " << testing::PrintToString(want);
    // The row right after the line must be bare paper, or the line is too thick.
    EXPECT_EQ(test::pixel(image, {10, c.rowsCovered}), kPaper);
}

INSTANTIATE_TEST_SUITE_P(Looks, HairlineTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
