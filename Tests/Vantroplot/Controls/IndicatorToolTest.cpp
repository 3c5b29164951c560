// The command-line tool vplot-indicators run as a program over the shared daily fixture:
// overlays switched on in a price chart window through their commands (their last
// values printed, the pane rendered without and with them), an unknown overlay named,
// and the shades window rendered with its bands. The pictures are checked by their
// properties: size, what changed between the two renderings, colours of the pens and
// bands.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#ifdef VANTRO_INDICATOR_TOOL

namespace IndicatorToolTest {

QString Fixture()
{
    return QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference/fixture_daily.csv"));
}

struct ToolRun
{
    int exitCode = -1;
    QString out, err;
};

ToolRun RunTool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral(VANTRO_INDICATOR_TOOL), args);
    ToolRun r;
    if (!tool.waitForFinished(240000))
        return r;
    r.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    r.out = QString::fromUtf8(tool.readAllStandardOutput());
    r.err = QString::fromUtf8(tool.readAllStandardError());
    return r;
}

int Count(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

TEST(IndicatorTool, RendersOverlaysOverThePricePane)
{
    QTemporaryDir dir;
    const ToolRun r = RunTool({QStringLiteral("--bars"), Fixture(), QStringLiteral("--overlay"),
                           QStringLiteral("BB,Ichimoku,TDemark,PIVOTS"), QStringLiteral("--png"), dir.path()});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The last values of the overlays the catalog knows, every unit present.
    for (const char* line : {"BB BB+ 1:", "Ichimoku KijunSen 1:", "TDemark BuySetup 1:"}) {
        const qsizetype at = r.out.indexOf(QLatin1String(line));
        ASSERT_GE(at, 0) << line << "\n" << qPrintable(r.out);
        const QString rest = r.out.mid(at, r.out.indexOf(QLatin1Char('\n'), at) - at);
        EXPECT_TRUE(rest.contains(QLatin1String(" 5:"))) << qPrintable(rest);
    }
    const QImage price(QDir(dir.path()).filePath(QStringLiteral("Price.png")));
    const QImage overlays(QDir(dir.path()).filePath(QStringLiteral("Overlays.png")));
    ASSERT_FALSE(price.isNull());
    ASSERT_FALSE(overlays.isNull());
    EXPECT_EQ(overlays.size(), QSize(1280, 720));
    EXPECT_EQ(price.size(), overlays.size());
    // The overlays drew over the pane: many pixels changed, among them the bands' pen
    // (0x00FF00, pure green) and the standard pivots' pen (0x0000FF, pure red).
    int changed = 0;
    for (int y = 0; y < price.height(); ++y)
        for (int x = 0; x < price.width(); ++x)
            changed += price.pixel(x, y) != overlays.pixel(x, y);
    EXPECT_GT(changed, 5000);
    auto exactly = [](QRgb colour) { return [colour](QRgb p) { return (p & 0xFFFFFF) == (colour & 0xFFFFFF); }; };
    EXPECT_GT(Count(overlays, exactly(qRgb(0, 255, 0))), Count(price, exactly(qRgb(0, 255, 0))) + 200);
    EXPECT_GT(Count(overlays, exactly(qRgb(255, 0, 0))), Count(price, exactly(qRgb(255, 0, 0))) + 100);
}

TEST(IndicatorTool, AnUnknownOverlayIsNamed)
{
    const ToolRun r = RunTool({QStringLiteral("--bars"), Fixture(), QStringLiteral("--overlay"), QStringLiteral("BB,Nope")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("unknown overlay \"Nope\""))) << qPrintable(r.err);
}

TEST(IndicatorTool, RendersTheShadesWindow)
{
    QTemporaryDir dir;
    const ToolRun r = RunTool({QStringLiteral("--bars"), Fixture(), QStringLiteral("--shades"), QStringLiteral("--png"),
                           dir.path()});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const qsizetype at = r.out.indexOf(QLatin1String("shades "));
    ASSERT_GE(at, 0) << qPrintable(r.out);
    EXPECT_GE(r.out.mid(at + 7).section(QLatin1Char('\n'), 0, 0).toInt(), 3);
    const QImage image(QDir(dir.path()).filePath(QStringLiteral("Shades.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1280, 720));
    // The bands' colours (0x00C0FF orange, 0xFFC000 azure) tint wide areas of the
    // shades window and of the price chart above it.
    const int orange = Count(image, [](QRgb p) { return qRed(p) > qGreen(p) + 10 && qGreen(p) > qBlue(p) + 10; });
    const int azure = Count(image, [](QRgb p) { return qBlue(p) > qGreen(p) + 10 && qGreen(p) > qRed(p) + 10; });
    EXPECT_GT(orange, 5000);
    EXPECT_GT(azure, 5000);
    // The shades window itself (the lower chart, below the price chart's 360 rows)
    // shows the bands over the bars' span.
    const QImage window = image.copy(0, 400, 1280, 300);
    EXPECT_GT(Count(window, [](QRgb p) { return qRed(p) > qGreen(p) + 10 && qGreen(p) > qBlue(p) + 10; }), 5000);
    EXPECT_GT(Count(window, [](QRgb p) { return qBlue(p) > qGreen(p) + 10 && qGreen(p) > qRed(p) + 10; }), 5000);
}

}   // namespace IndicatorToolTest

#endif
