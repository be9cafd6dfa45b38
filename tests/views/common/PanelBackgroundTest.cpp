#include "views/common/PanelBackground.h"

#include "views/common/ViewLook.h"
#include "views/common/VisualEffectBackground.h"

#include "ViewTestSupport.h"

#include <QWidget>

#include <memory>

namespace tarvel {
namespace {

// A sample well inside the background, in device pixels.
constexpr QPoint kSample{20, 20};
const QColor kUnderneath(Qt::magenta);

struct BackgroundCase {
    const char *name;
    ThemeID theme;
    bool dark;
    double translucency;
    bool solid;
    bool translucentWindow;
    const char *rgb; // the background colour
    int alpha;       // of the drawn pixel
    bool effectLayer;
};

void PrintTo(const BackgroundCase &c, std::ostream *out) {
    *out << c.name;
}

const BackgroundCase kCases[] = {
    {"ClassicLightTranslucent", ThemeID::classic, false, 0.5, false, true, "#f6f6f7", 219, true},
    {"ClassicDarkTranslucent", ThemeID::classic, true, 0.5, false, true, "#1e1e20", 219, true},
    {"FullyTranslucentIs072", ThemeID::midnight, true, 1.0, false, true, "#0e1730", 184, true},
    {"TranslucencyZeroIsOpaque", ThemeID::paper, false, 0.0, false, true, "#f3ede2", 255, false},
    {"SolidIsOpaque", ThemeID::classic, true, 1.0, true, true, "#1e1e20", 255, false},
    {"OpaqueWindowIsOpaque", ThemeID::ink, false, 1.0, false, false, "#ffffff", 255, false},
};

class PanelBackgroundTest : public test::ViewTest,
                            public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(PanelBackgroundTest, DrawsTheThemedBackground) {
    const BackgroundCase &c = GetParam();
    ViewLook look;
    look.setLook(Look{c.theme, c.translucency, false, std::nullopt});
    look.setDark(c.dark);

    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground, c.translucentWindow);
    look.attach(&window);
    window.resize(80, 60);
    auto *background = new PanelBackground(c.solid, &window);
    background->setGeometry(window.rect());
    window.show();

    EXPECT_EQ(background->isTranslucent(), c.alpha != 255);
    EXPECT_EQ(background->findChild<VisualEffectBackground *>() != nullptr, c.effectLayer);

    const QImage image = test::render(window, 1, kUnderneath);
    const QColor drawn = test::pixel(image, kSample);
    EXPECT_EQ(drawn.alpha(), c.alpha);
    QColor want(QString::fromLatin1(c.rgb));
    want.setAlpha(c.alpha);
    EXPECT_TRUE(test::near(drawn, want, 1)) << testing::PrintToString(drawn);
}

INSTANTIATE_TEST_SUITE_P(Looks, PanelBackgroundTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

class PanelBackgroundLookTest : public test::ViewTest {};

TEST_F(PanelBackgroundLookTest, SeeThroughLayerFollowsTheLook) {
    ViewLook look;
    look.setLook(Look{ThemeID::classic, 0, false, std::nullopt});
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    look.attach(&window);
    auto *background = new PanelBackground(&window);
    window.show();
    EXPECT_EQ(background->findChild<VisualEffectBackground *>(), nullptr);

    look.setLook(Look{ThemeID::classic, 1, false, std::nullopt});
    EXPECT_NE(background->findChild<VisualEffectBackground *>(), nullptr);

    background->setSolid(true);
    EXPECT_EQ(background->findChild<VisualEffectBackground *>(), nullptr);
}

TEST_F(PanelBackgroundLookTest, AppearanceChangeRepaintsInTheOtherPalette) {
    ViewLook look;
    look.setLook(Look{ThemeID::evergreen, 0, false, std::nullopt});
    QWidget window;
    look.attach(&window);
    window.resize(40, 40);
    auto *background = new PanelBackground(&window);
    background->setGeometry(window.rect());
    window.show();
    EXPECT_EQ(test::pixel(test::render(window), kSample).name(), "#e7f0e8");
    look.setDark(true);
    EXPECT_EQ(test::pixel(test::render(window), kSample).name(), "#10211a");
}

} // namespace
} // namespace tarvel
