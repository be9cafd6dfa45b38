// The store: its construction, access to the folder, its calendars, queries and to-dos.
// The cache and its reloads are in FolderStoreCache.cpp, writing in FolderStoreWriter.cpp.

#include "platform/calendar/FolderStore.h"

#include "platform/calendar/FolderStoreParts.h"
#include "platform/calendar/RecordBlocks.h"
#include "platform/calendar/StoreLayout.h"
#include "platform/calendar/ZoneOffsets.h"
#include "platform/calendar/ical/IcalItem.h"
#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <libical/ical.h>

#include <limits>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvel {

using namespace StoreParts;

namespace {

// Sync tools write in bursts (one file per item); one reload follows the burst.
constexpr int kChangeDebounceMs = 250;

// Free memory the allocator keeps rather than returning it to the kernel: about what a
// three-year query's records take.
constexpr int kKeptFreeBytes = 32 * 1024 * 1024;

// A query makes tens of thousands of records that are freed together. glibc hands such a
// heap top back to the kernel at once, and the next query faults every page in again,
// which costs more than making the records; so the process keeps that much free memory.
void keepQueryMemory() {
#if defined(__GLIBC__)
    // Setting one threshold stops glibc adjusting the other: without this, every block over
    // 128 KB (a query's list, a search's texts) would be mapped afresh and fault in again.
    static const bool kept = mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes) == 1 &&
                             mallopt(M_MMAP_THRESHOLD, kKeptFreeBytes) == 1;
    Q_UNUSED(kept);
#endif
}

} // namespace

FolderStore::FolderStore(QObject *parent)
    : FolderStore(defaultRoot(), QTimeZone::systemTimeZone(), parent) {}

// The root is made absolute and normalised once, because cache keys, dirty folders and watched
// paths are compared as plain text. An invalid zone is replaced by the system's.
FolderStore::FolderStore(const QString &root, const QTimeZone &userZone, QObject *parent)
    : EventStore(parent)
    , m_root(QDir::cleanPath(QDir(root).absolutePath()))
    , m_userZone(userZone.isValid() ? userZone : QTimeZone::systemTimeZone())
    , m_snapshot(std::make_shared<Snapshot>())
    , m_watcher(new QFileSystemWatcher(this))
    , m_debounce(new QTimer(this)) {
    // libical loads its built-in zones lazily and without locking; load what writes need
    // now, on this thread, before any worker runs.
    keepQueryMemory();
    icaltimezone_get_utc_timezone();
    icaltimezone_get_builtin_timezone(m_userZone.id().constData());

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kChangeDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { reload(false); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        // The signal names a folder, not a file, so the whole folder is listed again. The root or
        // an account folder may be named too; it matches no calendar, but the reload scans the
        // layout in any case.
        m_dirtyFolders.insert(QDir::cleanPath(path));
        scheduleReload();
    });
    // Two tasks may run at once, so completions can arrive in another order than the requests were
    // made.
    m_workers.setMaxThreadCount(2);
    // The first load is done before the constructor returns, so the first query already has data.
    // Nobody can be connected to changed() yet, so the pending notice is dropped.
    reload(true, false);
    m_changePending = false;
}

FolderStore::~FolderStore() {
    m_workers.waitForDone();
    // Freeing a large store takes half as long as parsing it did, so the read threads share
    // it out: each frees the items one read thread parsed, which lie in that thread's heap,
    // without waiting on another's lock. The items' paths come from this thread's heap and
    // are the cache's keys too: the keys keep them until the items are gone.
    std::vector<std::vector<std::shared_ptr<const IcalItem>>> byReader;
    for (CachedFile &file : m_cache) {
        if (!file.item) continue;
        if (file.reader >= byReader.size()) byReader.resize(file.reader + 1);
        byReader[file.reader].push_back(std::move(file.item));
    }
    m_snapshot.reset(); // a snapshot someone still holds keeps its items
    inParallel(byReader.size(), 2, [&](size_t reader, size_t) { byReader[reader].clear(); });
}

QString FolderStore::defaultRoot() {
    // A relative value would depend on the directory the program was started from, so it is
    // treated like an unset one.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/calendars");
}

// Access is read from the file system on every call, so a permission changed outside takes effect
// at once. Events and reminders lie in the same folders and get the same answer.
AuthorizationStatus FolderStore::authorizationStatus(EntityType) const {
    const QFileInfo info(m_root);
    // exists() follows links and is false for a dangling one. Asking isSymLink() too makes such a
    // root "denied" rather than "not determined", so requestFullAccess() does not try to create
    // folders in its place.
    if (!info.exists() && !info.isSymLink()) return AuthorizationStatus::notDetermined;
    // Listing needs read permission, creating and replacing files needs write, and reaching
    // anything inside a folder needs execute.
    if (info.isDir() && ::access(QFile::encodeName(m_root).constData(), R_OK | W_OK | X_OK) == 0)
        return AuthorizationStatus::fullAccess;
    return AuthorizationStatus::denied;
}

// Creates folders only when the root does not exist; a root that exists but cannot be used is
// reported and left as it is.
void FolderStore::requestFullAccess(EntityType type, AccessCompletion completion) {
    std::optional<StoreError> failure;
    if (authorizationStatus(type) == AuthorizationStatus::notDetermined) {
        // A first start: one local account with one writable calendar for new events.
        const QString account = QStringLiteral("local");
        const QString calendar = QStringLiteral("personal");
        const QString folder = m_root + u'/' + account + u'/' + calendar;
        auto writeSmall = [](const QString &path, const QString &line) {
            return AtomicFile::write(path, (line + u'\n').toUtf8()).has_value();
        };
        // The folders must exist before the small files can be written into them. The chain stops
        // at the first failure and leaves what it has made so far.
        const bool made =
            QDir().mkpath(folder) &&
            writeSmall(m_root + u'/' + account + u'/' + QLatin1String(StoreLayout::displayNameFile),
                       QStringLiteral("On This Computer")) &&
            writeSmall(folder + u'/' + QLatin1String(StoreLayout::displayNameFile),
                       QStringLiteral("Personal")) &&
            writeSmall(m_root + u'/' + QLatin1String(StoreLayout::defaultCalendarFile),
                       account + u'/' + calendar);
        if (!made)
            failure = error(StoreError::Code::io,
                            QStringLiteral("Could not create the calendar folder %1.").arg(m_root));
        // Runs after a failure too, since part of the tree may exist by then.
        reload(true, false);
        postChange();
    }
    // Asked again rather than taken from the creation, so the answer is what the disk now allows.
    // When the folder was made but a name file was not, the completion gets granted together with
    // an error.
    const bool granted = authorizationStatus(type) == AuthorizationStatus::fullAccess;
    if (!granted && !failure)
        failure = error(
            StoreError::Code::accessDenied,
            QStringLiteral("Tarvel cannot read and write the calendar folder %1.").arg(m_root));
    // Called on a worker even when the answer is already known, so callers meet one behaviour in
    // every case.
    m_workers.start(
        [completion = std::move(completion), granted, failure] { completion(granted, failure); });
}

QList<CalendarPtr> FolderStore::calendars(EntityType) const {
    QList<CalendarPtr> result;
    result.reserve(m_snapshot->layout.calendars.size());
    for (const auto &folder : m_snapshot->layout.calendars)
        result.append(folder.calendar);
    return result;
}

QList<EventPtr> FolderStore::occurrencesIn(const Snapshot &snapshot, const QDateTime &start,
                                           const QDateTime &end, const ItemFilter &accept) {
    QList<EventPtr> result;
    if (!start.isValid() || !end.isValid() || end <= start) return result;
    const qint64 from = start.toSecsSinceEpoch();
    const qint64 to = end.toSecsSinceEpoch();
    RecordBlocks records(result);
    for (const auto &calendar : snapshot.calendars) {
        if (accept) {
            // The filter decides on shared parts, which lie in a row: items it takes none of
            // are passed over without being touched.
            size_t expanded = calendar->items.size();
            for (const auto &[item, owner] : calendar->shared) {
                const auto &[spanStart, spanEnd] = calendar->spans[owner];
                if (owner == expanded || spanEnd <= from || spanStart >= to || !accept(*item))
                    continue;
                expanded = owner;
                calendar->items[owner]->appendOccurrences(from, to, accept, records);
            }
            continue;
        }
        for (size_t i = 0; i < calendar->items.size(); ++i) {
            const auto &[spanStart, spanEnd] = calendar->spans[i];
            if (spanEnd > from && spanStart < to)
                calendar->items[i]->appendOccurrences(from, to, accept, records);
        }
    }
    return result;
}

// Holds the parsed items of one moment; they are immutable, so holding them is enough.
class FolderStore::FrozenEvents final : public EventSnapshot {
public:
    FrozenEvents(std::shared_ptr<const Snapshot> snapshot, qint64 from, qint64 to)
        : m_snapshot(std::move(snapshot))
        , m_from(from)
        , m_to(to) {}

    // Any range may be asked for; the one given at construction limits only forEachItem().
    [[nodiscard]] QList<EventPtr> events(const QDateTime &start, const QDateTime &end,
                                         const ItemFilter &accept) const override {
        return occurrencesIn(*m_snapshot, start, end, accept);
    }

    void forEachItem(const std::function<void(const EventItem &)> &visit) const override {
        for (const auto &calendar : m_snapshot->calendars) {
            for (const auto &[item, owner] : calendar->shared) {
                const auto &[spanStart, spanEnd] = calendar->spans[owner];
                if (spanEnd > m_from && spanStart < m_to) visit(*item);
            }
        }
    }

private:
    std::shared_ptr<const Snapshot> m_snapshot;
    qint64 m_from;
    qint64 m_to;
};

QList<EventPtr> FolderStore::events(const QDateTime &start, const QDateTime &end) const {
    return occurrencesIn(*m_snapshot, start, end, {});
}

// Costs one more holder of the current snapshot and no copy of its items, because a later reload
// replaces m_snapshot and leaves this one alone.
EventSnapshotPtr FolderStore::snapshot(const QDateTime &start, const QDateTime &end) const {
    return std::make_shared<FrozenEvents>(m_snapshot, start.toSecsSinceEpoch(),
                                          end.toSecsSinceEpoch());
}

namespace {

template <typename Calendars>
QList<ReminderPtr> matchingReminders(const Calendars &calendars, const ReminderPredicate &predicate,
                                     const QTimeZone &zone) {
    QList<ReminderPtr> result;
    // Due times are wall-clock times of the user's zone: one taken away by the change to
    // summer time counts from the end of the gap, as a query's times do, instead of
    // making no valid moment at all.
    const std::shared_ptr<const ZoneOffsets> offsets = ZoneOffsets::of(zone);
    const qint64 startMs =
        predicate.start ? predicate.start->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 endMs =
        predicate.end ? predicate.end->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    auto within = [&](qint64 ms) { return ms >= startMs && ms < endMs; };
    for (const auto &calendar : calendars)
        for (const auto &r : calendar->reminders) {
            bool match = false;
            if (predicate.kind == ReminderPredicate::Kind::incomplete) {
                if (r->isCompleted) continue;
                if (!r->dueDateComponents) {
                    match = !predicate.start && !predicate.end;
                } else {
                    const DueDate &due = *r->dueDateComponents;
                    match = within(offsets->toUtc(due.date, due.time.value_or(QTime(0, 0))) * 1000);
                }
            } else {
                match = r->isCompleted && r->completionDate && r->completionDate->isValid() &&
                        within(r->completionDate->toMSecsSinceEpoch());
            }
            if (match) result.append(std::make_shared<Reminder>(*r));
        }
    return result;
}

} // namespace

// Answers on the calling thread from the current snapshot; fetchReminders() makes the same match
// on a worker.
QList<ReminderPtr> FolderStore::reminders(const ReminderPredicate &predicate) const {
    return matchingReminders(m_snapshot->calendars, predicate, m_userZone);
}

// The completion gets a list in every case, empty when nothing matches.
void FolderStore::fetchReminders(const ReminderPredicate &predicate,
                                 ReminderCompletion completion) {
    // The worker reads an immutable snapshot, so a reload meanwhile cannot touch its data.
    m_workers.start(
        [snapshot = m_snapshot, predicate, zone = m_userZone, completion = std::move(completion)] {
            completion(matchingReminders(snapshot->calendars, predicate, zone));
        });
}

// The event exists only in memory. Its reference names no file, which is how saveEvent() knows to
// create one.
EventPtr FolderStore::newEvent() {
    auto event = std::make_shared<Event>();
    event->setCalendar(defaultCalendarForNewEvents());
    return event;
}

// The named default wins if it exists and can be written to, then the first writable calendar in
// layout order. Null means that no calendar can take a new event.
CalendarPtr FolderStore::defaultCalendarForNewEvents() const {
    const StoreLayout &layout = m_snapshot->layout;
    if (const auto *named = layout.find(layout.defaultCalendarIdentifier);
        named != nullptr && named->calendar->allowsContentModifications)
        return named->calendar;
    for (const auto &folder : layout.calendars) {
        if (folder.calendar->allowsContentModifications) return folder.calendar;
    }
    return nullptr;
}

// Guards every write. The folder must exist, since its links are resolved, but the file need not,
// so the test also serves new items. The root itself may be reached through a link.
bool FolderStore::isInsideRoot(const QString &path) const {
    const QFileInfo info(path);
    const QString rootCanonical = QFileInfo(m_root).canonicalFilePath();
    const QString folderCanonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (rootCanonical.isEmpty() || folderCanonical.isEmpty()) return false;
    // Exactly ROOT/<account>/<calendar>/<item>, with no link leading elsewhere.
    const QString relative = QDir(rootCanonical).relativeFilePath(folderCanonical);
    // With root "/r", "/r/acc/cal/x.ics" gives "acc/cal", whose single slash is accepted, while
    // "/r/acc/x.ics" gives "acc" and is refused. If "/r/acc/link" leads to "/r/other/cal", the
    // slash count fits, but the last comparison finds that the two paths differ.
    return !relative.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(relative) &&
           relative.count(u'/') == 1 && !info.isSymLink() &&
           QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(m_root + u'/' + relative);
}

} // namespace tarvel
