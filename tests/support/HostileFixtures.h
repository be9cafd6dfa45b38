#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <string>

namespace tarvel::test {

// Item files as a hostile invitation or sync peer may write them: rules whose expansion
// would run for minutes and a nesting that overflows a recursive parser, generated small,
// each with an event titled "Hostile"; and the files under fixtures/calendar/hostile, with
// ordinary events beside the hostile part. No "Hostile" event occurs in December 2026, and
// no event at all after 2026, so that none stands in the status item on the day a test runs.
struct HostileFixture {
    const char *name;
    QByteArray bytes;
    // The rules are refused: the event shows once, at 2024-01-01 00:00 UTC.
    bool showsStartOnly = false;
};

[[nodiscard]] QList<HostileFixture> hostileFixtures();

// The hostile files kept as they arrived, each beside ordinary events of its own: their
// names under the calendar fixtures ("hostile/<name>.ics"), for TempStore::copyFixture.
[[nodiscard]] QStringList hostileFixtureFiles();
// A test name for one of them: the file's name without its suffix.
[[nodiscard]] std::string hostileFixtureFileTestName(const QString &file);

} // namespace tarvel::test
