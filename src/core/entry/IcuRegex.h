#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tarvel {

// An ICU regular expression over QString. ICU's syntax (lookarounds, \uXXXX, simple word
// boundaries) is what the quick-entry patterns are written in; QRegularExpression (PCRE)
// reads some of them differently. Compiled once, immutable and cheap to copy, so one value
// can serve every call and every thread.
class IcuRegex {
public:
    enum class Case { Insensitive, Sensitive };

    // A capture group's text and its range in UTF-16 code units.
    struct Group {
        qsizetype start = 0;
        qsizetype end = 0;
        QString text;
        friend bool operator==(const Group &, const Group &) = default;
    };

    // Group 0 is the whole match; a group that took no part is none.
    struct Match {
        QList<std::optional<Group>> groups;
        [[nodiscard]] const Group &whole() const { return *groups.front(); }
        friend bool operator==(const Match &, const Match &) = default;
    };

    // None when the pattern does not compile.
    [[nodiscard]] static std::optional<IcuRegex> compile(const QString &pattern,
                                                         Case matchCase = Case::Insensitive);

    [[nodiscard]] std::optional<Match> firstMatch(const QString &text) const;
    // Every match, in text order, none overlapping.
    [[nodiscard]] QList<Match> allMatches(const QString &text) const;
    [[nodiscard]] bool isFoundIn(const QString &text) const;
    // Every match replaced by the template, in which $1, $2... stand for groups.
    [[nodiscard]] QString replaceAll(const QString &text, const QString &replacementTemplate) const;

private:
    struct Compiled;
    explicit IcuRegex(std::shared_ptr<const Compiled> compiled);

    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace tarvel
