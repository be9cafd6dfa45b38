/*
 * Finds the deepest BEGIN/END nesting in one pass over the raw bytes, building no tree: each turn
 * reads a property name across folds, moves a counter, then jumps to the next logical line through
 * IcalText.
 */
#include "platform/calendar/ical/IcalNesting.h"

#include "platform/calendar/ical/IcalText.h"

namespace tarvel {

int IcalNesting::depth(QByteArrayView text, int limit) {
    text = IcalText::readable(text);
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
                if (!IcalText::isFold(text, pos)) break;
                ++pos; // the fold's space or tab
                continue;
            }
            if (c == '\r') continue;
            if (c == ':' || c == ';') {
                complete = true;
                break;
            }
            // A sixth character rules out both keywords and would overrun the buffer; "BEGIN"
            // fills it exactly and still completes at its ':'.
            if (length == kLongestName) {
                tooLong = true;
                break;
            }
            name[length++] = c;
        }
        if (complete && !tooLong) {
            const QByteArrayView word(name, length);
            if (IcalText::sameName(word, "BEGIN")) {
                deepest = qMax(deepest, ++depth);
                if (deepest > limit) return deepest;
            } else if (IcalText::sameName(word, "END") && depth > 0) {
                // An END with nothing open is ignored, since a negative depth would hide levels
                // opened later.
                --depth;
            }
        }
        pos = IcalText::lineFrom(text, pos).next;
    }
    return deepest;
}

} // namespace tarvel
