/*
 * Shows one event in a pop-up and swaps its content between a details widget and an edit form. The
 * model holds the editing flag: a click or the shortcut only asks the model through beginEdit(),
 * and the model's change signal then runs showState(), which replaces the shown child and resizes
 * the window. The static text functions work from the event and calendar passed to them and fill
 * the header that makeDetails() builds. The details are not updated in place; leaving the form
 * builds them anew.
 */
#include "views/event/EventDetailPopover.h"

#include "core/text/DateText.h"
#include "models/PanelModel.h"
#include "views/common/Fonts.h"
#include "views/common/Hairline.h"
#include "views/common/SymbolWidget.h"
#include "views/common/Symbols.h"
#include "views/common/ThemedLabel.h"
#include "views/common/ViewLook.h"
#include "views/event/EventDetailRows.h"
#include "views/event/EventEditForm.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvel {

namespace {

// The template asks for weekday, month and day, with no year. timeText() uses it for both ends of
// a range.
QString D(const QDateTime &moment, const UserCalendar &calendar) {
    return DateText::fromTemplate(moment, QStringLiteral("EEEMMMd"), calendar);
}

QString T(const QDateTime &moment, const UserCalendar &calendar) {
    return DateText::shortTime(moment, calendar);
}

const QString kDot = QStringLiteral(" · ");
const QString kDash = QStringLiteral(" – ");

} // namespace

// Zero parts are left out: 45 gives "45m", 120 gives "2h", and 90 splits into 1 hour and a rest of
// 30 for "1h 30m".
QString EventDetailPopover::durationText(qint64 minutes) {
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes - 60 * hours;
    if (minutes < 60) return QString::number(rest) + u'm';
    if (rest == 0) return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

QString EventDetailPopover::timeText(const Event &event, const UserCalendar &calendar) {
    const QDateTime &start = event.startDate();
    const QDateTime &end = event.endDate();
    if (event.isAllDay()) {
        // An all-day end is treated as exclusive, so one second is taken off to reach the last day
        // covered. From Mar 4 00:00 to Mar 6 00:00 the last moment is Mar 5 23:59:59, and the
        // range reads Mar 4 – Mar 5.
        const QDateTime last = end.addSecs(-1);
        if (calendar.isSameDay(start, last))
            return D(start, calendar) + kDot + QStringLiteral("All day");
        return D(start, calendar) + kDash + D(last, calendar) + kDot + QStringLiteral("All day");
    }
    // Whole minutes, the fraction cut off toward zero.
    const qint64 minutes = start.secsTo(end) / 60;
    // The date is written once when both ends share a day. From 12:30 to 13:30 is 3600 seconds, so
    // 60 minutes, shown as "(1h)". An end at the next midnight already counts as another day.
    if (calendar.isSameDay(start, end))
        return D(start, calendar) + kDot + T(start, calendar) + kDash + T(end, calendar) +
               QStringLiteral(" (") + durationText(minutes) + u')';
    // Across days each time follows its own date, and no duration is given.
    return D(start, calendar) + u' ' + T(start, calendar) + kDash + D(end, calendar) + u' ' +
           T(end, calendar);
}

// The current user's answer in words, or nothing when they are not among the attendees. The first
// attendee marked as the current user decides.
std::optional<QString> EventDetailPopover::myResponse(const Event &event) {
    const Participant *me = nullptr;
    for (const Participant &attendee : event.attendees()) {
        if (attendee.isCurrentUser) {
            me = &attendee;
            break;
        }
    }
    if (!me) return std::nullopt;
    // Whoever organizes the event has no invitation to answer, even when also listed as an
    // attendee.
    if (event.organizer() && event.organizer()->isCurrentUser) return std::nullopt;
    switch (me->participantStatus) {
    case ParticipantStatus::pending:
        return QStringLiteral("Not answered");
    case ParticipantStatus::accepted:
        return QStringLiteral("Going");
    case ParticipantStatus::declined:
        return QStringLiteral("Declined");
    case ParticipantStatus::tentative:
        return QStringLiteral("Maybe");
    default:
        return std::nullopt;
    }
}

// The calendar title is always the first entry, so the later ones can carry their own leading dot
// as a separator.
QStringList EventDetailPopover::metaTexts(const Event &event) {
    QStringList texts{event.calendar() ? event.calendar()->title : QString()};
    if (event.hasRecurrenceRules()) texts.append(QStringLiteral("· Repeats"));
    if (const auto response = myResponse(event)) texts.append(QStringLiteral("· ") + *response);
    return texts;
}

QString EventDetailPopover::titleText(const Event &event) {
    // Only a null title gets the placeholder; a title that is empty but not null is shown as it
    // is.
    return event.title().isNull() ? QStringLiteral("(No title)") : event.title();
}

EventDetailPopover::EventDetailPopover(EventPtr event, PanelModel &model, OpenLink openLink,
                                       QWidget *parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_model(model)
    , m_openLink(std::move(openLink)) {
    setFixedWidth(kWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(0);
    // Ctrl+E in the pop-up's own window, without a control to show for it.
    auto *edit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    // The shortcut works wherever the focus is in this window. While the form is open it still
    // fires, and beginEdit() ignores it.
    edit->setContext(Qt::WindowShortcut);
    connect(edit, &QShortcut::activated, this, &EventDetailPopover::beginEdit);
    connect(&m_model, &PanelModel::editingInPopoverChanged, this, &EventDetailPopover::showState);
    // The first content is built here by the same path as later changes, so the layout must
    // already exist.
    showState();
}

void EventDetailPopover::beginEdit() {
    if (m_model.editingInPopover()) return;
    m_model.editSelectedInPopover();
}

// Brings the content in line with the model's flag. It may be called at any time, as it does
// nothing when the right widget is already up.
void EventDetailPopover::showState() {
    const bool editing = m_model.editingInPopover();
    // At construction both pointers are null and showsForm() is false, which would match a model
    // that is not editing; the second test makes the first build happen anyway.
    if (editing == showsForm() && (m_form || m_details)) return;
    // Out of the layout and off screen now; deleted once control is back in the loop.
    for (QWidget *old : {static_cast<QWidget *>(m_details), static_cast<QWidget *>(m_form)}) {
        if (!old) continue;
        m_layout->removeWidget(old);
        old->hide();
        // A click on the details reaches this point from inside their own event filter, so
        // deleting them at once would destroy a widget whose event is still being delivered.
        old->deleteLater();
    }
    // A QPointer clears itself only on the actual deletion, which comes later. Cleared by hand,
    // showsForm() and eventFilter() stop counting the old widgets immediately.
    m_details = nullptr;
    m_form = nullptr;
    if (editing) {
        // A new form each time, its draft starting again from the event.
        m_form = new EventEditForm(m_event, m_model, this);
    } else {
        m_details = makeDetails();
    }
    QWidget *shown = editing ? static_cast<QWidget *>(m_form) : m_details.data();
    m_layout->addWidget(shown);
    // Now, not on the layout's later turn: the size taken below must count it.
    shown->show();
    adjustSize();
    // window() returns this widget itself when it is top-level; only an enclosing window needs its
    // own resize.
    if (QWidget *window = this->window(); window != this) window->adjustSize();
}

QWidget *EventDetailPopover::makeDetails() {
    const Event &event = *m_event;
    const UserCalendar &calendar = m_model.calendar();
    auto *details = new QWidget(this);
    details->setToolTip(QStringLiteral("Click to edit"));
    details->installEventFilter(this);
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->setAlignment(Qt::AlignTop);
    // The calendar's colour, as tall as the header.
    auto *bar = new ColorBar(
        [details, event = m_event] {
            return ViewLook::of(details).calendarColor(event->calendar() ? event->calendar()->color
                                                                         : QString());
        },
        details);
    bar->setFixedWidth(4);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    header->addWidget(bar);
    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    auto *title = new ThemedLabel(titleText(event), Fonts::system(14, QFont::DemiBold),
                                  Theme::pickText, details);
    title->setWordWrap(true);
    titleBlock->addWidget(title);
    auto *time =
        new ThemedLabel(timeText(event, calendar), Fonts::system(12), Theme::pickText2, details);
    time->setWordWrap(true);
    titleBlock->addWidget(time);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    for (const QString &text : metaTexts(event))
        meta->addWidget(new ThemedLabel(text, Fonts::system(11), Theme::pickText3, details));
    meta->addStretch();
    titleBlock->addLayout(meta);
    header->addLayout(titleBlock, 1);
    header->addWidget(new SymbolWidget(QStringLiteral("pencil"), 11, Theme::pickText3, details), 0,
                      Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(new Hairline(details));
    column->addWidget(new EventDetailRows(event, calendar, m_openLink, details));
    return details;
}

bool EventDetailPopover::eventFilter(QObject *watched, QEvent *event) {
    // Mouse events that child widgets ignore travel up to the details, so one filter covers the
    // plain parts of the area. A button accepts its own left click, so joining a call or opening a
    // link does not start an edit.
    if (watched == m_details && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release outside the rectangle, after dragging away, is not a click.
        if (mouse->button() == Qt::LeftButton &&
            m_details->rect().contains(mouse->position().toPoint())) {
            beginEdit();
            // The details may already be replaced and m_details point to nothing, so the event
            // ends here.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvel
