#include "views/common/VisualEffectBackground.h"

#include "core/look/LookColors.h"
#include "core/look/Theme.h"
#include "views/common/QtColors.h"
#include "views/common/ViewLook.h"

#include <QPaintEvent>
#include <QPainter>

namespace tarvel {

namespace {

// The grey's coverage is searched in these steps, the least that suffices first.
constexpr int kCoverageSteps = 20;
// Room for the 8-bit rounding of the drawn colours and alphas: one step of a dark grey
// moves a contrast ratio by up to 2 per cent.
constexpr double kRoundingMargin = 1.02;

// Whether every colour keeps its target on the surface, and on the surface under the
// shade band, for a desktop of that colour behind the window.
bool readableOver(const RGB &desktop, const LookColors &colors, const RGB &grey, double coverage,
                  double opacity, double shade) {
    const RGB surface = desktop.mixed(grey, coverage).mixed(colors.background, opacity);
    for (const RGB &behind : {surface, surface.mixed(RGB::black(), shade)}) {
        const double luminance = behind.luminance();
        for (const LookColors::Target &target : colors.targets()) {
            if (RGB::contrast(target.color.luminance(), luminance) < target.ratio * kRoundingMargin)
                return false;
        }
    }
    return true;
}

} // namespace

VisualEffectBackground::VisualEffectBackground(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QColor VisualEffectBackground::layerColor(const Look &look, bool dark) {
    const LookColors colors = LookColors::resolve(look, dark);
    const RGB grey = LookColors::seeThroughGrey(dark);
    const double opacity = Theme::panelBackgroundOpacity(look);
    const double shade = Theme::shadeAlpha(dark);
    // The darkest and the lightest desktop bound every other: the surface's luminance
    // grows with each of the desktop's components.
    for (int step = 0; step < kCoverageSteps; ++step) {
        const double coverage = double(step) / kCoverageSteps;
        if (readableOver(RGB::black(), colors, grey, coverage, opacity, shade) &&
            readableOver(RGB::white(), colors, grey, coverage, opacity, shade))
            return QtColors::toQColor(grey, coverage);
    }
    // Fully covered, the surface is the one every colour was made readable on.
    return QtColors::toQColor(grey);
}

void VisualEffectBackground::paintUnder(QPainter &painter, const QRectF &rect,
                                        const ViewLook &look) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillRect(rect, layerColor(look.look(), look.isDark()));
    painter.restore();
}

void VisualEffectBackground::paintEvent(QPaintEvent *event) {
    // A child paints after its parent: the layer goes under the background colour the
    // panel already drew, not over it.
    QPainter painter(this);
    paintUnder(painter, event->rect(), ViewLook::of(this));
}

} // namespace tarvel
