/*
 * Turns lists of calendar sets into JSON text and back. Writing builds the text piece by piece,
 * while reading goes through Qt's JSON parser and then checks each object in `decodeSet`. Both
 * directions give up at the first bad item, so a caller gets the complete list or none.
 */
#include "core/calendar/CalendarSet.h"

#include "core/text/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tarvel {

namespace {

constexpr qsizetype kUuidTextLength = 36;

bool isHyphenPosition(qsizetype i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23.
    return i == 8 || i == 13 || i == 18 || i == 23;
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

std::optional<CalendarSet> decodeSet(const QJsonValue &json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue calendarIDs = object.value(QLatin1String("calendarIDs"));
    if (!id.isString() || !name.isString() || !calendarIDs.isArray()) return std::nullopt;
    const std::optional<QUuid> uuid = CalendarSet::parseUuid(id.toString());
    if (!uuid) return std::nullopt;
    CalendarSet set{*uuid, name.toString(), {}};
    for (const QJsonValue &calendarID : calendarIDs.toArray()) {
        // Skipping a bad identifier could leave the list empty, and an empty list means every
        // calendar, so the whole set is refused.
        if (!calendarID.isString()) return std::nullopt;
        set.calendarIDs.append(calendarID.toString());
    }
    return set;
}

} // namespace

std::optional<QByteArray> CalendarSet::encodeList(const QList<CalendarSet> &sets) {
    // Written by hand: QJsonObject sorts its keys, and the stored form keeps this order.
    QString json = QStringLiteral("[");
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const CalendarSet &set = sets.at(i);
        if (i > 0) json += u',';
        // The UUID needs no escaping, as its text holds only hexadecimal digits and hyphens; names
        // and calendar identifiers go through `appendJsonString`.
        json += QLatin1String("{\"id\":\"") + uuidText(set.id) + QLatin1String("\",\"name\":");
        if (!appendJsonString(json, set.name)) return std::nullopt;
        json += QLatin1String(",\"calendarIDs\":[");
        for (qsizetype j = 0; j < set.calendarIDs.size(); ++j) {
            if (j > 0) json += u',';
            if (!appendJsonString(json, set.calendarIDs.at(j))) return std::nullopt;
        }
        json += QLatin1String("]}");
    }
    json += u']';
    return json.toUtf8();
}

std::optional<QList<CalendarSet>> CalendarSet::decodeList(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // An empty array passes and gives an empty list, which is distinct from none.
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<CalendarSet> sets;
    for (const QJsonValue &item : document.array()) {
        std::optional<CalendarSet> set = decodeSet(item);
        if (!set) return std::nullopt;
        sets.append(std::move(*set));
    }
    return sets;
}

QString CalendarSet::uuidText(const QUuid &uuid) {
    // Qt writes the digits in lower case, hence the conversion.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> CalendarSet::parseUuid(const QString &text) {
    if (text.size() != kUuidTextLength) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool ok = isHyphenPosition(i) ? text.at(i) == u'-' : isHexDigit(text.at(i));
        if (!ok) return std::nullopt;
    }
    // `fromString` also accepts a form in braces and reports failure only as a null UUID, so the
    // checks above decide what counts as valid.
    return QUuid::fromString(text);
}

} // namespace tarvel
