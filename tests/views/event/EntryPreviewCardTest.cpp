/*
 * Feeds typed sentences through the model's parser into an EntryPreviewCard and checks the rows it
 * shows, the calendar it targets and the capsule it paints. card() is the common path: it sets the
 * model's entry text, takes the parsed result and hands it to one reused card. The model's entry
 * mode matters too, since rewriting an event keeps that event's calendar while a new entry goes to
 * the default. The time line is also tested alone, with spans that end before they start.
 */
#include "views/event/EntryPreviewCard.h"

#include "core/calendar/CalendarStore.h"

#include "../panel/PanelViewFixture.h"
#include "QtTestPrinters.h"

#include <optional>

using namespace tarvel;
using namespace tarvel::testing;

namespace {

using Row = EntryPreviewCard::Row;

// Two writable calendars; new events go to Home unless a sentence names another.
class EntryPreviewCardTest : public PanelViewFixture {
protected:
    EntryPreviewCardTest() {
        addCalendar(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("#00AA00"));
        // The default is stored as account and calendar id, not as the display name, so it reads
        // "home" and not "Home".
        writeFile(rootPath() + QStringLiteral("/default-calendar"),
                  QByteArray(kAccount) + "/home\n");
    }

    // The card as the bar builds it for a typed sentence, through the real parser.
    EntryPreviewCard &card(const QString &sentence) {
        // The model does the parsing, so a test must set the entry mode before calling this if the
        // outcome depends on it. Later calls update the same card, so a reference from an earlier
        // call stays valid and shows the new sentence.
        model().setEntryText(sentence);
        const std::optional<ParsedEvent> parsed = model().parsedEntry();
        EXPECT_TRUE(parsed) << sentence.toStdString();
        if (!m_card) m_card = new EntryPreviewCard(model(), &window({300, 200}));
        // The expectation above does not stop the test, so this guards against reading an empty
        // optional.
        if (parsed) m_card->setParsed(*parsed);
        return *m_card;
    }

    // Created with the fixture's window as its parent, so it is not deleted here.
    EntryPreviewCard *m_card = nullptr;
};

// A sentence and the rows it must produce. The clock row's text is compared exactly, including its
// thin and narrow no-break spaces.
struct PreviewCase {
    const char *name;
    const char16_t *sentence;
    const char16_t *title;
    // AM or PM is written once when both ends share it, as in 12:30 to 1:30 PM, and twice when
    // they differ, as in 11:00 AM to 12:00 PM. All-day spans count calendar days: Friday to Sunday
    // over the clock change lasts only 71 hours, which whole 24-hour blocks would count as two
    // days.
    const char16_t *time;
    // False when the time shown is an assumption. "Retreat all day" names no date and is grey,
    // while "Holiday mar 20 all day" does and is not.
    bool timeTyped;           // the clock row in text, else text2
    const char16_t *place;    // none: no place row
    const char16_t *calendar; // the calendar row
};

void PrintTo(const PreviewCase &c, std::ostream *out) {
    *out << c.name;
}

// Wednesday 4 March 2026, 10:00 in New York; daylight saving starts on Sunday 8 March.
const PreviewCase kPreviewCases[] = {
    {"TimedWithPlace", u"Lunch w Jorv tue 12:30 at Grits 1h", u"Lunch w Jorv",
     u"Tue, Mar 10 \u00B7 12:30\u2009\u2013\u20091:30\u202FPM (1h)", true, u"Grits", u"Home"},
    {"NinetyMinutes", u"Review tue 2pm 90m", u"Review",
     u"Tue, Mar 10 \u00B7 2:00\u2009\u2013\u20093:30\u202FPM (1h30m)", true, nullptr, u"Home"},
    {"FortyFiveMinutes", u"Dentist tomorrow 9am 45m", u"Dentist",
     u"Thu, Mar 5 \u00B7 9:00\u2009\u2013\u20099:45\u202FAM (45m)", true, nullptr, u"Home"},
    {"TwoHours", u"Meet tue 2pm 2h", u"Meet",
     u"Tue, Mar 10 \u00B7 2:00\u2009\u2013\u20094:00\u202FPM (2h)", true, nullptr, u"Home"},
    {"NoTimeTyped", u"Focus time", u"Focus time",
     u"Wed, Mar 4 \u00B7 11:00\u202FAM\u2009\u2013\u200912:00\u202FPM (1h)  (no time typed: next "
     u"hour)",
     false, nullptr, u"Home"},
    {"OneAllDayDay", u"Holiday mar 20 all day", u"Holiday", u"Fri, Mar 20 \u00B7 All day", true,
     nullptr, u"Home"},
    // Over the change to daylight saving: still three calendar days.
    {"AllDayFridayToSunday", u"Offsite fri 72h", u"Offsite", u"Fri, Mar 6 \u00B7 All day, 3 days",
     true, nullptr, u"Home"},
    {"AllDayWithoutDate", u"Retreat all day", u"Retreat", u"Wed, Mar 4 \u00B7 All day", false,
     nullptr, u"Home"},
    {"NamedCalendar", u"Standup tue 9am /Work", u"Standup",
     u"Tue, Mar 10 \u00B7 9:00\u2009\u2013\u200910:00\u202FAM (1h)", true, nullptr, u"Work"},
    // A name no writable calendar has falls back to the default; the name is not shown.
    {"UnknownCalendarName", u"Standup tue 9am /Gym", u"Standup",
     u"Tue, Mar 10 \u00B7 9:00\u2009\u2013\u200910:00\u202FAM (1h)", true, nullptr, u"Home"},
};

class EntryPreviewRules : public EntryPreviewCardTest,
                          public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(EntryPreviewRules, RowsFollowTheTypedSentence) {
    const PreviewCase &c = GetParam();
    model().beginNewEntry();
    const QList<Row> rows = card(QString::fromUtf16(c.sentence)).shownRows();

    // Title and time come first and the calendar last in every case; a place row goes between them
    // only when the sentence has one.
    QList<Row> expected{
        {Row::Kind::title, QString(), QString::fromUtf16(c.title), Theme::pickText, false},
        {Row::Kind::time, QStringLiteral("clock"), QString::fromUtf16(c.time),
         c.timeTyped ? Theme::pickText : Theme::pickText2, true},
    };
    if (c.place)
        expected.append({Row::Kind::place, QStringLiteral("mappin.and.ellipse"),
                         QString::fromUtf16(c.place), Theme::pickText, false});
    expected.append({Row::Kind::calendar, QStringLiteral("calendar"),
                     QString::fromUtf16(c.calendar), Theme::pickText2, false});
    // Stops the test on a mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
        EXPECT_EQ(rows[i].text, expected[i].text) << i;
        // The colour is a theme picker, so the check covers which role a row uses, not a rendered
        // shade.
        EXPECT_EQ(rows[i].color, expected[i].color) << i;
        EXPECT_EQ(rows[i].symbol, expected[i].symbol) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sentences, EntryPreviewRules, ::testing::ValuesIn(kPreviewCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EntryPreviewCardTest, RewritingAnEventShowsItsOwnCalendarUnlessAnotherIsNamed) {
    addTimed(QStringLiteral("w1"), QStringLiteral("Standup"), ny(2026, 3, 4, 15), 30);
    selectEvent(QStringLiteral("w1"));
    model().beginEditingSelected();
    ASSERT_TRUE(model().entryMode() && model().entryMode()->isEdit());

    // The default calendar is Home, so Work here can only come from the event being rewritten.
    EXPECT_EQ(card(QStringLiteral("Standup wed 3pm")).shownRows().last().text, u"Work");
    EXPECT_EQ(card(QStringLiteral("Standup wed 3pm /Home")).shownRows().last().text, u"Home");
    // A new entry of the same words lands in the default calendar.
    model().beginNewEntry();
    EXPECT_EQ(card(QStringLiteral("Standup wed 3pm")).shownRows().last().text, u"Home");
}

TEST_F(EntryPreviewCardTest, WithoutADefaultCalendarTheCardReadsDefaultCalendarInGrey) {
    // Only read-only calendars: nothing to put a new event into.
    addCalendar(QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("#FF0000"), {},
                true);
    // Adds the constructor's calendar again under the same id, now read-only. The stored default
    // still names it, but it can no longer take a new event.
    addCalendar(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("#00AA00"), {},
                true);
    model().beginNewEntry();
    EntryPreviewCard &shown = card(QStringLiteral("Lunch tue 1pm"));
    EXPECT_EQ(shown.target(), nullptr);
    EXPECT_EQ(shown.shownRows().last().text, u"Default calendar");

    window({300, 200}).show();
    // No layout manages the card here, so it gets its size by hand before it is rendered.
    shown.setGeometry(0, 0, 300, shown.heightForWidth(300));
    const QImage image = test::render(shown, 1, background());
    // The capsule, left in the title row, in the readable system grey.
    const int capsuleX = int(EntryPreviewCard::kHorizontalPadding + 1);
    const int titleMiddle =
        int(EntryPreviewCard::kVerticalPadding + EntryPreviewCard::kCapsuleHeight / 2);
    EXPECT_TRUE(test::near(test::pixel(image, {capsuleX, titleMiddle}),
                           m_look.calendarColor(std::optional<RGB>()), 24))
        << test::pixel(image, {capsuleX, titleMiddle}).name().toStdString();
}

TEST_F(EntryPreviewCardTest, CapsuleTakesTheNamedCalendarsColour) {
    model().beginNewEntry();
    EntryPreviewCard &shown = card(QStringLiteral("Lunch tue 1pm /Work"));
    window({300, 200}).show();
    shown.setGeometry(0, 0, 300, shown.heightForWidth(300));
    const QImage image = test::render(shown, 1, background());
    const QPoint capsule(int(EntryPreviewCard::kHorizontalPadding + 1),
                         int(EntryPreviewCard::kVerticalPadding + 6));
    // Compared with the look's version of the calendar colour, since that is what the card paints,
    // and not with plain red.
    EXPECT_TRUE(test::near(test::pixel(image, capsule),
                           m_look.calendarColor(QStringLiteral("#FF0000")), 24))
        << test::pixel(image, capsule).name().toStdString();
}

TEST_F(EntryPreviewCardTest, APlaceAddsOneRowAndLongTextsStayOnOneLine) {
    model().beginNewEntry();
    EntryPreviewCard &shown = card(QStringLiteral("Lunch tue 1pm"));
    // The height with title, time and calendar rows, the baseline for the place row.
    const int three = shown.heightForWidth(300);
    const QString longPlace(200, u'x');
    // Updates the card that shown refers to.
    card(QStringLiteral("Lunch tue 1pm at ") + longPlace);
    EXPECT_EQ(shown.shownRows().size(), 4);
    const int four = shown.heightForWidth(300);
    EXPECT_GT(four, three);
    // A longer title or place is cut off, not wrapped.
    card(QString(300, u'y') + QStringLiteral(" tue 1pm at ") + longPlace + longPlace);
    // The title now has 300 letters and the place 400, yet the height equals that of the short
    // title with a 200-letter place.
    EXPECT_EQ(shown.heightForWidth(300), four);
}

// Needs no window or model: timeSummary() works from the parsed event and the calendar alone.
TEST(EntryPreviewTimeSummary, AReadingThatEndsBeforeItStartsReadsAsEmpty) {
    const UserCalendar calendar(newYork(), Qt::Sunday, QStringLiteral("en_US"));
    ParsedEvent parsed;
    parsed.title = QStringLiteral("Odd");
    parsed.start = ny(2026, 3, 10, 14);
    // One hour before the start. The duration is held at zero instead of reading as -1h, and only
    // the start time is shown.
    parsed.end = ny(2026, 3, 10, 13);
    parsed.hasExplicitDate = true;
    EXPECT_EQ(EntryPreviewCard::timeSummary(parsed, calendar),
              QStringLiteral("Tue, Mar 10 \u00B7 2:00\u202FPM (0m)"));
    // A negative all-day span is one day.
    parsed.isAllDay = true;
    // Two days before the start, yet the line reads like a single all-day event, with no day
    // count.
    parsed.end = ny(2026, 3, 8);
    EXPECT_EQ(EntryPreviewCard::timeSummary(parsed, calendar),
              QStringLiteral("Tue, Mar 10 \u00B7 All day"));
}

} // namespace
