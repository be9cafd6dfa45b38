/*
 * Drives the event pop-up with real clicks and keys, then checks three places: the widgets, the
 * model's state and toast, and the .ics file on disk. A test adds events to the fixture, selects
 * one through the model, builds the pop-up on it and, for the editing tests, switches it to the
 * form. The form works on a draft, and saving takes that draft through the model to the file, so
 * the tests let the event loop settle before they read either. The last tests call the form's
 * static rules directly, without a window.
 */
#include "views/event/EventDetailPopover.h"
#include "views/event/EventDetailRows.h"
#include "views/event/EventEditForm.h"

#include "core/look/RGB.h"
#include "views/common/QtColors.h"
#include "views/common/ViewLook.h"

#include "../../models/PanelModelFixture.h"
#include "QtTestPrinters.h"
#include "ViewTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace tarvel {
namespace {

using testing::ny;

// Base for the details tests and, through EventEditFormTest, for the form tests. It holds the
// steps from a uid to a visible pop-up and a way to read the stored file.
class EventDetailPopoverTest : public testing::PanelModelFixture {
protected:
    static void SetUpTestSuite() { test::pinRenderEnvironment(); }

    // The event selected in the agenda, as a double-click leaves it.
    EventPtr open(const QString &uid) {
        // The selection has to come first, since the row, its id and the event are all taken from
        // the selected row. A missing row is reported and gives nullptr, which callers that need
        // the event assert on.
        selectEvent(uid);
        const auto row = model().selectedRow();
        EXPECT_TRUE(row && row->event());
        if (!row || !row->event()) return nullptr;
        model().setPopoverRowID(row->id());
        return row->event();
    }

    // Links the view wants opened are collected in m_opened instead of going to the desktop. The
    // handler captures the fixture, so the view must not outlive the test.
    std::unique_ptr<EventDetailPopover> popover(const EventPtr &event) {
        auto result = std::make_unique<EventDetailPopover>(
            event, model(), [this](const QUrl &url) { m_opened.append(url); });
        result->show();
        settle(5);
        return result;
    }

    // The file as stored, with its CRLF line ends and folded lines intact. A file that can't be
    // opened gives an empty string, so a check that a text is contained then fails.
    QString fileText(const QString &calendar, const QString &uid) {
        QFile file(accountPath() + u'/' + calendar + u'/' + uid + QStringLiteral(".ics"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }

    QList<QUrl> m_opened;
};

TEST_F(EventDetailPopoverTest, DetailsShowTheRowsTheEventHas) {
    // The place is written with escaped line breaks and spaces around it, and the row must show
    // just "Room 4". The meeting link sits only in the notes, yet it must give a call row of its
    // own.
    QStringList extra{QStringLiteral("LOCATION:\\n  Room 4  \\n"),
                      QStringLiteral("URL:https://example.com/agenda"),
                      QStringLiteral("DESCRIPTION:Join https://meet.google.com/abc-defg-hij"),
                      QStringLiteral("ORGANIZER;CN=Boss:mailto:boss@example.com")};
    // Ten guests, Person 0 to Person 9, are more than the row lists. It names eight, up to Person
    // 7, and sums up the other two as "and 2 more".
    for (int i = 0; i < 10; ++i)
        extra.append(
            QStringLiteral("ATTENDEE;CN=Person %1;PARTSTAT=ACCEPTED:mailto:p%1@example.com")
                .arg(i));
    extra += {QStringLiteral("BEGIN:VALARM"), QStringLiteral("ACTION:DISPLAY"),
              QStringLiteral("TRIGGER:-PT10M"), QStringLiteral("END:VALARM")};
    addTimed(QStringLiteral("rich"), QStringLiteral("Review"), ny(2026, 3, 4, 14), 90, extra);
    const EventPtr event = open(QStringLiteral("rich"));
    ASSERT_TRUE(event);
    auto view = popover(event);
    ASSERT_FALSE(view->showsForm());
    auto *rows = view->details()->findChild<EventDetailRows *>();
    ASSERT_NE(rows, nullptr);
    const QStringList texts = rows->rowTexts();
    // Seven rows: place, call, link, organizer, guests, alarm and notes. The count is fatal
    // because the checks below index into the list, and their indexes also fix the order of the
    // rows.
    ASSERT_EQ(texts.size(), 7) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("mappin.and.ellipse: Room 4"));
    EXPECT_EQ(texts[1], QStringLiteral("video: Join call"));
    EXPECT_EQ(texts[2], QStringLiteral("link: example.com"));
    EXPECT_EQ(texts[3], QStringLiteral("person.crop.circle: Organized by Boss"));
    EXPECT_TRUE(texts[4].endsWith(QStringLiteral("Person 7; and 2 more")))
        << texts[4].toStdString();
    EXPECT_EQ(texts[5], QStringLiteral("bell: 10 min before"));
    EXPECT_TRUE(texts[6].startsWith(QStringLiteral("notes: Join https://meet.google.com")));
    EXPECT_EQ(view->width(), EventDetailPopover::kWidth);
}

TEST_F(EventDetailPopoverTest, ALinkWrittenInCapitalsIsAWebLink) {
    addTimed(QStringLiteral("caps"), QStringLiteral("Review"), ny(2026, 3, 4, 14), 30,
             {QStringLiteral("URL:HTTPS://EXAMPLE.COM/Agenda")});
    auto view = popover(open(QStringLiteral("caps")));
    const QStringList texts = view->details()->findChild<EventDetailRows *>()->rowTexts();
    // Scheme and host are matched without regard to case, and the row shows the host alone in
    // lower case. Comparing the whole list also proves that no other row appears.
    EXPECT_EQ(texts, QStringList{QStringLiteral("link: example.com")});
}

TEST_F(EventDetailPopoverTest, LongNotesScrollWithinTheirCap) {
    // Forty lines go well past the cap and three stay below it, so one event tests the limit and
    // the other tests that the area shrinks to its text.
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(QStringLiteral("Line %1").arg(i));
    addTimed(QStringLiteral("long"), QStringLiteral("Notes"), ny(2026, 3, 4, 14), 30,
             {QStringLiteral("DESCRIPTION:") + lines.join(QStringLiteral("\\n"))});
    addTimed(QStringLiteral("short"), QStringLiteral("Brief"), ny(2026, 3, 4, 16), 30,
             {QStringLiteral("DESCRIPTION:One\\nTwo\\nThree")});
    auto longView = popover(open(QStringLiteral("long")));
    QScrollArea *notes = longView->details()->findChild<EventDetailRows *>()->notesArea();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->height(), EventDetailRows::kNotesMaxHeight);
    auto shortView = popover(open(QStringLiteral("short")));
    QScrollArea *brief = shortView->details()->findChild<EventDetailRows *>()->notesArea();
    ASSERT_NE(brief, nullptr);
    EXPECT_LT(brief->height(), EventDetailRows::kNotesMaxHeight);
    // The short area must be as tall as its content, give or take 2 pixels, or three lines would
    // already need scrolling.
    EXPECT_GE(brief->height(), brief->widget()->sizeHint().height() - 2);
}

TEST_F(EventDetailPopoverTest, AClickOrCtrlEOpensTheFormOnceAndCancelComesBack) {
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    auto view = popover(open(QStringLiteral("mine")));
    // A click on the details must change both sides: the model records that editing goes on, and
    // the view swaps in the form.
    QTest::mouseClick(view->details(), Qt::LeftButton);
    ASSERT_TRUE(model().editingInPopover());
    ASSERT_TRUE(view->showsForm());
    EventEditForm *form = view->form();
    QTest::keyClick(view.get(), Qt::Key_E, Qt::ControlModifier);
    // The same pointer means the form was not rebuilt. A rebuilt one would start again from the
    // event and lose what had been typed.
    EXPECT_EQ(view->form(), form) << "Ctrl+E while editing changes nothing";

    form->titleField()->setText(QStringLiteral("changed but dropped"));
    QTest::keyClick(form->titleField(), Qt::Key_Escape);
    EXPECT_FALSE(model().editingInPopover());
    // The model leaves editing at once; the view gets a turn of the event loop before it is
    // checked.
    settle(5);
    EXPECT_FALSE(view->showsForm());

    QTest::keyClick(view.get(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(view->showsForm());
    // The form is fetched from the view again, since Escape ended the earlier one. Its title comes
    // from the event, which shows that the dropped text was kept nowhere.
    EXPECT_EQ(view->form()->titleField()->text(), QStringLiteral("Standup"));
}

TEST_F(EventDetailPopoverTest, AReadOnlyEventStaysInTheDetailsWithAToast) {
    addCalendar(QStringLiteral("holidays"), QStringLiteral("Holidays"), QStringLiteral("#00AA00"),
                {}, true);
    addTimed(QStringLiteral("fixed"), QStringLiteral("Parade"), ny(2026, 3, 4, 13), 60, {},
             QStringLiteral("holidays"));
    auto view = popover(open(QStringLiteral("fixed")));
    // The same click that opens the form for a writable event must leave the model out of editing
    // here and explain itself with a toast.
    QTest::mouseClick(view->details(), Qt::LeftButton);
    EXPECT_FALSE(model().editingInPopover());
    EXPECT_FALSE(view->showsForm());
    EXPECT_EQ(model().toast(), QStringLiteral("This calendar is read-only."));
}

// Adds the step from the details to the form. Tests of the base class are not run again for it, as
// TEST_F ties each test to the class it names.
class EventEditFormTest : public EventDetailPopoverTest {
protected:
    // Opens the form through the view's own entry point and returns the view's current form. The
    // pointer belongs with the view, so keep the view alive while using it.
    EventEditForm *edit(EventDetailPopover &view) {
        view.beginEdit();
        settle(5);
        return view.form();
    }
};

TEST_F(EventEditFormTest, StartMovesTheEndByTheSameTimeAndValidityFollowsTheDraft) {
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    ASSERT_NE(form, nullptr);
    // Taken before any picker moves, as the later checks measure shifts from these two: 11:00 and
    // 11:30.
    const QDateTime start = form->draft().start;
    const QDateTime end = form->draft().end;

    // Moving the start by an hour gives 12:00 to 12:30, so the length of 30 minutes stays.
    form->startPicker()->setDateTime(form->startPicker()->dateTime().addSecs(3600));
    EXPECT_EQ(form->draft().start, start.addSecs(3600));
    EXPECT_EQ(form->draft().end, end.addSecs(3600));
    // 90 minutes off 12:30 puts the end at 11:00, an hour before the start. The draft keeps that
    // order as typed, and the form answers with a warning and a disabled Save button.
    form->endPicker()->setDateTime(form->endPicker()->dateTime().addSecs(-3600 - 1800));
    EXPECT_EQ(form->draft().start, start.addSecs(3600)) << "the end never moves the start";
    EXPECT_FALSE(form->isValid());
    EXPECT_TRUE(form->showsWarning());
    EXPECT_FALSE(form->saveButton()->isEnabled());

    // A blank title alone shows no warning.
    form->endPicker()->setDateTime(form->startPicker()->dateTime().addSecs(600));
    // The end is now ten minutes after the start, so the title is the only thing left to make the
    // draft invalid. Ctrl+A makes the typed blanks replace the old title; spaces and a tab count
    // as no title.
    QTest::keyClick(form->titleField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->titleField(), QStringLiteral(" \t "));
    EXPECT_FALSE(form->isValid());
    EXPECT_FALSE(form->showsWarning());
}

TEST_F(EventEditFormTest, AllDayChangesOnlyWhatThePickersShow) {
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    // A copy, so the toggles below can't change what they are compared with.
    const EventDraft before = form->draft();
    form->allDayToggle()->click();
    EXPECT_TRUE(form->draft().isAllDay);
    // In Qt's formats a small m stands for minutes and a capital M for months, so this tells a
    // date-only format from one with a time.
    EXPECT_FALSE(form->startPicker()->displayFormat().contains(u'm'));
    EXPECT_EQ(form->draft().start, before.start);
    EXPECT_EQ(form->draft().end, before.end);
    // Switching back must bring the clock times back too. That works only because the first click
    // left 11:00 and 11:30 in the draft instead of rounding them to whole days.
    form->allDayToggle()->click();
    EXPECT_TRUE(form->startPicker()->displayFormat().contains(QStringLiteral("mm")));
    EXPECT_EQ(form->draft().start, before.start);
}

TEST_F(EventEditFormTest, AllDayReadsOnTheLooksBackgroundWhateverTheDesktop) {
    // The desktop's palette is light; the look goes dark while the form is open, and back.
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    ASSERT_NE(form, nullptr);
    QCheckBox *allDay = form->allDayToggle();
    // The style is asked where the label lies so that only that part is measured. The box and its
    // tick could otherwise pass the contrast check for a label that can't be read.
    QStyleOptionButton option;
    option.initFrom(allDay);
    option.text = allDay->text();
    const QRect text =
        allDay->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, allDay);
    // The best contrast of the box's text with the background the popover draws.
    const auto contrast = [&] {
        const QColor background = ViewLook::shared().panelBackgroundColor();
        // Drawn on the look's background, not the desktop's, then cut down to the label.
        const QImage image = test::render(*allDay, 1, background).copy(text);
        const double under = QtColors::toRGB(background).luminance();
        // A ratio of 1 means no difference from the background. The highest value over all pixels
        // counts, because smoothed letter edges blend into the background and would pull down an
        // average.
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(
                    best,
                    RGB::contrast(QtColors::toRGB(image.pixelColor(x, y)).luminance(), under));
        return best;
    };
    // The look is shared by the whole process. Ending with false leaves it light for the tests
    // that follow.
    for (const bool dark : {true, false}) {
        ViewLook::shared().setDark(dark);
        EXPECT_GE(contrast(), 4.5) << (dark ? "dark" : "light") << " look";
    }
}

TEST_F(EventEditFormTest, ReturnInTheLinkFieldSavesThroughTheStoreKeepingWhatItDoesNotEdit) {
    // Neither the vendor property nor the guest is changed in the form. Both are there to show
    // that saving alters the stored event and doesn't write a new one from the form's fields.
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30,
             {QStringLiteral("X-VENDOR-COLOR:teal"),
              QStringLiteral("ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.com")});
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    // End puts the cursor behind the existing text, so the typing adds to the title whatever was
    // selected when the form opened.
    QTest::keyClick(form->titleField(), Qt::Key_End);
    QTest::keyClicks(form->titleField(), QStringLiteral(" & retro"));
    form->urlField()->setFocus();
    QTest::keyClicks(form->urlField(), QStringLiteral("example.com/notes"));
    QTest::keyClick(form->urlField(), Qt::Key_Return);
    settle(30);

    EXPECT_EQ(model().toast(), QStringLiteral("Saved"));
    // A successful save also closes the pop-up, which the model shows by having no popover row.
    EXPECT_FALSE(model().popoverRowID().has_value());
    const QString text = fileText(QStringLiteral("work"), QStringLiteral("mine"));
    EXPECT_TRUE(text.contains(QStringLiteral("SUMMARY:Standup & retro"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("URL:https://example.com/notes")));
    EXPECT_TRUE(text.contains(QStringLiteral("X-VENDOR-COLOR:teal")));
    EXPECT_TRUE(text.contains(QStringLiteral("mailto:me@example.com")));
}

TEST_F(EventEditFormTest, AnEncodedLinkSurvivesAnEditOfTheTitle) {
    // Decoding any of these escapes would alter the link: %2F would become a path separator, %20 a
    // bare space. The link must come back character for character though the form has a field for
    // it.
    const QString link = QStringLiteral("https://example.com/a%20b/c%2Fd?q=1&r=%C3%A9#top");
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30,
             {QStringLiteral("URL:") + link});
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    QTest::keyClick(form->titleField(), Qt::Key_End);
    QTest::keyClicks(form->titleField(), QStringLiteral("!"));
    QTest::keyClick(form->titleField(), Qt::Key_S, Qt::ControlModifier);
    settle(30);
    // iCalendar folds long lines with a line break and a space. They are joined again first, or a
    // fold inside the link would hide it from the search.
    const QString text = fileText(QStringLiteral("work"), QStringLiteral("mine"))
                             .replace(QStringLiteral("\r\n "), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("SUMMARY:Standup!")));
    EXPECT_TRUE(text.contains(QStringLiteral("URL:") + link)) << text.toStdString();
}

TEST_F(EventEditFormTest, ReturnWithAnInvalidDraftWritesNothing) {
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    const QString before = fileText(QStringLiteral("work"), QStringLiteral("mine"));
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    form->titleField()->clear();
    // Return and Ctrl+S are both ways to save, so both are tried on the empty title. The form must
    // stay open and the file must be unchanged to the last character.
    QTest::keyClick(form->titleField(), Qt::Key_Return);
    QTest::keyClick(form->titleField(), Qt::Key_S, Qt::ControlModifier);
    settle(20);
    EXPECT_TRUE(model().editingInPopover());
    EXPECT_EQ(fileText(QStringLiteral("work"), QStringLiteral("mine")), before);
}

TEST_F(EventEditFormTest, AChangeMadeElsewhereIsNeverOverwritten) {
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    // The draft is typed before the file changes, so at the time of saving it rests on an event
    // that is out of date.
    form->titleField()->setFocus();
    form->titleField()->selectAll();
    QTest::keyClicks(form->titleField(), QStringLiteral("Mine"));

    // Another program (a sync tool) rewrites the file meanwhile.
    settle(20);
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup (moved by the team)"),
             ny(2026, 3, 4, 12), 45);
    // The save must be refused: the file keeps the other program's title, and some toast other
    // than "Saved" tells the user. The exact wording is left open here.
    QTest::keyClick(form->titleField(), Qt::Key_S, Qt::ControlModifier);
    settle(30);

    EXPECT_TRUE(fileText(QStringLiteral("work"), QStringLiteral("mine"))
                    .contains(QStringLiteral("SUMMARY:Standup (moved by the team)")));
    ASSERT_TRUE(model().toast());
    EXPECT_NE(model().toast(), QStringLiteral("Saved"));
    EXPECT_TRUE(model().editingInPopover()) << "the form stays open";
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Mine")) << "with the draft as typed";
}

TEST_F(EventEditFormTest, CalendarsOfTheSameAccountOnly) {
    addCalendar(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("#0000FF"));
    addTimed(QStringLiteral("mine"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30);
    auto view = popover(open(QStringLiteral("mine")));
    EventEditForm *form = edit(*view);
    ASSERT_NE(form->calendarPicker(), nullptr);
    // Both calendars are offered, Home ahead of Work, with the event's own calendar preselected.
    ASSERT_EQ(form->calendarPicker()->count(), 2);
    EXPECT_EQ(form->calendarPicker()->itemText(0), QStringLiteral("Home"));
    EXPECT_EQ(form->calendarPicker()->currentText(), QStringLiteral("Work"));
    const QColor before = form->titleBarColor();
    form->calendarPicker()->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt sends only for a choice by the
    // user, so the test sends it itself.
    emit form->calendarPicker()->activated(0);
    EXPECT_EQ(form->draft().calendar->title, QStringLiteral("Home"));
    // The title bar follows the calendar picked in the draft, before anything is saved.
    EXPECT_NE(form->titleBarColor(), before);
}

TEST_F(EventEditFormTest, AnAllDayStartMovedOverTheClockChangeKeepsItsOneDay) {
    // March 8, 2026 has only 23 hours in New York. Moving the end by 24 elapsed hours would take
    // March 7, 23:59:59 to March 9, 00:59:59 and make the event two days long.
    addAllDay(QStringLiteral("trip"), QStringLiteral("Trip"), QDate(2026, 3, 7));
    auto view = popover(open(QStringLiteral("trip")));
    EventEditForm *form = edit(*view);
    ASSERT_TRUE(form->draft().isAllDay);
    // The pickers hold the wall-clock reading as a UTC date-time, so the machine's own zone and
    // clock changes can't shift it.
    form->startPicker()->setDateTime(QDateTime(QDate(2026, 3, 8), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(form->endPicker()->date(), QDate(2026, 3, 8));
    QTest::keyClick(form->titleField(), Qt::Key_S, Qt::ControlModifier);
    settle(30);
    const QString text = fileText(QStringLiteral("work"), QStringLiteral("trip"));
    EXPECT_TRUE(text.contains(QStringLiteral("DTSTART;VALUE=DATE:20260308"))) << text.toStdString();
    // DTEND is exclusive for dates, so the 9th means that the event ends with the 8th.
    EXPECT_TRUE(text.contains(QStringLiteral("DTEND;VALUE=DATE:20260309"))) << text.toStdString();
}

TEST_F(EventEditFormTest, AStartTypedIntoTheSpringGapShowsWhatTheDraftHolds) {
    addTimed(QStringLiteral("night"), QStringLiteral("Night shift"), ny(2026, 3, 8, 1), 30);
    auto view = popover(open(QStringLiteral("night")));
    EventEditForm *form = edit(*view);
    // 2:30 AM does not exist that night in New York.
    form->startPicker()->setDateTime(QDateTime(QDate(2026, 3, 8), QTime(2, 30), Qt::UTC));
    // The missing time moves forward by the hour that is skipped, from 2:30 to 3:30, and the
    // picker must be corrected to match the draft.
    EXPECT_EQ(form->draft().start, ny(2026, 3, 8, 3, 30));
    EXPECT_EQ(form->startPicker()->time(), QTime(3, 30));
    // The original 30 minutes survive as well: the start moved by 90 elapsed minutes, so the end
    // goes from 1:30 to 4:00 on the clock.
    EXPECT_EQ(form->startPicker()->dateTime().secsTo(form->endPicker()->dateTime()),
              form->draft().start.secsTo(form->draft().end));

    form->endPicker()->setDateTime(QDateTime(QDate(2026, 3, 8), QTime(2, 15), Qt::UTC));
    // The end picker follows the same rule, 2:15 becoming 3:15. That lies before the 3:30 start
    // and is still kept, since correcting for the gap doesn't reorder the times.
    EXPECT_EQ(form->endPicker()->time(), QTime(3, 15));
    EXPECT_EQ(form->draft().end, ny(2026, 3, 8, 3, 15));
}

TEST_F(EventEditFormTest, TheOccurrenceNoteReadsWholeBesideTheButtons) {
    addTimed(QStringLiteral("weekly"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30,
             {QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=WE")});
    auto view = popover(open(QStringLiteral("weekly")));
    EventEditForm *form = edit(*view);
    QLabel *note = form->occurrenceNote();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    // The space the label really has, compared below with what its font needs for the text,
    // wrapped only if the label wraps. A note that is cut off fails even though its text() is
    // complete.
    const QRect room = note->contentsRect();
    const QRect needed =
        QFontMetrics(note->font())
            .boundingRect(room, note->wordWrap() ? Qt::TextWordWrap : 0, note->text());
    EXPECT_TRUE(room.contains(needed)) << "needs " << needed.width() << "x" << needed.height()
                                       << ", has " << room.width() << "x" << room.height();
    // From left to right: note, Cancel, Save, edge of the form. None may overlap the next, so a
    // longer note can't push the buttons out.
    EXPECT_LE(note->geometry().right(), form->cancelButton()->geometry().left());
    EXPECT_LE(form->cancelButton()->geometry().right(), form->saveButton()->geometry().left());
    EXPECT_LE(form->saveButton()->geometry().right(), form->width());
    // Each button must fit its text in its own font with 12 pixels to spare.
    for (QPushButton *button : {form->cancelButton(), form->saveButton()})
        EXPECT_GE(button->width(),
                  QFontMetrics(button->font()).horizontalAdvance(button->text()) + 12);
}

TEST_F(EventEditFormTest, ASavedOccurrenceOfARepeatingEventReachesTheFile) {
    addTimed(QStringLiteral("weekly"), QStringLiteral("Standup"), ny(2026, 3, 4, 11), 30,
             {QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=WE")});
    auto view = popover(open(QStringLiteral("weekly")));
    EventEditForm *form = edit(*view);
    QTest::keyClick(form->titleField(), Qt::Key_End);
    QTest::keyClicks(form->titleField(), QStringLiteral(" moved"));
    QTest::keyClick(form->titleField(), Qt::Key_S, Qt::ControlModifier);
    settle(30);
    // A repeating event gets its own toast, so the user knows that the rest of the series did not
    // change.
    EXPECT_EQ(model().toast(), QStringLiteral("Changed this occurrence"));
    const QString text = fileText(QStringLiteral("work"), QStringLiteral("weekly"));
    EXPECT_TRUE(text.contains(QStringLiteral("SUMMARY:Standup moved"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("RECURRENCE-ID"))) << "this occurrence only";
    // The line break matters: without it "SUMMARY:Standup moved" would match too, and the check
    // would pass even if the whole series had been renamed.
    EXPECT_TRUE(text.contains(QStringLiteral("SUMMARY:Standup\r\n"))) << "the others keep theirs";
}

// One call of shiftedEnd with its result. The four times are of one type and filled by position,
// so swapping two compiles: old start, new start, old end, expected end.
struct ShiftCase {
    // Becomes part of the test's name, so it must be unique among the cases and made of letters,
    // digits and underscores.
    const char *name;
    bool allDay;
    QDateTime oldStart, newStart, end, expected;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside ShiftCase. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const ShiftCase &c, std::ostream *out) {
    *out << c.name;
}

class EventEditFormShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(EventEditFormShift, EndFollowsTheStart) {
    const ShiftCase &c = GetParam();
    // The zone is fixed to New York, because shifting by days depends on when that zone changes
    // its clocks.
    const UserCalendar calendar(testing::newYork(), Qt::Sunday, QStringLiteral("en_US"));
    EXPECT_EQ(EventEditForm::shiftedEnd(c.end, c.oldStart, c.newStart, c.allDay, calendar),
              c.expected);
}

// An all-day event ends at the last second of its last day, not at the next midnight. ny() is
// given minutes at the finest, hence the added 59 seconds.
const QDateTime kLastSecond7 = ny(2026, 3, 7, 23, 59).addSecs(59);

// The all-day cases fail if elapsed time is used: over the autumn change, 24 hours after October
// 31, 23:59:59 is only 22:59:59 on November 1. The timed case over the gap fails if clock time is
// used: 23:00 to 1:00 is two hours, and 0:30 plus two hours reads 3:30, not 2:30.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventEditFormShift,
    ::testing::Values(
        // All day: by days, over the night the clocks go forward and back.
        ShiftCase{"AllDayIntoSpringForward", true, ny(2026, 3, 7), ny(2026, 3, 8), kLastSecond7,
                  ny(2026, 3, 8, 23, 59).addSecs(59)},
        ShiftCase{"AllDayIntoFallBack", true, ny(2026, 10, 31), ny(2026, 11, 1),
                  ny(2026, 10, 31, 23, 59).addSecs(59), ny(2026, 11, 1, 23, 59).addSecs(59)},
        ShiftCase{"AllDayTwoDaysBackOverIt", true, ny(2026, 3, 8), ny(2026, 3, 6),
                  ny(2026, 3, 9, 23, 59).addSecs(59), ny(2026, 3, 7, 23, 59).addSecs(59)},
        // Timed: by elapsed time, whatever the clocks do.
        ShiftCase{"TimedOverTheGap", false, ny(2026, 3, 7, 23), ny(2026, 3, 8, 1),
                  ny(2026, 3, 8, 0, 30), ny(2026, 3, 8, 3, 30)},
        ShiftCase{"TimedBackAnHour", false, ny(2026, 3, 4, 11), ny(2026, 3, 4, 10),
                  ny(2026, 3, 4, 12), ny(2026, 3, 4, 11)}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain TEST, as the rule is a static function of an event and a list and needs neither model
// nor window.
TEST(EventEditFormRules, MovableCalendarsFollowTheEventsAccount) {
    auto source = [](const char *id) { return std::make_shared<Source>(Source{id, id, {}}); };
    auto calendar = [](const char *id, SourcePtr s) {
        return std::make_shared<Calendar>(Calendar{id, id, {}, true, CalendarType::local, s});
    };
    const SourcePtr a = source("a");
    const SourcePtr b = source("b");
    // Two calendars of account a stand apart, with one of b and one without an account between
    // them, so the filter has to look at each entry and keep the list's order.
    const QList<CalendarPtr> writable{calendar("a1", a), calendar("b1", b), calendar("loose", {}),
                                      calendar("a2", a)};
    Event event;
    event.setCalendar(writable[3]);
    const auto ids = [](const QList<CalendarPtr> &list) {
        QStringList result;
        for (const CalendarPtr &c : list)
            result.append(c->calendarIdentifier);
        return result;
    };
    EXPECT_EQ(ids(EventEditForm::movableCalendars(event, writable)), (QStringList{"a1", "a2"}));
    // A calendar without an account can't be matched with others, so the event may stay only where
    // it is.
    event.setCalendar(writable[2]);
    EXPECT_EQ(ids(EventEditForm::movableCalendars(event, writable)), QStringList{"loose"});
}

} // namespace
} // namespace tarvel
