#include "platform/calendar/IcalNesting.h"

namespace tarvel {

namespace {

bool isFold(QByteArrayView text, qsizetype newline) {
    return newline + 1 < text.size() && (text[newline + 1] == ' ' || text[newline + 1] == '\t');
}

bool nameIs(QByteArrayView name, QByteArrayView word) {
    return name.compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

int IcalNesting::depth(QByteArrayView text, int limit) {
    // libical reads up to the first NUL byte.
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0) text = text.first(nul);
    constexpr qsizetype kLongestName = 5; // "BEGIN"
    int depth = 0;
    int deepest = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // The property name of one unfolded line: up to ':' or ';', across folds.
        char name[kLongestName + 1];
        qsizetype length = 0;
        bool complete = false;
        bool tooLong = false;
        for (; pos < text.size(); ++pos) {
            const char c = text[pos];
            if (c == '\n') {
                if (!isFold(text, pos)) break;
                ++pos; // the fold's space or tab
                continue;
            }
            if (c == '\r') continue;
            if (c == ':' || c == ';') {
                complete = true;
                break;
            }
            if (length == kLongestName) {
                tooLong = true;
                break;
            }
            name[length++] = c;
        }
        if (complete && !tooLong) {
            const QByteArrayView word(name, length);
            if (nameIs(word, "BEGIN")) {
                deepest = qMax(deepest, ++depth);
                if (deepest > limit) return deepest;
            } else if (nameIs(word, "END") && depth > 0) {
                --depth;
            }
        }
        // On to the next line that is not a fold.
        for (;;) {
            const qsizetype newline = text.indexOf('\n', pos);
            if (newline < 0) return deepest;
            pos = newline + 1;
            if (!isFold(text, newline)) break;
        }
    }
    return deepest;
}

} // namespace tarvel
