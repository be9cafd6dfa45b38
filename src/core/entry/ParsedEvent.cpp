#include "core/entry/ParsedEvent.h"

#include "core/entry/DateDetector.h"
#include "core/entry/IcuRegex.h"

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
constexpr double kSecondsPerDay = 86400;
constexpr qint64 kDefaultDurationSeconds = 3600;
// A typed duration has no upper bound; past a century it is a typo, and the bound keeps
// minute counts, day counts and end dates far inside their types' ranges.
constexpr double kMaxDurationSeconds = 100.0 * 366 * kSecondsPerDay;
// "Bare" hours that mean the afternoon: a typed "3:00" is 15:00.
constexpr int kFirstAfternoonHour = 1;
constexpr int kLastAfternoonHour = 6;

using Regex = std::optional<IcuRegex>;

Regex insensitive(const QString &pattern) {
    return IcuRegex::compile(pattern, IcuRegex::Case::Insensitive);
}

struct Patterns {
    Regex calendarToken = insensitive(QStringLiteral(R"(\s/(\S+))"));
    Regex allDay = insensitive(QStringLiteral(R"(\ball[- ]?day\b)"));
    Regex hoursAndMinutes = insensitive(
        QStringLiteral(R"(\b(?:for\s+)?(\d+)\s*h(?:ours?|rs?)?\s*(\d+)\s*m(?:in(?:ute)?s?)?\b)"));
    Regex oneUnit = insensitive(
        QStringLiteral(R"(\b(?:for\s+)?(\d+(?:\.\d+)?)\s*(h|hrs?|hours?|m|mins?|minutes?)\b)"));
    // No word boundary before "@": it stands between two non-word characters.
    Regex bareHour = insensitive(
        QStringLiteral(R"((\bat|@)\s+(\d{1,2})\b(?!:|\.|\s*(?:am|pm|a\b|p\b|h\b|m\b|min|hour)))"));
    Regex timeCue = insensitive(QStringLiteral(
        R"(\d{1,2}:\d{2}|\d\s*(?:am|pm|a\.m\.|p\.m\.|a|p)\b|\bnoon\b|\bmidnight\b|\btonight\b|\b(?:at|@)\s*\d{1,2}\b|\b(?:breakfast|brunch|lunch|dinner|supper)\b)"));
    Regex explicitHalf =
        insensitive(QStringLiteral(R"(\d\s*(?:am|pm|a\.m\.|p\.m\.|a|p)\b|\bnoon\b|\bmidnight\b)"));
    Regex nextWeek = insensitive(QStringLiteral(R"(\bnext\b)"));
    Regex weekdayEnding = insensitive(QStringLiteral(R"(day\b)"));
    Regex meal = insensitive(QStringLiteral(R"(^\s*(?:breakfast|brunch|lunch|dinner|supper)\b)"));
    // A morning meal keeps its bare hours in the morning: breakfast at 6:30 is not 18:30.
    Regex morningMeal = insensitive(QStringLiteral(R"(^\s*(?:breakfast|brunch)\b)"));
    Regex connectorBefore =
        insensitive(QStringLiteral(R"((?:(?:,\s*|\s)(?:at|on|@|from|by)|,)\s*$)"));
    Regex atSign =
        insensitive(QStringLiteral(R"(\s@\s*((?:(?!\s(?:at|@)\s)[^\u2063])+?)\s*(?=\u2063|$))"));
    Regex afterDate = insensitive(QStringLiteral(R"(\s(?:at|At)\s+((?:(?!\s(?:at|@)\s).)+?)\s*$)"));
    Regex capitalised = IcuRegex::compile(
        QStringLiteral(R"(\s(?:at|At)\s+([A-Z][^\s]*(?:\s+[A-Z0-9][^\s]*)*)\s*$)"),
        IcuRegex::Case::Sensitive);
    Regex whitespaceRun = insensitive(QStringLiteral(R"(\s+)"));
    Regex trailingConnector = insensitive(QStringLiteral(R"(\s+(?:at|on|@|from|for|,)$)"));
    QList<Regex> weekdayWords = compileWeekdayWords();

    static QList<Regex> compileWeekdayWords() {
        QList<Regex> words;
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
        for (auto it = rewrites.crbegin(); it != rewrites.crend(); ++it) {
            if (it->start >= from && it->start + it->length <= to)
                part.replace(it->start - from, it->length, it->typed);
        }
        return part;
    }
};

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
        result.rewrites.append({result.text.size(), written.size(), whole.text});
        result.text += written;
        copied = whole.end;
    }
    result.text += QStringView(w).mid(copied);
    return result;
}

std::optional<ParsedEvent::Groups> take(const Regex &regex, QString &text) {
    if (!regex) return std::nullopt;
    const auto match = regex->firstMatch(text);
    if (!match) return std::nullopt;
    ParsedEvent::Groups groups;
    groups.reserve(match->groups.size());
    for (const auto &group : match->groups)
        groups.append(group ? std::optional(group->text) : std::nullopt);
    const IcuRegex::Group &whole = match->whole();
    text.replace(whole.start, whole.end - whole.start, QStringLiteral(" "));
    return groups;
}

bool isFound(const Regex &regex, const QString &text) {
    return regex && regex->isFoundIn(text);
}

QString replaced(const Regex &regex, const QString &text, const QString &replacementTemplate) {
    return regex ? regex->replaceAll(text, replacementTemplate) : text;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Letters glued to the text from `start` to `end` across an apostrophe: "C'mon", "Sat's".
bool inApostropheWord(const QString &text, qsizetype start, qsizetype end) {
    const auto apostrophe = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && (text[i] == u'\'' || text[i] == u'\u2019');
    };
    const auto word = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && isWordChar(text[i]);
    };
    return (apostrophe(start - 1) && word(start - 2)) || (apostrophe(end) && word(end + 1));
}

// Every weekday word spelt out, but never one inside a word with an apostrophe: "C'mon" is no
// Monday.
QString spelledOut(const Regex &word, const QString &text, const QString &replacement) {
    if (!word) return text;
    QString out;
    qsizetype copied = 0;
    for (const IcuRegex::Match &match : word->allMatches(text)) {
        const IcuRegex::Group &whole = match.whole();
        if (inApostropheWord(text, whole.start, whole.end)) continue;
        out += QStringView(text).mid(copied, whole.start - copied);
        out += replacement;
        copied = whole.end;
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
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

// The typed number of a duration, which may have any number of digits. \d also takes the
// digits of other scripts ("２", "٢"), so each is read by its digit value.
std::optional<double> typedNumber(const QString &typed) {
    QString ascii;
    ascii.reserve(typed.size());
    for (const char32_t c : typed.toUcs4()) {
        if (const int digit = QChar::digitValue(c); digit >= 0)
            ascii.append(QChar(u'0' + digit));
        else if (c == U'.')
            ascii.append(u'.');
        else
            return std::nullopt;
    }
    bool ok = false;
    const double value = ascii.toDouble(&ok);
    // Only a number too large for a double fails here.
    return ok && std::isfinite(value) ? value : kMaxDurationSeconds;
}

double bounded(double seconds) {
    if (!(seconds > 0)) return 0;
    return std::min(seconds, kMaxDurationSeconds);
}

std::optional<double> typedDuration(const Patterns &p, QString &w) {
    if (const auto groups = take(p.hoursAndMinutes, w)) {
        const auto hours = typedNumber(group(*groups, 1));
        const auto minutes = typedNumber(group(*groups, 2));
        if (!hours || !minutes) return std::nullopt;
        return bounded((*hours * 60 + *minutes) * 60);
    }
    if (const auto groups = take(p.oneUnit, w)) {
        const auto number = typedNumber(group(*groups, 1));
        if (!number) return std::nullopt;
        const bool hours = group(*groups, 2).toLower().startsWith(u'h');
        return bounded(*number * (hours ? 3600 : 60));
    }
    return std::nullopt;
}

// The date phrase: the last match with a time cue, else the last match. A time alone takes
// a day named elsewhere in the sentence ("Dinner sat at Chez Panisse at 8"), read as if typed
// together; both phrases then leave the title.
struct DatePhrase {
    DateDetector::Match reading;
    QString text;                     // what `reading` was read from
    QList<DateDetector::Match> parts; // in text order
};

// A time cue in the phrase, or two bare hours the detector read as a span beside a day
// ("tomorrow from 2 to 4"), which no cue pattern tells from "1-2 people".
bool hasTime(const Patterns &p, const DateDetector::Match &match, const QString &phrase) {
    return match.bareHourSpan || isFound(p.timeCue, phrase);
}

std::optional<qsizetype> nearestDay(const QList<DateDetector::Match> &matches, qsizetype from) {
    for (qsizetype i = from - 1; i >= 0; --i) {
        if (matches[i].hasDay) return i;
    }
    for (qsizetype i = from + 1; i < matches.size(); ++i) {
        if (matches[i].hasDay) return i;
    }
    return std::nullopt;
}

std::optional<DatePhrase> pickDatePhrase(const Patterns &p, const DateDetector &detector,
                                         const QString &w) {
    const QList<DateDetector::Match> matches = detector.matches(w);
    if (matches.isEmpty()) return std::nullopt;
    qsizetype picked = matches.size() - 1;
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        if (hasTime(p, matches[i], w.mid(matches[i].start, matches[i].length))) {
            picked = i;
            break;
        }
    }
    const DateDetector::Match &time = matches[picked];
    DatePhrase phrase{time, w.mid(time.start, time.length), {time}};
    if (time.hasDay) return phrase;
    const auto dayAt = nearestDay(matches, picked);
    if (!dayAt) return phrase;
    const DateDetector::Match &day = matches[*dayAt];
    const QList<DateDetector::Match> parts = *dayAt < picked ? QList{day, time} : QList{time, day};
    // In the order typed, else the other way round: "dinner at 7:00 friday", "dinner friday 7:00".
    for (const bool typedOrder : {true, false}) {
        const DateDetector::Match &first = parts[typedOrder ? 0 : 1];
        const DateDetector::Match &second = parts[typedOrder ? 1 : 0];
        const QString together =
            w.mid(first.start, first.length) + u' ' + w.mid(second.start, second.length);
        const QList<DateDetector::Match> read = detector.matches(together);
        if (read.size() == 1 && read[0].start == 0 && read[0].length == together.size())
            return DatePhrase{read[0], together, parts};
    }
    return phrase;
}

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
    const qint64 intoHourMs = (time.minute() * 60 + time.second()) * 1000LL + time.msec();
    const QDateTime candidate = local.addMSecs(-intoHourMs).addSecs(3600);
    const QTime candidateTime = calendar.time(candidate);
    if (candidateTime.minute() == 0 && candidateTime.second() == 0) return candidate;
    // An offset change by part of an hour: walk the minutes of the next two hours.
    const QDateTime minuteStart = local.addMSecs(-(time.second() * 1000LL + time.msec()));
    constexpr int kMinutesToSearch = 120;
    for (int m = 1; m <= kMinutesToSearch; ++m) {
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
        {QStringLiteral("weds?"), QStringLiteral("wednesday")},
        {QStringLiteral("thu(?:rs?)?"), QStringLiteral("thursday")},
        {QStringLiteral("fri"), QStringLiteral("friday")},
        {QStringLiteral("sat"), QStringLiteral("saturday")},
        {QStringLiteral("sun"), QStringLiteral("sunday")},
        {QStringLiteral("tmrw"), QStringLiteral("tomorrow")},
        {QStringLiteral("tmw"), QStringLiteral("tomorrow")},
    };
    return rows;
}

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
    for (const char32_t codePoint : lower.toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint)) kept.append(QString::fromUcs4(&codePoint, 1));
    }
    return kept;
}

QString ParsedEvent::durationLabel(double seconds) {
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
    QString w = u' ' + typed + u' ';

    if (const auto token = take(p.calendarToken, w))
        event.calendarName = pickCalendar(writableCalendarTitles, normalizedName(group(*token, 1)));

    const bool allDayWord = take(p.allDay, w).has_value();
    std::optional<double> duration = typedDuration(p, w);

    const QList<Abbreviation> &rows = abbreviations();
    for (qsizetype i = 0; i < rows.size(); ++i)
        w = spelledOut(p.weekdayWords[i], w, rows[i].replacement);
    const BareHours bareHours = withMinutes(p.bareHour, w);
    w = bareHours.text;

    const std::optional<DatePhrase> picked = pickDatePhrase(p, DateDetector(now, calendar), w);

    bool timed = false;
    QDateTime start;
    if (picked) {
        const DateDetector::Match &reading = picked->reading;
        const QString &phrase = picked->text;
        QDate day = reading.day;
        // From the clock as typed: `date` has moved a time in a spring-forward gap forward,
        // into or out of the hours that mean the afternoon.
        QTime clock = reading.time;
        if (!allDayWord && hasTime(p, reading, phrase)) {
            timed = true;
            const int hour = clock.hour();
            if (!isFound(p.explicitHalf, phrase) && !isFound(p.morningMeal, phrase) &&
                hour >= kFirstAfternoonHour && hour <= kLastAfternoonHour)
                clock = clock.addSecs(kHalfDaySeconds);
        }
        // A weekday named on that weekday can mean today rather than a week ahead. Only for
        // a day counted from a weekday name: "Mon Dec 28" or "in 7 days" name their day.
        if (reading.fromWeekday && !isFound(p.nextWeek, phrase) &&
            isFound(p.weekdayEnding, phrase) && day.dayOfWeek() == calendar.dayOfWeek(now)) {
            const QDateTime reference = timed ? now : calendar.startOfDay(now);
            const QDate weekEarlier = day.addDays(-kDaysPerWeek);
            if (calendar.dateTime(weekEarlier, clock) >= reference) day = weekEarlier;
        }
        if (!timed) {
            start = calendar.startOfDay(day);
        } else {
            start = calendar.dateTime(day, clock);
            if (!duration && reading.durationSeconds > 0)
                duration = double(reading.durationSeconds);
        }

        // Each phrase leaves the title, a meal word leading it stays, and a connector just
        // before it goes with it.
        QString cut;
        qsizetype from = 0;
        for (const DateDetector::Match &part : picked->parts) {
            QString meal;
            if (p.meal) {
                if (const auto m = p.meal->firstMatch(w.mid(part.start, part.length)))
                    meal = m->whole().text;
            }
            cut += replaced(p.connectorBefore, bareHours.typedBetween(from, part.start) + meal,
                            QStringLiteral(" ")) +
                   u' ' + kCutMarker + u' ';
            from = part.start + part.length;
        }
        w = cut + bareHours.typedBetween(from, w.size());
    } else {
        w = bareHours.typedBetween(0, w.size());
    }

    if (const auto at = take(p.atSign, w)) {
        event.location = group(*at, 1);
    } else {
        QStringList pieces = w.split(kCutMarker);
        QString tail;
        QString front = w;
        if (pieces.size() >= 2) {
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
    title = replaced(p.trailingConnector, title, QString());
    event.title = title.isEmpty() ? QStringLiteral("New Event") : title;

    event.isAllDay = allDayWord || (picked && !timed);
    event.hasExplicitDate = picked.has_value();
    if (!picked) start = calendar.startOfDay(now);

    if (event.isAllDay) {
        event.start = calendar.startOfDay(start);
        int days = 1;
        if (duration) {
            const double wholeDays = std::ceil(*duration / kSecondsPerDay);
            days = wholeDays < 2 ? 1 : static_cast<int>(wholeDays);
        }
        event.end = calendar.addDays(event.start, days).addSecs(-1);
    } else {
        event.start = picked ? start : nextWholeHour(now, calendar);
        const double seconds = duration.value_or(double(kDefaultDurationSeconds));
        event.end = event.start.addMSecs(std::llround(seconds * 1000));
    }
    return event;
}

} // namespace tarvel
