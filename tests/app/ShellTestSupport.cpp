/*
 * Builds the shell harness over temporary folders and lets tests run the event loop for a set
 * time. An added event is written as an .ics file and then picked up by refreshing the folder
 * store, so it takes the way of a file on disk.
 */
#include "ShellTestSupport.h"

#include "PanelTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>

namespace tarvel::test {

// The comma expression for `eventStore` runs addCalendar first and then yields the root, so the
// calendar exists before the store is built on it.
ShellHarness::ShellHarness()
    : defaults(dir.filePath(QStringLiteral("config/tarvel/defaults.json")))
    , settings(defaults)
    , clock(berlin(2026, 3, 10, 9, 0))
    , calendar(QTimeZone("Europe/Berlin"), Qt::Monday, QStringLiteral("en_US"))
    , eventStore((folders.addCalendar(QStringLiteral("acct"), QStringLiteral("work"),
                                      {.displayName = QStringLiteral("Work"),
                                       .color = QStringLiteral("#3366CC"),
                                       .readOnly = false,
                                       .type = {}}),
                  folders.root()),
                 QTimeZone("Europe/Berlin")) {}

void ShellHarness::addEvent(const QString &uid, const QString &title, const QDateTime &start,
                            int minutes, const QByteArray &extraLines) {
    // Times are written in UTC: 09:00 in Berlin on 10 March 2026 becomes 20260310T080000Z.
    const auto utc = [](const QDateTime &t) {
        return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    folders.writeItem(QString::fromLatin1(kCalendar), uid + QStringLiteral(".ics"),
                      TempStore::calendar(TempStore::event(
                          uid, title, utc(start), utc(start.addSecs(minutes * 60)), extraLines)));
    eventStore.refreshSourcesIfNecessary();
}

void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace tarvel::test
