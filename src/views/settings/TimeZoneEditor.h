#pragma once

#include "core/zones/TimeZoneSearch.h"
#include "core/zones/ZoneEntry.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tarvel {

class AppSettings;
class Clock;

// Up to three other time zones, shown under the agenda: the clocks with their remove
// buttons, then an offline search whose hits a click or Return adds. The clocks are the
// stored preference, read at every change; the editor keeps only the typed query.
class TimeZoneEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClockLimit = 3;
    static constexpr int kResultLimit = 8;
    static constexpr int kNoMatchThreshold = 2;

    TimeZoneEditor(AppSettings &settings, const Clock &clock, QWidget *parent = nullptr);

    // The stored entries that parse, in stored order.
    [[nodiscard]] static QList<ZoneEntry> clocks(const QStringList &stored);
    // The search's best hits without those already shown as clocks.
    [[nodiscard]] static QList<TimeZoneSearch::Match>
    results(const QStringList &stored, const QString &query, const QDateTime &now);
    // The stored list with the entry added; none while the clocks are full.
    [[nodiscard]] static std::optional<QStringList> adding(const QStringList &stored,
                                                           const ZoneEntry &entry);
    // The stored list without every entry that reads as this clock, however it was written;
    // entries that do not parse stay where they are.
    [[nodiscard]] static QStringList removing(const QStringList &stored, const ZoneEntry &clock);
    // Whether "No match." shows: two user-perceived characters typed, nothing found.
    [[nodiscard]] static bool showsNoMatch(const QString &query, qsizetype resultCount);

    [[nodiscard]] QString query() const;
    void setQuery(const QString &query);
    void addClock(const ZoneEntry &entry);
    void addFirstResult();
    void removeClock(const ZoneEntry &clock);

    // For tests: the rows as their texts, in order.
    [[nodiscard]] QStringList rowTexts() const;

private:
    void rebuild();
    [[nodiscard]] QDateTime now() const;

    AppSettings &m_settings;
    const Clock &m_clock;
    QVBoxLayout *m_clockRows = nullptr;
    QWidget *m_limitCaption = nullptr;
    QWidget *m_searchRow = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clearButton = nullptr;
    QVBoxLayout *m_resultRows = nullptr;
    QWidget *m_noMatchCaption = nullptr;
    QStringList m_rowTexts;
};

} // namespace tarvel
