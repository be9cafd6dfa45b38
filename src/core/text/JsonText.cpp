/*
 * Writes a string literal in one pass over the UTF-16 units, appending to what `out` already
 * holds.
 */
#include "core/text/JsonText.h"

namespace tarvel {

bool appendJsonString(QString &out, const QString &text) {
    bool wellFormed = true;
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // Both halves are copied at once and the index moves past the second, which would
            // otherwise count as unpaired on the next turn.
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
                continue;
            }
            // No `continue` here: the lone half goes on to the switch and is copied by the default
            // case.
            wellFormed = false;
        } else if (c.isLowSurrogate()) {
            wellFormed = false;
        }
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return wellFormed;
}

} // namespace tarvel
