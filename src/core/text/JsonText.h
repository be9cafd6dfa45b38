#pragma once

#include <QString>

namespace tarvel {

// Appends text as a JSON string literal (quotes included), escaping quotes, backslashes and
// control characters. Returns false when text holds an unpaired surrogate, which has no
// UTF-8 form; the surrogate is still copied, so a caller that does not care gets the text.
[[nodiscard]] bool appendJsonString(QString &out, const QString &text);

} // namespace tarvel
