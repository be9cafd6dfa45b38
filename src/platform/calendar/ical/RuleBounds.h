#pragma once

#include <QDate>

#include <optional>

struct icalrecurrencetype;

namespace tarvel {

// Which rules libical may walk. Its iterator steps one unit of the rule's frequency at a
// time and tests each step against the BY parts: a rule no step satisfies ("the 30th of
// February", "the first that is a fifth Monday", BYSECOND=60) walks for centuries before
// it gives up, on every query. A rule is given to libical only once our own walk over its
// days found an instance soon after its start; that walk is cheap and counted against the
// file, so a file of many such rules costs no more than one.
class RuleBounds {
public:
    // Days our walks may test for one file.
    static constexpr int kDaysPerFile = 200'000;

    // Whether each step of libical's walk through `rule` from `start` ends soon.
    [[nodiscard]] bool canBound(const icalrecurrencetype &rule, QDate start);
    // The instances of a zone part's rule in the year from its start, counted; none when
    // the rule is not one libical may walk. A real zone changes its offset a few times a
    // year, and its rule starts with an instance.
    [[nodiscard]] std::optional<int> instancesInFirstYear(const icalrecurrencetype &rule,
                                                          QDate start);

private:
    // Instances from `start` until `days` after it, or to the end of the period then begun
    // while fewer than `periodsAtLeast` of the rule's periods were walked; counting no
    // further than `enough`. None when the rule's shape cannot be judged.
    [[nodiscard]] std::optional<int> instances(const icalrecurrencetype &rule, QDate start,
                                               int days, int enough, int periodsAtLeast);

    int m_daysLeft = kDaysPerFile;
};

// What one call of libical's iterator cost, in a query's steps, when it moved from one wall
// time to another: it steps a unit of the rule's frequency at a time.
[[nodiscard]] qint64 stepsBetween(const icalrecurrencetype &rule, qint64 fromWallSeconds,
                                  qint64 toWallSeconds);

} // namespace tarvel
