// The helpers the store's queries, cache and writer share, and its log.

#include "platform/calendar/FolderStoreParts.h"

#include "platform/calendar/ical/IcalNesting.h"
#include "platform/calendar/ical/IcalText.h"
#include "platform/files/BoundedFile.h"

#include <QLoggingCategory>
#include <QUuid>

namespace tarvel {

Q_LOGGING_CATEGORY(lcStore, "tarvel.store")

namespace StoreParts {

StoreError error(StoreError::Code code, const QString &description) {
    return StoreError{code, description};
}

// What an edit of an item that went from its file since it was read answers.
StoreError goneError() {
    return error(StoreError::Code::notFound,
                 QStringLiteral("This item is no longer in the calendar."));
}

StoreError readOnlyError() {
    return error(StoreError::Code::readOnly, QStringLiteral("This calendar is read-only."));
}

// Accepts only ASCII letters, digits, '_', '.', '-' and '+', up to kMaxFileNameLength characters.
// With no slash the name stays inside its folder, and a leading dot is refused, which also rules
// out "." and "..". A UID such as "a@b" fails, so newItemPath makes up a name for it.
bool isSafeFileName(const QString &name) {
    if (name.isEmpty() || name.size() > kMaxFileNameLength || name.startsWith(u'.')) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '-' || u == '+';
        if (!ok) return false;
    }
    return true;
}

// For "home/work/ABC" and the calendar "home/work" the result is "ABC". The slash belongs to the
// prefix, so an item of "home/work2" does not match.
QString uidOf(const QString &identifier, const QString &calendarIdentifier) {
    const QString prefix = calendarIdentifier + u'/';
    return identifier.startsWith(prefix) ? identifier.mid(prefix.size()) : QString();
}

// Sets only the fields that differ, so saveEvent can tell an untouched event by isEmpty(). Timing
// goes as one unit: moving just the end also carries the start and the all-day flag.
IcalDocument::EventChanges changesBetween(const Event &edited, const Event &original) {
    IcalDocument::EventChanges changes;
    if (edited.title() != original.title()) changes.title = edited.title();
    if (edited.startDate() != original.startDate() || edited.endDate() != original.endDate() ||
        edited.isAllDay() != original.isAllDay())
        changes.timing =
            IcalDocument::Timing{edited.startDate(), edited.endDate(), edited.isAllDay()};
    if (edited.location() != original.location()) changes.location = edited.location();
    if (edited.notes() != original.notes()) changes.notes = edited.notes();
    if (edited.URL() != original.URL()) changes.url = edited.URL();
    return changes;
}

IcalDocument::Timing storedTiming(const Event &e) {
    return {e.startDate(), e.endDate(), e.isAllDay()};
}

// Upper-case hex digits and hyphens, 36 characters, so the result passes isSafeFileName and can
// name a file.
QString freshUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Every parse starts here, so no parser sees a file nested too deeply for it.
std::expected<QByteArray, StoreError> readItemFile(const QString &path) {
    auto bytes = BoundedFile::read(path, kMaxItemFileBytes);
    if (!bytes && bytes.error() == BoundedFile::Error::tooLarge)
        return std::unexpected(
            error(StoreError::Code::io, QStringLiteral("The calendar file is too large.")));
    if (!bytes)
        return std::unexpected(
            error(StoreError::Code::io, QStringLiteral("Could not read %1.").arg(path)));
    // Size, nesting and line count are checked on the raw bytes, because a check made after
    // parsing would come too late.
    if (IcalNesting::isTooDeep(*bytes))
        return std::unexpected(
            error(StoreError::Code::io, QStringLiteral("The calendar file nests too deeply.")));
    if (IcalText::physicalLines(*bytes) > kMaxItemFileLines)
        return std::unexpected(
            error(StoreError::Code::io, QStringLiteral("The calendar file has too many lines.")));
    return std::move(*bytes);
}

} // namespace StoreParts

} // namespace tarvel
