#include "core/entry/DateDetector.h"

#include <QDate>
#include <QTime>

#include <array>
#include <optional>
#include <utility>

namespace tarvel {

namespace {

// "in 3660 days" is ten years ahead; larger offsets are typos, not dates.
constexpr int kMaxOffsetDays = 3660;
// A year-less Feb 29 is at most eight years away (1896 to 1904 skipped a leap year).
constexpr int kYearsToSearchForLeapDay = 8;
// "the 30th" asked on Jan 31 is Mar 30, two months on; no day of the month is further.
constexpr int kMonthsToSearchForDay = 2;
// A date without a time stands at noon, away from any daylight-saving change.
constexpr int kUntimedMinutes = 12 * 60;
// "tonight" without a time: the evening.
constexpr int kTonightMinutes = 20 * 60;
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kHalfDayMinutes = 12 * 60;
// Numbers with more digits are never part of a date or a time.
constexpr int kMaxNumberDigits = 9;

enum class Kind { Word, Number, Symbol };

struct Token {
    Kind kind = Kind::Symbol;
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;   // words lower-cased
    int value = -1; // numbers of up to kMaxNumberDigits digits, else -1
    bool spaceBefore = true;
};

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QList<Token> tokenize(const QString &text) {
    QList<Token> tokens;
    bool space = true;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        Token token;
        token.start = i;
        token.spaceBefore = space;
        qsizetype j = i + 1;
        if (isAsciiDigit(c)) {
            token.kind = Kind::Number;
            while (j < n && isAsciiDigit(text.at(j)))
                ++j;
            token.text = text.mid(i, j - i);
            if (token.text.size() <= kMaxNumberDigits) token.value = token.text.toInt();
        } else if (c.isLetter()) {
            token.kind = Kind::Word;
            while (j < n && (text.at(j).isLetter() || text.at(j).isMark()))
                ++j;
            token.text = text.mid(i, j - i).toLower();
        } else {
            token.kind = Kind::Symbol;
            if (c.isHighSurrogate() && j < n && text.at(j).isLowSurrogate()) ++j;
            token.text = text.mid(i, j - i);
        }
        token.end = j;
        tokens.append(std::move(token));
        space = false;
        i = j;
    }
    return tokens;
}

enum class Half { None, Am, Pm, Fixed }; // Fixed: noon and midnight, already on a 24-hour clock

struct Clock {
    int end = 0;  // token index after the clock
    int hour = 0; // as typed
    int minute = 0;
    bool colon = false;
    Half half = Half::None;

    [[nodiscard]] int hour24() const {
        switch (half) {
        case Half::Am:
            return hour % 12;
        case Half::Pm:
            return hour % 12 + 12;
        case Half::None:
        case Half::Fixed:
            break;
        }
        return hour;
    }
};

struct TimePart {
    int end = 0;
    int minutes = 0;        // minutes after midnight
    Half half = Half::None; // the start's own half of the day
    int durationMinutes = 0;
    bool bareHours = false; // a span of two bare hours: "from 2 to 4", "2-4"
};

// Where a span of two bare hours is a time: never alone ("1-2 people"); next to a day when
// joined by a dash ("tomorrow 2-4"), or by any separator after "from" ("from 2 to 4 on friday").
enum class BareSpan { Refused, Dash, AnySeparator };

struct DayPart {
    int end = 0;
    QDate date;
    bool fromWeekday = false;
    bool tonight = false;
    int days = 1; // "Jan 20-22": 3
};

struct Found {
    int end = 0;
    QDate date;
    std::optional<int> minutes;
    int durationMinutes = 0;
    bool fromWeekday = false;
    bool hasDay = false;
    int days = 1;
    bool bareHours = false;
};

struct NamedNumber {
    const char *name;
    int number;
};

constexpr std::array kMonths{
    NamedNumber{"jan", 1},       NamedNumber{"january", 1},  NamedNumber{"feb", 2},
    NamedNumber{"february", 2},  NamedNumber{"mar", 3},      NamedNumber{"march", 3},
    NamedNumber{"apr", 4},       NamedNumber{"april", 4},    NamedNumber{"may", 5},
    NamedNumber{"jun", 6},       NamedNumber{"june", 6},     NamedNumber{"jul", 7},
    NamedNumber{"july", 7},      NamedNumber{"aug", 8},      NamedNumber{"august", 8},
    NamedNumber{"sep", 9},       NamedNumber{"sept", 9},     NamedNumber{"september", 9},
    NamedNumber{"oct", 10},      NamedNumber{"october", 10}, NamedNumber{"nov", 11},
    NamedNumber{"november", 11}, NamedNumber{"dec", 12},     NamedNumber{"december", 12},
};

// Counts of days or weeks written out: "in two days", "a week from today".
constexpr std::array kCounts{
    NamedNumber{"a", 1},       NamedNumber{"one", 1},   NamedNumber{"two", 2},
    NamedNumber{"three", 3},   NamedNumber{"four", 4},  NamedNumber{"five", 5},
    NamedNumber{"six", 6},     NamedNumber{"seven", 7}, NamedNumber{"eight", 8},
    NamedNumber{"nine", 9},    NamedNumber{"ten", 10},  NamedNumber{"eleven", 11},
    NamedNumber{"twelve", 12},
};

constexpr std::array kWeekdays{
    NamedNumber{"monday", Qt::Monday},       NamedNumber{"tuesday", Qt::Tuesday},
    NamedNumber{"wednesday", Qt::Wednesday}, NamedNumber{"thursday", Qt::Thursday},
    NamedNumber{"friday", Qt::Friday},       NamedNumber{"saturday", Qt::Saturday},
    NamedNumber{"sunday", Qt::Sunday},
};

// A meal word leading a day stands for its usual hour ("lunch tomorrow"), and reads the
// bare hours after it in the afternoon up to lastAfternoonHour ("dinner at 7:00").
struct Meal {
    const char *name;
    int minutes;
    int lastAfternoonHour;
};

// "tonight" and "dinner" read 1:00 to 11:00 as the evening.
constexpr int kLastEveningHour = 11;

constexpr std::array kMeals{
    Meal{"breakfast", 8 * 60, 0},
    Meal{"brunch", 11 * 60, 6},
    Meal{"lunch", 12 * 60, 6},
    Meal{"dinner", 19 * 60, kLastEveningHour},
    Meal{"supper", 19 * 60, kLastEveningHour},
};

template <std::size_t N>
std::optional<int> lookUp(const std::array<NamedNumber, N> &table, const QString &word) {
    for (const NamedNumber &row : table) {
        if (word == QLatin1String(row.name)) return row.number;
    }
    return std::nullopt;
}

class Reader {
public:
    Reader(const QString &text, const QDate &today, Qt::DayOfWeek firstWeekday)
        : m_tokens(tokenize(text))
        , m_today(today)
        , m_firstWeekday(firstWeekday) {}

    [[nodiscard]] const QList<Token> &tokens() const { return m_tokens; }

    [[nodiscard]] std::optional<Found> expression(int k) const {
        if (!leftFree(k)) return std::nullopt;
        if (const auto meal = mealAt(k)) return withMeal(k, *meal);
        if (const auto day = dayPart(k)) {
            if (day->tonight) return withDay(*day, kTonightMinutes, kLastEveningHour);
            return withDay(*day, std::nullopt, 0);
        }
        if (const auto time = timePart(k)) return timeThenDay(*time, 0);
        // Two bare hours are a time only before a day: "2-4 tomorrow", "from 2 to 4 friday".
        const auto bare =
            timePart(k, isWord(k - 1, u"from") ? BareSpan::AnySeparator : BareSpan::Dash);
        if (!bare) return std::nullopt;
        Found found = timeThenDay(*bare, 0);
        if (!found.hasDay) return std::nullopt;
        return found;
    }

private:
    // "lunch tomorrow", "dinner on friday", "dinner at 7:00", "lunch 12:30 tomorrow".
    [[nodiscard]] std::optional<Found> withMeal(int k, const Meal &meal) const {
        const int j = k + 1;
        const int timeAt = isWord(j, u"at") || isSymbol(j, u'@') ? j + 1 : j;
        if (const auto time = timePart(timeAt)) return timeThenDay(*time, meal.lastAfternoonHour);
        const auto day = dayPart(isWord(j, u"on") ? j + 1 : j);
        if (!day) return std::nullopt;
        return withDay(*day, meal.minutes, meal.lastAfternoonHour);
    }

    // A time, then maybe a day joined by a comma or "on".
    [[nodiscard]] Found timeThenDay(const TimePart &time, int lastAfternoonHour) const {
        Found found{time.end, m_today, afternoonReading(time, lastAfternoonHour),
                    time.durationMinutes};
        found.bareHours = time.bareHours;
        int j = time.end;
        if (isSymbol(j, u',')) ++j;
        if (isWord(j, u"on")) ++j;
        if (const auto day = dayPart(j)) {
            found.end = day->end;
            found.date = day->date;
            found.fromWeekday = day->fromWeekday;
            found.hasDay = true;
            const auto part = partOfDay(day->end);
            if (part) found.end = part->end;
            if (day->tonight || (part && part->later))
                found.minutes = afternoonReading(time, kLastEveningHour);
        }
        return found;
    }

    // A day, then maybe a time joined by a comma, "at", "@" or "from".
    [[nodiscard]] Found withDay(const DayPart &day, std::optional<int> defaultMinutes,
                                int lastAfternoonHour) const {
        Found found{day.end, day.date, defaultMinutes, 0, day.fromWeekday, true, day.days};
        int j = day.end;
        // "friday evening at 7:00": the part of the day goes with the phrase and reads the
        // hours after it.
        if (const auto part = partOfDay(j)) {
            found.end = j = part->end;
            if (part->later) lastAfternoonHour = kLastEveningHour;
        }
        if (isSymbol(j, u',')) ++j;
        const bool from = isWord(j, u"from");
        if (isWord(j, u"at") || isSymbol(j, u'@') || from) ++j;
        if (const auto time = timePart(j, from ? BareSpan::AnySeparator : BareSpan::Dash)) {
            found.end = time->end;
            found.minutes = afternoonReading(*time, lastAfternoonHour);
            found.durationMinutes = time->durationMinutes;
            found.bareHours = time->bareHours;
        }
        return found;
    }

    struct PartOfDay {
        int end = 0;
        bool later = false; // afternoon, evening or night: bare hours after it are past noon
    };

    [[nodiscard]] std::optional<PartOfDay> partOfDay(int k) const {
        if (inApostropheWord(k)) return std::nullopt; // "this evening's plan"
        if (isWord(k, u"morning")) return PartOfDay{k + 1, false};
        if (isWord(k, u"afternoon") || isWord(k, u"evening") || isWord(k, u"night"))
            return PartOfDay{k + 1, true};
        return std::nullopt;
    }

    // After "tonight" or "dinner", a time without its half of day up to this hour is in the
    // afternoon or evening: "tonight at 8:00" is 20:00.
    [[nodiscard]] static int afternoonReading(const TimePart &time, int lastAfternoonHour) {
        const int hour = time.minutes / 60;
        if (time.half == Half::None && hour >= 1 && hour <= lastAfternoonHour)
            return time.minutes + kHalfDayMinutes;
        return time.minutes;
    }

    [[nodiscard]] std::optional<Meal> mealAt(int k) const {
        if (k < 0 || k >= m_tokens.size() || m_tokens[k].kind != Kind::Word) return std::nullopt;
        for (const Meal &meal : kMeals) {
            if (m_tokens[k].text == QLatin1String(meal.name)) return meal;
        }
        return std::nullopt;
    }

    // --- times

    [[nodiscard]] std::optional<std::pair<int, Half>> half(int k) const {
        if (isWord(k, u"am")) return std::pair{k + 1, Half::Am};
        if (isWord(k, u"pm")) return std::pair{k + 1, Half::Pm};
        const bool a = isWord(k, u"a");
        if (!a && !isWord(k, u"p")) return std::nullopt;
        const Half which = a ? Half::Am : Half::Pm;
        if (adjacent(k + 1) && isSymbol(k + 1, u'.') && adjacent(k + 2) && isWord(k + 2, u"m")) {
            const int end = adjacent(k + 3) && isSymbol(k + 3, u'.') ? k + 4 : k + 3;
            return std::pair{end, which};
        }
        // "9a" only when written together: "plan 9 a movie" is no time.
        if (adjacent(k)) return std::pair{k + 1, which};
        return std::nullopt;
    }

    // A clock reading, maybe a bare hour, without its right-hand boundary checked. A span's
    // end is glued to the dash, so its left is not checked.
    enum class Position { SpanStart, SpanEnd };

    [[nodiscard]] std::optional<Clock> clock(int k, Position position) const {
        if (isWord(k, u"noon")) return Clock{k + 1, 12, 0, false, Half::Fixed};
        if (isWord(k, u"midnight")) return Clock{k + 1, 0, 0, false, Half::Fixed};
        if (!isNumber(k, 1, 2) || (position != Position::SpanEnd && !leftFree(k)))
            return std::nullopt;
        Clock c;
        c.hour = m_tokens[k].value;
        c.end = k + 1;
        if (adjacent(c.end) && isSymbol(c.end, u':') && adjacent(c.end + 1) &&
            isNumber(c.end + 1, 2, 2)) {
            c.minute = m_tokens[c.end + 1].value;
            c.colon = true;
            c.end += 2;
            if (adjacent(c.end) && isSymbol(c.end, u':') && adjacent(c.end + 1) &&
                isNumber(c.end + 1, 2, 2)) {
                if (m_tokens[c.end + 1].value > 59) return std::nullopt;
                c.end += 2; // seconds are dropped
            }
        } else if (adjacent(c.end) && isSymbol(c.end, u'.') && adjacent(c.end + 1) &&
                   isNumber(c.end + 1, 2, 2) && half(c.end + 2)) {
            // "10.30am"; without its half of day "10.30" is a number, not a time.
            c.minute = m_tokens[c.end + 1].value;
            c.colon = true;
            c.end += 2;
        }
        if (const auto h = half(c.end)) {
            c.end = h->first;
            c.half = h->second;
        }
        if (c.minute > 59) return std::nullopt;
        if (c.half != Half::None)
            return c.hour >= 1 && c.hour <= 12 ? std::optional(c) : std::nullopt;
        return c.hour <= 23 ? std::optional(c) : std::nullopt;
    }

    [[nodiscard]] bool isSpanSeparator(int k) const {
        return isDash(k) || isWord(k, u"to") || isWord(k, u"until") || isWord(k, u"till") ||
               isWord(k, u"through") || isWord(k, u"thru");
    }

    [[nodiscard]] bool isDash(int k) const {
        return isSymbol(k, u'-') || isSymbol(k, u'\u2013') || isSymbol(k, u'\u2014');
    }

    // Either side of a span may be a bare hour ("2-4pm", "9:30-10"); both only where `bare`
    // allows.
    [[nodiscard]] std::optional<TimePart> timePart(int k, BareSpan bare = BareSpan::Refused) const {
        const auto from = clock(k, Position::SpanStart);
        if (!from) return std::nullopt;
        if (isSpanSeparator(from->end)) {
            if (const auto to = clock(from->end + 1, Position::SpanEnd); to && rightFree(to->end)) {
                const bool bothBare = isBare(*from) && isBare(*to);
                const bool allowed =
                    bare == BareSpan::AnySeparator || (bare == BareSpan::Dash && isDash(from->end));
                if (!bothBare) return span(*from, *to);
                if (allowed) {
                    auto part = span(*from, *to);
                    if (part) part->bareHours = true;
                    return part;
                }
            }
        }
        if (isBare(*from)) return std::nullopt;
        if (!rightFree(from->end)) return std::nullopt;
        return TimePart{from->end, from->hour24() * 60 + from->minute, from->half, 0};
    }

    [[nodiscard]] static bool isBare(const Clock &c) { return !c.colon && c.half == Half::None; }

    // A start without its half of day takes the end's ("2-4pm"), or the other half when
    // that would start after the end ("11-1pm"); an end without one follows the start
    // forward ("9am-5:30").
    [[nodiscard]] static std::optional<TimePart> span(const Clock &from, const Clock &to) {
        if (!from.colon && from.half == Half::None && to.half != Half::None && from.hour > 12)
            return std::nullopt;
        const int toMinutes = to.hour24() * 60 + to.minute;
        int fromMinutes = 0;
        if (from.half != Half::None || from.hour > 12 || to.half == Half::None) {
            fromMinutes = from.hour24() * 60 + from.minute;
        } else {
            const bool endsAfternoon = toMinutes >= kHalfDayMinutes;
            fromMinutes = (from.hour % 12 + (endsAfternoon ? 12 : 0)) * 60 + from.minute;
            if (fromMinutes > toMinutes)
                fromMinutes += endsAfternoon ? -kHalfDayMinutes : kHalfDayMinutes;
        }
        int endMinutes = toMinutes;
        // "11:00-1:00" ends at 13:00, "22:00-1:00" after midnight.
        if (to.half == Half::None && endMinutes <= fromMinutes && to.hour < 12 &&
            endMinutes + kHalfDayMinutes > fromMinutes)
            endMinutes += kHalfDayMinutes;
        int duration = endMinutes - fromMinutes;
        if (duration <= 0) duration += kMinutesPerDay;
        return TimePart{to.end, fromMinutes % kMinutesPerDay, from.half, duration};
    }

    // --- days

    [[nodiscard]] std::optional<DayPart> dayPart(int k) const {
        if (k >= m_tokens.size()) return std::nullopt;
        if (isWord(k, u"today")) return DayPart{k + 1, m_today};
        if (isWord(k, u"tonight")) return DayPart{k + 1, m_today, false, true};
        if (isWord(k, u"tomorrow")) return DayPart{k + 1, m_today.addDays(1)};
        if (isWord(k, u"yesterday")) return DayPart{k + 1, m_today.addDays(-1)};
        if (isWord(k, u"in")) return offset(k);
        if (const auto relative = dayAfterOrBefore(k)) return relative;
        if (const auto counted = countedFrom(k)) return counted;
        // "this evening": today, with the part of the day left for the caller to read.
        if (isWord(k, u"this") && partOfDay(k + 1)) return DayPart{k + 1, m_today};
        const bool next = isWord(k, u"next");
        const int at = next || isWord(k, u"this") ? k + 1 : k;
        if (const auto weekday = wordIn(kWeekdays, at); weekday && !inApostropheWord(at)) {
            // A weekday written with a date ("Monday, Dec 28"): the date decides.
            const int dateAt = isSymbol(at + 1, u',') ? at + 2 : at + 1;
            if (!next) {
                if (const auto date = explicitDate(dateAt)) return date;
            }
            return DayPart{at + 1, next ? nextWeeks(*weekday) : coming(*weekday), true};
        }
        return explicitDate(k);
    }

    [[nodiscard]] QDate coming(int weekday) const {
        const int ahead = (weekday - m_today.dayOfWeek() + 7) % 7;
        return m_today.addDays(ahead == 0 ? 7 : ahead);
    }

    // "next friday": the Friday of next week, weeks starting on the user's first weekday.
    [[nodiscard]] QDate nextWeeks(int weekday) const {
        const int intoWeek = (m_today.dayOfWeek() - m_firstWeekday + 7) % 7;
        const QDate nextWeekStart = m_today.addDays(7 - intoWeek);
        return nextWeekStart.addDays((weekday - m_firstWeekday + 7) % 7);
    }

    // "3 days", "two weeks", "a week": the token after the count and its days.
    [[nodiscard]] std::optional<std::pair<int, int>> daysCounted(int k) const {
        int count = 0;
        if (isNumber(k, 1, 4) && m_tokens[k].spaceBefore) {
            count = m_tokens[k].value;
        } else if (const auto word = wordIn(kCounts, k)) {
            count = *word;
        } else {
            return std::nullopt;
        }
        int days = 0;
        if (isWord(k + 1, u"day") || isWord(k + 1, u"days"))
            days = count;
        else if (isWord(k + 1, u"week") || isWord(k + 1, u"weeks"))
            days = count * 7;
        else
            return std::nullopt;
        if (days > kMaxOffsetDays || !rightFree(k + 2)) return std::nullopt;
        return std::pair{k + 2, days};
    }

    // "in 3 days", "in two weeks", "in a week".
    [[nodiscard]] std::optional<DayPart> offset(int k) const {
        const auto counted = daysCounted(k + 1);
        if (!counted) return std::nullopt;
        return DayPart{counted->first, m_today.addDays(counted->second)};
    }

    // "a week from today", "3 days from now", "two weeks from friday".
    [[nodiscard]] std::optional<DayPart> countedFrom(int k) const {
        const auto counted = daysCounted(k);
        if (!counted || !isWord(counted->first, u"from")) return std::nullopt;
        const int baseAt = counted->first + 1;
        if (isWord(baseAt, u"now")) return DayPart{baseAt + 1, m_today.addDays(counted->second)};
        auto base = dayPart(baseAt);
        if (!base) return std::nullopt;
        base->date = base->date.addDays(counted->second);
        base->fromWeekday = false;
        base->days = 1;
        return base;
    }

    // "the day after tomorrow", "day before yesterday".
    [[nodiscard]] std::optional<DayPart> dayAfterOrBefore(int k) const {
        const int at = isWord(k, u"the") ? k + 1 : k;
        if (!isWord(at, u"day")) return std::nullopt;
        if (isWord(at + 1, u"after") && isWord(at + 2, u"tomorrow"))
            return DayPart{at + 3, m_today.addDays(2)};
        if (isWord(at + 1, u"before") && isWord(at + 2, u"yesterday"))
            return DayPart{at + 3, m_today.addDays(-2)};
        return std::nullopt;
    }

    [[nodiscard]] std::optional<DayPart> explicitDate(int k) const {
        if (const auto month = wordIn(kMonths, k)) return monthFirst(k, *month);
        if (isWord(k, u"the")) return theOrdinal(k);
        if (!leftFree(k)) return std::nullopt;
        if (const auto iso = isoDate(k)) return iso;
        if (const auto numeric = numericDate(k)) return numeric;
        return dayFirst(k);
    }

    // "Dec 3", "December 3rd, 2026", "Dec. 3 2025", "Jan 20-22".
    [[nodiscard]] std::optional<DayPart> monthFirst(int k, int month) const {
        int j = k + 1;
        if (adjacent(j) && isSymbol(j, u'.')) ++j;
        const auto day = dayNumber(j);
        if (!day) return std::nullopt;
        if (isSpanSeparator(day->first)) {
            // A later day of the same month; its year is the first day's.
            if (const auto last = dayNumber(day->first + 1); last && last->second > day->second) {
                auto range = withYear(last->first, month, day->second);
                if (range && QDate(range->date.year(), month, last->second).isValid()) {
                    range->days = last->second - day->second + 1;
                    return range;
                }
            }
        }
        return withYear(day->first, month, day->second);
    }

    // "3 Dec", "3rd of December 2026".
    [[nodiscard]] std::optional<DayPart> dayFirst(int k) const {
        const auto day = dayNumber(k);
        if (!day) return std::nullopt;
        int j = day->first;
        if (isWord(j, u"of")) ++j;
        const auto month = wordIn(kMonths, j);
        if (!month) return std::nullopt;
        ++j;
        if (adjacent(j) && isSymbol(j, u'.')) ++j;
        return withYear(j, *month, day->second);
    }

    // A day of the month with an optional ordinal ending; never the hour of a time
    // ("Jan 5pm", "May 3:30").
    [[nodiscard]] std::optional<std::pair<int, int>> dayNumber(int k) const {
        if (!isNumber(k, 1, 2)) return std::nullopt;
        const int day = m_tokens[k].value;
        if (day < 1 || day > 31) return std::nullopt;
        int j = k + 1;
        if (adjacent(j) &&
            (isWord(j, u"st") || isWord(j, u"nd") || isWord(j, u"rd") || isWord(j, u"th")))
            ++j;
        if ((adjacent(j) && isSymbol(j, u':')) || half(j)) return std::nullopt;
        return std::pair{j, day};
    }

    // "the 1st": the next day of the month with that number, today included. With a month
    // following ("the 3rd of December") the month decides.
    [[nodiscard]] std::optional<DayPart> theOrdinal(int k) const {
        if (const auto date = dayFirst(k + 1)) return date;
        const auto day = dayNumber(k + 1);
        if (!day || day->first != k + 3 || !rightFree(day->first)) return std::nullopt;
        for (int months = 0; months <= kMonthsToSearchForDay; ++months) {
            const QDate first = QDate(m_today.year(), m_today.month(), 1).addMonths(months);
            const QDate date(first.year(), first.month(), day->second);
            if (date.isValid() && date >= m_today) return DayPart{day->first, date};
        }
        return std::nullopt;
    }

    // An optional year after the day ("Dec 3 2025", "Dec 3, 2025"), then the date.
    [[nodiscard]] std::optional<DayPart> withYear(int j, int month, int day) const {
        const int yearAt = isSymbol(j, u',') ? j + 1 : j;
        if (isNumber(yearAt, 4, 4) && (m_tokens[yearAt].spaceBefore || yearAt != j) &&
            rightFree(yearAt + 1)) {
            const QDate date(m_tokens[yearAt].value, month, day);
            if (!date.isValid()) return std::nullopt;
            return DayPart{yearAt + 1, date};
        }
        if (!rightFree(j)) return std::nullopt;
        const auto date = nextWithoutYear(month, day);
        if (!date) return std::nullopt;
        return DayPart{j, *date};
    }

    // "12/3" (month first), "12/3/2026", "12/3/26".
    [[nodiscard]] std::optional<DayPart> numericDate(int k) const {
        if (!isNumber(k, 1, 2) || !adjacent(k + 1) || !isSymbol(k + 1, u'/') || !adjacent(k + 2) ||
            !isNumber(k + 2, 1, 2))
            return std::nullopt;
        const int month = m_tokens[k].value;
        const int day = m_tokens[k + 2].value;
        if (adjacent(k + 3) && isSymbol(k + 3, u'/') && adjacent(k + 4) &&
            (isNumber(k + 4, 2, 2) || isNumber(k + 4, 4, 4))) {
            const int typed = m_tokens[k + 4].value;
            const int year = m_tokens[k + 4].text.size() == 2 ? 2000 + typed : typed;
            const QDate date(year, month, day);
            if (!date.isValid() || !rightFree(k + 5)) return std::nullopt;
            return DayPart{k + 5, date};
        }
        if (!rightFree(k + 3) || month < 1 || month > 12) return std::nullopt;
        const auto date = nextWithoutYear(month, day);
        if (!date) return std::nullopt;
        return DayPart{k + 3, *date};
    }

    // "2026-12-03".
    [[nodiscard]] std::optional<DayPart> isoDate(int k) const {
        if (!isNumber(k, 4, 4) || !adjacent(k + 1) || !isSymbol(k + 1, u'-') || !adjacent(k + 2) ||
            !isNumber(k + 2, 1, 2) || !adjacent(k + 3) || !isSymbol(k + 3, u'-') ||
            !adjacent(k + 4) || !isNumber(k + 4, 1, 2) || !rightFree(k + 5))
            return std::nullopt;
        const QDate date(m_tokens[k].value, m_tokens[k + 2].value, m_tokens[k + 4].value);
        if (!date.isValid()) return std::nullopt;
        return DayPart{k + 5, date};
    }

    // The next such day, today included.
    [[nodiscard]] std::optional<QDate> nextWithoutYear(int month, int day) const {
        for (int year = m_today.year(); year <= m_today.year() + kYearsToSearchForLeapDay; ++year) {
            const QDate date(year, month, day);
            if (date.isValid() && date >= m_today) return date;
        }
        return std::nullopt;
    }

    // --- tokens

    [[nodiscard]] bool isWord(int k, QStringView word) const {
        return k >= 0 && k < m_tokens.size() && m_tokens[k].kind == Kind::Word &&
               m_tokens[k].text == word;
    }

    [[nodiscard]] bool isSymbol(int k, QChar symbol) const {
        return k >= 0 && k < m_tokens.size() && m_tokens[k].kind == Kind::Symbol &&
               isChar(m_tokens[k].text, symbol);
    }

    [[nodiscard]] bool isNumber(int k, int minDigits, int maxDigits) const {
        if (k < 0 || k >= m_tokens.size() || m_tokens[k].kind != Kind::Number) return false;
        const qsizetype digits = m_tokens[k].text.size();
        return digits >= minDigits && digits <= maxDigits;
    }

    template <std::size_t N>
    [[nodiscard]] std::optional<int> wordIn(const std::array<NamedNumber, N> &table, int k) const {
        if (k < 0 || k >= m_tokens.size() || m_tokens[k].kind != Kind::Word) return std::nullopt;
        return lookUp(table, m_tokens[k].text);
    }

    // Token k follows the one before it with nothing in between.
    [[nodiscard]] bool adjacent(int k) const {
        return k > 0 && k < m_tokens.size() && !m_tokens[k].spaceBefore;
    }

    // "c'monday", "friday's": letters glued to the word across an apostrophe.
    [[nodiscard]] bool inApostropheWord(int k) const {
        const auto apostrophe = [this](int i) {
            return isSymbol(i, u'\'') || isSymbol(i, u'\u2019');
        };
        const auto word = [this](int i) {
            return i >= 0 && i < m_tokens.size() && m_tokens[i].kind == Kind::Word;
        };
        return (adjacent(k) && apostrophe(k - 1) && adjacent(k - 1) && word(k - 2)) ||
               (adjacent(k + 1) && apostrophe(k + 1) && adjacent(k + 2) && word(k + 2));
    }

    [[nodiscard]] static bool isChar(const QString &text, QChar c) {
        return text.size() == 1 && text.at(0) == c;
    }

    [[nodiscard]] static bool isNumberSymbol(const QString &symbol) {
        return isChar(symbol, u':') || isChar(symbol, u'.') || isChar(symbol, u'/');
    }

    // Nothing glued on the left that makes the token part of something else: "v2",
    // "1.2.3", "10:25:12".
    [[nodiscard]] bool leftFree(int k) const {
        if (k <= 0 || k >= m_tokens.size() || m_tokens[k].spaceBefore)
            return k >= 0 && k < m_tokens.size();
        const Token &before = m_tokens[k - 1];
        if (before.kind != Kind::Symbol) return false;
        if (isNumberSymbol(before.text)) return false;
        // "1-2-3": a dash glued between numbers.
        if (isChar(before.text, u'-') && adjacent(k - 1) && m_tokens[k - 2].kind != Kind::Symbol)
            return false;
        return true;
    }

    // Nothing glued on the right that makes the last token part of something else: "50%",
    // "12/3/", "3.5", "9ams".
    [[nodiscard]] bool rightFree(int k) const {
        if (k >= m_tokens.size() || m_tokens[k].spaceBefore) return true;
        const Token &after = m_tokens[k];
        if (after.kind != Kind::Symbol) return false;
        if (isChar(after.text, u':') || isChar(after.text, u'/') || isChar(after.text, u'%'))
            return false;
        const bool continues = adjacent(k + 1) && m_tokens[k + 1].kind != Kind::Symbol;
        if ((isChar(after.text, u'.') || isChar(after.text, u'-')) && continues) return false;
        return true;
    }

    QList<Token> m_tokens;
    QDate m_today;
    int m_firstWeekday;
};

} // namespace

DateDetector::DateDetector(QDateTime now, UserCalendar calendar)
    : m_now(std::move(now))
    , m_calendar(std::move(calendar)) {}

QList<DateDetector::Match> DateDetector::matches(const QString &text) const {
    const Reader reader(text, m_calendar.date(m_now), m_calendar.firstWeekday());
    const QList<Token> &tokens = reader.tokens();
    QList<Match> found;
    int k = 0;
    while (k < tokens.size()) {
        const auto expression = reader.expression(k);
        if (!expression) {
            ++k;
            continue;
        }
        Match match;
        match.start = tokens[k].start;
        match.length = tokens[expression->end - 1].end - match.start;
        match.hasTime = expression->minutes.has_value();
        const int minutes = expression->minutes.value_or(kUntimedMinutes);
        match.day = expression->date;
        match.time = QTime(minutes / 60, minutes % 60);
        match.date = m_calendar.dateTime(match.day, match.time);
        match.hasDay = expression->hasDay;
        match.fromWeekday = expression->fromWeekday;
        match.durationSeconds = qint64(expression->durationMinutes) * 60;
        match.bareHourSpan = expression->bareHours;
        if (!match.hasTime && expression->days > 1)
            match.durationSeconds =
                match.date.secsTo(m_calendar.addDays(match.date, expression->days));
        found.append(match);
        k = expression->end;
    }
    return found;
}

} // namespace tarvel
