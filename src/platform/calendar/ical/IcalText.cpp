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
        if (line[i] == '\n') {
            ++i; // and the fold's space or tab
            continue;
        }
        result.append(line[i]);
    }
    return result;
}

} // namespace tarvel::IcalText
