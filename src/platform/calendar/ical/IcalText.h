#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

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

// Lines as the file has them, folds counted: what libical's tree of the text grows with.
[[nodiscard]] inline qsizetype physicalLines(QByteArrayView text) {
    return text.count('\n') + 1;
}

// The text with every line longer than `longest` bytes folded, as libical unfolds it
// again; none when no line is that long. libical joins the pieces of a long line in steps
// that cost the square of its length.
[[nodiscard]] std::optional<QByteArray> withShortLines(QByteArrayView text,
                                                       qsizetype longest = 4096);

} // namespace tarvel::IcalText
