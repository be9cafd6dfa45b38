/*
 * Tests the editor of the extra clocks at two levels. The rules tests call static functions that
 * take the stored list of zone strings and give back a new list or results, with no widget
 * involved. The view tests build the widget over the fixture's settings and clock, act on it by
 * keys or calls, and compare rowTexts() and the stored list. In both, a stored string is a zone
 * ID, with a label after a bar when the clock goes by another name than the zone's own city.
 */
#include "views/settings/TimeZoneEditor.h"

#include "SettingsFixture.h"

#include <QLabel>

#include <QLineEdit>
#include <QTest>

namespace tarvel {
namespace {

using Editor = TimeZoneEditor;

// Gives the entries back in their stored form, so an expectation can be written as the strings the
// settings hold.
QStringList ids(const QList<ZoneEntry> &entries) {
    QStringList result;
    for (const ZoneEntry &entry : entries)
        result.append(entry.id());
    return result;
}

// A fixed moment keeps the results from depending on the day the tests run.
const QDateTime kNow(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);

TEST(TimeZoneEditorRules, ClocksSkipWhatDoesNotParseButKeepItStored) {
    // Of these four strings two parse: the unknown zone and the empty string give no clock, while
    // the same zone under the label Boston counts as a clock of its own.
    const QStringList stored{QStringLiteral("America/New_York"), QStringLiteral("Mars/Olympus"),
                             QString(), QStringLiteral("America/New_York|Boston")};
    EXPECT_EQ(ids(Editor::clocks(stored)),
              (QStringList{QStringLiteral("America/New_York"),
                           QStringLiteral("America/New_York|Boston")}));
    // The unknown entry does not count, so a third clock still fits; it stays in place.
    const auto added =
        Editor::adding(stored, {QStringLiteral("Asia/Tokyo"), QStringLiteral("Tokyo")});
    ASSERT_TRUE(added);
    // Tokyo is the zone's own city, so the label is left out of the stored string.
    EXPECT_EQ(*added, stored + QStringList{QStringLiteral("Asia/Tokyo")});
    // Two clocks that parse plus Tokyo make three, which is the limit, so adding() now returns
    // nothing.
    EXPECT_FALSE(Editor::adding(*added, {QStringLiteral("Europe/Paris"), QStringLiteral("Paris")}));
}

TEST(TimeZoneEditorRules, RemovingTakesEveryCopyAndAnyHandWrittenForm) {
    const ZoneEntry paris{QStringLiteral("Europe/Paris"), QStringLiteral("Paris")};
    // Three of the five strings mean Paris: two plain copies and one with a label. All three must
    // go, while the unknown zone stays although it shows no clock.
    const QStringList stored{QStringLiteral("Europe/Paris"), QStringLiteral("Mars/Olympus"),
                             QStringLiteral("Asia/Tokyo"), QStringLiteral("Europe/Paris"),
                             // Written by hand with the city as its label: the same clock.
                             QStringLiteral("Europe/Paris|Paris")};
    EXPECT_EQ(Editor::removing(stored, paris),
              (QStringList{QStringLiteral("Mars/Olympus"), QStringLiteral("Asia/Tokyo")}));
}

TEST(TimeZoneEditorRules, ResultsLeaveOutZonesAlreadyShown) {
    const QStringList stored{QStringLiteral("America/New_York")};
    const QStringList found = [&] {
        QStringList result;
        for (const auto &match : Editor::results(stored, QStringLiteral("new york"), kNow))
            result.append(match.id());
        return result;
    }();
    // Leaving out goes by the whole entry, zone and label, not by zone alone; otherwise Boston
    // below would vanish together with New York.
    EXPECT_FALSE(found.contains(QStringLiteral("America/New_York")));
    // A city alias of the same zone is still offered.
    const auto boston = Editor::results(stored, QStringLiteral("Boston"), kNow);
    ASSERT_FALSE(boston.isEmpty());
    EXPECT_EQ(boston.first().id(), QStringLiteral("America/New_York|Boston"));
    // Only the upper bound is checked here: a single letter may match many cities, but the list is
    // cut at the limit.
    EXPECT_LE(Editor::results({}, QStringLiteral("a"), kNow).size(), Editor::kResultLimit);
}

TEST(TimeZoneEditorRules, NoMatchNeedsTwoCharacters) {
    struct Case {
        QString query;
        qsizetype results;
        bool shows;
    };
    // Spaces count as characters, so two blanks are enough for the message, and a result of any
    // kind suppresses it: "xq" shows it with 0 results and not with 1.
    const Case cases[] = {
        {QStringLiteral("x"), 0, false},
        {QStringLiteral("xq"), 0, true},
        {QStringLiteral("  "), 0, true},
        {QStringLiteral("x "), 0, true},
        {QStringLiteral("xq"), 1, false},
        // One flag is one character to the user, though it is four UTF-16 units.
        {QStringLiteral("🇫🇷"), 0, false},
        {QStringLiteral("🇫🇷x"), 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Editor::showsNoMatch(c.query, c.results), c.shows) << c.query.toStdString();
}

class TimeZoneEditorView : public test::SettingsFixture {};

TEST_F(TimeZoneEditorView, TheDefaultClocksThenTheSearchRow) {
    TimeZoneEditor editor(*m_settings, m_clock);
    const QStringList rows = editor.rowTexts();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("New York · "))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("Los Angeles · ")));
    // 9:30 in Berlin is 3:30 in New York (ICU puts a narrow space before AM).
    EXPECT_TRUE(rows[0].contains(QStringLiteral(" · 3:30"))) << rows[0].toStdString();
    // The same instant is half past midnight in Los Angeles, which a 12-hour clock writes as
    // 12:30.
    EXPECT_TRUE(rows[1].contains(QStringLiteral(" · 12:30"))) << rows[1].toStdString();
    EXPECT_EQ(rows[2], QStringLiteral("search"));
}

TEST_F(TimeZoneEditorView, AClocksTimeIsNoLargerThanItsName) {
    TimeZoneEditor editor(*m_settings, m_clock);
    editor.show();
    const QLabel *name = nullptr;
    // The name is an ordinary label and is found by its text. The time is painted and has no text
    // to search for, so the loop below finds it by its accessible name.
    for (const QLabel *label : editor.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("New York")) name = label;
    const QWidget *time = nullptr;
    for (const QWidget *widget : editor.findChildren<QWidget *>())
        if (widget->accessibleName().startsWith(QStringLiteral("3:30"))) time = widget;
    ASSERT_NE(name, nullptr);
    ASSERT_NE(time, nullptr) << "the painted time is named for assistive technology";
    EXPECT_EQ(time->font().pointSizeF(), name->font().pointSizeF());
    EXPECT_LE(time->height(), name->height());
}

TEST_F(TimeZoneEditorView, ReturnAddsTheFirstResultAndTheLimitReplacesTheSearch) {
    TimeZoneEditor editor(*m_settings, m_clock);
    editor.show();
    auto *field = editor.findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    // Real key events go through the field as typing does; setText() would not send the signal Qt
    // keeps for edits by the user.
    QTest::keyClicks(field, QStringLiteral("Tokyo"));
    // Rows 0 and 1 are the default clocks and row 2 is the search field, so results begin at row
    // 3.
    ASSERT_GT(editor.rowTexts().size(), 3);
    EXPECT_TRUE(editor.rowTexts()[3].startsWith(QStringLiteral("+ Tokyo")));
    QTest::keyClick(field, Qt::Key_Return);

    EXPECT_EQ(m_settings->timeZoneIDs(),
              (QStringList{QStringLiteral("America/New_York"),
                           QStringLiteral("America/Los_Angeles"), QStringLiteral("Asia/Tokyo")}));
    // A successful add also empties the search, unlike Return without a result, which leaves the
    // typed text.
    EXPECT_TRUE(editor.query().isEmpty());
    EXPECT_EQ(editor.rowTexts().last(),
              QStringLiteral("Up to 3 clocks. Remove one to add another."));

    // Removing one of three clocks frees a place, and the same editor must bring its search row
    // back in place of the limit text.
    editor.removeClock({QStringLiteral("America/New_York"), QStringLiteral("New York")});
    EXPECT_EQ(editor.rowTexts().last(), QStringLiteral("search"));
}

TEST_F(TimeZoneEditorView, ReturnWithoutResultKeepsTheQuery) {
    TimeZoneEditor editor(*m_settings, m_clock);
    editor.show();
    auto *field = editor.findChild<QLineEdit *>();
    QTest::keyClicks(field, QStringLiteral("zzqx"));
    EXPECT_EQ(editor.rowTexts().last(),
              QStringLiteral("No match. Try a nearby big city, or a zone like \"Eastern\"."));
    const QStringList before = m_settings->timeZoneIDs();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(m_settings->timeZoneIDs(), before);
    EXPECT_EQ(editor.query(), QStringLiteral("zzqx"));
}

TEST_F(TimeZoneEditorView, FollowsAChangeMadeElsewhere) {
    TimeZoneEditor editor(*m_settings, m_clock);
    // The change goes straight to the settings, past the editor, so the rows can only be right if
    // the editor listens for it. One clock and the search row make two rows.
    m_settings->setTimeZoneIDs({QStringLiteral("Asia/Kolkata")});
    ASSERT_EQ(editor.rowTexts().size(), 2);
    EXPECT_TRUE(editor.rowTexts()[0].startsWith(QStringLiteral("Kolkata · ")));
}

} // namespace
} // namespace tarvel
