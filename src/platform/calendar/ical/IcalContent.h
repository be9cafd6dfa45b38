#pragma once

#include <QByteArray>

namespace tarvel {

// What an iCalendar text says, in a form in which two spellings of the same content are
// equal: lines unfolded, names in capitals, parameters in name order without quotes, a
// value as its type reads it (a duration by its length, a rule by its parts, a text with
// its escapes read, a list one value at a time), sub-components in any order. libical
// writes a file back in its own spelling; any other difference is content it changed.
class IcalContent {
public:
    [[nodiscard]] static QByteArray canonical(const QByteArray &text);
    [[nodiscard]] static bool sameContent(const QByteArray &a, const QByteArray &b) {
        return canonical(a) == canonical(b);
    }
};

} // namespace tarvel
