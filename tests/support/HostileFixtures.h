#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <string>

namespace tarvel::test {

// Item files as a hostile invitation or sync peer may write them, generated small: rules
// whose expansion would run for minutes and a nesting that overflows a recursive parser.
// Each holds an event titled "Hostile"; none has an occurrence after 2024.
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
