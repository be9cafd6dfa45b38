/*
 * Cuts text at its first NUL byte and finds where a line ends, carrying on across folds so that a
 * folded property counts as one line.
 */
#include "platform/calendar/IcalText.h"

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
            // An unterminated last line ends with the text.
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

} // namespace tarvel::IcalText
