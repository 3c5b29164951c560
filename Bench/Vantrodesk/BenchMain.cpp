// Benchmark entry: a headless application with private profile folders, so
// the benchmarks never touch the user's settings.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "../BenchReporters.h"
#include <benchmark/benchmark.h>

// Sets up the process environment, builds the Qt application and hands the command line to the
// shared benchmark runner. The environment comes first because QApplication picks its platform
// plugin while it is being constructed.
int main(int argc, char** argv)
{
    // A platform already named in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + "/vantro-bench-XXXXXX");
    QDir(home.path()).mkpath("runtime");
    // The XDG rules ask for a runtime directory that only its owner can use.
    QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    // Has to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tarnwick");
    QCoreApplication::setApplicationName("Vantrodesk-bench");
    return Bench_RunAll(argc, argv);
}
