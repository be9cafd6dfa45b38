#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tarvel::IcalText {

// An iCalendar text as libical reads it: up to the first NUL byte.
[[nodiscard]] QByteArrayView readable(QByteArrayView text);

// Names and keywords ("BEGIN", "VTIMEZONE") compare without regard to case.
[[nodiscard]] inline bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether the newline at `newline` folds the line: a space or tab follows it.
[[nodiscard]] inline bool isFold(QByteArrayView text, qsizetype newline) {
    return newline + 1 < text.size() && (text[newline + 1] == ' ' || text[newline + 1] == '\t');
}

// The logical line around `from`: it ends at the first newline at or after `from` that is
// no fold, or at the text's end; the next line starts after it.
struct Line {
    qsizetype end = 0;
    qsizetype next = 0;
    bool folded = false; // a fold lies between `from` and `end`
};
[[nodiscard]] Line lineFrom(QByteArrayView text, qsizetype from);

// A logical line with its folds taken out (each newline and the space or tab after it).
[[nodiscard]] QByteArray unfolded(QByteArrayView line);

} // namespace tarvel::IcalText
