// The chart benchmarks' own main: one QApplication (offscreen when there is no display)
// made before any benchmark runs, so that fonts, images and the legend window work in
// every benchmark, whatever order they run in.
#include <QApplication>
#include "../BenchReporters.h"
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Bench_RunAll(argc, argv);
}
