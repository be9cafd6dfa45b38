/*
 * Measures, shortens and draws text whose digits all take equal room. The text is split into runs
 * of digits and of other characters; layout turns the runs into offsets and a total width, and
 * width, elided and both draw functions build on it. Measuring and drawing must split the text the
 * same way, or glyphs would leave the places measured for them.
 */
#include "views/common/MonospacedDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace tarvel {

namespace MonospacedDigits {

namespace {

// ASCII digits only; those of other scripts are laid out as ordinary text.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Runs of digits or of other characters, each with its start index.
template <typename F> void forEachRun(const QString &text, F &&f) {
    // Each run has at least one character, and digit and other runs alternate. Empty text gives no
    // run at all.
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text[start]);
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text[end]) == digits)
            ++end;
        f(start, end, digits);
        start = end;
    }
}

} // namespace

qreal cellWidth(const QFont &font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

// With a cell of 7 and a colon 3 wide, "9:30" gets the offsets 0, 7, 10, 17 and the width 24.
// Offsets count QChars, so a surrogate pair has two entries.
Layout layout(const QFont &font, const QString &text) {
    const QFontMetricsF metrics(font);
    const qreal cell = cellWidth(font);
    Layout result;
    result.offsets.reserve(text.size());
    forEachRun(text, [&](qsizetype start, qsizetype end, bool digits) {
        const qreal runStart = result.width;
        // Other characters are placed by measuring the run up to them, which takes in kerning that
        // a sum of single advances would miss.
        for (qsizetype i = start; i < end; ++i)
            result.offsets.append(
                digits ? runStart + (i - start) * cell
                       : runStart + metrics.horizontalAdvance(text.mid(start, i - start)));
        result.width +=
            digits ? (end - start) * cell : metrics.horizontalAdvance(text.mid(start, end - start));
    });
    return result;
}

qreal width(const QFont &font, const QString &text) {
    return layout(font, text).width;
}

QString elided(const QFont &font, const QString &text, qreal room) {
    if (width(font, text) <= room) return text;
    const QString ellipsis(QChar(u'\u2026'));
    // Cut between characters a person reads as one, never inside a pair of surrogates.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    // Drops one more grapheme from the end on each pass and measures again, until the cut fits.
    // The search ends at boundary 0 or at -1, when there is none left.
    for (qsizetype end = graphemes.toPreviousBoundary(); end > 0;
         end = graphemes.toPreviousBoundary()) {
        QString cut = text.left(end);
        // Spaces before the cut go, so the ellipsis follows a visible character.
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        cut += ellipsis;
        if (width(font, cut) <= room) return cut;
    }
    // Not even one character fits beside the ellipsis: it stands alone, or nothing does.
    return width(font, ellipsis) <= room ? ellipsis : QString();
}

void draw(QPainter &painter, const QPointF &baseline, const QString &text) {
    const QFont &font = painter.font();
    const QFontMetricsF metrics(font);
    const qreal cell = cellWidth(font);
    const Layout positions = layout(font, text);
    forEachRun(text, [&](qsizetype start, qsizetype end, bool digits) {
        if (!digits) {
            // Drawn as one run so that shaping and kerning inside it are kept.
            painter.drawText(baseline + QPointF(positions.offsets[start], 0),
                             text.mid(start, end - start));
            return;
        }
        for (qsizetype i = start; i < end; ++i) {
            // A narrow digit is centred in its cell: 5 wide in a cell of 7 starts 1 further right.
            const qreal inset = (cell - metrics.horizontalAdvance(text[i])) / 2;
            painter.drawText(baseline + QPointF(positions.offsets[i] + inset, 0), QString(text[i]));
        }
    });
}

// Without a matching flag the text goes to the left and the top. It is neither cut nor clipped to
// the rectangle; elided does the fitting.
void draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text) {
    const QFontMetricsF metrics(painter.font());
    const qreal textWidth = width(painter.font(), text);
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - textWidth;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - textWidth / 2;
    qreal y = rect.top() + metrics.ascent();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - metrics.descent();
    else if (alignment & Qt::AlignVCenter)
        y = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    draw(painter, QPointF(x, y), text);
}

} // namespace MonospacedDigits

} // namespace tarvel
