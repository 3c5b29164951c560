// Cold start to first paint: the real program (without a workspace, on the
// sample, and on the built sample with its first price chart opened) next to a
// bare main window, each a fresh process. An iteration's time runs from the
// launch to the line the process prints at the paint (so it includes loading
// the libraries); the process's own figure from the start of main is a counter.
// Each program iteration also starts the bare window, so `per_bare` compares the
// two under the same load.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Launch {
    bool ok = false;
    double toLineMs = 0;   // launch to the marker line
    double ownMs = 0;      // the figure on that line (from the start of main)
};

// Starts the program and waits for the line beginning with `marker`, then for a clean exit.
Launch RunOnce(const QProcessEnvironment& env, const QString& program, const QStringList& arguments,
               const QByteArray& marker)
{
    Launch result;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray out;
    int at = -1;
    while (at < 0 && clock.elapsed() < 30000) {
        if (!process.waitForReadyRead(30000))
            break;
        out += process.readAllStandardOutput();
        at = out.indexOf(marker);
        if (at >= 0 && out.indexOf('\n', at) < 0)
            at = -1;   // the line is not whole yet
    }
    result.toLineMs = double(clock.nsecsElapsed()) / 1e6;
    if (at < 0 || !process.waitForFinished(30000) || process.exitCode() != 0)
        return result;
    result.ownMs = out.mid(at + marker.size()).split(' ').value(0).toDouble();
    result.ok = true;
    return result;
}

QProcessEnvironment Environment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VANTRODESK_TRACE_STARTUP", "1");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    return env;
}

// `marker` is the line that ends the timing; with `withBare` the bare window runs
// beside every iteration (untimed) as the yardstick.
void RunToPaint(benchmark::State& state, const QProcessEnvironment& env, const QString& program,
                const QStringList& arguments, const QByteArray& marker, const char* counter, bool withBare)
{
    const QProcessEnvironment bareEnv = [&] {
        QProcessEnvironment e = env;
        e.remove("VANTRODESK_OPEN_CHART");
        return e;
    }();
    double ownMs = 0, totalMs = 0, bareMs = 0, bareOwnMs = 0;
    for (auto _ : state) {
        if (withBare) {
            const Launch bare = RunOnce(bareEnv, QStringLiteral(VANTRO_BARE), {}, "first paint ");
            if (!bare.ok) {
                state.SkipWithError("the bare window did not start and quit cleanly");
                return;
            }
            bareMs += bare.toLineMs;
            bareOwnMs += bare.ownMs;
        }
        const Launch run = RunOnce(env, program, arguments, marker);
        if (!run.ok) {
            state.SkipWithError("the program did not reach its paint and quit cleanly");
            return;
        }
        state.SetIterationTime(run.toLineMs / 1e3);
        totalMs += run.toLineMs;
        ownMs += run.ownMs;
    }
    const double n = double(state.iterations());
    state.counters[counter] = benchmark::Counter(ownMs / n);
    if (withBare && bareMs > 0) {
        state.counters["bare_ms"] = benchmark::Counter(bareMs / n);
        state.counters["per_bare"] = benchmark::Counter(totalMs / bareMs);
        state.counters["in_main_per_bare"] = benchmark::Counter(bareOwnMs > 0 ? ownMs / bareOwnMs : 0);
    }
}

void BM_StartBareMainWindow(benchmark::State& state)
{
    QTemporaryDir home;
    RunToPaint(state, Environment(home), QStringLiteral(VANTRO_BARE), {}, "first paint ", "first_paint_ms", false);
}

void BM_StartVantrodesk(benchmark::State& state)
{
    QTemporaryDir home;
    RunToPaint(state, Environment(home), QStringLiteral(VANTRO_PROGRAM), {}, "first paint ", "first_paint_ms", true);
}

void BM_StartVantrodeskOnSample(benchmark::State& state)
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString copy = dir.filePath("Sample.Vdeskws");
    QFile::copy(QStringLiteral(VANTRO_SAMPLE), copy);
    RunToPaint(state, Environment(home), QStringLiteral(VANTRO_PROGRAM), {copy}, "first paint ", "first_paint_ms",
               true);
}

// The built sample (workspace, product store, personal store, advisor map) copied
// once; its first price chart opened at start as a double-click does, timed to the
// chart's first paint that drew its bars.
void BM_StartSampleToChartPaint(benchmark::State& state)
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QDir from(QStringLiteral(VANTRO_BUILT_SAMPLE));
    const auto copyTree = [](const QString& source, const QString& target, const auto& self) -> void {
        QDir().mkpath(target);
        for (const QFileInfo& entry : QDir(source).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString to = target + QLatin1Char('/') + entry.fileName();
            if (entry.isDir())
                self(entry.filePath(), to, self);
            else
                QFile::copy(entry.filePath(), to);
        }
    };
    copyTree(from.path(), dir.path(), copyTree);
    QProcessEnvironment env = Environment(home);
    env.insert("VANTRODESK_OPEN_CHART", "1");
    RunToPaint(state, env, QStringLiteral(VANTRO_PROGRAM), {dir.filePath("SampleWorkspace.Vdeskws")}, "chart paint ",
               "chart_paint_ms", true);
}

} // namespace

BENCHMARK(BM_StartBareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartVantrodesk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartVantrodeskOnSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartSampleToChartPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
