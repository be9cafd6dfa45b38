/*
 * Builds the rows under an event's header, once, in the constructor: place, call, web link,
 * organizer, attendees, alarms and notes, each left out when the event has nothing for it. The
 * static functions decide on the texts and report "no row" with an empty optional or an empty
 * string. The meeting link is found before the web link, since webLink() needs it to avoid showing
 * the same address twice. Clicks go out through the openLink callback, and m_rowTexts keeps a
 * plain-text record of the rows in the order they were added.
 */
#include "views/event/EventDetailRows.h"

#include "core/calendar/MeetingLinks.h"
#include "core/text/DateText.h"
#include "views/common/Fonts.h"
#include "views/common/Hairline.h"
#include "views/common/SymbolWidget.h"
#include "views/common/Symbols.h"
#include "views/common/ThemedLabel.h"
#include "views/common/ViewLook.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace tarvel {

namespace {

constexpr qreal kRowFont = 12;
constexpr qreal kNotesFont = 11.5;
constexpr int kSymbolColumn = 16;

// The platform's named green and red that the attendees' answers take.
const RGB kSystemGreen{52.0 / 255, 199.0 / 255, 89.0 / 255};
const RGB kSystemRed{255.0 / 255, 59.0 / 255, 48.0 / 255};

// "Join call": onAccent text on an accent capsule.
class JoinButton final : public QAbstractButton {
public:
    explicit JoinButton(QWidget *parent)
        : QAbstractButton(parent) {
        setText(QStringLiteral("Join call"));
        setFont(Fonts::system(kRowFont, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
    }
    // Widths are rounded up so that a fraction of a pixel never cuts the text. The extra 20 and 6
    // leave about 10 at each side and 3 above and below, as the text is drawn centred.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 20,
                     int(std::ceil(metrics.height())) + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ViewLook &look = ViewLook::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = look.color(Theme::pickAccent);
        // Slightly darker while held down, the button's only pressed state since it paints itself
        // entirely.
        if (isDown()) fill = fill.darker(115);
        painter.setBrush(fill);
        const QRectF body = rect();
        // A radius of half the height makes both ends full half circles.
        painter.drawRoundedRect(body, body.height() / 2, body.height() / 2);
        painter.setPen(look.color(Theme::pickOnAccent));
        painter.setFont(font());
        painter.drawText(body, Qt::AlignCenter, text());
    }
};

// A web link's host in the accent colour; a click opens it.
class LinkLabel final : public QAbstractButton {
public:
    LinkLabel(const QString &text, QWidget *parent)
        : QAbstractButton(parent) {
        setText(text);
        setFont(Fonts::system(kRowFont));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 1,
                     int(std::ceil(metrics.height())));
    }
    // The width may shrink to 20, far below the text, so a long host cannot force the fixed-width
    // pop-up wider; paintEvent() then shortens it.
    QSize minimumSizeHint() const override { return QSize(20, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(ViewLook::of(this).color(Theme::pickAccent));
        // Shortened to the current width on each paint; text() keeps the full value, which
        // sizeHint() measures.
        const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

QString absoluteText(const QUrl &url) {
    return url.toString(QUrl::FullyEncoded);
}

// Pending and any status not named below keep the starting values: an empty circle, read out as
// "No reply". The colours are functions of the look, so none is fixed while the icon is being
// built.
QWidget *statusIcon(ParticipantStatus status, QWidget *parent) {
    QString name = QStringLiteral("circle");
    // What the symbol shows, for a screen reader.
    QString said = QStringLiteral("No reply");
    SymbolWidget::Color color = [](const ViewLook &look) { return look.color(Theme::pickText2); };
    switch (status) {
    case ParticipantStatus::accepted:
        name = QStringLiteral("checkmark.circle.fill");
        said = QStringLiteral("Accepted");
        color = [](const ViewLook &look) { return look.calendarColor(kSystemGreen); };
        break;
    case ParticipantStatus::declined:
        name = QStringLiteral("xmark.circle.fill");
        said = QStringLiteral("Declined");
        color = [](const ViewLook &look) { return look.calendarColor(kSystemRed); };
        break;
    case ParticipantStatus::tentative:
        name = QStringLiteral("questionmark.circle.fill");
        said = QStringLiteral("Maybe");
        color = [](const ViewLook &look) { return look.color(Theme::pickWarning); };
        break;
    default:
        break;
    }
    auto *icon = new SymbolWidget(name, 10, color, parent, 12);
    icon->setAccessibleName(said);
    return icon;
}

} // namespace

QString EventDetailRows::trimmedLocation(const Event &event) {
    return event.location().trimmed();
}

// The event's own URL when it deserves a row. It must be valid, not empty, a web page, and
// different from the meeting link that the join button already opens.
std::optional<QUrl> EventDetailRows::webLink(const Event &event,
                                             const std::optional<QUrl> &meetingLink) {
    const QUrl &url = event.URL();
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    // Schemes are case-insensitive and read in lower case: "HTTPS://", as some files write
    // it, is a web page like any other and opens as one.
    const QString scheme = url.scheme();
    // Other schemes, such as "file" or "tel", get no row and so cannot be opened from here.
    if (scheme != u"https" && scheme != u"http") return std::nullopt;
    // This is a comparison of whole URLs: two links to the same host with different paths both get
    // a row.
    if (meetingLink && *meetingLink == url) return std::nullopt;
    return url;
}

std::optional<QString> EventDetailRows::organizerText(const Event &event) {
    // An organizer alone says little, so the row also needs at least one attendee.
    if (!event.organizer() || event.attendees().isEmpty()) return std::nullopt;
    return QStringLiteral("Organized by ") + (event.organizer()->isCurrentUser
                                                  ? QStringLiteral("you")
                                                  : participantName(*event.organizer()));
}

// Picks the most readable name: a real name first, then the mail address, then a name that itself
// looks like an address, and last the whole URL. A name containing "@" is passed over at first
// because the URL may hold the address itself.
QString EventDetailRows::participantName(const Participant &participant) {
    const QString &name = participant.name;
    if (!name.isEmpty() && !name.contains(u'@')) return name;
    const QString address = absoluteText(participant.url);
    // "mailto:" is 7 characters long, so what remains is the bare address.
    if (address.startsWith(QStringLiteral("mailto:"))) return address.mid(7);
    if (!name.isNull()) return name;
    return address;
}

// An absolute date is written out with its time. Otherwise the offset is in seconds from the
// start, negative for before, and the text uses the largest of days, hours or minutes that divides
// it evenly.
QString EventDetailRows::alarmDescription(const Alarm &alarm, const UserCalendar &calendar) {
    if (alarm.absoluteDate)
        return DateText::fromTemplate(*alarm.absoluteDate, QStringLiteral("yMMMd"), calendar) +
               QStringLiteral(" at ") + DateText::shortTime(*alarm.absoluteDate, calendar);
    // Dividing by -60 turns "before" into positive minutes: -900 gives 15, and 300 gives -5 for "5
    // min after". Truncation drops part minutes, so -30 becomes 0 and reads "At start".
    const auto minutes = static_cast<qint64>(std::trunc(alarm.relativeOffset / -60.0));
    if (minutes == 0) return QStringLiteral("At start");
    if (minutes < 0) return QString::number(-minutes) + QStringLiteral(" min after");
    // Zero and negative values must be gone by now, since 0 % 1440 is also 0 and would read "0
    // days before". Days are tested before hours because a full day is also a whole number of
    // hours: 2880 gives "2 days before".
    if (minutes % 1440 == 0) {
        const qint64 days = minutes / 1440;
        return QString::number(days) +
               (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days")) +
               QStringLiteral(" before");
    }
    // Mixed values stay in minutes: 90 gives "90 min before", while 120 goes on to "2 hr before".
    if (minutes % 60 != 0) return QString::number(minutes) + QStringLiteral(" min before");
    return QString::number(minutes / 60) + QStringLiteral(" hr before");
}

QString EventDetailRows::alarmsText(const QList<Alarm> &alarms, const UserCalendar &calendar) {
    QStringList texts;
    for (const Alarm &alarm : alarms)
        texts.append(alarmDescription(alarm, calendar));
    return texts.join(QStringLiteral(", "));
}

// Counts the attendees beyond the shown limit: two over it gives "and 2 more", and exactly the
// limit gives no line.
std::optional<QString> EventDetailRows::moreLine(qsizetype attendees) {
    if (attendees <= kShownAttendeeLimit) return std::nullopt;
    return QStringLiteral("and %1 more").arg(attendees - kShownAttendeeLimit);
}

QString EventDetailRows::trimmedNotes(const Event &event) {
    return event.notes().trimmed();
}

EventDetailRows::EventDetailRows(const Event &event, const UserCalendar &calendar,
                                 OpenLink openLink, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    column->addLayout(rows);
    const QFont rowFont = Fonts::system(kRowFont);

    // Puts a symbol beside the content and records the row as "symbol: text", for example "bell:
    // 15 min before". It captures by reference, so it must not outlive the constructor.
    const auto addRow = [&](const QString &symbol, QWidget *content, const QString &text) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new SymbolWidget(symbol, kRowFont, Theme::pickText2, this, kSymbolColumn),
                        0, Qt::AlignTop);
        line->addWidget(content, 1);
        rows->addLayout(line);
        m_rowTexts.append(symbol + QStringLiteral(": ") + text);
    };
    const auto text = [&](const QString &value, Theme::Picker picker = Theme::pickText) {
        auto *label = new ThemedLabel(value, rowFont, picker, this);
        label->setWordWrap(true);
        return label;
    };

    if (const QString place = trimmedLocation(event); !place.isEmpty())
        addRow(QStringLiteral("mappin.and.ellipse"), text(place), place);

    // Kept as an optional because it is used twice: for the join row and to filter the web link
    // below.
    const std::optional<QUrl> meeting = MeetingLinks::link(event);
    if (meeting) {
        auto *holder = new QWidget(this);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *join = new JoinButton(holder);
        join->setToolTip(meeting->host());
        // The callback and the link are copied into the handler, since the click comes after the
        // constructor's arguments and locals are gone. An empty callback makes the click do
        // nothing.
        connect(join, &QAbstractButton::clicked, this, [openLink, link = *meeting] {
            if (openLink) openLink(link);
        });
        layout->addWidget(join);
        // The row gives its content all the spare width; the stretch takes it up so the button
        // keeps its own size.
        layout->addStretch();
        addRow(QStringLiteral("video"), holder, join->text());
    }

    if (const auto web = webLink(event, meeting)) {
        // A URL can be valid without a host, and then the whole address is shown so that the link
        // is never blank. The tooltip holds the full address in both cases.
        const QString shown = web->host().isEmpty() ? absoluteText(*web) : web->host();
        auto *link = new LinkLabel(shown, this);
        link->setToolTip(absoluteText(*web));
        connect(link, &QAbstractButton::clicked, this, [openLink, url = *web] {
            if (openLink) openLink(url);
        });
        addRow(QStringLiteral("link"), link, shown);
    }

    if (const auto organizer = organizerText(event))
        addRow(QStringLiteral("person.crop.circle"), text(*organizer), *organizer);

    if (!event.attendees().isEmpty()) {
        auto *list = new QWidget(this);
        auto *layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        QStringList names;
        // Stops at the limit here, while moreLine() below counts from the full number, so the two
        // always add up to all attendees.
        const qsizetype shown = std::min<qsizetype>(event.attendees().size(), kShownAttendeeLimit);
        for (qsizetype i = 0; i < shown; ++i) {
            const Participant &attendee = event.attendees()[i];
            auto *line = new QHBoxLayout;
            line->setSpacing(5);
            line->addWidget(statusIcon(attendee.participantStatus, list));
            const QString name =
                attendee.isCurrentUser ? QStringLiteral("You") : participantName(attendee);
            auto *label = new ThemedLabel(name, rowFont, Theme::pickText, list);
            line->addWidget(label, 1);
            layout->addLayout(line);
            names.append(name);
        }
        if (const auto more = moreLine(event.attendees().size())) {
            layout->addWidget(new ThemedLabel(*more, rowFont, Theme::pickText3, list));
            names.append(*more);
        }
        // The record holds the same names as the list, including the "more" line, but not the
        // answers that the icons show.
        addRow(QStringLiteral("person.2"), list, names.join(QStringLiteral("; ")));
    }

    if (!event.alarms().isEmpty()) {
        const QString alarms = alarmsText(event.alarms(), calendar);
        addRow(QStringLiteral("bell"), text(alarms), alarms);
    }

    if (const QString notes = trimmedNotes(event); !notes.isEmpty()) {
        column->addWidget(new Hairline(this));
        m_notes = new QScrollArea(this);
        m_notes->setFrameShape(QFrame::NoFrame);
        // The label follows the viewport's width, so its text wraps instead of running on
        // sideways, and no horizontal bar is needed.
        m_notes->setWidgetResizable(true);
        m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_notes->viewport()->setAutoFillBackground(false);
        auto *label = new ThemedLabel(notes, Fonts::system(kNotesFont), Theme::pickText2, m_notes);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoFillBackground(false);
        m_notes->setWidget(label);
        // The notes lie on the pop-up's own background, in light and dark alike.
        for (QWidget *layer : {static_cast<QWidget *>(m_notes), m_notes->viewport(),
                               static_cast<QWidget *>(label)}) {
            QPalette clear = layer->palette();
            clear.setColor(QPalette::Window, Qt::transparent);
            clear.setColor(QPalette::Base, Qt::transparent);
            layer->setPalette(clear);
            // This has to come after setWidget(), which turns background filling on for the widget
            // it is given.
            layer->setAutoFillBackground(false);
        }
        // The notes' own height, up to the cap; longer notes scroll.
        const int available = 300 - 2 * 14;
        // The layout has not run yet, so the width is worked out by hand: 300 - 2 * 14 = 272, the
        // pop-up's fixed width less its padding on both sides. If kWidth or kPadding of
        // EventDetailPopover changes, this must change too, or the height will not fit the wrapped
        // text.
        const int height = label->heightForWidth(available);
        // heightForWidth() returns -1 for a widget whose height does not depend on its width; the
        // size hint stands in then.
        const int wanted = height > 0 ? height : label->sizeHint().height();
        // A fixed height lets the pop-up's adjustSize() count the notes in full, where a scroll
        // area's own hint would not follow its text.
        m_notes->setFixedHeight(std::min(wanted, kNotesMaxHeight));
        // Only notes taller than the cap scroll, and only they show the indicator.
        m_notes->setVerticalScrollBarPolicy(wanted > kNotesMaxHeight ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
        column->addWidget(m_notes);
        // The record takes the whole notes, also the part that has to be scrolled to.
        m_rowTexts.append(QStringLiteral("notes: ") + notes);
    }
}

} // namespace tarvel
