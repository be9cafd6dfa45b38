// The store's writing: new items, edits in place, moves between calendars, removals and
// reminders checked off, each through one atomic write of the item's file.

#include "platform/calendar/FolderStore.h"

#include "platform/calendar/FolderStoreParts.h"
#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvel {

using namespace StoreParts;

// Names the file after its UID when that is safe and free, as in "ABC.ics", and otherwise draws
// random names until one is free. The file name may therefore differ from the UID, which must be
// read from the content.
QString FolderStore::newItemPath(const QString &folder, const QString &uid) const {
    QString name = isSafeFileName(uid) ? uid : freshUid();
    QString path = folder + u'/' + name + kItemSuffix;
    // exists() follows links and is false for a dangling one, so links are tested separately to
    // count as taken.
    while (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        path = folder + u'/' + freshUid() + kItemSuffix;
    return path;
}

// The file must still be the one the record was read from, before and after reading it.
std::expected<IcalDocument, StoreError> FolderStore::readForEdit(const QString &path,
                                                                 const QByteArray &stamp) {
    // The record's stamp is compared before reading, so an edit based on an older state of the
    // file ends as a conflict and does not overwrite the newer one.
    const auto current = FileStamp::of(path);
    if (!current || current->toBytes() != stamp) return std::unexpected(conflict(path).error());
    auto bytes = readItemFile(path);
    if (!bytes) return std::unexpected(bytes.error());
    // A second stamp catches a write that landed during the read, when the bytes may no longer
    // match the first stamp.
    if (FileStamp::of(path) != current) return std::unexpected(conflict(path).error());
    auto document = IcalDocument::parse(*bytes);
    if (!document)
        return std::unexpected(
            error(StoreError::Code::io,
                  QStringLiteral("Tarvel cannot change this item: %1.").arg(document.error())));
    return std::move(*document);
}

// Always returns an error. Before that it marks the file's folder dirty and schedules a reload, so
// that a later attempt can start from a current record.
std::expected<void, StoreError> FolderStore::conflict(const QString &path) {
    qCInfo(lcStore) << "changed on disk since it was read:" << path;
    m_dirtyFolders.insert(QFileInfo(path).absolutePath());
    scheduleReload();
    return std::unexpected(
        error(StoreError::Code::conflict,
              QStringLiteral("This item was changed by another program since "
                             "Tarvel read it, so it was not saved. Try again.")));
}

// Resolves a record's reference against the cache. An unknown file, one cached without an item, or
// a calendar gone from the layout answers as gone; a calendar that refuses changes, or a path
// outside the root, answers as read-only.
std::expected<FolderStore::Target, StoreError> FolderStore::writableItem(const ItemRef &ref) const {
    const auto notFound = goneError();
    if (ref.file.isEmpty()) return std::unexpected(notFound);
    const auto cached = m_cache.constFind(ref.file);
    if (cached == m_cache.constEnd() || !cached->item) return std::unexpected(notFound);
    Target target;
    // The folder pointer found next points into this snapshot's layout, so the target holds the
    // snapshot for as long as it is used.
    target.snapshot = m_snapshot;
    target.folder = m_snapshot->layout.find(cached->calendarIdentifier);
    target.item = cached->item;
    target.path = ref.file;
    if (target.folder == nullptr) return std::unexpected(notFound);
    if (!target.folder->calendar->allowsContentModifications || !isInsideRoot(ref.file))
        return std::unexpected(readOnlyError());
    return target;
}

std::expected<void, StoreError> FolderStore::writeFile(const QString &path, const QByteArray &bytes,
                                                       bool mustBeNew) {
    const QFileInfo info(path);
    // With mustBeNew a path that is already taken is refused, so a new item does not replace
    // another one. The link test covers dangling links, which exists() reports as absent.
    if (!isInsideRoot(path) || (mustBeNew && (info.exists() || info.isSymLink())))
        return std::unexpected(
            error(StoreError::Code::io, QStringLiteral("Could not write %1.").arg(path)));
    if (auto written = AtomicFile::write(path, bytes); !written)
        return std::unexpected(
            error(StoreError::Code::io,
                  QStringLiteral("Could not write %1: %2").arg(path, written.error())));
    return {};
}

// Looks for the UID among both events and reminders, since either would clash with an incoming
// item. It sees only what the cache holds.
bool FolderStore::holdsUid(const QString &folder, const QString &calendarIdentifier,
                           const QString &uid) const {
    const QString identifier = IcalItem::itemIdentifier(calendarIdentifier, uid);
    const QString prefix = folder + u'/';
    // The cache is ordered by path, so a folder's files are neighbours and the walk stops at the
    // first key outside it. The slash ending the prefix keeps "/r/a/work2/x.ics" out of a search
    // of "/r/a/work".
    for (auto it = m_cache.lowerBound(prefix); it != m_cache.end() && it.key().startsWith(prefix);
         ++it) {
        if (!it->item) continue;
        if (it->item->series(uid) != nullptr) return true;
        for (const Reminder &r : it->item->reminders()) {
            if (r.calendarItemIdentifier == identifier) return true;
        }
    }
    return false;
}

// Replaces the caller's event with the record as now stored. It relies on refreshAfterWrite having
// run first; if the item or occurrence is not found, the event stays as it was.
void FolderStore::readBack(Event &event, const QString &path, const QString &uid,
                           const QDateTime &occurrence, const CalendarPtr &calendar) const {
    if (const auto item = itemAt(path)) {
        if (EventPtr fresh = item->occurrence(uid, occurrence, calendar)) event = *fresh;
    }
}

void FolderStore::refreshAfterWrite(const QStringList &paths) {
    // Read our own write back now, so records and the next query reflect it at once; the
    // change notice follows from the event loop, as for any other change.
    for (const QString &path : paths)
        m_dirtyFolders.insert(QFileInfo(path).absolutePath());
    reload(false, false);
    m_changePending = true;
    postChange();
}

// An event without a file is new and gets its own file. Otherwise the change is worked out against
// the cached original and written in place, or the item is moved when its calendar now lies in
// another folder. On success the event is read back from the stored file, except when nothing had
// changed.
std::expected<void, StoreError> FolderStore::saveEvent(Event &event, Span) {
    if (authorizationStatus(EntityType::event) != AuthorizationStatus::fullAccess)
        return std::unexpected(error(StoreError::Code::accessDenied,
                                     QStringLiteral("Tarvel has no access to the calendars.")));
    if (!event.startDate().isValid() || !event.endDate().isValid())
        return std::unexpected(
            error(StoreError::Code::invalid, QStringLiteral("The event has no start or end.")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const StoreLayout &layout = m_snapshot->layout;
    const StoreLayout::CalendarFolder *destination =
        event.calendar() ? layout.find(event.calendar()->calendarIdentifier) : nullptr;

    // No file in the reference means the event was never stored, so there is no original to
    // compare with and no stamp to check.
    if (event.ref().file.isEmpty()) {
        if (destination == nullptr)
            return std::unexpected(
                error(StoreError::Code::noCalendar,
                      QStringLiteral("There is no calendar to save the event in.")));
        if (!destination->calendar->allowsContentModifications)
            return std::unexpected(readOnlyError());
        const QString uid = freshUid();
        IcalDocument document = IcalDocument::create();
        document.addEvent(uid, event.title(), storedTiming(event), event.location(), event.notes(),
                          event.URL(), m_userZone, now);
        const QString path = newItemPath(destination->path, uid);
        if (auto written = writeFile(path, document.serialize(), true); !written) return written;
        // The destination points into the current snapshot's layout. The calendar is copied out
        // before the reload so that nothing afterwards depends on that layout.
        const CalendarPtr calendar = destination->calendar;
        refreshAfterWrite({path});
        readBack(event, path, uid, {}, calendar);
        return {};
    }

    auto target = writableItem(event.ref());
    if (!target) return std::unexpected(target.error());
    const CalendarPtr sourceCalendar = target->folder->calendar;
    const QString uid = uidOf(event.calendarItemIdentifier(), sourceCalendar->calendarIdentifier);
    const IcalItem::Series *series = target->item->series(uid);
    if (series == nullptr) return std::unexpected(goneError());
    // A series without a master has only single occurrences, so it is addressed by occurrence date
    // just like a recurring one. A plain event is looked up with an empty date.
    const bool isOccurrence = series->isRecurring() || !series->master;
    const EventPtr original = target->item->occurrence(
        uid, isOccurrence ? event.occurrenceDate() : QDateTime(), sourceCalendar);
    if (!original) return std::unexpected(goneError());
    const IcalDocument::EventChanges changes = changesBetween(event, *original);
    const bool moving = destination != nullptr && destination->path != target->folder->path;
    // Leaves before the file is opened, so saving an unchanged event neither rewrites it nor
    // reports a conflict.
    if (!moving && changes.isEmpty()) return {};
    if (moving && !destination->calendar->allowsContentModifications)
        return std::unexpected(readOnlyError());

    auto document = readForEdit(target->path, event.ref().stamp);
    if (!document) return std::unexpected(document.error());
    const std::optional<QDateTime> occurrence =
        isOccurrence ? std::optional<QDateTime>(original->occurrenceDate()) : std::nullopt;

    // An edit in place changes the parsed document and writes all of it back, so the other items
    // in the file are written out with it.
    if (!moving) {
        if (!document->editEvent(uid, occurrence, storedTiming(*original), changes, m_userZone,
                                 now))
            return std::unexpected(goneError());
        if (auto written = writeFile(target->path, document->serialize(), false); !written)
            return written;
        refreshAfterWrite({target->path});
        readBack(event, target->path, uid, occurrence.value_or(QDateTime()), sourceCalendar);
        return {};
    }

    // A move: the new file is written first, so a failure leaves the original in place.
    // Only the item's own components move; a file exported with other items keeps them.
    const CalendarPtr destinationCalendar = destination->calendar;
    // The UID is kept unless the item is a detached occurrence or the destination already holds
    // the same UID.
    QString newUid = uid;
    std::optional<IcalDocument> moved;
    // True when something may have to stay behind: the rest of a series, or other items in the
    // same file. Only then is the source document still needed after the new file is written.
    const bool splitOut = isOccurrence || !document->holdsOnly(uid);
    if (isOccurrence) {
        newUid = freshUid();
        // The occurrence is copied out before it is excluded from the series, because the copy is
        // built from the same document. It gets a new UID, as the remaining series keeps the old
        // one.
        moved = document->detachOccurrence(uid, original->occurrenceDate(), storedTiming(*original),
                                           newUid, m_userZone, now);
        if (!moved ||
            !document->excludeOccurrence(uid, original->occurrenceDate(), m_userZone, now))
            return std::unexpected(goneError());
        if (!changes.isEmpty()) {
            // The detached copy has the occurrence's stored times; apply the edit on top.
            const bool edited = moved->editEvent(newUid, std::nullopt, storedTiming(*original),
                                                 changes, m_userZone, now);
            Q_UNUSED(edited);
        }
    } else {
        // The edit is applied before the item is taken out, so the changes travel with it.
        if (!changes.isEmpty() && !document->editEvent(uid, std::nullopt, storedTiming(*original),
                                                       changes, m_userZone, now))
            return std::unexpected(goneError());
        // takeSeries leaves the other items in the document. Otherwise the whole document is moved
        // from and must not be used again, which is why the later uses of it sit behind splitOut.
        moved = splitOut ? document->takeSeries(uid) : std::move(*document);
        if (!moved) return std::unexpected(goneError());
        // UIDs are unique within a calendar; sync tools and servers refuse a second one.
        if (holdsUid(destination->path, destinationCalendar->calendarIdentifier, uid)) {
            newUid = freshUid();
            moved->setUid(uid, newUid);
        }
    }
    const QString fileName = QFileInfo(target->path).fileName();
    QString newPath = destination->path + u'/' + fileName;
    // A file that moves whole keeps its name if that is free in the destination. A split-out item
    // needs a name of its own, since the old one belongs to the file it left.
    if (splitOut || QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        newPath = newItemPath(destination->path, newUid);
    if (auto written = writeFile(newPath, moved->serialize(), true); !written) return written;
    if (splitOut) {
        // Once the item is out, a source holding nothing but time zones is deleted; otherwise it
        // is rewritten without the item.
        auto written = !document->hasContentBesidesZones()
                           ? (QFile::remove(target->path)
                                  ? std::expected<void, StoreError>()
                                  : std::unexpected(error(
                                        StoreError::Code::io,
                                        QStringLiteral("Could not remove %1.").arg(target->path))))
                           : writeFile(target->path, document->serialize(), false);
        if (!written) {
            // The source still holds the item, so the new copy is taken away again; leaving it
            // would show the item in both calendars.
            QFile::remove(newPath);
            return written;
        }
    } else if (!QFile::remove(target->path)) {
        QFile::remove(newPath);
        return std::unexpected(
            error(StoreError::Code::io, QStringLiteral("Could not remove %1.").arg(target->path)));
    }
    // Both paths are passed because source and destination lie in different folders, and each has
    // to be read again.
    refreshAfterWrite({target->path, newPath});
    // A detached occurrence is now an event of its own, so it is looked up without an occurrence
    // date.
    readBack(event, newPath, newUid, isOccurrence ? QDateTime() : event.occurrenceDate(),
             destinationCalendar);
    return {};
}

// Removes a plain event entirely, but only the given occurrence of a recurring one; the rest of
// the series stays. The file is deleted only when no other content is left in it.
std::expected<void, StoreError> FolderStore::removeEvent(const Event &event, Span) {
    if (authorizationStatus(EntityType::event) != AuthorizationStatus::fullAccess)
        return std::unexpected(error(StoreError::Code::accessDenied,
                                     QStringLiteral("Tarvel has no access to the calendars.")));
    auto target = writableItem(event.ref());
    if (!target) return std::unexpected(target.error());
    const QString uid =
        uidOf(event.calendarItemIdentifier(), target->folder->calendar->calendarIdentifier);
    const IcalItem::Series *series = target->item->series(uid);
    if (series == nullptr) return std::unexpected(goneError());
    const bool isOccurrence = series->isRecurring() || !series->master;
    auto document = readForEdit(target->path, event.ref().stamp);
    if (!document) return std::unexpected(document.error());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both calls change only the parsed document. The file is still untouched if the item turns
    // out to be missing.
    const bool found =
        isOccurrence ? document->excludeOccurrence(uid, event.occurrenceDate(), m_userZone, now)
                     : document->removeSeries(uid);
    if (!found) return std::unexpected(goneError());
    if (!document->hasContentBesidesZones()) {
        if (!QFile::remove(target->path))
            return std::unexpected(error(StoreError::Code::io,
                                         QStringLiteral("Could not remove %1.").arg(target->path)));
    } else if (auto written = writeFile(target->path, document->serialize(), false); !written) {
        return written;
    }
    refreshAfterWrite({target->path});
    return {};
}

// Stores the completed state and nothing else: other differences in the given reminder are not
// written, and the read-back replaces them with the stored values.
std::expected<void, StoreError> FolderStore::saveReminder(Reminder &reminder) {
    if (authorizationStatus(EntityType::reminder) != AuthorizationStatus::fullAccess)
        return std::unexpected(error(StoreError::Code::accessDenied,
                                     QStringLiteral("Tarvel has no access to the reminders.")));
    auto target = writableItem(reminder.ref);
    if (!target) return std::unexpected(target.error());
    const CalendarPtr calendar = target->folder->calendar;
    const QString uid = uidOf(reminder.calendarItemIdentifier, calendar->calendarIdentifier);
    // Points into the item held by target, so it stays valid while target lives.
    const Reminder *original = nullptr;
    for (const Reminder &r : target->item->reminders()) {
        if (r.calendarItemIdentifier == reminder.calendarItemIdentifier) original = &r;
    }
    if (original == nullptr) return std::unexpected(goneError());
    // An unchanged state returns before the file is read, so checking off a reminder twice writes
    // once.
    if (original->isCompleted == reminder.isCompleted) return {};
    auto document = readForEdit(target->path, reminder.ref.stamp);
    if (!document) return std::unexpected(document.error());
    if (!document->setTodoCompleted(uid, reminder.isCompleted, QDateTime::currentDateTimeUtc()))
        return std::unexpected(goneError());
    if (auto written = writeFile(target->path, document->serialize(), false); !written)
        return written;
    refreshAfterWrite({target->path});
    if (const auto item = itemAt(target->path)) {
        for (const Reminder &r : item->reminders()) {
            if (r.calendarItemIdentifier == reminder.calendarItemIdentifier) {
                reminder = r;
                // The assignment replaced the calendar as well, so it is set again from the handle
                // taken before the reload.
                reminder.calendar = calendar;
            }
        }
    }
    return {};
}

} // namespace tarvel
