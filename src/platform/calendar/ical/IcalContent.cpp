/*
 * Reduces an iCalendar text to one byte string that can be compared for equal content. The text is
 * unfolded and cut into lines, each line is split into name, parameters and value, and libical's
 * tables of property kinds choose how the value is read. A stack of nodes follows BEGIN and END: a
 * closed component is rendered and handed to its parent as finished text. What cannot be read is
 * carried along as written instead of being dropped, so it still counts in a comparison. Property
 * lines keep their order within a component.
 */
#include "platform/calendar/ical/IcalContent.h"

#include <QByteArrayList>
#include <QList>

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tarvel {

namespace {

// Parameters whose values are keywords, compared without regard to case.
const QByteArrayList kKeywordParameters = {"CUTYPE",
                                           "DISPLAY",
                                           "ENCODING",
                                           "FBTYPE",
                                           "FEATURE",
                                           "PARTSTAT",
                                           "RANGE",
                                           "RELATED",
                                           "RELTYPE",
                                           "ROLE",
                                           "RSVP",
                                           "SCHEDULE-AGENT",
                                           "SCHEDULE-FORCE-SEND",
                                           "VALUE"};

// Text lists: one property holds several values, which libical splits into properties.
const QByteArrayList kTextLists = {"CATEGORIES", "RESOURCES"};

// Time lists, split the same way.
const QByteArrayList kTimeLists = {"EXDATE", "RDATE", "FREEBUSY"};

// The name is in capitals and the values are without quotes. A parameter written without '=' has
// no values, while "P=" has one empty value.
struct Parameter {
    QByteArray name;
    QByteArrayList values;
};

// One unfolded line. The value still has its escapes, since how to read it depends on the
// property's kind.
struct ContentLine {
    QByteArray name;
    QList<Parameter> parameters;
    QByteArray value;
};

// Splits "NAME;P=a,"b";Q=c:value"; quoted parts may hold ';', ',' and ':'.
std::optional<ContentLine> splitLine(const QByteArray &line) {
    ContentLine result;
    qsizetype i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':')
        ++i;
    result.name = line.left(i).trimmed().toUpper();
    while (i < line.size() && line[i] == ';') {
        ++i;
        const qsizetype nameStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ';' && line[i] != ':')
            ++i;
        Parameter parameter{line.mid(nameStart, i - nameStart).trimmed().toUpper(), {}};
        if (i < line.size() && line[i] == '=') {
            // The first step passes the '=' and each later one a ',', so "P=a," gives two values,
            // "a" and an empty one.
            do {
                ++i;
                QByteArray value;
                if (i < line.size() && line[i] == '"') {
                    const qsizetype close = line.indexOf('"', i + 1);
                    // A quote left open would swallow the colon that starts the value, so the
                    // whole line counts as unreadable.
                    if (close < 0) return std::nullopt;
                    value = line.mid(i + 1, close - i - 1);
                    // Text between the closing quote and the next ',', ';' or ':' stops both loops
                    // and fails the colon check below.
                    i = close + 1;
                } else {
                    const qsizetype start = i;
                    while (i < line.size() && line[i] != ',' && line[i] != ';' && line[i] != ':')
                        ++i;
                    value = line.mid(start, i - start);
                }
                parameter.values.append(value);
            } while (i < line.size() && line[i] == ',');
        }
        result.parameters.append(parameter);
    }
    if (i >= line.size() || line[i] != ':') return std::nullopt;
    // libical reads a value from its first character that is no blank.
    ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    result.value = line.mid(i);
    return result;
}

// The RFC's text escapes read; an unknown escape stays as written.
QByteArray unescapeText(const QByteArray &text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n' || next == 'N')
            out += '\n';
        else if (next == '\\' || next == ';' || next == ',')
            out += next;
        else
            out += '\\' + QByteArray(1, next);
    }
    return out;
}

// Splits at commas a backslash does not escape, the escapes kept for unescapeText.
QByteArrayList splitTextList(const QByteArray &text) {
    QByteArrayList parts;
    QByteArray part;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The backslash and the character after it are taken as a pair. In "a\\,b" the two
        // backslashes belong together, so the comma after them still separates; in "a\,b" it does
        // not.
        if (text[i] == '\\' && i + 1 < text.size()) {
            part += text[i];
            part += text[++i];
        } else if (text[i] == ',') {
            parts.append(part);
            part.clear();
        } else {
            part += text[i];
        }
    }
    // The last part has no comma after it. An empty text therefore gives one empty part.
    parts.append(part);
    return parts;
}

// Seventeen significant digits tell any two doubles apart, and "1.50" and "1.5" come out alike.
// The longest result, with sign, point and exponent, fits the buffer.
QByteArray number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Rewrites each number of a list: "37.50;-122.0" becomes "37.5;-122". One part that is no number
// gives up the whole list, and canonicalValue then keeps the text as written.
std::optional<QByteArray> realNumbers(const QByteArray &value, char separator) {
    QByteArrayList out;
    for (const QByteArray &part : value.split(separator)) {
        bool ok = false;
        const double d = part.trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
        out.append(number(d));
    }
    return out.join(separator);
}

// "[+-]P[nW][nD][T[nH][nM][nS]]" as seconds.
std::optional<qint64> durationSeconds(const QByteArray &text) {
    const QByteArray value = text.trimmed().toUpper();
    qsizetype i = 0;
    qint64 sign = 1;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) sign = value[i++] == '-' ? -1 : 1;
    if (i >= value.size() || value[i] != 'P') return std::nullopt;
    ++i;
    qint64 total = 0;
    bool inTime = false;
    bool any = false;
    while (i < value.size()) {
        // A second 'T' is not skipped here. It fails the digit check below, as it is no number.
        if (value[i] == 'T' && !inTime) {
            inTime = true;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9')
            ++i;
        // A number must have digits and a unit after it. Nine digits at most keep the product with
        // a week's 604,800 seconds far within 64 bits.
        if (i == start || i - start > 9 || i >= value.size()) return std::nullopt;
        const qint64 n = value.mid(start, i - start).toLongLong();
        const char unit = value[i++];
        // 'M' is accepted after the 'T' alone, where it means minutes; before it, weeks and days
        // are the units.
        const QByteArray units = inTime ? QByteArrayLiteral("HMS") : QByteArrayLiteral("WD");
        if (!units.contains(unit)) return std::nullopt;
        static constexpr struct {
            char unit;
            qint64 seconds;
        } kUnits[] = {{'W', 7 * 86400}, {'D', 86400}, {'H', 3600}, {'M', 60}, {'S', 1}};
        for (const auto &u : kUnits) {
            // "P1DT2H" adds 86400 and 7200 to 93600, the same as "PT26H".
            if (u.unit == unit) total += n * u.seconds;
        }
        any = true;
    }
    // "P" and "PT" name no length and are refused, unlike "PT0S", which is zero.
    if (!any) return std::nullopt;
    return sign * total;
}

// "+HHMM[SS]" as seconds; "-0000" is zero.
std::optional<qint64> utcOffsetSeconds(const QByteArray &value) {
    // Five characters are a sign, hours and minutes; seven add the seconds.
    if ((value.size() != 5 && value.size() != 7) || (value[0] != '+' && value[0] != '-'))
        return std::nullopt;
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') return std::nullopt;
    }
    // "-0330" gives 3 * 3600 + 30 * 60 = 12600, negated below. Only digits are left at this point,
    // so the conversions cannot fail.
    const qint64 seconds = value.mid(1, 2).toLongLong() * 3600 + value.mid(3, 2).toLongLong() * 60 +
                           (value.size() == 7 ? value.mid(5, 2).toLongLong() : 0);
    return value[0] == '-' ? -seconds : seconds;
}

// A rule's parts in name order, without the ones that only state a default.
QByteArray recurrence(const QByteArray &value) {
    QByteArrayList parts;
    for (QByteArray part : value.toUpper().split(';')) {
        part = part.trimmed();
        // A stray semicolon leaves an empty part, which says nothing either.
        if (part.isEmpty() || part == "INTERVAL=1" || part == "WKST=MO") continue;
        const qsizetype equals = part.indexOf('=');
        // A plus sign in a BY list is optional, so "BYDAY=+1MO" becomes "BYDAY=1MO". The items
        // keep their order.
        if (equals > 0 && part.startsWith("BY")) {
            QByteArrayList items = part.mid(equals + 1).split(',');
            for (QByteArray &item : items) {
                if (item.startsWith('+')) item.remove(0, 1);
            }
            part = part.left(equals + 1) + items.join(',');
        }
        parts.append(part);
    }
    // "FREQ=WEEKLY;INTERVAL=1;COUNT=5" ends up as "COUNT=5;FREQ=WEEKLY".
    std::sort(parts.begin(), parts.end());
    return parts.join(';');
}

// The kind a property's value has when no VALUE parameter names another; for the kinds
// that stand for a choice, the one assumed without a parameter.
icalvalue_kind defaultKind(icalproperty_kind property) {
    const icalvalue_kind kind = icalproperty_kind_to_value_kind(property);
    switch (kind) {
    case ICAL_ATTACH_VALUE:
        return ICAL_URI_VALUE;
    case ICAL_TRIGGER_VALUE:
        return ICAL_DURATION_VALUE;
    case ICAL_DATETIMEDATE_VALUE:
    case ICAL_DATETIMEPERIOD_VALUE:
        return ICAL_DATETIME_VALUE;
    default:
        return kind;
    }
}

// Rewrites one value by its kind. The numeric readers leave `read` unset on malformed input, and
// the value then comes back as written, so two malformed values are equal only when spelled alike.
QByteArray canonicalValue(icalvalue_kind kind, const QByteArray &value) {
    std::optional<QByteArray> read;
    switch (kind) {
    case ICAL_TEXT_VALUE:
        return unescapeText(value);
    case ICAL_DURATION_VALUE:
        if (const auto seconds = durationSeconds(value)) read = QByteArray::number(*seconds);
        break;
    case ICAL_UTCOFFSET_VALUE:
        if (const auto seconds = utcOffsetSeconds(value)) read = QByteArray::number(*seconds);
        break;
    case ICAL_INTEGER_VALUE: {
        bool ok = false;
        const qlonglong n = value.trimmed().toLongLong(&ok);
        if (ok) read = QByteArray::number(n);
        break;
    }
    // A float property may hold several numbers between commas, while a GEO value separates
    // latitude and longitude with a semicolon.
    case ICAL_FLOAT_VALUE:
        read = realNumbers(value, ',');
        break;
    case ICAL_GEO_VALUE:
        read = realNumbers(value, ';');
        break;
    case ICAL_RECUR_VALUE:
        return recurrence(value);
    // Addresses, links, data and free-form values are kept exactly.
    case ICAL_CALADDRESS_VALUE:
    case ICAL_URI_VALUE:
    case ICAL_BINARY_VALUE:
    case ICAL_ATTACH_VALUE:
    case ICAL_QUERY_VALUE:
    case ICAL_STRING_VALUE:
    case ICAL_REQUESTSTATUS_VALUE:
    case ICAL_X_VALUE:
    case ICAL_NO_VALUE:
        return value;
    default:
        return value.toUpper(); // keywords, dates and times
    }
    return read.value_or(value);
}

// Puts quotes around each value whether the file had them or not, so P=a and P="a" give the same
// text. The order of the values stays.
QByteArray parameterText(const Parameter &parameter) {
    const bool keyword = kKeywordParameters.contains(parameter.name);
    QByteArrayList values;
    for (const QByteArray &value : parameter.values)
        values.append('"' + (keyword ? value.toUpper() : value) + '"');
    return parameter.name + '=' + values.join(',');
}

// One property as one or more canonical entries (a list gives one entry a value, and a
// text without one none: libical drops it, as a text that says nothing).
QByteArrayList canonicalProperty(const ContentLine &line) {
    const icalproperty_kind property = icalproperty_string_to_kind(line.name.constData());
    // For an X- or unknown name no type is assumed: the value is kept exactly, and a VALUE
    // parameter is treated like any other.
    const bool known = property != ICAL_NO_PROPERTY && property != ICAL_X_PROPERTY &&
                       property != ICAL_ANY_PROPERTY && !line.name.startsWith("X-");
    icalvalue_kind kind = known ? defaultKind(property) : ICAL_X_VALUE;
    if (kind == ICAL_TEXT_VALUE && line.value.isEmpty()) return {};
    QByteArrayList parameters;
    for (const Parameter &parameter : line.parameters) {
        if (known && parameter.name == "VALUE" && parameter.values.size() == 1) {
            const icalvalue_kind named =
                icalvalue_string_to_kind(parameter.values.first().toUpper().constData());
            // A parameter that names the default says nothing.
            if (named == kind) continue;
            // The parameter also stays in the entry's head, so a DATE and a DATE-TIME with the
            // same characters differ. A name libical does not know leaves the kind as it was.
            if (named != ICAL_NO_VALUE) kind = named;
        }
        parameters.append(parameterText(parameter));
    }
    std::sort(parameters.begin(), parameters.end());
    const QByteArray head = line.name + ';' + parameters.join(';') + ':';

    QByteArrayList values;
    if (known && kind == ICAL_TEXT_VALUE && kTextLists.contains(line.name)) {
        // The split comes before the escapes are read; the other way round, an escaped comma would
        // cut its item in two.
        for (const QByteArray &part : splitTextList(line.value))
            values.append(unescapeText(part.trimmed()));
    } else if (known && kTimeLists.contains(line.name)) {
        // With "EXDATE:A,B" this gives two values, the same as two EXDATE lines with one each.
        for (const QByteArray &part : line.value.split(','))
            values.append(canonicalValue(kind, part.trimmed()));
    } else {
        values.append(canonicalValue(kind, line.value));
    }
    // Each entry repeats the full head, so one line with a list and several lines with one value
    // each become the same entries.
    QByteArrayList entries;
    for (const QByteArray &value : values)
        entries.append(head + value);
    return entries;
}

// A component while its lines are being read. Children are finished texts by the time they get
// here, because an inner component closes before the outer one.
struct Node {
    QByteArray name;
    QByteArrayList lines;
    QByteArrayList children; // rendered
};

// Sorts a copy of the children, which makes the order of sub-components irrelevant at this level
// and, as children were rendered the same way, at each level below.
QByteArray render(const Node &node) {
    QByteArrayList children = node.children;
    std::sort(children.begin(), children.end());
    QByteArray text = "BEGIN:" + node.name + '\n';
    for (const QByteArray &line : node.lines)
        text += line + '\n';
    text += children.join();
    text += "END:" + node.name + '\n';
    return text;
}

} // namespace

QByteArray IcalContent::canonical(const QByteArray &text) {
    QByteArray unfolded = text;
    // Line ends are unified first, because the two replacements after it look for a bare newline
    // followed by a blank.
    unfolded.replace("\r\n", "\n");
    unfolded.replace("\n ", "");
    unfolded.replace("\n\t", "");

    QList<Node> open{Node{}}; // the outermost holds what no component encloses
    for (QByteArray line : unfolded.split('\n')) {
        // libical drops white space at the end of a line.
        while (!line.isEmpty() &&
               (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.chop(1);
        if (line.isEmpty()) continue;
        const std::optional<ContentLine> content = splitLine(line);
        if (!content) {
            // The question mark keeps an unreadable line in the result and sets it apart from a
            // property.
            open.last().lines.append("?" + line);
            continue;
        }
        if (content->name == "BEGIN" && content->parameters.isEmpty()) {
            open.append(Node{content->value.trimmed().toUpper(), {}, {}});
            continue;
        }
        // An END that does not name the innermost open component is kept as an ordinary line. The
        // size check keeps the outermost node on the stack, which the lines after the loop rely
        // on.
        if (content->name == "END" && content->parameters.isEmpty() && open.size() > 1 &&
            content->value.trimmed().toUpper() == open.last().name) {
            const Node closed = open.takeLast();
            open.last().children.append(render(closed));
            continue;
        }
        // The list appended may hold no entry, one or several.
        open.last().lines.append(canonicalProperty(*content));
    }
    // A component left open is content of its own.
    while (open.size() > 1) {
        // Works from the innermost outwards, so each is rendered into its parent before the parent
        // itself is. The marker makes a text with a missing END differ from a complete one.
        Node unclosed = open.takeLast();
        unclosed.lines.append("?unclosed");
        open.last().children.append(render(unclosed));
    }
    // Components at the outermost level are joined in file order, unlike those inside a component.
    const Node &top = open.first();
    return top.lines.join('\n') + '\n' + top.children.join();
}

} // namespace tarvel
