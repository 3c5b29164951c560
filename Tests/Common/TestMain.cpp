// Test entry point shared by every test executable: a headless QApplication,
// private profile, cache and runtime folders, so that no test touches the user's files,
// and fonts pinned to DejaVu, so that no result changes with the fonts installed; the
// offscreen screen is pinned as well, so windows that fit themselves to it lay out alike.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Points fontconfig at the tests' own configuration (fonts.conf beside this file): only
// the DejaVu faces, whatever family is asked for. Must run before the first font is used.
bool PinFonts(const QString& home)
{
    QString dejavu;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
        if (QFile::exists(QString::fromLatin1(dir) + "/DejaVuSans.ttf")) {
            dejavu = QString::fromLatin1(dir);
            break;
        }
    }
    QFile in(QStringLiteral(VANTRO_TEST_FONTS_CONF));
    if (dejavu.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tests need DejaVuSans.ttf (fonts-dejavu-core) and %s\n", VANTRO_TEST_FONTS_CONF);
        return false;
    }
    QString conf = QString::fromUtf8(in.readAll());
    conf.replace("@DEJAVU_DIR@", dejavu).replace("@CACHE_DIR@", home + "/fontconfig");
    QFile out(home + "/fonts.conf");
    if (!out.open(QIODevice::WriteOnly) || out.write(conf.toUtf8()) < 0)
        return false;
    qputenv("FONTCONFIG_FILE", out.fileName().toUtf8());
    return true;
}

// The offscreen platform's one screen: 1920x1080 at 96 dpi, or the size VANTRO_TEST_SCREEN
// gives ("1200x800"; a child test started to try another screen). Only the bare
// "offscreen" platform is configured; a display or a platform with options is left alone.
bool PinScreen(const QString& home)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return true;
    int width = 1920, height = 1080;
    const QByteArray asked = qgetenv("VANTRO_TEST_SCREEN");
    if (!asked.isEmpty() && std::sscanf(asked.constData(), "%dx%d", &width, &height) != 2)
        return false;
    const QString config = QStringLiteral(
        "{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, \"screens\": [{\"name\": \"\", "
        "\"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
        .arg(width).arg(height);
    QFile out(home + "/screen.json");
    if (!out.open(QIODevice::WriteOnly) || out.write(config.toUtf8()) < 0)
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + out.fileName().toUtf8());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home(QDir::tempPath() + "/vantro-test-XXXXXX");
    if (!home.isValid())
        return 2;
    QDir(home.path()).mkpath("runtime");
    QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    if (!PinFonts(home.path()) || !PinScreen(home.path()))
        return 2;

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tarnwick");
    QCoreApplication::setApplicationName("Vantrodesk-tests");
    // A platform that bypasses fontconfig would leave the fonts unpinned: refuse to run.
    if (QFontInfo(QFont(QStringLiteral("Arial"))).family() != QLatin1String("DejaVu Sans")) {
        std::fprintf(stderr, "fonts not pinned: \"Arial\" resolves to %s\n",
                     qPrintable(QFontInfo(QFont(QStringLiteral("Arial"))).family()));
        return 2;
    }
    return RUN_ALL_TESTS();
}
