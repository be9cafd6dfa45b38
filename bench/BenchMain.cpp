/*
 * Creates the Qt application object, a QApplication when TARVEL_BENCH_WIDGETS is defined, before
 * Google Benchmark reads the command line and runs. Arguments it doesn't recognise end the program
 * with 1.
 */
#ifdef TARVEL_BENCH_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
#ifdef TARVEL_BENCH_WIDGETS
    // Views are measured without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
