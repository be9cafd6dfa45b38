/*
 * Turns one typed sentence into an event by cutting recognised parts out of a working string until
 * only the title is left. The calendar token, the all-day words and the duration go first, then
 * abbreviations and bare hours are rewritten for the date detector, and one date phrase is cut out
 * and replaced by a marker. The location rules read the text on either side of that marker, and
 * what remains becomes the title. The steps share the working string, so their order matters: each
 * one sees only what the earlier ones left.
 */
#include "core/ParsedEvent.h"

#include "core/DateDetector.h"
#include "core/IcuRegex.h"

#include <QTime>

#include <array>
#include <cmath>

namespace tarvel {

namespace {

// Stands where the date phrase was cut out, so the location rules can tell the text before
// the date from the text after it.
constexpr QChar kCutMarker = u'\u2063';
constexpr qint64 kHalfDaySeconds = 12 * 3600;
constexpr int kDaysPerWeek = 7;
// A double, so that dividing by it keeps the fraction that the all-day length rounds up.
constexpr double kSecondsPerDay = 86400;
constexpr qint64 kDefaultDurationSeconds = 3600;
// A typed duration has no upper bound; past a century it is a typo, and the bound keeps
// minute counts, day counts and end dates far inside their types' ranges.
constexpr double kMaxDurationSeconds = 100.0 * 366 * kSecondsPerDay;
// "Bare" hours that mean the afternoon: a typed "3:00" is 15:00.
constexpr int kFirstAfternoonHour = 1;
constexpr int kLastAfternoonHour = 6;

using Regex = std::optional<IcuRegex>;

// A pattern that does not compile gives an empty optional; the helpers below treat that as "no
// match", so only the one rule is lost.
Regex insensitive(const QString &pattern) {
    return IcuRegex::compile(pattern, IcuRegex::Case::Insensitive);
}

struct Patterns {
    // The white space before the slash is required, so "12/3" stays a date and is not taken for a
    // calendar name.
    Regex calendarToken = insensitive(QStringLiteral(R"(\s/(\S+))"));
    Regex allDay = insensitive(QStringLiteral(R"(\ball[- ]?day\b)"));
    // Both units in one phrase: "for 1h 30m" gives the groups 1 and 30.
    Regex hoursAndMinutes = insensitive(
        QStringLiteral(R"(\b(?:for\s+)?(\d+)\s*h(?:ours?|rs?)?\s*(\d+)\s*m(?:in(?:ute)?s?)?\b)"));
    // One unit, with decimals allowed: "1.5h" or "90 min". A leading "for" is part of the match,
    // so it leaves the title with the number.
    Regex oneUnit = insensitive(
        QStringLiteral(R"(\b(?:for\s+)?(\d+(?:\.\d+)?)\s*(h|hrs?|hours?|m|mins?|minutes?)\b)"));
    // The lookahead refuses hours that already have minutes, a half of the day or a unit: "at 3"
    // matches, "at 3:30", "at 3 pm" and "at 3h" do not.
    Regex bareHour = insensitive(
        QStringLiteral(R"(\b(at|@)\s+(\d{1,2})\b(?!:|\.|\s*(?:am|pm|a\b|p\b|h\b|m\b|min|hour)))"));
    // Decides whether a date phrase carries a time. "tonight" and the meals count although they
    // show no digits.
    Regex timeCue = insensitive(QStringLiteral(
        R"(\d{1,2}:\d{2}|\d\s*(?:am|pm|a\.m\.|p\.m\.|a|p)\b|\bnoon\b|\bmidnight\b|\btonight\b|\b(?:at|@)\s*\d{1,2}\b|\b(?:breakfast|brunch|lunch|dinner|supper)\b)"));
    // Narrower than the time cue: "tonight" and the meals are left out, because they do not settle
    // which half of the day a typed hour belongs to.
    Regex explicitHalf =
        insensitive(QStringLiteral(R"(\d\s*(?:am|pm|a\.m\.|p\.m\.|a|p)\b|\bnoon\b|\bmidnight\b)"));
    Regex nextWeek = insensitive(QStringLiteral(R"(\bnext\b)"));
    // Not anchored to the end of the phrase: it finds "friday" in "friday at 5pm" too.
    Regex weekdayEnding = insensitive(QStringLiteral(R"(day\b)"));
    Regex meal = insensitive(QStringLiteral(R"(^\s*(?:breakfast|brunch|lunch|dinner|supper)\b)"));
    Regex connectorBefore = insensitive(QStringLiteral(R"(\s(?:at|on|@|from)\s*$)"));
    // The place runs from the sign to the cut marker or the end of the text. It may not contain
    // another " at " or " @ ", so of "x @ A @ B" only "B" is taken.
    Regex atSign =
        insensitive(QStringLiteral(R"(\s@\s*((?:(?!\s(?:at|@)\s)[^\u2063])+?)\s*(?=\u2063|$))"));
    // Used on the text after the date, where any wording is accepted as a place: "the office" in
    // "lunch tomorrow at the office".
    Regex afterDate = insensitive(QStringLiteral(R"(\s(?:at|At)\s+((?:(?!\s(?:at|@)\s).)+?)\s*$)"));
    // Used on the text before the date, where "at" is often ordinary prose. Each word must start
    // with a capital, later ones also with a digit, so "Meet at Cafe Roma" gives a place and "look
    // at slides" does not. Ignoring case would make the capitals meaningless.
    Regex capitalised = IcuRegex::compile(
        QStringLiteral(R"(\s(?:at|At)\s+([A-Z][^\s]*(?:\s+[A-Z0-9][^\s]*)*)\s*$)"),
        IcuRegex::Case::Sensitive);
    Regex whitespaceRun = insensitive(QStringLiteral(R"(\s+)"));
    Regex trailingConnector = insensitive(QStringLiteral(R"(\s+(?:at|on|@|from|for|,)$)"));
    QList<Regex> weekdayWords = compileWeekdayWords();

    static QList<Regex> compileWeekdayWords() {
        QList<Regex> words;
        // One pattern per abbreviation row, in the same order: the parser pairs the two lists by
        // index.
        for (const ParsedEvent::Abbreviation &row : ParsedEvent::abbreviations())
            words.append(
                insensitive(QStringLiteral(R"(\b)") + row.pattern + QStringLiteral(R"(\b\.?)")));
        return words;
    }
};

// Compiled once: ICU patterns are immutable, and matching makes its own matcher per call.
const Patterns &patterns() {
    static const Patterns compiled;
    return compiled;
}

// "at 3" written as "at 3:00" for the date detector, remembering each rewrite so that the
// ones the date phrase does not take can go back to what was typed ("at 50%" stays).
struct BareHours {
    struct Rewrite {
        qsizetype start = 0; // in the rewritten text
        qsizetype length = 0;
        QString typed;
    };
    QString text;
    QList<Rewrite> rewrites;

    // The rewritten text from `from` to `to`, with the rewrites wholly inside it undone.
    [[nodiscard]] QString typedBetween(qsizetype from, qsizetype to) const {
        QString part = text.mid(from, to - from);
        // Runs from the last rewrite to the first, since undoing one changes the length of the
        // text behind it and would shift the offsets of later ones.
        for (auto it = rewrites.crbegin(); it != rewrites.crend(); ++it) {
            if (it->start >= from && it->start + it->length <= to)
                part.replace(it->start - from, it->length, it->typed);
        }
        return part;
    }
};

// Copies the text piece by piece, replacing each bare hour: " call at 3 " becomes " call at 3:00
// ", with a rewrite recorded at start 6, length 7, typed "at 3".
BareHours withMinutes(const Regex &bareHour, const QString &w) {
    BareHours result;
    if (!bareHour) {
        result.text = w;
        return result;
    }
    qsizetype copied = 0;
    for (const IcuRegex::Match &match : bareHour->allMatches(w)) {
        const IcuRegex::Group &whole = match.whole();
        result.text += QStringView(w).mid(copied, whole.start - copied);
        // The template "$1 $2:00".
        const QString written = match.groups.value(1).value_or(IcuRegex::Group{}).text + u' ' +
                                match.groups.value(2).value_or(IcuRegex::Group{}).text +
                                QStringLiteral(":00");
        // Recorded before the append, so the size of the result so far is the start of the rewrite
        // in the new text, the same text the detector's offsets refer to.
        result.rewrites.append({result.text.size(), written.size(), whole.text});
        result.text += written;
        copied = whole.end;
    }
    result.text += QStringView(w).mid(copied);
    return result;
}

// Cuts the first match out of the text and returns its groups, with index 0 the whole match and an
// empty optional for a group that took no part. Without a match the text is unchanged.
std::optional<ParsedEvent::Groups> take(const Regex &regex, QString &text) {
    if (!regex) return std::nullopt;
    const auto match = regex->firstMatch(text);
    if (!match) return std::nullopt;
    ParsedEvent::Groups groups;
    groups.reserve(match->groups.size());
    for (const auto &group : match->groups)
        groups.append(group ? std::optional(group->text) : std::nullopt);
    const IcuRegex::Group &whole = match->whole();
    // One space stays behind, so the words on either side do not run together.
    text.replace(whole.start, whole.end - whole.start, QStringLiteral(" "));
    return groups;
}

bool isFound(const Regex &regex, const QString &text) {
    return regex && regex->isFoundIn(text);
}

QString replaced(const Regex &regex, const QString &text, const QString &replacementTemplate) {
    return regex ? regex->replaceAll(text, replacementTemplate) : text;
}

QString group(const ParsedEvent::Groups &groups, int index) {
    return index < groups.size() ? groups[index].value_or(QString()) : QString();
}

// White space that is not a line break: spaces and tabs.
bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedOfBlanks(const QString &text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// The typed number of a duration, which may have any number of digits.
double typedNumber(const QString &digits) {
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // A number too large for a double falls back to the longest duration instead of infinity.
    return ok && std::isfinite(value) ? value : kMaxDurationSeconds;
}

double bounded(double seconds) {
    // Written as a negation so that NaN also ends up as 0.
    if (!(seconds > 0)) return 0;
    return std::min(seconds, kMaxDurationSeconds);
}

// The two-unit pattern has to come first: on "1h 30m" the single-unit one would take "1h" and
// leave "30m" in the title. Both examples "1h 30m" and "1.5h" come to 5400 seconds.
std::optional<double> typedDuration(const Patterns &p, QString &w) {
    if (const auto groups = take(p.hoursAndMinutes, w))
        return bounded((typedNumber(group(*groups, 1)) * 60 + typedNumber(group(*groups, 2))) * 60);
    if (const auto groups = take(p.oneUnit, w)) {
        const bool hours = group(*groups, 2).toLower().startsWith(u'h');
        return bounded(typedNumber(group(*groups, 1)) * (hours ? 3600 : 60));
    }
    return std::nullopt;
}

// Goes through the whole list once per rank, equal, then prefix, then substring, so for "work" the
// title "Work" wins even when "Workouts" stands before it. The title is returned as it was
// spelled; within a rank the first one wins.
std::optional<QString> pickCalendar(const QStringList &titles, const QString &wanted) {
    QStringList normalized;
    normalized.reserve(titles.size());
    for (const QString &title : titles)
        normalized.append(ParsedEvent::normalizedName(title));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (normalized[i] == wanted) return titles[i];
    }
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (normalized[i].startsWith(wanted)) return titles[i];
    }
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (normalized[i].contains(wanted)) return titles[i];
    }
    return std::nullopt;
}

// The next moment after `now` whose minute and second are 0 in the user's zone.
QDateTime nextWholeHour(const QDateTime &now, const UserCalendar &calendar) {
    const QDateTime local = calendar.toLocal(now);
    const QTime time = local.time();
    // At 14:20:30.500 this is 1,230,500 ms; taking it off gives 14:00, and an hour more gives
    // 15:00. At exactly 14:00 the result is also 15:00.
    const qint64 intoHourMs = (time.minute() * 60 + time.second()) * 1000LL + time.msec();
    const QDateTime candidate = local.addMSecs(-intoHourMs).addSecs(3600);
    const QTime candidateTime = calendar.time(candidate);
    if (candidateTime.minute() == 0 && candidateTime.second() == 0) return candidate;
    // An offset change by part of an hour: walk the minutes of the next two hours.
    const QDateTime minuteStart = local.addMSecs(-(time.second() * 1000LL + time.msec()));
    constexpr int kMinutesToSearch = 120;
    for (int m = 1; m <= kMinutesToSearch; ++m) {
        // The seconds are already 0 at the starting minute, so testing the minute is enough.
        const QDateTime next = minuteStart.addSecs(m * 60);
        if (calendar.minute(next) == 0) return next;
    }
    return local;
}

} // namespace

const QList<ParsedEvent::Abbreviation> &ParsedEvent::abbreviations() {
    static const QList<Abbreviation> rows{
        {QStringLiteral("mon"), QStringLiteral("monday")},
        {QStringLiteral("tues?"), QStringLiteral("tuesday")},
        {QStringLiteral("wed"), QStringLiteral("wednesday")},
        {QStringLiteral("thu(?:rs?)?"), QStringLiteral("thursday")},
        {QStringLiteral("fri"), QStringLiteral("friday")},
        {QStringLiteral("sat"), QStringLiteral("saturday")},
        {QStringLiteral("sun"), QStringLiteral("sunday")},
        {QStringLiteral("tmrw"), QStringLiteral("tomorrow")},
        {QStringLiteral("tmw"), QStringLiteral("tomorrow")},
    };
    return rows;
}

// Compiles the pattern on each call; one that does not compile gives no match and leaves the text
// alone.
std::optional<ParsedEvent::Groups> ParsedEvent::takeFirstMatch(const QString &pattern,
                                                               QString &text, bool caseSensitive) {
    return take(IcuRegex::compile(pattern, caseSensitive ? IcuRegex::Case::Sensitive
                                                         : IcuRegex::Case::Insensitive),
                text);
}

QString ParsedEvent::normalizedName(const QString &name) {
    QString kept;
    const QString lower = name.toLower();
    kept.reserve(lower.size());
    // Goes by code point, not by UTF-16 unit, so letters outside the basic plane are kept whole.
    // Spaces and punctuation drop out: "Work & Home" becomes "workhome".
    for (const char32_t codePoint : lower.toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint)) kept.append(QString::fromUcs4(&codePoint, 1));
    }
    return kept;
}

QString ParsedEvent::durationLabel(double seconds) {
    // Rounds to whole minutes before splitting off the hours, so 3599 seconds read "1h" and never
    // "60m"; 5400 seconds read "1h30m".
    const auto minutes = static_cast<qint64>(std::llround(bounded(seconds) / 60.0));
    if (minutes < 60) return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0) return QString::number(hours) + u'h';
    return QString::number(hours) + u'h' + QString::number(rest) + u'm';
}

std::optional<ParsedEvent> ParsedEvent::parse(const QString &text,
                                              const QStringList &writableCalendarTitles,
                                              const QDateTime &now, const UserCalendar &calendar) {
    // A typed marker would be taken for the cut and split the sentence in the wrong place.
    QString typed = text;
    typed.remove(kCutMarker);
    if (typed.trimmed().isEmpty()) return std::nullopt;

    const Patterns &p = patterns();
    ParsedEvent event;
    // The padding lets patterns that need white space around a word match at either end of the
    // sentence too.
    QString w = u' ' + typed + u' ';

    // The token leaves the text even when no calendar fits it; the calendar name then stays empty.
    if (const auto token = take(p.calendarToken, w))
        event.calendarName = pickCalendar(writableCalendarTitles, normalizedName(group(*token, 1)));

    const bool allDayWord = take(p.allDay, w).has_value();
    // Has to run before the date detector, so that the digits of a duration are gone when it looks
    // for times.
    std::optional<double> duration = typedDuration(p, w);

    const QList<Abbreviation> &rows = abbreviations();
    for (qsizetype i = 0; i < rows.size(); ++i)
        w = replaced(p.weekdayWords[i], w, rows[i].replacement);
    const BareHours bareHours = withMinutes(p.bareHour, w);
    w = bareHours.text;

    const QList<DateDetector::Match> matches = DateDetector(now, calendar).matches(w);
    std::optional<DateDetector::Match> picked;
    // Walks backwards, so the last phrase with a time wins; the last date of any kind is used only
    // when no phrase has a time. Dates not picked stay in the title.
    for (auto it = matches.crbegin(); it != matches.crend() && !picked; ++it) {
        if (isFound(p.timeCue, w.mid(it->start, it->length))) picked = *it;
    }
    if (!picked && !matches.isEmpty()) picked = matches.last();

    bool timed = false;
    QDateTime start;
    if (picked) {
        const QString phrase = w.mid(picked->start, picked->length);
        start = picked->date;
        if (!allDayWord && isFound(p.timeCue, phrase)) {
            timed = true;
            const int hour = calendar.hour(start);
            // "3:00" moves to 15:00, while "3am" names its half and "7:00" lies outside the range,
            // so both stay as they are.
            if (!isFound(p.explicitHalf, phrase) && hour >= kFirstAfternoonHour &&
                hour <= kLastAfternoonHour) {
                // On the wall clock: twelve hours of elapsed time are not 12 h later on
                // the day daylight saving starts or ends.
                start = calendar.dateTime(calendar.date(start),
                                          calendar.time(start).addSecs(kHalfDaySeconds));
            }
        }
        // A weekday named on that weekday can mean today rather than a week ahead. Only for
        // a day counted from a weekday name: "Mon Dec 28" or "in 7 days" name their day.
        if (picked->fromWeekday && !isFound(p.nextWeek, phrase) &&
            isFound(p.weekdayEnding, phrase) &&
            calendar.dayOfWeek(start) == calendar.dayOfWeek(now)) {
            // On a Friday at 10:00, "friday at 5pm" moves back from next week to today, but
            // "friday at 9am" has passed and stays a week ahead. Without a time the start of today
            // is the limit, so a plain "friday" means today.
            const QDateTime reference = timed ? now : calendar.startOfDay(now);
            const QDateTime weekEarlier = calendar.addDays(start, -kDaysPerWeek);
            if (weekEarlier >= reference) start = weekEarlier;
        }
        // A date without a time arrives at noon, hence the reset. A typed duration takes
        // precedence over the length of a span such as "2-4pm".
        if (!timed)
            start = calendar.startOfDay(start);
        else if (!duration && picked->durationSeconds > 0)
            duration = double(picked->durationSeconds);

        // The detector includes a leading meal in its phrase. The word is put back, or "lunch
        // tomorrow" would lose its title.
        QString meal;
        if (p.meal) {
            if (const auto m = p.meal->firstMatch(phrase)) meal = m->whole().text;
        }
        const qsizetype phraseEnd = picked->start + picked->length;
        const QString before =
            replaced(p.connectorBefore, bareHours.typedBetween(0, picked->start) + meal,
                     QStringLiteral(" "));
        // Must be taken before the working string is reassigned, because its size still marks the
        // end of the rewritten text here.
        const QString after = bareHours.typedBetween(phraseEnd, w.size());
        w = before + u' ' + kCutMarker + u' ' + after;
    } else {
        // With no date picked, every bare hour goes back to what was typed.
        w = bareHours.typedBetween(0, w.size());
    }

    // An explicit sign beats both "at" rules, wherever it stands in the sentence.
    if (const auto at = take(p.atSign, w)) {
        event.location = group(*at, 1);
    } else {
        QStringList pieces = w.split(kCutMarker);
        QString tail;
        QString front = w;
        if (pieces.size() >= 2) {
            // The added space gives the "at" rule its leading white space even when the tail
            // begins with the word itself.
            tail = u' ' + pieces.takeLast();
            front = pieces.join(u' ');
        }
        if (const auto afterDate = take(p.afterDate, tail))
            event.location = group(*afterDate, 1);
        else if (const auto capitalised = take(p.capitalised, front))
            event.location = group(*capitalised, 1);
        w = front + u' ' + kCutMarker + tail;
    }
    if (event.location) event.location = trimmedOfBlanks(*event.location);

    QString title = w;
    title.replace(kCutMarker, u' ');
    title = trimmedOfBlanks(replaced(p.whitespaceRun, title, QStringLiteral(" ")));
    // Removes a single connector left hanging: "Dentist on" becomes "Dentist". White space must
    // precede it, so a title that is only "on" survives.
    title = replaced(p.trailingConnector, title, QString());
    event.title = title.isEmpty() ? QStringLiteral("New Event") : title;

    // A date without a time makes an all-day event; a sentence with no date at all makes a timed
    // one, unless it says "all day".
    event.isAllDay = allDayWord || (picked && !timed);
    event.hasExplicitDate = picked.has_value();
    // Gives "all day" without a date a day to fall on: today.
    if (!picked) start = calendar.startOfDay(now);

    if (event.isAllDay) {
        event.start = calendar.startOfDay(start);
        int days = 1;
        if (duration) {
            const double wholeDays = std::ceil(*duration / kSecondsPerDay);
            // Partial days round up, so 25 hours cover 2 days; a short or zero duration still
            // covers one. The cap on durations keeps the result at 36,600 or less, well inside an
            // int.
            days = wholeDays < 2 ? 1 : static_cast<int>(wholeDays);
        }
        // The end is the last second of the last day, not midnight of the day after, so one day
        // ends at 23:59:59.
        event.end = calendar.addDays(event.start, days).addSecs(-1);
    } else {
        event.start = picked ? start : nextWholeHour(now, calendar);
        const double seconds = duration.value_or(double(kDefaultDurationSeconds));
        // Adds elapsed time, so an event that crosses a clock change keeps its real length. A
        // typed zero is kept too: the one-hour default applies only when no duration was found.
        event.end = event.start.addMSecs(std::llround(seconds * 1000));
    }
    return event;
}

} // namespace tarvel
