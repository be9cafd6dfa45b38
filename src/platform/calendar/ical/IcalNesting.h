#pragma once

#include <QByteArrayView>

namespace tarvel {

// How deeply the components of an iCalendar text nest, read from its unfolded BEGIN and
// END lines before any parser sees it: libical builds and frees the tree recursively, so a
// file of a few hundred thousand nested components overflows the stack.
struct IcalNesting {
    // Real producers nest VCALENDAR, VEVENT or VTIMEZONE, VALARM or a zone rule: three.
    static constexpr int maxDepth = 16;

    // The deepest nesting, counting no further than a level past `limit`.
    [[nodiscard]] static int depth(QByteArrayView text, int limit = maxDepth);
    [[nodiscard]] static bool isTooDeep(QByteArrayView text) { return depth(text) > maxDepth; }
};

} // namespace tarvel
