/*
 * Checks that folding long lines leaves the content of a calendar unchanged, with libical as the
 * judge. Each description is placed in a small calendar, folded, and parsed both before and after,
 * and the two readings must agree. A text without long lines yields no value rather than a copy.
 */
#include "platform/calendar/ical/IcalText.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

// The string libical returns belongs to the component tree, so it is copied into the QByteArray
// before `root` frees the tree.
QByteArray descriptionAsLibicalReadsIt(const QByteArray &text) {
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> root(
        icalparser_parse_string(text.constData()), &icalcomponent_free);
    if (!root) return {};
    icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
    if (event == nullptr) return {};
    return icalcomponent_get_description(event);
}

// Every | becomes a line end, also within the description, which therefore must not contain one of
// its own.
QByteArray calendarWith(const QByteArray &description, const QByteArray &newline) {
    QByteArray text = "BEGIN:VCALENDAR|VERSION:2.0|PRODID:-//Example//EN|BEGIN:VEVENT|UID:a|"
                      "DTSTAMP:20240101T000000Z|DTSTART:20240301T090000Z|DESCRIPTION:" +
                      description + "|SUMMARY:Planning|END:VEVENT|END:VCALENDAR|";
    return text.replace("|", newline);
}

// Long lines are folded at their own length: what libical reads of them stays the same,
// whatever bytes fall where a fold goes.
TEST(IcalTextTest, FoldsLongLinesAsLibicalUnfoldsThem) {
    constexpr qsizetype kLongest = 16;
    // "DESCRIPTION:" takes 12 bytes. Three x's in `spaced` make 15, so the two blanks are bytes 16
    // and 17, on either side of the limit; four x's in the others fill the 16 exactly, and the
    // escapes or multibyte letters follow.
    const QByteArray spaced = QByteArray(kLongest - 13, 'x') + "  spaces at a fold  ";
    const QByteArray escaped = QByteArray(kLongest - 12, 'x') + "\\n\\, \\; \\\\ and on";
    const QByteArray utf8 = QByteArray(kLongest - 12, 'x') + "Grüße aus Köln – 東京 🙂";
    for (const QByteArray &newline : {QByteArray("\r\n"), QByteArray("\n")}) {
        for (const QByteArray &description : {spaced, escaped, utf8, QByteArray(5000, 'y')}) {
            SCOPED_TRACE(description.left(40).toStdString());
            const QByteArray text = calendarWith(description, newline);
            const std::optional<QByteArray> folded = IcalText::withShortLines(text, kLongest);
            ASSERT_TRUE(folded.has_value());
            EXPECT_EQ(descriptionAsLibicalReadsIt(*folded), descriptionAsLibicalReadsIt(text));
            EXPECT_FALSE(IcalText::withShortLines(*folded, kLongest).has_value())
                << "no line of it is long any more";
        }
    }
}

TEST(IcalTextTest, LeavesATextOfShortLinesAlone) {
    EXPECT_FALSE(IcalText::withShortLines(calendarWith("Bring the notes.", "\r\n")).has_value());
}

} // namespace
} // namespace tarvel
