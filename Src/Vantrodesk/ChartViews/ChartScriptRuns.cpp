/*
 * Runs advisor scripts on a chart view's stack and decides when they may run again. A user command
 * checks and reads the file in start, which keeps the text; launch hands that text to the script
 * thread, and ReRun launches the same text without reading the file again. The end callback
 * updates the run count, reports a failure and serves a re-run that was asked for meanwhile.
 * Recalculation notices are collected by NoteRecalc and turned into a re-run by AfterPaint, while
 * m_quiet keeps a script's own changes from starting it again.
 */
#include "ChartScriptRuns.h"
#include "VantroFiles.h"

#include "Vantroscript.h"
#include "VantrodeskCodes.h"
#include "WSScriptMaps.h"
#include "WSOutput.h"
#include "WSWorkspace.h"

#include "Controls/GraphCStack.h"

#include "Qelpevent.h"

#include <QFile>
#include <QMetaObject>
#include <utility>

namespace {
constexpr qint64 kScriptLimit = 200000;

// The mapped-script rule for a chart script: a refusal names the path and points
// to the Python Experts pane.
void ThrowIfRefused(const QString& file, const QString& module)
{
    // An empty answer lets the file pass. Anything else ends in a throw, so callers must be inside
    // a Qelpevent_Guard.
    const QString refusal = WS_ScriptFileRefusal(file, WSScriptUse::Chart);
    if (!refusal.isEmpty())
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .SetFParam(QStringLiteral("strScriptPath"), file)
            .Message(QStringLiteral("Script run refused: %1").arg(refusal))
            .Advice(WS_ScriptRefusalAdvice())
            .Throw();
}
} // namespace

ChartScriptRuns::ChartScriptRuns(GraphCStack& stack, QObject* context) : m_stack(stack), m_context(context) {}

ChartScriptRuns::~ChartScriptRuns()
{
    if (m_running)
        ExpertAdvisor_Interrupt();
}

bool ChartScriptRuns::RunLocal()
{
    return start(m_local, QStringLiteral("CVantroChartView::OnBtnEAdvisorRun"));
}

bool ChartScriptRuns::RunGlobal()
{
    return start(m_global, QStringLiteral("CVantroChartView::OnBtnEAdvisorRunGlobal"));
}

bool ChartScriptRuns::start(const QString& file, const QString& module)
{
    // A throw anywhere in this body makes the guard return false, which is the result the Run
    // methods hand on.
    return Qelpevent_Guard(module, [&] {
        // Tested before anything is assigned, so the run in progress keeps its text, counter and
        // locks.
        if (m_running)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(QStringLiteral("A script is still running")).Throw();
        // A new user run reads its file again, after the mapped-script rule.
        ThrowIfRefused(file, module);
        QString why;
        // Read into a local first: a file that cannot be read leaves the members below unchanged.
        const std::optional<QByteArray> text = Vantro_ReadRegular(file, kScriptLimit, why);
        if (!text)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(module)
                .Message(QStringLiteral("Script [%1] cannot be loaded: %2").arg(file, why))
                .Throw();
        m_text = *text;
        m_loaded = true;
        m_current = file;
        // The stack's instance number follows this counter: the user's run sees 0, the first
        // re-run 1, the next 2.
        m_runs = 0;
        m_stack.r_Instance() = 0;
        m_stack.ClearEALocks();
        if (!launch(module))
            ThrowQelpevent();
    });
}

bool ChartScriptRuns::launch(const QString& module)
{
    // Raised before the start so that notices caused by the script are ignored from its first
    // change on. Without it a script that touches a series would ask for its own re-run after
    // every paint. Painted lowers it again.
    m_quiet = true;
    const bool userRun = !module.isEmpty();
    const bool started = ExpertAdvisor_Start(m_stack, m_text, ExpertAdvisorKind::Chart, m_context.data(),
                                             [this, userRun](const ExpertAdvisorEnd& end) {
                                                 // Cleared first, because ReRun further down would
                                                 // otherwise find a run in progress and only mark
                                                 // itself pending again.
                                                 m_running = false;
                                                 reportEnd(end, userRun);
                                                 ++m_runs;
                                                 m_stack.r_Instance() = m_runs;
                                                 // Switched on before onEnded, so the view's handler
                                                 // finds the result series already set; Cancel
                                                 // switches it off.
                                                 m_stack.DSeriesEoD(QStringLiteral("CTA"), 1);
                                                 if (onEnded)
                                                     onEnded(end);
                                                 // However many re-runs were asked for during the
                                                 // run, one follows. Cancel unloads the script, so a
                                                 // stopped run is not repeated. The flag is dropped
                                                 // before ReRun, which may raise it anew.
                                                 if (m_rerunPending && IsLoaded()) {
                                                     m_rerunPending = false;
                                                     ReRun();
                                                 }
                                             },
                                             m_current, WS_OutputScriptPrinted);
    // Relies on the end callback arriving after the start call has returned; an end delivered
    // inside the call would have its cleared flag overwritten here.
    m_running = started;
    return started;
}

void ChartScriptRuns::reportEnd(const ExpertAdvisorEnd& end, bool userRun)
{
    // Both flags are exchanged before the early return, so a successful run also uses up a stop
    // request and resets the failure memory. Re-runs that fail, fail, succeed and fail again are
    // therefore reported to the user at the first and the fourth.
    const bool stopAsked = std::exchange(m_stopAsked, false);
    const bool failedBefore = std::exchange(m_failed, !end.succeeded);
    if (end.succeeded || !end.failure)
        return;
    // Every failure is written out; the user is told at once of a run they started
    // and of the first failure of the re-runs that follow it, never of a stop they asked for.
    WS_OutputScriptFailure(*end.failure, end.trace);
    if (!stopAsked && (userRun || !failedBefore))
        end.failure->Cancel();
}

bool ChartScriptRuns::ReRun()
{
    // Nothing the user did not start: no text is loaded before a user run.
    if (!IsLoaded())
        return false;
    // False here means postponed, not refused: the end callback makes up for it.
    if (m_running) {
        m_rerunPending = true;
        return false;
    }
    return Qelpevent_Guard(QStringLiteral("CVantroChartView::RunEAdvisor"), [&] {
        if (!launch(QString()))
            ThrowQelpevent();
    });
}

void ChartScriptRuns::NoteRecalc()
{
    if (IsLoaded() && !m_running && !m_quiet)
        m_recalcPending = true;
}

bool ChartScriptRuns::TakeRecalc()
{
    return std::exchange(m_recalcPending, false);
}

void ChartScriptRuns::Painted()
{
    // While the run goes on the quiet must last; the first paint after its end gets past this
    // test.
    if (!m_quiet || m_running || !m_context)
        return;
    // The charts paint after the view and post their notices then: two turns of the
    // queue let those arrive (and be ignored) first.
    QMetaObject::invokeMethod(m_context.data(), [this] {
        QMetaObject::invokeMethod(m_context.data(), [this] {
            // A new run may have started during the two turns, and the quiet then belongs to that
            // run.
            if (!m_running)
                m_quiet = false;
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void ChartScriptRuns::AfterPaint()
{
    // Queued so that the script starts outside the paint. A Cancel in between is harmless, as
    // ReRun checks again that a script is loaded.
    if (TakeRecalc() && m_context)
        QMetaObject::invokeMethod(m_context.data(), [this] { ReRun(); }, Qt::QueuedConnection);
    Painted();
}

void ChartScriptRuns::Cancel()
{
    m_recalcPending = false;
    if (m_running) {
        // Set only with a run in progress; otherwise the flag would linger and silence the failure
        // of the next one. m_running is left for the end callback to clear.
        m_stopAsked = true;
        ExpertAdvisor_Interrupt();
    }
    // Only the text goes. The local and global paths stay, so the user can run either again.
    m_text.clear();
    m_loaded = false;
    m_rerunPending = false;
    m_stack.EA_ClearShadeBar(0);
    m_stack.ClearEALocks();
    m_stack.DSeriesEoD(QStringLiteral("CTA"), 0);
}

QString ChartScriptRuns::DroppedPath(const QByteArray& bytes)
{
    // A drop of exactly the maximum size is still accepted. The bytes "M\a.py", a NUL and "xy"
    // have the NUL at index 6 and give "M\a.py"; without a NUL all bytes are taken.
    if (bytes.isEmpty() || bytes.size() > ScriptDrop::kMaxBytes)
        return QString();
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

bool ChartScriptRuns::RunDropped(const QString& scriptPath)
{
    return RunMapped(scriptPath, false, QStringLiteral("CVantroChartView::OnDrop"));
}

bool ChartScriptRuns::RunMapped(const QString& scriptPath, bool global, const QString& module)
{
    QString file;
    // Resolving comes before RunFile, so a path found in no map leaves a running script alone.
    // With no maps object the reason stays empty and the message names the path's first section,
    // "M" for "M\a.py".
    const bool resolved = Qelpevent_Guard(module, [&] {
        WSAdvisorMaps* maps = WS_AdvisorMaps();
        QString why;
        const std::optional<WSMappedScript> found = maps ? maps->FindScript(scriptPath, why) : std::nullopt;
        if (!found)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(module)
                .SetFParam(QStringLiteral("lpszAdvisorScriptPath"), scriptPath)
                .Message(scriptPath)
                .Message(why.isEmpty() ? QStringLiteral("Python Experts map [%1] is not loaded").arg(scriptPath.section(QLatin1Char('\\'), 0, 0)) : why)
                .Advice(WS_ScriptRefusalAdvice())
                .Throw();
        file = found->file;
    });
    return resolved && RunFile(file, global);
}

bool ChartScriptRuns::RunFile(const QString& file, bool global)
{
    // Refused as the run itself would be.
    const QString run = global ? QStringLiteral("CVantroChartView::OnBtnEAdvisorRunGlobal")
                               : QStringLiteral("CVantroChartView::OnBtnEAdvisorRun");
    if (!Qelpevent_Guard(run, [&] { ThrowIfRefused(file, run); }))
        return false;
    // Unloads the previous script and its pending re-run before the new path is set. The check
    // above must come first, since after this the old script is gone.
    Cancel();
    if (global) {
        m_global = file;
        return RunGlobal();
    }
    m_local = file;
    return RunLocal();
}

bool ChartScriptRuns::RunRequested(const ChartScriptRequest& request, const ChartScriptStore& store)
{
    if (request.source == ChartScriptRequest::Source::Drop) {
        // A drop is the user's command: the dropped script replaces the chart's own.
        if (request.text.isEmpty() || !RunDropped(request.text))
            return false;
        // Stores m_local and not the request's text: a drop carries a map path, and RunDropped has
        // put the resolved file into m_local.
        if (store.chartNode)
            store.chartNode.r_Attr().DeclareItem(WSKey::EA1, DovraData(m_local), 1);
        return true;
    }
    // The mapped-script rule comes first: a refused file leaves the run and the
    // stored paths as they were.
    if (!RunFile(request.text, request.global))
        return false;
    if (request.global) {
        if (store.workspace)
            WS_Config(store.workspace).DeclareItem(WSKey::EAdvisorGlobal, DovraData(request.text), 1);
    } else if (store.chartNode) {
        // A chart that has a saved local script keeps it.
        store.chartNode.r_Attr().DeclareItem(WSKey::EA1, DovraData(request.text));
    }
    return true;
}

void ChartScriptRuns::ReadKept(const ChartScriptStore& store)
{
    if (!store.workspace)
        return;
    // A map's local script can run without being stored, so while one is loaded the saved path
    // must not replace the one shown.
    if (!IsLoaded() && store.chartNode)
        m_local = store.chartNode.r_Attr().SelectItem(WSKey::EA1).r_data().c_wstr();
    m_global = WS_ConfigText(store.workspace, WSKey::EAdvisorGlobal);
}
