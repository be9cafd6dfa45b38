// Draws the application icon: the calendar symbol of the embedded icon font on a rounded
// square in the default accent. One path gives the scalable SVG and every PNG size, so they
// cannot drift apart.
//
//   tarvel-icon OUTPUT_DIR   writes tarvel.svg and tarvel-<N>.png for the hicolor sizes

#include "core/look/Palette.h"
#include "views/common/QtColors.h"
#include "views/common/Symbols.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

using namespace tarvel;

namespace {

// Both paths are built in these units. The SVG uses them as its viewBox and render() scales them
// down, so a change of shape is made here once for every output.
constexpr qreal kCanvas = 512;
constexpr qreal kMargin = 24;       // the square's distance from the canvas edge
constexpr qreal kCornerRadius = 96; // of the square
constexpr qreal kGlyphExtent = 300; // the glyph's longer side
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

QPainterPath square() {
    QPainterPath path;
    // The margin is taken off both sides: 512 - 2 * 24 leaves a square of 464 units, from 24 to
    // 488.
    path.addRoundedRect(QRectF(kMargin, kMargin, kCanvas - 2 * kMargin, kCanvas - 2 * kMargin),
                        kCornerRadius, kCornerRadius);
    return path;
}

// The glyph's outline, centred on the canvas by its ink, not its advance.
QPainterPath glyph() {
    QPainterPath path;
    // Overlapping strokes of the glyph stay filled under this rule, whereas the default odd-even
    // rule would cut holes where they cross. The SVG states the same rule as nonzero, and the two
    // must agree.
    path.setFillRule(Qt::WindingFill);
    // The font size matters little here, since the outline is scaled to a fixed extent afterwards.
    path.addText(QPointF(0, 0), Symbols::font(100), QString(*Symbols::glyph(u"calendar")));
    const QRectF ink = path.boundingRect();
    // The longer side decides, which keeps the proportions: ink of 80 by 60 gets the factor 3.75
    // and becomes 300 by 225.
    const qreal scale = kGlyphExtent / std::max(ink.width(), ink.height());
    QTransform transform;
    // Points pass through these calls last to first: the ink's centre moves to the origin, the
    // outline is scaled there, and the result moves to (256, 256). In another order the scaling
    // would shift the glyph off centre.
    transform.translate(kCanvas / 2, kCanvas / 2);
    transform.scale(scale, scale);
    transform.translate(-ink.center().x(), -ink.center().y());
    return transform.map(path);
}

// Translates Qt's flat list of elements into SVG path commands. No closing command is written,
// because a fill closes each subpath by itself.
QString svgPathData(const QPainterPath &path) {
    QString data;
    QTextStream out(&data);
    // Counts significant digits, not decimals: 123.456789 is written as 123.457.
    out.setRealNumberPrecision(6);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out << 'M' << e.x << ' ' << e.y;
            break;
        case QPainterPath::LineToElement:
            out << 'L' << e.x << ' ' << e.y;
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic curve as three elements in a row: this one holds the first control
            // point, the next the second, and the one after that the end point.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            out << 'C' << e.x << ' ' << e.y << ' ' << c2.x << ' ' << c2.y << ' ' << end.x << ' '
                << end.y;
            // Steps over the two elements just used: a curve at index 3 also takes 4 and 5, and
            // the loop goes on at 6.
            i += 2;
            break;
        }
        // The curve case above has already consumed these, so there is nothing to write for one
        // met by itself.
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return data;
}

bool writeSvg(const QString &file, const QPainterPath &background, const QColor &accent,
              const QPainterPath &symbol, const QColor &onAccent) {
    QFile svg(file);
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kCanvas << "\" height=\""
        << kCanvas << "\" viewBox=\"0 0 " << kCanvas << ' ' << kCanvas << "\">\n"
        << "<path fill=\"" << accent.name() << "\" d=\"" << svgPathData(background) << "\"/>\n"
        << "<path fill=\"" << onAccent.name() << "\" fill-rule=\"nonzero\" d=\""
        << svgPathData(symbol) << "\"/>\n"
        << "</svg>\n";
    // Text can still sit in the stream's buffer, and a write that fails, as on a full disk, shows
    // in error() only after it has been flushed.
    out.flush();
    return svg.error() == QFile::NoError;
}

QImage render(int size, const QPainterPath &background, const QColor &accent,
              const QPainterPath &symbol, const QColor &onAccent) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area outside the rounded corners is never
    // painted, so it has to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // kCanvas is a floating-point value, so the division keeps its fraction: 16 / 512 gives
    // 0.03125. With two integers it would be 0 for every size below 512.
    painter.scale(size / kCanvas, size / kCanvas);
    painter.setPen(Qt::NoPen);
    // The order matters: the symbol lies inside the square and would be covered if it were painted
    // first.
    painter.fillPath(background, accent);
    painter.fillPath(symbol, onAccent);
    return image;
}

} // namespace

int main(int argc, char **argv) {
    // A build step: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable must be set before it.
    // Fonts need the application object, so glyph() can only run afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvel-icon OUTPUT_DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Succeeds as well when the folder is already there, so the tool can run again over its
    // earlier output.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "tarvel-icon: cannot make %s\n", argv[1]);
        return 1;
    }
    const QColor accent = QtColors::toQColor(Palette::of(ThemeID::classic, false).accent);
    const QColor onAccent(Qt::white);
    const QPainterPath background = square();
    const QPainterPath symbol = glyph();
    // Without this check a missing outline would go unnoticed and the icon would be a bare square.
    if (symbol.isEmpty()) {
        std::fprintf(stderr, "tarvel-icon: the icon font has no calendar glyph\n");
        return 1;
    }
    if (!writeSvg(dir.filePath(QStringLiteral("tarvel.svg")), background, accent, symbol,
                  onAccent)) {
        std::fprintf(stderr, "tarvel-icon: cannot write tarvel.svg\n");
        return 1;
    }
    for (int size : kSizes) {
        const QString name = QStringLiteral("tarvel-%1.png").arg(size);
        // The format follows from the .png ending of the name.
        if (!render(size, background, accent, symbol, onAccent).save(dir.filePath(name))) {
            std::fprintf(stderr, "tarvel-icon: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
