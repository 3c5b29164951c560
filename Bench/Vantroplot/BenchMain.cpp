// The chart benchmarks' own main: one QApplication (offscreen when there is no display)
// made before any benchmark runs, so that fonts, images and the legend window work in
// every benchmark, whatever order they run in. Being defined here, this main is taken
// instead of the one in benchmark_main (a static library member is only linked when
// something still needs it).
#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
