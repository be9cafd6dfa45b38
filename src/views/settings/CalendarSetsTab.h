#pragma once

#include "core/calendar/CalendarSet.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tarvel {

class AppSettings;
class CalendarStore;
struct Calendar;
using CalendarPtr = std::shared_ptr<const Calendar>;

// The calendar sets: the numbered list with add and remove, dragged to reorder, and the
// selected set's name and calendars, grouped by account. Every change is stored at once.
// Sets are addressed by identifier, never by a position kept across changes, so a list
// replaced meanwhile (the default seeding) cannot make an edit land on another set.
class CalendarSetsTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSets = 9;

    struct Section {
        QString name;
        QList<CalendarPtr> calendars;
    };

    CalendarSetsTab(CalendarStore &store, AppSettings &settings, QWidget *parent = nullptr);

    // The rules, on plain values.
    [[nodiscard]] static std::optional<qsizetype> selectedIndex(const QList<CalendarSet> &sets,
                                                                const std::optional<QUuid> &id);
    [[nodiscard]] static bool canAddSet(qsizetype count) { return count <= kMaxSets - 1; }
    [[nodiscard]] static bool canRemoveSet(const std::optional<QUuid> &selection, qsizetype count) {
        return selection && count >= 2;
    }
    [[nodiscard]] static QString countCaption(const QStringList &calendarIDs);
    // One section per account group, its calendars in title order; none without calendars.
    [[nodiscard]] static QList<Section> editorSections(const QList<CalendarPtr> &calendars);
    [[nodiscard]] static bool titleOrder(const CalendarPtr &a, const CalendarPtr &b);
    [[nodiscard]] static bool isCalendarTicked(const CalendarSet &set, const QString &calendarID);
    // The calendars without the identifier, and with it at the end when ticked.
    [[nodiscard]] static QStringList toggled(const QStringList &calendarIDs,
                                             const QString &calendarID, bool ticked);
    // The rows at `rows` moved, in their order, before the row that was at `destination`
    // (the count for the end).
    [[nodiscard]] static QList<CalendarSet>
    moved(const QList<CalendarSet> &sets, const QList<qsizetype> &rows, qsizetype destination);

    [[nodiscard]] std::optional<QUuid> selection() const { return m_selection; }
    void select(const std::optional<QUuid> &id);

    void addSet();
    void removeSelectedSet();
    void moveSets(const QList<qsizetype> &rows, qsizetype destination);
    void renameSet(const QUuid &id, const QString &name);
    void toggleCalendar(const QUuid &id, const QString &calendarID, bool ticked);
    void selectActiveSetOnAppear();

    // For tests.
    [[nodiscard]] QListWidget *setList() const { return m_list; }
    [[nodiscard]] QToolButton *addButton() const { return m_add; }
    [[nodiscard]] QToolButton *removeButton() const { return m_remove; }
    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QString captionText() const;
    [[nodiscard]] bool showsPlaceholder() const;
    // The editor's sections as "Name: title, title…", ticked calendars marked with "✓".
    [[nodiscard]] QStringList sectionTexts() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void store(const QList<CalendarSet> &sets);
    void rebuildList();
    void rebuildEditor();
    void updateWith(const QUuid &id, const std::function<void(CalendarSet &)> &change);

    CalendarStore &m_store;
    AppSettings &m_settings;
    std::optional<QUuid> m_selection;
    QListWidget *m_list = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QStackedWidget *m_right = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_calendars = nullptr;
    QVBoxLayout *m_calendarRows = nullptr;
    QStringList m_sectionTexts;
    bool m_rebuildingList = false;
};

} // namespace tarvel
