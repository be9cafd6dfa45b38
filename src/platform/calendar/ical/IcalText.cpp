/*
 * Works on the raw bytes of an iCalendar text: cuts it at a NUL, finds where logical lines end,
 * joins folded lines and folds overlong ones. Returned views point into the caller's bytes, which
 * must outlive them.
 */
#include "platform/calendar/ical/IcalText.h"

namespace tarvel::IcalText {

QByteArrayView readable(QByteArrayView text) {
    const qsizetype nul = text.indexOf('\0');
    return nul < 0 ? text : text.first(nul);
}

Line lineFrom(QByteArrayView text, qsizetype from) {
    Line line;
    for (qsizetype pos = from;;) {
        const qsizetype newline = text.indexOf('\n', pos);
        if (newline < 0) {
            // Both reach the text's size, so a caller looping while its position is below the size
            // stops.
            line.end = line.next = text.size();
            return line;
        }
        pos = newline + 1;
        if (isFold(text, newline)) {
            line.folded = true;
            continue;
        }
        line.end = newline;
        line.next = pos;
        return line;
    }
}

QByteArray unfolded(QByteArrayView line) {
    QByteArray result;
    result.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\r') continue;
        // Each newline is taken for a fold, so pass one logical line: a plain line break would
        // lose the byte after it.
        if (line[i] == '\n') {
            ++i; // and the fold's space or tab
            continue;
        }
        result.append(line[i]);
    }
    return result;
}

std::optional<QByteArray> withShortLines(QByteArrayView text, qsizetype longest) {
    std::optional<QByteArray> folded;
    qsizetype kept = 0; // of `text`, copied to `folded`
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype newline = text.indexOf('\n', pos);
        if (newline < 0) newline = text.size();
        qsizetype end = newline;
        if (end > pos && text[end - 1] == '\r') --end;
        if (end - pos > longest) {
            if (!folded) {
                folded.emplace();
                folded->reserve(text.size() + text.size() / longest * 3 + 3);
            }
            folded->append(text.sliced(kept, pos - kept));
            // Each piece after the first starts with the fold's space.
            for (qsizetype piece = pos; piece < end;) {
                // The fold's space counts towards the limit: at 4096, a line of 10000 bytes
                // becomes pieces of 4096, 4095 and 1809. A limit below 2 would leave later pieces
                // empty and the loop endless.
                const qsizetype length = piece == pos ? longest : longest - 1;
                if (piece > pos) folded->append("\r\n ");
                folded->append(text.sliced(piece, qMin(length, end - piece)));
                piece += length;
            }
            // Stops before the line's own ending, which is copied unchanged with the next stretch.
            kept = end;
        }
        pos = newline + 1;
    }
    if (folded) folded->append(text.sliced(kept));
    return folded;
}

} // namespace tarvel::IcalText
