#pragma once

#include "platform/calendar/EventStore.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimeZone>

#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace tarvel {

class IcalDocument;
class IcalItem;
struct FileStamp;

// The calendar store over a folder of iCalendar files, the layout sync tools such as
// vdirsyncer write: ROOT/<account>/<calendar>/<item>.ics, one item (an event series or a
// to-do) per file. Accounts and calendars are described by small files (StoreLayout).
// Parsed files are cached by path, size and modification time, so a change re-reads only
// the files it touched; writes are atomic and refuse to overwrite a file changed on disk.
// Record times are UTC instants, which cost no allocation: a query makes tens of thousands
// of them. Wall-clock times and days belong to the user's calendar, not the record.
class FolderStore final : public EventStore {
    Q_OBJECT
public:
    // The user's store, $XDG_DATA_HOME/calendars, in the system's time zone.
    explicit FolderStore(QObject *parent = nullptr);
    FolderStore(const QString &root, const QTimeZone &userZone, QObject *parent = nullptr);
    ~FolderStore() override;

    [[nodiscard]] static QString defaultRoot();
    [[nodiscard]] const QString &root() const { return m_root; }
    [[nodiscard]] const QTimeZone &userZone() const { return m_userZone; }

    [[nodiscard]] AuthorizationStatus authorizationStatus(EntityType type) const override;
    void requestFullAccess(EntityType type, AccessCompletion completion) override;

    [[nodiscard]] QList<CalendarPtr> calendars(EntityType type) const override;
    [[nodiscard]] QList<EventPtr> events(const QDateTime &start,
                                         const QDateTime &end) const override;
    [[nodiscard]] EventSnapshotPtr snapshot(const QDateTime &start,
                                            const QDateTime &end) const override;
    void fetchReminders(const ReminderPredicate &predicate, ReminderCompletion completion) override;

    [[nodiscard]] EventPtr newEvent() override;
    [[nodiscard]] std::expected<void, StoreError> saveEvent(Event &event, Span span) override;
    [[nodiscard]] std::expected<void, StoreError> removeEvent(const Event &event,
                                                              Span span) override;
    [[nodiscard]] std::expected<void, StoreError> saveReminder(Reminder &reminder) override;

    [[nodiscard]] CalendarPtr defaultCalendarForNewEvents() const override;
    // Re-reads every folder: in-place edits of a file are not seen by the folder watcher.
    void refreshSourcesIfNecessary() override;
    void setUserZone(const QTimeZone &zone) override;
    [[nodiscard]] QString folder() const override { return m_root; }

    // Re-reads one calendar's folder now, as the folder watcher does after a change there.
    void reloadCalendar(const QString &calendarIdentifier);

    // The to-dos of a predicate, at once; fetchReminders runs this on a worker thread.
    [[nodiscard]] QList<ReminderPtr> reminders(const ReminderPredicate &predicate) const;

private:
    struct Snapshot;
    class FrozenEvents;
    struct CachedFile;
    struct Target;

    [[nodiscard]] static QList<EventPtr> occurrencesIn(const Snapshot &snapshot,
                                                       const QDateTime &start, const QDateTime &end,
                                                       const ItemFilter &accept);
    void reload(bool everyFolder, bool notify = true);
    // Runs `read` for 0 ... count - 1 on several threads once there are `threshold` of them.
    static void inParallel(size_t count, size_t threshold,
                           const std::function<void(size_t, size_t)> &read);
    void scheduleReload();
    void watchFolders();
    void postChange();
    [[nodiscard]] std::shared_ptr<const IcalItem> itemAt(const QString &path) const;
    [[nodiscard]] std::expected<Target, StoreError> writableItem(const ItemRef &ref) const;
    [[nodiscard]] std::expected<void, StoreError> conflict(const QString &path);
    [[nodiscard]] std::expected<IcalDocument, StoreError> readForEdit(const QString &path,
                                                                      const QByteArray &stamp);
    [[nodiscard]] std::expected<void, StoreError>
    writeFile(const QString &path, const QByteArray &bytes, bool mustBeNew);
    // The record as the store read it back after writing it, where it is there.
    void readBack(Event &event, const QString &path, const QString &uid,
                  const QDateTime &occurrence, const CalendarPtr &calendar) const;
    void refreshAfterWrite(const QStringList &paths);
    // Whether an item of the calendar in the folder already has the UID.
    [[nodiscard]] bool holdsUid(const QString &folder, const QString &calendarIdentifier,
                                const QString &uid) const;
    [[nodiscard]] bool isInsideRoot(const QString &path) const;
    [[nodiscard]] QString newItemPath(const QString &folder, const QString &uid) const;

    QString m_root;
    QTimeZone m_userZone;
    std::shared_ptr<const Snapshot> m_snapshot;
    QMap<QString, CachedFile> m_cache; // by path, so a folder's files are adjacent
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_debounce = nullptr;
    QSet<QString> m_dirtyFolders;
    QSet<QString> m_setAside;     // files whose reading did not finish in time
    bool m_changePending = false; // read but not yet announced
    bool m_changePosted = false;
    QThreadPool m_workers;
};

} // namespace tarvel
