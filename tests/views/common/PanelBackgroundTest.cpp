/*
 * Renders a PanelBackground filling a small window and compares one sampled pixel, or the presence
 * of its VisualEffectBackground child, with what the look calls for. A ViewLook attached to the
 * window supplies theme, translucency and appearance, and the background picks up later changes to
 * it. One suite checks exact colours and opacity. Another lays the drawn pixel over black and
 * white desktops and measures the contrast of the text colours. The last changes the look of a
 * live background and checks that layer and palette follow.
 */
#include "views/common/PanelBackground.h"

#include "core/look/LookColors.h"
#include "views/common/QtColors.h"
#include "views/common/ViewLook.h"
#include "views/common/VisualEffectBackground.h"

#include "ViewTestSupport.h"

#include <QWidget>

#include <memory>

namespace tarvel {
namespace {

// A sample well inside the background, in device pixels.
constexpr QPoint kSample{20, 20};
// The expected colours are computed without this one, so a sample tinted by it would not match.
const QColor kUnderneath(Qt::magenta);

// One look and window setup with the result it must give. An alpha of 255 also means that
// isTranslucent() must be false.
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

// The alphas fit an opacity of 1 - 0.28 * translucency: 0.5 gives 0.86 * 255 = 219.3, drawn as
// 219, and 1.0 gives 0.72 * 255 = 183.6, drawn as 184. The last three rows are opaque for three
// separate reasons: zero translucency, the solid flag, and a window that is not translucent. The
// latter two ask for full translucency, so the flag or the window has to win over the look.
const BackgroundCase kCases[] = {
    {"ClassicLightTranslucent", ThemeID::classic, false, 0.5, false, true, "#f6f6f7", 219, true},
    {"ClassicDarkTranslucent", ThemeID::classic, true, 0.5, false, true, "#1e1e20", 219, true},
    {"FullyTranslucentIs072", ThemeID::midnight, true, 1.0, false, true, "#0e1730", 184, true},
    {"TranslucencyZeroIsOpaque", ThemeID::paper, false, 0.0, false, true, "#f3ede2", 255, false},
    {"SolidIsOpaque", ThemeID::classic, true, 1.0, true, true, "#1e1e20", 255, false},
    {"OpaqueWindowIsOpaque", ThemeID::ink, false, 1.0, false, false, "#ffffff", 255, false},
};

// Source-over of two colours that may both be translucent, not premultiplied.
QColor composite(const QColor &top, const QColor &bottom) {
    // The bottom colour counts only for the share the top lets through. A top of 0.86 over a
    // bottom of 0.5 gives 0.86 + 0.5 * 0.14 = 0.93.
    const qreal a = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
    // Two fully transparent colours would otherwise divide by zero in channel().
    if (a == 0) return Qt::transparent;
    const auto channel = [&](qreal t, qreal b) {
        return float((t * top.alphaF() + b * bottom.alphaF() * (1 - top.alphaF())) / a);
    };
    // QColor holds straight, not premultiplied, channels, which is why channel() divides the
    // weighted sum by the combined alpha.
    return QColor::fromRgbF(channel(top.redF(), bottom.redF()),
                            channel(top.greenF(), bottom.greenF()),
                            channel(top.blueF(), bottom.blueF()), float(a));
}

class PanelBackgroundTest : public test::ViewTest,
                            public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(PanelBackgroundTest, DrawsTheThemedBackground) {
    const BackgroundCase &c = GetParam();
    ViewLook look;
    look.setLook(Look{c.theme, c.translucency, false, std::nullopt});
    look.setDark(c.dark);

    QWidget window;
    // Set before the window is shown, because Qt picks the native surface's format when it creates
    // the window.
    window.setAttribute(Qt::WA_TranslucentBackground, c.translucentWindow);
    look.attach(&window);
    window.resize(80, 60);
    auto *background = new PanelBackground(c.solid, &window);
    background->setGeometry(window.rect());
    window.show();

    EXPECT_EQ(background->isTranslucent(), c.alpha != 255);
    // The layer has to be absent, not merely invisible, when the background is opaque.
    EXPECT_EQ(background->findChild<VisualEffectBackground *>() != nullptr, c.effectLayer);

    const QImage image = test::render(window, 1, kUnderneath);
    const QColor drawn = test::pixel(image, kSample);
    QColor want(QString::fromLatin1(c.rgb));
    // This is the opacity of the theme colour alone. With an effect layer, the composite below can
    // make the expected pixel more opaque than the case's alpha.
    want.setAlpha(c.alpha);
    // The background colour at its opacity, over the see-through layer where there is one.
    if (c.effectLayer)
        want = composite(want, VisualEffectBackground::layerColor(look.look(), c.dark));
    EXPECT_TRUE(test::near(drawn, want, 1))
        << testing::PrintToString(drawn) << " want " << testing::PrintToString(want);
}

INSTANTIATE_TEST_SUITE_P(Looks, PanelBackgroundTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The drawn panel over the darkest and the lightest desktop: what lies behind its text,
// with and without the shade band, keeps every colour's contrast target.
struct ReadableCase {
    ThemeID theme;
    bool dark;
    double translucency;
};

// Runs for every theme in both appearances at three translucencies, so a new theme is covered as
// soon as ThemeIDs::allCases() lists it.
class PanelBackgroundReadableTest : public test::ViewTest,
                                    public ::testing::WithParamInterface<ReadableCase> {};

// The translucent panel's background pixel, as the compositor gets it.
QColor drawnBackground(const Look &value, bool dark) {
    ViewLook look;
    look.setLook(value);
    look.setDark(dark);
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    look.attach(&window);
    window.resize(80, 60);
    auto *background = new PanelBackground(&window);
    background->setGeometry(window.rect());
    window.show();
    // The pixel keeps its own alpha, so the caller can lay it over any desktop colour without
    // rendering again.
    return test::pixel(test::render(window), kSample);
}

TEST_P(PanelBackgroundReadableTest, EveryColourKeepsItsTargetOverAnyDesktop) {
    const ReadableCase &c = GetParam();
    const Look lookValue{c.theme, c.translucency, false, std::nullopt};
    const QColor drawn = drawnBackground(lookValue, c.dark);

    // Resolved from the same look value and appearance as the drawn pixel, so text colours and
    // background belong together.
    const LookColors colors = LookColors::resolve(lookValue, c.dark);
    const QColor shade = QtColors::toQColor(Theme::shade(c.dark));
    for (const QColor desktop : {QColor(Qt::black), QColor(Qt::white)}) {
        const QColor surface = test::over(drawn, desktop);
        // The shade is laid on top of the surface, after the desktop has shown through, as a band
        // drawn on the panel would be.
        for (const QColor behind : {surface, test::over(shade, surface)}) {
            const double luminance = QtColors::toRGB(behind).luminance();
            for (const LookColors::Target &target : colors.targets()) {
                // Where the layer covers all, the surface is the one the colours were made
                // readable on: exact but for the 8-bit rounding of the drawn pixel (2%).
                EXPECT_GE(RGB::contrast(target.color.luminance(), luminance), target.ratio * 0.98)
                    << target.name << " on " << behind.name().toStdString() << " over "
                    << desktop.name().toStdString();
            }
        }
    }
}

std::vector<ReadableCase> readableCases() {
    std::vector<ReadableCase> cases;
    for (const ThemeID theme : ThemeIDs::allCases())
        for (const bool dark : {false, true})
            for (const double translucency : {0.0, 0.5, 1.0})
                cases.push_back({theme, dark, translucency});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Looks, PanelBackgroundReadableTest, ::testing::ValuesIn(readableCases()),
                         [](const auto &info) {
                             // googletest needs unique names made of letters and digits, so the
                             // translucency becomes a whole percentage: 0, 50 or 100.
                             return ThemeIDs::rawValue(info.param.theme).toStdString() +
                                    (info.param.dark ? "Dark" : "Light") +
                                    std::to_string(int(info.param.translucency * 100));
                         });

// The contrast sweep would also pass if every panel were simply opaque; this rules that out for
// two looks. It is a TEST_F on a parameterised fixture, so GetParam() has no value here and must
// not be called.
TEST_F(PanelBackgroundReadableTest, DesktopStillShowsThroughWhereTheColoursAllowIt) {
    EXPECT_LT(drawnBackground(Look{ThemeID::ink, 1.0, false, std::nullopt}, true).alpha(), 255);
    EXPECT_LT(drawnBackground(Look{ThemeID::classic, 0.5, false, std::nullopt}, true).alpha(), 255);
}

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

    // The background already exists and is shown, so it has to add the layer in answer to the look
    // change.
    look.setLook(Look{ThemeID::classic, 1, false, std::nullopt});
    EXPECT_NE(background->findChild<VisualEffectBackground *>(), nullptr);

    background->setSolid(true);
    // No events are processed after setSolid(), so the layer must leave the children at once. One
    // still parented while waiting for deleteLater() would be found here.
    EXPECT_EQ(background->findChild<VisualEffectBackground *>(), nullptr);
}

TEST_F(PanelBackgroundLookTest, AppearanceChangeRepaintsInTheOtherPalette) {
    ViewLook look;
    // Zero translucency leaves the bare theme colour, so the pixel can be compared by its exact
    // name.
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
