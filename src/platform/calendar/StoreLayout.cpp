/*
 * Builds the list of accounts and calendars from a folder tree two levels deep: folders in the
 * root are accounts, and the folders inside them are calendars. Small text files beside them
 * supply titles, colours, types, addresses and the order, and each has a fallback when it is
 * missing. A scan reads the disk once and returns a plain value that does not follow later
 * changes. Calendars are known by "account/calendar", built from folder names and not from titles,
 * so a new display name leaves the identifier alone.
 */
#include "platform/calendar/StoreLayout.h"

#include "platform/files/BoundedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace tarvel {

namespace {

// Metadata files are a line or a short list; anything longer is not ours.
constexpr qint64 kMaxMetadataBytes = 64 * 1024;

// Returns "#RRGGBB" in upper case, or an empty string for anything else. "#ff8800cc" loses its
// last two digits and becomes "#FF8800", while the short form "#f80" is refused.
QString normalizedColor(QString text) {
    text = text.trimmed();
    // Servers often send "#RRGGBBAA"; the alpha means nothing for a calendar colour.
    if (text.size() == 9 && text.startsWith(u'#')) text.truncate(7);
    if (text.size() != 7 || !text.startsWith(u'#')) return {};
    for (int i = 1; i < 7; ++i) {
        if (!QChar(text[i]).isLetterOrNumber() ||
            !QStringLiteral("0123456789abcdefABCDEF").contains(text[i]))
            return {};
    }
    return text.toUpper();
}

// Unknown or missing text counts as a local calendar. Subscriptions and birthdays also set
// readOnlyByType, which scan combines with the folder's own permissions.
CalendarType typeFromText(const QString &text, bool &readOnlyByType) {
    const QString word = text.trimmed().toLower();
    readOnlyByType = false;
    if (word == u"caldav") return CalendarType::calDAV;
    if (word == u"exchange") return CalendarType::exchange;
    if (word == u"subscription") {
        readOnlyByType = true;
        return CalendarType::subscription;
    }
    if (word == u"birthday") {
        readOnlyByType = true;
        return CalendarType::birthday;
    }
    return CalendarType::local;
}

QStringList subfolders(const QString &path) {
    QStringList names;
    // QDir lists a link to a device among the folders; only a folder can be a calendar.
    for (const QFileInfo &entry :
         QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Names starting with a dot are skipped, so hidden folders become neither accounts nor
        // calendars. The listing is sorted by name, which is the order scan falls back on.
        if (entry.isDir() && !StoreLayout::isSkippedName(entry.fileName()))
            names.append(entry.fileName());
    }
    return names;
}

} // namespace

bool StoreLayout::isSkippedName(const QString &name) {
    return name.startsWith(u'.');
}

// Returns trimmed lines without the blank ones, so "\r\n" endings do no harm. A missing,
// unreadable or oversized file gives an empty list, just like an empty one, and callers then use
// their defaults.
QStringList StoreLayout::readLines(const QString &path) {
    const auto bytes = BoundedFile::read(path, kMaxMetadataBytes);
    if (!bytes) return {};
    QStringList lines;
    for (const QByteArray &raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty()) lines.append(line);
    }
    return lines;
}

QString StoreLayout::readLine(const QString &path) {
    const QStringList lines = readLines(path);
    return lines.isEmpty() ? QString() : lines.first();
}

StoreLayout StoreLayout::scan(const QString &root) {
    StoreLayout layout;
    const QDir rootDir(root);
    for (const QString &accountName : subfolders(root)) {
        const QString accountPath = rootDir.filePath(accountName);
        auto source = std::make_shared<Source>();
        source->sourceIdentifier = accountName;
        source->title = readLine(accountPath + u'/' + QLatin1String(displayNameFile));
        if (source->title.isEmpty()) source->title = accountName;
        for (const QString &address :
             readLines(accountPath + u'/' + QLatin1String(addressesFile))) {
            // Lower case first, so "MAILTO:Me@x" also loses its prefix and is kept as "me@x".
            QString a = address.toLower();
            if (a.startsWith(u"mailto:")) a = a.mid(7);
            source->addresses.append(a);
        }
        SourcePtr shared = source;
        layout.sources.append(shared);

        for (const QString &calendarName : subfolders(accountPath)) {
            const QString path = accountPath + u'/' + calendarName;
            auto calendar = std::make_shared<Calendar>();
            calendar->calendarIdentifier = accountName + u'/' + calendarName;
            calendar->title = readLine(path + u'/' + QLatin1String(displayNameFile));
            if (calendar->title.isEmpty()) calendar->title = calendarName;
            calendar->color = normalizedColor(readLine(path + u'/' + QLatin1String(colorFile)));
            bool readOnlyByType = false;
            calendar->type =
                typeFromText(readLine(path + u'/' + QLatin1String(typeFile)), readOnlyByType);
            const QFileInfo folder(path);
            // Writes refuse a folder reached through a link, so such a calendar is read-only.
            const bool linked = folder.isSymLink() || QFileInfo(accountPath).isSymLink();
            // Each condition alone makes the calendar read-only. The marker file counts by being
            // there; its content is not read.
            calendar->allowsContentModifications =
                !readOnlyByType && !linked &&
                !QFileInfo::exists(path + u'/' + QLatin1String(readOnlyFile)) &&
                folder.isWritable() && folder.isReadable();
            calendar->source = shared;
            layout.calendars.append({calendar, path, shared->addresses});
        }
    }

    // Listed calendars first, in the order given; the others keep folder order.
    const QStringList order = readLines(rootDir.filePath(QLatin1String(orderFile)));
    // With two calendars listed they rank 0 and 1, and every unlisted one gets 2, the size of the
    // list. Equal ranks keep their order only because the sort is stable.
    QHash<QString, qsizetype> rank;
    for (qsizetype i = 0; i < order.size(); ++i)
        rank.insert(order[i], i);
    std::stable_sort(layout.calendars.begin(), layout.calendars.end(),
                     [&](const CalendarFolder &a, const CalendarFolder &b) {
                         const qsizetype ra =
                             rank.value(a.calendar->calendarIdentifier, order.size());
                         const qsizetype rb =
                             rank.value(b.calendar->calendarIdentifier, order.size());
                         return ra < rb;
                     });
    layout.defaultCalendarIdentifier =
        readLine(rootDir.filePath(QLatin1String(defaultCalendarFile)));
    return layout;
}

// The pointer refers to an element of this layout, so it is valid only while the layout lives and
// its calendar list is unchanged. An unknown identifier gives null.
const StoreLayout::CalendarFolder *StoreLayout::find(const QString &calendarIdentifier) const {
    for (const CalendarFolder &folder : calendars) {
        if (folder.calendar->calendarIdentifier == calendarIdentifier) return &folder;
    }
    return nullptr;
}

} // namespace tarvel
