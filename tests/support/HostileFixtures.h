#pragma once

#include <QByteArray>
#include <QList>

namespace tarvel::test {

// Item files as a hostile invitation or sync peer may write them: rules whose expansion
// would run for minutes and a nesting that overflows a recursive parser, generated small,
// each with an event titled "Hostile"; and the files under fixtures/calendar/hostile, with
// ordinary events beside the hostile part. None has an occurrence in 2026.
struct HostileFixture {
    const char *name;
    QByteArray bytes;
    // The rules are refused: the event shows once, at 2024-01-01 00:00 UTC.
    bool showsStartOnly = false;
};

[[nodiscard]] QList<HostileFixture> hostileFixtures();

} // namespace tarvel::test
