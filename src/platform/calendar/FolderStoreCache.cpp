// The store's cache and its reloads: the folders watched, listed and compared with the
// cache by file stamp, the changed files read on workers within a budget, the heap given
// back after a large read, and the snapshot the queries read built anew from the cache.

#include "platform/calendar/FolderStore.h"

#include "platform/calendar/ContainedWork.h"
#include "platform/calendar/FolderStoreParts.h"
#include "platform/calendar/StoreLayout.h"
#include "platform/calendar/ical/IcalItem.h"
#include "platform/calendar/ical/IcalText.h"
#include "platform/files/FileStamp.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <libical/ical.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvel {

using namespace StoreParts;

namespace {

// Below this many files to read, threads cost more than they save.
constexpr size_t kParallelReadThreshold = 64;
// A first load is short and the user waits for it, so it takes the cores there are, up to a
// bound that keeps a large machine from starting a crowd of threads for it.
constexpr size_t kMaxReadThreads = 16;

// A file this large leaves its thread's heap full of the pages its tree took, which the
// allocator would keep: every read thread would hold on to the largest file it read.
constexpr qsizetype kLinesKeptAfterParse = 20'000;

void returnFreedPages() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

// After parsing on many threads, each thread's heap holds the pages of what libical
// built and freed again; they are given back once the event loop is free.
void returnFreedPagesLater(QObject *context) {
#if defined(__GLIBC__)
    QTimer::singleShot(0, context, [] { returnFreedPages(); });
#else
    Q_UNUSED(context);
#endif
}

bool sameCalendars(const StoreLayout &a, const StoreLayout &b) {
    if (a.calendars.size() != b.calendars.size() || a.sources.size() != b.sources.size() ||
        a.defaultCalendarIdentifier != b.defaultCalendarIdentifier)
        return false;
    for (qsizetype i = 0; i < a.sources.size(); ++i) {
        if (*a.sources[i] != *b.sources[i]) return false;
    }
    for (qsizetype i = 0; i < a.calendars.size(); ++i) {
        const Calendar &x = *a.calendars[i].calendar;
        const Calendar &y = *b.calendars[i].calendar;
        if (x.calendarIdentifier != y.calendarIdentifier || x.title != y.title ||
            x.color != y.color || x.allowsContentModifications != y.allowsContentModifications ||
            x.type != y.type || a.calendars[i].path != b.calendars[i].path)
            return false;
    }
    return true;
}

// The lines of the files being parsed at once, within what three files may have: parallel
// reads of large files would otherwise add their trees up to gigabytes.
class LinesInFlight {
public:
    class Held {
    public:
        Held(LinesInFlight &owner, qsizetype lines)
            : m_owner(owner)
            , m_lines(lines) {}
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held() { m_owner.give(m_lines); }

    private:
        LinesInFlight &m_owner;
        qsizetype m_lines;
    };

    [[nodiscard]] Held take(qsizetype lines) {
        lines = qMin(lines, kMaxItemFileLines);
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [&] { return m_free >= lines; });
        m_free -= lines;
        return {*this, lines};
    }

private:
    void give(qsizetype lines) {
        {
            const std::lock_guard lock(m_mutex);
            m_free += lines;
        }
        m_freed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_freed;
    qsizetype m_free = 3 * kMaxItemFileLines;
};

// Far beyond what any file real producers write takes (a few milliseconds), and short
// enough that the program starts and refreshes without a noticeable wait.
constexpr ContainedWork::Limits kReadLimits{std::chrono::seconds(1), std::chrono::seconds(10)};

// Threads for `count` pieces of work, once there are `threshold` of them.
size_t threadsFor(size_t count, size_t threshold) {
    return count < threshold
               ? 1
               : std::min<size_t>(size_t(qMax(1, QThread::idealThreadCount())), kMaxReadThreads);
}

// The search's reach around today, a year back and two ahead, and a little more: the
// ranges queries ask for.
constexpr qint64 kTriedBackSeconds = 400 * 86'400;
constexpr qint64 kTriedAheadSeconds = 800 * 86'400;

// Whether listing the item runs libical: a rule our own arithmetic does not expand, or a
// time in a zone the file defines.
bool listsThroughLibical(const IcalItem &item) {
    const auto embedded = [](const IcalItem::TimeValue &t) {
        return t.kind == IcalItem::TimeValue::Kind::zoned && t.zone.isValid() && !t.zone.isSystem();
    };
    for (const IcalItem::Series &series : item.allSeries()) {
        for (const auto &simple : series.simpleRules)
            if (!simple) return true;
        if (series.master && embedded(series.master->start)) return true;
        for (const IcalItem::Component &c : series.overrides)
            if (embedded(c.start)) return true;
        if (std::ranges::any_of(series.extraDates, embedded)) return true;
    }
    return false;
}

// A file as the store keeps it, null when it cannot be read. Where listing it runs libical,
// it is listed once here over the ranges queries ask for: a rule libical cannot finish
// then holds up this worker, which the caller gives up on, and never a query.
std::shared_ptr<const IcalItem> readItem(const QString &path, const FileStamp &stamp,
                                         const CalendarPtr &calendar, const QStringList &addresses,
                                         const QTimeZone &zone, LinesInFlight &linesInFlight) {
    if (stamp.size > kMaxItemFileBytes) {
        qCWarning(lcStore) << "skipping oversized file" << path;
        return nullptr;
    }
    auto bytes = readItemFile(path);
    if (!bytes) {
        qCWarning(lcStore) << "skipping" << path << ':' << bytes.error().description;
        return nullptr;
    }
    const qsizetype lines = IcalText::physicalLines(*bytes);
    std::expected<std::shared_ptr<const IcalItem>, QString> parsed;
    {
        const auto held = linesInFlight.take(lines);
        parsed = IcalItem::parse(
            *bytes, {calendar->calendarIdentifier, calendar, addresses, zone, path, stamp});
    }
    // A reader's heap keeps its largest file's pages unless they are given back.
    if (lines > kLinesKeptAfterParse) returnFreedPages();
    if (!parsed) {
        qCWarning(lcStore) << "skipping" << path << ':' << parsed.error();
        return nullptr;
    }
    if (listsThroughLibical(**parsed)) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QList<EventPtr> tried;
        (*parsed)->appendOccurrences(now - kTriedBackSeconds, now + kTriedAheadSeconds, {}, tried);
    }
    return std::move(*parsed);
}

} // namespace

void FolderStore::refreshSourcesIfNecessary() {
    // Read now, so the caller's next query sees it; announce from the event loop, so the
    // caller is not re-entered.
    reload(true, false);
    postChange();
}

void FolderStore::setUserZone(const QTimeZone &zone) {
    if (!zone.isValid() || zone == m_userZone) return;
    m_userZone = zone;
    // libical's zone loading is not safe beside a worker that may be using it.
    m_workers.waitForDone();
    icaltimezone_get_builtin_timezone(m_userZone.id().constData());
    // Parsed items carry the old zone's offsets: read every file again, now, so the
    // caller's next query is in the new zone. The caller announces the new zone itself; a
    // change of the files still waiting to be announced stays so.
    const bool pending = m_changePending;
    m_cache.clear();
    reload(true, false);
    m_changePending = pending;
}

void FolderStore::inParallel(size_t count, size_t threshold,
                             const std::function<void(size_t, size_t)> &read) {
    const size_t threads = threadsFor(count, threshold);
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i)
            read(i, 0);
        return;
    }
    std::atomic_size_t next = 0;
    auto work = [&](size_t worker) {
        for (size_t i = next++; i < count; i = next++)
            read(i, worker);
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    work(0);
    for (std::thread &helper : helpers)
        helper.join();
}

void FolderStore::reloadCalendar(const QString &calendarIdentifier) {
    if (const auto *folder = m_snapshot->layout.find(calendarIdentifier))
        m_dirtyFolders.insert(folder->path);
    reload(false);
}

void FolderStore::scheduleReload() {
    m_debounce->start();
}

void FolderStore::postChange() {
    // Announced from the event loop, so a caller in the middle of a save or a refresh is not
    // re-entered; the watcher's later report of the same write then finds nothing new.
    if (!m_changePending || m_changePosted) return;
    m_changePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePosted = false;
            if (!m_changePending) return;
            m_changePending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void FolderStore::reload(bool everyFolder, bool notify) {
    const std::shared_ptr<const Snapshot> previous = m_snapshot;
    auto next = std::make_shared<Snapshot>();
    if (QFileInfo(m_root).isDir()) next->layout = StoreLayout::scan(m_root);
    // An unchanged calendar keeps its record, so records and reused lists stay valid.
    for (auto &folder : next->layout.calendars) {
        const auto *known = previous->layout.find(folder.calendar->calendarIdentifier);
        if (known == nullptr) continue;
        const Calendar &a = *folder.calendar;
        const Calendar &b = *known->calendar;
        if (a.title == b.title && a.color == b.color && a.type == b.type &&
            a.allowsContentModifications == b.allowsContentModifications && a.source && b.source &&
            *a.source == *b.source)
            folder.calendar = known->calendar;
    }

    // The cache is updated in place: a change in one folder touches only that folder's
    // entries, and only files whose identity changed are read again.
    bool filesChanged = false;
    QSet<QString> keptPrefixes;
    // Folders listed again whose files did change; a re-read that finds every file as it
    // was keeps the folder's list, and with it everything derived from it.
    QSet<QString> changedFolders;
    struct Job {
        QString path;
        FileStamp stamp;
        const StoreLayout::CalendarFolder *folder;
        CachedFile result;
    };
    std::vector<Job> jobs;
    // A folder is listed with a stat a file: the folders at once, each on its own thread.
    const auto &folders = next->layout.calendars;
    std::vector<std::optional<QList<std::pair<QString, FileStamp>>>> listings(
        size_t(folders.size()));
    std::vector<size_t> toList;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const auto *known = previous->layout.find(folders[i].calendar->calendarIdentifier);
        const bool unchanged = !everyFolder && known != nullptr && known->path == folders[i].path &&
                               known->addresses == folders[i].addresses &&
                               !m_dirtyFolders.contains(folders[i].path);
        if (unchanged) continue;
        listings[size_t(i)].emplace();
        toList.push_back(size_t(i));
    }
    inParallel(toList.size(), 2, [&](size_t k, size_t) {
        auto &listing = *listings[toList[k]];
        listing = FileStamp::filesIn(folders[qsizetype(toList[k])].path, kItemSuffix);
        // In the cache's order: a listing is matched against the folder's entries in one
        // walk, and the files read go in each at the place the one before left.
        std::sort(listing.begin(), listing.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    });
    size_t listed = 0;
    for (const auto &listing : listings)
        listed += listing ? size_t(listing->size()) : 0;
    jobs.reserve(listed);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const auto &folder = folders[i];
        const QString calendarIdentifier = folder.calendar->calendarIdentifier;
        const QString prefix = folder.path + u'/';
        keptPrefixes.insert(prefix);
        if (!listings[size_t(i)]) continue;
        // The folder's entries, by name as the listing is: an entry before the next listed
        // name is a file gone, one equal to it is the file, read again if it changed. A
        // folder read for the first time has none.
        bool folderChanged = false;
        auto entry = m_cache.lowerBound(prefix);
        const auto inFolder = [&] {
            return entry != m_cache.end() && entry.key().startsWith(prefix);
        };
        const auto nameOf = [&] { return QStringView(entry.key()).sliced(prefix.size()); };
        const auto dropEntry = [&] {
            entry = m_cache.erase(entry);
            filesChanged = true;
            folderChanged = true;
        };
        for (const auto &[name, stamp] : *listings[size_t(i)]) {
            while (inFolder() && nameOf() < name)
                dropEntry();
            const bool known = inFolder() && nameOf() == name;
            if (known && entry->stamp == stamp && entry->calendarIdentifier == calendarIdentifier &&
                entry->addresses == folder.addresses) {
                ++entry;
                continue;
            }
            if (known) ++entry;
            jobs.push_back({prefix + name, stamp, &folder, {}});
            folderChanged = true;
        }
        while (inFolder())
            dropEntry();
        if (folderChanged) changedFolders.insert(folder.path);
    }
    // Entries of calendars that went away.
    QSet<QString> previousPrefixes;
    for (const auto &folder : previous->layout.calendars)
        previousPrefixes.insert(folder.path + u'/');
    for (auto it = m_cache.begin(); previousPrefixes != keptPrefixes && it != m_cache.end();) {
        const QString prefix = it.key().left(it.key().lastIndexOf(u'/') + 1);
        if (keptPrefixes.contains(prefix)) {
            ++it;
        } else {
            it = m_cache.erase(it);
            filesChanged = true;
        }
    }
    // Each file on a worker with a budget: whatever a file holds, the caller waits at most
    // about a second for it, and a file that does not finish is set aside for the session.
    // Parsing dominates a first load; libical parses on any thread (its buffers are per
    // thread and the zones it shares were loaded in the constructor).
    // Shared with workers that may outlive this call when one is given up on.
    auto linesInFlight = std::make_shared<LinesInFlight>();
    std::vector<std::function<CachedFile(size_t)>> reads;
    reads.reserve(jobs.size());
    for (const Job &job : jobs)
        reads.emplace_back([path = job.path, stamp = job.stamp, calendar = job.folder->calendar,
                            addresses = job.folder->addresses, zone = m_userZone,
                            setAside = m_setAside.contains(job.path),
                            linesInFlight](size_t reader) {
            CachedFile file{stamp, calendar->calendarIdentifier, addresses, nullptr, reader};
            if (!setAside)
                file.item = readItem(path, stamp, calendar, addresses, zone, *linesInFlight);
            return file;
        });
    std::vector<std::optional<CachedFile>> read = ContainedWork::run(
        std::move(reads), threadsFor(jobs.size(), kParallelReadThreshold), kReadLimits);
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job &job = jobs[i];
        if (read[i]) {
            job.result = std::move(*read[i]);
            continue;
        }
        // Never read again, so never listed nor rewritten: it costs nothing from now on.
        qCWarning(lcStore) << "setting aside" << job.path
                           << "for this session: reading it took too long";
        m_setAside.insert(job.path);
        job.result = CachedFile{job.stamp, job.folder->calendar->calendarIdentifier,
                                job.folder->addresses, nullptr, 0};
    }
    // Jobs come a folder at a time, by name: each goes in just before the place after the
    // one put in before it (std::map's hint), which spares a descent of the tree.
    auto place = m_cache.end();
    const StoreLayout::CalendarFolder *lastFolder = nullptr;
    for (Job &job : jobs) {
        if (job.folder != lastFolder) {
            lastFolder = job.folder;
            place = m_cache.lowerBound(job.path);
        }
        place = std::next(m_cache.insert(place, job.path, std::move(job.result)));
    }
    filesChanged = filesChanged || !jobs.empty();
    m_dirtyFolders.clear();
    if (jobs.size() >= kParallelReadThreshold) returnFreedPagesLater(this);

    // Calendars whose folder was not read again keep their lists; the others are gathered
    // from the cache, which is ordered by path and so by file name within a folder.
    QHash<QString, size_t> previousIndex;
    for (qsizetype i = 0; i < previous->layout.calendars.size(); ++i)
        previousIndex.insert(previous->layout.calendars[i].calendar->calendarIdentifier, size_t(i));
    for (const auto &folder : next->layout.calendars) {
        const auto found = previousIndex.constFind(folder.calendar->calendarIdentifier);
        if (found != previousIndex.constEnd() && !changedFolders.contains(folder.path) &&
            previous->layout.calendars[qsizetype(*found)].calendar == folder.calendar &&
            previous->layout.calendars[qsizetype(*found)].path == folder.path) {
            next->calendars.push_back(previous->calendars[*found]);
            continue;
        }
        auto items = std::make_shared<Snapshot::CalendarItems>();
        const QString prefix = folder.path + u'/';
        for (auto it = m_cache.lowerBound(prefix);
             it != m_cache.end() && it.key().startsWith(prefix); ++it) {
            if (!it->item) continue;
            // A calendar whose name or colour changed gets its records in the new one.
            it->item = it->item->withCalendar(folder.calendar);
            items->items.push_back(it->item);
            items->spans.emplace_back(it->item->spanStart(), it->item->spanEnd());
            const size_t owner = items->items.size() - 1;
            it->item->forEachItem([&](const EventItem &shared) {
                items->shared.push_back({&shared, owner});
            });
            for (const Reminder &r : it->item->reminders()) {
                auto copy = std::make_shared<Reminder>(r);
                copy->calendar = folder.calendar;
                items->reminders.append(std::move(copy));
            }
        }
        // Grown a row at a time; a calendar's lists stay as long as its folder is unchanged.
        items->items.shrink_to_fit();
        items->spans.shrink_to_fit();
        items->shared.shrink_to_fit();
        items->reminders.squeeze();
        next->calendars.push_back(std::move(items));
    }

    const bool layoutChanged = !sameCalendars(previous->layout, next->layout);
    m_snapshot = std::move(next);
    watchFolders();
    if (!notify) {
        m_changePending = m_changePending || filesChanged || layoutChanged;
        return;
    }
    if (filesChanged || layoutChanged || m_changePending) {
        m_changePending = false;
        emit changed();
    }
}

void FolderStore::watchFolders() {
    QStringList wanted;
    if (QFileInfo(m_root).isDir()) {
        wanted.append(m_root);
        for (const auto &source : m_snapshot->layout.sources)
            wanted.append(m_root + u'/' + source->sourceIdentifier);
        for (const auto &folder : m_snapshot->layout.calendars)
            wanted.append(folder.path);
    } else {
        // Until the root exists, its parent tells when something creates it.
        const QString parent = QFileInfo(m_root).absolutePath();
        if (QFileInfo(parent).isDir()) wanted.append(parent);
    }
    const QStringList watched = m_watcher->directories();
    QStringList gone;
    for (const QString &path : watched) {
        if (!wanted.contains(path)) gone.append(path);
    }
    if (!gone.isEmpty()) m_watcher->removePaths(gone);
    QStringList added;
    for (const QString &path : wanted) {
        if (!watched.contains(path)) added.append(path);
    }
    if (!added.isEmpty()) m_watcher->addPaths(added);
}

std::shared_ptr<const IcalItem> FolderStore::itemAt(const QString &path) const {
    const auto found = m_cache.constFind(path);
    return found == m_cache.constEnd() ? nullptr : found->item;
}

} // namespace tarvel
