// Cold start to first paint: the real program (without a workspace and on the
// sample) next to a bare main window, each a fresh process timed from start to
// exit, with the first-paint time the process itself reports as a counter.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void RunToFirstPaint(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VANTRODESK_TRACE_STARTUP", "1");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    double paintMs = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not start and quit cleanly");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        const QByteArray out = process.readAllStandardOutput();
        const int at = out.indexOf("first paint ");
        if (at >= 0)
            paintMs += out.mid(at + 12).split(' ').value(0).toDouble();
    }
    state.counters["first_paint_ms"] = benchmark::Counter(paintMs / double(state.iterations()));
}

void BM_StartBareMainWindow(benchmark::State& state)
{
    RunToFirstPaint(state, QStringLiteral(VANTRO_BARE), {});
}

void BM_StartVantrodesk(benchmark::State& state)
{
    RunToFirstPaint(state, QStringLiteral(VANTRO_PROGRAM), {});
}

void BM_StartVantrodeskOnSample(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("Sample.Vdeskws");
    QFile::copy(QStringLiteral(VANTRO_SAMPLE), copy);
    RunToFirstPaint(state, QStringLiteral(VANTRO_PROGRAM), {copy});
}

} // namespace

BENCHMARK(BM_StartBareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartVantrodesk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartVantrodeskOnSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
