/*
 * Turns the JSON of a release feed into a checked value or a readable error. UpdateFeed::parse
 * tests size, JSON shape, version, notes and link in that order and stops at the first failure, so
 * a caller gets a complete feed or one message. UpdateVersion keeps the version's parts as numbers
 * for comparing, and the notes pass through plainNotes last.
 */
#include "platform/updates/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace tarvel {

std::optional<UpdateVersion> UpdateVersion::parse(const QString &text) {
    // With the limits 9 and 4 this allows one to four groups of one to nine digits: "1.2.0"
    // passes, "1..2" and "v1" do not. The largest part, 999999999, still fits the int that toInt
    // returns.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{1,%1}(\\.[0-9]{1,%1}){0,%2}$").arg(maxDigits).arg(maxParts - 1));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    UpdateVersion version;
    version.m_text = text;
    for (const QString &part : text.split(u'.'))
        version.m_parts.append(part.toInt());
    return version;
}

int UpdateVersion::compare(const UpdateVersion &other) const {
    // "1.2" equals "1.2.0" because the shorter list is padded with 0, and "1.10" beats "1.9"
    // because parts compare as numbers.
    const qsizetype count = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const int a = m_parts.value(i, 0);
        const int b = other.m_parts.value(i, 0);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

QString UpdateFeed::plainNotes(const QString &text) {
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool lineBreakOrTab = u == u'\n' || u == u'\t';
        // Embeddings, overrides and isolates could make the notes read differently.
        const bool directionControl = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        // A carriage return is a control character, so "a\r\nb" becomes "a\nb".
        if (lineBreakOrTab || (c.category() != QChar::Other_Control && !directionControl))
            plain += c;
    }
    return plain;
}

std::expected<UpdateFeed, QString> UpdateFeed::parse(const QByteArray &json) {
    const auto malformed = [](const QString &why) {
        return std::unexpected(QStringLiteral("The update feed is not valid: %1.").arg(why));
    };
    if (json.size() > maxBytes) return malformed(QStringLiteral("it is too large"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return malformed(QStringLiteral("it is not a JSON object"));
    const QJsonObject object = document.object();

    const QJsonValue version = object.value(QStringLiteral("version"));
    const auto parsedVersion =
        version.isString() ? UpdateVersion::parse(version.toString()) : std::nullopt;
    if (!parsedVersion)
        return malformed(QStringLiteral("the version is missing or not dotted numbers"));

    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // An absent key is accepted and gives empty notes, but an explicit null is refused.
    if (!notes.isUndefined() && !notes.isString())
        return malformed(QStringLiteral("the notes are not text"));
    // The limit counts the raw text, before plainNotes drops anything.
    if (notes.toString().size() > maxNotesLength)
        return malformed(QStringLiteral("the notes are too long"));

    const QJsonValue url = object.value(QStringLiteral("url"));
    const QUrl page(url.toString(), QUrl::StrictMode);
    if (!url.isString() || !page.isValid() || page.scheme() != QStringLiteral("https") ||
        page.host().isEmpty() || !page.userInfo().isEmpty())
        return malformed(QStringLiteral("the download page is not an https address"));

    return UpdateFeed{*parsedVersion, plainNotes(notes.toString()), page};
}

} // namespace tarvel
