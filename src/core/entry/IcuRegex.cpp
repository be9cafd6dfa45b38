/*
 * Runs ICU patterns over QStrings and returns matches as UTF-16 offsets with copied text. The
 * pattern is compiled once and held through a shared pointer to const, so copies of an IcuRegex
 * share it. Each matching call aliases its subject and makes its own matcher, which keeps ICU's
 * changing search state local to that call. An ICU failure surfaces as no match, the matches found
 * so far or the unchanged text.
 */
#include "core/entry/IcuRegex.h"

#include "core/entry/IcuText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace tarvel {

struct IcuRegex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Reads the QString's UTF-16 buffer in place; the QString must outlive the alias.
icu::UnicodeString alias(const QString &text) {
    // The false tells ICU not to count on a terminating NUL, so the length alone sets the end.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

IcuRegex::Match currentMatch(const icu::RegexMatcher &matcher, const QString &text) {
    IcuRegex::Match match;
    const int32_t groupCount = matcher.groupCount();
    match.groups.reserve(groupCount + 1);
    for (int32_t g = 0; g <= groupCount; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = matcher.start(g, status);
        const int32_t end = matcher.end(g, status);
        // ICU reports start -1 for a group that took no part: "a(b)?" on "a" gives "a", then none.
        if (U_FAILURE(status) || start < 0) {
            match.groups.append(std::nullopt);
            continue;
        }
        match.groups.append(IcuRegex::Group{start, end, text.mid(start, end - start)});
    }
    return match;
}

} // namespace

IcuRegex::IcuRegex(std::shared_ptr<const Compiled> compiled)
    : m_compiled(std::move(compiled)) {}

std::optional<IcuRegex> IcuRegex::compile(const QString &pattern, Case matchCase) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const uint32_t flags = matchCase == Case::Insensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(alias(pattern), flags, parseError, status));
    // A bad pattern stops here, so the matching methods use the pattern without checking it for
    // null.
    if (U_FAILURE(status) || !compiled) return std::nullopt;
    auto shared = std::make_shared<Compiled>();
    shared->pattern = std::move(compiled);
    return IcuRegex(std::move(shared));
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(const QString &text) const {
    UErrorCode status = U_ZERO_ERROR;
    // Named rather than passed as a temporary because the matcher keeps referring to it while
    // searching.
    const icu::UnicodeString input = alias(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*matcher, text);
}

QList<IcuRegex::Match> IcuRegex::allMatches(const QString &text) const {
    QList<Match> matches;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = alias(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return matches;
    // ICU steps past an empty match by itself, so the loop ends: "x*" over "ab" gives empty
    // matches at 0, 1 and 2.
    while (matcher->find(status) && U_SUCCESS(status))
        matches.append(currentMatch(*matcher, text));
    return matches;
}

bool IcuRegex::isFoundIn(const QString &text) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = alias(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    return U_SUCCESS(status) && matcher && matcher->find(status) && U_SUCCESS(status);
}

QString IcuRegex::replaceAll(const QString &text, const QString &replacementTemplate) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = alias(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return text;
    // A $ naming a group the pattern lacks sets status, and the text then comes back unchanged.
    const icu::UnicodeString result = matcher->replaceAll(alias(replacementTemplate), status);
    return U_SUCCESS(status) ? fromIcu(result) : text;
}

} // namespace tarvel
