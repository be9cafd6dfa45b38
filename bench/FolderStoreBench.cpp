/*
 * Times loading, querying, refreshing and parsing of calendar folders kept as .ics files. The
 * benchmarks fall into two groups. Some read one generated store on disk, which is created on
 * first use; of these the query, change and reminder benchmarks also share one FolderStore, so
 * that its contents are already in memory. The others build their own iCalendar text, which is
 * parsed directly or written to a temporary folder and loaded afresh each round. Order matters at
 * the end, where the peak memory of the whole process is reported.
 */
#include "GeneratedStoreSupport.h"

#include "platform/calendar/FolderStore.h"
#include "platform/calendar/ical/IcalItem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace tarvel {
namespace {

bench::GeneratedStore &generated() {
    // Created on the first call and kept until the program exits, so the cost of writing the store
    // is paid once. Callers fetch it before their timed loop.
    static const std::unique_ptr<bench::GeneratedStore> store = bench::generateStore();
    return *store;
}

// What /proc says of this process's memory: VmRSS now, VmHWM at its peak.
double megabytes(const std::string &field = "VmRSS:") {
    // A line such as "VmRSS:   204800 kB" gives 200: stod skips the leading blanks and stops at
    // the unit, and kilobytes are divided by 1024.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
    }
    // Also the result where /proc cannot be read, so a counter of 0 means unknown.
    return 0;
}

double residentMegabytes() {
    return megabytes();
}

void FirstLoad(benchmark::State &state) {
    bench::GeneratedStore &g = generated();
    // Taken after the store is generated, so that store_MB leaves out what generating it used.
    double before = residentMegabytes();
    double grown = 0;
    for (auto _ : state) {
        FolderStore store(g.root, g.zone);
        benchmark::DoNotOptimize(store.calendars(EntityType::event));
        // Read while the store is still alive. Each round overwrites the last, so the counter
        // shows the growth since before the first round.
        grown = residentMegabytes() - before;
    }
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["store_MB"] = grown;
}
BENCHMARK(FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor for a first load: every item file found and read once, nothing parsed.
void ReadEveryFile(benchmark::State &state) {
    bench::GeneratedStore &g = generated();
    qint64 bytes = 0;
    qsizetype files = 0;
    for (auto _ : state) {
        // Reset each round, so the counters describe one pass over the folder and not the sum of
        // them all.
        bytes = 0;
        files = 0;
        QDirIterator it(g.root, {QStringLiteral("*.ics")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened adds to neither total.
            if (!file.open(QIODevice::ReadOnly)) continue;
            bytes += file.readAll().size();
            ++files;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = double(files);
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Iterations(5);

FolderStore &warmStore() {
    bench::GeneratedStore &g = generated();
    // The generated store is fetched first and so is destroyed last, which keeps its folder in
    // place for as long as this store lives.
    static FolderStore store(g.root, g.zone);
    return store;
}

void warmQuery(benchmark::State &state, const QDateTime &from, const QDateTime &to) {
    FolderStore &store = warmStore();
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<EventPtr> events = store.events(from, to);
        count = events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["occurrences"] = double(count);
}

void WarmQuery366Days(benchmark::State &state) {
    const QDateTime from = generated().anchor;
    warmQuery(state, from, from.addDays(366));
}
BENCHMARK(WarmQuery366Days)->Unit(benchmark::kMillisecond);

void WarmQueryThreeYears(benchmark::State &state) {
    // From a year before the anchor to two years after it, the whole span the generated events are
    // spread over.
    const QDateTime from = generated().anchor.addYears(-1);
    warmQuery(state, from, from.addYears(3));
}
BENCHMARK(WarmQueryThreeYears)->Unit(benchmark::kMillisecond);

void OneChangedFile(benchmark::State &state) {
    FolderStore &store = warmStore();
    bench::GeneratedStore &g = generated();
    QFile file(g.sampleItemPath);
    file.open(QIODevice::ReadOnly);
    const QByteArray original = file.readAll();
    file.close();
    int round = 0;
    for (auto _ : state) {
        // Rewriting the file is left out of the time; only the reload of its calendar is measured.
        state.PauseTiming();
        // Each round starts from the original text, since the replaced summary would no longer
        // match. The rising number makes every round's content new.
        QByteArray changed = original;
        changed.replace("SUMMARY:Generated event", "SUMMARY:Edited " + QByteArray::number(++round));
        QFile out(g.sampleItemPath);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(changed);
        // Closed before the timing resumes, so that the buffered bytes are on file when the
        // calendar is reloaded.
        out.close();
        state.ResumeTiming();
        store.reloadCalendar(g.sampleCalendarIdentifier);
    }
}
BENCHMARK(OneChangedFile)->Unit(benchmark::kMillisecond);

void FullRescanNothingChanged(benchmark::State &state) {
    // Nothing is written between rounds, so each call finds the folders as the one before left
    // them.
    FolderStore &store = warmStore();
    for (auto _ : state)
        store.refreshSourcesIfNecessary();
}
BENCHMARK(FullRescanNothingChanged)->Unit(benchmark::kMillisecond);

void ReminderFetch(benchmark::State &state) {
    FolderStore &store = warmStore();
    const QDateTime from = generated().anchor;
    const ReminderPredicate due{ReminderPredicate::Kind::incomplete, from, from.addDays(366)};
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<ReminderPtr> reminders = store.reminders(due);
        count = reminders.size();
        benchmark::DoNotOptimize(reminders.data());
    }
    state.counters["reminders"] = double(count);
}
BENCHMARK(ReminderFetch)->Unit(benchmark::kMillisecond);

// One file defining as many zones as it has items, each item in a zone of its own, as
// Exchange writes zones it cannot match: the cost of a file grows with its size alone.
void ParseFileOfManyZones(benchmark::State &state) {
    // Item i names zone i, so no two items share a definition. 5000 zones make about ten times the
    // text of 500, and a time well beyond ten times as long would show a cost that grows faster
    // than the size.
    const int zones = int(state.range(0));
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:Microsoft Exchange Server 2010\r\n";
    for (int i = 0; i < zones; ++i)
        text += "BEGIN:VTIMEZONE\r\nTZID:Customized Time Zone " + QByteArray::number(i) +
                "\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nTZOFFSETFROM:+0100\r\n"
                "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    for (int i = 0; i < zones; ++i)
        text += "BEGIN:VEVENT\r\nUID:z" + QByteArray::number(i) +
                "\r\nDTSTAMP:20261101T000000Z\r\nDTSTART;TZID=Customized Time Zone " +
                QByteArray::number(i) + ":20261201T090000\r\nSUMMARY:Zoned\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    const IcalItem::Context context{
        QStringLiteral("work/main"), nullptr, {}, QTimeZone("Europe/Berlin"),
        QStringLiteral("zones.ics"), {}};
    for (auto _ : state) {
        const auto item = IcalItem::parse(text, context);
        benchmark::DoNotOptimize(item);
    }
    state.counters["zones"] = zones;
}
BENCHMARK(ParseFileOfManyZones)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A store of item files written by `files`, read and queried afresh each round.
void loadAndQuery(benchmark::State &state, const QList<QByteArray> &files) {
    // The folder lasts for this call only. Writing the files comes before the loop and is not
    // timed.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/work/main");
    QDir().mkpath(folder);
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile file(folder + QStringLiteral("/%1.ics").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(files[i]);
    }
    const QTimeZone zone("Europe/Berlin");
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), zone);
    qsizetype count = 0;
    for (auto _ : state) {
        // Built anew inside the loop, so that each round reads the files again instead of using
        // what an earlier store holds.
        const FolderStore store(dir.path(), zone);
        count = store.events(from, from.addYears(3)).size();
    }
    state.counters["occurrences"] = double(count);
}

QByteArray calendarOf(const QByteArray &events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarvel bench//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

// The extra lines must each end in CRLF, as END:VEVENT follows directly; an empty array adds none.
// The event starts on Monday 5 January 2026, inside the window that loadAndQuery asks for.
QByteArray eventOf(int uid, const QByteArray &lines) {
    return "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(uid) +
           "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20260105T090000Z\r\n"
           "DTEND:20260105T100000Z\r\nSUMMARY:Planning\r\n" +
           lines + "END:VEVENT\r\n";
}

// One description of megabytes on one unfolded line, as a careless exporter writes it.
void LongUnfoldedLine(benchmark::State &state) {
    // The repeated text is 23 bytes, so the line is about 4.6 MB. Its escaped commas give the
    // parser something to unescape all along it.
    loadAndQuery(state,
                 {calendarOf(eventOf(
                     0, "DESCRIPTION:" + QByteArray("Notes of the session\\, ").repeated(200'000) +
                            "\r\n"))});
}
BENCHMARK(LongUnfoldedLine)->Unit(benchmark::kMillisecond)->Iterations(3);

// Counted series libical expands, walked to their ends at load: a hundred files, each a
// series of the first Monday of the month for forty years.
void CountedSeries(benchmark::State &state) {
    // 480 monthly occurrences run for forty years, but the three-year query covers 36 of each
    // series, 3,600 in all.
    QList<QByteArray> files;
    for (int i = 0; i < 100; ++i)
        files.append(calendarOf(eventOf(i, "RRULE:FREQ=MONTHLY;BYDAY=1MO;COUNT=480\r\n")));
    loadAndQuery(state, files);
}
BENCHMARK(CountedSeries)->Unit(benchmark::kMillisecond)->Iterations(5);

// A folder of files of a hundred thousand lines each, read on every core: what libical's
// trees of them cost at once. Last, as the process's peak is reported.
void ManyLargeFiles(benchmark::State &state) {
    // Each file holds 1.7 MB of category lines, about 109 MB for the 64. The texts stay in this
    // list during the load and so count towards the peak.
    QList<QByteArray> files;
    for (int i = 0; i < 64; ++i)
        files.append(calendarOf(eventOf(i, QByteArray("CATEGORIES:Work\r\n").repeated(100'000))));
    loadAndQuery(state, files);
    // VmHWM never falls, so the figure includes whatever ran earlier in the process.
    state.counters["peak_MB"] = megabytes("VmHWM:");
}
BENCHMARK(ManyLargeFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace tarvel
