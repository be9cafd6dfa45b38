/*
 * Writes a tree of item files and small metadata files under a temporary folder, and builds the
 * iCalendar text to put in them. Files are written through writeBytes, which makes the folders it
 * needs, so the calls work in any order and even when the root was not created at the start. The
 * text builders touch no file: event makes a component, calendar wraps it, and writeItem stores
 * the result. The folder belongs to the object and is removed with it.
 */
#include "TempStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvel::test {

namespace {

// Replaces the whole file. If it cannot be opened, nothing is written or reported, and the callers
// still return the path.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QByteArray timeLine(const char *name, const QString &value) {
    // "VALUE=DATE:20240105" and "TZID=...:..." are parameters; a bare value follows ':'.
    const bool hasParameter = value.contains(u'=') && value.indexOf(u'=') < value.indexOf(u':');
    // In "TZID=Europe/Berlin:20240105T090000" the '=' at 4 comes before the ':' at 18, so the line
    // gets ';'. A value without '=' such as "20240105T090000Z" gets ':'.
    return QByteArray(name) + (hasParameter ? ";" : ":") + value.toUtf8() + "\r\n";
}

} // namespace

// m_dir is declared before m_root, so its path is ready here. The root is a subfolder, which lets
// it be absent while the temporary folder exists.
TempStore::TempStore(bool createRoot)
    : m_root(m_dir.path() + QStringLiteral("/calendars")) {
    if (createRoot) QDir().mkpath(m_root);
}

QString TempStore::addAccount(const QString &account, const QString &displayName,
                              const QStringList &addresses) {
    const QString path = m_root + u'/' + account;
    QDir().mkpath(path);
    if (!displayName.isEmpty())
        writeBytes(path + QStringLiteral("/displayname"), displayName.toUtf8() + '\n');
    if (!addresses.isEmpty())
        writeBytes(path + QStringLiteral("/addresses"), addresses.join(u'\n').toUtf8() + '\n');
    return path;
}

// Empty options write no file, but they do not remove one left by an earlier call for the same
// calendar.
QString TempStore::addCalendar(const QString &account, const QString &calendar,
                               const CalendarOptions &options) {
    const QString path = m_root + u'/' + account + u'/' + calendar;
    QDir().mkpath(path);
    if (!options.displayName.isEmpty())
        writeBytes(path + QStringLiteral("/displayname"), options.displayName.toUtf8() + '\n');
    if (!options.color.isEmpty())
        writeBytes(path + QStringLiteral("/color"), options.color.toUtf8() + '\n');
    if (options.readOnly) writeBytes(path + QStringLiteral("/read-only"), {});
    if (!options.type.isEmpty())
        writeBytes(path + QStringLiteral("/type"), options.type.toUtf8() + '\n');
    return path;
}

// Stands in for a default argument, which would need the nested type's member initialisers before
// TempStore is a complete class.
QString TempStore::addCalendar(const QString &account, const QString &calendar) {
    return addCalendar(account, calendar, CalendarOptions{});
}

QString TempStore::writeItem(const QString &calendarId, const QString &fileName,
                             const QByteArray &ics) {
    const QString path = m_root + u'/' + calendarId + u'/' + fileName;
    writeBytes(path, ics);
    return path;
}

QString TempStore::fixturePath(const QString &fixture) {
    return QStringLiteral(TARVEL_FIXTURES_DIR "/calendar/") + fixture;
}

QString TempStore::copyFixture(const QString &calendarId, const QString &fixture,
                               const QString &fileName) {
    QFile source(fixturePath(fixture));
    // An empty path tells the caller that the fixture could not be read; nothing is written then.
    if (!source.open(QIODevice::ReadOnly)) return {};
    // Without a file name the fixture's own folder is kept: "hostile/a.ics" lands in a "hostile"
    // subfolder of the calendar.
    return writeItem(calendarId, fileName.isEmpty() ? fixture : fileName, source.readAll());
}

void TempStore::setOrder(const QStringList &calendarIds) {
    writeBytes(m_root + QStringLiteral("/order"), calendarIds.join(u'\n').toUtf8() + '\n');
}

void TempStore::setDefaultCalendar(const QString &calendarId) {
    writeBytes(m_root + QStringLiteral("/default-calendar"), calendarId.toUtf8() + '\n');
}

QString TempStore::writeFile(const QString &relativePath, const QByteArray &bytes) {
    const QString path = m_root + u'/' + relativePath;
    writeBytes(path, bytes);
    return path;
}

// The components must end with a line break, because END:VCALENDAR follows directly.
QByteArray TempStore::calendar(const QByteArray &components) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarvel tests//EN\r\n" + components +
           "END:VCALENDAR\r\n";
}

QByteArray TempStore::event(const QString &uid, const QString &summary, const QString &start,
                            const QString &end, const QByteArray &extraLines) {
    QByteArray text = "BEGIN:VEVENT\r\nUID:" + uid.toUtf8() + "\r\nDTSTAMP:20240101T000000Z\r\n";
    // A null summary leaves the line out, while an empty one that is not null writes a bare
    // "SUMMARY:". The text is not escaped, so commas and semicolons must come in their iCalendar
    // form.
    if (!summary.isNull()) text += "SUMMARY:" + summary.toUtf8() + "\r\n";
    text += timeLine("DTSTART", start);
    if (!end.isEmpty()) text += timeLine("DTEND", end);
    // Inserted as given: each extra line must bring its own CRLF, or END:VEVENT would join the
    // last one.
    text += extraLines;
    text += "END:VEVENT\r\n";
    return text;
}

QStringList titlesAndStarts(const QList<EventPtr> &events) {
    QStringList list;
    for (const EventPtr &e : events)
        list.append(e->title() + u'@' + e->startDate().toUTC().toString(Qt::ISODate));
    // Sorting as text makes the answer independent of the order of the events; duplicates stay, so
    // an event returned twice shows.
    list.sort();
    return list;
}

} // namespace tarvel::test
