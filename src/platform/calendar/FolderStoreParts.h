#pragma once

// What the store's queries (FolderStore.cpp), its cache and reloads (FolderStoreCache.cpp)
// and its writing (FolderStoreWriter.cpp) share: the records of its cache and snapshot, the
// limits on item files, and the helpers they build their answers with (FolderStoreParts.cpp).

#include "platform/calendar/FolderStore.h"
#include "platform/calendar/StoreLayout.h"
#include "platform/calendar/ical/IcalDocument.h"
#include "platform/calendar/ical/IcalItem.h"
#include "platform/files/FileStamp.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <utility>
#include <vector>

namespace tarvel {

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace StoreParts {

// A calendar item is a few kilobytes; a file this large is not one and is left alone.
inline constexpr qint64 kMaxItemFileBytes = 16 * 1024 * 1024;
// libical's tree of a file takes a few hundred bytes a line: a file of this many lines
// costs under a hundred megabytes and a fraction of a second. An export of years of a busy
// calendar has fewer.
inline constexpr qsizetype kMaxItemFileLines = 200'000;
// File names are bounded well under NAME_MAX with room for ".ics".
inline constexpr qsizetype kMaxFileNameLength = 200;
inline const QString kItemSuffix = QStringLiteral(".ics");

[[nodiscard]] StoreError error(StoreError::Code code, const QString &description);
// What an edit of an item that went from its file since it was read answers.
[[nodiscard]] StoreError goneError();
[[nodiscard]] StoreError readOnlyError();
// A UID usable as a file name as it stands.
[[nodiscard]] bool isSafeFileName(const QString &name);
// The UID of an item identifier ("<calendar>/<uid>"); empty when it is not of the calendar.
[[nodiscard]] QString uidOf(const QString &identifier, const QString &calendarIdentifier);
[[nodiscard]] IcalDocument::EventChanges changesBetween(const Event &edited, const Event &original);
[[nodiscard]] IcalDocument::Timing storedTiming(const Event &e);
[[nodiscard]] QString freshUid();
// Every parse starts here, so no parser sees a file nested too deeply for it.
[[nodiscard]] std::expected<QByteArray, StoreError> readItemFile(const QString &path);

} // namespace StoreParts

struct FolderStore::CachedFile {
    FileStamp stamp;
    QString calendarIdentifier;
    QStringList addresses;
    std::shared_ptr<const IcalItem> item; // null when the file could not be read
    size_t reader = 0;                    // the read thread that parsed it
};

struct FolderStore::Snapshot {
    StoreLayout layout;
    // One per calendar of the layout, in its order; items by file name.
    struct CalendarItems {
        std::vector<std::shared_ptr<const IcalItem>> items;
        // Each item's span beside it, so a query passes over the items outside its range
        // without touching them.
        std::vector<std::pair<qint64, qint64>> spans;
        // Every item's shared parts in a row, for readers that walk them all (a search's
        // start) or filter on them.
        struct Shared {
            const EventItem *item;
            size_t owner; // the index of its item, and of its span
        };
        std::vector<Shared> shared;
        QList<std::shared_ptr<const Reminder>> reminders;
    };
    std::vector<std::shared_ptr<const CalendarItems>> calendars;
};

struct FolderStore::Target {
    std::shared_ptr<const Snapshot> snapshot; // keeps folder and item alive
    const StoreLayout::CalendarFolder *folder = nullptr;
    std::shared_ptr<const IcalItem> item;
    QString path;
};

} // namespace tarvel
