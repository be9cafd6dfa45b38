// The libFuzzer entry point of one target (TARVEL_FUZZ_TARGET names its body). An input
// fails when the body reports an unsound result, when a sanitizer objects, or when it takes
// more than its CPU time budget.

#include "FuzzTargets.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// No input may cost a release build more than 100 ms. Sanitizers and coverage make this
// build about three times slower (one file of ten thousand occurrences: 90 ms released,
// 277 ms here), so that is what it allows. Counted in CPU time of the whole process, so
// machine load does not stretch it and work handed to other threads counts.
constexpr std::int64_t kReleaseBudgetNs = 100'000'000;
constexpr std::int64_t kInstrumentationFactor = 3;
constexpr std::int64_t kBudgetNs = kReleaseBudgetNs * kInstrumentationFactor;

std::int64_t cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    // Warnings about broken input are expected by the thousand.
    qInstallMessageHandler(quiet);
    // First use loads zones, ICU data and patterns: not the cost of any one input.
    (void)tarvel::fuzz::TARVEL_FUZZ_TARGET(QByteArrayView());
    static constexpr char kSample[] = "BEGIN:VCALENDAR\r\n\0Lunch tue 12:30\0zoom.us/j/1";
    (void)tarvel::fuzz::TARVEL_FUZZ_TARGET(QByteArrayView(kSample, sizeof kSample - 1));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::int64_t before = cpuNs();
    const tarvel::fuzz::Failure failure =
        tarvel::fuzz::TARVEL_FUZZ_TARGET(QByteArrayView(data, qsizetype(size)));
    const std::int64_t spent = cpuNs() - before;
    QCoreApplication::processEvents();
    if (failure) {
        std::fprintf(stderr, "unsound result: %s\n", failure->c_str());
        std::abort();
    }
    if (spent > kBudgetNs) {
        std::fprintf(stderr, "over budget: the input took %lld ms of CPU time\n",
                     static_cast<long long>(spent / 1'000'000));
        std::abort();
    }
    return 0;
}
