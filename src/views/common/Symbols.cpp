#include "views/common/Symbols.h"

#include "views/common/Fonts.h"

#include <QFontDatabase>
#include <QPainter>

#include <cmath>

namespace tarvel {

namespace Symbols {

namespace {

constexpr char kIconFontResource[] = ":/fonts/materialdesignicons-webfont.ttf";
// The icon font's glyphs fill about five sixths of their em; a symbol of size s is about
// s high, so the font is set this much larger.
constexpr qreal kEmPerSymbolSize = 1.2;

struct Mapping {
    const char16_t *name;
    char16_t glyph;
};

// Symbol names as the views give them, and the icon font's nearest glyph. Where the font
// has no outline variant the filled glyph stands for both.
constexpr Mapping kGlyphs[] = {
    {u"bell", 0xF09A},                     // bell
    {u"calendar", 0xF0ED},                 // calendar
    {u"checkmark.circle.fill", 0xF5E0},    // check-circle
    {u"chevron.left", 0xF141},             // chevron-left
    {u"chevron.right", 0xF142},            // chevron-right
    {u"chevron.up.chevron.down", 0xF54F},  // unfold-more
    {u"circle", 0xF130},                   // checkbox-blank-circle-outline
    {u"clock", 0xF150},                    // clock
    {u"gearshape", 0xF493},                // settings
    {u"gift.fill", 0xF2A1},                // gift
    {u"globe", 0xF59F},                    // web
    {u"link", 0xF339},                     // link-variant
    {u"magnifyingglass", 0xF349},          // magnify
    {u"mappin.and.ellipse", 0xF34E},       // map-marker
    {u"minus", 0xF374},                    // minus
    {u"minus.circle.fill", 0xF376},        // minus-circle
    {u"paintpalette", 0xF3D8},             // palette
    {u"pencil", 0xF3EB},                   // pencil
    {u"person.2", 0xF00E},                 // account-multiple
    {u"person.crop.circle", 0xF009},       // account-circle
    {u"pin.fill", 0xF403},                 // pin
    {u"plus", 0xF415},                     // plus
    {u"plus.circle", 0xF419},              // plus-circle-outline
    {u"questionmark.circle.fill", 0xF2D7}, // help-circle
    {u"square.stack", 0xF328},             // layers
    {u"video", 0xF567},                    // video
    {u"video.fill", 0xF567},               // video
    {u"xmark.circle.fill", 0xF159},        // close-circle
};

QString iconFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kIconFontResource));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("Symbols: the embedded icon font %s could not be loaded", kIconFontResource);
            return QString();
        }
        return families.first();
    }();
    return family;
}

} // namespace

std::optional<QChar> glyph(QStringView name) {
    for (const Mapping &m : kGlyphs)
        if (name == QStringView(m.name)) return QChar(m.glyph);
    return std::nullopt;
}

QStringList names() {
    QStringList result;
    for (const Mapping &m : kGlyphs)
        result.append(QString::fromUtf16(m.name));
    return result;
}

qreal extent(qreal size) {
    return size * kEmPerSymbolSize;
}

QFont font(qreal size) {
    QFont f = Fonts::system(extent(size));
    f.setFamilies({iconFamily()});
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void draw(QPainter &painter, const QRectF &rect, QStringView name, qreal size,
          const QColor &color) {
    const std::optional<QChar> g = glyph(name);
    if (!g) return;
    painter.save();
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(*g));
    painter.restore();
}

QPixmap pixmap(QStringView name, qreal size, const QColor &color, qreal devicePixelRatio) {
    const int side = int(std::ceil(extent(size)));
    QPixmap result(QSize(side, side) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, QRectF(0, 0, side, side), name, size, color);
    return result;
}

QIcon icon(QStringView name, qreal size, const QColor &color) {
    QIcon result;
    for (qreal dpr : {1.0, 2.0})
        result.addPixmap(pixmap(name, size, color, dpr));
    return result;
}

} // namespace Symbols

} // namespace tarvel
