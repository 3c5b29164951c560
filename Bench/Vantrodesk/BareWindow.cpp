// The yardstick for start-up: a bare main window timed the way the program
// times itself (VANTRODESK_TRACE_STARTUP=1 prints the first paint and quits).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace {
class Window : public QMainWindow
{
public:
    explicit Window(QElapsedTimer& clock) : m_clock(clock) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            if (qEnvironmentVariableIntValue("VANTRODESK_TRACE_STARTUP") == 1)
                QTimer::singleShot(0, this, [this] {
                    std::printf("first paint %.1f ms\n", double(m_clock.nsecsElapsed()) / 1e6);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
        }
        return QMainWindow::event(e);
    }

private:
    QElapsedTimer& m_clock;
    bool m_painted = false;
};
} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    Window window(clock);
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
