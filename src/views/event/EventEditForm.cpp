/*
 * Runs an event editor on a draft: the constructor fills the controls from m_draft, then connects
 * signals that write the user's changes back into it. Dates take a longer path: fromPicker() turns
 * the shown wall-clock value into a moment, startEdited() moves the end along with the start, and
 * showInPicker() writes the outcome back under m_syncing, so that it does not count as another
 * edit. Title and date changes end in refresh(), which sets Save and the warning from the draft.
 * save() hands the event and the draft to the model, while cancel() passes no draft on.
 */
#include "views/event/EventEditForm.h"

#include "core/calendar/CalendarStore.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/Hairline.h"
#include "views/common/SymbolWidget.h"
#include "views/common/Symbols.h"
#include "views/common/ThemedLabel.h"
#include "views/common/ViewLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvel {

namespace {

constexpr qreal kFieldFont = 12;
constexpr qreal kNotesFont = 11.5;
constexpr int kNotesHeight = 80;
constexpr int kLabelWidth = 44;
constexpr int kButtonPadding = 28; // both sides, the bevel included

// The notes editor's rounded, lightly filled bed.
class NotesBed final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Takes the fill from the look at each paint, so a changed look shows with the next repaint.
    // The editor on top has to stay transparent for this to be seen.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewLook::of(this).subtleFill());
        painter.drawRoundedRect(rect(), 6, 6);
    }
};

// A colour in style sheet notation, with alpha as a fraction of three decimals: red 255, green 59,
// blue 48 at alpha 0.7 gives "rgba(255,59,48,0.700)".
QString rgba(QColor color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

// Text of nothing but white space counts as blank too.
bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

} // namespace

// A timed event of 10:00 to 11:00 whose start goes to 14:15 has its end moved by the same 4 h 15
// min, to 15:15. An all-day end moves by calendar days instead: if the start goes two days on
// across a night that loses an hour, only 47 hours pass, but the end still moves by two whole days
// and keeps its time of day. A start moved to an earlier date gives negative days and works the
// same way.
QDateTime EventEditForm::shiftedEnd(const QDateTime &end, const QDateTime &oldStart,
                                    const QDateTime &newStart, bool isAllDay,
                                    const UserCalendar &calendar) {
    if (!isAllDay) return end.addMSecs(oldStart.msecsTo(newStart));
    const int days = int(calendar.date(oldStart).daysTo(calendar.date(newStart)));
    // What is left over within the day (none when the pickers show dates only).
    const qint64 rest = calendar.addDays(oldStart, days).msecsTo(newStart);
    return calendar.addDays(end, days).addMSecs(rest);
}

// A draft with a blank title gets no warning whatever its dates, since the message speaks of dates
// alone.
bool EventEditForm::showsDateWarning(const EventDraft &draft, const UserCalendar &calendar) {
    return !isBlank(draft.title) && !draft.isValid(calendar);
}

// Accounts are compared by identifier, not by pointer, so two records of one account match. An
// event without a calendar, or whose calendar has no source, matches just the calendars that have
// no source either.
QList<CalendarPtr> EventEditForm::movableCalendars(const Event &event,
                                                   const QList<CalendarPtr> &writable) {
    const SourcePtr own = event.calendar() ? event.calendar()->source : nullptr;
    QList<CalendarPtr> result;
    for (const CalendarPtr &calendar : writable) {
        const SourcePtr source = calendar->source;
        const bool same =
            own ? (source && source->sourceIdentifier == own->sourceIdentifier) : !source;
        if (same) result.append(calendar);
    }
    return result;
}

// The initializers read m_event, not the parameter, which has been moved from by then. Members are
// initialized in the order the class declares them, so m_event must stay declared ahead of m_draft
// and m_movable.
EventEditForm::EventEditForm(EventPtr event, PanelModel &model, QWidget *parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_model(model)
    , m_draft(EventDraft::init(*m_event))
    , m_movable(movableCalendars(*m_event, model.store().writableCalendars())) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QFont fieldFont = Fonts::system(kFieldFont);

    // Title.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // The bar asks for its colour through the callback, so after a change of calendar a repaint is
    // enough.
    m_titleBar = new ColorBar([this] { return titleBarColor(); }, this);
    m_titleBar->setFixedSize(4, 22);
    titleRow->addWidget(m_titleBar);
    m_title = new QLineEdit(m_draft.title, this);
    m_title->setPlaceholderText(QStringLiteral("Title"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_title->setFont(Fonts::system(14, QFont::DemiBold));
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    // Dates.
    auto *dates = new QVBoxLayout;
    dates->setSpacing(6);
    m_allDay = new QCheckBox(QStringLiteral("All day"), this);
    m_allDay->setFont(fieldFont);
    m_allDay->setChecked(m_draft.isAllDay);
    dates->addWidget(m_allDay);
    const auto labelled = [&](const QString &label, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *text = new ThemedLabel(label, fieldFont, Theme::pickText2, this);
        // One width for both labels lines the two pickers up under each other.
        text->setFixedWidth(kLabelWidth);
        row->addWidget(text);
        row->addWidget(control);
        row->addStretch();
        dates->addLayout(row);
    };
    m_start = new QDateTimeEdit(this);
    m_end = new QDateTimeEdit(this);
    for (QDateTimeEdit *picker : {m_start, m_end}) {
        // Wall-clock values of the user's zone, held as UTC so the system's own zone and its
        // daylight-saving gaps cannot shift them.
        picker->setTimeSpec(Qt::UTC);
        picker->setFont(fieldFont);
        picker->setCalendarPopup(false);
        picker->setAccessibleName(picker == m_start ? QStringLiteral("Starts")
                                                    : QStringLiteral("Ends"));
    }
    labelled(QStringLiteral("Starts"), m_start);
    labelled(QStringLiteral("Ends"), m_end);
    m_warning = new QLabel(QStringLiteral("Ends before it starts"), this);
    m_warning->setFont(Fonts::system(10.5));
    QPalette red = m_warning->palette();
    red.setColor(QPalette::WindowText, QColor(255, 59, 48)); // the platform's standard red
    m_warning->setPalette(red);
    dates->addWidget(m_warning);
    column->addLayout(dates);
    column->addWidget(new Hairline(this));

    // Place, link, calendar.
    auto *detailsBox = new QVBoxLayout;
    detailsBox->setSpacing(6);
    const auto detailRow = [&](const QString &symbol, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new SymbolWidget(symbol, kFieldFont, Theme::pickText2, this, 16));
        row->addWidget(control, 1);
        detailsBox->addLayout(row);
    };
    m_location = new QLineEdit(m_draft.location, this);
    m_location->setPlaceholderText(QStringLiteral("Location"));
    m_location->setAccessibleName(QStringLiteral("Location"));
    m_location->setFont(fieldFont);
    detailRow(QStringLiteral("mappin.and.ellipse"), m_location);
    m_url = new QLineEdit(m_draft.url, this);
    m_url->setPlaceholderText(QStringLiteral("URL"));
    m_url->setAccessibleName(QStringLiteral("URL"));
    m_url->setFont(fieldFont);
    detailRow(QStringLiteral("link"), m_url);
    // With fewer than two calendars there is nothing to choose, so no picker is made and
    // m_calendarPicker stays null; callers of calendarPicker() must expect that.
    if (m_movable.size() >= 2) {
        m_calendarPicker = new QComboBox(this);
        m_calendarPicker->setFont(Fonts::system(11));
        for (const CalendarPtr &calendar : m_movable) {
            m_calendarPicker->addItem(calendar->title, calendar->calendarIdentifier);
            if (m_draft.calendar &&
                calendar->calendarIdentifier == m_draft.calendar->calendarIdentifier)
                m_calendarPicker->setCurrentIndex(m_calendarPicker->count() - 1);
        }
        m_calendarPicker->setAccessibleName(QStringLiteral("Calendar"));
        detailRow(QStringLiteral("calendar"), m_calendarPicker);
        // activated comes from the user's choice alone, so filling the box and setting its current
        // index leave the draft as it is. Items were added in the order of m_movable, which is why
        // the index can be used on that list directly; sorting the box would break this.
        connect(m_calendarPicker, &QComboBox::activated, this, [this](int index) {
            if (index < 0 || index >= m_movable.size()) return;
            m_draft.calendar = m_movable[index];
            m_titleBar->update();
        });
    }
    column->addLayout(detailsBox);
    column->addWidget(new Hairline(this));

    // Notes.
    auto *bed = new NotesBed(this);
    bed->setFixedHeight(kNotesHeight);
    auto *bedLayout = new QVBoxLayout(bed);
    bedLayout->setContentsMargins(4, 4, 4, 4);
    m_notes = new QPlainTextEdit(m_draft.notes, bed);
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    m_notes->setFont(Fonts::system(kNotesFont));
    m_notes->setFrameShape(QFrame::NoFrame);
    // Together with the transparent base colour set in styleFields(), this lets the bed's rounded
    // fill show through the editor.
    m_notes->viewport()->setAutoFillBackground(false);
    // Tab goes on to the next control instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bedLayout->addWidget(m_notes);
    column->addWidget(bed);

    // Buttons.
    auto *buttons = new QHBoxLayout;
    // A single event has no note, so m_occurrenceNote stays null and a stretch takes its place to
    // keep the buttons at the right.
    if (m_event->hasRecurrenceRules()) {
        // Beside two buttons the note has about half the width: it wraps rather than cut.
        m_occurrenceNote = new ThemedLabel(QStringLiteral("Changes this occurrence only"),
                                           Fonts::system(10.5), Theme::pickText3, this);
        m_occurrenceNote->setWordWrap(true);
        buttons->addWidget(m_occurrenceNote, 1);
    } else {
        buttons->addStretch();
    }
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setDefault(true);
    for (QPushButton *button : {m_cancel, m_save}) {
        button->setFont(Fonts::system(11));
        button->setAutoDefault(false);
        // Small buttons: as wide as their text needs, not the style's usual minimum.
        button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) +
                              kButtonPadding);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    // Connected after the fields have got their first text, so filling them does not run these
    // handlers. The title goes through refresh() because the warning depends on it.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_draft.title = text;
        refresh();
    });
    connect(m_location, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_draft.location = text; });
    connect(m_url, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_draft.url = text; });
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.notes = m_notes->toPlainText(); });
    // The filter makes Return save. The notes editor is left out, so Return starts a new line
    // there.
    for (QLineEdit *field : {m_title, m_location, m_url}) {
        field->installEventFilter(this);
    }
    // Only the flag and the pickers' format change here. The draft's start and end stay as they
    // are, so switching all day on and straight off again brings back the same times.
    connect(m_allDay, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.isAllDay = on;
        showDates();
        refresh();
    });
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, &EventEditForm::startEdited);
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, &EventEditForm::endEdited);
    connect(m_cancel, &QPushButton::clicked, this, &EventEditForm::cancel);
    connect(m_save, &QPushButton::clicked, this, &EventEditForm::save);
    // With an invalid draft this shortcut does nothing at all, whereas Return in a field calls
    // save() and gets the beep.
    auto *saveKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    saveKeys->setContext(Qt::WindowShortcut);
    connect(saveKeys, &QShortcut::activated, this, [this] {
        if (isValid()) save();
    });
    connect(&ViewLook::shared(), &ViewLook::changed, this, &EventEditForm::styleFields);

    // The three calls need all the controls made above. The date signals are already connected,
    // and showDates() keeps them quiet through m_syncing.
    showDates();
    styleFields();
    refresh();
    // Once the pop-up's window is on screen.
    QTimer::singleShot(0, this, &EventEditForm::focusTitle);
}

bool EventEditForm::isValid() const {
    return m_draft.isValid(m_model.calendar());
}

// isVisible() would be false as long as the form itself is not on screen. isHidden() tells what
// refresh() last set on the label, shown or not.
bool EventEditForm::showsWarning() const {
    return !m_warning->isHidden();
}

QColor EventEditForm::titleBarColor() const {
    return ViewLook::of(this).calendarColor(m_draft.calendar ? m_draft.calendar->color : QString());
}

// Takes the date and time of day as the user's calendar reads them and labels them UTC without
// converting. A moment that reads 09:00 in the user's zone shows as 09:00, whatever its UTC time
// is. The result must go back through fromPicker() before it is used as a moment.
QDateTime EventEditForm::toPicker(const QDateTime &moment) const {
    const UserCalendar &calendar = m_model.calendar();
    return QDateTime(calendar.date(moment), calendar.time(moment), Qt::UTC);
}

// The way back from toPicker(): only the date and time are read, and the UTC label is ignored. The
// round trip need not give the same reading, for example for 02:30 on a day when the clocks jump
// from 02:00 to 03:00, so callers show the result again.
QDateTime EventEditForm::fromPicker(const QDateTime &shown) const {
    return m_model.calendar().dateTime(shown.date(), shown.time());
}

void EventEditForm::showDates() {
    const QLocale locale(m_model.calendar().localeName());
    const QString format = pickersShowTime(m_draft.isAllDay)
                               ? locale.dateTimeFormat(QLocale::ShortFormat)
                               : locale.dateFormat(QLocale::ShortFormat);
    // Setting a picker emits dateTimeChanged at once. Without the flag, filling the start would
    // run startEdited() and move the draft's end before the end picker is filled from it.
    m_syncing = true;
    for (QDateTimeEdit *picker : {m_start, m_end})
        picker->setDisplayFormat(format);
    m_start->setDateTime(toPicker(m_draft.start));
    m_end->setDateTime(toPicker(m_draft.end));
    m_syncing = false;
}

void EventEditForm::showInPicker(QDateTimeEdit *picker, const QDateTime &moment) {
    const QDateTime shown = toPicker(moment);
    // Both values are in UTC, so this compares the readings. A picker that already shows the right
    // one is left alone while the user types in it.
    if (picker->dateTime() == shown) return;
    m_syncing = true;
    picker->setDateTime(shown);
    m_syncing = false;
}

// Moves the whole event: the end follows the start. The new end must be worked out before
// m_draft.start is overwritten, because the shift is measured from the old start.
void EventEditForm::startEdited() {
    if (m_syncing) return;
    const QDateTime newStart = fromPicker(m_start->dateTime());
    m_draft.end =
        shiftedEnd(m_draft.end, m_draft.start, newStart, m_draft.isAllDay, m_model.calendar());
    m_draft.start = newStart;
    showInPicker(m_start, m_draft.start);
    showInPicker(m_end, m_draft.end);
    refresh();
}

// Changes the length of the event and leaves the start where it is. An end before the start is
// kept in the draft, and refresh() then deals with Save and the warning.
void EventEditForm::endEdited() {
    if (m_syncing) return;
    m_draft.end = fromPicker(m_end->dateTime());
    showInPicker(m_end, m_draft.end);
    refresh();
}

// Must follow each change to the title, the dates or the all-day flag, as Save and the warning do
// not watch the draft themselves.
void EventEditForm::refresh() {
    m_save->setEnabled(isValid());
    m_warning->setVisible(showsDateWarning(m_draft, m_model.calendar()));
}

void EventEditForm::styleFields() {
    const ViewLook &look = ViewLook::of(this);
    const QColor accent = [&] {
        QColor color = look.color(Theme::pickAccent);
        color.setAlphaF(0.7);
        return color;
    }();
    // The values go to the placeholders by number, not by where they stand in the sheet: %1 the
    // border, %2 the focused border, %3 the text, %4 the focused fill.
    const QString sheet =
        QStringLiteral("QLineEdit { background: transparent; border: 1px solid %1; "
                       "border-radius: 5px; padding: 3px 6px; color: %3; }"
                       "QLineEdit:focus { background: %4; border: 1px solid %2; }")
            .arg(rgba(look.hairlineColor()), rgba(accent), rgba(look.color(Theme::pickText)),
                 rgba(look.subtleFill()));
    for (QLineEdit *field : {m_title, m_location, m_url}) {
        field->setStyleSheet(sheet);
        QPalette palette = field->palette();
        palette.setColor(QPalette::PlaceholderText, look.color(Theme::pickText3));
        field->setPalette(palette);
    }
    // The look may be dark on a light desktop: the box's text takes the look's colour.
    QPalette allDay = m_allDay->palette();
    allDay.setColor(QPalette::WindowText, look.color(Theme::pickText));
    m_allDay->setPalette(allDay);
    QPalette notes = m_notes->palette();
    notes.setColor(QPalette::PlaceholderText, look.color(Theme::pickText3));
    notes.setColor(QPalette::Text, look.color(Theme::pickText));
    notes.setColor(QPalette::Base, Qt::transparent);
    m_notes->setPalette(notes);
    update();
}

// Checks the draft again because Return in a field comes here even while the Save button is
// disabled.
void EventEditForm::save() {
    if (!isValid()) {
        QApplication::beep();
        return;
    }
    // A refused save leaves the form open with the draft as typed; the toast says why.
    m_model.saveEdit(m_event, m_draft);
}

void EventEditForm::cancel() {
    m_model.setEditingInPopover(false);
}

// The pop-up is found by "Popover" in its class name, so renaming that class would end the
// activation. The first visible match is taken; without one, the title still gets the focus within
// its own window.
void EventEditForm::focusTitle() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() &&
            QString::fromLatin1(window->metaObject()->className()).contains(u"Popover")) {
            window->activateWindow();
            break;
        }
    }
    m_title->setFocus(Qt::OtherFocusReason);
}

// Gets the keys that the focused control has not used up. Escape with a modifier, such as Shift,
// goes on to the base class.
void EventEditForm::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true keeps the key from the field for valid drafts as well, so the field's own
// handling of Return does not run. Modifiers are not looked at: Shift+Return saves too.
bool EventEditForm::eventFilter(QObject *watched, QEvent *event) {
    // Return in a one-line field with an invalid draft beeps and goes no further.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            qobject_cast<QLineEdit *>(watched)) {
            save();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvel
