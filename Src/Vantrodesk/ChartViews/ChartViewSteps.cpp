/*
 * Plays a text file of steps on a chart view from a timer in the event loop. Each tick first
 * settles a pending wait or drawn step, then goes on to the next line. These two leave their state
 * in members and return, so the view can paint meanwhile. Other steps finish within their tick and
 * print ok or FAIL. A failed step does not stop the script.
 */
#include "ChartViewSteps.h"
#include "VantroFiles.h"

#include "ChartViewReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("chart step: %s\n", qPrintable(line));
    // Output to a pipe is buffered in blocks; without the flush an outside reader would see the
    // step late.
    std::fflush(stdout);
}

// How long a step waits on the outside before it says so: a hang guard only, since a
// wait ends as soon as its file comes, and a loaded machine's user turns take minutes.
constexpr qint64 kStepPatienceMs = 300000;

class StepRunner : public QObject
{
public:
    StepRunner(QWidget& view, ChartReportSource& source, std::function<bool(int)> command,
               ChartStepCommand chartCommand, ChartStepWhere where, QStringList steps)
        : QObject(&view), m_source(source), m_command(std::move(command)), m_chartCommand(std::move(chartCommand)),
          m_where(std::move(where)), m_steps(std::move(steps))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Next(); });
        m_timer.start();
    }

private:
    void Next()
    {
        if (!m_waitFor.isEmpty()) {
            if (!QFileInfo::exists(m_waitFor) && m_waited.elapsed() < kStepPatienceMs)
                return;
            Say(QFileInfo::exists(m_waitFor) ? QStringLiteral("ok wait ") + m_waitFor
                                             : QStringLiteral("FAIL wait %1: nothing came").arg(m_waitFor));
            m_waitFor.clear();
        }
        if (!m_drawnReport.isEmpty()) {
            // Replies come one record at a time: the boxes count once two looks agree.
            const qsizetype boxes = m_source.ReportFacts().boxes.size();
            // With looks of 0, 3, 5 and 5 boxes the fourth writes the report. Running out of time
            // writes it too.
            const bool drawn = boxes > 0 && boxes == m_boxesSeen;
            m_boxesSeen = boxes;
            if (!drawn && m_waited.elapsed() < kStepPatienceMs)
                return;
            ChartViews_WriteReport(m_drawnReport, m_source);
            Say(boxes > 0 ? QStringLiteral("ok drawn ") + m_drawnReport
                      : QStringLiteral("FAIL drawn %1: no box drawn").arg(m_drawnReport));
            m_drawnReport.clear();
        }
        while (m_next < m_steps.size()) {
            // The index moves on before the step runs, so after a wait the script resumes at the
            // following line. Trimming also drops the carriage return of CRLF files.
            const QString step = m_steps[m_next++].trimmed();
            if (step.isEmpty() || step.startsWith(u'#'))
                continue;
            const QString verb = step.section(u' ', 0, 0), arg = step.section(u' ', 1).trimmed();
            if (verb == u"wait") {
                m_waitFor = arg;
                m_waited.start();
                return;   // the next tick looks again
            }
            QString why;
            if (verb == u"drawn") {
                m_drawnReport = arg;
                m_boxesSeen = -1;
                m_waited.start();
                return;
            }
            if (verb == u"command") {
                bool number = false;
                const int id = arg.toInt(&number);
                if (!number || !m_command(id))
                    why = QStringLiteral("the view did not take it");
            } else if (verb == u"chart" || verb == u"label") {
                const QString markup = verb == u"label" ? arg.section(u' ', 0, -2) : QString();
                bool number = false;
                const int id = arg.section(u' ', -1).toInt(&number);
                if (!number || !m_chartCommand || !m_chartCommand(id, markup))
                    why = QStringLiteral("the chart did not take it");
            } else if (verb == u"where") {
                const QString markup = arg.section(u' ', 0, -2), file = arg.section(u' ', -1);
                // A missing callback counts as a label not drawn; the file is then not opened and
                // keeps what it held.
                const QPoint at = m_where ? m_where(markup) : QPoint();
                QFile f(file);
                if (at.isNull())
                    why = QStringLiteral("the label is not drawn");
                else if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                         f.write(QStringLiteral("%1 %2\n").arg(at.x()).arg(at.y()).toUtf8()) < 0)
                    why = QStringLiteral("cannot write ") + file;
            } else if (verb == u"report") {
                ChartViews_WriteReport(arg, m_source);
                // Without a valid chart the report text is empty, and so is the file; a missing
                // file has size 0 as well.
                if (!QFileInfo(arg).size())
                    why = QStringLiteral("no report written");
            } else {
                why = QStringLiteral("unknown step");
            }
            Say(why.isEmpty() ? QStringLiteral("ok ") + step : QStringLiteral("FAIL %1: %2").arg(step, why));
            // One step a tick: the view paints what a command changed before the next.
            if (m_next < m_steps.size())
                return;
        }
        Say(QStringLiteral("done"));
        // deleteLater() acts once control is back in the event loop; stopping the timer keeps
        // another tick from printing the end twice.
        m_timer.stop();
        deleteLater();
    }

    // Held by reference: the source must live as long as the runner uses it.
    ChartReportSource& m_source;
    std::function<bool(int)> m_command;
    ChartStepCommand m_chartCommand;
    ChartStepWhere m_where;
    QString m_drawnReport;
    qsizetype m_boxesSeen = -1;
    QStringList m_steps;
    qsizetype m_next = 0;
    QString m_waitFor;
    // One clock serves both wait and drawn, as at most one of them is pending.
    QElapsedTimer m_waited;
    QTimer m_timer;
};

} // namespace

void ChartViews_RunSteps(const QString& path, QWidget& view, ChartReportSource& source, std::function<bool(int)> command,
                         ChartStepCommand chartCommand, ChartStepWhere where)
{
    QString why;
    const std::optional<QByteArray> text = Vantro_ReadRegular(path, -1, why);
    if (!text) {
        Say(QStringLiteral("FAIL start: cannot read ") + path + QStringLiteral(": ") + why);
        // The end is announced here too, so a reader waiting for it is not left hanging.
        Say(QStringLiteral("done"));
        return;
    }
    // The view is the parent and deletes the runner if the script has not ended first.
    new StepRunner(view, source, std::move(command), std::move(chartCommand), std::move(where),
                   QString::fromUtf8(*text).split(u'\n'));
}
