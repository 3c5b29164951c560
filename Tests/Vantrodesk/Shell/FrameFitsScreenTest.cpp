// The main window started on screens of several sizes: it opens wholly inside the
// screen's work area, title and status bar in view, at its own start size where that
// fits. Each screen is a child run of this program with the offscreen screen set to
// that size; the child reports what the window system placed, this side checks it.
// Maximized by the window system, which here (as some window managers do) resizes it
// before it tells the new state, closed so and started again: it opens maximized, and
// made normal it goes back where the user had put it, not to a mix of that place and
// the maximized size.
#include "ShellFixture.h"
#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <cstdio>
#include <ostream>

using namespace ShellTest;

// Shown as x,y WxH where a check of a geometry fails.
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

class FrameFitsScreenChild : public ShellFixture
{
};

void Report(const char* what, const QRect& r)
{
    std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height());
}

// Started by FrameFitsScreen with VANTRO_TEST_SCREEN set: the program as it opens.
TEST_F(FrameFitsScreenChild, DISABLED_Report)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    ASSERT_SOON_TRUE(frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed());
    Pump();
    const QStatusBar* status = frame->statusBar();
    ASSERT_TRUE(status && status->isVisible());
    Report("area", frame->screen()->availableGeometry());
    Report("frame", frame->frameGeometry());
    Report("client", frame->geometry());
    Report("status", QRect(status->mapToGlobal(QPoint(0, 0)), status->size()));
    std::printf("end\n");
    std::fflush(stdout);
}

struct Screen {
    const char* name;
    int width, height;
};

void PrintTo(const Screen& s, std::ostream* os)
{
    *os << s.name << ' ' << s.width << 'x' << s.height;
}

class FrameFitsScreen : public ::testing::TestWithParam<Screen>
{
protected:
    static QRect Read(const QByteArray& out, const char* what)
    {
        const QRegularExpression line(QStringLiteral("(?m)^%1 (-?\\d+) (-?\\d+) (\\d+) (\\d+)$").arg(QLatin1String(what)));
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(out));
        if (!m.hasMatch())
            return {};
        return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
};

TEST_P(FrameFitsScreen, OpensInsideTheScreen)
{
    const Screen screen = GetParam();
    QProcess child;
    ASSERT_TRUE(VantroTest::StartChildTest(child, "FrameFitsScreenChild.DISABLED_Report",
                                           {{"QT_QPA_PLATFORM", "offscreen"},
                                            {"VANTRO_TEST_SCREEN", QStringLiteral("%1x%2").arg(screen.width).arg(screen.height)}}));
    QByteArray out;
    const bool reported = VantroTest::ReadUntil(child, out, "end\n");
    ASSERT_TRUE(child.waitForFinished(60000));
    out += child.readAllStandardOutput();
    ASSERT_TRUE(reported) << out.toStdString() << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();

    const QRect area = Read(out, "area"), frame = Read(out, "frame"), client = Read(out, "client"),
                status = Read(out, "status");
    ASSERT_EQ(area, QRect(0, 0, screen.width, screen.height)) << out.toStdString();
    EXPECT_TRUE(area.contains(frame)) << out.toStdString();
    EXPECT_TRUE(area.contains(status)) << out.toStdString();
    // Where the start size fits, it is kept; else the frame takes the screen's whole
    // width or height, not less.
    EXPECT_EQ(client.width(), std::min(1200, area.width() - (frame.width() - client.width()))) << out.toStdString();
    EXPECT_EQ(client.height(), std::min(800, area.height() - (frame.height() - client.height()))) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameFitsScreen,
                         ::testing::Values(Screen{"FullHD", 1920, 1080}, Screen{"SameAsStartSize", 1200, 800},
                                           Screen{"XGA", 1024, 768}, Screen{"Narrow", 800, 1000}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

class FramePlacement : public ShellFixture
{
protected:
    CMainFrame* ShownFrame()
    {
        CMainFrame* frame = app->MainFrame();
        EXPECT_SOON_TRUE(frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed());
        Pump();
        return frame;
    }
};

TEST_F(FramePlacement, MaximizedAndClosedComesBackWhereTheUserPutIt)
{
    Start();
    CMainFrame* frame = ShownFrame();
    // Moved and sized by the user through the window system, away from the screen's corner.
    const QRect placed(100, 120, 600, 400);
    frame->windowHandle()->setGeometry(placed);
    ASSERT_SOON_EQ(frame->geometry(), placed);
    frame->windowHandle()->setWindowState(Qt::WindowMaximized);
    ASSERT_SOON_TRUE(frame->isMaximized());
    ASSERT_SOON_TRUE(frame->geometry() != placed);
    Pump();
    ASSERT_TRUE(Exit());
    app->ExitInstance();
    app.reset();

    Start();
    frame = ShownFrame();
    EXPECT_SOON_TRUE(frame->isMaximized());
    frame->windowHandle()->setWindowState(Qt::WindowNoState);
    EXPECT_SOON_TRUE(!frame->isMaximized());
    EXPECT_SOON_EQ(frame->geometry(), placed);
}

} // namespace
