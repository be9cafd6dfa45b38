/*
 * Turns a headline, a moment and the user's calendar into the title, image, urgency and tool tip
 * of the status item, keeping no state between calls. display() picks the builder for a style, and
 * the builders share toolTip() and countdown(). Event titles are cleaned and shortened by
 * displayedTitle() before they are joined with other text. The countdown and the urgency both rest
 * on minutesUntil(), so the number shown and the urgent state change at the same moment.
 */
#include "models/MenuBarContent.h"

#include "core/text/DateText.h"

#include <QTextBoundaryFinder>

namespace tarvel::MenuBarContent {
namespace {

constexpr qint64 kMsecsPerMinute = 60'000;
const QString kUntitled = QStringLiteral("Event");

// Titles come from invitations. Direction controls would carry on past the title and
// reorder the countdown after it; a line break would add lines to the tool tip.
QString plainTitle(const QString &title) {
    QString plain;
    plain.reserve(title.size());
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        // These are the embedding, override and isolate controls with their terminators. They are
        // dropped without a space because they have no width of their own.
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) continue;
        // The line and paragraph separators are named apart because Unicode does not class them as
        // control characters. Tabs count as controls, and "\r\n" becomes two spaces.
        const bool breaks = c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                            c == QChar::ParagraphSeparator;
        plain += breaks ? QChar(u' ') : c;
    }
    return plain;
}

// Called after the cleaning, so a title made up of direction controls alone also becomes "Event";
// one of spaces is kept.
QString titleOrDefault(const QString &title) {
    return title.isEmpty() ? kUntitled : title;
}

// The title on one line, cut to maxLength - 1 user-perceived characters and "…" when
// longer than maxLength.
QString displayedTitle(const QString &title, int maxLength) {
    // A title may be megabytes long: only its start is looked at.
    constexpr qsizetype kUnitsPerCharacter = 32;
    // For a limit of 22 this keeps at most 704 UTF-16 units, which bounds the work of the cleaning
    // and the boundary search.
    const QString head = title.left(qsizetype(maxLength) * kUnitsPerCharacter);
    const QString text = titleOrDefault(plainTitle(head));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cutAt = text.size();
    // With a limit of 22, cutAt is set at the 21st boundary, but the cut is made only if a 23rd
    // character turns up. A text of exactly 22 is therefore returned whole, and a longer one comes
    // to 22 with the "…".
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        if (count == maxLength - 1) cutAt = graphemes.position();
        if (count > maxLength) return text.left(cutAt) + u'…';
    }
    // Reached when the shortened head holds no more than maxLength characters, for example after
    // many dropped controls or with very long combining sequences. The "…" still tells that some
    // of the title was left out.
    if (head.size() < title.size()) return text.left(cutAt) + u'…';
    return text;
}

// Whole minutes from now to the target, rounded up.
qint64 minutesUntil(const QDateTime &target, const QDateTime &now) {
    const qint64 msecs = now.msecsTo(target);
    const qint64 whole = msecs / kMsecsPerMinute;
    // Division truncates toward zero, so only a positive remainder needs the extra minute: 61,000
    // ms gives 2, and -90,000 ms gives -1.
    return (msecs % kMsecsPerMinute > 0) ? whole + 1 : whole;
}

MenuBarDisplay iconDisplay(const std::optional<MenuBarHeadline> &headline, const QDateTime &now,
                           const UserCalendar &calendar, MenuBarDisplay::Image image) {
    MenuBarDisplay display;
    display.image = image;
    display.imageOnly = true;
    display.urgent = isUrgent(headline, now);
    display.toolTip = toolTip(headline, now, calendar);
    return display;
}

} // namespace

QString countdown(const QDateTime &target, const QDateTime &now) {
    qint64 minutes = minutesUntil(target, now);
    // A target that has already passed also reads "1m", never zero or a negative number. Hours are
    // not folded into days, so 1,500 minutes read "25h".
    if (minutes < 2) minutes = 1;
    if (minutes < 60) return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0) return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

QString shortTitle(const QString &title) {
    return displayedTitle(title, maxTitleLength);
}

bool isUrgent(const std::optional<MenuBarHeadline> &headline, const QDateTime &now) {
    // Because minutes are rounded up, a start exactly 5 minutes away is urgent, while one 5
    // minutes and 1 second away counts as 6 and is not. A `next` headline whose start has passed
    // stays urgent.
    return headline && headline->kind == MenuBarHeadline::Kind::next &&
           minutesUntil(headline->startDate, now) < urgentMinutes;
}

QString toolTip(const std::optional<MenuBarHeadline> &headline, const QDateTime &now,
                const UserCalendar &calendar) {
    QString text = DateText::fromTemplate(now, QStringLiteral("EEEEMMMMd"), calendar);
    if (!headline) return text;
    const QString title = displayedTitle(headline->title, maxToolTipTitleLength);
    // An event to come counts down to its start, one under way to its end.
    if (headline->kind == MenuBarHeadline::Kind::next)
        return text + QStringLiteral("\nNext: ") + title + QStringLiteral(" in ") +
               countdown(headline->startDate, now);
    return text + QStringLiteral("\nNow: ") + title + QStringLiteral(", ") +
           countdown(headline->endDate, now) + QStringLiteral(" left");
}

QString dateText(const QDateTime &now, const UserCalendar &calendar) {
    return DateText::fromTemplate(now, QStringLiteral("EEEMMMd"), calendar);
}

MenuBarDisplay nextUp(const std::optional<MenuBarHeadline> &headline, bool hasMeetingLink,
                      const QDateTime &now, const UserCalendar &calendar) {
    // Without a headline the date takes the place of the title, and hasMeetingLink has no effect.
    if (!headline) return date(headline, now, calendar);
    MenuBarDisplay display;
    display.toolTip = toolTip(headline, now, calendar);
    display.image = hasMeetingLink ? MenuBarDisplay::Image::videoCall : MenuBarDisplay::Image::none;
    const QString title = shortTitle(headline->title);
    if (headline->kind == MenuBarHeadline::Kind::next) {
        display.title = title + QStringLiteral(" in ") + countdown(headline->startDate, now);
        display.urgent = isUrgent(headline, now);
    } else {
        display.title = title + QStringLiteral(" · ") + countdown(headline->endDate, now) +
                        QStringLiteral(" left");
    }
    return display;
}

MenuBarDisplay calendarIcon(const std::optional<MenuBarHeadline> &headline, const QDateTime &now,
                            const UserCalendar &calendar) {
    return iconDisplay(headline, now, calendar, MenuBarDisplay::Image::calendarSymbol);
}

MenuBarDisplay iconWithDate(const std::optional<MenuBarHeadline> &headline, const QDateTime &now,
                            const UserCalendar &calendar) {
    MenuBarDisplay display = iconDisplay(headline, now, calendar, MenuBarDisplay::Image::dateIcon);
    // The day is read through the user's calendar, like the date in the tool tip, rather than from
    // `now` directly.
    display.day = calendar.date(now).day();
    return display;
}

MenuBarDisplay date(const std::optional<MenuBarHeadline> &headline, const QDateTime &now,
                    const UserCalendar &calendar) {
    // The urgent flag stays false here even for an event about to start; the tool tip alone
    // reports it.
    MenuBarDisplay display;
    display.title = dateText(now, calendar);
    display.toolTip = toolTip(headline, now, calendar);
    return display;
}

MenuBarDisplay display(MenuBarStyle style, const std::optional<MenuBarHeadline> &headline,
                       bool hasMeetingLink, const QDateTime &now, const UserCalendar &calendar) {
    switch (style) {
    case MenuBarStyle::nextUp:
        return nextUp(headline, hasMeetingLink, now, calendar);
    case MenuBarStyle::icon:
        return calendarIcon(headline, now, calendar);
    case MenuBarStyle::iconDate:
        return iconWithDate(headline, now, calendar);
    case MenuBarStyle::dateText:
        return date(headline, now, calendar);
    }
    // A style value that matches no case falls back to the date text.
    return date(headline, now, calendar);
}

qint64 msecsToNextMinute(const QDateTime &now, const UserCalendar &calendar) {
    const QTime time = calendar.time(now);
    const qint64 intoMinute = time.second() * 1000 + time.msec();
    // At 42.5 seconds past the minute this gives 17,500. The result runs from 1 to 60,000 and is
    // never 0, so a timer set with it does not fire again at once.
    return kMsecsPerMinute - intoMinute;
}

} // namespace tarvel::MenuBarContent
